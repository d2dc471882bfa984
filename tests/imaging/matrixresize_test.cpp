/*
 * Exercises MatrixResize on matrices of the listed real element types, and its halve() on matrices
 * of unsigned char. The value tests send a small input through resized(), which sets target, mode
 * and low-pass on a fresh object and applies it to a copy, then compare with numbers worked out by
 * hand or by boxMean(). Other tests drive the object directly, and those about progress or
 * cancellation attach a recorder whose text lines show what was reported. Enlarging maps target
 * index j to j (n - 1) / (n' - 1) and reducing maps it to j n / n'; many expected values rest on
 * that difference.
 */
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/exception.h"
#include "imaging/matrixresize.h"
#include "imaging/pixelmatrix.h"
#include "tests/common/errors.h"
#include "tests/foundation/progressrecorder.h"
#include "tests/imaging/filtertesting.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace matrixresize_test {

namespace {

// The target vector holds the row count first and the column count second, matching getSize1() and
// getSize2() of the result.
Vector<int> sizeOf(int rows, int columns)
{
    Vector<int> s(2);
    s[0] = rows;
    s[1] = columns;
    return s;
}

// A matrix of one row lets a test look at the resizing along the columns alone. The values are
// cast from double so that one list of numbers serves every element type.
template <class T>
PixelMatrix<T> rowOf(const std::vector<double>& values)
{
    PixelMatrix<T> m(1, static_cast<int>(values.size()));
    for (std::size_t j = 0; j < values.size(); ++j) m[0][static_cast<int>(j)] = static_cast<T>(values[j]);
    return m;
}

// Reads row 0 only and widens it to double, so an expected list can be written once for all
// element types.
template <class T>
std::vector<double> rowValues(const PixelMatrix<T>& m)
{
    std::vector<double> v;
    for (int j = 0; j < m.getSize2(); ++j) v.push_back(static_cast<double>(m[0][j]));
    return v;
}

// The matrix is taken by value because apply() works in place: the caller's input stays intact for
// the comparison.
template <class T>
PixelMatrix<T> resized(PixelMatrix<T> m, int rows, int columns, InterpolationMode mode, bool lowPass = false)
{
    MatrixResize<T> r;
    r.setSize(sizeOf(rows, columns));
    r.setInterpolationMode(mode);
    r.setLowPassFilteringEnabled(lowPass);
    r.apply(m);
    return m;
}

// The mean of the (2h + 1)^2 window around (i, j), taking along each axis the own
// value 2h + 1 times within h of either end or on an axis of at most 2h samples.
double boxMean(const PixelMatrix<double>& m, int i, int j, int h)
{
    const int R = m.getSize1();
    const int C = m.getSize2();
    // An axis contributes neighbours only if p - h and p + h both lie on it. With n = 10 and h =
    // 3, positions 3 to 6 qualify, while 0 to 2 and 7 to 9 do not.
    auto inner = [h](int p, int n) { return n > 2 * h && p >= h && p < n - h; };
    double sum = 0.0;
    for (int a = -h; a <= h; ++a)
        for (int b = -h; b <= h; ++b) {
            // When the position is not an inner one the index stays put while the offset still
            // runs, so the divisor can be constant. For h = 1 at a corner the same sample is added
            // nine times and divided by nine, which gives it back.
            const int r = inner(i, R) ? i + a : i;
            const int c = inner(j, C) ? j + b : j;
            sum += m[r][c];
        }
    return sum / ((2 * h + 1) * (2 * h + 1));
}

template <class T>
class MatrixResizeTest : public testing::Test
{
};
TYPED_TEST_SUITE(MatrixResizeTest, RealElementTypes);

TYPED_TEST(MatrixResizeTest, DefaultsAndCopies)
{
    MatrixResize<TypeParam> r;
    EXPECT_EQ(r.getSize().getSize(), 2);
    EXPECT_EQ(r.getSize()[0], 0);
    EXPECT_EQ(r.getSize()[1], 0);
    EXPECT_EQ(r.getInterpolationMode(), NearestNeighbour);
    EXPECT_FALSE(r.isLowPassFilteringEnabled());

    // The monitor and the cancellation are put on the original before it is copied. The checks
    // below then show that a copy takes over the settings but neither the canceled state nor the
    // monitor.
    ProgressRecorder rec;
    r.addMonitor(rec);
    r.cancel();
    r.setSize(sizeOf(3, 4));
    r.setInterpolationMode(Linear);
    r.setLowPassFilteringEnabled(true);
    MatrixResize<TypeParam> copy(r);
    EXPECT_EQ(copy.getSize()[0], 3);
    EXPECT_EQ(copy.getSize()[1], 4);
    EXPECT_EQ(copy.getInterpolationMode(), Linear);
    EXPECT_TRUE(copy.isLowPassFilteringEnabled());
    EXPECT_FALSE(copy.isCanceled());
    // Going from 2 x 2 to 3 x 4 is an enlargement, which reports progress to an attached monitor,
    // so an empty record means that the copy has none.
    PixelMatrix<TypeParam> m = filled<TypeParam>(2, 2, TypeParam(1));
    copy.apply(m);
    EXPECT_TRUE(rec.lines.empty());
}

TYPED_TEST(MatrixResizeTest, SameSizeAndEmptyTargets)
{
    using T = TypeParam;
    std::mt19937 g(3);
    const PixelMatrix<T> input = randomPixels<T>(4, 5, -9, 9, g);
    // A target equal to the current size must leave the values alone even with the low-pass on:
    // without a reduction there is no smoothing, and nothing is reported either.
    for (bool lowPass : {false, true}) {
        PixelMatrix<T> m = input;
        MatrixResize<T> r;
        r.setSize(sizeOf(4, 5));
        r.setLowPassFilteringEnabled(lowPass);
        ProgressRecorder rec;
        r.addMonitor(rec);
        r.apply(m);
        expectSameMatrix(m, input);
        EXPECT_TRUE(rec.lines.empty());
    }
    // The default target leaves an empty matrix, with or without the low-pass.
    for (bool lowPass : {false, true}) {
        PixelMatrix<T> m = input;
        MatrixResize<T> r;
        // setSize() is not called here, so the target is still 0 x 0, which is accepted as a valid
        // size.
        r.setLowPassFilteringEnabled(lowPass);
        r.apply(m);
        EXPECT_EQ(m.getSize1(), 0);
    }
}

// The sample taken is the one at the floor of the position. Two samples to four give positions 0,
// 1/3, 2/3 and 1, hence a, a, a, b: only the last target reaches b. Four samples to eight step by
// 3/7, and the positions floor to 0, 0, 0, 1, 1, 2, 2, 3.
TYPED_TEST(MatrixResizeTest, NearestEnlargementPlacesTheLastSampleOnTheLastOld)
{
    using T = TypeParam;
    const double a = 3, b = 7;
    EXPECT_EQ(rowValues(resized(rowOf<T>({a, b}), 1, 4, NearestNeighbour)), (std::vector<double>{a, a, a, b}));
    // The step 1/4 is exact in binary, so the last position is exactly 1 and b appears. The step
    // 1/41 of the next case is not, and a last position just under 1 floors to 0, so b is missing
    // from that result.
    EXPECT_EQ(rowValues(resized(rowOf<T>({a, b}), 1, 5, NearestNeighbour)), (std::vector<double>{a, a, a, a, b}));
    // In single precision the last position is 41 * (1/41) = 0.99999994.
    EXPECT_EQ(rowValues(resized(rowOf<T>({a, b}), 1, 42, NearestNeighbour)), std::vector<double>(42, a));
    // Along the rows, a single row is copied onto itself.
    EXPECT_EQ(rowValues(resized(rowOf<T>({1, 2, 3, 4}), 1, 8, NearestNeighbour)),
              (std::vector<double>{1, 1, 1, 2, 2, 3, 3, 4}));

    // Columns as rows: a 2 x 1 matrix to 5 x 1.
    PixelMatrix<T> column(2, 1);
    column[0][0] = T(a);
    column[1][0] = T(b);
    const PixelMatrix<T> tall = resized(column, 5, 1, NearestNeighbour);
    // This check is fatal because the loop below would index outside the matrix if the row count
    // were wrong.
    ASSERT_EQ(tall.getSize1(), 5);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(tall[i][0], T(i < 4 ? a : b));
}

TYPED_TEST(MatrixResizeTest, BilinearEnlargementInterpolatesBetweenOldSamples)
{
    using T = TypeParam;
    const double a = 2, b = 11;
    EXPECT_EQ(rowValues(resized(rowOf<T>({a, b}), 1, 3, Linear)), (std::vector<double>{a, (a + b) / 2, b}));
    // The positions are thirds and b - a is 9, so the middle values are 2 + 3 = 5 and 2 + 6 = 8.
    // They get a tolerance because 1/3 is inexact; the two ends must match exactly.
    const std::vector<double> four = rowValues(resized(rowOf<T>({a, b}), 1, 4, Linear));
    ASSERT_EQ(four.size(), 4u);
    EXPECT_EQ(four[0], a);
    EXPECT_NEAR(four[1], a + (b - a) / 3, 1e-5);
    EXPECT_NEAR(four[2], a + 2 * (b - a) / 3, 1e-5);
    EXPECT_EQ(four[3], b);

    // A 2 x 2 matrix to 3 x 3: the centre is the mean of the four corners.
    PixelMatrix<T> m(2, 2);
    m[0][0] = T(1);
    m[0][1] = T(3);
    m[1][0] = T(5);
    m[1][1] = T(11);
    const PixelMatrix<T> big = resized(m, 3, 3, Linear);
    // The middle of an edge is the mean of its two corners: (1 + 3) / 2 = 2, (1 + 5) / 2 = 3 and
    // (5 + 11) / 2 = 8. The centre is 20 / 4 = 5.
    EXPECT_EQ(big[0][1], T(2));
    EXPECT_EQ(big[1][0], T(3));
    EXPECT_EQ(big[1][1], T(5));
    EXPECT_EQ(big[2][1], T(8));
    EXPECT_EQ(big[2][2], T(11));
}

TYPED_TEST(MatrixResizeTest, LinearEnlargementReproducesARamp)
{
    using T = TypeParam;
    // A ramp along both axes stays a ramp: value(i, j) = i * (R - 1) / (R' - 1) + 2 j (C - 1) / (C' - 1).
    PixelMatrix<T> m(5, 7);
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 7; ++j) m[i][j] = T(i + 2 * j);
    // Both steps are one half, 4 / 8 along the rows and 6 / 12 along the columns. Target (3, 5)
    // therefore lies at (1.5, 2.5) and should hold 1.5 + 2 * 2.5 = 6.5.
    const PixelMatrix<T> big = resized(m, 9, 13, Linear);
    ASSERT_EQ(big.getSize1(), 9);
    ASSERT_EQ(big.getSize2(), 13);
    for (int i = 0; i < 9; ++i)
        for (int j = 0; j < 13; ++j) EXPECT_NEAR(static_cast<double>(big[i][j]), i * 0.5 + 2 * j * 0.5, 1e-5);
}

