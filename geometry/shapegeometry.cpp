// Generic geometry of Shape<T>: single passes over the vertex walks, in place.
#include <type_traits>

#include "foundation/exception.h"
#include "geometry/constvertexiterator.h"
#include "geometry/shape.h"
#include "geometry/shapeset.h"
#include "geometry/vertexiterator.h"
#include "linalg/vorlamatrix.h"

// Sums the vertices and divides each coordinate by their number. An empty shape is refused since
// there is nothing to divide by. For int the quotient is truncated: coordinates 1 and 2 give 1.
template <class T>
Vector<T> Shape<T>::cog() const
{
    const int n = getNumVertices();
    if (n == 0) raise<SizeError>("Vector<T> Shape<T>::cog() const", "This shape contains no vertex");
    const int space = getSpace();
    Vector<T> sum(space > 0 ? static_cast<unsigned int>(space) : 0u);
    sum.setZeros();
    for (ConstVertexIterator<T> it(*this); it.current(); it++) sum += *it.current();
    for (int i = 0; i < sum.getSize(); ++i) sum[i] = static_cast<T>(sum[i] / static_cast<T>(n));
    return sum;
}

// The vertices change in the server itself, so a copy that still shares this server moves along.
template <class T>
void Shape<T>::translate(const Vector<T>& t)
{
    for (VertexIterator<T> it(*this); it.current(); it++) *it.current() += t;
}

template <class T>
void Shape<T>::scale(const Vector<T>& s)
{
    const int space = getSpace();
    // Checked before the loop, so a wrong number of factors leaves all vertices untouched and the
    // index i below stays within s.
    if (s.getSize() != space) raise<SizeError>("void Shape<T>::scale(const Vector<T>&)", "Incorrect number of scales");
    for (VertexIterator<T> it(*this); it.current(); it++) {
        Vector<T>& v = *it.current();
        for (int i = 0; i < space; ++i) v[i] = static_cast<T>(v[i] * s[i]);
    }
}

// Repeats the factor once per axis and lets the vector version do the work.
template <class T>
void Shape<T>::scale(const T& f)
{
    const int space = getSpace();
    Vector<T> s(space > 0 ? static_cast<unsigned int>(space) : 0u);
    s.fill(f);
    scale(s);
}

// The centroid is computed in full before any vertex moves. An empty shape raises the error of
// cog, and for int the truncated centroid can leave the shape slightly off the origin.
template <class T>
void Shape<T>::center()
{
    translate(-cog());
}

// Scales this shape's own vertices and leaves the extensions alone, unlike the division below.
template <class T>
void Shape<T>::operator*=(T f)
{
    for (VertexIterator<T> it(*this); it.current(); it++) {
        Vector<T>& v = *it.current();
        const int size = v.getSize();
        for (int i = 0; i < size; ++i) v[i] = static_cast<T>(f * v[i]);
    }
}

template <class T>
void Shape<T>::operator/=(T f)
{
    for (VertexIterator<T> it(*this); it.current(); it++) {
        Vector<T>& v = *it.current();
        const int size = v.getSize();
        for (int i = 0; i < size; ++i) v[i] = static_cast<T>(v[i] / f);
    }
    // The member is read directly because the non-const getExtensions would create a set for a
    // shape that has none.
    if (!extensions_) return;
    // The division calls itself on each extension, so extensions of extensions are divided too;
    // null entries are skipped.
    for (int i = 0; i < extensions_->getSize(); ++i)
        if (Shape<T>* s = (*extensions_)[i]) *s /= f;
}

// The matrix stands on the left, so each vertex is treated as a column vector.
template <class T>
void Shape<T>::multiply(const Matrix<T>& m)
{
    for (VertexIterator<T> it(*this); it.current(); it++) {
        Vector<T>& v = *it.current();
        v = m * v;
    }
}

// Lays the vertices end to end in walk order: coordinate i of vertex k lands at k * space + i. Two
// vertices in three dimensions give 6 entries, with the second vertex's y at index 4.
template <class T>
Vector<T> Shape<T>::toVector() const
{
    const long long space = getSpace();
    // The product is formed in long long because vertex count times dimension can exceed the range
    // of int.
    const long long total = static_cast<long long>(getNumVertices()) * space;
    Vector<T> result(total > 0 ? static_cast<unsigned int>(total) : 0u);
    int k = 0;
    for (ConstVertexIterator<T> it(*this); it.current(); it++) {
        const Vector<T>& v = *it.current();
        for (int i = 0; i < space; ++i) result[k++] = v[i];
    }
    return result;
}

// The inverse of toVector, reading the same order back. The exact size is required before anything
// is written, so a refused vector changes nothing and k cannot run past its end.
template <class T>
void Shape<T>::fromVector(const Vector<T>& v)
{
    const long long space = getSpace();
    if (static_cast<long long>(v.getSize()) != static_cast<long long>(getNumVertices()) * space)
        raise<UsageError>("void Shape<T>::fromVector(const Vector<T>&)",
                          "Size mismatch between this shape and the argument vector");
    int k = 0;
    for (VertexIterator<T> it(*this); it.current(); it++) {
        Vector<T>& w = *it.current();
        for (int i = 0; i < space; ++i) w[i] = v[k++];
    }
}

namespace {

// Equal type codes are required besides equal dimension and count, so shapes of different types
// are refused even when their vertices would pair up.
template <class T>
bool compatible(const Shape<T>& a, const Shape<T>& b)
{
    return a.getShapeType() == b.getShapeType() && a.getSpace() == b.getSpace() &&
           a.getNumVertices() == b.getNumVertices();
}

} // namespace

// Adds vertex by vertex in walk order. The loop watches only this shape's iterator and depends on
// compatible having established equal counts.
template <class T>
void Shape<T>::operator+=(const Shape<T>& other)
{
    if (!compatible(*this, other))
        raise<UsageError>("void Shape<T>::operator+=(const Shape&)", "Shapes are not compatible for addition");
    ConstVertexIterator<T> o(other);
    for (VertexIterator<T> it(*this); it.current(); it++, o++) *it.current() += *o.current();
}

template <class T>
void Shape<T>::operator-=(const Shape<T>& other)
{
    if (!compatible(*this, other))
        raise<UsageError>("void Shape<T>::operator-=(const Shape&)", "Shapes are not compatible for subtraction");
    ConstVertexIterator<T> o(other);
    for (VertexIterator<T> it(*this); it.current(); it++, o++) *it.current() -= *o.current();
}

template <class T>
void Shape<T>::stats(T& mean, T& max) const
{
    // Both results are set before the early return, so an empty shape reports 0 for each. Zero is
    // also a valid start for the maximum, as a norm is not negative.
    max = 0;
    mean = 0;
    const int n = getNumVertices();
    if (n == 0) return;
    for (ConstVertexIterator<T> it(*this); it.current(); it++) {
        const T r = it.current()->norm();
        if (r > max) max = r;
        mean += r;
    }
    // Until here mean holds the sum: norms 3 and 5 add up to 8 and give a mean of 4, with a
    // maximum of 5.
    mean /= static_cast<T>(n);
}

GEOMETRY_INSTANTIATE(Shape)
