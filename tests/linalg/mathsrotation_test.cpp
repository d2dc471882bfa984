/*
 * Checks rotation matrices in two and three dimensions, the angle read back from a plane rotation,
 * and the splitting of a spatial rotation into one angle per axis. Matrices are judged by
 * geometric properties: orthonormal columns, determinant +1 and the image of a known vector. The
 * builders run for float, double and long double, the decomposition for float. Its tests mostly
 * compose angles with rxyz, decompose the product, and compare either the angles or the matrix
 * rebuilt from them, because two different triples can describe the same rotation.
 */
#include "linalg/maths.h"

#include <cmath>
#include <initializer_list>
#include <limits>
#include <random>

#include <gtest/gtest.h>

#include "linalg/vorlamatrix.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace mathsrotation_test {

namespace {

using FloatingTypes = testing::Types<float, double, long double>;

// The inner sizes are not checked: the columns of a must equal the rows of b, since k runs over
// the former and indexes the latter.
template <class T>
Matrix<T> product(const Matrix<T>& a, const Matrix<T>& b)
{
    Matrix<T> c(static_cast<unsigned int>(a.getSize1()), static_cast<unsigned int>(b.getSize2()));
    for (int i = 0; i < a.getSize1(); ++i)
        for (int j = 0; j < b.getSize2(); ++j) {
            T x = 0;
            for (int k = 0; k < a.getSize2(); ++k) x += a(i, k) * b(k, j);
            c(i, j) = x;
        }
    return c;
}

// Builds Rx Ry Rz, so on a column vector the z turn acts first and the x turn last. The
// decomposition is checked against this order, and swapping factors would break the angle tests.
template <class T>
Matrix<T> rxyz(T ax, T ay, T az)
{
    return product(product(Maths::xRotationMatrix3D(ax), Maths::yRotationMatrix3D(ay)), Maths::zRotationMatrix3D(az));
}

template <class T>
void expectNearMatrix(const Matrix<T>& a, const Matrix<T>& b, double tolerance)
{
    // The sizes come first, since the loops below index b with the counts of a. A failed ASSERT
    // leaves only this helper, and the calling test goes on.
    ASSERT_EQ(a.getSize1(), b.getSize1());
    ASSERT_EQ(a.getSize2(), b.getSize2());
    for (int i = 0; i < a.getSize1(); ++i)
        for (int j = 0; j < a.getSize2(); ++j)
            EXPECT_NEAR(static_cast<double>(a(i, j)), static_cast<double>(b(i, j)), tolerance)
                << "element (" << i << ", " << j << ")";
}

// R^T R = I and det R = +1.
template <class T>
void expectRotation(const Matrix<T>& r, double tolerance)
{
    // Handles 2 x 2 and 3 x 3 only: a size other than 2 takes the three-column determinant.
    const int n = r.getSize1();
    ASSERT_EQ(r.getSize2(), n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            long double dot = 0;
            for (int k = 0; k < n; ++k) dot += static_cast<long double>(r(k, i)) * r(k, j);
            EXPECT_NEAR(static_cast<double>(dot), i == j ? 1.0 : 0.0, tolerance) << "columns " << i << ", " << j;
        }
    // Orthonormal columns also fit a reflection, whose determinant is -1; the sign tells the two
    // apart.
    long double det;
    if (n == 2)
        det = static_cast<long double>(r(0, 0)) * r(1, 1) - static_cast<long double>(r(0, 1)) * r(1, 0);
    else
        det = static_cast<long double>(r(0, 0)) * (static_cast<long double>(r(1, 1)) * r(2, 2) -
                                                   static_cast<long double>(r(1, 2)) * r(2, 1)) -
              static_cast<long double>(r(0, 1)) * (static_cast<long double>(r(1, 0)) * r(2, 2) -
                                                   static_cast<long double>(r(1, 2)) * r(2, 0)) +
              static_cast<long double>(r(0, 2)) * (static_cast<long double>(r(1, 0)) * r(2, 1) -
                                                   static_cast<long double>(r(1, 1)) * r(2, 0));
    EXPECT_NEAR(static_cast<double>(det), 1.0, tolerance);
}

// The image of a column vector.
template <class T>
void expectTurns(const Matrix<T>& r, std::initializer_list<double> from, std::initializer_list<double> to,
                 double tolerance)
{
    // Both lists are read through bare pointers, so each must hold at least n values.
    const int n = r.getSize1();
    const double* x = from.begin();
    const double* y = to.begin();
    for (int i = 0; i < n; ++i) {
        long double image = 0;
        for (int j = 0; j < n; ++j) image += static_cast<long double>(r(i, j)) * x[j];
        EXPECT_NEAR(static_cast<double>(image), y[i], tolerance) << "component " << i;
    }
}

template <class T>
class MathsRotation : public testing::Test
{
protected:
    // Eight epsilons of T, about 9.5e-7 for float and 1.8e-15 for double, so that one test body
    // serves the three precisions.
    static double tol() { return 8.0 * static_cast<double>(std::numeric_limits<T>::epsilon()); }
};
TYPED_TEST_SUITE(MathsRotation, FloatingTypes);

TYPED_TEST(MathsRotation, QuarterTurnsFollowTheRightHandRule)
{
    using T = TypeParam;
    // Narrowed to T, quarter is not exactly pi/2: in float its cosine is about -4.4e-8 instead of
    // 0, which the tolerance absorbs.
    const T quarter = static_cast<T>(std::acos(-1.0L) / 2);
    const double tol = this->tol();
    expectTurns(Maths::rotationMatrix(quarter), {1, 0}, {0, 1}, tol);
    // The three spatial turns follow the cycle x to y, y to z, z to x; a transposed matrix would
    // give the opposite sign.
    expectTurns(Maths::zRotationMatrix3D(quarter), {1, 0, 0}, {0, 1, 0}, tol);
    expectTurns(Maths::xRotationMatrix3D(quarter), {0, 1, 0}, {0, 0, 1}, tol);
    expectTurns(Maths::yRotationMatrix3D(quarter), {0, 0, 1}, {1, 0, 0}, tol);
}

TYPED_TEST(MathsRotation, ElementsAreTheSineAndCosine)
{
    using T = TypeParam;
    for (T angle : {T(0), T(0.7), T(-2.9), T(4)}) {
        SCOPED_TRACE(testing::Message() << "angle " << static_cast<double>(angle));
        const T c = std::cos(angle);
        const T s = std::sin(angle);
        const double tol = this->tol();

        const Matrix<T> r2 = Maths::rotationMatrix(angle);
        ASSERT_EQ(r2.getSize1(), 2);
        ASSERT_EQ(r2.getSize2(), 2);
        EXPECT_NEAR(static_cast<double>(r2(0, 0)), static_cast<double>(c), tol);
        EXPECT_NEAR(static_cast<double>(r2(1, 0)), static_cast<double>(s), tol);
        // Compared exactly, which holds when one computed sine and one computed cosine are each
        // used twice.
        EXPECT_EQ(r2(0, 1), -r2(1, 0));
        EXPECT_EQ(r2(1, 1), r2(0, 0));
        expectRotation(r2, tol);

        // Axis rows and columns are exact; the moving block is (c, -s; s, c).
        const Matrix<T> x = Maths::xRotationMatrix3D(angle);
        const Matrix<T> y = Maths::yRotationMatrix3D(angle);
        const Matrix<T> z = Maths::zRotationMatrix3D(angle);
        for (const Matrix<T>* m : {&x, &y, &z}) {
            ASSERT_EQ(m->getSize1(), 3);
            ASSERT_EQ(m->getSize2(), 3);
            expectRotation(*m, tol);
        }
        // Indexed by axis, then entry, then (row, column): the positions that share a row or
        // column with the rotation axis, without the diagonal 1.
        const int zeros[3][4][2] = {{{0, 1}, {0, 2}, {1, 0}, {2, 0}},
                                    {{0, 1}, {1, 0}, {1, 2}, {2, 1}},
                                    {{0, 2}, {1, 2}, {2, 0}, {2, 1}}};
        const Matrix<T>* axes[3] = {&x, &y, &z};
        for (int a = 0; a < 3; ++a)
            for (const auto& e : zeros[a]) EXPECT_EQ((*axes[a])(e[0], e[1]), T(0)) << "axis " << a;
        EXPECT_EQ(x(0, 0), T(1));
        EXPECT_EQ(y(1, 1), T(1));
        EXPECT_EQ(z(2, 2), T(1));

        EXPECT_EQ(x(1, 1), r2(0, 0));
        EXPECT_EQ(x(2, 1), r2(1, 0));
        EXPECT_EQ(x(1, 2), r2(0, 1));
        EXPECT_EQ(x(2, 2), r2(1, 1));
        EXPECT_EQ(z(0, 0), r2(0, 0));
        EXPECT_EQ(z(1, 0), r2(1, 0));
        EXPECT_EQ(z(0, 1), r2(0, 1));
        EXPECT_EQ(z(1, 1), r2(1, 1));
        // For y the moving block is spanned by z and x in that order, so +s stands at (0, 2) and
        // -s at (2, 0), mirrored against the x and z matrices.
        EXPECT_EQ(y(0, 0), r2(0, 0));
        EXPECT_EQ(y(0, 2), r2(1, 0));
        EXPECT_EQ(y(2, 0), r2(0, 1));
        EXPECT_EQ(y(2, 2), r2(1, 1));
    }
}

TYPED_TEST(MathsRotation, ZeroAngleGivesTheExactIdentity)
{
    using T = TypeParam;
    // A negated sine of zero gives -0, which still compares equal to 0.
    for (const Matrix<T>& m : {Maths::xRotationMatrix3D(T(0)), Maths::yRotationMatrix3D(T(0)),
                               Maths::zRotationMatrix3D(T(0))})
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) EXPECT_EQ(m(i, j), T(i == j ? 1 : 0));
    const Matrix<T> r = Maths::rotationMatrix(T(0));
    EXPECT_EQ(r(0, 0), T(1));
    EXPECT_EQ(r(1, 1), T(1));
    EXPECT_EQ(r(0, 1), T(0));
    EXPECT_EQ(r(1, 0), T(0));
}

