/*
 * Maps a point by rotating it first and translating the rotated result, so t is expressed in the
 * rotated frame.
 */
#include "registration/rigidshaperegistration.h"

template <class T>
RigidShapeRegistration<T>::RigidShapeRegistration() = default;

template <class T>
RigidShapeRegistration<T>::~RigidShapeRegistration() = default;

template <class T>
void RigidShapeRegistration<T>::apply(Vector<T>& p) const
{
    const Vector<T> q = R * p;
    p = q;
    p += t;
}

REGISTRATION_FOR_REAL_TYPES(template, RigidShapeRegistration)
