/*
 * Checks MinFilter and MaxFilter on lines, matrices and volumes. A brute-force scan of the clipped
 * cube around each voxel supplies the expected extremes for random data, and small hand-worked
 * inputs cover ties, masks, half size 0, progress and signedness. The matrix and volume filters
 * work in place, so expected values come from an untouched copy, while the line filter writes to a
 * separate vector that the caller must size.
 */
#include <algorithm>
#include <limits>
#include <random>

#include <gtest/gtest.h>

#include "foundation/exception.h"
#include "imaging/maxfilter.h"
#include "imaging/minfilter.h"
#include "imaging/pixelmatrix.h"
#include "imaging/voxelmatrix.h"
#include "linalg/vorlavector.h"
#include "tests/common/errors.h"
#include "tests/foundation/progressrecorder.h"
#include "tests/imaging/filtertesting.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace extremumfilter_test {

namespace {

template <class T>
Vector<T> vec(std::initializer_list<double> xs)
{
    Vector<T> v(static_cast<unsigned int>(xs.size()));
    int i = 0;
    for (double x : xs) v[i++] = static_cast<T>(x);
    return v;
}

// Values over the whole range of the 16-bit types, and a wide range for the others.
template <class T>
std::pair<int, int> valueRange()
{
    // The bounds must fit an int, the return type: 2000000000 stays below 2147483647, so the upper
    // half of a 32-bit unsigned type is not reached.
    if constexpr (sizeof(T) == 2)
        return {std::numeric_limits<T>::lowest(), std::numeric_limits<T>::max()};
    else if constexpr (std::is_unsigned_v<T>)
        return {0, 2000000000};
    else
        return {-2000000000, 2000000000};
}

// The extreme of the clipped cube at every voxel, by brute force.
template <class T, class Pick>
VoxelMatrix<T> bruteForce(const VoxelMatrix<T>& v, int h, Pick pick)
{
    VoxelMatrix<T> r = v;
    const int R = v.getSize1(), C = v.getSize2(), S = v.getSize3();
    for (int k = 0; k < S; ++k)
        for (int i = 0; i < R; ++i)
            for (int j = 0; j < C; ++j) {
                // The voxel lies in its own window, so it is a valid start. Reading v and writing
                // r keeps finished results out of later windows.
                T m = v(i, j, k);
                for (int c = std::max(0, k - h); c <= std::min(S - 1, k + h); ++c)
                    for (int a = std::max(0, i - h); a <= std::min(R - 1, i + h); ++a)
                        for (int b = std::max(0, j - h); b <= std::min(C - 1, j + h); ++b) m = pick(m, v(a, b, c));
                r(i, j, k) = m;
            }
    return r;
}

// std::min is overloaded, so it cannot be passed where Pick is deduced; smaller<T> names a single
// function.
template <class T>
T smaller(T a, T b)
{
    return std::min(a, b);
}
template <class T>
T larger(T a, T b)
{
    return std::max(a, b);
}

}  // namespace

template <class T>
class ExtremumFilterTyped : public testing::Test
{
};
TYPED_TEST_SUITE(ExtremumFilterTyped, FilterElementTypes);

TYPED_TEST(ExtremumFilterTyped, RunningLinesWithTies)
{
    using T = TypeParam;
    // The half size is 1 until set, so a window spans three samples: the fourth minimum is min(1,
    // 4, 4) = 1, and the first, clipped, is min(3, 1) = 1.
    MinFilter<T> lo;
    MaxFilter<T> hi;
    const Vector<T> in = vec<T>({3, 1, 1, 4, 4, 4});
    Vector<T> out(6u);
    lo.apply(in, out);
    EXPECT_EQ(out, vec<T>({1, 1, 1, 1, 4, 4}));
    hi.apply(in, out);
    EXPECT_EQ(out, vec<T>({3, 3, 4, 4, 4, 4}));
    lo.setHalfSize(2);
    Vector<T> five(5u);
    lo.apply(vec<T>({5, 4, 3, 2, 1}), five);
    EXPECT_EQ(five, vec<T>({3, 2, 1, 1, 1}));
    // Shorter than the window: the clipped window all the same.
    lo.setHalfSize(4);
    Vector<T> three(3u);
    lo.apply(vec<T>({5, 2, 7}), three);
    EXPECT_EQ(three, vec<T>({2, 2, 2}));
    Vector<T> tooShort(2u);
    expectError<SizeError>([&] { lo.apply(in, tooShort); }, "void MinFilter<T>::apply(const Vector<T>&, Vector<T>&)",
                           "The output vector is shorter than the input vector");
    expectError<ProgramError>([&] { lo.setBallMode(true); }, "void NeighbourhoodFilter::setBallMode(const bool)",
                              "This filter does not accept ball mode");
}

