#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/exception.h"
#include "imaging/derichegradient.h"
#include "imaging/gradientoperator.h"
#include "imaging/pixelmatrix.h"
#include "imaging/voxelmatrix.h"
#include "linalg/vorlamatrix.h"
#include "tests/common/errors.h"
#include "tests/imaging/filtertesting.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace gradientoperator_test {

namespace {

template <class T>
PixelMatrix<T> matrixOf(int rows, int columns, std::initializer_list<double> values)
{
    PixelMatrix<T> m(rows, columns);
    auto it = values.begin();
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < columns; ++j) m[i][j] = static_cast<T>(*it++);
    return m;
}

template <class T>
PixelMatrix<T> uniformReals(int rows, int columns, double lo, double hi, std::mt19937& g)
{
    std::uniform_real_distribution<double> d(lo, hi);
    PixelMatrix<T> m(rows, columns);
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < columns; ++j) m[i][j] = static_cast<T>(d(g));
    return m;
}

// The linear suppression read geometrically: the norm at the point where the
// gradient direction leaves the 3 x 3 square, interpolated along the square's side,
// ahead (s = +1) or behind (s = -1).
template <class T>
T ringValue(const PixelMatrix<T>& N, int i, int j, T c, T d, int s)
{
    c = s * c;
    d = s * d;
    if (std::abs(c) > std::abs(d)) {  // leaves through a vertical side
        const int sx = c > 0 ? 1 : -1, sy = d > 0 ? 1 : -1;
        const T h = std::abs(d) / std::abs(c);
        const T w = N[i][j + sx];
        return w + h * (N[i + sy][j + sx] - w);
    }
    const int sy = d > 0 ? 1 : -1, sx = c > 0 ? 1 : -1;
    const T h = std::abs(c) / std::abs(d);
    const T w = N[i + sy][j];
    return w + h * (N[i + sy][j + sx] - w);
}

const std::string sizeWhat = "The gradient matrices differ in size";

}  // namespace

template <class T>
class GradientOperatorTyped : public testing::Test
{
};
TYPED_TEST_SUITE(GradientOperatorTyped, RealElementTypes);

TYPED_TEST(GradientOperatorTyped, NormAndAngleOfGradients)
{
    using T = TypeParam;
    const PixelMatrix<T> gx = matrixOf<T>(2, 3, {3, 0, -1, -5, 1, 0});
    PixelMatrix<T> gy = matrixOf<T>(2, 3, {4, 2, 0, 12, 1, -7});
    PixelMatrix<T> angle;
    GradientOperator<T>::angle(angle, gx, gy);
    const double pi = std::acos(-1.0);
    const double angles[] = {std::atan2(4.0, 3.0), pi / 2, pi, std::atan2(12.0, -5.0), pi / 4, -pi / 2};
    for (int k = 0; k < 6; ++k) EXPECT_NEAR(double(angle[k / 3][k % 3]), angles[k], 1e-6) << k;
    // Into gy itself, position by position.
    GradientOperator<T>::norm(gy, gx, gy);
    const double norms[] = {5, 2, 1, 13, std::sqrt(2.0), 7};
    for (int k = 0; k < 6; ++k) EXPECT_NEAR(double(gy[k / 3][k % 3]), norms[k], 1e-6) << k;

    VoxelMatrix<T> g1(1, 2, 2), g2(1, 2, 2), g3(1, 2, 2);
    const double v1[] = {1, 2, 0, 4}, v2[] = {2, 3, 0, 4}, v3[] = {2, 6, 0, 2};
    for (int k = 0; k < 4; ++k) {
        g1(0, k % 2, k / 2) = T(v1[k]);
        g2(0, k % 2, k / 2) = T(v2[k]);
        g3(0, k % 2, k / 2) = T(v3[k]);
    }
    GradientOperator<T>::norm(g1, g2, g3);
    const double expected[] = {3, 7, 0, 6};
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(double(g1(0, k % 2, k / 2)), expected[k], 1e-6) << k;
}

