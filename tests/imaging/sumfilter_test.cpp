/*
 * Checks the moving-sum filter against a reference built from line sums, against direct window
 * sums and against small cases worked out by hand. The reference handles rows, then columns, then
 * depth, each pass reading the result of the one before. In the default box mode an element too
 * close to the end of a line for a full window is multiplied by the window length instead of
 * summed. Ball mode follows other rules: it adds up the neighbours that exist. The remaining tests
 * cover progress counts, half sizes of zero and below, and integer sums that wrap.
 */
#include <random>

#include <gtest/gtest.h>

#include "imaging/pixelmatrix.h"
#include "imaging/sumfilter.h"
#include "imaging/voxelmatrix.h"
#include "linalg/vorlaarithmetic.h"
#include "tests/foundation/progressrecorder.h"
#include "tests/imaging/filtertesting.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace sumfilter_test {

namespace {

// The line sum as stated: own value times 2h + 1 at the ends and on short lines,
// else the running sum after adding the entering value.
template <class T>
std::vector<T> lineSumReference(const std::vector<T>& x, int h)
{
    const int L = static_cast<int>(x.size());
    const T k = static_cast<T>(2 * h + 1);
    std::vector<T> y(x.size());
    // Each element first gets the border value; those with a full window are overwritten below. A
    // line of at most 2h elements has no full window and is returned like this.
    for (int i = 0; i < L; ++i) y[i] = vorla::mul(k, x[i]);
    if (L <= 2 * h) return y;
    T s = T(0);
    for (int i = 0; i < 2 * h; ++i) s = vorla::add(s, x[i]);
    for (int m = 0; m + 2 * h < L; ++m) {
        s = vorla::add(s, x[m + 2 * h]);
        y[m + h] = s;
        // The leaving element is subtracted only after the sum is stored. Another order could
        // round differently for floating-point types.
        s = vorla::sub(s, x[m]);
    }
    return y;
}

template <class T>
void squareReference(PixelMatrix<T>& m, int h)
{
    for (int r = 0; r < m.getSize1(); ++r) {
        std::vector<T> x(m[r].data(), m[r].data() + m.getSize2());
        const std::vector<T> y = lineSumReference(x, h);
        for (int c = 0; c < m.getSize2(); ++c) m[r][c] = y[c];
    }
    for (int c = 0; c < m.getSize2(); ++c) {
        std::vector<T> x;
        for (int r = 0; r < m.getSize1(); ++r) x.push_back(m[r][c]);
        const std::vector<T> y = lineSumReference(x, h);
        for (int r = 0; r < m.getSize1(); ++r) m[r][c] = y[r];
    }
}

template <class T>
void cubicReference(VoxelMatrix<T>& v, int h)
{
    for (int k = 0; k < v.getSize3(); ++k) squareReference(v[k], h);
    for (int i = 0; i < v.getSize1(); ++i)
        for (int j = 0; j < v.getSize2(); ++j) {
            std::vector<T> x;
            for (int k = 0; k < v.getSize3(); ++k) x.push_back(v(i, j, k));
            const std::vector<T> y = lineSumReference(x, h);
            for (int k = 0; k < v.getSize3(); ++k) v(i, j, k) = y[k];
        }
}

template <class T>
PixelMatrix<T> matrixOf(std::initializer_list<std::initializer_list<double>> rows)
{
    // The width comes from the first row, so the list needs at least one row, and no row may be
    // longer than the first.
    PixelMatrix<T> m(static_cast<int>(rows.size()), static_cast<int>(rows.begin()->size()));
    int i = 0;
    for (const auto& row : rows) {
        int j = 0;
        for (double x : row) m[i][j++] = static_cast<T>(x);
        ++i;
    }
    return m;
}

}  // namespace

template <class T>
class SumFilterTyped : public testing::Test
{
};
TYPED_TEST_SUITE(SumFilterTyped, FilterElementTypes);

TYPED_TEST(SumFilterTyped, SmallCasesAndProgress)
{
    using T = TypeParam;
    SumFilter<T> f;
    PixelMatrix<T> a = matrixOf<T>({{1, 0, 0, 0, 2}});
    f.apply(a);
    // The row pass gives 3, 1, 0, 2, 6. The column pass then meets lines of one element and
    // multiplies each by 3.
    expectSameMatrix(a, matrixOf<T>({{9, 3, 0, 6, 18}}));

    ProgressRecorder rec;
    f.addMonitor(rec);
    PixelMatrix<T> b = matrixOf<T>({{1, 2, 3}, {4, 5, 6}});
    f.apply(b);
    expectSameMatrix(b, matrixOf<T>({{9, 18, 27}, {36, 45, 54}}));
    // Each of the 2 rows counts its 3 elements and each of the 3 columns its 2, so the total is 6
    // + 6 = 12.
    const std::vector<std::string> expected = {"started ",         "progressed 3/12",  "progressed 6/12",
                                               "progressed 8/12",  "progressed 10/12", "progressed 12/12",
                                               "finished "};
    EXPECT_EQ(rec.lines, expected);

    // A line of exactly 2h + 1: the middle takes the whole sum.
    SumFilter<T> g;
    g.setHalfSize(2);
    PixelMatrix<T> c = matrixOf<T>({{1, 2, 3, 4, 5}});
    g.apply(c);
    // The second factor of 5 comes from the column pass over a single row. The ends are multiplied
    // in both passes, so 1 becomes 25 and 5 becomes 125.
    EXPECT_EQ(c[0][2], T(15 * 5));
    EXPECT_EQ(c[0][0], T(25));
    EXPECT_EQ(c[0][4], T(125));
}

