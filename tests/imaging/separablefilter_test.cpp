/*
 * Checks the separable filter against a plain reference that convolves one line at a time, and
 * against small cases worked out by hand. The reference filters rows, then columns, then depth,
 * and the filter's results are compared with it on random data, including images smaller than the
 * kernels. The other tests cover the zero borders, the scaling factor, the masked path with its
 * own border rule, progress counts, refused kernels and masks, and the size and weights of the
 * Gaussian kernels. Typed tests run once for each type in RealElementTypes, so literals are
 * written as double and cast to T.
 */
#include <cmath>
#include <random>

#include <gtest/gtest.h>

#include "foundation/exception.h"
#include "imaging/gaussianfilter.h"
#include "imaging/pixelmatrix.h"
#include "imaging/separablefilter.h"
#include "imaging/voxelmatrix.h"
#include "linalg/vorlamatrix.h"
#include "tests/common/errors.h"
#include "tests/foundation/progressrecorder.h"
#include "tests/imaging/filtertesting.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace separablefilter_test {

namespace {

template <class T>
Vector<T> vec(std::initializer_list<double> xs)
{
    Vector<T> v(static_cast<unsigned int>(xs.size()));
    int i = 0;
    for (double x : xs) v[i++] = static_cast<T>(x);
    return v;
}

// The passes as the vector convolution of every line, rows then columns.
template <class T>
void referenceSlice(PixelMatrix<T>& m, const Vector<T>& k1, const Vector<T>& k2)
{
    // The second kernel runs along the rows and the first down the columns. The order is part of
    // the expected result, since columns before rows could round differently in floating point.
    for (int r = 0; r < m.getSize1(); ++r) m.setRow(r, m[r].conv(k2));
    for (int c = 0; c < m.getSize2(); ++c) m.setColumn(c, m.getColumn(c).conv(k1));
}

template <class T>
void referenceVolume(VoxelMatrix<T>& v, const Vector<T>& k1, const Vector<T>& k2, const Vector<T>& k3)
{
    // Each slice is finished before the depth pass reads it, so k3 works on values already
    // filtered by k2 and k1.
    for (int k = 0; k < v.getSize3(); ++k) referenceSlice(v[k], k1, k2);
    Vector<T> line(static_cast<unsigned int>(v.getSize3()));
    for (int i = 0; i < v.getSize1(); ++i)
        for (int j = 0; j < v.getSize2(); ++j) {
            // A depth line crosses the slices, so it is gathered into a vector first and written
            // back only once its convolution is complete.
            for (int k = 0; k < v.getSize3(); ++k) line[k] = v(i, j, k);
            const Vector<T> y = line.conv(k3);
            for (int k = 0; k < v.getSize3(); ++k) v(i, j, k) = y[k];
        }
}

template <class T>
PixelMatrix<T> rowOf(std::initializer_list<double> xs)
{
    PixelMatrix<T> m(1, static_cast<int>(xs.size()));
    int j = 0;
    for (double x : xs) m[0][j++] = static_cast<T>(x);
    return m;
}

}  // namespace

template <class T>
class SeparableFilterTyped : public testing::Test
{
};
TYPED_TEST_SUITE(SeparableFilterTyped, RealElementTypes);

TYPED_TEST(SeparableFilterTyped, MatchesTheVectorConvolutionBitForBit)
{
    using T = TypeParam;
    std::mt19937 g(7);
    SeparableFilter<T> f;
    // Neither kernel is symmetric, so a filter that skipped the flip or swapped the axes would
    // give other values. k1 reaches 3 elements to each side: with 7 rows it fits inside the image
    // at one row, with 6 rows at none.
    const Vector<T> k1 = vec<T>({0.1, -0.7, 0.25, 0.5, 0.3, 0.05, 0.9});
    const Vector<T> k2 = vec<T>({0.2, 0.45, -0.3});
    f.setKernel1(k1);
    f.setKernel2(k2);
    // Sizes with and without interior, down to lines shorter than the kernels.
    const int sizes[][2] = {{40, 37}, {6, 9}, {3, 2}, {1, 1}, {7, 1}, {2, 50}};
    for (const auto& s : sizes) {
        const VoxelMatrix<T> v = randomReals<T>(s[0], s[1], 1, g);
        PixelMatrix<T> a = v[0], b = v[0];
        f.apply(a);
        referenceSlice(b, k1, k2);
        expectSameMatrix(a, b, "size " + std::to_string(s[0]) + " x " + std::to_string(s[1]));
    }
}

