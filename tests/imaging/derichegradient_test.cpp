/*
 * Checks the recursive derivative and smoothing filters of DericheGradient in three ways. Long
 * double sums over the closed forms give expected gradients within a tolerance, hand-worked steps,
 * constants and ramps pin scale and sign, and the line filter, run over rows and then columns,
 * gives a reference that the matrix passes must reproduce exactly. The filters work in place, so
 * the tests filter copies and take expected values from the untouched input. The remaining tests
 * cover extreme and refused alphas, empty matrices, volumes and copying.
 */
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/exception.h"
#include "imaging/derichegradient.h"
#include "imaging/pixelmatrix.h"
#include "imaging/voxelmatrix.h"
#include "linalg/vorlamatrix.h"
#include "tests/common/errors.h"
#include "tests/imaging/filtertesting.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace derichegradient_test {

namespace {

// The closed forms of the two line filters for a = e^-alpha, x taken as 0 outside:
// derivative (1 - a)^2 sum_{m >= 1} m a^(m-1) (x[n+m] - x[n-m]) and smoothing the
// convolution with k (alpha |m| + 1) a^|m|, k = (1 - a)^4 / (1 + 2 alpha a - a^2).
struct ClosedForms {
    // a must stay declared before k: members are initialised in declaration order, and k is
    // computed from a.
    long double a, k;

    explicit ClosedForms(long double alpha)
        : a(std::exp(-alpha)),
          k(std::pow(1 - a, 4) / (1 + 2 * alpha * a - a * a)),
          alpha_(alpha)
    {
    }

    // Odd in m, so a constant cancels away from the ends. For alpha 1, a is 0.3679 and the weights
    // for m = 1, 2, 3 are 0.3996, 0.2940 and 0.1622; over m >= 1 they sum to 1.
    long double derivative(int m) const  // weight of x[n + m]
    {
        if (m == 0) return 0;
        const long double w = (1 - a) * (1 - a) * std::abs(m) * std::pow(a, std::abs(m) - 1);
        return m > 0 ? w : -w;
    }
    // Even in m. The weights sum to (1 - a)^2 and not to 1, so smoothing scales a constant by
    // 0.3996 when alpha is 1.
    long double smoothing(int m) const { return k * (alpha_ * std::abs(m) + 1) * std::pow(a, std::abs(m)); }

    long double alpha_;
};

// Samples outside the line count as 0 because j stops at the ends. T appears in no parameter, so
// callers have to name it.
template <class T, class Weight>
std::vector<long double> filterLine(const std::vector<long double>& x, Weight w)
{
    const int n = static_cast<int>(x.size());
    std::vector<long double> y(x.size(), 0.0L);
    // The weight takes the offset from output to input: j = i + m, hence m = j - i. Swapping the
    // two would flip the sign of the derivative.
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) y[static_cast<size_t>(i)] += w(j - i) * x[static_cast<size_t>(j)];
    return y;
}

// hGradient (horizontal) or vGradient of m by the closed forms.
template <class T>
std::vector<std::vector<long double>> closedGradient(const PixelMatrix<T>& m, const ClosedForms& f, bool horizontal)
{
    const int R = m.getSize1(), C = m.getSize2();
    std::vector<std::vector<long double>> g(static_cast<size_t>(R), std::vector<long double>(static_cast<size_t>(C)));
    auto along = [&](int d) { return horizontal ? f.derivative(d) : f.smoothing(d); };
    auto across = [&](int d) { return horizontal ? f.smoothing(d) : f.derivative(d); };
    for (int i = 0; i < R; ++i) {
        std::vector<long double> row(static_cast<size_t>(C));
        for (int j = 0; j < C; ++j) row[static_cast<size_t>(j)] = m[i][j];
        g[static_cast<size_t>(i)] = filterLine<T>(row, along);
    }
    // The columns are read from g, which already holds the filtered rows; reading m here would
    // lose the row pass.
    for (int j = 0; j < C; ++j) {
        std::vector<long double> col(static_cast<size_t>(R));
        for (int i = 0; i < R; ++i) col[static_cast<size_t>(i)] = g[static_cast<size_t>(i)][static_cast<size_t>(j)];
        col = filterLine<T>(col, across);
        for (int i = 0; i < R; ++i) g[static_cast<size_t>(i)][static_cast<size_t>(j)] = col[static_cast<size_t>(i)];
    }
    return g;
}

