#ifndef REGISTRATION_GLOBALSHAPESETGROUPREGISTRATION_H
#define REGISTRATION_GLOBALSHAPESETGROUPREGISTRATION_H

#include "registration/shapesetgroupregistration.h"

// Joint registration of a group of sets whose references are closed quad meshes: pass
// after pass every set in turn is registered onto the average of the others, until
// the mean group error settles or the pass bound is reached (reported as a warning).
// Each apply empties the dynamics first; entry 0 is the error after the initial
// matching, then one entry per pass.
template <class T>
class GlobalShapeSetGroupRegistration : public ShapeSetGroupRegistration<T>
{
public:
    static constexpr int defaultMaxPasses = 100;

    GlobalShapeSetGroupRegistration();
    ~GlobalShapeSetGroupRegistration() override;

    // A set without references or with a reference that is not a closed quad mesh
    // raises UsageError before anything changes.
    void apply(ShapeSetGroup<T>& group) override;
    // Fewer than two sets raise UsageError, reference counts that differ among the
    // sets SizeError, before anything changes.
    void applyQuadMeshCase(ShapeSetGroup<T>& group);

    // At least 1 (ValueError otherwise).
    void setMaxPasses(int n);
    int getMaxPasses() const { return maxPasses_; }

private:
    int maxPasses_;
};

REGISTRATION_FOR_REAL_TYPES(extern template, GlobalShapeSetGroupRegistration)

#endif
