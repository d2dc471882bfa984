/*
 * Computes a triangle's normal, tells whether a point lies in it or a segment meets it, and finds
 * its nearest point to a given one. The point and segment tests first work against the plane
 * through V0, then drop the normal's dominant axis and leave the inside test to the base curve in
 * the two remaining coordinates. The overloads without a normal compute one at each call, which
 * limits them to three dimensions. The nearest point needs no normal, only dot products of the
 * edges, and so has no such limit.
 */
#include "geometry/triangle.h"

#include <cmath>
#include <type_traits>

#include "foundation/exception.h"
#include "geometry/edge.h"
#include "geometry/facetests.h"
#include "linalg/maths.h"

namespace {

const char* const differenceWhere = "Vector<T> Vector<T>::operator-(const Vector&) const";
const char* const differenceWhat = "Incompatible vector dimensions";
const char* const intRefused = "Method not available for type 'int'";

// The methods below subtract coordinates one by one, so sizes are compared here first; otherwise a
// shorter vector would be read past its end.
template <class T>
void checkDifference(const Vector<T>& a, const Vector<T>& b)
{
    if (a.getSize() != b.getSize()) raise<SizeError>(differenceWhere, differenceWhat);
}

template <class T>
T dot(const Vector<T>& a, const Vector<T>& b)
{
    if (a.getSize() != b.getSize())
        raise<SizeError>("T Vector<T>::scalarProduct(const Vector&) const", "The two vectors have different sizes");
    return a.scalarProduct(b);
}

using facetests::crossNorm2;
using facetests::nearSegment;

}  // namespace

template <class T>
Triangle<T>::Triangle() : Curve<T>()
{
}

template <class T>
Triangle<T>::Triangle(int space) : Curve<T>(space, 3, 0, 0, false)
{
}

template <class T>
Triangle<T>::Triangle(const Vertices<T>& vertices, int i, int j, int k) : Curve<T>()
{
    // Shared like a copy shares: the server is the list's, not changed here.
    if (const VertexServer<T>* server = vertices.getServer()) this->setServer(const_cast<VertexServer<T>&>(*server));
    // The three entries must exist before setIndex fills them. They receive the list's server
    // indexes, not its positions: if position i holds index 7, the triangle stores 7.
    this->Vertices<T>::setSize(3, false);
    this->setIndex(0, vertices.getIndex(i));
    this->setIndex(1, vertices.getIndex(j));
    this->setIndex(2, vertices.getIndex(k));
}

template <class T>
Triangle<T>::Triangle(const Triangle<T>& other) : Curve<T>(other)
{
}

template <class T>
Triangle<T>::~Triangle() = default;

template <class T>
Triangle<T>& Triangle<T>::operator=(const Triangle<T>& other)
{
    this->assign(other);
    return *this;
}

template <class T>
void Triangle<T>::projectionAxes(const Vector<T>& n, int& i, int& j)
{
    // For m = 0, 1, 2 the pairs are (1, 2), (0, 2) and (0, 1). Dropping the dominant axis keeps
    // the projection from collapsing: with n = (0, 0, 1), dropping x instead would flatten the
    // triangle to a line.
    const int m = n.closestAxis();
    i = m == 0 ? 1 : 0;
    j = m == 0 || m == 1 ? 2 : 1;
}

template <class T>
void Triangle<T>::checkSpace(const Vector<T>& p, const char* where) const
{
    // Three coordinates are the minimum because projectionAxes can name axis 2.
    const int d = p.getSize();
    if (d < 3 || this->vertex(0).getSize() != d || this->vertex(1).getSize() != d || this->vertex(2).getSize() != d)
        raise<SizeError>(where, "The triangle and the point must have one dimension of at least 3");
}

