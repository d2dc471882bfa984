#ifndef REGISTRATION_LEASTSQUARESRIGIDSHAPEREGISTRATION_H
#define REGISTRATION_LEASTSQUARESRIGIDSHAPEREGISTRATION_H

#include <vector>

#include "registration/rigidshaperegistration.h"

// Least-squares rigid fit of the vertices of a moving shape onto their partners in a
// target shape (centroids, cross-covariance, singular value decomposition; a
// reflection is replaced by the nearest proper rotation).
//
// Partners are the vertices at the same position in the two vertex walks, or the
// target vertices that a list addresses, entry i for the i-th moving vertex (one
// component for a vertex list, level and index for a vertex stack). The target is
// centred on the partners, each counted as often as it is named. A failing fit
// leaves R and t as they were.
template <class T>
class LeastSquaresRigidShapeRegistration : public RigidShapeRegistration<T>
{
public:
    LeastSquaresRigidShapeRegistration();
    ~LeastSquaresRigidShapeRegistration() override;

    // Raises ProgramError when the vertex counts differ.
    void fit(const Shape<T>& moving, const Shape<T>& target) override;
    // A list shorter than the moving shape raises SizeError, an address outside the
    // target RangeError, before anything is fitted; entries past the moving shape's
    // vertex count are ignored.
    virtual void fit(const Shape<T>& moving, const Shape<T>& target,
                     const std::vector<Vector<unsigned int>>& partners);

private:
    void fitPairs(const Shape<T>& moving, const Shape<T>& target, const std::vector<Vector<unsigned int>>* partners);
};

REGISTRATION_FOR_REAL_TYPES(extern template, LeastSquaresRigidShapeRegistration)

#endif
