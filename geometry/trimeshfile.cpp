// Triangle meshes: the mesh file body and the ASCII STL export. Numbers are
// converted with to_chars/from_chars on whole buffers; the text is that of the
// stream's own formatting (general notation at its precision, classic locale), and a
// stream set to another format is written through its own operators.
#include <cctype>
#include <charconv>
#include <cmath>
#include <climits>
#include <istream>
#include <locale>
#include <ostream>
#include <streambuf>
#include <string>
#include <type_traits>
#include <vector>

#include "foundation/exception.h"
#include "geometry/shapetext.h"
#include "geometry/triangle.h"
#include "geometry/trimesh.h"

namespace {

// Text writer: plain items into a buffer handed to the stream in large blocks.
template <class T>
class MeshWriter
{
public:
    // The format is judged once, here, so the stream's flags, width, locale and precision must not
    // change while the writer is in use. The direct path needs decimal, general notation without
    // signs, forced points, padding or a locale's digit grouping, because to_chars produces none
    // of these.
    MeshWriter(std::ostream& out, const char* where) : out_(out), where_(where)
    {
        const std::ios_base::fmtflags f = out.flags();
        const std::ios_base::fmtflags special = std::ios_base::showpos | std::ios_base::showpoint |
                                                std::ios_base::uppercase | std::ios_base::showbase;
        fast_ = (f & std::ios_base::basefield) == std::ios_base::dec && (f & std::ios_base::floatfield) == 0 &&
                (f & special) == 0 && out.width() == 0 && out.getloc() == std::locale::classic();
        precision_ = static_cast<int>(out.precision());
        if (fast_) buffer_.reserve(1 << 16);
    }

    void text(const char* s)
    {
        if (fast_)
            buffer_ += s;
        else
            out_ << s;
    }

    void count(unsigned long long v)
    {
        if (!fast_) {
            out_ << v;
            return;
        }
        // A 64-bit value has at most 20 digits, so the conversion always fits and its error code
        // needs no look.
        char item[24];
        const auto r = std::to_chars(item, item + sizeof item, v);
        buffer_.append(item, r.ptr);
    }

    void integer(int v)
    {
        if (!fast_) {
            out_ << v;
            return;
        }
        char item[16];
        const auto r = std::to_chars(item, item + sizeof item, v);
        buffer_.append(item, r.ptr);
    }

    // A coordinate; a float is written as a double.
    void number(T v)
    {
        using Written = std::conditional_t<std::is_same_v<T, float>, double, T>;
        if (!fast_) {
            out_ << static_cast<Written>(v);
            return;
        }
        // Integers have no precision, so they take the plain integer conversion.
        if constexpr (std::is_same_v<T, int>) {
            integer(v);
        } else {
            char item[64];
            // General notation with precision_ significant digits, as printf's %g: at the default
            // precision of 6, 1234567.0 becomes 1.23457e+06 and 0.1f becomes 0.1.
            const auto r = std::to_chars(item, item + sizeof item, static_cast<Written>(v), std::chars_format::general,
                                         precision_);
            buffer_.append(item, r.ptr);
        }
    }

    void endLine()
    {
        if (fast_) {
            buffer_ += '\n';
            // Tested only at line ends, at 65536 - 256 = 65280 characters, so a following line of
            // up to 256 characters still fits the reserved block. A longer line just makes the
            // string grow.
            if (buffer_.size() >= (1 << 16) - 256) drain();
        } else {
            out_ << '\n';
        }
    }

    // Must be called on each way out, since no destructor hands over what is still buffered. Write
    // errors are looked for only here; a failed stream keeps its state, so an earlier failed block
    // is noticed too.
    void finish()
    {
        drain();
        out_.flush();
        if (!out_) raise<FileWriteError>(where_, "Cannot write the mesh");
    }

private:
    void drain()
    {
        // On the slow path the buffer stays empty and nothing is written here.
        if (!buffer_.empty()) out_.write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
        buffer_.clear();
    }