TYPED_TEST(GradientOperatorTyped, MismatchedSizesAreRefused)
{
    using T = TypeParam;
    PixelMatrix<T> a(3, 4), b(3, 5), out(3, 4);
    a.fill(1);
    b.fill(1);
    out.fill(2);
    const std::string m = "PixelMatrix<T>&,const PixelMatrix<T>&,const PixelMatrix<T>&)";
    expectError<SizeError>([&] { GradientOperator<T>::norm(out, a, b); }, "void GradientOperator<T>::norm(" + m,
                           sizeWhat);
    expectError<SizeError>([&] { GradientOperator<T>::angle(out, a, b); }, "void GradientOperator<T>::angle(" + m,
                           sizeWhat);
    expectError<SizeError>([&] { GradientOperator<T>::fineNonmaxSuppression(out, a, b); },
                           "void GradientOperator<T>::fineNonmaxSuppression(" + m, sizeWhat);
    expectError<SizeError>([&] { GradientOperator<T>::fineNonmaxSuppression(a, b); },
                           "void GradientOperator<T>::fineNonmaxSuppression(PixelMatrix<T>&,const PixelMatrix<T>&)",
                           sizeWhat);
    expectError<SizeError>([&] { GradientOperator<T>::nonmaxSuppression(b, a, a); },
                           "void GradientOperator<T>::nonmaxSuppression(" + m, sizeWhat);
    expectError<SizeError>([&] { GradientOperator<T>::nonmaxSuppressionN4(out, a, b); },
                           "void GradientOperator<T>::nonmaxSuppressionN4(" + m, sizeWhat);
    expectError<SizeError>([&] { GradientOperator<T>::nonmaxSuppressionN8(out, b, a); },
                           "void GradientOperator<T>::nonmaxSuppressionN8(" + m, sizeWhat);
    VoxelMatrix<T> v1(2, 2, 2), v2(2, 2, 3);
    expectError<SizeError>(
        [&] { GradientOperator<T>::norm(v1, v1, v2); },
        "void GradientOperator<T>::norm(VoxelMatrix<T>&,const VoxelMatrix<T>&,const VoxelMatrix<T>&)", sizeWhat);
    for (int j = 0; j < 4; ++j) {
        EXPECT_EQ(out[1][j], T(2));
        EXPECT_EQ(a[1][j], T(1));
    }
}

TYPED_TEST(GradientOperatorTyped, FineSuppressionKeepsTheOneAheadOfTwoEqualNorms)
{
    using T = TypeParam;
    // Two equal norms side by side in the middle row, the gradient along the row.
    const PixelMatrix<T> N = matrixOf<T>(3, 5, {1, 1, 1, 1, 1, 0, 4, 4, 0, 0, 1, 1, 1, 1, 1});
    const PixelMatrix<T> gy = filled<T>(3, 5, T(0));
    for (const int sign : {1, -1}) {
        PixelMatrix<T> gx = N;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 5; ++j) gx[i][j] = sign * N[i][j];
        PixelMatrix<T> out = N;
        GradientOperator<T>::fineNonmaxSuppression(out, gx, gy);
        // Ahead is the higher column for gx > 0, the lower one for gx < 0; the zero
        // norm at column 3 is left alone (no division), the border kept.
        const PixelMatrix<T> expected = sign > 0 ? matrixOf<T>(3, 5, {1, 1, 1, 1, 1, 0, 0, 4, 0, 0, 1, 1, 1, 1, 1})
                                                 : matrixOf<T>(3, 5, {1, 1, 1, 1, 1, 0, 4, 0, 0, 0, 1, 1, 1, 1, 1});
        expectSameMatrix(out, expected, sign > 0 ? "gx > 0" : "gx < 0");
    }
}

TYPED_TEST(GradientOperatorTyped, FineSuppressionInterpolatesAlongTheGradient)
{
    using T = TypeParam;
    // Gradient along the main diagonal (u = v = 1/sqrt 2): the forward value mixes the
    // right, lower and lower-right norms with weights u - uv, v - uv, uv.
    const T s = T(1) / std::sqrt(T(2));
    const PixelMatrix<T> gx = filled<T>(3, 3, s), gy = filled<T>(3, 3, s);
    const T u = s, uv = s * s;
    const T centre = ((T(1) - u) - u + uv) * 1;
    for (const double lowerRight : {1.2, 1.5}) {
        PixelMatrix<T> N = matrixOf<T>(3, 3, {0.2, 0.3, 0.1, 0.4, 1, 0.5, 0.6, 0.7, lowerRight});
        const T forward = ((centre + (u - uv) * N[1][2]) + (u - uv) * N[2][1]) + uv * N[2][2];
        GradientOperator<T>::fineNonmaxSuppression(N, gx, gy);
        EXPECT_EQ(N[1][1], T(forward < 1 ? 1 : 0)) << lowerRight;
    }
}

