/*
 * Spins the view by composing rotations as matrices.
 */
#include "render/viewerspinningmotion.h"

#include "linalg/vorlamatrix.h"
#include "render/viewerrotation.h"

ViewerSpinningMotion::ViewerSpinningMotion() = default;

ViewerSpinningMotion::~ViewerSpinningMotion() = default;

void ViewerSpinningMotion::step()
{
    const Matrix<float> turn = viewerrotation::matrix(0.0f, static_cast<float>(angle_), 0.0f);
    // The turn is the left factor, so it acts after the current rotation, about the fixed vertical
    // axis.
    rotation_ = viewerrotation::angles(turn * viewerrotation::matrix(rotation_[0], rotation_[1], rotation_[2]));
    emit rotationChanged(rotation_);
}
