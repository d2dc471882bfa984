/*
 * Tests isodata thresholding, which looks for a bin t halfway between the mean bin below t and the
 * mean bin from t upwards. Histograms given directly check the iteration, first on worked cases
 * and then on random data, where the rule is recomputed independently. Matrices then check the way
 * from values to bins and back to a threshold, the lower edge of bin t. The last test covers
 * apply(), with its monitor reports and the choice of side for the foreground.
 */
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "imaging/isodatathresholding.h"
#include "imaging/pixelmatrix.h"
#include "imaging/voxelmatrix.h"
#include "linalg/vorlavector.h"
#include "tests/foundation/progressrecorder.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace isodatathresholding_test {

namespace {

Vector<unsigned int> histogram(unsigned int n, const std::vector<std::pair<int, unsigned int>>& counts)
{
    // Bins not listed must be 0, hence setZeros before the counts go in. Listed bins have to be
    // below n, and a repeated bin keeps its last count.
    Vector<unsigned int> h(n);
    h.setZeros();
    for (const auto& c : counts) h[c.first] = c.second;
    return h;
}

template <class T>
class IsodataTest : public testing::Test
{
};

using IsodataTypes = testing::Types<int, float, double, long double>;
TYPED_TEST_SUITE(IsodataTest, IsodataTypes);

TYPED_TEST(IsodataTest, ThresholdBinsOfHistograms)
{
    struct Case {
        const char* name;
        unsigned int size;
        std::vector<std::pair<int, unsigned int>> counts;
        unsigned int bin;
    };
    // With two occupied bins the counts do not matter: 0 and 3 give 1.5, cut to 1. Bins 4 and 5
    // give 4.5, cut to 4, but the result is held at 5 so that the lower class keeps bin 4.
    const Case cases[] = {
        {"one bin", 256, {{42, 7}}, 42},
        {"10 and 200", 256, {{10, 3}, {200, 8}}, 105},
        {"0 and 3", 256, {{0, 1}, {3, 1}}, 1},
        {"adjacent bins", 256, {{4, 1}, {5, 9}}, 5},
        {"adjacent bins at the end", 256, {{254, 9}, {255, 1}}, 255},
        // t goes from 1 to 0 and is held at j + 1 = 1.
        {"lower class would empty", 256, {{0, 1}, {1, 1}, {2, 100}}, 1},
        // From 5 to 4, where it settles: means 0 and 109 / 11.
        {"one move", 16, {{0, 1}, {9, 1}, {10, 10}}, 4},
        {"settles at once", 16, {{0, 4}, {2, 4}, {10, 8}}, 5},
        {"no counts", 256, {}, 0},
        {"no bins", 0, {}, 0},
    };
    IsodataThresholding<TypeParam> t;
    for (const Case& c : cases) EXPECT_EQ(t.computeThreshold(histogram(c.size, c.counts)), c.bin) << c.name;
}

TEST(IsodataIteration, SettlesInsideTheOccupiedRange)
{
    // Random histograms: a result strictly above the first occupied bin and at
    // most the last, that is a fixed point of the halfway rule.
    std::mt19937 g(3);
    // The seed is fixed and the engine's sequence is set by the C++ standard, so a failing trial
    // number can be run again.
    IsodataThresholding<int> t;
    for (int trial = 0; trial < 500; ++trial) {
        const unsigned int n = 2 + g() % 300;
        Vector<unsigned int> h(n);
        for (unsigned int k = 0; k < n; ++k) h[static_cast<int>(k)] = g() % 4 == 0 ? g() % 1000 : 0;
        int j = 0;
        while (j < static_cast<int>(n) && h[j] == 0) ++j;
        // Histograms without counts are skipped; this also makes sure that the search for the last
        // occupied bin stops.
        if (j == static_cast<int>(n)) continue;
        int i = static_cast<int>(n) - 1;
        while (h[i] == 0) --i;
        const int r = static_cast<int>(t.computeThreshold(h));
        if (i == j) {
            EXPECT_EQ(r, j);
            continue;
        }
        // These bounds keep bin j in the lower class and bin i in the upper one, so neither n1 nor
        // n2 is 0 in the divisions below.
        ASSERT_GT(r, j);
        ASSERT_LE(r, i);
        double s1 = 0, n1 = 0, s2 = 0, n2 = 0;
        for (int k = j; k < r; ++k) s1 += double(k) * h[k], n1 += h[k];
        for (int k = r; k <= i; ++k) s2 += double(k) * h[k], n2 += h[k];
        // One step of the rule, cut to an integer and held within j + 1 and i. At a settled
        // threshold it must return r itself.
        int next = static_cast<int>(0.5 * (s1 / n1 + s2 / n2));
        next = next < j + 1 ? j + 1 : next > i ? i : next;
        EXPECT_EQ(next, r) << "trial " << trial;
    }
}

TEST(IsodataIteration, LargeCountsDoNotWrap)
{
    // 2^31 counts in bin 4 would wrap the 32-bit products 4 x h.
    IsodataThresholding<int> t;
    // 4 * 2^31 is 2^33, which is 0 in 32 bits; the right means, 0 and 4, give 2.
    EXPECT_EQ(t.computeThreshold(histogram(8, {{0, 1u << 31}, {4, 1u << 31}})), 2u);
    EXPECT_EQ(t.computeThreshold(histogram(8, {{0, 1u << 31}, {6, 4000000000u}})), 3u);
}

template <class T>
PixelMatrix<T> twoValues(T a, T b)
{
    // A chequered pattern with three elements of each value.
    PixelMatrix<T> m(2, 3);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 3; ++j) m[i][j] = (i + j) % 2 ? b : a;
    return m;
}

