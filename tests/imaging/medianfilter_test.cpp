/*
 * Checks MedianFilter against a slow reference that gathers the whole window of each interior
 * position and selects its middle element. Typed tests feed both with seeded random data or with
 * the extreme values of the element type, and compare complete matrices and volumes. The filter
 * works in place, so each test keeps the unfiltered input for the reference. Further tests fix the
 * progress lines, the effect of the iteration count and the text of the printed sort table.
 */
#include <algorithm>
#include <limits>
#include <random>
#include <sstream>

#include <gtest/gtest.h>

#include "foundation/exception.h"
#include "imaging/medianfilter.h"
#include "imaging/pixelmatrix.h"
#include "imaging/voxelmatrix.h"
#include "tests/common/capture.h"
#include "tests/common/errors.h"
#include "tests/foundation/progressrecorder.h"
#include "tests/imaging/filtertesting.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace medianfilter_test {

namespace {

// The ((N + 1) / 2)-th smallest of every full window; the outer h band keeps its values.
template <class T>
VoxelMatrix<T> bruteForce(const VoxelMatrix<T>& v, int h, bool volume)
{
    // The copy supplies the untouched border. When a side is shorter than 2h + 1 the loops below
    // do not run and the input comes back unchanged.
    VoxelMatrix<T> r = v;
    const int R = v.getSize1(), C = v.getSize2(), S = v.getSize3();
    // Without volume the window has no depth, so each slice is filtered on its own; with it, the
    // first and last h slices belong to the border too.
    const int hk = volume ? h : 0;
    std::vector<T> w;
    for (int k = hk; k < S - hk; ++k)
        for (int i = h; i < R - h; ++i)
            for (int j = h; j < C - h; ++j) {
                w.clear();
                for (int c = k - hk; c <= k + hk; ++c)
                    for (int a = i - h; a <= i + h; ++a)
                        for (int b = j - h; b <= j + h; ++b) w.push_back(v(a, b, c));
                // The window size is odd, so one element sits exactly in the middle: with h = 1 in
                // 2-D there are 9 values and index 4 is the fifth smallest. nth_element guarantees
                // only that position, which is all that is read.
                std::nth_element(w.begin(), w.begin() + w.size() / 2, w.end());
                r(i, j, k) = w[w.size() / 2];
            }
    return r;
}

// The bounds travel as int, which can hold the full range of a 2-byte type but not that of, say,
// float; other sizes therefore use 0 to 1000.
template <class T>
std::pair<int, int> valueRange()
{
    if constexpr (sizeof(T) == 2)
        return {std::numeric_limits<T>::lowest(), std::numeric_limits<T>::max()};
    else
        return {0, 1000};
}

}  // namespace

template <class T>
class MedianFilterTyped : public testing::Test
{
};
TYPED_TEST_SUITE(MedianFilterTyped, FilterElementTypes);

TYPED_TEST(MedianFilterTyped, MatchesBruteForceOnRandomData)
{
    using T = TypeParam;
    // The fixed seed repeats the same data on each run. Both loops draw from this one generator,
    // so adding a size to the first loop changes the volumes of the second.
    std::mt19937 g(17);
    const auto [lo, hi] = valueRange<T>();
    // A half size of 0 gives a window of one element, so the filter must return its input.
    for (int h : {0, 1, 2, 3}) {
        MedianFilter<T> f;
        f.setHalfSize(h);
        const VoxelMatrix<T> v = randomVoxels<T>(15, 19, 1, lo, hi, g);
        PixelMatrix<T> m = v[0];
        f.apply(m);
        expectSameMatrix(m, bruteForce(v, h, false)[0], "2-D h = " + std::to_string(h));
    }
    for (int h : {1, 2}) {
        MedianFilter<T> f;
        f.setHalfSize(h);
        const VoxelMatrix<T> v = randomVoxels<T>(9, 11, 7, lo, hi, g);
        // The filter overwrites x, while v stays as input for the reference.
        VoxelMatrix<T> x = v;
        f.apply(x);
        expectSameVolume(x, bruteForce(v, h, true), "3-D h = " + std::to_string(h));
    }
}

TYPED_TEST(MedianFilterTyped, ExtremeValuesNeverPassASentinel)
{
    using T = TypeParam;
    std::mt19937 g(2);
    // With so few distinct values the windows are full of ties and of both ends of the range. An
    // implementation that marks empty slots with the lowest or highest value would confuse them
    // with data here.
    std::vector<T> pool = {std::numeric_limits<T>::lowest(), std::numeric_limits<T>::max(), T(0), T(1)};
    if constexpr (std::numeric_limits<T>::has_infinity) {
        pool.push_back(std::numeric_limits<T>::infinity());
        pool.push_back(-std::numeric_limits<T>::infinity());
    }
    std::uniform_int_distribution<size_t> pick(0, pool.size() - 1);
    VoxelMatrix<T> v(7, 9, 5);
    for (int k = 0; k < 5; ++k)
        for (int i = 0; i < 7; ++i)
            for (int j = 0; j < 9; ++j) v(i, j, k) = pool[pick(g)];
    // The half size is left at its default, which the reference matches by passing 1.
    MedianFilter<T> f;
    VoxelMatrix<T> x = v;
    f.apply(x);
    expectSameVolume(x, bruteForce(v, 1, true));
    PixelMatrix<T> m = v[2];
    f.apply(m);
    // The reference takes volumes only, so the slice is wrapped in a volume of depth 1.
    VoxelMatrix<T> one(7, 9, 1);
    one[0] = v[2];
    expectSameMatrix(m, bruteForce(one, 1, false)[0]);
    // In a 3 x 3 matrix only the centre has a full window, here made up of nine copies of the
    // maximum.
    PixelMatrix<T> same = filled<T>(3, 3, std::numeric_limits<T>::max());
    f.apply(same);
    EXPECT_EQ(same[1][1], std::numeric_limits<T>::max());
}

