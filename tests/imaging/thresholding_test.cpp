/*
 * Checks in-place thresholding of pixel and voxel matrices, then the contour and curve-tracing
 * operations of the same class. The helpers build small matrices whose values follow from their
 * indexes, so an expected result can be computed per element. Typed suites repeat the checks over
 * int and the floating types, and a second suite holds the NaN, infinity and signed-zero cases
 * that int lacks. Random cases use fixed seeds and compare with a plain rule written out here. The
 * tracing tests draw their own pixels or call contours first, because extractCurve follows the
 * pixels left set in the matrix.
 */
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/exception.h"
#include "geometry/curve.h"
#include "imaging/pixelmatrix.h"
#include "imaging/thresholding.h"
#include "imaging/voxelmatrix.h"
#include "tests/common/errors.h"
#include "tests/foundation/progressrecorder.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace thresholding_test {

namespace {

template <class T>
class ThresholdingTest : public testing::Test
{
};

using ThresholdTypes = testing::Types<int, float, double, long double>;
TYPED_TEST_SUITE(ThresholdingTest, ThresholdTypes);

// Numbers the elements row by row from 0, so a threshold of n splits the matrix at its n-th
// element. With 4 columns, element (1, 2) holds 1 * 4 + 2 = 6.
template <class T>
PixelMatrix<T> ramp(int rows, int columns)
{
    PixelMatrix<T> m(rows, columns);
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < columns; ++j) m[i][j] = static_cast<T>(i * columns + j);
    return m;
}

// Builds the recorder's text for a complete run of n steps. With n = 0 the loop adds nothing and
// only the start and finish lines remain, which is what an empty matrix must report.
std::vector<std::string> progressLines(int n)
{
    std::vector<std::string> lines{"started "};
    for (int r = 1; r <= n; ++r) lines.push_back("progressed " + std::to_string(r) + "/" + std::to_string(n));
    lines.push_back("finished ");
    return lines;
}

TYPED_TEST(ThresholdingTest, DefaultsAndSettings)
{
    using T = TypeParam;
    Thresholding<T> t;
    EXPECT_EQ(t.getThreshold(), T(0));
    EXPECT_EQ(t.getForeground(), T(255));
    EXPECT_EQ(t.getBackground(), T(0));
    EXPECT_TRUE(t.foregroundIsAbove());
    t.setThreshold(T(7));
    t.setForeground(T(1));
    t.setBackground(T(-1));
    t.setForegroundIsAbove(false);
    EXPECT_EQ(t.getThreshold(), T(7));
    EXPECT_EQ(t.getForeground(), T(1));
    EXPECT_EQ(t.getBackground(), T(-1));
    EXPECT_FALSE(t.foregroundIsAbove());
}

// Runs the same 3 x 4 ramp in both senses with threshold 6. Element (1, 2) equals the threshold,
// so it shows that the comparison is "below" against "at or above": swapping the sense exchanges
// the outputs but leaves the equal element in the upper class.
TYPED_TEST(ThresholdingTest, BinarisesAroundTheThresholdInBothSenses)
{
    using T = TypeParam;
    struct Case {
        bool above;
        T below, atOrAbove;
    };
    // The defaults: 255 / 0; an element equal to the threshold goes with the upper class.
    const Case cases[] = {{true, T(0), T(255)}, {false, T(255), T(0)}};
    for (const Case& c : cases) {
        Thresholding<T> t;
        t.setThreshold(T(6));
        t.setForegroundIsAbove(c.above);
        PixelMatrix<T> m = ramp<T>(3, 4);
        ProgressRecorder recorder;
        t.addMonitor(recorder);
        t.apply(m);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 4; ++j) EXPECT_EQ(m[i][j], i * 4 + j < 6 ? c.below : c.atOrAbove) << i << ", " << j;
        // One step per row, so three for this matrix whatever its column count.
        EXPECT_EQ(recorder.lines, progressLines(3));
        // The settings stay for the next matrix.
        EXPECT_EQ(t.getThreshold(), T(6));
    }
}

