#ifndef IMAGING_NEARESTINTERPOLATION_H
#define IMAGING_NEARESTINTERPOLATION_H

#include "imaging/interpolation.h"

// The value of the nearest element, halves rounded upwards and the point clamped
// into the grid.
template <class T>
class NearestInterpolation : public Interpolation<T>
{
public:
    NearestInterpolation() = default;
    ~NearestInterpolation() override;

    using Interpolation<T>::eval;
    T eval(float x, float y, const PixelMatrix<T>& image) const override;
    T eval(float x, float y, float z, const VoxelMatrix<T>& volume) const override;
};

IMAGING_FOR_REAL_TYPES(extern template, NearestInterpolation)

#endif