TYPED_TEST(SeparableFilterTyped, VolumesMatchTheVectorConvolutionIncludingThinOnes)
{
    using T = TypeParam;
    std::mt19937 g(11);
    GaussianFilter<T> f(T(3.5));  // h = 7
    const Vector<T>& k = f.getKernel1();
    ASSERT_EQ(k.getSize(), 15);
    // The whole kernel of 15 fits only on lines of at least 15 elements. The first volume has such
    // lines on every axis, the third only down its 30 rows, the others nowhere.
    const int sizes[][3] = {{20, 18, 17}, {9, 11, 2}, {30, 4, 3}, {1, 1, 1}};
    for (const auto& s : sizes) {
        VoxelMatrix<T> a = randomReals<T>(s[0], s[1], s[2], g);
        VoxelMatrix<T> b = a;
        f.apply(a);
        referenceVolume(b, k, k, k);
        expectSameVolume(a, b);
    }
}

TYPED_TEST(SeparableFilterTyped, BordersFactorsAndFlippedKernels)
{
    using T = TypeParam;
    SeparableFilter<T> f;
    // A one-element kernel of 1 leaves the column pass without effect, so the row pass is seen
    // alone.
    f.setKernel1(vec<T>({1}));
    f.setKernel2(vec<T>({1, 2, 1}));
    f.setDivideBy(T(4));
    // Positions outside the row count as zero: the ends give (2 * 4 + 4) / 4 = 3, the inner
    // elements (4 + 8 + 4) / 4 = 4.
    PixelMatrix<T> m = rowOf<T>({4, 4, 4, 4, 4});
    f.apply(m);
    expectSameMatrix(m, rowOf<T>({3, 4, 4, 4, 3}));
    f.setDivideBy(T(4));
    // The later setting replaces the earlier one. The raw sums 3, 4, 3 become 6, 8, 6; with the
    // division still in force they would be 1.5, 2, 1.5.
    f.setMultiplyBy(T(2));
    m = rowOf<T>({1, 1, 1});
    f.apply(m);
    expectSameMatrix(m, rowOf<T>({6, 8, 6}));

    SeparableFilter<T> shift;
    shift.setKernel1(vec<T>({1}));
    // Convolution flips the kernel, so a weight after the centre picks the element before each
    // position: the row moves right and a 0 enters on the left. The mirrored kernel below moves it
    // left.
    shift.setKernel2(vec<T>({0, 0, 1}));
    m = rowOf<T>({1, 2, 3, 4});
    shift.apply(m);
    expectSameMatrix(m, rowOf<T>({0, 1, 2, 3}));
    shift.setKernel2(vec<T>({1, 0, 0}));
    m = rowOf<T>({1, 2, 3, 4});
    shift.apply(m);
    expectSameMatrix(m, rowOf<T>({2, 3, 4, 0}));

    const Matrix<T> k2d = f.kernel2D();
    ASSERT_EQ(k2d.getSize1(), 1);
    ASSERT_EQ(k2d.getSize2(), 3);
    // The entry is k1[0] * k2[1] = 1 * 2. The factor of 2 still set on f is not part of this
    // matrix, or the entry would be 4.
    EXPECT_EQ(k2d(0, 1), T(2));
}

TYPED_TEST(SeparableFilterTyped, MaskedPasses)
{
    using T = TypeParam;
    SeparableFilter<T> f;
    f.setKernel1(vec<T>({1}));
    f.setKernel2(vec<T>({0, 0, 1}));
    f.setDivideBy(T(4));  // ignored on the masked path
    PixelMatrix<T> m = rowOf<T>({1, 2, 3, 4});
    const PixelMatrix<T> ones = rowOf<T>({1, 1, 1, 1});
    f.setMask(ones);
    f.apply(m);
    // At index 0 the only weight falls on index -1, outside the row, and the value at the mirrored
    // index 1 is taken: 2, where the plain path gives 0.
    expectSameMatrix(m, rowOf<T>({2, 1, 2, 3}));

    const PixelMatrix<T> zeros = rowOf<T>({0, 0, 0, 0});
    // Positions with a zero mask keep their value; they are not cleared.
    f.setMask(zeros);
    m = rowOf<T>({1, 2, 3, 4});
    f.apply(m);
    expectSameMatrix(m, rowOf<T>({1, 2, 3, 4}));

    // An isolated usable position gets w[h] squared with the same kernel on both axes.
    SeparableFilter<T> s;
    s.setKernel1(vec<T>({0.25, 0.5, 0.25}));
    s.setKernel2(vec<T>({0.25, 0.5, 0.25}));
    PixelMatrix<T> x = filled<T>(3, 3, T(8));
    PixelMatrix<T> mask = filled<T>(3, 3, T(0));
    mask[1][1] = T(1);
    s.setMask(mask);
    s.apply(x);
    // The weights of masked neighbours are not handed to the centre: the row pass gives 0.5 * 8 =
    // 4 and the column pass 0.5 * 4 = 2.
    EXPECT_EQ(x[1][1], T(2));
    EXPECT_EQ(x[0][0], T(8));

    // A mask of other sizes is refused before anything changes.
    const PixelMatrix<T> small = filled<T>(2, 3, T(1));
    // The mask's rows have the right length, but its columns hold 2 elements against the image's
    // 3.
    s.setMask(small);
    x = filled<T>(3, 3, T(8));
    expectError<SizeError>([&] { s.apply(x); }, "Vector<T> Vector<T>::corr(const Vector&, const Vector&) const",
                           "The mask is not the same length as this vector");
    EXPECT_EQ(x[2][2], T(8));
    s.MaskPixelMatrixProcessing<T>::unsetMask();
}