TYPED_TEST(ExtremumFilterTyped, MatchBruteForceOnRandomDataIncludingThinVolumes)
{
    using T = TypeParam;
    std::mt19937 g(21);
    const auto [a, b] = valueRange<T>();
    // Rows, columns, slices, half size: thin volumes with large windows, and lines
    // longer than a strip of columns.
    const int cases[][4] = {{13, 70, 9, 2}, {9, 11, 2, 15}, {8, 6, 3, 15}, {31, 5, 4, 3},
                            {1, 40, 1, 1},  {2, 2, 2, 7},   {17, 17, 1, 8}};
    for (const auto& c : cases) {
        const VoxelMatrix<T> v = randomVoxels<T>(c[0], c[1], c[2], a, b, g);
        MinFilter<T> lo;
        MaxFilter<T> hi;
        lo.setHalfSize(c[3]);
        hi.setHalfSize(c[3]);
        VoxelMatrix<T> x = v, y = v;
        lo.apply(x);
        hi.apply(y);
        expectSameVolume(x, bruteForce(v, c[3], smaller<T>), "min");
        expectSameVolume(y, bruteForce(v, c[3], larger<T>), "max");
        // The 2-D filter on the first slice.
        PixelMatrix<T> m = v[0];
        lo.apply(m);
        // With one slice the cube shrinks to a square, so the same brute force serves the 2-D
        // filter.
        VoxelMatrix<T> one(c[0], c[1], 1);
        one[0] = v[0];
        expectSameMatrix(m, bruteForce(one, c[3], smaller<T>)[0], "2-D min");
    }
}

TYPED_TEST(ExtremumFilterTyped, ImpulseSpreadsOverTheClippedSquare)
{
    using T = TypeParam;
    MaxFilter<T> f;
    PixelMatrix<T> m = filled<T>(5, 6, T(0));
    // With half size 1 the 7 reaches rows 0 to 1 and columns 3 to 5; the window is cut at the top
    // edge and does not wrap.
    m[0][4] = T(7);
    f.apply(m);
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 6; ++j) EXPECT_EQ(m[i][j], T(i <= 1 && j >= 3 ? 7 : 0)) << i << ", " << j;
}

