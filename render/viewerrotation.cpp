/*
 * Converts view angles in degrees to a rotation matrix and back, keeping radians internal.
 */
#include "render/viewerrotation.h"

#include "linalg/maths.h"

namespace viewerrotation {

Matrix<float> matrix(float x, float y, float z)
{
    // The factors do not commute, so this order must match the one angles() takes apart.
    return Maths::xRotationMatrix3D(Maths::toRadians(x)) * Maths::yRotationMatrix3D(Maths::toRadians(y)) *
           Maths::zRotationMatrix3D(Maths::toRadians(z));
}

Vector<float> angles(const Matrix<float>& m)
{
    float x = 0.0f, y = 0.0f, z = 0.0f;
    Maths::decomposeRotationMatrix3D(m, x, y, z);
    Vector<float> a(3);
    a[0] = Maths::toDegrees(x);
    a[1] = Maths::toDegrees(y);
    a[2] = Maths::toDegrees(z);
    return a;
}

} // namespace viewerrotation