// Without rows this returns a default-constructed matrix and draws nothing from g, so a table of
// sizes can hold 0 x 0.
template <class T>
PixelMatrix<T> randomMatrix(int rows, int columns, std::mt19937& g)
{
    return rows > 0 ? randomReals<T>(rows, columns, 1, g)[0] : PixelMatrix<T>();
}

// The line coefficients of the derivative and smoothing sets, computed in the test.
template <class T>
struct Sets {
    // b1 and b2 are the feedback of a recursion with the double root a, whose response m a^(m-1)
    // is the term in the closed derivative. For alpha 1, b1 = 0.7358, b2 = -0.1353, dgain =
    // -0.3996 and k = 0.0998.
    T a, b1, b2, dgain, k;
    explicit Sets(T alpha)
    {
        a = std::exp(-alpha);
        b1 = 2 * a;
        b2 = -a * a;
        dgain = -(1 - a) * (1 - a);
        k = static_cast<T>(std::pow(static_cast<long double>(1 - a), 4) /
                           (1 + 2 * static_cast<long double>(alpha) * a - static_cast<long double>(a) * a));
    }
};

template <class T>
T tolerance()
{
    return std::is_same_v<T, float> ? T(2e-5) : T(1e-12);
}

}  // namespace

template <class T>
class DericheGradientTyped : public testing::Test
{
};
TYPED_TEST_SUITE(DericheGradientTyped, RealElementTypes);

TYPED_TEST(DericheGradientTyped, LineDerivativeOfAStepAndOfAConstant)
{
    using T = TypeParam;
    const DericheGradient<T> d(1);
    const Sets<T> s(1);
    // Step from 0 to 1 at position 20 of 40: 1 either side, then 0.6004, 0.3064, 0.1442.
    Vector<T> x(40);
    for (int n = 0; n < 40; ++n) x[n] = n < 20 ? 0 : 1;
    d.recursiveFiltering1D(x, 0, 1, -1, 0, s.b1, s.b2, s.dgain);
    // Positions 19 and 20 see ones on the right and zeros on the left, so the weights add up to 1.
    // At 18 the nearest right sample is 0, which costs 0.3996 and leaves 0.6004; at 17 the next
    // weight, 0.2940, goes too, leaving 0.3064.
    const double expected[] = {0.1442, 0.3064, 0.6004, 1, 1, 0.6004, 0.3064, 0.1442};
    for (int n = 16; n < 24; ++n) EXPECT_NEAR(double(x[n]), expected[n - 16], 1e-4) << n;
    // A constant 5: +5, 3.0021, 1.5322 at the start, the same negated at the end.
    Vector<T> c(30);
    c.fill(5);
    d.recursiveFiltering1D(c, 0, 1, -1, 0, s.b1, s.b2, s.dgain);
    // Position 0 has samples on its right side alone, giving 5 times 1. Position 1 has one left
    // neighbour, which takes off 5 * 0.3996 and leaves 3.0021.
    const double ends[] = {5, 3.0021, 1.5322};
    for (int n = 0; n < 3; ++n) {
        EXPECT_NEAR(double(c[n]), ends[n], 1e-4) << n;
        EXPECT_NEAR(double(c[29 - n]), -ends[n], 1e-4) << n;
    }
    // A ramp: 2 (1 + a) / (1 - a) away from the ends.
    Vector<T> r(80);
    for (int n = 0; n < 80; ++n) r[n] = T(n);
    d.recursiveFiltering1D(r, 0, 1, -1, 0, s.b1, s.b2, s.dgain);
    // Samples at distance m on either side differ by 2m, and summing 2m times the weight gives
    // this quotient.
    EXPECT_NEAR(double(r[40]), 2 * (1 + std::exp(-1.0)) / (1 - std::exp(-1.0)), 1e-4);
    EXPECT_NEAR(double(r[40]), 4.3279, 1e-4);
}