TYPED_TEST(GradientOperatorTyped, InPlaceFineSuppressionMatchesTheThreeMatrixForm)
{
    using T = TypeParam;
    std::mt19937 g(21);
    const int sizes[][2] = {{20, 17}, {3, 3}, {2, 6}, {1, 5}, {7, 2}, {5, 1}};
    for (const auto& sz : sizes) {
        PixelMatrix<T> gx = uniformReals<T>(sz[0], sz[1], -1, 1, g);
        PixelMatrix<T> gy = uniformReals<T>(sz[0], sz[1], -1, 1, g);
        if (sz[0] > 2 && sz[1] > 2) gx[1][1] = gy[1][1] = 0;
        PixelMatrix<T> N;
        GradientOperator<T>::norm(N, gx, gy);
        PixelMatrix<T> expected = N;
        GradientOperator<T>::fineNonmaxSuppression(expected, gx, gy);
        GradientOperator<T>::fineNonmaxSuppression(gx, gy);
        const std::string what = std::to_string(sz[0]) + "x" + std::to_string(sz[1]);
        expectSameMatrix(gx, expected, what);
        // The border holds the plain norm, and some interior positions were thinned.
        for (int i = 0; i < sz[0]; ++i)
            for (int j = 0; j < sz[1]; ++j)
                if (i == 0 || j == 0 || i == sz[0] - 1 || j == sz[1] - 1) {
                    ASSERT_EQ(gx[i][j], N[i][j]) << what;
                }
    }
    PixelMatrix<T> empty, emptyGy;
    GradientOperator<T>::fineNonmaxSuppression(empty, emptyGy);
    EXPECT_EQ(empty.getSize1(), 0);
}

// The in-place fine suppression by the rule, position by position: the plain norm
// everywhere, then each interior position with a norm other than 0 set to 0 unless it
// is strictly above its bilinear value one step along the gradient and at least its
// value one step against it.
template <class T>
PixelMatrix<T> plainFineSuppression(const PixelMatrix<T>& gx, const PixelMatrix<T>& gy)
{
    const int R = gx.getSize1(), C = gx.getSize2();
    PixelMatrix<T> N(R, C);
    for (int i = 0; i < R; ++i)
        for (int j = 0; j < C; ++j) N[i][j] = std::sqrt(gx[i][j] * gx[i][j] + gy[i][j] * gy[i][j]);
    PixelMatrix<T> out = N;
    for (int i = 1; i + 1 < R; ++i)
        for (int j = 1; j + 1 < C; ++j) {
            const T n = N[i][j];
            if (n == 0) continue;
            T u = gx[i][j] / n, v = gy[i][j] / n;
            const int sx = u >= 0 ? 1 : -1, sy = v >= 0 ? 1 : -1;
            u = std::abs(u);
            v = std::abs(v);
            const T uv = u * v, wc = u - uv, wr = v - uv, centre = (((T(1) - u) - v) + uv) * n;
            const T forward = ((centre + wc * N[i][j + sx]) + wr * N[i + sy][j]) + uv * N[i + sy][j + sx];
            const T backward = ((centre + wc * N[i][j - sx]) + wr * N[i - sy][j]) + uv * N[i - sy][j - sx];
            if (n <= forward || n < backward) out[i][j] = 0;
        }
    return out;
}

TYPED_TEST(GradientOperatorTyped, InPlaceFineSuppressionFollowsTheRuleBitForBit)
{
    using T = TypeParam;
    std::mt19937 g(31);
    // Rows on both sides of the vector widths; signed zeros, infinities, NaN,
    // subnormals and extremes among the gradients, densely and sparsely.
    const int sizes[][2] = {{9, 37}, {4, 18}, {3, 3}, {2, 7}, {1, 4}, {12, 5}};
    for (const auto& sz : sizes)
        for (const int every : {2, 11, 1000}) {
            PixelMatrix<T> gx = sprinkledReals<T>(sz[0], sz[1], every, specialReals<T>(), g);
            const PixelMatrix<T> gy = sprinkledReals<T>(sz[0], sz[1], every, specialReals<T>(), g);
            const PixelMatrix<T> expected = plainFineSuppression(gx, gy);
            GradientOperator<T>::fineNonmaxSuppression(gx, gy);
            expectSameBits(gx, expected, std::to_string(sz[0]) + "x" + std::to_string(sz[1]));
        }
}