    std::ostream& out_;
    const char* where_;
    bool fast_;
    int precision_;
    std::string buffer_;
};

// Checked items of a mesh body, read from the stream's buffer without going past
// the last item. Every count is held against the bytes the stream can still give
// (when its size is known) before anything is sized from it.
class MeshText
{
public:
    // The budget is the number of bytes from the current position to the end, found by seeking
    // there and back. It stays -1, meaning unknown, for a stream that cannot tell its position,
    // and then require lets any count pass.
    MeshText(std::istream& in, const char* where) : in_(in), buffer_(in.rdbuf()), where_(where), budget_(-1)
    {
        if (!in_ || !buffer_) fail("Missing or invalid header item");
        const std::istream::pos_type start = in_.tellg();
        if (start == std::istream::pos_type(-1)) return;
        in_.seekg(0, std::ios_base::end);
        const std::istream::pos_type end = in_.tellg();
        if (in_ && end != std::istream::pos_type(-1) && end >= start) budget_ = static_cast<long long>(end - start);
        // A failed seek would leave the stream in a state in which the seek back to start does
        // nothing, so the state is cleared first.
        in_.clear();
        in_.seekg(start);
    }

    [[noreturn]] void fail(const char* what) const { raise<FileFormatError>(where_, what); }

    // Dividing the budget avoids an overflow in items * bytesPerItem. The extra 1 allows for a
    // last item without a separator: 11 bytes at 2 per item give 11 / 2 + 1 = 6, and "1 2 3 4 5 6"
    // is exactly 11 bytes. The budget is not reduced as items are read, so this is an upper bound,
    // and missing items are still found by item.
    void require(long long items, long long bytesPerItem, const char* what)
    {
        if (budget_ < 0 || items <= 0) return;
        if (items > budget_ / bytesPerItem + 1) fail(what);
    }

    bool knownSize() const { return budget_ >= 0; }

    // A marker character (any non-blank one), then a number.
    template <class N>
    N header(const char* what)
    {
        skipBlanks();
        // Exactly one character is consumed, and item skips blanks itself, so "# 8" and "#8" read
        // the same.
        if (buffer_->sbumpc() == std::char_traits<char>::eof()) fail(what);
        return item<N>(what);
    }

    // Takes the characters up to the next blank or the end as one token and converts it as a
    // whole. The blank after it is only peeked at and stays in the buffer.
    template <class N>
    N item(const char* what)
    {
        skipBlanks();
        char token[128];
        std::size_t length = 0;
        for (;;) {
            const int c = buffer_->sgetc();
            if (c == std::char_traits<char>::eof() || std::isspace(static_cast<unsigned char>(c))) break;
            // A token may have 128 characters; the next non-blank one is refused before it could
            // be stored past the array.
            if (length == sizeof token) fail(what);
            token[length++] = static_cast<char>(c);
            buffer_->sbumpc();
        }
        const char* first = token;
        const char* last = token + length;
        // A plus sign is taken, as the stream's extraction takes it.
        if (first != last && *first == '+' && last - first > 1 && first[1] != '-' && first[1] != '+') ++first;
        if (first == last) fail(what);
        N value{};
        if constexpr (std::is_floating_point_v<N>) {
            const char* digits = *first == '-' ? first + 1 : first;
            // from_chars would accept "inf" and "nan"; asking for a digit or a point after the
            // optional minus keeps them out.
            if (digits == last || !(std::isdigit(static_cast<unsigned char>(*digits)) || *digits == '.')) fail(what);
        } else if constexpr (std::is_unsigned_v<N>) {
            if (*first == '-') fail(what);
        }
        const auto r = std::from_chars(first, last, value);
        // The whole token must be used up, which refuses "12a" and, for an integer, "3.5". The
        // error code covers values out of range, such as 3000000000 for a 32-bit int.
        if (r.ec != std::errc() || r.ptr != last) fail(what);
        return value;
    }

private:
    void skipBlanks()
    {
        for (;;) {
            const int c = buffer_->sgetc();
            // The end of input is not an error here: header then finds no marker and item an empty
            // token, and each reports it with its own message.
            if (c == std::char_traits<char>::eof()) return;
            if (!std::isspace(static_cast<unsigned char>(c))) return;
            buffer_->sbumpc();
        }
    }

