/*
 * Evaluates a truncated Gaussian at offsets already scaled by the bandwidths. The inherited
 * compute finds the cells around a vertex and hands them to addWindow, which adds the kernel
 * there. Both eval and addWindow go through value, a function of the squared distance alone, so
 * the cut-off and the normalisation are decided in one place.
 */
#include "analysis/gaussiankernelestimator.h"

#include <cmath>
#include <type_traits>

#include "imaging/voxelmatrix.h"

namespace {

// (2 pi)^(3/2).
template <class T>
T normaliser()
{
    if constexpr (std::is_same_v<T, float>)
        return 15.74961f;
    else if constexpr (std::is_same_v<T, long double>)
        return 15.749609945722419L;
    else
        return 15.749609945722419;
}

}  // namespace

template <class T>
GaussianKernelEstimator<T>::GaussianKernelEstimator() : cutoff(T(4))
{
}

template <class T>
GaussianKernelEstimator<T>::~GaussianKernelEstimator() = default;

template <class T>
T GaussianKernelEstimator<T>::value(T s) const
{
    // The comparison is with 4 * 4 = 16, so no square root is needed. s = 16 itself gives 0, and
    // the negated test sends a NaN to 0 as well.
    if (!(s < cutoff * cutoff)) return T(0);
    if constexpr (std::is_same_v<T, float>)
        return static_cast<float>(std::exp(static_cast<double>(-s / 2.0f))) / normaliser<float>();
    else
        return std::exp(-s / T(2)) / normaliser<T>();
}

template <class T>
T GaussianKernelEstimator<T>::eval(const Vector<T>& u) const
{
    return value(u.scalarProduct(u));
}

template <class T>
void GaussianKernelEstimator<T>::addWindow(VoxelMatrix<T>& map,
                                           const typename KernelDensityEstimator<T>::Window& window) const
{
    // s = ((0 + ux^2) + uy^2) + uz^2 as the scalar product sums it; the partial sums
    // only grow, so a partial sum at the cut-off already gives 0.
    const T limit = cutoff * cutoff;
    const int nx = window.count[0];
    const int ny = window.count[1];
    const int nz = window.count[2];
    T sx[64], sy[64], sz[64];
    std::vector<T> heap;
    T* squares[3] = {sx, sy, sz};
    // Up to 64 cells per axis fit the stack arrays; one longer axis moves all three to a single
    // heap block laid out x, y, z.
    if (nx > 64 || ny > 64 || nz > 64) {
        heap.resize(static_cast<std::size_t>(nx + ny + nz));
        squares[0] = heap.data();
        squares[1] = squares[0] + nx;
        squares[2] = squares[1] + ny;
    }
    for (int a = 0; a < 3; ++a)
        for (int t = 0; t < window.count[a]; ++t) {
            const T o = window.offsets[a][static_cast<std::size_t>(t)];
            squares[a][t] = T(0) + o * o;
        }
    const T* qx = squares[0];
    const T* qy = squares[1];
    const T* qz = squares[2];
    for (int k = 0; k < nz; ++k) {
        const T z = qz[k];
        if (!(z < limit)) continue;
        PixelMatrix<T>& slice = map[window.first[2] + k];
        for (int i = 0; i < nx; ++i) {
            // Slices run along the third axis and rows along the first; the shift by first[1] lets
            // j count from 0 within the window.
            T* row = slice[window.first[0] + i].data() + window.first[1];
            const T x = qx[i];
            if (!(x < limit)) continue;
            for (int j = 0; j < ny; ++j) {
                // Keep this grouping: adding z before y could round differently from eval, most
                // visibly at the cut-off.
                const T s = (x + qy[j]) + z;
                if (s < limit) row[j] += value(s);
            }
        }
    }
}

template class GaussianKernelEstimator<float>;
template class GaussianKernelEstimator<double>;
template class GaussianKernelEstimator<long double>;