TYPED_TEST(MathsRotation, AngleOfATwoDimensionalRotation)
{
    using T = TypeParam;
    const long double pi = std::acos(-1.0L);
    const double tol = this->tol();
    // 3 pi/4 lies in the second quadrant, where the arctangent of s/c alone would give -pi/4.
    EXPECT_NEAR(static_cast<double>(Maths::rotationAngle(Maths::rotationMatrix(static_cast<T>(3 * pi / 4)))),
                static_cast<double>(3 * pi / 4), tol);
    EXPECT_NEAR(static_cast<double>(Maths::rotationAngle(Maths::rotationMatrix(T(-3)))), -3.0, tol);
    // Brought into (-pi, pi].
    EXPECT_NEAR(static_cast<double>(Maths::rotationAngle(Maths::rotationMatrix(static_cast<T>(3 * pi / 2)))),
                static_cast<double>(-pi / 2), tol);
    // 5 exceeds pi, so one full turn comes off: 5 - 6.283 = -1.283.
    EXPECT_NEAR(static_cast<double>(Maths::rotationAngle(Maths::rotationMatrix(T(5)))),
                static_cast<double>(5 - 2 * pi), tol);

    // Only the top of the first column is read.
    Matrix<T> column(2, 1);
    column(0, 0) = T(-2);
    column(1, 0) = T(0);
    EXPECT_EQ(Maths::rotationAngle(column), static_cast<T>(std::atan2(T(0), T(-2))));
}

