#include "registration/leastsquaresrigidshaperegistration.h"

#include "foundation/exception.h"
#include "geometry/shape.h"

template <class T>
LeastSquaresRigidShapeRegistration<T>::LeastSquaresRigidShapeRegistration() = default;

template <class T>
LeastSquaresRigidShapeRegistration<T>::~LeastSquaresRigidShapeRegistration() = default;

template <class T>
void LeastSquaresRigidShapeRegistration<T>::fit(const Shape<T>& moving, const Shape<T>& target)
{
    fitPairs(moving, target, nullptr);
}

template <class T>
void LeastSquaresRigidShapeRegistration<T>::fit(const Shape<T>& moving, const Shape<T>& target,
                                                const std::vector<Vector<unsigned int>>& partners)
{
    fitPairs(moving, target, &partners);
}

// The shape's own fits compute H in one pass in the order b = q - c_Q, a = p - c_M,
// H += a b^T, and replace a reflection by reversing the pair of the smallest singular
// value; they write R and t only once everything has succeeded.
template <class T>
void LeastSquaresRigidShapeRegistration<T>::fitPairs(const Shape<T>& moving, const Shape<T>& target,
                                                     const std::vector<Vector<unsigned int>>* partners)
{
    if (!partners) {
        if (moving.getSize() != target.getSize())
            raise<ProgramError>("void RigidShapeRegistration<T>::fit(...)",
                                "Moving and target shapes have distinct sizes");
        moving.computeLSRegistration(this->t, this->R, target);
    } else {
        moving.computeLSRegistration(this->t, this->R, target, *partners);
    }
}

REGISTRATION_FOR_REAL_TYPES(template, LeastSquaresRigidShapeRegistration)