template <class T>
Vector<T> Triangle<T>::normal(bool unit) const
{
    const Vector<T>& v0 = this->vertex(0);
    const Vector<T>& v1 = this->vertex(1);
    const Vector<T>& v2 = this->vertex(2);
    checkDifference(v1, v0);
    checkDifference(v2, v1);
    if (v0.getSize() != 3)
        raise<SizeError>("Vector vectorProduct(const Vector&) const", "At least one vector have a size different from 3");
    using vorla::mul;
    using vorla::sub;
    // Taking V2 - V1 instead of V2 - V0 changes nothing in the product, as the two differ by a
    // multiple of u. For (0,0,0), (1,0,0), (0,1,0): u = (1,0,0), w = (-1,1,0), n = (0,0,1).
    const T u0 = sub(v1[0], v0[0]), u1 = sub(v1[1], v0[1]), u2 = sub(v1[2], v0[2]);
    const T w0 = sub(v2[0], v1[0]), w1 = sub(v2[1], v1[1]), w2 = sub(v2[2], v1[2]);
    Vector<T> n(3u);
    n[0] = sub(mul(u1, w2), mul(u2, w1));
    n[1] = sub(mul(u2, w0), mul(u0, w2));
    n[2] = sub(mul(u0, w1), mul(u1, w0));
    if (unit) n.normalize();
    return n;
}

template <class T>
bool Triangle<T>::contains(const Vector<T>& p, const Vector<T>& n) const
{
    const char* where = "bool Triangle<T>::contains(const Vector<T>&,const Vector<T>&) const";
    const Vector<T>& v0 = this->vertex(0);
    checkDifference(v0, p);
    const int d = p.getSize();
    if (n.getSize() != d)
        raise<SizeError>("T Vector<T>::scalarProduct(const Vector&) const", "The two vectors have different sizes");
    T s = 0;
    for (int k = 0; k < d; ++k) s = vorla::add(s, vorla::mul(vorla::sub(v0[k], p[k]), n[k]));
    if constexpr (std::is_same_v<T, int>) {
        (void)where;
        raise<TypeError>("int Vector<int>::epsilon()", intRefused);
    } else {
        // s is the distance to the plane times the length of n, so the slack shrinks as n grows:
        // with n = (0, 0, 2), a point at height h gives |s| = 2h and passes only below epsilon /
        // 2. The negated form also returns false when s is NaN.
        if (!(Vector<T>::epsilon() > std::abs(s))) return false;
        checkSpace(p, where);
        int i, j;
        projectionAxes(n, i, j);
        return Curve<T>::contains(p, i, j);
    }
}

template <class T>
bool Triangle<T>::contains(const Vector<T>& p) const
{
    return contains(p, normal(false));
}

template <class T>
int Triangle<T>::intersects(Edge<T>& segment, Vector<T>& out, const Vector<T>& n) const
{
    // The plane is the set of points x with x.n = V0.n. This code speaks of the whole plane; the
    // steps below narrow it to the triangle.
    const int code = segment.intersects(n, dot(this->vertex(0), n), out);
    if (code == 0) return 0;
    if constexpr (!std::is_same_v<T, int>) {
        checkSpace(n, "int Triangle<T>::intersects(Edge<T>&,Vector<T>&,const Vector<T>&) const");
        int i, j;
        projectionAxes(n, i, j);
        // Here the segment itself, not the point in out, is tested against the curve in
        // projection.
        if (code == 2) return Curve<T>::intersects(segment, i, j) ? 2 : 0;
        const T eps = Vector<T>::epsilon();
        // The square of 2 eps, because it is compared with squared quantities: an eps of 0.001
        // gives 0.000004.
        const T tolerance = Maths::sqr(eps + eps);
        const T* x = out.data();
        const T* a = this->vertex(0).data();
        const T* b = this->vertex(1).data();
        const T* c = this->vertex(2).data();
        if (!Curve<T>::contains(out, i, j)) {
            // A contact on an edge or a vertex may round to just outside every face
            // that shares it: it is degenerate too, so that another segment is tried.
            if (out.getSize() == 3 &&
                (nearSegment(x, a, b, tolerance) || nearSegment(x, b, c, tolerance) || nearSegment(x, c, a, tolerance)))
                return 2;
            return 0;
        }
        // checkSpace lets larger dimensions through, but the cross products below are defined for
        // three coordinates.
        if (out.getSize() != 3)
            raise<SizeError>("Vector vectorProduct(const Vector&) const",
                             "At least one vector have a size different from 3");
        // The cross product for an edge vanishes as the point nears that edge's line. Since out is
        // already known to be inside, a small value means contact with the boundary, which leaves
        // 1 for crossings of the interior.
        if (crossNorm2(x, a, b) < tolerance || crossNorm2(x, b, c) < tolerance || crossNorm2(x, c, a) < tolerance)
            return 2;
        return 1;
    }
    return code;
}