class MathsDecomposition : public testing::Test
{
protected:
    static void expectAngles(const Matrix<float>& r, double ax, double ay, double az, double tol = 2e-5)
    {
        // The starting value 9 lies far outside the expected angles, so an output that is never
        // written fails the comparison.
        float x = 9, y = 9, z = 9;
        Maths::decomposeRotationMatrix3D(r, x, y, z);
        EXPECT_NEAR(x, ax, tol);
        EXPECT_NEAR(y, ay, tol);
        EXPECT_NEAR(z, az, tol);
    }
};

TEST_F(MathsDecomposition, IdentityGivesZeros)
{
    float x = 9, y = 9, z = 9;
    Maths::decomposeRotationMatrix3D(Maths::zRotationMatrix3D(0.0f), x, y, z);
    EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(y, 0.0f);
    EXPECT_EQ(z, 0.0f);
}

TEST_F(MathsDecomposition, RecoversAnglesInsideTheRange)
{
    // The x angle decides which of two equivalent triples comes back. Here it stays above -pi/4
    // and below 3 pi/4 (about 2.356), so even a y of -2.5 is recovered as given.
    expectAngles(rxyz(0.3f, 0.4f, 0.5f), 0.3, 0.4, 0.5);
    expectAngles(Maths::xRotationMatrix3D(2.0f), 2.0, 0, 0);
    expectAngles(Maths::yRotationMatrix3D(-1.2f), 0, -1.2, 0);
    expectAngles(Maths::zRotationMatrix3D(3.0f), 0, 0, 3.0);
    expectAngles(rxyz(-0.7f, -2.5f, 1.9f), -0.7, -2.5, 1.9);
    expectAngles(rxyz(2.3f, 1.0f, -3.0f), 2.3, 1.0, -3.0);
}

