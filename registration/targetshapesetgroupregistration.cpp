/*
 * Moves each set of a group rigidly onto one target, one set after another. A run first checks the
 * target and the reference counts, then sizes the result arrays, records the group error, moves
 * the sets and records the error again. Rotation i and translation i belong to set i of the latest
 * group.
 */
#include "registration/targetshapesetgroupregistration.h"

#include "foundation/exception.h"
#include "geometry/shapeset.h"
#include "geometry/shapesetgroup.h"
#include "registration/shapesetregistration.h"

template <class T>
TargetShapeSetGroupRegistration<T>::TargetShapeSetGroupRegistration() : target_(nullptr)
{
}

template <class T>
TargetShapeSetGroupRegistration<T>::~TargetShapeSetGroupRegistration() = default;

template <class T>
void TargetShapeSetGroupRegistration<T>::apply(ShapeSetGroup<T>& group)
{
    static const char* const where = "void TargetShapeSetGroupRegistration<T>::apply(ShapeSetGroup<T>&)";
    if (!target_) raise<UsageError>(where, "No target shape set was set");
    this->checkReferences(group, target_, where);
    const int n = group.getNumShapeSets();
    // Sized only after the checks, so a refused group leaves the former results in place.
    this->rotations_.resize(static_cast<std::size_t>(n));
    this->translations_.resize(static_cast<std::size_t>(n));
    this->notifyStarted("");
    this->recordErrors(this->errorType1(group), true);
    for (int i = 0; i < n; ++i) {
        // A fresh registration per set, so no state of one fit carries over into the next.
        ShapeSetRegistration<T> registration;
        this->registerShapeSet(registration, group[i], *target_, i);
        this->rotations_[static_cast<std::size_t>(i)] = registration.getRotationMatrix();
        this->translations_[static_cast<std::size_t>(i)] = registration.getTranslationVector();
        this->notifyProgressed(static_cast<unsigned int>(i + 1), static_cast<unsigned int>(n));
    }
    this->recordErrors(this->errorType1(group), true);
    this->notifyFinished("");
}

REGISTRATION_FOR_REAL_TYPES(template, TargetShapeSetGroupRegistration)
