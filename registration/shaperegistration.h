#ifndef REGISTRATION_SHAPEREGISTRATION_H
#define REGISTRATION_SHAPEREGISTRATION_H

#include "geometry/shapetransform.h"
#include "registration/registrationinstantiate.h"

// A point transform computed by fitting a moving shape onto a target shape; once
// fitted it moves vectors, shapes and shape sets as any shape transform does.
template <class T>
class ShapeRegistration : public ShapeTransform<T>
{
public:
    ShapeRegistration();
    ~ShapeRegistration() override;

    using ShapeTransform<T>::apply;
    // Replaces the transform by the one that maps the moving shape onto the target.
    virtual void fit(const Shape<T>& moving, const Shape<T>& target) = 0;
};

REGISTRATION_FOR_REAL_TYPES(extern template, ShapeRegistration)

#endif
