/*
 * Checks the isotropy index at two levels: directly from moment sums, and through whole volumes
 * given to apply and slowApply. Expected values are either worked out from the variances of small
 * neighbourhoods or taken from the slow routine, which serves as the reference for the fast one.
 * The filter overwrites its argument, so tests that still need the input work on a copy. The last
 * test follows the lines that monitors receive, including those of a canceled run.
 */
#include <cmath>
#include <random>

#include <gtest/gtest.h>

#include "foundation/exception.h"
#include "imaging/isotropyfilter.h"
#include "imaging/voxelmatrix.h"
#include "linalg/vorlavector.h"
#include "tests/common/errors.h"
#include "tests/foundation/progressrecorder.h"
#include "tests/imaging/filtertesting.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace isotropyfilter_test {

namespace {

// Absolute error allowed on an index, whose expected values here lie between 0 and 1. Comparisons
// of two computed results use wider bounds, because both sides carry rounding.
template <class T>
double tolerance()
{
    return std::is_same_v<T, float> ? 2e-4 : 1e-9;
}

// The ten moments of a covariance matrix for unit mass and zero means.
template <class T>
T type1Of(const IsotropyFilter<T>& f, double vii, double vjj, double vkk, double cij, double cik, double cjk, bool slow)
{
    // With mass 1 and zero first moments the second moments are the covariances themselves, so a
    // test can write its matrix directly: diagonal first, then ij, ik, jk.
    const T n = 1;
    return slow ? f.slowIsotropyIndex(n, 0, 0, 0, T(vii), T(vjj), T(vkk), T(cij), T(cik), T(cjk))
                : f.isotropyIndexType1(n, 0, 0, 0, T(vii), T(vjj), T(vkk), T(cij), T(cik), T(cjk));
}

}  // namespace

template <class T>
class IsotropyFilterTyped : public testing::Test
{
};
TYPED_TEST_SUITE(IsotropyFilterTyped, RealElementTypes);

TYPED_TEST(IsotropyFilterTyped, ToleranceFollowsTheUnsignedHalfSize)
{
    using T = TypeParam;
    IsotropyFilter<T> f;
    // Half size 1 gives a window side of 2 * 1 + 1 = 3, and the tolerance grows with the window's
    // volume. After setHalfSize(2u) the side is 5.
    EXPECT_EQ(f.getEpsilon(), Vector<T>::epsilon() * T(3) * T(3) * T(3));
    EXPECT_EQ(f.getAnalysis(), IsotropyType2);
    f.setHalfSize(2u);
    EXPECT_EQ(f.getEpsilon(), Vector<T>::epsilon() * T(5) * T(5) * T(5));
    // The qualified call reaches the base setter, which changes the half size alone: the tolerance
    // stays at its value for side 5.
    f.NeighbourhoodFilter::setHalfSize(3);
    EXPECT_EQ(f.getHalfSize(), 3);
    EXPECT_EQ(f.getEpsilon(), Vector<T>::epsilon() * T(5) * T(5) * T(5));
    expectError<ProgramError>([&] { f.setBallMode(true); }, "void NeighbourhoodFilter::setBallMode(const bool)",
                              "This filter does not accept ball mode");
}

TYPED_TEST(IsotropyFilterTyped, RepeatedEigenvaluesOfEitherOrder)
{
    using T = TypeParam;
    IsotropyFilter<T> f;
    const double tol = tolerance<T>();
    // Eigenvalues 1, 1, 4 and 1, 4, 4, axis-aligned and rotated about the slice axis.
    EXPECT_NEAR(double(type1Of(f, 1, 1, 4, 0, 0, 0, false)), 0.25, tol);
    EXPECT_NEAR(double(type1Of(f, 4, 1, 4, 0, 0, 0, false)), 0.25, tol);
    // The in-plane block has eigenvalues 2.5 + 1.5 = 4 and 2.5 - 1.5 = 1 for either sign of cij.
    // Adding vkk gives 1, 1, 4 here and 1, 4, 4 on the next line; smallest over largest is 0.25 in
    // both.
    EXPECT_NEAR(double(type1Of(f, 2.5, 2.5, 1, 1.5, 0, 0, false)), 0.25, tol);
    EXPECT_NEAR(double(type1Of(f, 2.5, 2.5, 4, -1.5, 0, 0, false)), 0.25, tol);
    EXPECT_NEAR(double(type1Of(f, 2.5, 2.5, 1, 1.5, 0, 0, true)), 0.25, tol);
    EXPECT_NEAR(double(type1Of(f, 2, 2, 2, 0, 0, 0, false)), 1.0, tol);
    EXPECT_NEAR(double(type1Of(f, 1, 2, 3, 0, 0, 0, false)), 1.0 / 3.0, tol);
}

