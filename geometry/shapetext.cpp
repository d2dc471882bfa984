#include "geometry/shapetext.h"

#include <algorithm>
#include <climits>
#include <istream>
#include <ostream>
#include <type_traits>

#include "foundation/exception.h"
#include "linalg/vorlavector.h"

template <class T>
ShapeText<T>::ShapeText(std::istream& in, const char* where) : in_(in), where_(where), budget_(-1)
{
    if (!in_) return;
    const std::istream::pos_type start = in_.tellg();
    if (start == std::istream::pos_type(-1)) return;
    in_.seekg(0, std::ios_base::end);
    const std::istream::pos_type end = in_.tellg();
    if (in_ && end != std::istream::pos_type(-1) && end >= start) budget_ = static_cast<long long>(end - start);
    in_.clear();
    in_.seekg(start);
}

template <class T>
void ShapeText<T>::fail(const char* what) const
{
    if (in_.bad()) raise<FileReadError>(where_, "Cannot read the file");
    raise<FileFormatError>(where_, what);
}

template <class T>
void ShapeText<T>::require(long long bytes, const char* what)
{
    if (budget_ < 0) return;
    if (bytes > budget_) fail(what);
    budget_ -= bytes;
}

template <class T>
int ShapeText<T>::header()
{
    char marker = 0;
    int value = 0;
    if (!(in_ >> marker >> value)) fail("Missing or invalid header item");
    // A marker and one digit at the least.
    require(2, "Missing or invalid header item");
    return value;
}

template <class T>
int ShapeText<T>::dimension()
{
    const int space = header();
    if (space < 0) fail("Negative vertex dimension");
    if (space > maxDimension) fail("Dimension too large");
    return space;
}

template <class T>
int ShapeText<T>::levelCount()
{
    const int levels = header();
    if (levels < 0) fail("Negative level count");
    // Each level holds a size header.
    if (budget_ >= 0 && 2LL * levels > budget_) fail("Level count larger than the file can hold");
    return levels;
}

template <class T>
int ShapeText<T>::vertexCount(int space, long long before)
{
    const int n = header();
    if (n < 0) fail("Negative vertex count");
    if (n > 0 && space == 0) fail("Vertices without coordinates");
    if (before + n > INT_MAX) fail("Too many vertices");
    // One character per coordinate and a separator between two of them.
    const long long items = static_cast<long long>(n) * space;
    if (items > 0) require(2 * items - 1, "Vertex count larger than the file can hold");
    return n;
}

template <class T>
void ShapeText<T>::coordinates(int n, int space, std::vector<T>& out)
{
    const long long items = static_cast<long long>(n) * space;
    // The count is bounded by the file's size when that is known; otherwise the
    // storage grows only with the coordinates actually read. The room grows
    // geometrically: a body of many small levels calls this once per level.
    const std::size_t needed = out.size() + static_cast<std::size_t>(items);
    if (budget_ >= 0 && needed > out.capacity()) out.reserve(std::max(needed, 2 * out.capacity()));
    for (long long k = 0; k < items; ++k) {
        T x;
        if (!(in_ >> x)) fail("Missing or invalid vertex coordinate");
        out.push_back(x);
    }
}

template <class T>
void ShapeText<T>::writeVertex(std::ostream& out, const Vector<T>& v)
{
    for (int k = 0; k < v.getSize(); ++k) {
        if (k > 0) out << ' ';
        if constexpr (std::is_same_v<T, float>)
            out << static_cast<double>(v[k]);
        else
            out << v[k];
    }
}

GEOMETRY_INSTANTIATE(ShapeText)