    std::istream& in_;
    // Read directly, past the istream's own functions, so reaching the end sets no flag on in_;
    // problems show up as exceptions from fail.
    std::streambuf* buffer_;
    const char* where_;
    long long budget_;
};

}  // namespace

// All the checks come first and the writer is made after them, so a mesh that is refused puts
// nothing on the stream. The body is type, dimension and vertex count, the coordinates, the
// triangle count and triples, then the normal flag and perhaps the normals, with a "# " marker
// before each header number.
template <class T>
void TriMesh<T>::write(std::ostream& out) const
{
    const char* where = "void TriMesh<T>::write(ostream&) const";
    const int d = this->getSpace();
    const int n = this->getNumVertices();
    // The output loops read d values through a bare pointer, so each vertex, and below each normal
    // to be written, must have exactly d components.
    for (int k = 0; k < n; ++k)
        if (this->vertex(k).getSize() != d) raise<FileWriteError>(where, "Vertices must have the dimension of the shape");
    // Normals that do not cover every vertex are not written.
    const bool withNormals = n > 0 && normals_.getNumVertices() >= n;
    if (withNormals)
        for (int k = 0; k < n; ++k)
            if (normals_.vertex(k).getSize() != d)
                raise<FileWriteError>(where, "Normals must have the dimension of the shape");
    // Nothing is written that the reader would refuse.
    const std::size_t t = triangles_.size();
    const unsigned int* numbers = triangles_.data();
    // A mesh with triangles but no vertices is refused here as well, since no number is below 0.
    for (std::size_t k = 0; k < 3 * t; ++k)
        if (numbers[k] >= static_cast<unsigned int>(n))
            raise<ValueError>(where, "A vertex number is not below the number of vertices");
    if (d > ShapeText<T>::maxDimension) raise<ValueError>(where, "Dimension too large");
    if (n > 0 && d == 0) raise<ValueError>(where, "Vertices without coordinates");
    if constexpr (std::is_same_v<T, int>) {
        // For int, read refuses a nonzero normal flag as soon as there are vertices.
        if (withNormals) raise<ValueError>(where, "Normals of an int mesh cannot be read back");
    } else {
        // With the flag at 0, read computes the normals from the triangles and accepts only
        // dimension 3 for that.
        if (!withNormals && t > 0 && d != 3)
            raise<ValueError>(where, "Normals of triangles need three-dimensional vertices");
        auto finite = [](const Vector<T>& v) {
            for (int i = 0; i < v.getSize(); ++i)
                if (!std::isfinite(v[i])) return false;
            return true;
        };
        // Infinities and NaN would be written as words, which the reader's item refuses.
        for (int k = 0; k < n; ++k)
            if (!finite(this->vertex(k)) || (withNormals && !finite(normals_.vertex(k))))
                raise<ValueError>(where, "Coordinates must be finite numbers");
    }

    MeshWriter<T> w(out, where);
    w.text("# ");
    w.integer(this->getShapeType());
    w.endLine();
    w.text("# ");
    w.count(static_cast<unsigned int>(d));
    w.endLine();
    w.text("# ");
    w.count(static_cast<unsigned int>(n));
    w.endLine();
    for (int k = 0; k < n; ++k) {
        const T* v = this->vertex(k).data();
        for (int i = 0; i < d; ++i) {
            w.number(v[i]);
            w.text(" ");
        }
        w.endLine();
    }
    w.text("# ");
    w.count(t);
    w.endLine();
    for (std::size_t f = 0; f < t; ++f, numbers += 3) {
        w.count(numbers[0]);
        w.text(" ");
        w.count(numbers[1]);
        w.text(" ");
        w.count(numbers[2]);
        w.endLine();
    }
    if (!withNormals) {
        // A zero flag tells read to compute the normals itself instead of expecting them in the
        // file.
        w.text("# 0");
        w.endLine();
    } else {
        w.text("# 1");
        w.endLine();
        for (int k = 0; k < n; ++k) {
            const T* v = normals_.vertex(k).data();
            for (int i = 0; i < d; ++i) {
                w.number(v[i]);
                w.text(" ");
            }
            w.endLine();
        }
    }
    w.finish();
}