// Threshold 5 puts row 0 (0 to 4) in the lower class and row 1 (5 to 9) in the upper one, so both
// output paths are taken and must still write the same 9.
TYPED_TEST(ThresholdingTest, EqualOutputValuesGiveOneValue)
{
    using T = TypeParam;
    Thresholding<T> t;
    t.setThreshold(T(5));
    t.setForeground(T(9));
    t.setBackground(T(9));
    PixelMatrix<T> m = ramp<T>(2, 5);
    t.apply(m);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 5; ++j) EXPECT_EQ(m[i][j], T(9));
}

// Progress follows the row count and not the amount of work. A 3 x 0 matrix has no elements but
// still reports three steps, while an empty matrix or volume reports only start and finish. The
// recorder accumulates, so its lines are cleared between runs.
TYPED_TEST(ThresholdingTest, ProgressOfEmptyAndColumnlessMatrices)
{
    using T = TypeParam;
    Thresholding<T> t;
    ProgressRecorder recorder;
    t.addMonitor(recorder);
    PixelMatrix<T> empty;
    t.apply(empty);
    EXPECT_EQ(recorder.lines, progressLines(0));

    recorder.lines.clear();
    PixelMatrix<T> columnless(3, 0);
    t.apply(columnless);
    EXPECT_EQ(recorder.lines, progressLines(3));

    recorder.lines.clear();
    VoxelMatrix<T> volume;
    t.apply(volume);
    EXPECT_EQ(recorder.lines, progressLines(0));
}

// A slice holds 3 * 4 = 12 elements, so threshold 60 falls exactly between slices 4 and 5: slices
// 0 to 4 become background 2 and slices 5 to 9 foreground 1. The expected progress is 3 steps, the
// rows, and neither the 10 slices nor the 30 rows of all slices together.
TYPED_TEST(ThresholdingTest, VolumesCountRowIndexesOnOneSubject)
{
    using T = TypeParam;
    Thresholding<T> t;
    t.setThreshold(T(60));
    t.setForeground(T(1));
    t.setBackground(T(2));
    VoxelMatrix<T> v(3, 4, 10);
    for (int k = 0; k < 10; ++k)
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 4; ++j) v(i, j, k) = static_cast<T>(k * 12 + i * 4 + j);
    // A monitor attached through either base hears both operations.
    ProgressRecorder recorder;
    static_cast<PixelMatrixProcessing<T>&>(t).addMonitor(recorder);
    static_cast<VoxelMatrixProcessing<T>&>(t).apply(v);
    EXPECT_EQ(recorder.lines, progressLines(3));
    for (int k = 0; k < 10; ++k)
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 4; ++j) EXPECT_EQ(v(i, j, k), k * 12 + i * 4 + j < 60 ? T(2) : T(1));
    // The class is reached through two processing bases, yet the conversion to ProgressSubject
    // must be unambiguous and give the address each event came from. Two separate subjects would
    // not compile here, and a monitor added through one base would miss the other's events.
    for (ProgressSubject* s : recorder.senders) EXPECT_EQ(s, static_cast<ProgressSubject*>(&t));
}

// A level set keeps the elements equal to the given level, so the threshold of 100 must have no
// influence. In the 3 x 3 ramp only the centre holds 4; level 50 does not occur in the 2 x 3 ramp,
// which therefore turns wholly into background. Unlike apply, these calls report no progress, as
// the last check confirms.
TYPED_TEST(ThresholdingTest, LevelSetMasks)
{
    using T = TypeParam;
    Thresholding<T> t;
    t.setForeground(T(3));
    t.setBackground(T(-4));
    t.setThreshold(T(100));
    ProgressRecorder recorder;
    t.addMonitor(recorder);

    PixelMatrix<T> m = ramp<T>(3, 3);
    t.levelSetMask(m, T(4));
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_EQ(m[i][j], i == 1 && j == 1 ? T(3) : T(-4));

    PixelMatrix<T> absent = ramp<T>(2, 3);
    t.levelSetMask(absent, T(50));
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_EQ(absent[i][j], T(-4));

    VoxelMatrix<T> v(2, 2, 3);
    for (int k = 0; k < 3; ++k)
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 2; ++j) v(i, j, k) = static_cast<T>(k);
    t.levelSetMask(v, T(1));
    for (int k = 0; k < 3; ++k)
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 2; ++j) EXPECT_EQ(v(i, j, k), k == 1 ? T(3) : T(-4));
    EXPECT_TRUE(recorder.lines.empty());
}

