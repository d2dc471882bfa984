#ifndef REGISTRATION_TARGETSHAPESETGROUPWARPING_H
#define REGISTRATION_TARGETSHAPESETGROUPWARPING_H

#include "foundation/progresssubject.h"
#include "registration/registrationinstantiate.h"

template <class T>
class ShapeSet;
template <class T>
class ShapeSetGroup;

// Warps every set of a group in place onto one target set: per set a polynomial warp
// fitted from the set's reference vertices onto the target's, applied to every shape
// of the set. Counts the vertices moved and those at whose new position the warp was
// not valid. Progress: started, 1 of k + 1, one step per set, finished; the per-set
// warps' own progress is not relayed.
template <class T>
class TargetShapeSetGroupWarping : public ProgressSubject
{
public:
    TargetShapeSetGroupWarping();
    ~TargetShapeSetGroupWarping() override;

    // Remembered by address; the set must outlive every later apply.
    void setTargetShapeSet(const ShapeSet<T>& target) { target_ = &target; }
    const ShapeSet<T>* getTargetShapeSet() const { return target_; }

    // Without a target raises UsageError. A failing fit leaves at once: earlier sets
    // stay warped, the counts hold what was added so far.
    void apply(ShapeSetGroup<T>& group, int degree);

    int numEvaluations() const { return evaluations_; }
    int numJacobianErrors() const { return jacobianErrors_; }

private:
    const ShapeSet<T>* target_;
    int evaluations_;
    int jacobianErrors_;
};

REGISTRATION_FOR_REAL_TYPES(extern template, TargetShapeSetGroupWarping)

#endif