// Because the step is n / n', the last old sample need not be reached. Five samples to two step by
// 2.5 and floor to 0 and 2, giving 10 and 40. Five to three visit 0, 1.67 and 3.33, giving 10, 20
// and 80.
TYPED_TEST(MatrixResizeTest, ReductionsSampleEveryRatioApart)
{
    using T = TypeParam;
    const std::vector<double> s = {10, 20, 40, 80, 160};
    EXPECT_EQ(rowValues(resized(rowOf<T>(s), 1, 2, NearestNeighbour)), (std::vector<double>{10, 40}));
    EXPECT_EQ(rowValues(resized(rowOf<T>(s), 1, 3, NearestNeighbour)), (std::vector<double>{10, 20, 80}));

    // The step is 4/3. Target 1 lies at 1.33, a third of the way from 6 to 12, which is 8; target
    // 2 lies at 2.67, two thirds of the way from 12 to 24, which is 20.
    const std::vector<double> lin = rowValues(resized(rowOf<T>({3, 6, 12, 24}), 1, 3, Linear));
    ASSERT_EQ(lin.size(), 3u);
    EXPECT_EQ(lin[0], 3);
    EXPECT_NEAR(lin[1], 6 + (12 - 6) / 3.0, 1e-5);
    EXPECT_NEAR(lin[2], 12 + 2 * (24 - 12) / 3.0, 1e-5);

    // Two-dimensional nearest reduction takes rows and columns 0 and 2.
    std::mt19937 g(5);
    const PixelMatrix<T> m = randomPixels<T>(4, 4, 0, 99, g);
    const PixelMatrix<T> small = resized(m, 2, 2, NearestNeighbour);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) EXPECT_EQ(small[i][j], m[2 * i][2 * j]);
}

