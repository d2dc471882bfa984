/*
 * Gives the radial warp its planar kernel, working on squared distances without a square root.
 */
#include "registration/thinplatesplinewarp2d.h"

#include <cmath>

template <class T>
ThinPlateSplineWarp2D<T>::ThinPlateSplineWarp2D() : epsilon_(Vector<T>::epsilon())
{
}

template <class T>
ThinPlateSplineWarp2D<T>::~ThinPlateSplineWarp2D() = default;

template <class T>
T ThinPlateSplineWarp2D<T>::rbf(const Vector<T>& a, const Vector<T>& b) const
{
    const T s = a.sdistance(b);
    // At s = 0 the product would be 0 times minus infinity, which is not a number.
    return s > epsilon_ ? s * std::log(s) : T(0);
}

REGISTRATION_FOR_REAL_TYPES(template, ThinPlateSplineWarp2D)
