// Comparison of Shape<T>: vertex-by-vertex distances and exhaustive nearest-vertex
// searches in walk order.
#include <cmath>
#include <limits>
#include <ostream>
#include <type_traits>

#include "foundation/atomicfile.h"
#include "foundation/exception.h"
#include "foundation/fileinfo.h"
#include "geometry/constvertexiterator.h"
#include "geometry/curvestack.h"
#include "geometry/shape.h"
#include "geometry/vertexserver.h"

namespace {

// The vertices of a shape in walk order.
template <class T>
std::vector<const Vector<T>*> verticesOf(const Shape<T>& s)
{
    // The list holds pointers, not copies, so it can be used only while the shape keeps its
    // vertices in place. It gives the searches access by index, which the forward walk does not.
    std::vector<const Vector<T>*> v;
    // A negative count is taken as 0, since the cast to size_t would otherwise ask for an enormous
    // reservation.
    v.reserve(static_cast<std::size_t>(s.getNumVertices() > 0 ? s.getNumVertices() : 0));
    for (ConstVertexIterator<T> it(s); it.current(); it++) v.push_back(it.current());
    return v;
}

// The locators of the chosen positions (-1 for none) of a shape, in walk order.
template <class T>
std::vector<Vector<unsigned int>> locatorsOf(const Shape<T>& s, const std::vector<long long>& chosen, std::size_t n)
{
    // Locators come only from the walk, while the chosen positions are in no particular order, so
    // the whole walk is recorded first and then indexed.
    std::vector<Vector<unsigned int>> all;
    all.reserve(n);
    for (ConstVertexIterator<T> it(s); it.current(); it++) all.push_back(it.locator());
    // Entries start as empty locators, and those with a chosen position of -1 simply stay that
    // way.
    std::vector<Vector<unsigned int>> result(chosen.size());
    for (std::size_t i = 0; i < chosen.size(); ++i)
        if (chosen[i] >= 0) result[i] = all[static_cast<std::size_t>(chosen[i])];
    return result;
}

template <class T>
void writeNumber(std::ostream& out, T x)
{
    if constexpr (std::is_same_v<T, float>)
        out << static_cast<double>(x);
    else
        out << x;
}

}  // namespace

// Walks both shapes in step. The loop tests only this shape's iterator, so the equal counts
// checked first are what keep the other iterator from being read past its end.
template <class T>
Vector<T> Shape<T>::squareDistances(const Shape<T>& other) const
{
    const char* where = "Vector<T> Shape<T>::squareDistances(const Shape<T>&) const";
    if (&other == this) raise<ValueError>(where, "Argument shape is equal to this");
    if (other.getNumVertices() != getNumVertices()) raise<SizeError>(where, "The two shapes have distinct sizes");
    Vector<T> d(static_cast<unsigned int>(getNumVertices()));
    int i = 0;
    ConstVertexIterator<T> o(other);
    for (ConstVertexIterator<T> it(*this); it.current(); it++, o++) d[i++] = it.current()->sdistance(*o.current());
    return d;
}

// Takes the root of the mean square distance: vertex distances 3 and 4 give squares 9 and 16, mean
// 12.5 and a result near 3.54. For int the cast drops the fraction of the root. Size and identity
// errors come from squareDistances.
template <class T>
T Shape<T>::rmsDistance(const Shape<T>& other) const
{
    const T mean = squareDistances(other).mean();
    return static_cast<T>(std::sqrt(mean));
}

// Compares each vertex with all the others, so the time grows with the square of the vertex count.
// Vertices are told apart by position in the walk, not by coordinates, which is why a coincident
// vertex counts here with distance 0 although nearestNeighbors skips it.
template <class T>
Vector<T> Shape<T>::squareNearestNeighborDistances() const
{
    const std::vector<const Vector<T>*> v = verticesOf(*this);
    const std::size_t n = v.size();
    Vector<T> result(static_cast<unsigned int>(n));
    // This return has to precede the buffer below: n is unsigned, and n - 1 would wrap round for
    // 0.
    if (n == 0) return result;
    // A single vertex has no other to measure against and the buffer would have no entries to take
    // a minimum of, so its distance is set to 0.
    if (n == 1) {
        result[0] = T(0);
        return result;
    }
    // The distances to every other position, reused for each vertex.
    Vector<T> d(static_cast<unsigned int>(n - 1));
    for (std::size_t i = 0; i < n; ++i) {
        int k = 0;
        // Skipping j == i leaves exactly n - 1 distances, which refill the whole buffer; no value
        // from the previous vertex survives into the minimum.
        for (std::size_t j = 0; j < n; ++j)
            if (j != i) d[k++] = v[i]->sdistance(*v[j]);
        result[static_cast<int>(i)] = d.min();
    }
    return result;
}

template <class T>
Vector<T> Shape<T>::squareNearestNeighborDistances(const Shape<T>& other) const
{
    if (&other == this)
        raise<ValueError>("Vector<T> Shape<T>::squareNearestNeighborDistances(const Shape<T>&) const",
                          "Argument s is equal to this");
    const std::vector<const Vector<T>*> v = verticesOf(*this);
    const std::vector<const Vector<T>*> w = verticesOf(other);
    Vector<T> result(static_cast<unsigned int>(v.size()));
    // One buffer of the other shape's size serves every vertex, as the inner loop overwrites all
    // of it before the minimum is taken.
    Vector<T> d(static_cast<unsigned int>(w.size()));
    for (std::size_t i = 0; i < v.size(); ++i) {
        for (std::size_t j = 0; j < w.size(); ++j) d[static_cast<int>(j)] = v[i]->sdistance(*w[j]);
        result[static_cast<int>(i)] = d.min();
    }
    return result;
}

