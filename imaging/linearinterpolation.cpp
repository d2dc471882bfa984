/*
 * Evaluates an image or volume at a fractional position: the floors of the coordinates pick a
 * cell, and the remaining fractions weight its corners. A volume blends the bilinear values of two
 * neighbouring slices. Points whose cell is not wholly inside the grid are handed to
 * NearestInterpolation.
 */
#include "imaging/linearinterpolation.h"

#include <cmath>

#include "imaging/nearestinterpolation.h"
#include "imaging/voxelmatrix.h"
#include "linalg/vorlaarithmetic.h"

namespace {

// floor(x) as an int; NaN and values beyond int take vorla's defined result,
// which the cell test then sends to the nearest rule.
int floorIndex(float x)
{
    return vorla::truncToInt(std::floor(x));
}

template <class T>
T bilinear(const PixelMatrix<T>& m, int i0, int j0, T a, T b)
{
    // a weights the step from row i0 to i0 + 1, b the step from column j0 to j0 + 1.
    const Vector<T>& r0 = m[i0];
    const Vector<T>& r1 = m[i0 + 1];
    return (T(1) - b) * ((T(1) - a) * r0[j0] + a * r1[j0]) + b * ((T(1) - a) * r0[j0 + 1] + a * r1[j0 + 1]);
}

}  // namespace

template <class T>
LinearInterpolation<T>::~LinearInterpolation() = default;

template <class T>
T LinearInterpolation<T>::eval(float x, float y, const PixelMatrix<T>& image) const
{
    const int i0 = floorIndex(x);
    const int j0 = floorIndex(y);
    // The upper bound is size - 1 because i0 + 1 is read too: with 5 rows, x = 3.9 blends rows 3
    // and 4, while x = 4.0 takes the nearest rule.
    if (i0 < 0 || j0 < 0 || i0 >= image.getSize1() - 1 || j0 >= image.getSize2() - 1)
        return NearestInterpolation<T>().eval(x, y, image);
    const float a = x - static_cast<float>(i0);
    const float b = y - static_cast<float>(j0);
    return bilinear(image, i0, j0, static_cast<T>(a), static_cast<T>(b));
}

template <class T>
T LinearInterpolation<T>::eval(float x, float y, float z, const VoxelMatrix<T>& volume) const
{
    const int i0 = floorIndex(x);
    const int j0 = floorIndex(y);
    const int k0 = floorIndex(z);
    if (i0 < 0 || j0 < 0 || k0 < 0 || i0 >= volume.getSize1() - 1 || j0 >= volume.getSize2() - 1 ||
        k0 >= volume.getSize3() - 1)
        return NearestInterpolation<T>().eval(x, y, z, volume);
    const T a = static_cast<T>(x - static_cast<float>(i0));
    const T b = static_cast<T>(y - static_cast<float>(j0));
    const T c = static_cast<T>(z - static_cast<float>(k0));
    return (T(1) - c) * bilinear(volume[k0], i0, j0, a, b) + c * bilinear(volume[k0 + 1], i0, j0, a, b);
}

IMAGING_FOR_REAL_TYPES(template, LinearInterpolation)
