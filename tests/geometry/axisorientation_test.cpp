// Sign choices of principal axes: the proper rotation nearest to a given one.
#include <cmath>
#include <numbers>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/exception.h"
#include "geometry/axisorientation.h"
#include "linalg/vorlasquarematrix.h"
#include "tests/common/rigidtransforms.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace axisorientation_test {

namespace {

long double degrees(long double a)
{
    return a * std::numbers::pi_v<long double> / 180;
}

template <class T>
SquareMatrix<T> matrixOf(const Rows& rows)
{
    SquareMatrix<T> m(static_cast<unsigned int>(rows.size()));
    for (std::size_t i = 0; i < rows.size(); ++i)
        for (std::size_t j = 0; j < rows.size(); ++j)
            m[static_cast<int>(i)][static_cast<int>(j)] = static_cast<T>(rows[i][j]);
    return m;
}

// The angle of the rotation, from its trace.
template <class M>
long double turn(const M& R)
{
    const long double c = (static_cast<long double>(R[0][0]) + R[1][1] + R[2][2] - 1) / 2;
    return std::acos(std::fmax(-1.0L, std::fmin(1.0L, c))) * 180 / std::numbers::pi_v<long double>;
}

struct Turn {
    long double angle;  // degrees
    Point axis;
};

} // namespace

template <class T>
class AxisOrientationTest : public testing::Test
{
};
TYPED_TEST_SUITE(AxisOrientationTest, RealTypes);

// The alignment of a shape turned by a about an axis is the rotation by -a: whatever
// signs the axes come with (half of the choices reflections), the result is that
// rotation, not one of its half-turned or mirrored variants.
TYPED_TEST(AxisOrientationTest, AnySignsOfTurnedAxesGiveTheLeastTurn)
{
    using T = TypeParam;
    const long double tol = tolerance<T>();
    const std::vector<Turn> turns = {{15, {0, 0, 1}}, {-25, {0, 0, 1}}, {0, {0, 0, 1}},
                                     {80, {0, 0, 1}}, {-85, {0, 0, 1}}, {60, {1, 2, 3}}};
    for (const Turn& c : turns) {
        const Rows expected = rotation3(degrees(-c.angle), c.axis);
        for (int pattern = 0; pattern < 8; ++pattern) {
            Rows given = expected;
            for (int k = 0; k < 3; ++k)
                if (pattern & (1 << k))
                    for (long double& x : given[static_cast<std::size_t>(k)]) x = -x;
            SquareMatrix<T> R = matrixOf<T>(given);
            const std::vector<int> signs = orientAxes(R);
            SCOPED_TRACE(testing::Message() << "angle " << static_cast<double>(c.angle) << " pattern " << pattern);
            expectNear(R, expected, tol);
            EXPECT_NEAR(static_cast<double>(det3(R)), 1.0, static_cast<double>(tol));
            EXPECT_NEAR(static_cast<double>(turn(R)), std::fabs(static_cast<double>(c.angle)), 1e-2);
            for (int k = 0; k < 3; ++k) EXPECT_EQ(signs[static_cast<std::size_t>(k)], (pattern & (1 << k)) ? -1 : 1);
        }
    }
}

// Axes in the order a sort can leave them as a reflection: one more sign change, on
// the axis least aligned with its coordinate axis (the last of equals), makes them a
// rotation; equally near signs are kept.
TYPED_TEST(AxisOrientationTest, ReflectionsBecomeRotations)
{
    using T = TypeParam;
    struct Case {
        Rows given;
        Rows expected;
    };
    const std::vector<Case> cases = {
        {{{0, 1, 0}, {1, 0, 0}, {0, 0, 1}}, {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}}},
        {{{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}}, {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}}},
        {{{1, 0, 0}, {0, 1, 0}, {0, 0, -1}}, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
        {{{0, 1}, {1, 0}}, {{0, 1}, {-1, 0}}},
        {{{-1, 0}, {0, 1}}, {{1, 0}, {0, 1}}},
        {{{0, 0, 1}, {0, 1, 0}, {1, 0, 0}}, {{0, 0, 1}, {0, 1, 0}, {-1, 0, 0}}},
    };
    for (const Case& c : cases) {
        SquareMatrix<T> R = matrixOf<T>(c.given);
        orientAxes(R);
        EXPECT_EQ(rowsOf(R), c.expected);
        EXPECT_EQ(R.det(), T(1));
    }
}

// Towards another rotation: the axes of a shape turned by 100 degrees turn least by
// +80 degrees, but nearest to a neighbour aligned by -95 degrees by -100.
TYPED_TEST(AxisOrientationTest, NearestToAnotherRotation)
{
    using T = TypeParam;
    const long double tol = tolerance<T>();
    const Point z = {0, 0, 1};
    SquareMatrix<T> R = matrixOf<T>(rotation3(degrees(-100), z));
    SquareMatrix<T> copy(R);
    EXPECT_EQ(orientAxes(copy), (std::vector<int>{-1, -1, 1}));
    expectNear(copy, rotation3(degrees(80), z), tol);
    EXPECT_EQ(orientAxes(copy, matrixOf<T>(rotation3(degrees(-95), z))), (std::vector<int>{-1, -1, 1}));
    expectNear(copy, rotation3(degrees(-100), z), tol);
    EXPECT_EQ(orientAxes(R, matrixOf<T>(rotation3(degrees(-95), z))), (std::vector<int>{1, 1, 1}));
    expectNear(R, rotation3(degrees(-100), z), tol);
}

TYPED_TEST(AxisOrientationTest, EmptyAndMismatchedMatrices)
{
    using T = TypeParam;
    SquareMatrix<T> empty;
    EXPECT_TRUE(orientAxes(empty).empty());
    EXPECT_EQ(empty.getSize(), 0);
    SquareMatrix<T> R = matrixOf<T>(identityRows(3));
    expectWhat<SizeError>([&] { orientAxes(R, matrixOf<T>(identityRows(2))); }, "The two matrices have distinct sizes");
    EXPECT_EQ(rowsOf(R), identityRows(3));
}

} // namespace axisorientation_test
