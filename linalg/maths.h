#ifndef LINALG_MATHS_H
#define LINALG_MATHS_H

#include <cmath>
#include <type_traits>

#include "linalg/vorlaarithmetic.h"

template <class T>
class Vector;
template <class T>
class Matrix;

// Small numeric functions shared by the whole system. No state, no objects.
class Maths
{
public:
    Maths() = delete;

    // Nearest integer, halves upwards. float and double round in double precision,
    // long double in extended precision. A result beyond the int range gives the
    // nearest limit of int, NaN gives 0.
    template <class T>
    static int fround(T x)
    {
        static_assert(vorla::isFloating<T>, "Maths::fround is offered for float, double and long double");
        if constexpr (std::is_same_v<T, long double>)
            return vorla::truncToInt(std::floor(x + 0.5L));
        else
            return vorla::truncToInt(std::floor(static_cast<double>(x) + 0.5));
    }

    // Nearest multiple of step: the quotient is formed in T and rounded as above.
    template <class T>
    static T fround(T x, T step)
    {
        static_assert(vorla::isFloating<T>, "Maths::fround is offered for float, double and long double");
        const T q = x / step;
        return static_cast<T>(fround<T>(q)) * step;
    }

    // Element by element forms of the two roundings.
    template <class T>
    static Vector<int> fround(const Vector<T>& v);
    template <class T>
    static Vector<T> fround(const Vector<T>& v, T step);

    template <class T>
    static T sqr(T x)
    {
        static_assert(std::is_same_v<T, int> || vorla::isFloating<T>,
                      "Maths::sqr is offered for int, float, double and long double");
        return vorla::mul(x, x);
    }

    static bool isPowerOfTwo(int n) { return n > 0 && (n & (n - 1)) == 0; }
    // Smallest power of two not less than n; RangeError above 2^30.
    static int nextPowerOfTwo(int n);

    // Natural logarithm of n!, summed in single precision.
    static float logFactorial(int n);
    // n! rounded from its single-precision estimate exp(logFactorial(n)).
    static int factorial(int n);
    // Poisson probability of k events for the mean lambda, in single precision.
    static float pdfPoisson(float lambda, unsigned int k);

    static float toRadians(float degrees);
    static float toDegrees(float radians);

    // Rotations acting on column vectors, angles in radians, right-handed: a positive
    // angle turns x towards y about z, y towards z about x and z towards x about y.
    template <class T>
    static Matrix<T> rotationMatrix(T angle);
    template <class T>
    static Matrix<T> xRotationMatrix3D(T angle);
    template <class T>
    static Matrix<T> yRotationMatrix3D(T angle);
    template <class T>
    static Matrix<T> zRotationMatrix3D(T angle);
    // Angle of a 2-D rotation, in (-pi, pi]; reads elements (0, 0) and (1, 0) only.
    template <class T>
    static T rotationAngle(const Matrix<T>& r);
    // Angles with r = Rx(ax) * Ry(ay) * Rz(az), from the top-left 3 x 3 block of r;
    // ax lies in (-pi/4, 3pi/4], and is 0 when element (1, 2) is below 1e-6.
    static void decomposeRotationMatrix3D(const Matrix<float>& r, float& ax, float& ay, float& az);
};

extern template Vector<int> Maths::fround<float>(const Vector<float>&);
extern template Vector<int> Maths::fround<double>(const Vector<double>&);
extern template Vector<int> Maths::fround<long double>(const Vector<long double>&);
extern template Vector<float> Maths::fround<float>(const Vector<float>&, float);
extern template Vector<double> Maths::fround<double>(const Vector<double>&, double);
extern template Vector<long double> Maths::fround<long double>(const Vector<long double>&, long double);

extern template Matrix<float> Maths::rotationMatrix<float>(float);
extern template Matrix<double> Maths::rotationMatrix<double>(double);
extern template Matrix<long double> Maths::rotationMatrix<long double>(long double);
extern template Matrix<float> Maths::xRotationMatrix3D<float>(float);
extern template Matrix<double> Maths::xRotationMatrix3D<double>(double);
extern template Matrix<long double> Maths::xRotationMatrix3D<long double>(long double);
extern template Matrix<float> Maths::yRotationMatrix3D<float>(float);
extern template Matrix<double> Maths::yRotationMatrix3D<double>(double);
extern template Matrix<long double> Maths::yRotationMatrix3D<long double>(long double);
extern template Matrix<float> Maths::zRotationMatrix3D<float>(float);
extern template Matrix<double> Maths::zRotationMatrix3D<double>(double);
extern template Matrix<long double> Maths::zRotationMatrix3D<long double>(long double);
extern template float Maths::rotationAngle<float>(const Matrix<float>&);
extern template double Maths::rotationAngle<double>(const Matrix<double>&);
extern template long double Maths::rotationAngle<long double>(const Matrix<long double>&);

#endif