// Kept apart from the suite above because its tests need NaN, infinities and signed zeros, which
// int does not have.
template <class T>
class RealThresholdingTest : public testing::Test
{
};

using RealTypes = testing::Types<float, double, long double>;
TYPED_TEST_SUITE(RealThresholdingTest, RealTypes);

// The class is decided by "value < threshold", which is false for NaN, so NaN lands in the upper
// class in both senses. A rewrite as "value >= threshold" with swapped outputs would agree on
// ordinary numbers and fail here. Equality is false for NaN as well, so asking for the level NaN
// selects nothing, not even a NaN element.
TYPED_TEST(RealThresholdingTest, NotANumberIsUpperClassAndNeverALevel)
{
    using T = TypeParam;
    const T nan = std::numeric_limits<T>::quiet_NaN();
    for (bool above : {true, false}) {
        Thresholding<T> t;
        t.setThreshold(T(0.5));
        t.setForegroundIsAbove(above);
        PixelMatrix<T> m(1, 3);
        m[0][0] = nan;
        m[0][1] = T(0.25);
        m[0][2] = T(0.5);
        t.apply(m);
        EXPECT_EQ(m[0][0], above ? T(255) : T(0));
        EXPECT_EQ(m[0][1], above ? T(0) : T(255));
        EXPECT_EQ(m[0][2], above ? T(255) : T(0));
    }
    Thresholding<T> t;
    PixelMatrix<T> m(1, 1);
    m[0][0] = nan;
    t.levelSetMask(m, nan);
    EXPECT_EQ(m[0][0], T(0));
}

// The same bits as the plain rule, element by element; long double compares its ten
// value bytes only.
template <class T>
bool sameBits(T a, T b)
{
    const std::size_t n = std::is_same_v<T, long double> ? 10 : sizeof(T);
    // Compares memory because == would hide what the test looks for: it calls 0 and -0 equal and a
    // NaN different from itself.
    return std::memcmp(&a, &b, n) == 0;
}

// Sweeps output pairs, thresholds, senses and row lengths, and demands that pixel and volume
// results carry exactly the bits of the chosen output value. Arithmetic blending of the two
// outputs could lose the sign of a zero or turn an infinity into NaN; a pure selection cannot.
TYPED_TEST(RealThresholdingTest, SelectGivesThePlainRuleBitForBit)
{
    using T = TypeParam;
    using L = std::numeric_limits<T>;
    const std::vector<T> special{T(0), -T(0), L::infinity(), -L::infinity(), L::quiet_NaN(), -L::quiet_NaN(),
                                 L::denorm_min(), L::lowest(), L::max(), T(1)};
    std::mt19937 g(17);
    // About one draw in four is a special value. The others are multiples of 1/8 from -125 to 125,
    // which each tested type holds exactly, so elements equal to the threshold 0.5 do occur and
    // exercise the boundary.
    auto draw = [&] {
        return g() % 4 == 0 ? special[g() % special.size()] : static_cast<T>(std::ldexp(double(g() % 2001) - 1000, -3));
    };
    // Output pairs with signed zeros and NaN, thresholds at the special values.
    const std::vector<std::pair<T, T>> outputs{{T(0), T(255)}, {-T(0), T(0)}, {L::quiet_NaN(), -L::infinity()},
                                               {T(7.5), T(7.5)}};
    std::vector<T> thresholds(special);
    thresholds.push_back(T(0.5));
    for (const auto& [fg, bg] : outputs)
        for (T threshold : thresholds)
            for (bool above : {true, false}) {
                Thresholding<T> t;
                t.setThreshold(threshold);
                t.setForeground(fg);
                t.setBackground(bg);
                t.setForegroundIsAbove(above);
                // Resolves the sense once, so the expected element is always "below the threshold
                // gives low, otherwise high".
                const T low = above ? bg : fg, high = above ? fg : bg;
                // Row lengths on both sides of every vector width.
                for (int columns : {1, 3, 4, 7, 8, 9, 17, 33}) {
                    PixelMatrix<T> m(3, columns);
                    VoxelMatrix<T> v(2, columns, 3);
                    for (int i = 0; i < 3; ++i)
                        for (int j = 0; j < columns; ++j) m[i][j] = draw();
                    for (int k = 0; k < 3; ++k)
                        for (int i = 0; i < 2; ++i)
                            for (int j = 0; j < columns; ++j) v(i, j, k) = draw();
                    // apply overwrites its argument, so the inputs are copied first; the reference
                    // rule must read the values from before the call.
                    const PixelMatrix<T> m0 = m;
                    const VoxelMatrix<T> v0 = v;
                    t.apply(m);
                    t.apply(v);
                    for (int i = 0; i < 3; ++i)
                        for (int j = 0; j < columns; ++j)
                            ASSERT_TRUE(sameBits(m[i][j], m0[i][j] < threshold ? low : high))
                                << m0[i][j] << " at " << threshold;
                    for (int k = 0; k < 3; ++k)
                        for (int i = 0; i < 2; ++i)
                            for (int j = 0; j < columns; ++j)
                                ASSERT_TRUE(sameBits(v(i, j, k), v0(i, j, k) < threshold ? low : high))
                                    << v0(i, j, k) << " at " << threshold;
                }
            }
}

