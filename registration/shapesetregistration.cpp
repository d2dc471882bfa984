/*
 * Moves a shape set onto a target by repeating one step: fit the moving references to the fixed
 * target references, move the whole set by that fit, match the surfaces again and measure the
 * error. Each step is folded into the running rotation and translation, and a snapshot allows the
 * latest one to be undone. The loop ends on cancellation, a risen or settled error, or the
 * iteration bound.
 */
#include "registration/shapesetregistration.h"

#include <cmath>

#include "foundation/exception.h"
#include "geometry/shape.h"
#include "geometry/shapeset.h"
#include "geometry/vertexstack.h"
#include "registration/leastsquaresrigidshaperegistration.h"
#include "registration/shapesetsnapshot.h"

namespace {

// The mean RMS distance of corresponding reference shapes.
template <class T>
T registrationError(const ShapeSet<T>& moving, const ShapeSet<T>& target)
{
    return moving.rmsDistances(target).mean();
}

} // namespace

template <class T>
ShapeSetRegistration<T>::ShapeSetRegistration() : maxIterations_(defaultMaxIterations), reachedIterationLimit_(false)
{
}

template <class T>
ShapeSetRegistration<T>::~ShapeSetRegistration() = default;

template <class T>
void ShapeSetRegistration<T>::setMaxIterations(int n)
{
    if (n < 1)
        raise<ValueError>("void ShapeSetRegistration<T>::setMaxIterations(int)",
                          "The number of iterations must be positive");
    maxIterations_ = n;
}

template <class T>
void ShapeSetRegistration<T>::apply(ShapeSet<T>& moving, const ShapeSet<T>& target)
{
    static const char* const where = "void ShapeSetRegistration<T>::apply(ShapeSet<T>&, const ShapeSet<T>&)";
    reachedIterationLimit_ = false;
    canceled_ = false;
    int d = 0;
    // The last shape present gives the dimension; without one, d stays 0. This precedes the size
    // checks, so the earlier transform is gone even when they throw.
    for (int i = moving.getSize() - 1; i >= 0; --i)
        if (const Shape<T>* s = moving[i]) {
            d = s->getSpace();
            break;
        }
    rotation_.setIdentity(d);
    translation_.setZeros(d);
    if (&moving == &target) return;

    const ShapeSet<T> targetReferences = target.referenceShapeSet();
    ShapeSet<T> movingReferences = moving.referenceShapeSet();
    if (movingReferences.getSize() != targetReferences.getSize())
        raise<SizeError>(where, "The two sets have distinct numbers of reference shapes");
    for (int i = 0; i < movingReferences.getSize(); ++i)
        if (!movingReferences[i] || !targetReferences[i]) raise<SizeError>(where, "A reference slot holds no shape");
    const VertexStack<T> targetStack = targetReferences.asVertexStack();
    const T eps = Vector<T>::epsilon();
    const T noise = roundingNoise<T>({&targetReferences});

    // This matching comes before the first snapshot, so undoing a step does not undo it.
    movingReferences.matchSurfaces(targetReferences);
    T e = registrationError(movingReferences, targetReferences);
    dynamics_.push_back(e);
    ShapeSetSnapshot<T> before;
    for (int iteration = 1;; ++iteration) {
        if (cancelCheck_ && cancelCheck_()) {
            canceled_ = true;
            break;
        }
        before.take({&moving});
        const SquareMatrix<T> rotationBefore = rotation_;
        const Vector<T> translationBefore = translation_;

        LeastSquaresRigidShapeRegistration<T> fit;
        fit.fit(movingReferences.asVertexStack(), targetStack);
        // Only moving is passed here, yet the next error is read from movingReferences, so the two
        // must share their vertices.
        fit.apply(moving);
        const SquareMatrix<T>& Rk = fit.getRotationMatrix();
        // Composes p -> Rk (R p + t) + tk, so the old translation is turned before the new one is
        // added: a half turn about z with t = (1, 0, 0) and tk = (0, 2, 0) gives (-1, 2, 0).
        rotation_ = SquareMatrix<T>(Rk * rotation_);
        Vector<T> translation = Rk * translation_;
        translation += fit.getTranslationVector();
        translation_ = translation;

        const T previous = e;
        movingReferences.matchSurfaces(targetReferences);
        e = registrationError(movingReferences, targetReferences);
        if (e > previous) {
            // An iteration that raises the error is taken back, and the error has settled.
            before.restore({&moving});
            rotation_ = rotationBefore;
            translation_ = translationBefore;
            e = previous;
            break;
        }
        dynamics_.push_back(e);
        // Tested before the bound, so an error that settles on the last permitted iteration leaves
        // reachedIterationLimit_ false.
        if (settled(previous, e, eps, noise)) break;
        if (iteration >= maxIterations_) {
            reachedIterationLimit_ = true;
            break;
        }
    }
}

REGISTRATION_FOR_REAL_TYPES(template, ShapeSetRegistration)
