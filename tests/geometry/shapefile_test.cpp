// Shape files: the exact text of both bodies, reading back, the naming and overwrite
// rules of save, the factory, and the refusal of malformed files.
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <streambuf>
#include <string>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/exception.h"
#include "geometry/curve.h"
#include "geometry/curvestack.h"
#include "geometry/quadmesh.h"
#include "geometry/shape.h"
#include "geometry/shapeset.h"
#include "geometry/vertexstack.h"
#include "geometry/trimesh.h"
#include "geometry/vertices.h"
#include "tests/common/errors.h"
#include "tests/common/filesizelimit.h"
#include "tests/common/tempdir.h"
#include "tests/geometry/shapes.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace shapefile_test {

namespace {

// Reads the bytes without translating line ends. A missing file gives an empty string, so tests
// that care about absence ask the file system instead.
std::string contentOf(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Replaces whatever the file held. The stream is closed on return, so a load that follows sees the
// whole text.
void writeText(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// Gives the text of write without a file, and so without the extension and overwrite rules of
// save. It also serves to compare two shapes, or one shape before and after a failed load.
template <class T>
std::string bodyOf(const Shape<T>& s)
{
    std::ostringstream out;
    s.write(out);
    return out.str();
}

// Lists server slots, not coordinates, which shows how the vertices of a list or level are laid
// out in the server.
template <class T>
std::vector<int> indexesOf(const Vertices<T>& v)
{
    std::vector<int> r;
    for (int k = 0; k < v.getNumVertices(); ++k) r.push_back(v.getIndex(k));
    return r;
}

// A two-level stack on one server: level 0 holds the first `split` points.
template <class T>
VertexStack<T> stackOf(int space, std::initializer_list<std::initializer_list<long double>> points, int split)
{
    const int n = static_cast<int>(points.size());
    VertexStack<T> s(space, 0, 0, 0, 0);
    Vertices<T> low(space, 0, 0, 0), high(space, 0, 0, 0);
    int i = 0;
    // The counter sends the first split points to low and the rest to high. When split equals the
    // number of points, high stays empty and the stack still has two levels.
    for (const auto& p : points) (i++ < split ? low : high).append(vectorOf<T>(p));
    s.append(low);
    s.append(high);
    s.detach();
    // EXPECT is needed here, because the ASSERT macros return without a value and cannot be used
    // in a function that returns a stack.
    EXPECT_EQ(s.getNumVertices(), n);
    return s;
}

// Accepts a given number of characters, then fails like a full disk.
class LimitedBuffer : public std::streambuf
{
public:
    // No put area is set up, so each character written goes through overflow and room counts
    // characters exactly.
    explicit LimitedBuffer(int room) : room_(room) {}
    std::string text;

protected:
    int_type overflow(int_type c) override
    {
        // An end-of-file argument carries no character, so it succeeds without using up room.
        if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
        // Returning end-of-file is how a stream buffer refuses a character; the stream on top then
        // enters a failed state.
        if (room_ <= 0) return traits_type::eof();
        --room_;
        text.push_back(traits_type::to_char_type(c));
        return c;
    }

private:
    int room_;
};

// A stream without positions, like a pipe: its size is unknown to the reader.
class UnseekableBuffer : public std::streambuf
{
public:
    explicit UnseekableBuffer(const std::string& text) : text_(text)
    {
        // The read area points into the object's own copy of the text, so the argument may go
        // away. The inherited seek functions report failure, which hides the size, and the
        // inherited underflow signals the end once the area is used up.
        setg(text_.data(), text_.data(), text_.data() + text_.size());
    }

private:
    std::string text_;
};

}  // namespace

template <class T>
class ShapeFileTest : public testing::Test
{
protected:
    TempDir dir;
};
TYPED_TEST_SUITE(ShapeFileTest, GeometryTypes);

// Inherits the temporary directory and limits its tests to types that can hold fractions.
template <class T>
class RealShapeFileTest : public ShapeFileTest<T> {};
using RealTypes = testing::Types<float, double, long double>;
TYPED_TEST_SUITE(RealShapeFileTest, RealTypes);

// Bodies written.

TYPED_TEST(ShapeFileTest, PointListBodyText)
{
    using T = TypeParam;
    // Three header lines give the code, the dimension and the number of vertices. One line per
    // vertex follows, with a space between coordinates and none at the end.
    EXPECT_EQ(bodyOf(pointsOf<T>(2, {{0, 0}, {10, -4}, {7, 123}})), "# 6\n# 2\n# 3\n0 0\n10 -4\n7 123\n");
    // Three dimensions, no vertex: the header lines alone.
    EXPECT_EQ(bodyOf(Vertices<T>(3, 0, 0, 0)), "# 6\n# 3\n# 0\n");
    // A list without a server has dimension 0 and nothing to write.
    EXPECT_EQ(bodyOf(Vertices<T>()), "# 6\n# 0\n# 0\n");
}

TYPED_TEST(ShapeFileTest, VertexStackBodyText)
{
    using T = TypeParam;
    const VertexStack<T> s = stackOf<T>(2, {{0, 0}, {1, 2}, {3, 4}}, 2);
    // The third header line counts levels here, not vertices. Each level then starts with two
    // empty lines and its own size, so 2 + 1 vertices appear as two blocks.
    EXPECT_EQ(bodyOf(s), "# 7\n# 2\n# 2\n\n\n# 2\n0 0\n1 2\n\n\n# 1\n3 4\n");

    // No level: the three header lines; an empty level: two empty lines and a size of 0.
    EXPECT_EQ(bodyOf(VertexStack<T>(3, 0, 0, 0, 0)), "# 7\n# 3\n# 0\n");
    VertexStack<T> gap(1, 0, 0, 0, 0);
    gap.append(Vertices<T>(1, 0, 0, 0));
    gap.append(pointsOf<T>(1, {{5}}));
    EXPECT_EQ(bodyOf(gap), "# 7\n# 1\n# 2\n\n\n# 0\n\n\n# 1\n5\n");
}

TYPED_TEST(ShapeFileTest, StackBodyFollowsTheIndexLists)
{
    using T = TypeParam;
    // Level 0 names server slots 2 and 0 and level 1 slot 0 again; slot 1 is unused.
    VertexStack<T> s(2, 2, 1, 0, 0);
    VertexServer<T>& server = *s.getServer();
    // The server gets its three slots first, since the assignments below write to slot 2 and the
    // index lists then refer to it.
    server.setSize(3);
    server[0] = vectorOf<T>({1, 1});
    server[1] = vectorOf<T>({9, 9});
    server[2] = vectorOf<T>({2, 2});
    s[0].setSize(2, false);
    s[0].setIndex(0, 2);
    s[0].setIndex(1, 0);
    s[1].setIndex(0, 0);
    // The lines follow the indexes, so slot 2 comes before slot 0. Slot 0 is written once for each
    // level that names it, and (9, 9) does not appear because no level names slot 1.
    EXPECT_EQ(bodyOf(s), "# 7\n# 2\n# 2\n\n\n# 2\n2 2\n1 1\n\n\n# 1\n1 1\n");

    // Read back, the levels lie one after another and the shared vertex is doubled.
    std::istringstream in(bodyOf(s));
    VertexStack<T> r;
    EXPECT_EQ(r.read(in), 7);
    ASSERT_EQ(r.getHeight(), 2);
    // Three vertex lines were written, so three slots are filled: (2, 2), (1, 1) and (1, 1) again.
    // The number equals that of the first server by coincidence; there one slot was unused and one
    // was shared.
    EXPECT_EQ(r.getServer()->getSize(), 3);
    EXPECT_EQ(indexesOf(r[0]), (std::vector<int>{0, 1}));
    EXPECT_EQ(indexesOf(r[1]), (std::vector<int>{2}));
    // Both levels must refer to the server of the stack itself, not to equal copies of it.
    EXPECT_EQ(r[0].getServer(), r.getServer());
    EXPECT_EQ(r[1].getServer(), r.getServer());
    EXPECT_EQ(coords((*r.getServer())[2]), (std::vector<long double>{1, 1}));
}

TYPED_TEST(RealShapeFileTest, CoordinatesHaveSixSignificantDigits)
{
    using T = TypeParam;
    const Vertices<T> p =
        pointsOf<T>(3, {{0.5, 123.456789L, 1e6}, {-2.5e-7L, 0.1L, 1234567}, {0.00001L, 1e-4L, 999999}});
    // The form is the default one of C++ streams. The exponent form starts at 1e+06 and below
    // 0.0001, so 999999 and 0.0001 stay plain while 1e-05 does not. Trailing zeros are dropped.
    EXPECT_EQ(bodyOf(p), "# 6\n# 3\n# 3\n0.5 123.457 1e+06\n-2.5e-07 0.1 1.23457e+06\n1e-05 0.0001 999999\n");

    // More digits than six read back rounded.
    std::istringstream in(bodyOf(p));
    Vertices<T> r;
    r.read(in);
    // The value was written as 1.23457e+06, so it comes back as 1234570 instead of 1234567. Saving
    // a shape can thus change its coordinates.
    EXPECT_EQ(r[1][2], static_cast<T>(1234570));
    EXPECT_EQ(r[0][1], static_cast<T>(123.457L));
}

TEST(ShapeFileText, CallersStreamKeepsItsFormatting)
{
    const Vertices<double> p = pointsOf<double>(1, {{3.14159265}});
    std::ostringstream out;
    // The writer uses the precision it finds on the stream. The six digits seen elsewhere are the
    // default of a new stream, not a setting made by write.
    out.precision(3);
    p.write(out);
    EXPECT_EQ(out.str(), "# 6\n# 1\n# 1\n3.14\n");
}

// Reading.

TYPED_TEST(ShapeFileTest, PointListReadsAnyLayout)
{
    using T = TypeParam;
    // The first layout is the one write produces. The others show that line ends have no meaning:
    // items may share a line, be separated by tabs or empty lines, and the number may touch its #
    // or stand apart from it.
    const std::vector<std::string> layouts = {
        "# 6\n# 2\n# 2\n1 2\n3 4\n",
        "# 6 # 2 # 2 1 2 3 4",
        "\n\n#6\t#2\n\n\n#  2\n1\t\t2\n\n3    4\n\n",
    };
    for (const std::string& text : layouts) {
        SCOPED_TRACE(text);
        std::istringstream in(text);
        Vertices<T> r;
        EXPECT_EQ(r.read(in), 6);
        ASSERT_EQ(r.getNumVertices(), 2);
        EXPECT_EQ(r.getSpace(), 2);
        EXPECT_EQ(coords(r[0]), (std::vector<long double>{1, 2}));
        EXPECT_EQ(coords(r[1]), (std::vector<long double>{3, 4}));
        // The vertices take the server slots in the order in which they are read.
        EXPECT_EQ(indexesOf(r), (std::vector<int>{0, 1}));
        // The list must be the sole holder of the new server; a higher count would mean that
        // reading left a reference behind.
        EXPECT_EQ(r.getServer()->getRefs(), 1);
    }
}

TYPED_TEST(ShapeFileTest, ReadTakesANewServerAndReturnsTheCode)
{
    using T = TypeParam;
    Vertices<T> p = pointsOf<T>(2, {{9, 9}});
    Vertices<T> sharing(p);
    // The code is returned as found, whatever the class reading it.
    std::istringstream in("# 1\n# 3\n# 1\n1 2 3\n");
    EXPECT_EQ(p.read(in), 1);
    // The read gives p another server instead of overwriting the old slots, so the copy made
    // before still shows (9, 9), even though the dimension of p changes from 2 to 3.
    EXPECT_NE(p.getServer(), sharing.getServer());
    EXPECT_EQ(coords(sharing[0]), (std::vector<long double>{9, 9}));
    EXPECT_EQ(p.getSpace(), 3);
    EXPECT_EQ(p.getServer()->getRefs(), 1);
}

TYPED_TEST(ShapeFileTest, StackReadsLevelsOnOneServer)
{
    using T = TypeParam;
    // The middle level is empty and the whole text stands on one line, so the levels can be told
    // apart by their counts alone.
    std::istringstream in("# 7 # 3 # 3  # 2 1 2 3 4 5 6  # 0  # 1 7 8 9");
    VertexStack<T> s = stackOf<T>(1, {{1}, {2}}, 1);  // replaced by the read
    EXPECT_EQ(s.read(in), 7);
    ASSERT_EQ(s.getHeight(), 3);
    EXPECT_EQ(s.getSpace(), 3);
    EXPECT_EQ(s[0].getNumVertices(), 2);
    EXPECT_EQ(s[1].getNumVertices(), 0);
    // Level 0 takes slots 0 and 1 and the empty level takes none, so the single vertex of the last
    // level lands in slot 2.
    EXPECT_EQ(indexesOf(s[2]), (std::vector<int>{2}));
    const VertexServer<T>& server = *s.getServer();
    EXPECT_EQ(server.getSize(), 3);
    // The stack and its three levels hold the server.
    EXPECT_EQ(server.getRefs(), 4);
    EXPECT_EQ(coords(s[0][1]), (std::vector<long double>{4, 5, 6}));
    EXPECT_EQ(coords(s[2][0]), (std::vector<long double>{7, 8, 9}));

    // Without levels nothing is read past the header, and the server is empty.
    std::istringstream none("# 7\n# 2\n# 0\nrest");
    VertexStack<T> e;
    EXPECT_EQ(e.read(none), 7);
    EXPECT_EQ(e.getHeight(), 0);
    // A stack without levels still gets a server, and that server carries the dimension given in
    // the header.
    ASSERT_NE(e.getServer(), nullptr);
    EXPECT_EQ(e.getServer()->getSize(), 0);
    EXPECT_EQ(e.getSpace(), 2);
    std::string rest;
    // This extraction works only if the read left the stream in a good state and stopped right
    // after the level count.
    none >> rest;
    EXPECT_EQ(rest, "rest");
}

TYPED_TEST(ShapeFileTest, UnseekableStreamsReadAlike)
{
    using T = TypeParam;
    // Without a size to compare the counts with, the reader has to accept a valid stream and not
    // take the unknown size for an empty one.
    UnseekableBuffer good("# 7 # 1 # 2 # 1 5 # 1 6");
    std::istream in(&good);
    VertexStack<T> s;
    EXPECT_EQ(s.read(in), 7);
    EXPECT_EQ(s.getNumVertices(), 2);

    // A huge count with no coordinates behind it fails at the end of the stream.
    UnseekableBuffer bad("# 6 # 3 # 2000000000 1 2 3");
    std::istream badIn(&bad);
    Vertices<T> p;
    // A file with a similar header is refused for its vertex count, before the coordinates are
    // read. Here the size is unknown, so the error comes from the first coordinate that is
    // missing.
    expectError<FileFormatError>([&] { p.read(badIn); }, "int Vertices<T>::read(istream&)",
                                 "Missing or invalid vertex coordinate");
    // The failed read leaves the list as it was constructed, with no server attached.
    EXPECT_EQ(p.getServer(), nullptr);
}

// Writing failures.

TYPED_TEST(ShapeFileTest, StreamFailuresBecomeWriteErrors)
{
    using T = TypeParam;
    const Vertices<T> p = pointsOf<T>(2, {{1, 2}, {3, 4}});
    const VertexStack<T> s = stackOf<T>(2, {{1, 2}, {3, 4}}, 1);
    // The three sizes fail at different stages. The header of either shape takes 3 * 4 = 12
    // characters, so 0 stops at the first character, 5 stops inside the header, and 14 stops
    // inside the first vertex line of the list or after the two empty lines of the first level.
    for (int room : {0, 5, 14}) {
        SCOPED_TRACE(room);
        // Each shape needs a buffer of its own, because the first failed write uses up the room.
        LimitedBuffer pb(room), sb(room);
        std::ostream pout(&pb), sout(&sb);
        expectError<FileWriteError>([&] { p.write(pout); }, "void Vertices<T>::write(ostream&) const",
                                    "Undocumented file write error");
        // For a stack the error names its place as <unknown>, while a point list gives its own
        // signature. The message is the same for both.
        expectError<FileWriteError>([&] { s.write(sout); }, "<unknown>", "Undocumented file write error");
        EXPECT_LE(pb.text.size(), static_cast<std::size_t>(room));
    }
    // A stream that failed before the writer starts.
    std::ostringstream failed;
    // No character has been written at this point, so the writer must notice the state in which it
    // receives the stream.
    failed.setstate(std::ios_base::failbit);
    expectError<FileWriteError>([&] { p.write(failed); }, "void Vertices<T>::write(ostream&) const",
                                "Undocumented file write error");

    // After a complete write, and after a failed one, the stream's own mask is back.
    std::ostringstream out;
    out.exceptions(std::ios_base::badbit);
    s.write(out);
    EXPECT_EQ(out.exceptions(), std::ios_base::badbit);
    // The pointers are converted to the base class so that one loop covers both writers through
    // the virtual call.
    for (const Shape<T>* shape : {static_cast<const Shape<T>*>(&p), static_cast<const Shape<T>*>(&s)}) {
        LimitedBuffer full(3);
        std::ostream cut(&full);
        EXPECT_THROW(shape->write(cut), FileWriteError);
        // A new stream raises no exceptions. A mask left behind by the writer would make later
        // operations of the caller throw.
        EXPECT_EQ(cut.exceptions(), std::ios_base::goodbit);
    }
}

TYPED_TEST(ShapeFileTest, VerticesWithoutCoordinatesAreNotWritten)
{
    using T = TypeParam;
    // Their lines would be empty, and the file could not be read back.
    const Vertices<T> flat(0, 2, 0, 0);
    std::ostringstream out;
    expectError<FileWriteError>([&] { flat.write(out); }, "void Vertices<T>::write(ostream&) const",
                                "Vertices must have the dimension of the shape, at least 1");
    // Not even the header has been written, so the dimension is checked before any output.
    EXPECT_EQ(out.str(), "");

    // A level copied in from a shape of another dimension.
    VertexStack<T> mixed = stackOf<T>(2, {{1, 2}}, 1);
    mixed.append(pointsOf<T>(3, {{1, 2, 3}}));
    expectError<FileWriteError>([&] { mixed.write(out); }, "void VertexStack<T>::write(ostream&) const",
                                "Vertices must have the dimension of the shape, at least 1");
    // The first level has the right dimension, yet nothing was written: the levels are checked
    // before the output starts, not one by one along the way.
    EXPECT_EQ(out.str(), "");
    const std::string name = this->dir.file("mixed");
    EXPECT_THROW(mixed.save(name, true), FileWriteError);
    // The refused save must not leave an empty or partial file under the final name, the one with
    // the extension.
    EXPECT_FALSE(std::filesystem::exists(name + ".vs"));
}

// Saving.

TYPED_TEST(ShapeFileTest, SaveAddsTheExtensionAndKeepsExistingFiles)
{
    using T = TypeParam;
    const VertexStack<T> s = stackOf<T>(2, {{0, 0}, {1, 2}, {3, 4}}, 2);
    const std::string expected = "# 7\n# 2\n# 2\n\n\n# 2\n0 0\n1 2\n\n\n# 1\n3 4\n";
    const std::string out = this->dir.file("out");
    s.save(out, false);
    EXPECT_EQ(contentOf(out + ".vs"), expected);
    // The name without the extension must not be created in addition to out.vs.
    EXPECT_FALSE(std::filesystem::exists(out));

    writeText(out + ".vs", "previous");
    try {
        s.save(out, false);
        ADD_FAILURE() << "existing file overwritten";
    } catch (const FileWriteError& e) {
        EXPECT_EQ(e.getWhere(), "void Shape::save(const string&,const bool) const");
        EXPECT_EQ(e.getWhat(), "File already exists");
        // The error reports the name with the extension added, which is the file that stands in
        // the way, not the name passed in.
        EXPECT_EQ(e.getFile(), out + ".vs");
    }
    EXPECT_EQ(contentOf(out + ".vs"), "previous");
    // The name already ends in .vs, so nothing is added and the file that blocked the previous
    // call is replaced.
    s.save(out + ".vs", true);
    EXPECT_EQ(contentOf(out + ".vs"), expected);

    // The extension is compared exactly with the suffix of the last path component.
    std::filesystem::create_directory(this->dir.path() / "d.v");
    const Vertices<T> p = pointsOf<T>(1, {{1}});
    // Pairs of the name given and the file expected. A suffix in capitals and the suffix of
    // another class do not count, so .vs is added after them. The dot in the directory d.v is not
    // taken for an extension of p.
    const std::vector<std::pair<std::string, std::string>> names = {
        {"a.vs", "a.vs"}, {"a.VS", "a.VS.vs"}, {"c.cv", "c.cv.vs"}, {"d.v/p", "d.v/p.vs"}};
    for (const auto& [given, written] : names) {
        s.save(this->dir.file(given), false);
        EXPECT_TRUE(std::filesystem::exists(this->dir.file(written))) << given;
    }
    p.save(this->dir.file("p.VX"), false);
    p.save(this->dir.file("p.txt"), false);
    p.save(this->dir.file("q.vx"), false);
    // The same rules hold for point lists, whose extension is .vx: p.VX and p.txt get it appended,
    // q.vx is kept as given.
    for (const char* written : {"p.VX.vx", "p.txt.vx", "q.vx"})
        EXPECT_EQ(contentOf(this->dir.file(written)), "# 6\n# 1\n# 1\n1\n") << written;
}

TYPED_TEST(ShapeFileTest, FailedSaveRaisesWriteErrorAndKeepsThePreviousFile)
{
    using T = TypeParam;
    const Vertices<T> p = pointsOf<T>(2, {{1, 2}});
    // The parent directory does not exist, so the file cannot be created even though overwriting
    // is allowed.
    const std::string missing = this->dir.file("no-such-dir/p");
    try {
        p.save(missing, true);
        ADD_FAILURE() << "no error raised";
    } catch (const FileWriteError& e) {
        EXPECT_EQ(e.getFile(), missing + ".vx");
        EXPECT_EQ(e.getWhere(), "void Shape::save(const string&,const bool) const");
    }

    // A body that cannot be written leaves the previous version in place, and no
    // temporary file behind.
    const std::string kept = this->dir.file("kept.vx");
    writeText(kept, "previous");
    // One vertex of dimension 0 makes write fail after the name has been accepted, which tests the
    // path from a failing body back to save.
    const Vertices<T> flat(0, 1, 0, 0);
    try {
        flat.save(kept, true);
        ADD_FAILURE() << "no error raised";
    } catch (const FileWriteError& e) {
        EXPECT_EQ(e.getFile(), kept);
    }
    EXPECT_EQ(contentOf(kept), "previous");
    // Counts the directory entries; the braces stand for the end iterator. The one entry must be
    // kept.vx, so a leftover temporary file would raise the count to 2.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(this->dir.path()), {}), 1);
}

TYPED_TEST(ShapeFileTest, SavesCutShortKeepThePreviousFileAndNoTemporary)
{
    using T = TypeParam;
    // Each body is far longer than the files may grow (about 6 bytes per vertex).
    Vertices<T> points(3, 3000, 0, 0);
    const Curve<T> curve(3, 3000, 0, 0, false);
    const VertexStack<T> stack(3, 30, 100, 0, 0);
    const CurveStack<T> curves(3, 30, 100, 0, 0, true);
    const QuadMesh<T> mesh(3, 30, 100, 0, 0, false);
    const TriMesh<T> triangles(3, 3000, 0, 0);
    const struct
    {
        const Shape<T>* shape;
        // The names carry the extension of their class, so save adds nothing and the path prepared
        // by the test is the one written.
        const char* file;
    } rows[] = {{&points, "p.vx"},  {&curve, "c.cv"}, {&stack, "s.vs"},
                {&curves, "cs.cs"}, {&mesh, "m.qm"},  {&triangles, "t.tm"}};
    // Grows along with the files created, so comparing it with the directory listing reveals any
    // extra file, whatever its name.
    std::set<std::string> names;
    for (const auto& row : rows) {
        const std::string file = this->dir.file(row.file);
        writeText(file, "previous");
        names.insert(row.file);
        // The limit applies around this one call. The outcome is collected in a record and
        // compared afterwards, since the test itself writes files before and after.
        const LimitedCall call = callUnderFileSizeLimit(4096, [&] { row.shape->save(file, true); });
        EXPECT_TRUE(call.returned) << row.file;
        EXPECT_EQ(call.outcome, "FileWriteError") << row.file << ": " << call.where << ": " << call.what;
        EXPECT_EQ(call.file, file);
        EXPECT_EQ(contentOf(file), "previous") << row.file;
        EXPECT_EQ(namesIn(this->dir.path()), names) << row.file;
        // Without the limit the same save goes through.
        row.shape->save(file, true);
        // Confirms that the body is really longer than the limit, so the failure above came from
        // cutting the file short. It also shows that the failed save does not hinder a later one.
        EXPECT_GT(contentOf(file).size(), 4096u) << row.file;
    }
    // A separate object is needed for the second shape, but equal coordinates will do: the table
    // has six numbers per line, each followed by a tab, so 3000 lines take at least 3000 * 13 =
    // 39000 bytes.
    Vertices<T> moved(points);
    const std::string deformations = this->dir.file("d.txt");
    writeText(deformations, "previous");
    names.insert("d.txt");
    const LimitedCall call =
        callUnderFileSizeLimit(4096, [&] { points.saveDeformations(moved, deformations, true); });
    EXPECT_TRUE(call.returned);
    EXPECT_EQ(call.outcome, "FileWriteError") << call.where << ": " << call.what;
    // A table keeps the name as given, so the reported file has no extension added, unlike a name
    // completed by save.
    EXPECT_EQ(call.file, deformations);
    EXPECT_EQ(contentOf(deformations), "previous");
    EXPECT_EQ(namesIn(this->dir.path()), names);
}

// Loading.

TYPED_TEST(ShapeFileTest, SaveAndLoadRoundTrip)
{
    using T = TypeParam;
    const Vertices<T> p = pointsOf<T>(3, {{1, 2, 3}, {-4, 5, 60}});
    p.save(this->dir.file("p"), false);
    Vertices<T> rp(this->dir.file("p.vx"));
    // Building a shape from a file leaves its name empty, while loadFile derives a name from the
    // path.
    EXPECT_EQ(rp.getName(), "");
    // Comparing the bodies covers the code, the dimension, the counts and the coordinates in one
    // step. The coordinates are small whole numbers, so the rounding to six digits does not
    // interfere.
    EXPECT_EQ(bodyOf(rp), bodyOf(p));

    const VertexStack<T> s = stackOf<T>(2, {{0, 0}, {1, 2}, {3, 4}}, 1);
    s.save(this->dir.file("s"), false);
    VertexStack<T> rs(this->dir.file("s.vs"));
    EXPECT_EQ(rs.getName(), "");
    EXPECT_EQ(bodyOf(rs), bodyOf(s));

    // load keeps the name and reads into an existing shape.
    Vertices<T> named = pointsOf<T>(1, {{7}});
    named.setName("kept");
    named.load(this->dir.file("p.vx"));
    // The name belongs to the shape and is not part of the file, so loading replaces the vertices
    // and the dimension but not the name.
    EXPECT_EQ(named.getName(), "kept");
    EXPECT_EQ(named.getNumVertices(), 2);

    expectError<FileReadError>([&] { named.load(this->dir.file("absent.vx")); }, "Shape<T>::load(const string&)",
                               "Cannot open file for reading");
    try {
        // The constructor must pass the error on with the path attached, the same as load does.
        Vertices<T> fromMissing(this->dir.file("absent.vx"));
        ADD_FAILURE() << "no error raised";
    } catch (const FileReadError& e) {
        EXPECT_EQ(e.getFile(), this->dir.file("absent.vx"));
    }
}

TYPED_TEST(ShapeFileTest, LoadFileBuildsTheClassOfTheCode)
{
    using T = TypeParam;
    std::filesystem::create_directory(this->dir.path() / "dir");
    const std::string stackFile = this->dir.file("dir/a.b.vs");
    // Blanks and empty lines before the code are accepted, and the number may follow # directly.
    writeText(stackFile, "\n\n  #7\n# 1\n# 2\n\n\n# 1\n5\n\n\n# 0\n");
    // The caller owns the shape returned by the factory, hence the smart pointer.
    std::unique_ptr<Shape<T>> s(Shape<T>::loadFile(stackFile));
    ASSERT_NE(dynamic_cast<VertexStack<T>*>(s.get()), nullptr);
    // The name is the last path component without its final suffix: dir/a.b.vs gives a.b, with the
    // inner dot kept.
    EXPECT_EQ(s->getName(), "a.b");
    EXPECT_EQ(s->getNumVertices(), 1);
    EXPECT_EQ(static_cast<VertexStack<T>&>(*s).getHeight(), 2);

    const std::string listFile = this->dir.file("points");
    // This file has no extension at all, so the class can come only from the code 6 in the text.
    // The whole file name becomes the name of the shape.
    writeText(listFile, "# 6\n# 2\n# 1\n3 4\n");
    std::unique_ptr<Shape<T>> p(Shape<T>::loadFile(listFile));
    ASSERT_NE(dynamic_cast<Vertices<T>*>(p.get()), nullptr);
    EXPECT_EQ(p->getName(), "points");
    EXPECT_EQ(coords((*p)[locatorOf({0})]), (std::vector<long double>{3, 4}));
}

TYPED_TEST(ShapeFileTest, LoadFileRefusesBadFrames)
{
    using T = TypeParam;
    const std::string where = "Shape<T>* Shape<T>::loadFile(const string&)";
    struct Case
    {
        const char* text;
        const char* what;
    };
    // In the first six texts no code can be read, be it for a missing #, a missing number or one
    // too large for an int. The last two hold a proper number that belongs to no class, and the
    // message differs accordingly.
    const std::vector<Case> cases = {
        {"6\n# 2\n# 0\n", "Invalid shape description format"},
        {"", "Invalid shape description format"},
        {"   \n\n", "Invalid shape description format"},
        {"#", "Invalid shape description format"},
        {"# x", "Invalid shape description format"},
        {"# 99999999999\n", "Invalid shape description format"},
        {"# 9\n# 2\n# 0\n", "Unknown shape type"},
        {"# -1\n# 2\n# 0\n", "Unknown shape type"},
    };
    const std::string name = this->dir.file("bad.vx");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        writeText(name, c.text);
        try {
            // Should the factory return a shape by mistake, delete releases it before the failure
            // is recorded.
            delete Shape<T>::loadFile(name);
            ADD_FAILURE() << "no error raised";
        } catch (const FileFormatError& e) {
            EXPECT_EQ(e.getWhere(), where);
            EXPECT_EQ(e.getWhat(), c.what);
            EXPECT_EQ(e.getFile(), name);
        }
    }
    try {
        delete Shape<T>::loadFile(this->dir.file("absent"));
        ADD_FAILURE() << "no error raised";
    } catch (const FileReadError& e) {
        EXPECT_EQ(e.getWhere(), where);
        // A file that cannot be opened is a read error, not a format error, and is raised before
        // any text is examined.
        EXPECT_EQ(e.getWhat(), "Cannot open file for reading");
        EXPECT_EQ(e.getFile(), this->dir.file("absent"));
    }
}

TYPED_TEST(ShapeFileTest, MalformedBodiesAreRefusedWithTheFileName)
{
    using T = TypeParam;
    struct Case
    {
        const char* text;
        const char* what;
    };
    // Each text breaks one rule. The counts of 2000000000 must be refused by comparing them with
    // the file size, before memory is requested. With dimension 65536 the product is about 1.3e14,
    // which does not fit in 32 bits, so a product that wrapped around could slip past the check.
    // In the last row the numbers after x do not make up for the missing coordinate.
    const std::vector<Case> lists = {
        {"# 6\n# 2\n", "Missing or invalid header item"},
        {"# 6\n# 2\n# x\n", "Missing or invalid header item"},
        {"# 6\n# -2\n# 1\n1 2\n", "Negative vertex dimension"},
        {"# 6\n# 2\n# -1\n", "Negative vertex count"},
        {"# 6\n# 0\n# 5\n", "Vertices without coordinates"},
        {"# 6\n# 3\n# 2000000000\n1 2 3\n", "Vertex count larger than the file can hold"},
        {"# 6\n# 65536\n# 2000000000\n1\n", "Vertex count larger than the file can hold"},
        {"# 6\n# 2000000000\n# 2000000000\n1\n", "Dimension too large"},
        {"# 6\n# 2\n# 2\n1 2\n3 \n", "Missing or invalid vertex coordinate"},
        {"# 6\n# 2\n# 2\n1 2\n3 x 4 5 6 7\n", "Missing or invalid vertex coordinate"},
    };
    // The same rules apply per level. In the second row a level is announced but absent. In the
    // sixth a sound first level is followed by an impossible count, so a fault found late must
    // undo what was already read.
    const std::vector<Case> stacks = {
        {"# 7\n# 2\n", "Missing or invalid header item"},
        {"# 7\n# 2\n# 2\n\n\n# 1\n1 2\n", "Missing or invalid header item"},
        {"# 7\n# 2\n# -3\n", "Negative level count"},
        {"# 7\n# 2\n# 2000000000\n\n\n# 0\n", "Level count larger than the file can hold"},
        {"# 7\n# 2\n# 1\n\n\n# -1\n", "Negative vertex count"},
        {"# 7\n# 2\n# 2\n\n\n# 1\n1 2\n\n\n# 2000000000\n1 2\n", "Vertex count larger than the file can hold"},
        {"# 7\n# 0\n# 1\n\n\n# 3\n", "Vertices without coordinates"},
        {"# 7\n# 2\n# 1\n\n\n# 2\n1 2\n3\n", "Missing or invalid vertex coordinate"},
    };
    const std::string name = this->dir.file("bad");
    // The generic parameter lets the same steps run on a list and on a stack; where is the
    // signature expected for that class.
    auto refused = [&](const Case& c, auto& shape, const char* where) {
        SCOPED_TRACE(c.text);
        writeText(name, c.text);
        // The state is recorded as text before the load, because load works on an existing shape
        // that must survive a refused file.
        const std::string before = bodyOf(shape);
        try {
            shape.load(name);
            ADD_FAILURE() << "no error raised";
        } catch (const FileFormatError& e) {
            EXPECT_EQ(e.getWhere(), where);
            EXPECT_EQ(e.getWhat(), c.what);
            EXPECT_EQ(e.getFile(), name);
        }
        // The shape is left as it was.
        EXPECT_EQ(bodyOf(shape), before);
        // The factory refuses the file alike.
        EXPECT_THROW(delete Shape<T>::loadFile(name), FileFormatError);
    };
    // One shape passes through the whole list of cases, which works because each refusal leaves it
    // unchanged.
    Vertices<T> p = pointsOf<T>(2, {{8, 9}});
    for (const Case& c : lists) refused(c, p, "int Vertices<T>::read(istream&)");
    VertexStack<T> s = stackOf<T>(2, {{1, 2}, {3, 4}}, 1);
    for (const Case& c : stacks) refused(c, s, "int VertexStack<T>::read(istream&)");
}

TYPED_TEST(ShapeFileTest, QuadMeshFilesHoldOnlyTheCurves)
{
    using T = TypeParam;
    QuadMesh<T> mesh(2, 2, 3, 0, 0, true);
    // Vertex j of curve i is (j, 10 * i - j), so the last vertex of curve 1 is (2, 8). The values
    // are all different, so swapped curves or vertices would show in the text.
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 3; ++j) mesh[i][j] = vectorOf<T>({T(j), T(10 * i - j)});
    // A mesh is laid out like a stack, with a curve in place of each level. The code 5 marks an
    // open mesh.
    const std::string open = "# 5\n# 2\n# 2\n\n\n# 3\n0 0\n1 -1\n2 -2\n\n\n# 3\n0 10\n1 9\n2 8\n";
    EXPECT_EQ(bodyOf(mesh), open);
    mesh.save(this->dir.file("open"), false);
    EXPECT_EQ(contentOf(this->dir.file("open.qm")), open);
    std::unique_ptr<Shape<T>> back(Shape<T>::loadFile(this->dir.file("open.qm")));
    QuadMesh<T>* read = dynamic_cast<QuadMesh<T>*>(back.get());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->getName(), "open");
    EXPECT_TRUE(read->isOpen());
    EXPECT_EQ(read->getWidth(), 3);
    EXPECT_EQ(bodyOf(*read), open);

    mesh.setOpen(false);
    // The int instance skips the caps, while the real ones build them. The expected text is the
    // same for both, so caps must leave no trace in the file.
    if constexpr (!std::is_same_v<T, int>) mesh.buildCaps();
    QuadMesh<int>* colors = new QuadMesh<int>(3, 2, 3, 0, 0, false);
    mesh.setVertexColors(colors);
    // The first three characters, "# 5", give way to "# 4"; openness changes nothing else in the
    // text.
    const std::string closed = "# 4" + open.substr(3);
    EXPECT_EQ(bodyOf(mesh), closed);
    mesh.save(this->dir.file("closed.qm"), false);
    EXPECT_EQ(contentOf(this->dir.file("closed.qm")), closed);
    QuadMesh<T> loaded(this->dir.file("closed.qm"));
    EXPECT_FALSE(loaded.isOpen());
    // Openness is stored once in the code but must reach the single curves as well as the mesh.
    EXPECT_FALSE(loaded[1].isOpen());
    EXPECT_EQ(loaded.getShapeType(), 4);
    // Caps and colours were present in the saved mesh but are not in the file, so a loaded mesh
    // has neither.
    EXPECT_FALSE(loaded.hasAnyCap());
    EXPECT_FALSE(loaded.hasVertexColors());
    EXPECT_EQ(loaded.getExtensions().getSize(), 0);
    EXPECT_EQ(bodyOf(loaded), closed);

    // Curves of different sizes are refused with the file name; the mesh is kept.
    const std::string ragged = this->dir.file("ragged.qm");
    // The first curve has 2 vertices and the second has 1. As a stack of levels this would be
    // valid; a mesh needs one width throughout.
    writeText(ragged, "# 4\n# 2\n# 2\n\n\n# 2\n0 0\n1 1\n\n\n# 1\n5 5\n");
    try {
        loaded.load(ragged);
        ADD_FAILURE() << "no error raised";
    } catch (const FileFormatError& e) {
        EXPECT_EQ(e.getWhere(), "int QuadMesh<T>::read(istream&)");
        EXPECT_EQ(e.getWhat(), "Curve size is not constant along the mesh");
        EXPECT_EQ(e.getFile(), ragged);
    }
    // The closed mesh loaded before must come through the refused load intact.
    EXPECT_EQ(bodyOf(loaded), closed);
    try {
        delete Shape<T>::loadFile(ragged);
        ADD_FAILURE() << "no error raised";
    } catch (const FileFormatError& e) {
        EXPECT_EQ(e.getFile(), ragged);
    }
    // No curve at all is an empty mesh.
    writeText(ragged, "# 5\n# 3\n# 0\n");
    // The ragged text was replaced under the same path, so this load starts from a sound file.
    std::unique_ptr<Shape<T>> empty(Shape<T>::loadFile(ragged));
    ASSERT_NE(dynamic_cast<QuadMesh<T>*>(empty.get()), nullptr);
    // The code decides whether the mesh is open even when there is no curve that could tell.
    EXPECT_EQ(empty->getShapeType(), 5);
    EXPECT_EQ(empty->getSpace(), 3);
}

TEST(ShapeFileInt, FractionalCoordinatesAreRefusedByIntShapes)
{
    std::istringstream in("# 6\n# 2\n# 1\n1.5 2\n");
    Vertices<int> p;
    // The value 1.5 must not be cut to 1: the rest of the number would be lost without notice.
    expectError<FileFormatError>([&] { p.read(in); }, "int Vertices<T>::read(istream&)",
                                 "Missing or invalid vertex coordinate");
    // The real instances read it.
    std::istringstream again("# 6\n# 2\n# 1\n1.5 2\n");
    Vertices<float> f;
    f.read(again);
    EXPECT_EQ(f[0][0], 1.5f);
}

TEST(ShapeFileFailures, DirectoryIsNotAShapeFile)
{
    TempDir dir;
    // Whether opening a directory fails at once or only the first read does depends on the
    // platform, so the test asks for the common FileError and not for a particular kind.
    EXPECT_THROW(delete Shape<double>::loadFile(dir.path().string()), FileError);
    Vertices<double> p;
    EXPECT_THROW(p.load(dir.path().string()), FileError);
}

}  // namespace shapefile_test
