/*
 * Forwards a point held in a vector to the coordinate forms that subclasses implement; the vector
 * needs two elements for an image, three for a volume.
 */
#include "imaging/interpolation.h"

#include "imaging/voxelmatrix.h"

template <class T>
Interpolation<T>::~Interpolation() = default;

template <class T>
T Interpolation<T>::eval(const Vector<float>& point, const PixelMatrix<T>& image) const
{
    return eval(point[0], point[1], image);
}

template <class T>
T Interpolation<T>::eval(const Vector<float>& point, const VoxelMatrix<T>& volume) const
{
    return eval(point[0], point[1], point[2], volume);
}

IMAGING_FOR_REAL_TYPES(template, Interpolation)
