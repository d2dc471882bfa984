/*
 * Builds two-vertex segments and answers geometric queries on them: meeting a plane, nearest
 * point, and crossing of another segment or line in a projection on two axes. The plane and
 * nearest-point queries work with dot products and a parameter t running from 0 at vertex 0 to 1
 * at vertex 1. Both projected queries go through one private helper, which leaves the decision to
 * projectionsMeet and computes a point only after a hit and on request.
 */
#include "geometry/edge.h"

#include <type_traits>

#include "foundation/exception.h"

template <class T>
Edge<T>::Edge() : Curve<T>()
{
    this->setOpen(true);
}

template <class T>
Edge<T>::Edge(int space) : Curve<T>(space, 2, 0, 0, true)
{
}

template <class T>
Edge<T>::Edge(const Vertices<T>& vertices, int i, int j) : Curve<T>()
{
    this->setOpen(true);
    // Shared like a copy shares: the server is the other list's, not changed here.
    if (const VertexServer<T>* server = vertices.getServer()) this->setServer(const_cast<VertexServer<T>&>(*server));
    this->setSize(2, false);
    // Positions i and j are translated to the indexes the list holds there, which have meaning
    // only on the server set above.
    this->setIndex(0, vertices.getIndex(i));
    this->setIndex(1, vertices.getIndex(j));
}

template <class T>
Edge<T>::Edge(const Edge<T>& other) : Curve<T>(other)
{
}

template <class T>
Edge<T>::~Edge() = default;

template <class T>
Edge<T>& Edge<T>::operator=(const Edge<T>& other)
{
    this->assign(other);
    return *this;
}

template <class T>
int Edge<T>::intersects(const Vector<T>& normal, T d, Vector<T>& out) const
{
    if constexpr (std::is_same_v<T, int>) {
        (void)normal;
        (void)d;
        (void)out;
        raise<TypeError>("int Edge<int>::intersects(...)", "Method not available for type 'int'");
    } else {
        const Vector<T>& a = this->vertex(0);
        const Vector<T>& b = this->vertex(1);
        const T da = a.scalarProduct(normal);
        const T db = b.scalarProduct(normal);
        // Unequal dot products keep the divisor below nonzero. With da = 1, db = 5 and d = 3, t is
        // 0.5 and the midpoint is returned.
        if (da != db) {
            const T t = (d - da) / (db - da);
            if (t > 0 && t < 1) {
                out = a + (b - a) * t;
                return 1;
            }
            // The ends are handled apart from the interior so that out is an exact copy of the
            // vertex, free of interpolation rounding.
            if (t == 0) {
                out = a;
                return 1;
            }
            if (t == 1) {
                out = b;
                return 1;
            }
            return 0;
        }
        // Both ends are equally far along the normal, so the edge lies in the plane or misses it;
        // a zero-length edge in the plane also gives 2.
        if (da != d) return 0;
        out = a;
        return 2;
    }
}

template <class T>
T Edge<T>::closestPoint(const Vector<T>& point, Vector<T>& out) const
{
    const Vector<T>& a = this->vertex(0);
    const Vector<T>& b = this->vertex(1);
    const Vector<T> u = b - a;
    const Vector<T> w = point - a;
    const T uu = u.scalarProduct(u);
    if (uu == 0) {
        out = a;
        return T(0);
    }
    // For int, t is a whole number, so out is always one of the two ends.
    const T t = vorla::div(u.scalarProduct(w), uu);
    if (t <= 0)
        out = a;
    else if (t >= 1)
        out = b;
    else
        out = a + u * t;
    return t;
}

template <class T>
bool Edge<T>::projection(const Edge<T>& other, int i, int j, Vector<T>* out, bool line) const
{
    const Vector<T>& a = this->vertex(0);
    const Vector<T>& b = this->vertex(1);
    const Vector<T>& c = other.vertex(0);
    const Vector<T>& d = other.vertex(1);
    T den, alphaNum;
    // A true result implies den is nonzero, so the divisions below need no check of their own.
    if (!projectionsMeet(a[i], a[j], b[i], b[j], c[i], c[j], d[i], d[j], den, alphaNum, line)) return false;
    if (out) {
        const T ax = vorla::sub(a[i], b[i]);
        const T ay = vorla::sub(a[j], b[j]);
        T x, y;
        // The parameter's numerator is rounded to single precision first.
        if constexpr (std::is_same_v<T, int>) {
            // The division is done in float because an int quotient could only be 0 or 1 here. For
            // A (0,0), B (4,0), C (1,-1), D (1,1), den is -8 and alphaNum -2, so alpha is 0.25 and
            // the point (1,0).
            const float alpha = static_cast<float>(alphaNum) / static_cast<float>(den);
            x = vorla::truncToInt(static_cast<float>(a[i]) - static_cast<float>(ax) * alpha);
            y = vorla::truncToInt(static_cast<float>(a[j]) - static_cast<float>(ay) * alpha);
        } else {
            const T alpha = static_cast<T>(static_cast<float>(alphaNum)) / den;
            x = a[i] - ax * alpha;
            y = a[j] - ay * alpha;
        }
        if (out->getSize() != 2) out->setSize(2);
        (*out)[0] = x;
        (*out)[1] = y;
    }
    return true;
}

template <class T>
bool Edge<T>::projectionIntersects(const Edge<T>& other, int i, int j, Vector<T>* out) const
{
    return projection(other, i, j, out, false);
}

template <class T>
bool Edge<T>::projectionIntersectsLine(const Edge<T>& other, int i, int j, Vector<T>* out) const
{
    return projection(other, i, j, out, true);
}

GEOMETRY_INSTANTIATE(Edge)
