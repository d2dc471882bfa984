/*
 * Registers the sets of a group jointly: in each pass every set in turn is fitted onto the average
 * of the others, until the mean group error settles. The entry point checks the shape types and
 * hands over to the quad mesh case, which does the work. Moves are made on the caller's sets,
 * while a parallel group of reference sets sharing their shapes supplies averages and errors.
 * Transforms, error history and flags are inherited members, reset at the start of a run.
 */
#include "registration/globalshapesetgroupregistration.h"

#include <cmath>
#include <string>
#include <vector>

#include "foundation/exception.h"
#include "geometry/shape.h"
#include "geometry/shapeset.h"
#include "geometry/shapesetgroup.h"
#include "registration/shapesetregistration.h"
#include "registration/shapesetsnapshot.h"

namespace {

constexpr int kClosedQuadMesh = 4;

} // namespace

template <class T>
GlobalShapeSetGroupRegistration<T>::GlobalShapeSetGroupRegistration() : maxPasses_(defaultMaxPasses)
{
}

template <class T>
GlobalShapeSetGroupRegistration<T>::~GlobalShapeSetGroupRegistration() = default;

template <class T>
void GlobalShapeSetGroupRegistration<T>::setMaxPasses(int n)
{
    // The bound is tested only after a completed pass, so a value below 1 would still let one pass
    // run.
    if (n < 1)
        raise<ValueError>("void GlobalShapeSetGroupRegistration<T>::setMaxPasses(int)",
                          "The number of passes must be positive");
    maxPasses_ = n;
}

template <class T>
void GlobalShapeSetGroupRegistration<T>::apply(ShapeSetGroup<T>& group)
{
    // An empty group passes this loop and is turned away by the size check of the next method.
    for (int g = 0; g < group.getNumShapeSets(); ++g)
        if (!group[g].referenceShapeSet().onlyShapeType(kClosedQuadMesh))
            raise<UsageError>("void GlobalShapeSetGroupRegistration<T>::apply(ShapeSetGroup<T>&)",
                              "At least some references are not quadrangular surfaces");
    applyQuadMeshCase(group);
}

