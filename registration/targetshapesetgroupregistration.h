#ifndef REGISTRATION_TARGETSHAPESETGROUPREGISTRATION_H
#define REGISTRATION_TARGETSHAPESETGROUPREGISTRATION_H

#include "registration/shapesetgroupregistration.h"

// Registers every set of a group rigidly and independently onto one target set, which
// may be a member of the group (it then keeps the identity and does not move). The
// group error is recorded before and after, with its unbiased standard error; the
// dynamics of every apply are kept.
template <class T>
class TargetShapeSetGroupRegistration : public ShapeSetGroupRegistration<T>
{
public:
    TargetShapeSetGroupRegistration();
    ~TargetShapeSetGroupRegistration() override;

    // The set is not owned and must outlive every apply that uses it.
    void setTargetShapeSet(const ShapeSet<T>& target) { target_ = &target; }
    const ShapeSet<T>* getTargetShapeSet() const { return target_; }

    // Without a target UsageError, with reference counts that differ among the sets
    // and the target, or an empty reference slot, SizeError, before anything changes.
    // Other errors pass through with the moves done before them.
    void apply(ShapeSetGroup<T>& group) override;

private:
    const ShapeSet<T>* target_;
};

REGISTRATION_FOR_REAL_TYPES(extern template, TargetShapeSetGroupRegistration)

#endif
