#ifndef REGISTRATION_SHAPESETGROUPREGISTRATION_H
#define REGISTRATION_SHAPESETGROUPREGISTRATION_H

#include <vector>

#include "foundation/progresssubject.h"
#include "linalg/vorlasquarematrix.h"
#include "linalg/vorlavector.h"
#include "registration/registrationinstantiate.h"

template <class T>
class ShapeSet;
template <class T>
class ShapeSetGroup;
template <class T>
class ShapeSetRegistration;

// Base of the rigid registrations of a whole group of shape sets. apply moves every
// set in place and keeps, per set, the map p -> R p + t that moved it since apply
// began, and per evaluation of the group error its mean and standard error (the
// dynamics). The cancel flags of the registration and of its cancel source are read
// between the steps and iterations; a cancelled apply keeps the moves done.
template <class T>
class ShapeSetGroupRegistration : public ProgressSubject
{
public:
    ShapeSetGroupRegistration();
    ~ShapeSetGroupRegistration() override;

    virtual void apply(ShapeSetGroup<T>& group) = 0;

    const std::vector<SquareMatrix<T>>& getRotationMatrices() const { return rotations_; }
    const std::vector<Vector<T>>& getTranslationVectors() const { return translations_; }
    const std::vector<T>& getDynamics() const { return means_; }
    void getDynamics(std::vector<T>& means, std::vector<T>& standardErrors) const;

    // The RMS distances of corresponding reference shapes of every pair of sets, pairs
    // (0,1), (0,2), ..., (n-2,n-1), by reference index within a pair; empty for fewer
    // than two sets. Sets with distinct numbers of reference shapes, or with a
    // reference slot that holds no shape, raise SizeError.
    static Vector<T> errorType1(const ShapeSetGroup<T>& group);

    // The iteration bound of every shape-set registration that apply runs (at least
    // 1, ValueError otherwise); reaching it is reported as a warning.
    void setMaxShapeSetIterations(int n);
    int getMaxShapeSetIterations() const { return maxShapeSetIterations_; }

    // Another subject whose cancel flag stops the registration too (not owned; null
    // for none).
    void setCancelSource(const ProgressSubject* source) { cancelSource_ = source; }
    bool cancelRequested() const { return this->isCanceled() || (cancelSource_ && cancelSource_->isCanceled()); }
    // Whether the last apply ended on a cancel request, and whether it ended on its
    // bound of passes rather than on a settled error.
    bool wasCanceled() const { return canceled_; }
    bool reachedPassLimit() const { return reachedPassLimit_; }

protected:
    // SizeError unless every set of the group, and the extra set when given, holds
    // as many reference shapes as the first and no empty reference slot.
    static void checkReferences(const ShapeSetGroup<T>& group, const ShapeSet<T>* extra, const char* where);
    // Registers set i of the group onto the target under the iteration bound.
    void registerShapeSet(ShapeSetRegistration<T>& registration, ShapeSet<T>& moving, const ShapeSet<T>& target,
                          int i);
    // Appends the mean of the errors, then their standard error.
    void recordErrors(const Vector<T>& errors, bool unbiased);

    std::vector<SquareMatrix<T>> rotations_;
    std::vector<Vector<T>> translations_;
    std::vector<T> means_;
    std::vector<T> standardErrors_;
    bool canceled_ = false;
    bool reachedPassLimit_ = false;

private:
    int maxShapeSetIterations_;
    const ProgressSubject* cancelSource_ = nullptr;
};

REGISTRATION_FOR_REAL_TYPES(extern template, ShapeSetGroupRegistration)

#endif
