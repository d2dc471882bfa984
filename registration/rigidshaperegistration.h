#ifndef REGISTRATION_RIGIDSHAPEREGISTRATION_H
#define REGISTRATION_RIGIDSHAPEREGISTRATION_H

#include "linalg/vorlasquarematrix.h"
#include "linalg/vorlavector.h"
#include "registration/shaperegistration.h"

// A rigid registration p -> R p + t. R is 0 x 0 and t empty until a fit of a
// subclass gives them the dimension of the fitted shapes; R is then a rotation
// (determinant +1 up to rounding).
template <class T>
class RigidShapeRegistration : public ShapeRegistration<T>
{
public:
    RigidShapeRegistration();
    ~RigidShapeRegistration() override;

    const SquareMatrix<T>& getRotationMatrix() const { return R; }
    const Vector<T>& getTranslationVector() const { return t; }

    using ShapeRegistration<T>::apply;
    // p := R p + t. A vector of another size than R raises the product's SizeError and
    // stays unchanged; an unfitted registration leaves an empty vector as it is.
    void apply(Vector<T>& p) const override;

protected:
    SquareMatrix<T> R;
    Vector<T> t;
};

REGISTRATION_FOR_REAL_TYPES(extern template, RigidShapeRegistration)

#endif
