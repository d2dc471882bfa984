#ifndef IMAGING_INTERPOLATION_H
#define IMAGING_INTERPOLATION_H

#include "imaging/imaginginstantiate.h"

template <class T>
class Vector;
template <class T>
class PixelMatrix;
template <class T>
class VoxelMatrix;

// Sampling strategy: the value of an image or a volume at a point given in
// continuous element indexes (row, column, slice; an integer is an element's
// centre). Stateless. An empty image or volume raises SizeError.
template <class T>
class Interpolation
{
public:
    Interpolation() = default;
    virtual ~Interpolation();

    virtual T eval(float x, float y, const PixelMatrix<T>& image) const = 0;
    virtual T eval(float x, float y, float z, const VoxelMatrix<T>& volume) const = 0;
    // The first two or three elements of the point, through the forms above.
    T eval(const Vector<float>& point, const PixelMatrix<T>& image) const;
    T eval(const Vector<float>& point, const VoxelMatrix<T>& volume) const;
};

IMAGING_FOR_REAL_TYPES(extern template, Interpolation)

#endif