TYPED_TEST(IsotropyFilterTyped, TypeOneAgreesWithTheEigenvalueRoutine)
{
    using T = TypeParam;
    IsotropyFilter<T> f;
    std::mt19937 g(31);
    std::uniform_real_distribution<double> d(-1, 1);
    for (int trial = 0; trial < 200; ++trial) {
        // A random symmetric positive definite matrix 10 (A A^t + 0.1 I): large enough
        // that the discriminant of distinct eigenvalues stays clear of the tolerance.
        double a[3][3], m[3][3];
        for (auto& row : a)
            for (double& x : row) x = d(g);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                m[i][j] = i == j ? 0.1 : 0.0;
                for (int k = 0; k < 3; ++k) m[i][j] += a[i][k] * a[j][k];
                m[i][j] *= 10;
            }
        const T fast = type1Of(f, m[0][0], m[1][1], m[2][2], m[0][1], m[0][2], m[1][2], false);
        const T slow = type1Of(f, m[0][0], m[1][1], m[2][2], m[0][1], m[0][2], m[1][2], true);
        ASSERT_NEAR(double(fast), double(slow), (std::is_same_v<T, float> ? 2e-3 : 1e-7)) << trial;
    }
}

TYPED_TEST(IsotropyFilterTyped, ConstantVolume)
{
    using T = TypeParam;
    const double tol = tolerance<T>();
    VoxelMatrix<T> v(5, 5, 5);
    v.fill(T(1));
    IsotropyFilter<T> f;
    VoxelMatrix<T> a = v;
    f.apply(a);
    EXPECT_NEAR(double(a(2, 2, 2)), 1.0, tol);
    EXPECT_NEAR(double(a(0, 0, 0)), 1.0, tol);
    // Windows are clipped at the border, so i takes two positions with variance 1/4, while j and k
    // take three with variance 2/3. The product is 1/9, the sum 19/12, and the index is 27 *
    // product / sum^3. The next line has two clipped directions: 27 * (1/24) / (7/6)^3 = 243/343.
    EXPECT_NEAR(double(a(0, 2, 2)), 27.0 * (1.0 / 9.0) / std::pow(19.0 / 12.0, 3), tol);
    EXPECT_NEAR(double(a(0, 0, 2)), 243.0 / 343.0, tol);
    f.setAnalysis(IsotropyType1);
    VoxelMatrix<T> b = v;
    f.apply(b);
    EXPECT_NEAR(double(b(2, 2, 2)), 1.0, tol);
    EXPECT_NEAR(double(b(4, 4, 4)), 1.0, tol);
    // Type 1 is the smallest variance over the largest: (1/4) / (2/3) = 0.375.
    EXPECT_NEAR(double(b(2, 4, 2)), 0.375, tol);
    f.setAnalysis(static_cast<IsotropyAnalysis>(5));
    VoxelMatrix<T> c = v;
    f.apply(c);
    EXPECT_EQ(c(2, 2, 2), T(0));
}

TYPED_TEST(IsotropyFilterTyped, RunningSumsAgreeWithTheDirectForm)
{
    using T = TypeParam;
    std::mt19937 g(13);
    // Three sizes and the half size. In the third row a window of side 7 covers a volume of 2 x 3
    // x 1, so it is clipped on both sides at once.
    const int cases[][4] = {{9, 8, 7, 1}, {6, 7, 5, 2}, {2, 3, 1, 3}, {1, 1, 1, 2}, {12, 2, 3, 4}};
    for (const auto& c : cases) {
        VoxelMatrix<T> v = randomVoxels<T>(c[0], c[1], c[2], 0, 9, g);
        for (int k = 0; k < c[2]; ++k)
            for (int i = 0; i < c[0]; ++i)
                for (int j = 0; j < c[1]; ++j)
                    if ((i + j + k) % 3 == 0) v(i, j, k) = T(0);
        for (IsotropyAnalysis type : {IsotropyType1, IsotropyType2}) {
            IsotropyFilter<T> f;
            f.setHalfSize(static_cast<unsigned int>(c[3]));
            f.setAnalysis(type);
            VoxelMatrix<T> fast = v, slow = v;
            f.apply(fast);
            f.slowApply(slow);
            for (int k = 0; k < c[2]; ++k)
                for (int i = 0; i < c[0]; ++i)
                    for (int j = 0; j < c[1]; ++j) {
                        // The two forms agree only where the input is nonzero, hence the split.
                        if (v(i, j, k) == T(0))
                            ASSERT_EQ(fast(i, j, k), T(0));
                        else
                            ASSERT_NEAR(double(fast(i, j, k)), double(slow(i, j, k)), 50 * tolerance<T>())
                                << i << ", " << j << ", " << k;
                    }
        }
    }
}