// Boundary pixels.

// The reference: interior pixels whose 3 x 3 neighbourhood, before the call,
// is all foreground.
template <class T>
PixelMatrix<T> boundaryReference(const PixelMatrix<T>& m, T fg, T bg)
{
    // Writes go to the copy while the neighbourhood is read from m. Working in place would let a
    // pixel already cleared make its neighbours look like boundary. Border pixels are never
    // visited, and with fewer than three rows or columns the loops do not run, so the result
    // equals the input.
    PixelMatrix<T> r(m);
    for (int i = 1; i + 1 < m.getSize1(); ++i)
        for (int j = 1; j + 1 < m.getSize2(); ++j) {
            bool all = true;
            for (int a = -1; a <= 1; ++a)
                for (int b = -1; b <= 1; ++b) all = all && m[i + a][j + b] == fg;
            if (all) r[i][j] = bg;
        }
    return r;
}

// Only pixels with a complete foreground neighbourhood are cleared. In a full 3 x 3 matrix that is
// the centre alone; a 2 x 2 matrix has no interior and stays as it is. The random part then
// compares many shapes with boundaryReference.
TYPED_TEST(ThresholdingTest, ContoursKeepOnlyBoundaryPixels)
{
    using T = TypeParam;
    Thresholding<T> t;
    PixelMatrix<T> full(3, 3);
    full.fill(T(255));
    t.contours(full);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_EQ(full[i][j], i == 1 && j == 1 ? T(0) : T(255));

    PixelMatrix<T> small(2, 2);
    small.fill(T(255));
    t.contours(small);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) EXPECT_EQ(small[i][j], T(255));

    // Other values stay, borders stay, and the test sees the values before the call.
    t.setForeground(T(5));
    t.setBackground(T(-1));
    std::mt19937 g(7);
    for (int trial = 0; trial < 20; ++trial) {
        // Sizes run from 1 to 12, so single rows, single columns and other matrices without
        // interior come up too.
        const int rows = 1 + static_cast<int>(g() % 12);
        const int columns = 1 + static_cast<int>(g() % 12);
        PixelMatrix<T> m(rows, columns);
        for (int i = 0; i < rows; ++i)
            for (int j = 0; j < columns; ++j) {
                // Eight in ten pixels are foreground, which makes a complete neighbourhood fairly
                // likely (0.8 to the ninth power is about 0.13). The values 0 and 7 are neither
                // foreground nor background here and must pass through unchanged.
                const unsigned int d = g() % 10;
                m[i][j] = d < 8 ? T(5) : (d == 8 ? T(0) : T(7));
            }
        const PixelMatrix<T> expected = boundaryReference(m, T(5), T(-1));
        t.contours(m);
        for (int i = 0; i < rows; ++i)
            for (int j = 0; j < columns; ++j) ASSERT_EQ(m[i][j], expected[i][j]) << trial << ": " << i << ", " << j;
    }
}

// Boundary tracing.

using Vertex = std::pair<int, int>;

