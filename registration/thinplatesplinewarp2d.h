#ifndef REGISTRATION_THINPLATESPLINEWARP2D_H
#define REGISTRATION_THINPLATESPLINEWARP2D_H

#include "registration/radialbasisfunctionwarp.h"

// Thin-plate spline of the plane: the kernel is s ln s of the squared distance s,
// and 0 where s is not above the tolerance (or is not a number).
template <class T>
class ThinPlateSplineWarp2D : public RadialBasisFunctionWarp<T>
{
public:
    ThinPlateSplineWarp2D();
    ~ThinPlateSplineWarp2D() override;

    T rbf(const Vector<T>& a, const Vector<T>& b) const override;

private:
    T epsilon_;
};

REGISTRATION_FOR_REAL_TYPES(extern template, ThinPlateSplineWarp2D)

#endif
