#ifndef GEOMETRY_FACETESTS_H
#define GEOMETRY_FACETESTS_H

#include <cmath>
#include <cstddef>

#include "geometry/edge.h"
#include "linalg/vorlaarithmetic.h"

// The point and segment tests of a triangle face on plain coordinate arrays of three
// elements: the same comparisons and the same rounding as the triangle's own tests
// (plane distance, projected crossing parity, segment-plane meeting, projected edge
// meetings and the contact tolerance on edges and vertices), for callers that keep
// per-face data of their own; the crossing parity also for a polygon of any size. eps is Vector<T>::epsilon(); i and j are the
// projection axes of the normal n.
namespace facetests {

// Squared length of (x - a) x (x - b).
template <class T>
inline T crossNorm2(const T* x, const T* a, const T* b)
{
    const T u0 = x[0] - a[0], u1 = x[1] - a[1], u2 = x[2] - a[2];
    const T w0 = x[0] - b[0], w1 = x[1] - b[1], w2 = x[2] - b[2];
    const T c0 = u1 * w2 - u2 * w1;
    const T c1 = u2 * w0 - u0 * w2;
    const T c2 = u0 * w1 - u1 * w0;
    return c0 * c0 + c1 * c1 + c2 * c2;
}

// Whether x lies within the tolerance of the segment from a to b, by the measure of
// the edge-line test (the segment's length times the distance); for a segment of no
// length, the squared distance to its point.
template <class T>
inline bool nearSegment(const T* x, const T* a, const T* b, T tolerance)
{
    T uu = 0, uw = 0;
    for (int k = 0; k < 3; ++k) {
        const T u = b[k] - a[k];
        uu += u * u;
        uw += u * (x[k] - a[k]);
    }
    auto squaredDistance = [x](const T* y) {
        T s = 0;
        for (int k = 0; k < 3; ++k) s += (x[k] - y[k]) * (x[k] - y[k]);
        return s;
    };
    if (!(uu > 0)) return squaredDistance(a) < tolerance;
    if (uw <= 0) return uu * squaredDistance(a) < tolerance;
    if (uw >= uu) return uu * squaredDistance(b) < tolerance;
    return crossNorm2(x, a, b) < tolerance;
}

// a . b over three coordinates, summed from 0 as the vector product of scalars does.
template <class T>
inline T dot3(const T* a, const T* b)
{
    T s = T(0);
    s = s + a[0] * b[0];
    s = s + a[1] * b[1];
    s = s + a[2] * b[2];
    return s;
}

// The projection axes of a normal: the two other than its first largest magnitude.
template <class T>
inline void projectionAxes(const T* n, int& i, int& j)
{
    T best = vorla::magnitude(n[0]);
    int m = 0;
    for (int k = 1; k < 3; ++k)
        if (vorla::magnitude(n[k]) > best) {
            best = vorla::magnitude(n[k]);
            m = k;
        }
    i = m == 0 ? 1 : 0;
    j = m == 0 || m == 1 ? 2 : 1;
}

// Crossing parity of (px, py) in the closed polygon of n > 0 corners, corner(k, x, y)
// giving corner k; a vertex counts as inside, and the closing edge, from corner n - 1
// to corner 0, comes first.
template <class T, class Corner>
inline bool polygonContains(std::size_t n, Corner&& corner, T px, T py)
{
    T ax, ay;
    corner(n - 1, ax, ay);
    bool odd = false;
    for (std::size_t k = 0; k < n; ++k) {
        T bx, by;
        corner(k, bx, by);
        if (ax == px && ay == py) return true;
        if (by <= py && py < ay) {
            if ((ay - py) * (bx - px) - (ax - px) * (by - py) >= 0) odd = !odd;
        } else if (ay <= py && py < by) {
            if ((ay - py) * (bx - px) - (ax - px) * (by - py) <= 0) odd = !odd;
        }
        ax = bx;
        ay = by;
    }
    return odd;
}

// The same for the triangle V0 V1 V2 projected on axes i and j, at (x[i], x[j]).
template <class T>
inline bool projectedContains(const T* v0, const T* v1, const T* v2, int i, int j, const T* x)
{
    const T* corners[3] = {v0, v1, v2};
    return polygonContains(
        3,
        [&](std::size_t k, T& cx, T& cy) {
            cx = corners[k][i];
            cy = corners[k][j];
        },
        x[i], x[j]);
}

// Whether p lies on the face: within eps of its plane, (V0 - p) . n, and inside it
// in projection.
template <class T>
inline bool contains(const T* v0, const T* v1, const T* v2, const T* n, int i, int j, const T* p, T eps)
{
    T s = T(0);
    for (int k = 0; k < 3; ++k) s = s + (v0[k] - p[k]) * n[k];
    if (!(eps > std::fabs(s))) return false;
    return projectedContains(v0, v1, v2, i, j, p);
}

// The face against the segment from a to b: 0 misses, 1 crosses the interior, 2 meets
// an edge or a vertex within the tolerance, or lies in the plane across the boundary.
// d is V0 . n; out receives the plane meeting point when there is one.
template <class T>
inline int intersects(const T* v0, const T* v1, const T* v2, const T* n, T d, int i, int j, const T* a, const T* b,
                      T eps, T* out)
{
    const T da = dot3(a, n);
    const T db = dot3(b, n);
    if (da != db) {
        const T t = (d - da) / (db - da);
        if (t > 0 && t < 1) {
            for (int k = 0; k < 3; ++k) out[k] = a[k] + (b[k] - a[k]) * t;
        } else if (t == 0) {
            for (int k = 0; k < 3; ++k) out[k] = a[k];
        } else if (t == 1) {
            for (int k = 0; k < 3; ++k) out[k] = b[k];
        } else {
            return 0;
        }
    } else {
        if (da != d) return 0;
        // In the plane: whether the projected segment meets a projected edge.
        const T* corner[3] = {v0, v1, v2};
        for (int k = 0; k < 3; ++k) {
            const T* e = corner[k];
            const T* f = corner[k == 2 ? 0 : k + 1];
            T den, alphaNum;
            if (Edge<T>::projectionsMeet(e[i], e[j], f[i], f[j], a[i], a[j], b[i], b[j], den, alphaNum, false))
                return 2;
        }
        return 0;
    }
    const T tolerance = (eps + eps) * (eps + eps);
    if (!projectedContains(v0, v1, v2, i, j, out)) {
        // A contact on an edge or a vertex may round to just outside every face that
        // shares it: it is degenerate too, so that another segment is tried.
        if (nearSegment(out, v0, v1, tolerance) || nearSegment(out, v1, v2, tolerance) ||
            nearSegment(out, v2, v0, tolerance))
            return 2;
        return 0;
    }
    if (crossNorm2(out, v0, v1) < tolerance || crossNorm2(out, v1, v2) < tolerance ||
        crossNorm2(out, v2, v0) < tolerance)
        return 2;
    return 1;
}

}  // namespace facetests

#endif
