#include "registration/principalaxesshaperegistration.h"

#include "geometry/axisorientation.h"
#include "geometry/shapeset.h"
#include "geometry/vertexstack.h"

template <class T>
PrincipalAxesShapeRegistration<T>::PrincipalAxesShapeRegistration() = default;

template <class T>
PrincipalAxesShapeRegistration<T>::~PrincipalAxesShapeRegistration() = default;

template <class T>
void PrincipalAxesShapeRegistration<T>::fit(const Shape<T>&, const Shape<T>&)
{
}

template <class T>
void PrincipalAxesShapeRegistration<T>::fit(const Shape<T>& shape)
{
    // The shape's transform applies as R (p + u) with u = -c; here t = R u, which is
    // (-R) c to the last bit (negation is exact).
    Vector<T> u;
    SquareMatrix<T> rotation;
    shape.computePAT(u, rotation);
    Vector<T> translation = rotation * u;
    this->R = rotation;
    this->t = translation;
}

template <class T>
void PrincipalAxesShapeRegistration<T>::fit(const ShapeSet<T>& set)
{
    const VertexStack<T> stack = set.asVertexStack();
    fit(static_cast<const Shape<T>&>(stack));
}

template <class T>
void PrincipalAxesShapeRegistration<T>::orient(const SquareMatrix<T>& towards)
{
    const std::vector<int> signs = orientAxes(this->R, towards);
    // t = R u: entry k turns with row k.
    for (std::size_t k = 0; k < signs.size(); ++k)
        if (signs[k] < 0) this->t[static_cast<int>(k)] = -this->t[static_cast<int>(k)];
}

REGISTRATION_FOR_REAL_TYPES(template, PrincipalAxesShapeRegistration)
