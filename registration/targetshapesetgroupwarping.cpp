/*
 * Fits one polynomial per set from its reference vertices to the target's, then moves the whole
 * set through it in place. The counts restart with every apply that has a target and grow set by
 * set, so they describe the latest such run.
 */
#include "registration/targetshapesetgroupwarping.h"

#include "foundation/exception.h"
#include "geometry/shapeset.h"
#include "geometry/shapesetgroup.h"
#include "geometry/vertexstack.h"
#include "registration/polynomialwarp.h"

template <class T>
TargetShapeSetGroupWarping<T>::TargetShapeSetGroupWarping() : target_(nullptr), evaluations_(0), jacobianErrors_(0)
{
}

template <class T>
TargetShapeSetGroupWarping<T>::~TargetShapeSetGroupWarping() = default;

template <class T>
void TargetShapeSetGroupWarping<T>::apply(ShapeSetGroup<T>& group, int degree)
{
    if (!target_)
        raise<UsageError>("void TargetShapeSetGroupWarping<T>::apply(ShapeSetGroup<T>&, int)",
                          "No target shape set was given");
    const int k = group.getNumShapeSets();
    const unsigned int total = static_cast<unsigned int>(k) + 1;
    const VertexStack<T> targetStack = target_->referenceShapeSet().asVertexStack();
    notifyStarted("");
    notifyProgressed(1, total);
    evaluations_ = 0;
    jacobianErrors_ = 0;
    for (int i = 0; i < k; ++i) {
        ShapeSet<T>& set = group[i];
        const VertexStack<T> movingStack = set.referenceShapeSet().asVertexStack();
        PolynomialWarp<T> warp;
        warp.setDegree(degree);
        warp.fit(movingStack, targetStack);
        warp.apply(set);
        evaluations_ += set.numVertices();
        // Has to follow apply, since it reads the set's vertices, which by now stand at their new
        // positions.
        jacobianErrors_ += warp.jacobianErrors(set);
        // With 3 sets the total is 4: 1 was reported before the loop, and the sets report 2, 3 and
        // 4.
        notifyProgressed(static_cast<unsigned int>(i) + 2, total);
    }
    notifyFinished("");
}

REGISTRATION_FOR_REAL_TYPES(template, TargetShapeSetGroupWarping)