TYPED_TEST(GradientOperatorTyped, SuppressionThinsTheEdgeOfADiscToOnePixel)
{
    using T = TypeParam;
    const int side = 64, c = 32, r = 20;
    PixelMatrix<T> image(side, side);
    for (int i = 0; i < side; ++i)
        for (int j = 0; j < side; ++j) image[i][j] = (i - c) * (i - c) + (j - c) * (j - c) <= r * r ? 100 : 0;
    DericheGradient<T> d(1);
    PixelMatrix<T> gx = image, gy = image;
    d.hGradient(gx);
    d.vGradient(gy);
    PixelMatrix<T> plain;
    GradientOperator<T>::norm(plain, gx, gy);
    GradientOperator<T>::fineNonmaxSuppression(gx, gy);
    T top = 0;
    for (int i = 1; i < side - 1; ++i)
        for (int j = 1; j < side - 1; ++j) top = std::max(top, gx[i][j]);
    const T threshold = top / 4;
    auto edge = [&](const PixelMatrix<T>& m, int i, int j) { return m[i][j] > threshold; };

    int count = 0;
    for (int i = 1; i < side - 1; ++i)
        for (int j = 1; j < side - 1; ++j)
            if (edge(gx, i, j)) {
                ++count;
                const double dist = std::hypot(i - c, j - c);
                EXPECT_LE(std::abs(dist - r), 1.0) << i << ", " << j;
            }
    // A one-pixel digital circle has between 4 sqrt 2 r and 8 r pixels.
    EXPECT_GE(count, 5 * r);
    EXPECT_LE(count, 8 * r + 8);
    // Crossing the edge along a row, a column or a diagonal meets one edge pixel,
    // where the unthinned norm above the same threshold is wider.
    const int steps[][2] = {{0, 1}, {0, -1}, {1, 0}, {-1, 0}, {1, 1}, {-1, -1}, {1, -1}, {-1, 1}};
    for (const auto& s : steps) {
        int thin = 0, wide = 0;
        for (int t = 0; t < side / 2 - 1; ++t) {
            thin += edge(gx, c + t * s[0], c + t * s[1]);
            wide += edge(plain, c + t * s[0], c + t * s[1]);
        }
        EXPECT_EQ(thin, 1) << s[0] << ", " << s[1];
        EXPECT_GT(wide, 1) << s[0] << ", " << s[1];
    }
}

TYPED_TEST(GradientOperatorTyped, LinearSuppressionComparesWithTheNormsOnTheRing)
{
    using T = TypeParam;
    std::mt19937 g(4);
    std::uniform_real_distribution<double> angle(-3.14159, 3.14159);
    for (int trial = 0; trial < 400; ++trial) {
        PixelMatrix<T> N = uniformReals<T>(3, 3, 0, 1, g);
        N[1][1] = T(0.6);
        const double theta = angle(g);
        PixelMatrix<T> gx = filled<T>(3, 3, T(0)), gy = filled<T>(3, 3, T(0));
        gx[1][1] = static_cast<T>(2 * std::cos(theta));
        gy[1][1] = static_cast<T>(2 * std::sin(theta));
        const T ahead = ringValue(N, 1, 1, gx[1][1], gy[1][1], 1);
        const T behind = ringValue(N, 1, 1, gx[1][1], gy[1][1], -1);
        const bool survives = !(ahead > N[1][1]) && !(behind > N[1][1]);
        PixelMatrix<T> out = N;
        GradientOperator<T>::nonmaxSuppression(out, gx, gy);
        EXPECT_EQ(out[1][1], survives ? N[1][1] : T(0)) << "theta " << theta;
        for (int k = 0; k < 9; ++k)
            if (k != 4) {
                ASSERT_EQ(out[k / 3][k % 3], N[k / 3][k % 3]);
            }
    }
    // A zero gradient and a plateau survive.
    PixelMatrix<T> plateau = filled<T>(3, 3, T(2));
    const PixelMatrix<T> zero = filled<T>(3, 3, T(0));
    GradientOperator<T>::nonmaxSuppression(plateau, zero, zero);
    EXPECT_EQ(plateau[1][1], T(2));
    PixelMatrix<T> flat = filled<T>(3, 3, T(2));
    GradientOperator<T>::nonmaxSuppression(flat, filled<T>(3, 3, T(1)), filled<T>(3, 3, T(0.5)));
    EXPECT_EQ(flat[1][1], T(2));
}