TYPED_TEST(DericheGradientTyped, LineSmoothingScalesAConstantByOneMinusASquared)
{
    using T = TypeParam;
    const DericheGradient<T> d(1);
    const Sets<T> s(1);
    Vector<T> x(60);
    x.fill(5);
    // These four coefficients hold for alpha 1 alone. Matching the closed form at m = 1 and 2
    // gives k, a k (alpha - 1), a k (alpha + 1) and -k a^2, so the second is 0 and the third 2 a k
    // here.
    d.recursiveFiltering1D(x, s.k, 0, s.a * s.k * 2, s.k * s.b2, s.b1, s.b2, 1);
    EXPECT_NEAR(double(x[30]), 1.9979, 1e-4);
    EXPECT_NEAR(double(x[30]), 5 * std::pow(1 - std::exp(-1.0), 2), 1e-5);
    // At an end half of the kernel is missing, but its centre k stays whole: (0.3996 + 0.0998) / 2
    // = 0.2497, times 5 is 1.2483.
    EXPECT_NEAR(double(x[0]), 1.2483, 1e-4);
    EXPECT_NEAR(double(x[59]), 1.2483, 1e-4);
}

TYPED_TEST(DericheGradientTyped, GradientsMatchTheClosedForms)
{
    using T = TypeParam;
    std::mt19937 g(11);
    // Lines of one sample are included: the derivative has no weight at m = 0, so a 1 x 1 matrix
    // must give 0 both ways.
    const int sizes[][2] = {{9, 13}, {2, 2}, {1, 7}, {6, 1}, {1, 1}, {17, 30}};
    for (const double alpha : {0.5, 1.0, 2.5}) {
        DericheGradient<T> d(static_cast<T>(alpha));
        const ClosedForms f(static_cast<T>(alpha));
        for (const auto& sz : sizes) {
            const PixelMatrix<T> m = randomMatrix<T>(sz[0], sz[1], g);
            for (const bool horizontal : {true, false}) {
                PixelMatrix<T> out = m;
                if (horizontal)
                    d.hGradient(out);
                else
                    d.vGradient(out);
                const auto expected = closedGradient(m, f, horizontal);
                ASSERT_EQ(out.getSize1(), sz[0]);
                ASSERT_EQ(out.getSize2(), sz[1]);
                for (int i = 0; i < sz[0]; ++i)
                    for (int j = 0; j < sz[1]; ++j)
                        EXPECT_NEAR(double(out[i][j]), double(expected[size_t(i)][size_t(j)]), double(tolerance<T>()))
                            << "alpha " << alpha << (horizontal ? " h " : " v ") << sz[0] << "x" << sz[1] << " at "
                            << i << ", " << j;
            }
        }
    }
}

TYPED_TEST(DericheGradientTyped, RampsGiveTheirSlopeTimesTheSmoothingGain)
{
    using T = TypeParam;
    DericheGradient<T> d(1);
    const double a = std::exp(-1.0);
    PixelMatrix<T> rowRamp(60, 60), colRamp(60, 60);
    for (int i = 0; i < 60; ++i)
        for (int j = 0; j < 60; ++j) {
            rowRamp[i][j] = T(j);
            colRamp[i][j] = T(2 * i);
        }
    PixelMatrix<T> h = rowRamp, v = colRamp, hv = rowRamp;
    d.hGradient(h);
    d.vGradient(v);
    d.vGradient(hv);
    // Slope times 2 (1 + a) / (1 - a) times (1 - a)^2 from the smoothing across.
    EXPECT_NEAR(double(h[30][30]), 2 * (1 + a) * (1 - a), 1e-4);
    // With a = 0.3679 this is 3.4587, twice the 1.7293 of the horizontal ramp, since colRamp rises
    // by 2 per row.
    EXPECT_NEAR(double(v[30][30]), 2 * 2 * (1 + a) * (1 - a), 1e-4);
    // rowRamp is constant down a column, so the samples above and below cancel up to a negligible
    // tail at the edges.
    EXPECT_NEAR(double(hv[30][30]), 0, 1e-4);
}