TYPED_TEST(IsotropyFilterTyped, DegenerateNeighbourhoods)
{
    using T = TypeParam;
    IsotropyFilter<T> f;
    VoxelMatrix<T> v(5, 5, 5);
    v.setZeros();
    v(2, 2, 2) = T(3);
    VoxelMatrix<T> a = v;
    f.apply(a);
    // The only mass sits at one point, so the covariances are all 0 and the index is 0 rather than
    // the quotient 0 / 0.
    EXPECT_EQ(a(2, 2, 2), T(0));
    EXPECT_EQ(a(2, 2, 3), T(0));
    const T n = 3;
    // For a point mass the fast routine reports full isotropy and the eigenvalue routine reports
    // 0, so the two are not interchangeable on such input.
    EXPECT_EQ(f.isotropyIndexType1(n, 0, 0, 0, 0, 0, 0, 0, 0, 0), T(1));
    EXPECT_EQ(f.slowIsotropyIndex(n, 0, 0, 0, 0, 0, 0, 0, 0, 0), T(0));
    // A single slice spreads in no depth: type 2 is 0 everywhere.
    VoxelMatrix<T> flat(4, 4, 1);
    flat.fill(T(1));
    f.apply(flat);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_EQ(flat(i, j, 0), T(0));
    // slowApply writes an index at zero voxels too.
    VoxelMatrix<T> ones(3, 3, 3);
    ones.fill(T(1));
    ones(1, 1, 1) = T(0);
    VoxelMatrix<T> s = ones;
    f.slowApply(s);
    // The 26 neighbours lie symmetrically about the empty centre, so the three variances are equal
    // and the index is close to 1.
    EXPECT_GT(double(s(1, 1, 1)), 0.5);
    f.apply(ones);
    EXPECT_EQ(ones(1, 1, 1), T(0));
}

TYPED_TEST(IsotropyFilterTyped, ProgressAndCancel)
{
    using T = TypeParam;
    IsotropyFilter<T> f;
    ProgressRecorder rec;
    f.addMonitor(rec);
    VoxelMatrix<T> v(4, 3, 2);
    v.fill(T(1));
    VoxelMatrix<T> a = v;
    f.apply(a);
    // A start, six steps and a finish make eight lines; the slow form below takes eight steps and
    // so gives ten lines.
    ASSERT_EQ(rec.lines.size(), 8u);
    EXPECT_EQ(rec.lines[1], "progressed 1/6");
    EXPECT_EQ(rec.lines[6], "progressed 6/6");
    rec.lines.clear();
    f.slowApply(a);
    ASSERT_EQ(rec.lines.size(), 10u);
    EXPECT_EQ(rec.lines[8], "progressed 8/8");
    rec.lines.clear();
    // With half size 0, apply returns without reporting even a start.
    f.setHalfSize(0u);
    f.apply(a);
    EXPECT_TRUE(rec.lines.empty());

    f.setHalfSize(1u);
    CancelingMonitor stop;
    f.addMonitor(stop);
    VoxelMatrix<T> b = v;
    f.apply(b);
    // The run stops after its first step with no finish line, and the volume still holds its
    // input: a canceled apply leaves no partial result.
    EXPECT_EQ(rec.lines, (std::vector<std::string>{"started ", "progressed 1/6"}));
    expectSameVolume(b, v);
    // The flag stays until reset.
    f.removeMonitor(stop);
    rec.lines.clear();
    f.slowApply(b);
    EXPECT_EQ(rec.lines, (std::vector<std::string>{"started ", "progressed 1/8"}));
    f.reset();
    f.apply(b);
    EXPECT_EQ(rec.lines.back(), "finished ");
}

}  // namespace isotropyfilter_test
