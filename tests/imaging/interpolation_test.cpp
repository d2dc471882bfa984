/*
 * Checks linear and nearest interpolation on small images and volumes, for the three real types.
 * The test data are linear in the indices, so expected values can be worked out by hand, and most
 * coordinates are exact binary fractions, which allows comparing with EXPECT_EQ. Where no complete
 * cell surrounds a point, the linear rule must agree with the nearest one, a link that the tests
 * of borders, clamping and empty matrices rely on.
 */
#include <gtest/gtest.h>

#include "foundation/exception.h"
#include "imaging/linearinterpolation.h"
#include "imaging/nearestinterpolation.h"
#include "imaging/voxelmatrix.h"
#include "tests/common/errors.h"
#include "tests/common/matrices.h"
#include "tests/common/vectors.h"
#include "tests/imaging/voxeltypes.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace interpolation_test {

namespace {

template <class T>
class InterpolationTyped : public testing::Test
{
};
using RealTypes = testing::Types<float, double, long double>;
TYPED_TEST_SUITE(InterpolationTyped, RealTypes);

}  // namespace

TYPED_TEST(InterpolationTyped, ImageAtGridPointsMidpointsAndBorders)
{
    using T = TypeParam;
    // The first coordinate runs along rows and the second along columns, so the value is 20 x + 10
    // y inside the cell.
    const PixelMatrix<T> image(matrixOf<T>({{0, 10}, {20, 30}}));
    const LinearInterpolation<T> linear;
    const NearestInterpolation<T> nearest;
    // Grid points give the elements themselves.
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) {
            EXPECT_EQ(linear.eval(float(i), float(j), image), image[i][j]);
            EXPECT_EQ(nearest.eval(float(i), float(j), image), image[i][j]);
        }
    EXPECT_EQ(linear.eval(0.5f, 0.5f, image), T(15));
    EXPECT_EQ(linear.eval(0.25f, 0.0f, image), T(5));
    EXPECT_EQ(linear.eval(0.0f, 0.5f, image), T(5));
    // 20 * 0.75 + 10 * 0.75 = 22.5.
    EXPECT_EQ(linear.eval(0.75f, 0.75f, image), T(22.5));
    // The last row or column has no complete cell: nearest value.
    EXPECT_EQ(linear.eval(1.0f, 0.5f, image), T(30));
    EXPECT_EQ(linear.eval(0.5f, 1.0f, image), T(30));
    EXPECT_EQ(linear.eval(0.4f, 1.0f, image), T(10));
    // Outside points are clamped.
    EXPECT_EQ(nearest.eval(-3.0f, 7.0f, image), image[0][1]);
    EXPECT_EQ(linear.eval(-3.0f, 7.0f, image), image[0][1]);
    // Halves go upwards.
    EXPECT_EQ(nearest.eval(0.5f, 0.0f, image), image[1][0]);
    EXPECT_EQ(nearest.eval(0.49f, 0.0f, image), image[0][0]);
    EXPECT_EQ(nearest.eval(-0.5f, 0.0f, image), image[0][0]);

    // A single element has no cell at all, so any point gives that element.
    const PixelMatrix<T> one(matrixOf<T>({{4}}));
    for (float x : {-1.0f, 0.0f, 0.3f, 5.0f}) {
        EXPECT_EQ(linear.eval(x, x, one), T(4));
        EXPECT_EQ(nearest.eval(x, -x, one), T(4));
    }
}

TYPED_TEST(InterpolationTyped, VolumeTrilinearAndPointForms)
{
    using T = TypeParam;
    const VoxelMatrix<T> v = rampVolume<T>(2, 2, 2);  // i + 2 j + 4 k
    const LinearInterpolation<T> linear;
    const NearestInterpolation<T> nearest;
    EXPECT_EQ(linear.eval(0.5f, 0.5f, 0.5f, v), T(3.5));
    EXPECT_EQ(linear.eval(0.25f, 0.5f, 0.75f, v), T(0.25 + 1 + 3));
    EXPECT_EQ(linear.eval(1.0f, 1.0f, 1.0f, v), T(7));
    // Plane k = 1 is the last, so both rules round the halves up and give element (1, 1, 1), which
    // is 7.
    EXPECT_EQ(linear.eval(0.5f, 0.5f, 1.0f, v), nearest.eval(0.5f, 0.5f, 1.0f, v));
    // 0.5 goes up to 1, 0.4 down to 0, and 9 is clamped to 1.
    EXPECT_EQ(nearest.eval(0.5f, 0.4f, 9.0f, v), T(1 + 0 + 4));

    // The point forms dispatch to the real class's rule.
    const Interpolation<T>& base = linear;
    EXPECT_EQ(base.eval(vectorOf<float>({0.5, 0.5, 0.5}), v), T(3.5));
    const PixelMatrix<T> image(matrixOf<T>({{0, 10}, {20, 30}}));
    EXPECT_EQ(base.eval(vectorOf<float>({0.5, 0.5}), image), T(15));
    const Interpolation<T>& near = nearest;
    // The same point gives 15 by the linear rule and 30 by the nearest, which shows that the call
    // reached the derived class.
    EXPECT_EQ(near.eval(vectorOf<float>({0.5, 0.5}), image), T(30));
}

TEST(Interpolation, EmptyMatricesAreRefused)
{
    const LinearInterpolation<double> linear;
    // The error names NearestInterpolation although the linear rule was called, since that is
    // where the empty matrix is refused.
    expectError<SizeError>([&] { linear.eval(0, 0, PixelMatrix<double>()); },
                           "T NearestInterpolation<T>::eval(float,float,const PixelMatrix<T>&) const",
                           "This matrix is empty");
    // One size of 0 makes the volume empty, whatever the others are.
    expectError<SizeError>([&] { linear.eval(0, 0, 0, VoxelMatrix<double>(2, 2, 0)); },
                           "T NearestInterpolation<T>::eval(float,float,float,const VoxelMatrix<T>&) const",
                           "This matrix is empty");
}

}  // namespace interpolation_test