// Parses the whole body into flat local vectors first, so a malformed file raises before this mesh
// is changed. The type code is returned to the caller without being compared with getShapeType().
// The colour mesh is not part of the body and is left alone.
template <class T>
int TriMesh<T>::read(std::istream& in)
{
    const char* where = "int TriMesh<T>::read(istream&)";
    MeshText text(in, where);
    const char* headerWhat = "Missing or invalid header item";
    const int type = text.header<int>(headerWhat);
    const int d = text.header<int>(headerWhat);
    if (d < 0) text.fail("Negative vertex dimension");
    if (d > ShapeText<T>::maxDimension) text.fail("Dimension too large");
    const int n = text.header<int>(headerWhat);
    if (n < 0) text.fail("Negative vertex count");
    if (n > 0 && d == 0) text.fail("Vertices without coordinates");
    // Widened before multiplying: 1000000000 vertices of dimension 3 make 3000000000 items, more
    // than a 32-bit int holds.
    const long long items = static_cast<long long>(n) * d;
    // One character per coordinate and a separator.
    text.require(items, 2, "Vertex count larger than the file can hold");
    std::vector<T> coordinates;
    // Reserved only when require could hold the count against the stream's size. Otherwise the
    // vector grows with the items really read, so a huge count in a short stream ends in a missing
    // item and not in a huge allocation.
    if (text.knownSize()) coordinates.reserve(static_cast<std::size_t>(items));
    for (long long k = 0; k < items; ++k) coordinates.push_back(text.item<T>("Missing or invalid vertex coordinate"));

    const unsigned int t = text.header<unsigned int>("Missing or invalid triangle count");
    // Three numbers of one digit and a separator each.
    text.require(t, 6, "Triangle count larger than the file can hold");
    std::vector<unsigned int> corners;
    if (text.knownSize()) corners.reserve(3 * static_cast<std::size_t>(t));
    // 3LL keeps the product in 64 bits, where an unsigned triple count could wrap.
    for (long long k = 0; k < 3LL * t; ++k) {
        const unsigned int v = text.item<unsigned int>("Missing or invalid vertex number");
        // buildIncidence indexes its offsets by these numbers without a check, so they are checked
        // as they are read.
        if (v >= static_cast<unsigned int>(n)) text.fail("Vertex number not below the number of vertices");
        corners.push_back(v);
    }
    const unsigned int flag = text.header<unsigned int>("Missing or invalid normal flag");
    std::vector<T> normals;
    // Any nonzero flag means that one normal per vertex follows, with as many components as there
    // are coordinates.
    if (flag != 0) {
        text.require(items, 2, "Normal count larger than the file can hold");
        if (text.knownSize()) normals.reserve(static_cast<std::size_t>(items));
        for (long long k = 0; k < items; ++k) normals.push_back(text.item<T>("Missing or invalid normal component"));
        // Normals read are normalised, which int vectors cannot be.
        if constexpr (std::is_same_v<T, int>)
            if (n > 0) text.fail("Method not available for type 'int'");
    } else if constexpr (!std::is_same_v<T, int>) {
        // Normals computed from the triangles need three coordinates per vertex.
        if (t > 0 && d != 3) text.fail("Normals of triangles need three-dimensional vertices");
    }

    // Everything is read: build the mesh aside, then take it.
    TriMesh<T> mesh;
    Vertices<T> points(d, n, n, n > 0 ? n : 1);
    std::size_t c = 0;
    for (int k = 0; k < n; ++k) {
        T* v = points.vertex(k).data();
        // c runs through the flat array in step with both loops, so coordinate i of vertex k is
        // element k * d + i; for d = 3, vertex 2 starts at element 6.
        for (int i = 0; i < d; ++i) v[i] = coordinates[c++];
    }
    mesh.Vertices<T>::assign(points);
    mesh.triangles_.assign(corners.data(), t);
    if (flag != 0) {
        Vertices<T> fresh(d, n, 0, 0);
        c = 0;
        for (int k = 0; k < n; ++k) {
            Vector<T>& v = fresh.vertex(k);
            for (int i = 0; i < d; ++i) v[i] = normals[c++];
            if constexpr (!std::is_same_v<T, int>) v.normalize();
        }
        mesh.normals_ = fresh;
    } else {
        // Nothing for int: the normals stay as they were.
        mesh.normals_ = normals_;
        mesh.computeNormals();
    }
    // Needs the points and the triangles in place, since it makes one list per vertex of mesh. The
    // numbers were checked while reading, so the lists can be built directly.
    mesh.buildIncidence();

    Vertices<T>::assign(mesh);
    triangles_.swap(mesh.triangles_);
    normals_ = mesh.normals_;
    incidence_.swap(mesh.incidence_);
    incidenceStart_.swap(mesh.incidenceStart_);
    return type;
}