// Linear interpolation blends a sample with the one after it. Here the last position rounds up to
// index 3227, the final one of 3228 samples, which has no successor, so the result must be that
// sample on its own.
TYPED_TEST(MatrixResizeTest, LinearReductionOfALongAxisStaysInsideTheLine)
{
    using T = TypeParam;
    // The last position comes out as 3227 exactly in single precision.
    PixelMatrix<T> m(1, 3228);
    for (int j = 0; j < 3228; ++j) m[0][j] = T(j);
    const PixelMatrix<T> r = resized(m, 1, 3227, Linear);
    ASSERT_EQ(r.getSize2(), 3227);
    EXPECT_EQ(r[0][3226], T(3227));
    // Sample j holds the value j, so each result equals its own position. The tolerance leaves
    // room for single precision, whose spacing near 3227 is about 2.4e-4.
    for (int j = 0; j < 3227; ++j) EXPECT_NEAR(static_cast<double>(r[0][j]), j * 3228.0 / 3227.0, 2e-3);
}

TYPED_TEST(MatrixResizeTest, LowPassReductionTakesBoxMeans)
{
    using T = TypeParam;
    std::mt19937 g(7);
    // Four times four to two by two: h = 2, no axis longer than 2h, the values stay.
    const PixelMatrix<T> m4 = randomPixels<T>(4, 4, 0, 99, g);
    // The outcome is therefore the same as a plain nearest reduction, which picks rows and columns
    // 0 and 2.
    const PixelMatrix<T> r4 = resized(m4, 2, 2, NearestNeighbour, true);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) EXPECT_EQ(r4[i][j], m4[2 * i][2 * j]);

    // Integer factors: every kept sample is the exact box mean at its source.
    struct Case { int R, C, R2, C2, h; };
    // One h serves both axes and in these cases equals the larger reduction ratio rounded down: 24
    // to 8 gives 3 and 12 to 6 gives 2, so h is 3. The 9 x 30 case keeps its row count, yet its
    // rows 3 to 5 are still averaged vertically.
    for (const Case c : {Case{20, 20, 10, 10, 2}, Case{10, 10, 3, 3, 3}, Case{24, 12, 8, 6, 3}, Case{9, 30, 9, 10, 3}}) {
        const PixelMatrix<double> input = randomPixels<double>(c.R, c.C, 0, 255, g);
        PixelMatrix<T> m(c.R, c.C);
        for (int i = 0; i < c.R; ++i)
            for (int j = 0; j < c.C; ++j) m[i][j] = T(input[i][j]);
        const PixelMatrix<T> r = resized(m, c.R2, c.C2, NearestNeighbour, true);
        ASSERT_EQ(r.getSize1(), c.R2);
        ASSERT_EQ(r.getSize2(), c.C2);
        for (int i = 0; i < c.R2; ++i)
            for (int j = 0; j < c.C2; ++j) {
                // The position is formed in float and floored. Ten samples to three give sources
                // 0, 3 and 6; with h = 3, source 0 is too close to the end and stands alone along
                // that axis, while 3 and 6 average seven positions.
                const int si = static_cast<int>(std::floor(static_cast<float>(i) * (float(c.R) / float(c.R2))));
                const int sj = static_cast<int>(std::floor(static_cast<float>(j) * (float(c.C) / float(c.C2))));
                EXPECT_NEAR(static_cast<double>(r[i][j]), boxMean(input, si, sj, c.h), 1e-4)
                    << c.R << "x" << c.C << " at " << i << ", " << j;
            }
    }
}

