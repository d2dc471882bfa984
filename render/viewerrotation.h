#ifndef RENDER_VIEWERROTATION_H
#define RENDER_VIEWERROTATION_H

#include "linalg/vorlamatrix.h"
#include "linalg/vorlavector.h"

// The view rotation of the viewers: three angles in degrees about x, y and z that
// stand for the 3 x 3 product Rx * Ry * Rz of right-handed rotations.
namespace viewerrotation {

// Rx(x) * Ry(y) * Rz(z) in single precision.
Matrix<float> matrix(float x, float y, float z);
// The angles in degrees of m = Rx * Ry * Rz (three components).
Vector<float> angles(const Matrix<float>& m);

} // namespace viewerrotation

#endif