TYPED_TEST(MedianFilterTyped, ProgressOfMatricesAndVolumes)
{
    using T = TypeParam;
    MedianFilter<T> f;
    ProgressRecorder rec;
    f.addMonitor(rec);
    PixelMatrix<T> m(3, 3);
    // The values run from 9 down to 1, so their median is 5, while the corner lies in the border
    // and keeps its 9.
    for (int i = 0; i < 9; ++i) m[i / 3][i % 3] = T(9 - i);
    f.apply(m);
    EXPECT_EQ(m[1][1], T(5));
    EXPECT_EQ(m[0][0], T(9));
    EXPECT_EQ(rec.lines, (std::vector<std::string>{"started ", "progressed 1/1", "finished "}));
    rec.lines.clear();
    // Two rows, two columns or no elements leave no room for a 3 x 3 window. Each call still
    // reports its start and finish, but no progress in between.
    PixelMatrix<T> two = filled<T>(2, 6, T(1));
    f.apply(two);
    PixelMatrix<T> narrow = filled<T>(6, 2, T(1));
    f.apply(narrow);
    PixelMatrix<T> empty;
    f.apply(empty);
    EXPECT_EQ(rec.lines, (std::vector<std::string>{"started ", "finished ", "started ", "finished ", "started ",
                                                   "finished "}));
    rec.lines.clear();
    f.setHalfSize(0);
    PixelMatrix<T> four = filled<T>(4, 2, T(3));
    f.apply(four);
    // With a half size of 0 all four rows are processed: one start line, four progress lines and
    // one finish line, which puts the last progress at index 4.
    EXPECT_EQ(rec.lines.size(), 6u);
    EXPECT_EQ(rec.lines[4], "progressed 4/4");
    rec.lines.clear();
    f.setHalfSize(1);
    VoxelMatrix<T> v(5, 5, 5);
    v.fill(T(2));
    f.apply(v);
    // The start and finish lines enclose nine progress lines. Nine is 3 x 3, the interior of a
    // side of 5 squared, whereas the reported total is 5 x 5 = 25.
    ASSERT_EQ(rec.lines.size(), 11u);
    EXPECT_EQ(rec.lines[1], "progressed 1/25");
    EXPECT_EQ(rec.lines[9], "progressed 9/25");
    expectError<ProgramError>([&] { f.setBallMode(true); }, "void NeighbourhoodFilter::setBallMode(const bool)",
                              "This filter does not accept ball mode");
}

TYPED_TEST(MedianFilterTyped, Iterations)
{
    using T = TypeParam;
    std::mt19937 g(8);
    const VoxelMatrix<T> v = randomVoxels<T>(10, 12, 1, 0, 50, g);
    MedianFilter<T> twice, once;
    twice.setNumIterations(2);
    ProgressRecorder rec;
    twice.addMonitor(rec);
    PixelMatrix<T> a = v[0], b = v[0];
    // Two iterations in one call must equal two calls with the default single iteration, so the
    // second pass has to read the output of the first.
    twice.apply(a);
    once.apply(b);
    once.apply(b);
    expectSameMatrix(a, b);
    // The recorder was attached before the call, yet with two iterations no line at all is
    // expected, not even start and finish.
    EXPECT_TRUE(rec.lines.empty());
    twice.setNumIterations(0);
    PixelMatrix<T> c = v[0];
    twice.apply(c);
    expectSameMatrix(c, v[0]);
    EXPECT_TRUE(rec.lines.empty());
    // The half size read anew at each pass.
    once.setHalfSize(2);
    PixelMatrix<T> d = v[0];
    once.apply(d);
    VoxelMatrix<T> one(10, 12, 1);
    one[0] = v[0];
    expectSameMatrix(d, bruteForce(one, 2, false)[0]);
}

TEST(MedianFilter, PrintsItsTable)
{
    MedianFilter<int> f;
    PixelMatrix<int> m(3, 3);
    for (int i = 0; i < 9; ++i) m[i / 3][i % 3] = 10 * (i + 1);
    f.apply(m);
    const std::string out = capturedStdout([&] { f.printSortTable(); });
    std::istringstream in(out);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    // Three header lines are followed by one line for each of the nine window values.
    ASSERT_EQ(lines.size(), 12u);
    EXPECT_EQ(lines[0], std::string(42, '-'));
    EXPECT_EQ(lines[1], "Sort table            | Sort table indexes");
    EXPECT_EQ(lines[2], std::string(42, '-'));
    // Values fill the table in order; the window was read column by column.
    EXPECT_EQ(lines[3], "[ 1]   1          10  | [ 1]   1");
    // Read by columns the window is 10, 40, 70, 20 and so on, so the second smallest value, 20,
    // was the fourth one read.
    EXPECT_EQ(lines[4], "[ 2]   4          20  | [ 2]   4");
    EXPECT_EQ(lines[11], "[ 9]   9          90  | [ 9]   9");
}

}  // namespace medianfilter_test