TYPED_TEST(SumFilterTyped, InteriorBoxSumsAndReferenceOnRandomData)
{
    using T = TypeParam;
    std::mt19937 g(5);
    for (int h : {1, 2, 4}) {
        SumFilter<T> f;
        f.setHalfSize(h);
        const PixelMatrix<T> input = randomPixels<T>(23, 600, 0, 9, g);
        PixelMatrix<T> m = input, ref = input;
        f.apply(m);
        squareReference(ref, h);
        expectSameMatrix(m, ref, "h = " + std::to_string(h));
        // Interior elements are plain window sums (exact in every type for small values).
        for (int i = h; i < 23 - h; ++i)
            for (int j = h; j < 600 - h; j += 37) {
                // This sums the window directly, without the line reference, so an error shared by
                // filter and reference would still be noticed.
                long long s = 0;
                for (int a = -h; a <= h; ++a)
                    for (int b = -h; b <= h; ++b) s += static_cast<long long>(input[i + a][j + b]);
                ASSERT_EQ(m[i][j], static_cast<T>(s));
            }
    }
}

TYPED_TEST(SumFilterTyped, VolumesIncludingThinOnesWithLargeHalfSizes)
{
    using T = TypeParam;
    std::mt19937 g(9);
    // Each case lists rows, columns, slices and half size. Half size 15 needs lines of 31
    // elements: the second volume has them only along its 40 columns, the third nowhere, so there
    // each value is multiplied by 31 three times.
    const int cases[][4] = {{12, 11, 10, 2}, {9, 40, 2, 15}, {3, 5, 3, 15}, {20, 7, 1, 1}, {1, 1, 1, 3}};
    for (const auto& c : cases) {
        SumFilter<T> f;
        f.setHalfSize(c[3]);
        VoxelMatrix<T> v = randomVoxels<T>(c[0], c[1], c[2], 0, 20, g);
        VoxelMatrix<T> ref = v;
        f.apply(v);
        cubicReference(ref, c[3]);
        expectSameVolume(v, ref);
    }
}

TYPED_TEST(SumFilterTyped, CubicProgressAndHalfSizeZero)
{
    using T = TypeParam;
    SumFilter<T> f;
    ProgressRecorder rec;
    f.addMonitor(rec);
    VoxelMatrix<T> v(3, 4, 1);
    v.fill(T(1));
    f.apply(v);
    // Slice: corners 9, edges 9 via the border rule; the single slice triples.
    EXPECT_EQ(v(1, 1, 0), T(27));
    // The single slice accounts for 2 of the 5 steps, and the depth pass for one per row.
    const std::vector<std::string> expected = {"started ", "progressed 2/5", "progressed 3/5", "progressed 4/5",
                                               "progressed 5/5", "finished "};
    EXPECT_EQ(rec.lines, expected);
    rec.lines.clear();
    f.setHalfSize(0);
    f.apply(v);
    PixelMatrix<T> m = filled<T>(2, 2, T(3));
    // In box mode a half size of zero or below leaves the data as it is and sends no
    // notifications.
    f.setHalfSize(-1);
    f.apply(m);
    EXPECT_EQ(v(1, 1, 0), T(27));
    EXPECT_EQ(m[1][1], T(3));
    EXPECT_TRUE(rec.lines.empty());
}

TYPED_TEST(SumFilterTyped, BallMode)
{
    using T = TypeParam;
    SumFilter<T> f;
    f.setBallMode(true);
    ProgressRecorder rec;
    f.addMonitor(rec);
    PixelMatrix<T> m = filled<T>(3, 3, T(1));
    f.apply(m);
    // The ball of half size 1 is the centre and its direct neighbours. Those outside the image add
    // nothing, so a corner sums 3 ones, an edge 4 and the centre 5.
    expectSameMatrix(m, matrixOf<T>({{3, 4, 3}, {4, 5, 4}, {3, 4, 3}}));
    VoxelMatrix<T> v(3, 3, 3);
    v.fill(T(1));
    f.apply(v);
    EXPECT_EQ(v(1, 1, 1), T(7));
    EXPECT_EQ(v(0, 0, 0), T(4));
    f.setHalfSize(0);
    m = filled<T>(2, 3, T(2));
    f.apply(m);
    EXPECT_EQ(m[1][2], T(2));
    // A negative half size gives an empty ball, so the elements become 0, whereas box mode leaves
    // them unchanged.
    f.setHalfSize(-1);
    f.apply(m);
    f.apply(v);
    EXPECT_EQ(m[1][2], T(0));
    EXPECT_EQ(v(2, 2, 2), T(0));
    EXPECT_TRUE(rec.lines.empty());
}

TEST(SumFilter, IntegerSumsWrap)
{
    SumFilter<unsigned short> us;
    PixelMatrix<unsigned short> a = filled<unsigned short>(3, 3, 65535);
    us.apply(a);
    // 65535 is -1 modulo 65536, so nine of them give -9, which is 65527. The corner takes the
    // border rule twice, 3 * 3 = 9, and ends at the same value.
    EXPECT_EQ(a[1][1], 65527);
    EXPECT_EQ(a[0][0], 65527);
    SumFilter<short> s;
    PixelMatrix<short> b = filled<short>(3, 3, 32767);
    s.apply(b);
    // 9 * 32767 = 294903, and taking away 4 * 65536 leaves 32759.
    EXPECT_EQ(b[1][1], 32759);
    SumFilter<int> i;
    PixelMatrix<int> c = filled<int>(3, 3, 2147483647);
    i.apply(c);
    EXPECT_EQ(c[1][1], 2147483639);
    SumFilter<unsigned int> u;
    PixelMatrix<unsigned int> d = filled<unsigned int>(3, 3, 4294967295u);
    u.apply(d);
    EXPECT_EQ(d[2][2], 4294967287u);
}

}  // namespace sumfilter_test