std::vector<Vertex> verticesOf(const Curve<int>& c)
{
    std::vector<Vertex> v;
    for (int k = 0; k < c.getNumVertices(); ++k) v.emplace_back(c.vertex(k)[0], c.vertex(k)[1]);
    return v;
}

// Draws the listed (row, column) pixels with 255 on 0, the default foreground and background, so a
// tracer with default settings sees them as set.
template <class T>
PixelMatrix<T> pixels(int rows, int columns, const std::vector<Vertex>& set)
{
    PixelMatrix<T> m(rows, columns);
    m.fill(T(0));
    for (const Vertex& p : set) m[p.first][p.second] = T(255);
    return m;
}

// Traces with default settings and returns the vertices. It also checks on each call that the
// curve comes back closed, so the tests using it need not.
template <class T>
std::vector<Vertex> trace(const PixelMatrix<T>& m, int i, int j, int tolerance)
{
    Thresholding<T> t;
    Curve<int> curve(2, 0, 0, 0, false);
    t.extractCurve(curve, i, j, m, tolerance);
    EXPECT_TRUE(curve.isClosed());
    return verticesOf(curve);
}

// Outlines a filled block over rows 3 to 8 and columns 4 to 10, then traces it from the middle of
// its left side. The start is no corner, so it appears both first and last, with the four corners
// between. Twice the enclosed area is 2 * 5 * 6 = 60, and its positive sign fixes the direction:
// down the left side first.
TYPED_TEST(ThresholdingTest, TracesTheBoundaryOfARectangle)
{
    using T = TypeParam;
    PixelMatrix<T> m(12, 14);
    m.fill(T(0));
    for (int i = 3; i <= 8; ++i)
        for (int j = 4; j <= 10; ++j) m[i][j] = T(255);
    Thresholding<T> t;
    t.contours(m);
    const PixelMatrix<T> before(m);
    Curve<int> curve(2, 0, 0, 0, false);
    t.extractCurve(curve, 6, 4, m, 0);
    const std::vector<Vertex> expected{{6, 4}, {8, 4}, {8, 10}, {3, 10}, {3, 4}, {6, 4}};
    EXPECT_EQ(verticesOf(curve), expected);
    EXPECT_EQ(curve.twiceArea(0, 1), 60);
    for (int i = 0; i < 12; ++i)
        for (int j = 0; j < 14; ++j) ASSERT_EQ(m[i][j], before[i][j]);
}

// Degenerate shapes still give a closed curve: two pixels yield two vertices and a lone pixel one,
// with or without tolerance. The 1 x 1 matrix makes the tracer look past each border, so its
// neighbour tests must check the range before reading.
TYPED_TEST(ThresholdingTest, TracesTwoPixelsAndOne)
{
    using T = TypeParam;
    EXPECT_EQ(trace(pixels<T>(10, 10, {{5, 5}, {5, 6}}), 5, 5, 0), (std::vector<Vertex>{{5, 5}, {5, 6}}));
    EXPECT_EQ(trace(pixels<T>(10, 10, {{5, 5}}), 5, 5, 0), (std::vector<Vertex>{{5, 5}}));
    EXPECT_EQ(trace(pixels<T>(10, 10, {{5, 5}}), 5, 5, 4), (std::vector<Vertex>{{5, 5}}));
    // A pixel of the matrix corner, whose neighbours all lie outside.
    EXPECT_EQ(trace(pixels<T>(1, 1, {{0, 0}}), 0, 0, 0), (std::vector<Vertex>{{0, 0}}));
}