// Writes one facet per triangle with its normal and three corners; a mesh without triangles gives
// just the solid and endsolid lines. Numbers follow the stream's precision, as in write.
template <class T>
void TriMesh<T>::export2AsciiSTL(std::ostream& out) const
{
    const char* where = "void TriMesh<T>::export2AsciiSTL(ostream&) const";
    MeshWriter<T> w(out, where);
    // The name on one line: line breaks and other control characters become '_'.
    std::string name = this->getName();
    // The cast matters where char is signed: bytes from 0x80 up, as in UTF-8 names, would be
    // negative and be replaced as if they were control characters.
    for (char& c : name)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '_';
    w.text("solid ");
    w.text(name.c_str());
    w.endLine();
    const unsigned int t = getNumTriangles();
    const VertexServer<T>* server = this->getServer();
    // The bound is the server's size and not the vertex count, because triangle() uses the numbers
    // as server indexes. Without a server it is 0 and the first triangle is refused.
    const unsigned int size = server ? static_cast<unsigned int>(server->getSize()) : 0;
    for (unsigned int f = 0; f < t; ++f) {
        const unsigned int* numbers = triangles_.data() + 3 * static_cast<std::size_t>(f);
        if (numbers[0] >= size || numbers[1] >= size || numbers[2] >= size) {
            // Finishing before the exception hands over the facets already written, which would
            // otherwise be lost with the buffer.
            w.finish();
            raise<ValueError>(where, "A vertex number is not below the number of vertices");
        }
        const Triangle<T> face = triangle(f);
        Vector<T> normal;
        try {
            normal = face.normal(true);
        } catch (...) {
            // The lines written so far reach the stream.
            w.finish();
            throw;
        }
        w.text("  facet normal");
        for (int i = 0; i < 3; ++i) {
            w.text(" ");
            w.number(normal[i]);
        }
        w.endLine();
        w.text("    outer loop");
        w.endLine();
        for (int k = 0; k < 3; ++k) {
            const T* v = face.vertex(k).data();
            w.text("      vertex");
            for (int i = 0; i < 3; ++i) {
                w.text(" ");
                w.number(v[i]);
            }
            w.endLine();
        }
        w.text("    endloop");
        w.endLine();
        w.text("  endfacet");
        w.endLine();
    }
    // The format closes the solid with the same name it was opened with, so the cleaned copy is
    // used again.
    w.text("endsolid ");
    w.text(name.c_str());
    w.endLine();
    w.finish();
}

// An explicit class instantiation covers only members whose definitions are visible at that point,
// so these three, defined in this source, are instantiated here for each coordinate type.
#define TRIMESH_FILE(T)                                   \
    template int TriMesh<T>::read(std::istream&);         \
    template void TriMesh<T>::write(std::ostream&) const; \
    template void TriMesh<T>::export2AsciiSTL(std::ostream&) const;

TRIMESH_FILE(int)
TRIMESH_FILE(float)
TRIMESH_FILE(double)
TRIMESH_FILE(long double)
