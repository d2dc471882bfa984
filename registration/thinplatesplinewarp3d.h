#ifndef REGISTRATION_THINPLATESPLINEWARP3D_H
#define REGISTRATION_THINPLATESPLINEWARP3D_H

#include "registration/radialbasisfunctionwarp.h"

// Thin-plate spline of three-dimensional space: the kernel is the distance.
template <class T>
class ThinPlateSplineWarp3D : public RadialBasisFunctionWarp<T>
{
public:
    ThinPlateSplineWarp3D();
    ~ThinPlateSplineWarp3D() override;

    T rbf(const Vector<T>& a, const Vector<T>& b) const override;
};

REGISTRATION_FOR_REAL_TYPES(extern template, ThinPlateSplineWarp3D)

#endif
