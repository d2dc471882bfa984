#ifndef IMAGING_LINEARINTERPOLATION_H
#define IMAGING_LINEARINTERPOLATION_H

#include "imaging/interpolation.h"

// Bilinear in an image, trilinear in a volume, where the point's whole cell lies
// inside the grid; elsewhere the nearest element's value.
template <class T>
class LinearInterpolation : public Interpolation<T>
{
public:
    LinearInterpolation() = default;
    ~LinearInterpolation() override;

    using Interpolation<T>::eval;
    T eval(float x, float y, const PixelMatrix<T>& image) const override;
    T eval(float x, float y, float z, const VoxelMatrix<T>& volume) const override;
};

IMAGING_FOR_REAL_TYPES(extern template, LinearInterpolation)

#endif