TYPED_TEST(DericheGradientTyped, MatrixPassesEqualTheLineFilterBitForBit)
{
    using T = TypeParam;
    std::mt19937 g(5);
    DericheGradient<T> d(T(0.8));
    const Sets<T> s(T(0.8));
    // The comparison needs equal coefficients on both sides, not a meaningful filter, so 0.3 and
    // 0.21 are free choices.
    const T sm[4] = {s.k, T(0.3), T(0.21), s.k * s.b2};
    // Partial row blocks, several column strips, lines of one and two samples.
    const int sizes[][2] = {{37, 41}, {23, 3}, {2, 2}, {1, 9}, {9, 1}, {4200, 40}, {0, 0}};
    for (const auto& sz : sizes) {
        const PixelMatrix<T> m = randomMatrix<T>(sz[0], sz[1], g);
        PixelMatrix<T> fast = m;
        // The first four coefficients and the gain 1.5 belong to the rows, the next four and dgain
        // to the columns; b1 and b2 serve both.
        d.apply(fast, sm[0], sm[1], sm[2], sm[3], T(0), T(1), T(-1), T(0), s.b1, s.b2, T(1.5), s.dgain);
        PixelMatrix<T> ref = m;
        // Rows go first. In exact arithmetic the order would not matter, but rounding depends on
        // it, and the match is exact.
        for (int i = 0; i < sz[0]; ++i) d.recursiveFiltering1D(ref[i], sm[0], sm[1], sm[2], sm[3], s.b1, s.b2, T(1.5));
        for (int j = 0; j < sz[1] && sz[0] > 0; ++j) {
            Vector<T> c = ref.getColumn(j);
            d.recursiveFiltering1D(c, T(0), T(1), T(-1), T(0), s.b1, s.b2, s.dgain);
            ref.setColumn(j, c);
        }
        expectSameMatrix(fast, ref, std::to_string(sz[0]) + "x" + std::to_string(sz[1]));
    }
}