TEST_F(MathsDecomposition, AnglesOutsideTheRangeComeBackEquivalent)
{
    const double pi = std::acos(-1.0);
    // Adding pi to x and z and replacing y by pi - y leaves the matrix unchanged, up to full
    // turns. 2.5 is above 3 pi/4, so x comes back as 2.5 - pi = -0.642, with y and z both pi.
    expectAngles(Maths::xRotationMatrix3D(2.5f), 2.5 - pi, pi, pi);
    const Matrix<float> r = rxyz(-1.0f, 0.2f, 0.1f);
    // -1 is below -pi/4, so x moves up to 2.142, y to 2.942 and z down to -3.042.
    expectAngles(r, pi - 1.0, pi - 0.2, 0.1 - pi);
    float x, y, z;
    Maths::decomposeRotationMatrix3D(r, x, y, z);
    expectNearMatrix(rxyz(x, y, z), r, 1e-6);
}

TEST_F(MathsDecomposition, GimbalLockPutsTheWholeTurnInZ)
{
    // With y at a quarter turn only the sum of the x and z angles shows in the matrix: 0.3 + 0.5 =
    // 0.8 is expected in z and 0 in x.
    const float quarter = static_cast<float>(std::acos(-1.0) / 2);
    expectAngles(rxyz(0.3f, quarter, 0.5f), 0, quarter, 0.8);
}

TEST_F(MathsDecomposition, ProductOfTheReturnedAnglesRebuildsTheMatrix)
{
    const double pi = std::acos(-1.0);
    std::mt19937 engine(42);
    std::uniform_real_distribution<float> angle(static_cast<float>(-pi), static_cast<float>(pi));
    for (int repeat = 0; repeat < 200; ++repeat) {
        const float ax = angle(engine);
        const float ay = angle(engine);
        const float az = angle(engine);
        SCOPED_TRACE(testing::Message() << "angles " << ax << ", " << ay << ", " << az);
        const Matrix<float> r = rxyz(ax, ay, az);
        float x, y, z;
        Maths::decomposeRotationMatrix3D(r, x, y, z);
        // The range of x is widened by 1e-6 for float rounding. The triple is not compared with
        // ax, ay, az, since it may be the equivalent one; the rebuilt matrix is compared instead.
        EXPECT_TRUE(x == 0.0f || (x > -pi / 4 - 1e-6 && x <= 3 * pi / 4 + 1e-6)) << x;
        expectNearMatrix(rxyz(x, y, z), r, 2e-6);
    }
}

TEST_F(MathsDecomposition, ReadsOnlyTheTopLeftBlock)
{
    const Matrix<float> r = rxyz(0.3f, -0.4f, 1.5f);
    Matrix<float> big(4, 5);
    // The filler 77 cannot be an element of a rotation, so reading beyond the block would disturb
    // the angles.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 5; ++j) big(i, j) = i < 3 && j < 3 ? r(i, j) : 77.0f;
    float x1, y1, z1, x2, y2, z2;
    Maths::decomposeRotationMatrix3D(r, x1, y1, z1);
    Maths::decomposeRotationMatrix3D(big, x2, y2, z2);
    EXPECT_EQ(x1, x2);
    EXPECT_EQ(y1, y2);
    EXPECT_EQ(z1, z2);
}

}  // namespace

namespace {

// The cosine of the x rotation is rooted in double: with r12 = 0.01 and r22 = 0.03
// it differs from the all-float root.
TEST(MathsRotationRounding, DecompositionRootInDouble)
{
    Matrix<float> r(3, 3);
    const float entries[3][3] = {{0.5f, 0.25f, 0.2f}, {0.3f, 0.6f, 0.01f}, {0.7f, 0.4f, 0.03f}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r(i, j) = entries[i][j];
    // The last column of Rx Ry Rz ends in -sin x cos y and cos x cos y, so the negated quotient is
    // tan x: here -0.01 / 0.03 = -0.333.
    const float t = -r(1, 2) / r(2, 2);
    const float c = static_cast<float>(std::sqrt(1.0 / (1.0 + static_cast<double>(t * t))));
    // Guards the test itself: were both roots equal, the comparisons below could not tell double
    // from float.
    ASSERT_NE(c, std::sqrt(1.0f / (1.0f + t * t)));
    const float s = t * c;
    float ax = 0, ay = 0, az = 0;
    Maths::decomposeRotationMatrix3D(r, ax, ay, az);
    EXPECT_EQ(ax, std::atan2(s, c));
    // Turning back by x leaves cos y in the last element, here about 0.0316, against sin y in r(0,
    // 2). The same turn applied to the first two columns yields sin z and cos z.
    EXPECT_EQ(ay, std::atan2(r(0, 2), c * r(2, 2) - s * r(1, 2)));
    EXPECT_EQ(az, std::atan2(c * r(1, 0) + s * r(2, 0), c * r(1, 1) + s * r(2, 1)));
}

}  // namespace

}  // namespace mathsrotation_test