// Going from 4 x 2 to 2 x 4 shrinks the rows and grows the columns. The expected matrix spells out
// the order, first to 2 x 2 and then to 2 x 4. Unlike a plain enlargement, this one must leave the
// recorder empty.
TYPED_TEST(MatrixResizeTest, MixedResizeReducesThenEnlargesSilently)
{
    using T = TypeParam;
    std::mt19937 g(11);
    const PixelMatrix<T> input = randomPixels<T>(4, 2, 0, 99, g);
    for (InterpolationMode mode : {NearestNeighbour, Linear}) {
        PixelMatrix<T> m = input;
        MatrixResize<T> r;
        r.setSize(sizeOf(2, 4));
        r.setInterpolationMode(mode);
        ProgressRecorder rec;
        r.addMonitor(rec);
        r.apply(m);
        EXPECT_TRUE(rec.lines.empty());
        const PixelMatrix<T> expected = resized(resized(input, 2, 2, mode), 2, 4, mode);
        expectSameMatrix(m, expected);
    }
}

TYPED_TEST(MatrixResizeTest, EnlargementReportsRowsThenColumns)
{
    using T = TypeParam;
    PixelMatrix<T> m = filled<T>(2, 3, T(1));
    MatrixResize<T> r;
    r.setSize(sizeOf(3, 300));
    ProgressRecorder rec;
    r.addMonitor(rec);
    r.apply(m);
    std::vector<std::string> expected = {"started "};
    // For a 3 x 300 target the count runs to 302, one less than the sum of its sides. The whole
    // list is compared, so each step has to be reported once and in order.
    for (unsigned int k = 1; k <= 302; ++k) expected.push_back("progressed " + std::to_string(k) + "/302");
    expected.push_back("finished ");
    EXPECT_EQ(rec.lines, expected);

    // A reduction reports nothing.
    rec.lines.clear();
    // The matrix is 3 x 300 by now, so this target shrinks both axes.
    r.setSize(sizeOf(1, 10));
    r.apply(m);
    EXPECT_TRUE(rec.lines.empty());
}