template <class T>
Vector<T> Shape<T>::nearestNeighborDistances(const Shape<T>& other) const
{
    if constexpr (std::is_same_v<T, int>) {
        (void)other;
        raise<TypeError>("Vector<int> Shape<int>::nearestNeighborDistances(const Shape&) const",
                         "Method not available for type 'int'");
    } else {
        // The minimum is found on the squares and the root taken once per vertex, which gives the
        // same neighbour because the root keeps the order. A shape compared with itself is refused
        // by the call.
        Vector<T> d = squareNearestNeighborDistances(other);
        for (int i = 0; i < d.getSize(); ++i) d[i] = std::sqrt(d[i]);
        return d;
    }
}

// Asking for a positive distance excludes both the vertex itself and any that coincide with it.
// For points at 0, 0 and 3 on a line, the first skips the second and picks the third, at square
// distance 9. If all vertices coincide, each choice stays at -1 and yields an empty locator.
template <class T>
std::vector<Vector<unsigned int>> Shape<T>::nearestNeighbors() const
{
    const std::vector<const Vector<T>*> v = verticesOf(*this);
    std::vector<long long> chosen(v.size(), -1);
    for (std::size_t i = 0; i < v.size(); ++i) {
        T best = std::numeric_limits<T>::max();
        for (std::size_t j = 0; j < v.size(); ++j) {
            const T d = v[i]->sdistance(*v[j]);
            // The strict comparison with best is what keeps the first of several equally near
            // vertices.
            if (d > T(0) && d < best) {
                best = d;
                chosen[i] = static_cast<long long>(j);
            }
        }
    }
    return locatorsOf(*this, chosen, v.size());
}

template <class T>
std::vector<Vector<unsigned int>> Shape<T>::nearestNeighbors(const Shape<T>& other) const
{
    const std::vector<const Vector<T>*> v = verticesOf(*this);
    const std::vector<const Vector<T>*> w = verticesOf(other);
    std::vector<long long> chosen(v.size(), -1);
    // Without a vertex in the other shape there is no candidate.
    if (w.empty()) return std::vector<Vector<unsigned int>>(v.size());
    for (std::size_t i = 0; i < v.size(); ++i) {
        // Starting from the first vertex of the other shape guarantees a choice, and lets a
        // coincident vertex win with distance 0.
        T best = v[i]->sdistance(*w[0]);
        chosen[i] = 0;
        for (std::size_t j = 1; j < w.size(); ++j) {
            const T d = v[i]->sdistance(*w[j]);
            if (d < best) {
                best = d;
                chosen[i] = static_cast<long long>(j);
            }
        }
    }
    // The positions index the other shape's walk, so its locators must be used, not this shape's.
    return locatorsOf(other, chosen, w.size());
}

// Fills the vertex server of a new stack directly. Vertex k of this shape goes to slot 2k and its
// counterpart to 2k + 1, which relies on the stack numbering its vertices curve by curve, two to
// each.
template <class T>
CurveStack<T> Shape<T>::deformations(Shape<T>& other)
{
    const char* where = "CurveStack<T> Shape<T>::deformations(Shape<T>&)";
    if (other.getSpace() != getSpace() || other.getNumVertices() != getNumVertices())
        raise<SizeError>(where, "Space or size mismatch between shapes");
    const int n = getNumVertices();
    CurveStack<T> result(getSpace(), n, 2, 2 * n, 1, true);
    if (n == 0) return result;
    VertexServer<T>& server = *result.getServer();
    int i = 0;
    ConstVertexIterator<T> o(other);
    // Both walks advance by one vertex while the slot index advances by two; the size check above
    // keeps them ending together.
    for (ConstVertexIterator<T> it(*this); it.current(); it++, o++, i += 2) {
        server[i] = *it.current();
        server[i + 1] = *o.current();
    }
    return result;
}

// For a vertex (1, 2) whose counterpart is (4, 6), the line holds 1, 2, 3 and 4. A tab follows
// each number, the last one included.
template <class T>
void Shape<T>::saveDeformations(Shape<T>& other, const std::string& name, bool overwrite)
{
    const char* where = "void Shape<T>::saveDeformations(const Shape&,const string&) const";
    if (other.getSpace() != getSpace() || other.getNumVertices() != getNumVertices())
        raise<SizeError>(where, "Space or size mismatch between shapes");
    // An existing file is refused before the output is opened.
    if (!overwrite && FileInfo::fileExists(name)) raise<FileWriteError>(where, "File " + name + " already exists");

    AtomicFile file(name, where);
    std::ostream& out = file.stream();
    ConstVertexIterator<T> o(other);
    for (ConstVertexIterator<T> it(*this); it.current(); it++, o++) {
        const Vector<T>& p = *it.current();
        const Vector<T> displacement = *o.current() - p;
        for (int k = 0; k < p.getSize(); ++k) {
            writeNumber(out, p[k]);
            out << '\t';
        }
        for (int k = 0; k < displacement.getSize(); ++k) {
            writeNumber(out, displacement[k]);
            out << '\t';
        }
        // The flush in endl brings a failed write to light in the stream state, so the test below
        // can report it at this line of output.
        out << std::endl;
        if (!out) raiseFile<FileWriteError>(where, "Error writing file", name);
    }
    // Reached only when each line was written without a stream error; an exception above leaves
    // without committing.
    file.commit();
}

GEOMETRY_INSTANTIATE(Shape)
