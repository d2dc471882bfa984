#include "registration/globalshapesetgroupregistration.h"

#include <cmath>
#include <string>
#include <vector>

#include "foundation/exception.h"
#include "geometry/shape.h"
#include "geometry/shapeset.h"
#include "geometry/shapesetgroup.h"
#include "registration/shapesetregistration.h"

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
    if (n < 1)
        raise<ValueError>("void GlobalShapeSetGroupRegistration<T>::setMaxPasses(int)",
                          "The number of passes must be positive");
    maxPasses_ = n;
}

template <class T>
void GlobalShapeSetGroupRegistration<T>::apply(ShapeSetGroup<T>& group)
{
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
    auto record = [&] {
        const Vector<T> errors = this->errorType1(workGroup);
        this->recordErrors(errors, errors.getSize() > 1);
    };
    this->means_.clear();
    this->standardErrors_.clear();
    record();

    for (int completed = 0;;) {
        if (completed == planned) planned = base + completed;
        for (int g = 0; g < n; ++g) {
            const std::size_t gi = static_cast<std::size_t>(g);
            ShapeSetGroup<T> others = workGroup;
            others.removeShapeSet(work[gi]);
            ShapeSet<T> average = others.average();
            ShapeSetRegistration<T> registration;
            try {
                this->registerShapeSet(registration, group[g], average, g);
            } catch (...) {
                average.clear();
                throw;
            }
            average.clear();
            const SquareMatrix<T>& R = registration.getRotationMatrix();
            this->rotations_[gi] = SquareMatrix<T>(R * this->rotations_[gi]);
            Vector<T> t = R * this->translations_[gi];
            t += registration.getTranslationVector();
            this->translations_[gi] = t;
            this->notifyProgressed(static_cast<unsigned int>(completed * n + g),
                                   static_cast<unsigned int>(n * planned));
        }
        ++completed;
        const T old = this->means_.back();
        record();
        const T e = this->means_.back();
        // A quotient that is not a number fails the comparison and ends the loop too.
        if (!(std::fabs(old - e) / (old + eps) > eps)) break;
        if (completed >= maxPasses_) {
            this->notifyWarning("Global registration stopped after " + std::to_string(maxPasses_) + " passes");
            break;
        }
    }
    this->notifyFinished("");
}

REGISTRATION_FOR_REAL_TYPES(template, GlobalShapeSetGroupRegistration)
