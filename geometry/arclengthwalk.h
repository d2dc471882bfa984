#ifndef GEOMETRY_ARCLENGTHWALK_H
#define GEOMETRY_ARCLENGTHWALK_H

#include <cmath>

// The arc-length walks of curve resampling, over coordinate arrays of d elements:
// source(k) gives the coordinates of source point k, target(i) where target point i
// goes. L has room for the arc lengths (m + 1 closed, m open). Both walks move forward
// only; a position that rounding pushes to or past the total length lands on the last
// edge. Shared by the curve and the curve-stack resampling, whose results must agree
// to the last bit.
namespace arclength {

template <class T>
inline void copyPoint(T* u, const T* a, int d)
{
    for (int c = 0; c < d; ++c) u[c] = a[c];
}

// |b - a| over d coordinates, summed from coordinate 0.
template <class T>
inline T edgeLength(const T* a, const T* b, int d)
{
    // The usual dimensions unrolled; the sums are the loop's (0 + x is exact).
    if (d == 2) {
        const T e0 = b[0] - a[0];
        const T e1 = b[1] - a[1];
        return std::sqrt(e0 * e0 + e1 * e1);
    }
    if (d == 3) {
        const T e0 = b[0] - a[0];
        const T e1 = b[1] - a[1];
        const T e2 = b[2] - a[2];
        return std::sqrt(e0 * e0 + e1 * e1 + e2 * e2);
    }
    T s = T(0);
    for (int c = 0; c < d; ++c) {
        const T e = b[c] - a[c];
        s = s + e * e;
    }
    return std::sqrt(s);
}

// u = a + (b - a) (x - l0) / (l1 - l0), coordinate by coordinate; an edge of no
// length (reached only through a clamped position) gives b.
template <class T>
inline void interpolate(T* u, const T* a, const T* b, T x, T l0, T l1, int d)
{
    const T den = l1 - l0;
    if (!(den > T(0))) {
        copyPoint(u, b, d);
        return;
    }
    const T t = x - l0;
    if (d == 2) {
        u[0] = a[0] + (b[0] - a[0]) * t / den;
        u[1] = a[1] + (b[1] - a[1]) * t / den;
        return;
    }
    for (int c = 0; c < d; ++c) u[c] = a[c] + (b[c] - a[c]) * t / den;
}

// Closed form: source(m) must give source(0) again; the perimeter is divided into n
// equal steps from source point 0.
template <class T, class Source, class Target>
void closedWalk(Source source, int m, Target target, int n, int d, T* L)
{
    copyPoint(target(0), source(0), d);
    L[0] = T(0);
    for (int k = 1; k <= m; ++k) L[k] = L[k - 1] + edgeLength(source(k - 1), source(k), d);
    const T perimeter = L[m];
    if (!(perimeter > T(0))) {
        for (int i = 1; i < n; ++i) copyPoint(target(i), source(0), d);
        return;
    }
    const T h = perimeter / static_cast<T>(n);
    int j = 0;
    for (int i = 1; i < n; ++i) {
        const T g = static_cast<T>(i) * h;
        if (j > 0) --j;
        while (j < m && L[j] < g) ++j;
        if (j == 0) j = 1;
        interpolate(target(i), source(j - 1), source(j), g, L[j - 1], L[j], d);
    }
}

// Open form: both ends kept, the length divided into n - 1 equal steps.
template <class T, class Source, class Target>
void openWalk(Source source, int m, Target target, int n, int d, T* L)
{
    copyPoint(target(0), source(0), d);
    copyPoint(target(n - 1), source(m - 1), d);
    L[0] = T(0);
    for (int k = 1; k < m; ++k) L[k] = L[k - 1] + edgeLength(source(k - 1), source(k), d);
    if (n <= 2) return;
    const T total = L[m - 1];
    if (!(total > T(0))) {
        for (int j = 1; j < n - 1; ++j) copyPoint(target(j), source(0), d);
        return;
    }
    const T h = total / static_cast<T>(n - 1);
    T s = T(0);
    int k = 0;
    for (int j = 1; j < n - 1; ++j) {
        s = s + h;
        if (k > 0) --k;
        while (k < m - 1 && L[k] <= s) ++k;
        if (k == 0) k = 1;
        interpolate(target(j), source(k - 1), source(k), s, L[k - 1], L[k], d);
    }
}

}  // namespace arclength

#endif
