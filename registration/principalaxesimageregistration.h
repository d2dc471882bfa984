#ifndef REGISTRATION_PRINCIPALAXESIMAGEREGISTRATION_H
#define REGISTRATION_PRINCIPALAXESIMAGEREGISTRATION_H

#include "registration/rigidregistration.h"

// Rigid registration of two grey images from their intensity moments: the map
// carries the source's inertia centre onto the target's and turns the source's
// principal axis onto the target's. A source point p goes to R (p - s) + t, s and t
// the two centres; the stored pair (R, T) describes it as a rotation about the
// source image centre c (half the row and column counts) followed by the shift T,
// p -> c + R (p - c) + T, or, without the image-centred flag, as a rotation about s,
// p -> s + R (p - s) + T.
template <class T>
class PrincipalAxesImageRegistration : public RigidRegistration<T>
{
public:
    PrincipalAxesImageRegistration();
    ~PrincipalAxesImageRegistration() override;

    void setImageCenteredRotation(bool on) { imageCenteredRotation_ = on; }

    // Analyses both images as they are now and replaces the rotation and translation.
    // Raises UsageError when an image is not set.
    void run();

private:
    bool imageCenteredRotation_;
};

REGISTRATION_FOR_REAL_TYPES(extern template, PrincipalAxesImageRegistration)

#endif