TYPED_TEST(SeparableFilterTyped, MaskedVolumeAndMaskIndependence)
{
    using T = TypeParam;
    std::mt19937 g(3);
    GaussianFilter<T> f(T(1));
    // A mask set everywhere keeps a constant volume constant, ends included.
    VoxelMatrix<T> v(6, 5, 4), q(6, 5, 4);
    v.fill(T(2));
    q.fill(T(1));
    f.setMask(q);
    ProgressRecorder rec;
    f.addMonitor(rec);
    f.apply(v);
    // The masked volume path sends no notifications, even with a monitor attached.
    EXPECT_TRUE(rec.lines.empty());
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i < 6; ++i)
            for (int j = 0; j < 5; ++j) EXPECT_NEAR(double(v(i, j, k)), 2.0, 1e-5);
    // The voxel mask does not reach the pixel path.
    PixelMatrix<T> m = filled<T>(5, 5, T(1));
    f.apply(m);
    // With zero borders the corner is about 0.70131 squared, or 0.49; a mask in force would have
    // kept it at 1.
    EXPECT_LT(double(m[0][0]), 0.6);
    VoxelMatrix<T> wrong(6, 5, 3);
    wrong.fill(T(1));
    f.setMask(wrong);
    expectError<SizeError>([&] { f.apply(v); }, "Vector<T> Vector<T>::corr(const Vector&, const Vector&) const",
                           "The mask is not the same length as this vector");
}

TYPED_TEST(SeparableFilterTyped, VolumeProgress)
{
    using T = TypeParam;
    SeparableFilter<T> f;
    f.setKernel1(vec<T>({1, 1, 1}));
    f.setKernel2(vec<T>({1}));
    f.setKernel3(vec<T>({1, 1, 1}));
    ProgressRecorder rec;
    f.addMonitor(rec);
    VoxelMatrix<T> v(4, 3, 2);  // R = 4, C = 3, S = 2: total 4 * 5 + 3 * 2 = 26
    v.fill(T(1));
    f.apply(v);
    // Each slice counts its rows plus columns, 4 + 3 = 7. The depth pass then adds 3 for each of
    // the 4 rows, so 14 + 12 = 26.
    const std::vector<std::string> expected = {"started ",          "progressed 7/26",  "progressed 14/26",
                                               "progressed 17/26", "progressed 20/26", "progressed 23/26",
                                               "progressed 26/26", "finished "};
    EXPECT_EQ(rec.lines, expected);
    // Column sums over 3 rows at row 0 (2 rows exist), depth sums over both slices.
    EXPECT_EQ(v(0, 0, 0), T(4));
    EXPECT_EQ(v(1, 0, 1), T(6));
}

TYPED_TEST(SeparableFilterTyped, KernelsWithoutCentreAreRefused)
{
    using T = TypeParam;
    SeparableFilter<T> f;
    PixelMatrix<T> m = filled<T>(2, 2, T(1));
    // A filter whose kernels were never set is refused in the same way as one with a kernel of
    // even length.
    expectError<SizeError>([&] { f.apply(m); }, "void SeparableFilterBase<T>::apply(PixelMatrix<T>&)",
                           "The kernel must have an odd number of elements");
    f.setKernel1(vec<T>({1}));
    f.setKernel2(vec<T>({1, 1}));
    expectError<SizeError>([&] { f.apply(m); }, "void SeparableFilterBase<T>::apply(PixelMatrix<T>&)",
                           "The kernel must have an odd number of elements");
    EXPECT_EQ(m[0][0], T(1));
}

