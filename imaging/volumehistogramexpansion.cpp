/*
 * Rescales the voxels of a volume linearly so that their values fill the interval given to
 * setMinMax. apply reads the range of the whole volume before it overwrites the first voxel, then
 * passes each voxel with the same low, scale and span through expand.
 */
#include "imaging/volumehistogramexpansion.h"

#include "imaging/voxelmatrix.h"

template <class T>
VolumeHistogramExpansion<T>::VolumeHistogramExpansion() : maximum(T(255)), minimum(T(0))
{
}

template <class T>
VolumeHistogramExpansion<T>::~VolumeHistogramExpansion() = default;

template <class T>
void VolumeHistogramExpansion<T>::setMinMax(T min, T max)
{
    minimum = min;
    maximum = max;
}

namespace {

// (v - low) * scale / span + minimum, evaluated left to right. The 16-bit types
// and int compute in int, wrapping instead of overflowing; unsigned int computes
// modulo 2^32; the reals in T.
template <class T>
T expand(T v, T low, T scale, T span, T minimum)
{
    if constexpr (std::is_floating_point_v<T>) {
        return (v - low) * scale / span + minimum;
    } else if constexpr (std::is_same_v<T, unsigned int>) {
        return (v - low) * scale / span + minimum;
    } else {
        // Multiplying before dividing keeps the fraction: with voxels from 10 to 60 and the
        // default 0 to 255, the value 35 gives d = 25, p = 6375 and q = 127, while 25 / 50 taken
        // first would give 0.
        const int d = vorla::sub<int>(v, low);
        const int p = vorla::mul<int>(d, scale);
        const int q = vorla::div<int>(p, span);
        return static_cast<T>(vorla::add<int>(q, minimum));
    }
}

}  // namespace

template <class T>
void VolumeHistogramExpansion<T>::apply(VoxelMatrix<T>& volume)
{
    const Vector<T> r = volume.range();
    const T low = r[0];
    const T scale = vorla::sub(maximum, minimum);
    const T span = vorla::sub(r[1], low);
    // Without this return expand would divide by zero.
    if (span == T(0)) {
        volume.fill(minimum);
        return;
    }
    for (int k = 0; k < volume.getSize3(); ++k) {
        PixelMatrix<T>& slice = volume[k];
        for (int i = 0; i < slice.getSize1(); ++i) {
            Vector<T>& row = slice[i];
            T* x = row.data();
            const int n = row.getSize();
            for (int j = 0; j < n; ++j) x[j] = expand(x[j], low, scale, span, minimum);
        }
    }
}

IMAGING_FOR_FILTER_TYPES(template, VolumeHistogramExpansion)
