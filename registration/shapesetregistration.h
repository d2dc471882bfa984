#ifndef REGISTRATION_SHAPESETREGISTRATION_H
#define REGISTRATION_SHAPESETREGISTRATION_H

#include <functional>
#include <utility>
#include <vector>

#include "linalg/vorlasquarematrix.h"
#include "linalg/vorlavector.h"
#include "registration/registrationinstantiate.h"

template <class T>
class ShapeSet;

// Rigid registration of a shape set onto another from their reference shapes: least-
// squares fits of the moving references onto the target references alternate with
// the re-origin of their closed quad meshes until the error (the mean RMS distance of
// corresponding references) settles, or until the iteration bound is reached. The
// error has settled when its relative change is within eps, or when the change or the
// error itself is within a few units of rounding of the target's coordinates; an
// iteration that would raise the error is taken back and ends the loop. Every shape
// of the moving set moves along, in place.
//
// The rotation and translation map the moving coordinates from before the last apply
// to after it, p -> R p + t. The dynamics hold the error after the first matching and
// after every iteration, of every apply of the object.
template <class T>
class ShapeSetRegistration
{
public:
    static constexpr int defaultMaxIterations = 1000;

    ShapeSetRegistration();
    ~ShapeSetRegistration();

    // Both sets need as many reference shapes, none of them an empty slot (SizeError
    // before anything moves). Errors of the services pass through; moves done before
    // a failure stay.
    void apply(ShapeSet<T>& moving, const ShapeSet<T>& target);

    const SquareMatrix<T>& getRotationMatrix() const { return rotation_; }
    const Vector<T>& getTranslationVector() const { return translation_; }
    const std::vector<T>& getDynamics() const { return dynamics_; }

    // At least 1 (ValueError otherwise).
    void setMaxIterations(int n);
    int getMaxIterations() const { return maxIterations_; }
    // Whether the last apply ended on the bound rather than on a settled error.
    bool reachedIterationLimit() const { return reachedIterationLimit_; }

    // Asked before every iteration whether to stop (empty: never). A cancelled apply
    // keeps the iterations done.
    void setCancelCheck(std::function<bool()> check) { cancelCheck_ = std::move(check); }
    bool wasCanceled() const { return canceled_; }

private:
    SquareMatrix<T> rotation_;
    Vector<T> translation_;
    std::vector<T> dynamics_;
    int maxIterations_;
    bool reachedIterationLimit_;
    std::function<bool()> cancelCheck_;
    bool canceled_ = false;
};

REGISTRATION_FOR_REAL_TYPES(extern template, ShapeSetRegistration)

#endif