TYPED_TEST(GradientOperatorTyped, FourAndEightNeighbourSuppression)
{
    using T = TypeParam;
    // Centre 5; the neighbours of each direction set one by one.
    struct Case {
        double gx, gy;
        int i1, j1;  // neighbour set to `value`
        double value;
        bool n4Survives, n8Survives;
    };
    const Case cases[] = {
        // Horizontal gradient to the right: N4 compares left (first) and right (second).
        {2, 0.5, 1, 2, 5, false, true},   // equal second neighbour: suppressed in N4 only
        {2, 0.5, 1, 0, 5, true, true},    // equal first neighbour survives
        {2, 0.5, 1, 0, 6, false, false},  // a greater neighbour suppresses
        {-2, 0.5, 1, 0, 5, false, true},  // to the left the second neighbour is on the left
        // Vertical: |gy| > |gx|.
        {0.5, 2, 2, 1, 5, false, true},
        {0.5, 2, 0, 1, 6, false, false},
        {0.5, 2, 1, 2, 9, true, true},  // off the direction: ignored
        // Diagonals of N8: main diagonal when gy > 0, the other one otherwise.
        {1, 1, 2, 2, 6, true, false},
        {1, 1, 0, 2, 6, true, true},
        {1, -1, 0, 2, 6, true, false},
        {0, 0, 2, 0, 6, true, false},  // a zero gradient takes the other diagonal
        {0, 0, 1, 0, 5, false, true},  // ... and N4 the horizontal pair
    };
    for (const Case& k : cases) {
        PixelMatrix<T> N = filled<T>(3, 3, T(1));
        N[1][1] = 5;
        N[k.i1][k.j1] = T(k.value);
        PixelMatrix<T> gx = filled<T>(3, 3, T(k.gx)), gy = filled<T>(3, 3, T(k.gy));
        PixelMatrix<T> n4 = N, n8 = N;
        GradientOperator<T>::nonmaxSuppressionN4(n4, gx, gy);
        GradientOperator<T>::nonmaxSuppressionN8(n8, gx, gy);
        const std::string what = std::to_string(k.gx) + ", " + std::to_string(k.gy) + " at " +
                                 std::to_string(k.i1) + ", " + std::to_string(k.j1);
        EXPECT_EQ(n4[1][1], k.n4Survives ? T(5) : T(0)) << "N4 " << what;
        EXPECT_EQ(n8[1][1], k.n8Survives ? T(5) : T(0)) << "N8 " << what;
        EXPECT_EQ(n4[k.i1][k.j1], T(k.value));
    }
    // A plateau survives N8 and is suppressed by N4.
    PixelMatrix<T> p4 = filled<T>(4, 4, T(3)), p8 = p4;
    const PixelMatrix<T> gx = filled<T>(4, 4, T(1)), gy = filled<T>(4, 4, T(0));
    GradientOperator<T>::nonmaxSuppressionN4(p4, gx, gy);
    GradientOperator<T>::nonmaxSuppressionN8(p8, gx, gy);
    expectSameMatrix(p8, filled<T>(4, 4, T(3)), "N8 plateau");
    expectSameMatrix(p4, matrixOf<T>(4, 4, {3, 3, 3, 3, 3, 0, 0, 3, 3, 0, 0, 3, 3, 3, 3, 3}), "N4 plateau");
}

TYPED_TEST(GradientOperatorTyped, HysteresisGrowsFromStrongValuesThroughCandidates)
{
    using T = TypeParam;
    const T nan = std::numeric_limits<T>::quiet_NaN();
    // Strong 9 at (1, 1); a chain of candidates 5 reaching it diagonally, continued by
    // a NaN at (4, 5) and a 4 at (5, 6); isolated candidates 4 at (1, 5) and NaN at
    // (2, 6); weak values 1 below low = 3.
    PixelMatrix<T> m = matrixOf<T>(7, 8,
                                   {
                                       7, 7, 7, 7, 7, 7, 7, 7,  //
                                       7, 9, 1, 1, 1, 1, 1, 7,  //
                                       7, 1, 5, 1, 1, 1, 1, 7,  //
                                       7, 1, 1, 5, 5, 1, 1, 7,  //
                                       7, 1, 1, 1, 1, 0, 1, 7,  //
                                       7, 1, 1, 1, 1, 1, 4, 7,  //
                                       7, 7, 7, 7, 7, 7, 7, 7,  //
                                   });
    m[4][5] = nan;
    m[2][6] = nan;
    m[1][5] = 4;
    GradientOperator<T>::hysteresisThresholding(m, 3, 8);
    const PixelMatrix<T> expected = matrixOf<T>(7, 8,
                                                {
                                                    7, 7, 7, 7, 7, 7, 7, 7,  //
                                                    7, 1, 0, 0, 0, 0, 0, 7,  //
                                                    7, 0, 1, 0, 0, 0, 0, 7,  //
                                                    7, 0, 0, 1, 1, 0, 0, 7,  //
                                                    7, 0, 0, 0, 0, 1, 0, 7,  //
                                                    7, 0, 0, 0, 0, 0, 1, 7,  //
                                                    7, 7, 7, 7, 7, 7, 7, 7,  //
                                                });
    expectSameMatrix(m, expected);
}

