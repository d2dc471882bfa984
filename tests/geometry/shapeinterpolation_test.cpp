#include "geometry/shapeinterpolation.h"

#include <limits>
#include <typeinfo>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/exception.h"
#include "geometry/curve.h"
#include "tests/common/errors.h"
#include "tests/geometry/shapes.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace shapeinterpolation_test {

namespace {

template <class T>
class ShapeInterpolationTest : public testing::Test {};
using InterpolationTypes = testing::Types<float, double, long double>;
TYPED_TEST_SUITE(ShapeInterpolationTest, InterpolationTypes);

template <class T>
Curve<T> curveOf(bool open, std::initializer_list<std::initializer_list<long double>> points)
{
    return Curve<T>(pointsOf<T>(2, points), open);
}

template <class T>
std::vector<std::vector<long double>> pointsOfShape(const Vertices<T>& c)
{
    std::vector<std::vector<long double>> p;
    for (int k = 0; k < c.getNumVertices(); ++k) p.push_back(coords(c.vertex(k)));
    return p;
}

const char* const where = "void ShapeInterpolation<T>::apply(const T, Shape<T>&)";

}  // namespace

TYPED_TEST(ShapeInterpolationTest, StepsZeroHalfAndOne)
{
    using T = TypeParam;
    // The target's coordinates are not sums of the source's and a blended step, so
    // that a computed t = 1 would differ from the copy.
    const Curve<T> source = curveOf<T>(true, {{0, 0}, {2, 0}, {2, 2}});
    const Curve<T> target = curveOf<T>(false, {{0.1L, 0.3L}, {4, 0.7L}, {-2, 6}, {9, 9}});
    ShapeInterpolation<T> blend;
    blend.setTargetShape(target);
    blend.setSourceShape(source);

    Curve<T> output = curveOf<T>(false, {{7, 7}});
    blend.apply(T(0), output);
    EXPECT_EQ(pointsOfShape(output), pointsOfShape(source));
    EXPECT_NE(output.getServer(), source.getServer());
    EXPECT_TRUE(output.isOpen());

    blend.apply(T(0.5), output);
    EXPECT_TRUE(output.isOpen());
    ASSERT_EQ(output.getNumVertices(), 3);
    for (int k = 0; k < 3; ++k)
        for (int i = 0; i < 2; ++i) {
            const T mid = source.vertex(k)[i] + (target.vertex(k)[i] - source.vertex(k)[i]) * T(0.5);
            EXPECT_EQ(output.vertex(k)[i], mid) << k << " " << i;
        }
    EXPECT_NEAR(static_cast<double>(output.vertex(2)[0]), 0.0, 1e-6);
    EXPECT_NEAR(static_cast<double>(output.vertex(2)[1]), 4.0, 1e-6);

    // Step 1 copies the target, flags and all, onto storage of its own.
    blend.apply(T(1), output);
    EXPECT_TRUE(output.isClosed());
    EXPECT_EQ(pointsOfShape(output), pointsOfShape(target));
    EXPECT_NE(output.getServer(), target.getServer());
    // The inputs are untouched.
    EXPECT_EQ(pointsOfShape(source), (std::vector<std::vector<long double>>{{0, 0}, {2, 0}, {2, 2}}));

    // A step that is not a number passes the range test and copies the source.
    blend.apply(std::numeric_limits<T>::quiet_NaN(), output);
    EXPECT_EQ(pointsOfShape(output), pointsOfShape(source));
}

TYPED_TEST(ShapeInterpolationTest, ErrorsLeaveTheOutputUntouched)
{
    using T = TypeParam;
    const Curve<T> source = curveOf<T>(false, {{0, 0}, {2, 0}, {2, 2}});
    const Curve<T> smaller = curveOf<T>(false, {{0, 0}, {1, 1}});
    Curve<T> output = curveOf<T>(true, {{5, 5}});
    const VertexServer<T>* server = output.getServer();
    ShapeInterpolation<T> blend;
    expectError<ProgramError>([&] { blend.apply(T(0.5), output); }, where, "Missing source and/or target shape");
    blend.setSourceShape(source);
    // Missing shapes are reported before the range.
    expectError<ProgramError>([&] { blend.apply(T(2), output); }, where, "Missing source and/or target shape");
    blend.setTargetShape(source);
    for (T t : {T(-0.1), T(1.1)})
        expectError<UsageError>([&] { blend.apply(t, output); }, where, "Interpolation step out of [0-1] range");
    blend.setTargetShape(smaller);
    for (T t : {T(0), T(0.5), T(1)})
        expectError<SizeError>([&] { blend.apply(t, output); }, where,
                               "The target shape has fewer vertices than the source");
    EXPECT_EQ(output.getServer(), server);
    EXPECT_TRUE(output.isOpen());
    EXPECT_EQ(pointsOfShape(output), (std::vector<std::vector<long double>>{{5, 5}}));

    // A curve output takes curves only.
    const Vertices<T> points = pointsOf<T>(2, {{0, 0}, {1, 1}, {3, 3}});
    blend.setSourceShape(points);
    blend.setTargetShape(source);
    EXPECT_THROW(blend.apply(T(0.5), output), std::bad_cast);
}

TYPED_TEST(ShapeInterpolationTest, LongerTargetsAndOutputsThatAreInputs)
{
    using T = TypeParam;
    const Curve<T> source = curveOf<T>(false, {{0, 0}, {4, 0}});
    Curve<T> target = curveOf<T>(false, {{2, 2}, {6, 2}, {100, 100}});
    ShapeInterpolation<T> blend;
    blend.setSourceShape(source);
    blend.setTargetShape(target);
    Curve<T> output;
    blend.apply(T(0.25), output);
    EXPECT_EQ(pointsOfShape(output), (std::vector<std::vector<long double>>{{0.5, 0.5}, {4.5, 0.5}}));

    // The target as output: blended from the target as it was.
    blend.apply(T(0.5), target);
    EXPECT_EQ(pointsOfShape(target), (std::vector<std::vector<long double>>{{1, 1}, {5, 1}}));

    // The source as output moves onto storage of its own.
    Curve<T> start = curveOf<T>(false, {{0, 0}, {4, 0}});
    const Curve<T> sharer(start);
    const Curve<T> end = curveOf<T>(false, {{4, 4}, {8, 4}});
    blend.setSourceShape(start);
    blend.setTargetShape(end);
    blend.apply(T(0.5), start);
    EXPECT_EQ(pointsOfShape(start), (std::vector<std::vector<long double>>{{2, 2}, {6, 2}}));
    EXPECT_EQ(pointsOfShape(sharer), (std::vector<std::vector<long double>>{{0, 0}, {4, 0}}));
}

}  // namespace shapeinterpolation_test