TYPED_TEST(SeparableFilterTyped, GaussianKernels)
{
    using T = TypeParam;
    const double tol = std::is_same_v<T, float> ? 1e-6 : 1e-12;
    GaussianFilter<T> f(T(0.5));
    ASSERT_EQ(f.getKernel1().getSize(), 3);
    // Closed form: exp(-k^2 / (2 sigma^2)) over the sum of the truncated weights.
    auto weight = [](double sigma, int k, int h) {
        // The sum starts with the centre weight, exp(0) = 1, and the loop adds each outer weight
        // twice, once for each side.
        double s = 1;
        for (int m = 1; m <= h; ++m) s += 2 * std::exp(-m * m / (2 * sigma * sigma));
        return std::exp(-k * k / (2 * sigma * sigma)) / s;
    };
    for (int k = -1; k <= 1; ++k) EXPECT_NEAR(double(f.getKernel2()[k + 1]), weight(0.5, k, 1), tol);
    EXPECT_NEAR(double(f.getKernel3()[1]), 0.78699, 1e-5);
    f.setSigma(T(1));
    ASSERT_EQ(f.getKernel1().getSize(), 5);
    for (int k = -2; k <= 2; ++k) EXPECT_NEAR(double(f.getKernel3()[k + 2]), weight(1, k, 2), tol);
    EXPECT_NEAR(double(f.getKernel1()[2]), 0.40262, 1e-5);
    // The sizes checked in this test agree with 2 * ceil(2 * sigma) + 1: 1.25 and 1.5 both give 7,
    // and 1.51 steps up to 9.
    f.setSigma(T(1.25));
    EXPECT_EQ(f.getKernel1().getSize(), 7);
    f.setSigma(T(1.5));
    EXPECT_EQ(f.getKernel2().getSize(), 7);
    f.setSigma(T(1.51));
    EXPECT_EQ(f.getKernel3().getSize(), 9);
    f.setSigma(T(0));
    EXPECT_EQ(f.getKernel1().getSize(), 1);
    EXPECT_EQ(f.getKernel1()[0], T(1));
    f.setSigma(T(-0.25));
    EXPECT_EQ(f.getKernel1().getSize(), 1);
    expectError<ValueError>([&] { f.setSigma(T(-0.5)); }, "void GaussianFilter<T>::setSigma(T)",
                            "The standard deviation must be greater than -0.5 and give a kernel that fits in memory");
    // A refused value leaves the previous sigma in place.
    EXPECT_EQ(f.getSigma(), T(-0.25));
    expectError<ValueError>([&] { f.setSigma(T(NAN)); }, "void GaussianFilter<T>::setSigma(T)",
                            "The standard deviation must be greater than -0.5 and give a kernel that fits in memory");
}

TYPED_TEST(SeparableFilterTyped, GaussianImpulseAndBorders)
{
    using T = TypeParam;
    GaussianFilter<T> f(T(1));
    PixelMatrix<T> m = filled<T>(9, 9, T(0));
    m[4][4] = T(1);
    f.apply(m);
    const Matrix<T> k = f.kernel2D();
    for (int i = 0; i < 9; ++i)
        for (int j = 0; j < 9; ++j) {
            // The impulse at (4, 4) reproduces the 5 x 5 kernel around itself, so image position
            // (2, 2) corresponds to kernel entry (0, 0).
            const bool inside = std::abs(i - 4) <= 2 && std::abs(j - 4) <= 2;
            EXPECT_NEAR(double(m[i][j]), inside ? double(k(i - 2, j - 2)) : 0.0, 1e-7);
        }
    // Along one axis only (a one-row matrix would also be scaled by the column pass).
    SeparableFilter<T> along;
    along.setKernel1(vec<T>({1}));
    along.setKernel2(f.getKernel2());
    PixelMatrix<T> row = filled<T>(1, 8, T(1));
    along.apply(row);
    // At the end of the row the weights 0.40262, 0.24420 and 0.05449 remain, 0.70131 in all. One
    // element further in, only the outermost is lost: 1 - 0.05449 = 0.94551.
    EXPECT_NEAR(double(row[0][0]), 0.70131, 1e-5);
    EXPECT_NEAR(double(row[0][1]), 0.94551, 1e-5);
    EXPECT_NEAR(double(row[0][3]), 1.0, 1e-6);
    EXPECT_NEAR(double(row[0][7]), 0.70131, 1e-5);
    // A constant step: far from the edge the level on each side is kept.
    PixelMatrix<T> step(1, 20);
    for (int j = 0; j < 20; ++j) step[0][j] = T(j < 10 ? 0 : 1);
    along.apply(step);
    EXPECT_NEAR(double(step[0][5]), 0.0, 1e-12);
    EXPECT_NEAR(double(step[0][14]), 1.0, 1e-6);
    EXPECT_NEAR(double(step[0][9] + step[0][10]), 1.0, 1e-6);  // symmetric about the step
}

}  // namespace separablefilter_test