TYPED_TEST(DericheGradientTyped, MatrixPassesEqualTheLineFilterOnSpecialValues)
{
    using T = TypeParam;
    using L = std::numeric_limits<T>;
    std::mt19937 g(9);
    DericheGradient<T> d(T(1));
    const Sets<T> s(T(1));
    // The zero coefficients count on this data: 0 times infinity is NaN and 0 times a negative
    // sample is -0, so dropping such a term could change the bits.
    const T sm[4] = {s.k, T(0), s.a * s.k * 2, s.k * s.b2};
    const T z = 0, one = 1, minus = -1;
    // Signed zeros and subnormals, dense and sparse, on bands and tiles with partial
    // ends; a single infinity or NaN, which the recursions carry to every position.
    struct Case {
        int rows, columns, every;
        std::vector<T> special;
    };
    const std::vector<T> zeros{T(0), -T(0), L::denorm_min(), -L::denorm_min()};
    const Case cases[] = {{70, 131, 2, zeros},       {33, 66, 29, zeros},  {5, 6, 3, zeros},
                          {3, 2, 2, zeros},          {9, 7, 1000, {}},     {6, 9, 1000, {}}};
    for (const Case& c : cases)
        for (int variant = 0; variant < 3; ++variant) {
            PixelMatrix<T> m = sprinkledReals<T>(c.rows, c.columns, c.every, c.special, g);
            // The fixed positions need at least five rows and six columns, which 9 x 7 and 6 x 9
            // have; a smaller case with an empty list would index outside the matrix.
            if (c.special.empty()) {
                if (variant == 0) m[2][3] = L::infinity();
                if (variant == 1) m[4][1] = -L::infinity();
                if (variant == 2) m[1][5] = L::quiet_NaN();
            } else if (variant == 2 && c.every == 2) {
                for (int i = 0; i < c.rows; ++i)
                    for (int j = 0; j < c.columns; ++j) m[i][j] = -T(0);
            } else if (variant > 0) {
                // Whole rows or columns of signed zeros.
                for (int j = 0; j < c.columns; ++j) m[c.rows / 2][j] = variant == 1 ? -T(0) : T(0);
                for (int i = 0; i < c.rows; ++i) m[i][c.columns / 2] = -T(0);
            }
            for (const bool horizontal : {true, false}) {
                PixelMatrix<T> fast = m;
                if (horizontal)
                    d.apply(fast, z, one, minus, z, sm[0], sm[1], sm[2], sm[3], s.b1, s.b2, s.dgain, one);
                else
                    d.apply(fast, sm[0], sm[1], sm[2], sm[3], z, one, minus, z, s.b1, s.b2, one, s.dgain);
                PixelMatrix<T> ref = m;
                for (int i = 0; i < c.rows; ++i)
                    if (horizontal)
                        d.recursiveFiltering1D(ref[i], z, one, minus, z, s.b1, s.b2, s.dgain);
                    else
                        d.recursiveFiltering1D(ref[i], sm[0], sm[1], sm[2], sm[3], s.b1, s.b2, one);
                for (int j = 0; j < c.columns; ++j) {
                    Vector<T> col = ref.getColumn(j);
                    if (horizontal)
                        d.recursiveFiltering1D(col, sm[0], sm[1], sm[2], sm[3], s.b1, s.b2, one);
                    else
                        d.recursiveFiltering1D(col, z, one, minus, z, s.b1, s.b2, s.dgain);
                    ref.setColumn(j, col);
                }
                // Comparing with == would not do here: it takes 0 and -0 as equal and a NaN as
                // different from itself.
                expectSameBits(fast, ref, std::to_string(c.rows) + "x" + std::to_string(c.columns) + " variant " +
                                              std::to_string(variant) + (horizontal ? " horizontal" : " vertical"));
            }
        }
}

TYPED_TEST(DericheGradientTyped, AliasesNormAndAngle)
{
    using T = TypeParam;
    std::mt19937 g(3);
    DericheGradient<T> d(T(1.3));
    const PixelMatrix<T> m = randomMatrix<T>(12, 15, g);
    PixelMatrix<T> g1 = m, v = m, g2 = m, h = m;
    // gradient1 is the derivative down the columns and gradient2 the one along the rows; the two
    // comparisons below fix that numbering.
    d.gradient1(g1);
    d.vGradient(v);
    d.gradient2(g2);
    d.hGradient(h);
    expectSameMatrix(g1, v, "gradient1");
    expectSameMatrix(g2, h, "gradient2");

    PixelMatrix<T> n = m, a = m, expectedNorm, expectedAngle;
    d.apply(n);
    GradientOperator<T>::norm(expectedNorm, h, v);
    expectSameMatrix(n, expectedNorm, "apply");
    PixelMatrix<T> n2 = m;
    d.norm(n2);
    expectSameMatrix(n2, expectedNorm, "norm");
    d.angle(a);
    GradientOperator<T>::angle(expectedAngle, h, v);
    expectSameMatrix(a, expectedAngle, "angle");
}