// The tolerance is measured in twice the triangle area. The last triangle (6, 4), (3, 3), (2, 2)
// gives |(-3)(-2) - (-1)(-4)| = 2, so tolerance 1 keeps (3, 3) and tolerance 2 drops it. A
// negative tolerance gives the same vertices as 0.
TYPED_TEST(ThresholdingTest, ToleranceMergesNearlyStraightRuns)
{
    using T = TypeParam;
    // A staircase whose slanted side alternates straight and diagonal steps.
    const PixelMatrix<T> m = pixels<T>(
        9, 7, {{2, 2}, {3, 2}, {3, 3}, {4, 2}, {4, 3}, {5, 2}, {5, 3}, {5, 4}, {6, 2}, {6, 3}, {6, 4}});
    struct Case {
        int tolerance;
        std::vector<Vertex> vertices;
    };
    const Case cases[] = {
        {0, {{2, 2}, {6, 2}, {6, 4}, {5, 4}, {4, 3}, {3, 3}}},
        {-3, {{2, 2}, {6, 2}, {6, 4}, {5, 4}, {4, 3}, {3, 3}}},
        // Triangles of twice the area 1 are absorbed, the last one of 2 is not.
        {1, {{2, 2}, {6, 2}, {6, 4}, {3, 3}}},
        // Everything up to the start is absorbed: the last vertex repeats the first.
        {2, {{2, 2}, {6, 2}, {6, 4}, {2, 2}}},
    };
    for (const Case& c : cases) EXPECT_EQ(trace(m, 2, 2, c.tolerance), c.vertices) << "tolerance " << c.tolerance;
}

// From (1, 2) the tracer steps diagonally to (2, 3) and so bypasses its start at (1, 3). A stop
// rule that waited only for the start would loop forever; the repeated move ends the trace, which
// leaves (2, 3) in the list twice.
TYPED_TEST(ThresholdingTest, StartOnAHorizontalRunEndsWhenTheMovesRepeat)
{
    using T = TypeParam;
    // The start's left neighbour is set: the tracer circles the ring below it and
    // never comes back; it stops on reaching (2, 3) heading down a second time.
    const PixelMatrix<T> m = pixels<T>(5, 5, {{1, 2}, {1, 3}, {2, 1}, {2, 3}, {3, 2}});
    const std::vector<Vertex> expected{{1, 3}, {2, 3}, {3, 2}, {2, 1}, {1, 2}, {2, 3}};
    EXPECT_EQ(trace(m, 1, 3, 0), expected);
}

TYPED_TEST(ThresholdingTest, TracedCurvesStayOnTheBoundary)
{
    using T = TypeParam;
    // Random blobs traced from the first set pixel of their middle row: every
    // vertex is a set boundary pixel, and the trace always ends.
    std::mt19937 g(11);
    Thresholding<T> t;
    for (int trial = 0; trial < 200; ++trial) {
        PixelMatrix<T> m(16, 16);
        for (int i = 0; i < 16; ++i)
            for (int j = 0; j < 16; ++j) m[i][j] = g() % 3 ? T(255) : T(0);
        t.contours(m);
        int j = 0;
        while (j < 16 && m[8][j] != T(255)) ++j;
        // The middle row may hold no set pixel after contours; such a trial has no start and is
        // skipped.
        if (j == 16) continue;
        for (int tolerance : {0, 3}) {
            Curve<int> curve(2, 0, 0, 0, false);
            t.extractCurve(curve, 8, j, m, tolerance);
            ASSERT_GE(curve.getNumVertices(), 1);
            EXPECT_EQ(verticesOf(curve).front(), Vertex(8, j));
            // Merging may drop vertices but must not invent any, so this holds for tolerance 3 as
            // well as 0.
            for (const Vertex& v : verticesOf(curve)) ASSERT_EQ(m[v.first][v.second], T(255));
        }
    }
}

// Tries a start just past each of the four sides. The refusal has to come before the curve is
// touched, hence the check that it still has no vertices.
TYPED_TEST(ThresholdingTest, StartOutsideTheMatrixIsRefused)
{
    using T = TypeParam;
    Thresholding<T> t;
    const PixelMatrix<T> m = pixels<T>(4, 4, {{1, 1}});
    for (const Vertex& start : {Vertex(-1, 0), Vertex(0, 4), Vertex(4, 0), Vertex(0, -1)}) {
        Curve<int> curve(2, 0, 0, 0, false);
        expectError<UsageError>(
            [&] { t.extractCurve(curve, start.first, start.second, m, 0); },
            "void Thresholding<T>::extractCurve(Curve<int>&, int, int, const PixelMatrix<T>&, int) const",
            "The start pixel lies outside the matrix");
        EXPECT_EQ(curve.getNumVertices(), 0);
    }
}

}  // namespace

}  // namespace thresholding_test
