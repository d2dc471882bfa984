/*
 * Checks what voxel volumes compute in memory: projections across the slices, ranges, histograms,
 * block copy and paste, flattening and conversion between element types. The typed tests run one
 * body for all nine element types, so their values are small non-negative integers that each type
 * holds exactly. Cases that depend on wrapping, NaN or fractions are plain tests with a fixed
 * type. Many expected values follow from rampVolume, where element (i, j, k) is i + 2 j + 4 k.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "foundation/exception.h"
#include "tests/common/errors.h"
#include "tests/common/vectors.h"
#include "tests/imaging/voxeltypes.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace voxelmatrixstatistics_test {

namespace {

template <class T>
class VoxelStatisticsTyped : public testing::Test
{
};
TYPED_TEST_SUITE(VoxelStatisticsTyped, VoxelElementTypes);

}  // namespace

TYPED_TEST(VoxelStatisticsTyped, ProjectionsAndRange)
{
    using T = TypeParam;
    // Slice 0: 1 5 / 3 2; slice 1: 4 0 / 3 6; slice 2: 2 7 / 1 1.
    VoxelMatrix<T> v(2, 2, 3);
    const int values[3][2][2] = {{{1, 5}, {3, 2}}, {{4, 0}, {3, 6}}, {{2, 7}, {1, 1}}};
    for (int k = 0; k < 3; ++k)
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 2; ++j) v(i, j, k) = static_cast<T>(values[k][i][j]);
    // Only slice 0 gets a width of its own, so the check on the sum's calibration below shows that
    // a projection does not inherit it.
    v[0].setPixelCalibration([] {
        PixelCalibration c;
        c.setPixelWidth(5);
        return c;
    }());

    const PixelMatrix<T> mn = v.min(), mx = v.max(), sm = v.sum();
    // Position (0, 1), for example, sees 5, 0 and 7 across the slices: minimum 0, maximum 7, sum
    // 12.
    const int eMin[2][2] = {{1, 0}, {1, 1}}, eMax[2][2] = {{4, 7}, {3, 6}}, eSum[2][2] = {{7, 12}, {7, 9}};
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) {
            EXPECT_EQ(mn[i][j], static_cast<T>(eMin[i][j]));
            EXPECT_EQ(mx[i][j], static_cast<T>(eMax[i][j]));
            EXPECT_EQ(sm[i][j], static_cast<T>(eSum[i][j]));
        }
    EXPECT_EQ(sm.getPixelCalibration(), PixelCalibration());
    // Slice 1 holds both a smaller minimum and slice 2 a larger maximum.
    EXPECT_EQ(v.range(), vectorOf<T>({0, 7}));

    const VoxelMatrix<T> one = rampVolume<T>(1, 1, 1);
    EXPECT_EQ(one.sum()[0][0], T(0));
    EXPECT_EQ(one.range(), vectorOf<T>({0, 0}));
}

TYPED_TEST(VoxelStatisticsTyped, EmptyVolumesRefuseProjectionsButCountNothing)
{
    using T = TypeParam;
    // The default volume, then one with a zero in each dimension in turn.
    for (const VoxelMatrix<T>& e : {VoxelMatrix<T>(), VoxelMatrix<T>(0, 2, 2), VoxelMatrix<T>(2, 0, 2),
                                    VoxelMatrix<T>(2, 2, 0)}) {
        expectError<SizeError>([&] { e.min(); }, "PixelMatrix<T> VoxelMatrix<T>::min() const", "This matrix is empty");
        expectError<SizeError>([&] { e.max(); }, "PixelMatrix<T> VoxelMatrix<T>::max() const", "This matrix is empty");
        expectError<SizeError>([&] { e.sum(); }, "PixelMatrix<T> VoxelMatrix<T>::sum() const", "This matrix is empty");
        // The text for range ends with a full stop, unlike that of the projections, and is
        // compared exactly.
        expectError<SizeError>([&] { e.range(); }, "Vector<T> VoxelMatrix<T>::range() const",
                               "This matrix is empty.");
        // A histogram of nothing is no error: it has the requested number of bins, all zero.
        EXPECT_EQ(e.histogram(T(0), T(1), 3u), vectorOf<unsigned int>({0, 0, 0}));
    }
}

TEST(VoxelStatistics, SumWrapsInTheElementType)
{
    VoxelMatrix<unsigned char> v(1, 1, 2);
    v(0, 0, 0) = 200;
    v(0, 0, 1) = 100;
    // 200 + 100 = 300 is reduced modulo 256 to 44, as the sum is returned in the element type.
    EXPECT_EQ(v.sum()[0][0], 44);
}

TEST(VoxelStatistics, NaNStaysOnlyFromTheFirstSlice)
{
    VoxelMatrix<double> v(1, 2, 2);
    v(0, 0, 0) = NAN;
    v(0, 0, 1) = 1;
    v(0, 1, 0) = 1;
    v(0, 1, 1) = NAN;
    // Comparisons with NaN are false, so a NaN in slice 0 is never replaced, while one in a later
    // slice never replaces a number. Reversing the comparison would change both results.
    EXPECT_TRUE(std::isnan(v.min()[0][0]));
    EXPECT_EQ(v.max()[0][1], 1.0);
}

TEST(VoxelStatistics, HistogramBinsAndMask)
{
    VoxelMatrix<double> v(1, 3, 2);
    const double values[] = {-5, 0, 0.5, 1, 2, 7};
    for (int n = 0; n < 6; ++n) v(0, n % 3, n / 3) = values[n];
    // The arguments are the start, the bin width and the bin count. Values outside go to the end
    // bins: -5 joins 0 and 0.5 in the first, 7 joins 2 in the last.
    EXPECT_EQ(v.histogram(0.0, 1.0, 3u), vectorOf<unsigned int>({3, 1, 2}));

    VoxelMatrix<double> mask(1, 3, 2);
    mask.setOnes();
    mask(0, 2, 1) = 0;  // drops the 7
    EXPECT_EQ(v.histogram(0.0, 1.0, 3u, mask), vectorOf<unsigned int>({3, 1, 1}));
    mask.setZeros();
    EXPECT_EQ(v.histogram(0.0, 1.0, 3u, mask), vectorOf<unsigned int>({0, 0, 0}));

    // Each mask is wrong in exactly one dimension.
    for (const VoxelMatrix<double>& wrong :
         {VoxelMatrix<double>(2, 3, 2), VoxelMatrix<double>(1, 2, 2), VoxelMatrix<double>(1, 3, 1)})
        expectError<SizeError>([&] { v.histogram(0.0, 1.0, 3u, wrong); }, "Vectorui VoxelMatrix<T>::histogram(...)",
                               "Incompatible mask size");

    // Isodata-style use: 256 unit bins from -0.5 over a real volume.
    VoxelMatrix<float> g(2, 2, 1);
    g(0, 0, 0) = 0;
    g(0, 1, 0) = 255;
    g(1, 0, 0) = 17;
    g(1, 1, 0) = 17.4f;
    // Starting at -0.5 centres each bin on an integer: 17.4 lies 17.9 above the start and falls
    // into bin 17 along with 17.
    const Vector<unsigned int> h = g.histogram(-0.5f, 1.0f, 256u);
    EXPECT_EQ(h[0], 1u);
    EXPECT_EQ(h[17], 2u);
    EXPECT_EQ(h[255], 1u);
}

TYPED_TEST(VoxelStatisticsTyped, CopyPasteAndCat)
{
    using T = TypeParam;
    VoxelMatrix<T> v = rampVolume<T>(2, 3, 2);
    v.setVoxelCalibration(calibration(0.5f, 0.25f, 2, -6));
    // The bounds are pairs of first and last index, both included, so these cover all of 2 x 3 x
    // 2.
    const VoxelMatrix<T> whole = v.copy(0, 1, 0, 2, 0, 1);
    EXPECT_TRUE(whole == v);
    EXPECT_EQ(whole.getVoxelCalibration().getVoxelWidth(), 0.25f);
    EXPECT_EQ(whole.getVoxelCalibration().getLengthUnit().getScale(), -6);
    const VoxelMatrix<T> single = v.copy(1, 1, 2, 2, 1, 1);
    EXPECT_EQ(single.getSize(), vectorOf<int>({1, 1, 1}));
    EXPECT_EQ(single(0, 0, 0), static_cast<T>(1 + 4 + 4));
    // A last index one below the first gives an empty block, not an error.
    EXPECT_EQ(v.copy(0, 1, 0, 2, 1, 0).getSize3(), 0);
    const VoxelMatrix<T> part = v.copy(0, 1, 1, 2, 1, 1);
    EXPECT_EQ(part(1, 1, 0), v(1, 2, 1));
    expectError<SizeError>([&] { v.copy(0, 2, 0, 0, 0, 0); }, "VoxelMatrix<T> VoxelMatrix<T>::copy(...) const",
                           "Block bounds outside the matrix");

    const Vector<T> flat = v.cat();
    ASSERT_EQ(flat.getSize(), 12);
    EXPECT_EQ(flat[11], v(1, 2, 1));
    // Flattening runs through columns fastest, then rows, then slices, the order of the elements
    // in a file: (0, 2, 1) is at index 8.
    EXPECT_EQ(flat[1 * 6 + 0 * 3 + 2], v(0, 2, 1));
    EXPECT_EQ(VoxelMatrix<T>(2, 0, 2).cat().getSize(), 0);

    VoxelMatrix<T> target(3, 4, 3);
    target.setZeros();
    target.setVoxelCalibration(calibration(7, 7, 7, 0));
    // The 2 x 3 x 2 block ends exactly at the last element (2, 3, 2) of the target.
    target.paste(1, 1, 1, v);
    EXPECT_EQ(target(1, 1, 1), v(0, 0, 0));
    EXPECT_EQ(target(2, 3, 2), v(1, 2, 1));
    EXPECT_EQ(target(0, 0, 0), T(0));
    EXPECT_EQ(target.getVoxelCalibration().getVoxelWidth(), 7.0f);

    const VoxelMatrix<T> before(target);
    const char* where = "void Matrix<T>::paste(...)";
    const char* what = "Cannot paste block at specified position";
    // Each position leaves the target in one dimension only: 2 + 2 rows exceed 3, 2 + 3 columns
    // exceed 4, 2 + 2 slices exceed 3, and then each start is negative in turn.
    for (const Vector<int>& at : {vectorOf<int>({2, 0, 0}), vectorOf<int>({0, 2, 0}), vectorOf<int>({0, 0, 2}),
                                  vectorOf<int>({-1, 0, 0}), vectorOf<int>({0, -1, 0}), vectorOf<int>({0, 0, -1})})
        expectError<SizeError>([&] { target.paste(at[0], at[1], at[2], v); }, where, what);
    EXPECT_TRUE(target == before);
    // An empty block is accepted before its position is looked at and changes nothing.
    target.paste(-5, 99, 99, VoxelMatrix<T>(2, 2, 0));
    EXPECT_TRUE(target == before);
}

TEST(VoxelStatistics, TypeConversionTruncatesAndKeepsLowBits)
{
    VoxelMatrix<int> i(1, 2, 1);
    i(0, 0, 0) = 300;
    i(0, 1, 0) = -1;
    i.setVoxelCalibration(calibration(1, 2, 3, -9));
    const VoxelMatrix<unsigned char> b = i.toType<unsigned char>();
    // 300 is 256 + 44, so the low eight bits are 44; those of -1 are all set, which gives 255.
    EXPECT_EQ(b(0, 0, 0), 44);
    EXPECT_EQ(b(0, 1, 0), 255);
    EXPECT_EQ(b.getVoxelCalibration().getVoxelDepth(), 3.0f);
    EXPECT_EQ(b.getVoxelCalibration().getLengthUnit().getScale(), -9);

    VoxelMatrix<float> f(1, 4, 1);
    f(0, 0, 0) = 2.7f;
    f(0, 1, 0) = -2.7f;
    f(0, 2, 0) = NAN;
    f(0, 3, 0) = 1e20f;
    const VoxelMatrix<int> t = f.toType<int>();
    EXPECT_EQ(t.getSize(), vectorOf<int>({1, 4, 1}));
    EXPECT_EQ(t(0, 0, 0), 2);
    EXPECT_EQ(t(0, 1, 0), -2);
    // Where C++ leaves it undefined: the one defined result of vorla::truncToInt.
    EXPECT_EQ(t(0, 2, 0), 0);
    EXPECT_EQ(t(0, 3, 0), INT_MAX);
    const VoxelMatrix<unsigned char> u = f.toType<unsigned char>();
    EXPECT_EQ(u(0, 0, 0), 2);
    // -2.7 is first cut to -2, whose low eight bits are 254.
    EXPECT_EQ(u(0, 1, 0), 254);
    EXPECT_EQ(u(0, 2, 0), 0);

    const VoxelMatrix<long double> wide = VoxelMatrix<double>(rampVolume<double>(2, 2, 2)).toType<long double>();
    EXPECT_EQ(wide(1, 1, 1), 7.0L);
    EXPECT_EQ(rampVolume<unsigned char>(1, 1, 2).toType<double>()(0, 0, 1), 4.0);
}

}  // namespace voxelmatrixstatistics_test