TYPED_TEST(MatrixResizeTest, PixelCalibrationIsKept)
{
    using T = TypeParam;
    PixelCalibration c;
    c.setPixelWidth(0.5);
    // Eight columns enlarge and two reduce, so the calibration has to survive in both directions.
    for (int columns : {8, 2}) {
        PixelMatrix<T> m = filled<T>(4, 4, T(2));
        m.setPixelCalibration(c);
        MatrixResize<T> r;
        r.setSize(sizeOf(4, columns));
        r.apply(m);
        EXPECT_EQ(m.getPixelCalibration().getPixelWidth(), 0.5);
    }
}

TYPED_TEST(MatrixResizeTest, InvalidTargetsAndModes)
{
    using T = TypeParam;
    // Each case repairs the previous fault before it sets the next, so that one condition at a
    // time is wrong. The setters take the bad values without an error; it is apply() that refuses
    // them.
    const std::string where = "void MatrixResize<T>::apply(PixelMatrix<T>&)";
    PixelMatrix<T> m = filled<T>(3, 3, T(1));
    MatrixResize<T> r;
    Vector<int> three(3);
    three.setZeros();
    r.setSize(three);
    expectError<SizeError>([&] { r.apply(m); }, where, "The target size must have two elements");
    r.setSize(sizeOf(-1, 4));
    expectError<SizeError>([&] { r.apply(m); }, where, "Invalid target size");
    r.setSize(sizeOf(4, 4));
    r.setInterpolationMode(static_cast<InterpolationMode>(2));
    expectError<ValueError>([&] { r.apply(m); }, where, "Invalid interpolation mode");
    // The refused calls must have left the matrix at its old size.
    EXPECT_EQ(m.getSize1(), 3);
    r.setInterpolationMode(Linear);
    PixelMatrix<T> empty;
    expectError<SizeError>([&] { r.apply(empty); }, where, "Cannot resize an empty matrix");
}

