/*
 * Builds rotation matrices from angles and recovers angles from them. The builders take sine and
 * cosine from one call and place them for column vectors, the 3-D ones on top of an all-zero
 * matrix. The decomposition relies on the same sign layout: it undoes the x rotation first, then
 * reads the other two angles from what remains, so a sign changed in a builder must be matched
 * there.
 */
#include "linalg/maths.h"

#include <cmath>

#include "linalg/vorlamatrix.h"
#include "linalg/vorlavector.h"

namespace {

// One overload per element type keeps the calculation in that type's own precision.
inline void sineCosine(float x, float& s, float& c) { ::sincosf(x, &s, &c); }
inline void sineCosine(double x, double& s, double& c) { ::sincos(x, &s, &c); }
inline void sineCosine(long double x, long double& s, long double& c) { ::sincosl(x, &s, &c); }

// A 3 x 3 matrix with every element exactly zero.
template <class T>
Matrix<T> zeros3()
{
    Matrix<T> m(3, 3);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) m(i, j) = T(0);
    return m;
}

}  // namespace

template <class T>
Matrix<T> Maths::rotationMatrix(T angle)
{
    T s, c;
    sineCosine(angle, s, c);
    Matrix<T> m(2, 2);
    m(0, 0) = c;
    m(0, 1) = -s;
    m(1, 0) = s;
    m(1, 1) = c;
    return m;
}

template <class T>
Matrix<T> Maths::xRotationMatrix3D(T angle)
{
    T s, c;
    sineCosine(angle, s, c);
    Matrix<T> m = zeros3<T>();
    m(0, 0) = T(1);
    m(1, 1) = c;
    m(1, 2) = -s;
    m(2, 1) = s;
    m(2, 2) = c;
    return m;
}

template <class T>
Matrix<T> Maths::yRotationMatrix3D(T angle)
{
    T s, c;
    sineCosine(angle, s, c);
    Matrix<T> m = zeros3<T>();
    m(0, 0) = c;
    // A positive angle turns z towards x, so the plus sign sits above the diagonal: (0, 0, 1) goes
    // to (s, 0, c).
    m(0, 2) = s;
    m(1, 1) = T(1);
    m(2, 0) = -s;
    m(2, 2) = c;
    return m;
}

template <class T>
Matrix<T> Maths::zRotationMatrix3D(T angle)
{
    T s, c;
    sineCosine(angle, s, c);
    Matrix<T> m = zeros3<T>();
    m(0, 0) = c;
    m(0, 1) = -s;
    m(1, 0) = s;
    m(1, 1) = c;
    m(2, 2) = T(1);
    return m;
}

template <class T>
T Maths::rotationAngle(const Matrix<T>& r)
{
    return std::atan2(r(1, 0), r(0, 0));
}

void Maths::decomposeRotationMatrix3D(const Matrix<float>& r, float& ax, float& ay, float& az)
{
    // Rotation about x that clears element (1, 2): then R = Rx(ax) * Ry(ay) * Rz(az).
    const float epsilon = Vector<float>::epsilon();
    const float r12 = r(1, 2);
    const float r22 = r(2, 2);
    float c = 1.0f;
    float s = 0.0f;
    // With (1, 2) almost zero no x rotation is needed; this also settles the case where (2, 2)
    // vanishes too and ax and az cannot be told apart.
    if (std::fabs(r12) < epsilon) {
        c = 1.0f;
        s = 0.0f;
    } else if (std::fabs(r22) > std::fabs(r12)) {
        // Dividing by the larger element keeps t between -1 and 1: r12 = -0.6 and r22 = 0.8 give t
        // = 0.75, c = 0.8, s = 0.6 and ax near 0.644.
        const float t = -r12 / r22;
        c = static_cast<float>(std::sqrt(1.0 / (1.0 + static_cast<double>(t * t))));
        s = t * c;
    } else {
        const float t = -r22 / r12;
        s = static_cast<float>(std::sqrt(1.0 / (1.0 + static_cast<double>(t * t))));
        c = t * s;
    }
    ax = std::atan2(s, c);
    ay = std::atan2(r(0, 2), c * r22 - s * r12);
    // Row 1 of Rx(-ax) * r is (sin az, cos az, 0), free of ay.
    az = std::atan2(c * r(1, 0) + s * r(2, 0), c * r(1, 1) + s * r(2, 1));
}

template Matrix<float> Maths::rotationMatrix<float>(float);
template Matrix<double> Maths::rotationMatrix<double>(double);
template Matrix<long double> Maths::rotationMatrix<long double>(long double);
template Matrix<float> Maths::xRotationMatrix3D<float>(float);
template Matrix<double> Maths::xRotationMatrix3D<double>(double);
template Matrix<long double> Maths::xRotationMatrix3D<long double>(long double);
template Matrix<float> Maths::yRotationMatrix3D<float>(float);
template Matrix<double> Maths::yRotationMatrix3D<double>(double);
template Matrix<long double> Maths::yRotationMatrix3D<long double>(long double);
template Matrix<float> Maths::zRotationMatrix3D<float>(float);
template Matrix<double> Maths::zRotationMatrix3D<double>(double);
template Matrix<long double> Maths::zRotationMatrix3D<long double>(long double);
template float Maths::rotationAngle<float>(const Matrix<float>&);
template double Maths::rotationAngle<double>(const Matrix<double>&);
template long double Maths::rotationAngle<long double>(const Matrix<long double>&);
