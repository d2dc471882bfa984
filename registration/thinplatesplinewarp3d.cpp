/*
 * Gives the radial warp a kernel linear in distance, so coincident points yield 0 without a
 * special case.
 */
#include "registration/thinplatesplinewarp3d.h"

template <class T>
ThinPlateSplineWarp3D<T>::ThinPlateSplineWarp3D() = default;

template <class T>
ThinPlateSplineWarp3D<T>::~ThinPlateSplineWarp3D() = default;

template <class T>
T ThinPlateSplineWarp3D<T>::rbf(const Vector<T>& a, const Vector<T>& b) const
{
    return a.distance(b);
}

REGISTRATION_FOR_REAL_TYPES(template, ThinPlateSplineWarp3D)