// halve() is the same operation in every instance.
TYPED_TEST(MatrixResizeTest, HalvingTakesTruncatedBlockMeans)
{
    std::mt19937 g(13);
    PixelMatrix<unsigned char> m = randomPixels<unsigned char>(5, 7, 0, 255, g);
    const PixelMatrix<unsigned char> input = m;
    MatrixResize<TypeParam> r;
    ProgressRecorder rec;
    r.addMonitor(rec);
    r.halve(m);
    // An odd side loses its last line: 5 x 7 becomes 2 x 3, and row 4 and column 6 of the input
    // belong to no block.
    ASSERT_EQ(m.getSize1(), 2);
    ASSERT_EQ(m.getSize2(), 3);
    for (int k = 0; k < 2; ++k)
        for (int l = 0; l < 3; ++l) {
            // The bytes are promoted to int before they are added, so sums up to 1020 fit. The
            // integer division drops the remainder, as in the 2 x 2 case below, where 10 / 4 gives
            // 2.
            const int sum = input[2 * k][2 * l] + input[2 * k][2 * l + 1] + input[2 * k + 1][2 * l] +
                            input[2 * k + 1][2 * l + 1];
            EXPECT_EQ(m[k][l], sum / 4);
        }
    EXPECT_EQ(rec.lines, (std::vector<std::string>{"started ", "finished "}));

    PixelMatrix<unsigned char> q(2, 2);
    q[0][0] = 1;
    q[0][1] = 2;
    q[1][0] = 3;
    q[1][1] = 4;
    r.halve(q);
    EXPECT_EQ(q[0][0], 2);
    // Four samples of 255 add up to 1020, so the mean comes back as 255 only if the sum is held in
    // something wider than a byte.
    PixelMatrix<unsigned char> full = filled<unsigned char>(4, 2, 255);
    r.halve(full);
    EXPECT_EQ(full[0][0], 255);
    EXPECT_EQ(full[1][0], 255);

    // A single row forms no pair, so the result has no rows at all, yet the operation still
    // reports a normal start and finish.
    PixelMatrix<unsigned char> line = filled<unsigned char>(1, 6, 9);
    rec.lines.clear();
    r.halve(line);
    EXPECT_EQ(line.getSize1(), 0);
    EXPECT_EQ(rec.lines, (std::vector<std::string>{"started ", "finished "}));
}

// Cancels the subject as soon as it starts.
class CancelOnStart : public ProgressRecorder
{
public:
    void subjectStarted(const std::string& m) override
    {
        // The base class goes first so that the start is on record before the cancellation is.
        ProgressRecorder::subjectStarted(m);
        if (hasSubject()) currentSubject()->cancel();
    }
};

TYPED_TEST(MatrixResizeTest, CanceledHalvingKeepsUnaveragedRows)
{
    std::mt19937 g(17);
    PixelMatrix<unsigned char> m = randomPixels<unsigned char>(6, 6, 0, 255, g);
    const PixelMatrix<unsigned char> input = m;
    MatrixResize<TypeParam> r;
    CancelOnStart rec;
    r.addMonitor(rec);
    r.halve(m);
    ASSERT_EQ(m.getSize1(), 3);
    ASSERT_EQ(m.getSize2(), 3);
    // The cancellation arrives before a row has been averaged. The matrix is cut to 3 x 3 all the
    // same and holds the top left corner of the input, so cancelling does not bring the old size
    // back.
    for (int k = 0; k < 3; ++k)
        for (int l = 0; l < 3; ++l) EXPECT_EQ(m[k][l], input[k][l]);
    EXPECT_EQ(rec.lines, (std::vector<std::string>{"started ", "canceled "}));
    EXPECT_TRUE(r.isCanceled());
}

}  // namespace

}  // namespace matrixresize_test
