/*
 * Measures each unordered pair of pattern points once, then sorts the distances and derives their
 * cumulative values. Plane points with finite coordinates take a direct loop over plain arrays,
 * and other patterns go through the vertices' own distance.
 */
#include "analysis/spatialdescriptorfunctionh.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <vector>

#include "analysis/pointgrid.h"
#include "foundation/exception.h"
#include "geometry/vertices.h"
#include "linalg/vorlavector.h"

template <class T>
SpatialDescriptorFunctionH<T>::SpatialDescriptorFunctionH() = default;

template <class T>
SpatialDescriptorFunctionH<T>::~SpatialDescriptorFunctionH() = default;

template <class T>
void SpatialDescriptorFunctionH<T>::eval(const Vertices<T>& pattern, Vector<T>& values, Vector<T>& cdf) const
{
    // The count is formed in 64 bits so that it can be tested before narrowing: 65536 points give
    // 2147450880 pairs, which fit an int, and 65537 give 2147516416, which do not.
    const std::int64_t n = pattern.getNumVertices();
    const std::int64_t pairs = n * (n - 1) / 2;
    if (pairs > INT_MAX)
        raise<SizeError>("void SpatialDescriptorFunctionH<T>::eval(const Vertices<T>&, Vector<T>&, Vector<T>&) const",
                         "Too many point pairs for one vector");
    const int m = static_cast<int>(pairs);
    values.setSize(m);
    T* out = values.data();
    std::vector<T> xs, ys;
    const bool finite = PointGrid<T>::gather(pattern, xs, ys);
    if (finite) {
        // Writing i + 1 on the left avoids an unsigned wrap for an empty list. Three points give
        // the pairs (0, 1), (0, 2), (1, 2).
        for (std::size_t i = 0; i + 1 < xs.size(); ++i) {
            const T xi = xs[i];
            const T yi = ys[i];
            for (std::size_t j = i + 1; j < xs.size(); ++j) {
                const T dx = xs[j] - xi;
                const T dy = ys[j] - yi;
                *out++ = std::sqrt(dx * dx + dy * dy);
            }
        }
    } else {
        for (int i = 0; i + 1 < n; ++i)
            for (int j = i + 1; j < n; ++j) *out++ = pattern[i].distance(pattern[j]);
    }
    this->finish(values, cdf, finite);
}

template class SpatialDescriptorFunctionH<float>;
template class SpatialDescriptorFunctionH<double>;
template class SpatialDescriptorFunctionH<long double>;