TYPED_TEST(DericheGradientTyped, VeryLargeAlphaLeavesCentralDifferences)
{
    using T = TypeParam;
    // e^-alpha (or its square) underflows: the smoothing must still keep the values
    // and the derivative become x[n+1] - x[n-1].
    const T alpha = std::is_same_v<T, float> ? T(80) : std::is_same_v<T, double> ? T(800) : T(12000);
    // For float, e^-80 is still representable but its square is not; for double, e^-800 itself
    // becomes 0. With a at or near 0, k is 1 and the derivative weights shrink to 1 and -1 at the
    // nearest neighbours.
    DericheGradient<T> d(alpha);
    std::mt19937 g(9);
    const PixelMatrix<T> m = randomMatrix<T>(6, 7, g);
    PixelMatrix<T> h = m;
    d.hGradient(h);
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 7; ++j) {
            const T right = j + 1 < 7 ? m[i][j + 1] : T(0);
            const T left = j > 0 ? m[i][j - 1] : T(0);
            EXPECT_NEAR(double(h[i][j]), double(right - left), 1e-6) << i << ", " << j;
        }
}

TYPED_TEST(DericheGradientTyped, EmptyMatrixIsLeftUnchanged)
{
    using T = TypeParam;
    DericheGradient<T> d(1);
    PixelMatrix<T> m;
    d.hGradient(m);
    d.vGradient(m);
    d.apply(m);
    EXPECT_EQ(m.getSize1(), 0);
    EXPECT_EQ(m.getSize2(), 0);
}

TYPED_TEST(DericheGradientTyped, VolumeGradientsAreNotProvided)
{
    using T = TypeParam;
    DericheGradient<T> d(1);
    VoxelMatrix<T> v(3, 4, 2);
    for (int k = 0; k < 2; ++k)
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 4; ++j) v(i, j, k) = T(i + 2 * j + 5 * k);
    // Kept to show that the refused calls throw without having touched a voxel.
    const VoxelMatrix<T> before = v;
    const std::string what = "Method not available yet";
    expectError<ProgramError>([&] { d.gradient1(v); }, "void DericheGradient<T>::gradient1(VolumeMatrix<T>&)", what);
    expectError<ProgramError>([&] { d.gradient2(v); }, "void DericheGradient<T>::gradient2(VolumeMatrix<T>&)", what);
    expectError<ProgramError>([&] { d.gradient3(v); }, "void DericheGradient<T>::gradient3(VolumeMatrix<T>&)", what);
    // apply reaches gradient1 first, so the error carries that method's name and not its own.
    expectError<ProgramError>([&] { d.apply(v); }, "void DericheGradient<T>::gradient1(VolumeMatrix<T>&)", what);
    expectSameVolume(v, before);
}

TYPED_TEST(DericheGradientTyped, RefusesAlphaThatGivesNoFilter)
{
    using T = TypeParam;
    // Alpha 0 gives a = 1 and k = 0 / 0; a negative alpha gives a > 1, so the recursion would
    // grow. Infinity makes alpha * a infinity times 0. NaN fails every ordered comparison, so a
    // bare test for alpha <= 0 would let it through.
    for (const T alpha : {T(0), T(-1), std::numeric_limits<T>::quiet_NaN(), std::numeric_limits<T>::infinity()})
        expectError<ValueError>([&] { DericheGradient<T> d(alpha); }, "DericheGradient<T>::DericheGradient(T)",
                                "Alpha must be positive and finite");
}

TEST(DericheGradient, CopiesKeepTheirCoefficientsButNotTheMonitors)
{
    DericheGradient<double> d(1.7);
    // Set before the copy is made, so the check on the copy shows that the flag stays behind.
    d.cancel();
    const DericheGradient<double> copy = d;
    EXPECT_FALSE(copy.isCanceled());
    std::mt19937 g(1);
    const PixelMatrix<double> m = randomMatrix<double>(8, 8, g);
    PixelMatrix<double> a = m, b = m;
    d.hGradient(a);
    DericheGradient<double>(copy).hGradient(b);
    expectSameMatrix(a, b);
}

}  // namespace derichegradient_test
