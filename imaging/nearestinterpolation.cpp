/*
 * Looks up the single sample nearest to a real-valued point. Both eval overloads reject empty data
 * first, then turn each coordinate into an index on its own axis and read that one element.
 */
#include "imaging/nearestinterpolation.h"

#include "foundation/exception.h"
#include "imaging/voxelmatrix.h"
#include "linalg/maths.h"

namespace {

// Needs size >= 1, hence the emptiness tests in both callers: with size 0 the upper clamp would
// return -1. With size 4, x = 3.6 rounds to 4 and is clamped to 3, while x = -2 gives 0.
int nearestIndex(float x, int size)
{
    const int i = Maths::fround<float>(x);
    if (i < 0) return 0;
    if (i >= size) return size - 1;
    return i;
}

}  // namespace

template <class T>
NearestInterpolation<T>::~NearestInterpolation() = default;

template <class T>
T NearestInterpolation<T>::eval(float x, float y, const PixelMatrix<T>& image) const
{
    const int rows = image.getSize1();
    const int columns = image.getSize2();
    if (rows <= 0 || columns <= 0)
        raise<SizeError>("T NearestInterpolation<T>::eval(float,float,const PixelMatrix<T>&) const",
                         "This matrix is empty");
    return image[nearestIndex(x, rows)][nearestIndex(y, columns)];
}

template <class T>
T NearestInterpolation<T>::eval(float x, float y, float z, const VoxelMatrix<T>& volume) const
{
    const int s1 = volume.getSize1();
    const int s2 = volume.getSize2();
    const int s3 = volume.getSize3();
    if (s1 <= 0 || s2 <= 0 || s3 <= 0)
        raise<SizeError>("T NearestInterpolation<T>::eval(float,float,float,const VoxelMatrix<T>&) const",
                         "This matrix is empty");
    return volume(nearestIndex(x, s1), nearestIndex(y, s2), nearestIndex(z, s3));
}

IMAGING_FOR_REAL_TYPES(template, NearestInterpolation)