// Hysteresis by the rule: the interior classified position by position, then every
// candidate 8-connected to a strong value through candidates set to 1 by a flood
// from the strong values, the other candidates to 0. The border is left alone.
template <class T>
PixelMatrix<T> plainHysteresis(PixelMatrix<T> m, T low, T high)
{
    const int R = m.getSize1(), C = m.getSize2();
    if (R <= 2 || C <= 2) return m;
    std::vector<std::pair<int, int>> stack;
    for (int i = 1; i < R - 1; ++i)
        for (int j = 1; j < C - 1; ++j) {
            if (m[i][j] < low)
                m[i][j] = 0;
            else if (m[i][j] >= high)
                m[i][j] = 1, stack.emplace_back(i, j);
            else
                m[i][j] = -1;
        }
    while (!stack.empty()) {
        const auto [i, j] = stack.back();
        stack.pop_back();
        for (int a = std::max(1, i - 1); a <= std::min(R - 2, i + 1); ++a)
            for (int b = std::max(1, j - 1); b <= std::min(C - 2, j + 1); ++b)
                if (m[a][b] < 0) m[a][b] = 1, stack.emplace_back(a, b);
    }
    for (int i = 1; i < R - 1; ++i)
        for (int j = 1; j < C - 1; ++j)
            if (m[i][j] < 0) m[i][j] = 0;
    return m;
}

TYPED_TEST(GradientOperatorTyped, HysteresisFollowsTheRuleBitForBit)
{
    using T = TypeParam;
    std::mt19937 g(41);
    // Long quiet runs below low with scattered candidates and strong values, signed
    // zeros, infinities and NaN; rows shorter and longer than a run.
    const std::vector<T> special{T(0), -T(0), std::numeric_limits<T>::infinity(), std::numeric_limits<T>::quiet_NaN(),
                                 T(3), T(7), T(2.5)};
    const int sizes[][2] = {{40, 70}, {5, 17}, {3, 19}, {9, 4}};
    for (const auto& sz : sizes)
        for (const int every : {3, 40}) {
            PixelMatrix<T> m = sprinkledReals<T>(sz[0], sz[1], every, special, g);
            for (int i = 0; i < sz[0]; ++i)
                for (int j = 0; j < sz[1]; ++j) m[i][j] = std::abs(m[i][j]);
            const PixelMatrix<T> expected = plainHysteresis(m, T(2.5), T(7));
            GradientOperator<T>::hysteresisThresholding(m, T(2.5), T(7));
            expectSameBits(m, expected, std::to_string(sz[0]) + "x" + std::to_string(sz[1]));
        }
}

TYPED_TEST(GradientOperatorTyped, HysteresisEdgeCases)
{
    using T = TypeParam;
    // low > high: no candidates; below low 0, the rest 1.
    PixelMatrix<T> m = matrixOf<T>(3, 4, {9, 9, 9, 9, 9, 2, 5, 9, 9, 9, 9, 9});
    GradientOperator<T>::hysteresisThresholding(m, 4, 1);
    expectSameMatrix(m, matrixOf<T>(3, 4, {9, 9, 9, 9, 9, 0, 1, 9, 9, 9, 9, 9}), "low > high");
    // Two rows or two columns: nothing changes.
    for (const auto& sz : {std::pair{2, 5}, std::pair{5, 2}}) {
        PixelMatrix<T> small = filled<T>(sz.first, sz.second, T(5)), before = small;
        GradientOperator<T>::hysteresisThresholding(small, 1, 3);
        expectSameMatrix(small, before, "thin matrix");
    }
    // A negative border value beside a strong one is not grown into.
    PixelMatrix<T> b = matrixOf<T>(3, 3, {-1, -2, -3, -4, 9, -5, -6, -7, -8});
    GradientOperator<T>::hysteresisThresholding(b, 1, 5);
    expectSameMatrix(b, matrixOf<T>(3, 3, {-1, -2, -3, -4, 1, -5, -6, -7, -8}), "negative border");
}

}  // namespace gradientoperator_test