template <class T>
void GlobalShapeSetGroupRegistration<T>::applyQuadMeshCase(ShapeSetGroup<T>& group)
{
    static const char* const where = "void GlobalShapeSetGroupRegistration<T>::applyQuadMeshCase(ShapeSetGroup<T>&)";
    const int n = group.getNumShapeSets();
    if (n < 2) raise<UsageError>(where, "The group needs at least two shape sets");
    this->checkReferences(group, nullptr, where);
    // This estimate serves the progress total only and does not bound the loop: 4 sets give 2 + 3
    // = 5 passes, 10 sets give 4 + 3 = 7.
    const int base = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))) + 3);
    int planned = base;
    this->notifyStarted("");

    // Sets 2 .. n-1 re-originated onto the second; the first meets the average of the
    // others in its first registration.
    const ShapeSet<T> second = group[1].referenceShapeSet();
    for (int g = 2; g < n; ++g) {
        ShapeSet<T> references = group[g].referenceShapeSet();
        references.matchSurfaces(second);
    }
    // The work sets share the reference shapes, so they follow every move of the sets.
    std::vector<ShapeSet<T>> work;
    // Addresses of the elements are taken further down, so work must not grow once it is filled.
    work.reserve(static_cast<std::size_t>(n));
    for (int g = 0; g < n; ++g) work.push_back(group[g].referenceShapeSet());
    ShapeSetGroup<T> workGroup;
    for (ShapeSet<T>& set : work) workGroup.addShapeSet(set);
    this->rotations_.resize(static_cast<std::size_t>(n));
    this->translations_.resize(static_cast<std::size_t>(n));
    for (int g = 0; g < n; ++g) {
        const int d = work[static_cast<std::size_t>(g)][0]->getSpace();
        this->rotations_[static_cast<std::size_t>(g)].setIdentity(d);
        this->translations_[static_cast<std::size_t>(g)].setZeros(d);
    }
    const T eps = Vector<T>::epsilon();
    std::vector<const ShapeSet<T>*> referenceSets;
    std::vector<const ShapeSet<T>*> constSets;
    std::vector<ShapeSet<T>*> sets;
    for (int g = 0; g < n; ++g) {
        referenceSets.push_back(&work[static_cast<std::size_t>(g)]);
        constSets.push_back(&group[g]);
        sets.push_back(&group[g]);
    }
    const T noise = roundingNoise<T>(referenceSets);
    this->means_.clear();
    this->standardErrors_.clear();
    this->canceled_ = false;
    this->reachedPassLimit_ = false;
    {
        const Vector<T> errors = this->errorType1(workGroup);
        this->recordErrors(errors, errors.getSize() > 1);
    }

    ShapeSetSnapshot<T> before;
    for (int completed = 0;;) {
        if (this->cancelRequested()) {
            this->canceled_ = true;
            break;
        }
        // A used-up plan is extended by another base passes, so the total stays ahead of the
        // progress: 5 becomes 10, then 15.
        if (completed == planned) planned = base + completed;
        // Shapes, rotations and translations are saved together, because a pass that is taken back
        // must be undone in all three.
        before.take(constSets);
        const std::vector<SquareMatrix<T>> rotationsBefore = this->rotations_;
        const std::vector<Vector<T>> translationsBefore = this->translations_;
        // Sets move one after another, so a later set meets the earlier ones where this pass has
        // already put them.
        for (int g = 0; g < n && !this->canceled_; ++g) {
            if (this->cancelRequested()) {
                this->canceled_ = true;
                break;
            }
            const std::size_t gi = static_cast<std::size_t>(g);
            // The set is taken out of a copy, since workGroup is needed whole for the next set and
            // for the errors.
            ShapeSetGroup<T> others = workGroup;
            others.removeShapeSet(work[gi]);
            ShapeSet<T> average = others.average();
            ShapeSetRegistration<T> registration;
            try {
                this->registerShapeSet(registration, group[g], average, g);
            } catch (...) {
                // The rethrow skips the normal clear below, so the average is cleared on this path
                // too.
                average.clear();
                throw;
            }
            average.clear();
            const SquareMatrix<T>& R = registration.getRotationMatrix();
            // The new fit is applied after the moves so far: x -> R0 x + t0 followed by x -> R x +
            // t gives R R0 and R t0 + t.
            this->rotations_[gi] = SquareMatrix<T>(R * this->rotations_[gi]);
            Vector<T> t = R * this->translations_[gi];
            t += registration.getTranslationVector();
            this->translations_[gi] = t;
            this->notifyProgressed(static_cast<unsigned int>(completed * n + g),
                                   static_cast<unsigned int>(n * planned));
        }
        // A cancelled pass is not taken back: sets already moved keep their new place and
        // transforms, and no error is recorded.
        if (this->canceled_) break;
        const T old = this->means_.back();
        const Vector<T> errors = this->errorType1(workGroup);
        const T e = errors.mean();
        if (e > old) {
            // A pass that raises the group error is taken back: the error has settled.
            before.restore(sets);
            // The rejected error was never recorded, so the history still ends with the state
            // restored here.
            this->rotations_ = rotationsBefore;
            this->translations_ = translationsBefore;
            break;
        }
        ++completed;
        this->recordErrors(errors, errors.getSize() > 1);
        if (settled(old, e, eps, noise)) break;
        // Tested after settling, so a run that settles in its last permitted pass does not count
        // as stopped by the bound.
        if (completed >= maxPasses_) {
            this->reachedPassLimit_ = true;
            this->notifyWarning("Global registration stopped after " + std::to_string(maxPasses_) + " passes");
            break;
        }
    }
    this->notifyFinished("");
}

REGISTRATION_FOR_REAL_TYPES(template, GlobalShapeSetGroupRegistration)