TYPED_TEST(IsodataTest, ThresholdsOfMatricesAreLowerBinEdges)
{
    using T = TypeParam;
    // The reals' default bins are centred on the integers.
    const T half = std::is_integral_v<T> ? T(0) : T(0.5);
    IsodataThresholding<T> t;
    // Bin 105 starts at 105 for integers and at 104.5 for reals.
    EXPECT_EQ(t.computeThreshold(twoValues<T>(T(10), T(200))), T(105) - half);
    EXPECT_EQ(t.computeThreshold(twoValues<T>(T(0), T(3))), T(1) - half);
    EXPECT_EQ(t.computeThreshold(twoValues<T>(T(77), T(77))), T(77) - half);
    // Values outside the bins count in the end bins: like 0 and 255.
    EXPECT_EQ(t.computeThreshold(twoValues<T>(T(-7), T(300))), T(127) - half);

    VoxelMatrix<T> v(2, 2, 2);
    v.fill(T(10));
    // Seven tens and one 200 give the same bin as equal shares, as each class has a single value.
    v(1, 1, 1) = T(200);
    EXPECT_EQ(t.computeThreshold(v), T(105) - half);

    // Bins of width 10 from 0: the values fall into bins 1 and 20, t = 10.
    t.setBins(T(0), T(10), 30);
    // (1 + 20) / 2 is cut to 10, whose lower edge is 10 * 10 = 100. These bins start at 0 for
    // reals too, so no half is taken off.
    EXPECT_EQ(t.computeThreshold(twoValues<T>(T(10), T(200))), T(100));
    // computeThreshold returns its result without storing it.
    EXPECT_EQ(t.getThreshold(), T(0));
}

TYPED_TEST(IsodataTest, ApplyUsesTheComputedThreshold)
{
    using T = TypeParam;
    const T half = std::is_integral_v<T> ? T(0) : T(0.5);
    IsodataThresholding<T> t;
    EXPECT_EQ(t.getForeground(), T(255));
    EXPECT_EQ(t.getBackground(), T(0));
    EXPECT_TRUE(t.foregroundIsAbove());
    // With 1000 in use no element would reach the threshold, so the foreground pixels found below
    // prove that apply() replaced it.
    t.setThreshold(T(1000));
    ProgressRecorder recorder;
    t.addMonitor(recorder);
    PixelMatrix<T> m = twoValues<T>(T(10), T(200));
    t.apply(m);
    EXPECT_EQ(t.getThreshold(), T(105) - half);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_EQ(m[i][j], (i + j) % 2 ? T(255) : T(0));
    // Progress is counted in rows of the matrix, here two.
    EXPECT_EQ(recorder.lines, (std::vector<std::string>{"started ", "progressed 1/2", "progressed 2/2", "finished "}));

    recorder.lines.clear();
    t.setThreshold(T(-1000));
    t.setForegroundIsAbove(false);
    VoxelMatrix<T> v(1, 2, 3);
    v.fill(T(0));
    v(0, 1, 2) = T(3);
    t.apply(v);
    EXPECT_EQ(t.getThreshold(), T(1) - half);
    // The foreground is now the lower side, so the zeros become 255 and the single 3 becomes 0.
    for (int k = 0; k < 3; ++k)
        for (int j = 0; j < 2; ++j) EXPECT_EQ(v(0, j, k), k == 2 && j == 1 ? T(0) : T(255));
    // For a volume the steps follow its first size, 1 here, and not the 2 or the 3.
    EXPECT_EQ(recorder.lines, (std::vector<std::string>{"started ", "progressed 1/1", "finished "}));
}

}  // namespace

}  // namespace isodatathresholding_test