template <class T>
int Triangle<T>::intersects(Edge<T>& segment, Vector<T>& out) const
{
    return intersects(segment, out, normal(false));
}

template <class T>
T Triangle<T>::closestPoint(const Vector<T>& p, Vector<T>& out) const
{
    if constexpr (std::is_same_v<T, int>) {
        (void)p;
        (void)out;
        raise<TypeError>("int Triangle<int>::closestPoint(...) const", intRefused);
    } else {
        const Vector<T>& V0 = this->vertex(0);
        const Vector<T>& V1 = this->vertex(1);
        const Vector<T>& V2 = this->vertex(2);
        checkDifference(V1, V0);
        checkDifference(V2, V0);
        checkDifference(V0, p);
        const int dim = p.getSize();
        const T* v0 = V0.data();
        const T* v1 = V1.data();
        const T* v2 = V2.data();
        T a = 0, b = 0, c = 0, d = 0, e = 0;
        for (int k = 0; k < dim; ++k) {
            const T e0 = v1[k] - v0[k], e1 = v2[k] - v0[k], dk = v0[k] - p[k];
            a += e0 * e0;
            b += e0 * e1;
            c += e1 * e1;
            d += e0 * dk;
            e += e1 * dk;
        }
        // Equals the squared length of E0 x E1, that is, four times the squared area, so 0 means
        // that the vertices lie on one line or coincide.
        const T det = a * c - b * b;
        if (out.getSize() != dim) out.setSize(dim);
        T sum = 0;
        if (det == 0) {
            // No area: the nearest point of the longest edge.
            const T l01 = a, l12 = V2.sdistance(V1), l20 = c;
            const T* A = v0;
            const T* B = v1;
            // The vertices are collinear, so the longest edge covers the other two. For vertices
            // at 0, 1 and 3 on an axis the squared lengths are 1, 4 and 9, and the search runs
            // from V2 to V0.
            if (l12 > l01 && l12 >= l20) {
                A = v1;
                B = v2;
            } else if (l20 > l01 && l20 > l12) {
                A = v2;
                B = v0;
            }
            T uu = 0, uw = 0;
            for (int k = 0; k < dim; ++k) {
                const T u = B[k] - A[k];
                uu += u * u;
                uw += u * (p[k] - A[k]);
            }
            // An edge without length would give 0 / 0; t = 0 answers with its start. In the
            // example above, p at 5 gives uu = 9 and uw = -6, so t is negative and the answer is
            // V2 at distance 2.
            const T t = uu == 0 ? T(0) : uw / uu;
            for (int k = 0; k < dim; ++k) {
                // At or beyond an end the vertex's own coordinates are taken, without rounding
                // from the interpolation.
                const T x = t <= 0 ? A[k] : (t >= 1 ? B[k] : A[k] + (B[k] - A[k]) * t);
                const T diff = x - p[k];
                sum += diff * diff;
                out[k] = x;
            }
            return std::sqrt(sum);
        }
        T s, t;
        // For (0,0), (1,0), (0,1) and p = (1,1): a = c = 1, b = 0, d = e = -1, det = 1. This
        // yields s = t = 0.5, the point (0.5, 0.5) and a distance of about 0.707.
        closestParameters(a, b, c, d, e, det, s, t);
        for (int k = 0; k < dim; ++k) {
            const T x = (v0[k] + s * (v1[k] - v0[k])) + t * (v2[k] - v0[k]);
            const T diff = x - p[k];
            sum += diff * diff;
            // Written after the last read of p[k], so out may be the same vector as p.
            out[k] = x;
        }
        return std::sqrt(sum);
    }
}

GEOMETRY_INSTANTIATE(Triangle)
