#ifndef REGISTRATION_PRINCIPALAXESSHAPEREGISTRATION_H
#define REGISTRATION_PRINCIPALAXESSHAPEREGISTRATION_H

#include "registration/rigidshaperegistration.h"

template <class T>
class ShapeSet;

// Moves a shape into its own principal-axes frame: after a fit, p -> R (p - c), c the
// centroid of the fitted vertices and row k of R the k-th principal axis, largest
// spread first. R is the rotation of those axes, of the axes' sign choices, that turns
// least (nearest the identity). A shape without vertices raises the centroid's
// SizeError and leaves R and t as they were.
template <class T>
class PrincipalAxesShapeRegistration : public RigidShapeRegistration<T>
{
public:
    PrincipalAxesShapeRegistration();
    ~PrincipalAxesShapeRegistration() override;

    // Not a pair fit: R and t are left as they are.
    void fit(const Shape<T>& moving, const Shape<T>& target) override;
    virtual void fit(const Shape<T>& shape);
    // The fit on every vertex of the set, its shapes' attached shapes included.
    virtual void fit(const ShapeSet<T>& set);
    // Changes the signs of the fitted axes to the rotation nearest to 'towards' (for
    // instance another stack's fitted rotation); R stays a rotation and the map keeps
    // the centroid at the origin. SizeError when the orders differ.
    void orient(const SquareMatrix<T>& towards);
};

REGISTRATION_FOR_REAL_TYPES(extern template, PrincipalAxesShapeRegistration)

#endif