TYPED_TEST(ExtremumFilterTyped, Masks)
{
    using T = TypeParam;
    MinFilter<T> f;
    PixelMatrix<T> m = filled<T>(3, 3, T(9));
    m[2][0] = T(0);
    PixelMatrix<T> mask = filled<T>(3, 3, T(1));
    mask[2][1] = T(0);
    f.setMask(mask);
    f.apply(m);
    // The 0 at (2, 0) reaches (1, 0) but not its diagonal neighbour (1, 1). Rows are filtered
    // before columns, so it could get there only through (2, 1), which the mask leaves unset.
    // Filtering columns first would carry it through (1, 0) and put a 0 at (1, 1).
    const T expected[3][3] = {{9, 9, 9}, {0, 9, 9}, {0, 9, 9}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_EQ(m[i][j], expected[i][j]) << i << ", " << j;

    // A mask set everywhere gives the unmasked result; one of zeros changes nothing.
    std::mt19937 g(4);
    const VoxelMatrix<T> v = randomVoxels<T>(7, 8, 5, 0, 100, g);
    VoxelMatrix<T> ones(7, 8, 5), zeros(7, 8, 5);
    ones.fill(T(1));
    zeros.setZeros();
    MaxFilter<T> plain, masked;
    plain.setHalfSize(2);
    masked.setHalfSize(2);
    VoxelMatrix<T> a = v, b = v, c = v;
    plain.apply(a);
    masked.setMask(ones);
    masked.apply(b);
    expectSameVolume(a, b);
    masked.setMask(zeros);
    masked.apply(c);
    expectSameVolume(c, v);

    // An extreme at an unset position never spreads; unset positions keep their value.
    VoxelMatrix<T> d(3, 3, 3), q(3, 3, 3);
    d.fill(T(1));
    q.fill(T(1));
    d(1, 1, 1) = T(50);
    q(1, 1, 1) = T(0);
    d(0, 0, 0) = T(40);
    q(0, 0, 0) = T(0);
    // The half size is still 2, so the window of (2, 2, 2) covers the whole cube, including the 50
    // and the 40; the result is 1 because both are unset in q.
    masked.setMask(q);
    masked.apply(d);
    EXPECT_EQ(d(1, 1, 1), T(50));
    EXPECT_EQ(d(0, 0, 0), T(40));
    EXPECT_EQ(d(2, 2, 2), T(1));

    VoxelMatrix<T> wrong(3, 3, 2);
    wrong.fill(T(1));
    // setMask accepts the wrong size; the error is expected from apply, where mask and volume
    // meet.
    masked.setMask(wrong);
    expectError<SizeError>([&] { masked.apply(d); },
                           "void MaxFilter<T>::apply(VoxelMatrix<T>&, const VoxelMatrix<T>&)",
                           "The mask and the volume differ in size");
}

TYPED_TEST(ExtremumFilterTyped, VolumeProgressAndHalfSizeZero)
{
    using T = TypeParam;
    MinFilter<T> f;
    ProgressRecorder rec;
    f.addMonitor(rec);
    VoxelMatrix<T> v(4, 5, 3);
    v.fill(T(2));
    f.apply(v);
    // The ten steps fit two for each of the three slices, then one for each of the four rows, so
    // another volume size would change this list.
    const std::vector<std::string> expected = {"started ",        "progressed 2/10", "progressed 4/10",
                                               "progressed 6/10", "progressed 7/10", "progressed 8/10",
                                               "progressed 9/10", "progressed 10/10", "finished "};
    EXPECT_EQ(rec.lines, expected);
    rec.lines.clear();
    VoxelMatrix<T> q(4, 5, 3);
    q.fill(T(1));
    f.setMask(q);
    // With half size 0 a window is the voxel itself, so nothing changes and the monitor gets no
    // calls. The 1 at (0, 0, 0) would replace the 2 at (1, 1, 1) for a half size of 1 or more.
    f.setHalfSize(0);
    v(0, 0, 0) = T(1);
    f.apply(v);
    PixelMatrix<T> m = filled<T>(3, 3, T(5));
    m[0][0] = T(1);
    f.apply(m);
    EXPECT_TRUE(rec.lines.empty());
    EXPECT_EQ(v(1, 1, 1), T(2));
    EXPECT_EQ(m[1][1], T(5));
}

TEST(ExtremumFilter, SignedAndUnsignedOrders)
{
    // The same 16 bits order differently: -1 read as unsigned would be 65535 and lose to 0 in the
    // minimum, and 65535 read as signed would be -1 and lose to 0 in the maximum.
    MinFilter<short> s;
    PixelMatrix<short> a = filled<short>(3, 3, 0);
    a[1][1] = -1;
    s.apply(a);
    EXPECT_EQ(a[0][0], -1);
    MaxFilter<unsigned short> u;
    PixelMatrix<unsigned short> b = filled<unsigned short>(3, 3, 0);
    b[2][2] = 65535;
    u.apply(b);
    EXPECT_EQ(b[1][1], 65535);
}

}  // namespace extremumfilter_test
