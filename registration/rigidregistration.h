#ifndef REGISTRATION_RIGIDREGISTRATION_H
#define REGISTRATION_RIGIDREGISTRATION_H

#include "linalg/vorlamatrix.h"
#include "linalg/vorlavector.h"
#include "registration/imageregistration.h"

// The result of a rigid image registration, in double precision for every element
// type: a 2 x 2 rotation acting on (row, column) vectors and a (row, column)
// translation. Empty until the first run; every run overwrites both.
template <class T>
class RigidRegistration : public ImageRegistration<T>
{
public:
    RigidRegistration();
    ~RigidRegistration() override;

    const Vector<double>& translation() const { return translation_; }
    const Matrix<double>& rotation() const { return rotation_; }

protected:
    Vector<double> translation_;
    Matrix<double> rotation_;
};

REGISTRATION_FOR_REAL_TYPES(extern template, RigidRegistration)

#endif
