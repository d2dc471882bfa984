/*
 * Checks FourierTransform<T> for float, double and long double against closed-form spectra, index
 * formulas and transforms made directly with FFTW. The transforms and shifts overwrite the real
 * and imaginary parts they are given, so a test works out its expected values, or keeps copies of
 * the inputs, before the call. makeMatrix builds the two-dimensional inputs, and expectClose
 * compares results within a bound from tolerance, while rearrangements and refused calls are
 * compared exactly. Later tests run transforms from several threads at once and compare results
 * bit by bit with those of a newly made plan.
 */
#include "numerics/fouriertransform.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <limits>
#include <numbers>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <fftw3.h>
#include <gtest/gtest.h>

#include "tests/common/vectors.h"

#include "foundation/exception.h"
#include "linalg/vorlamatrix.h"
#include "linalg/vorlavector.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace fouriertransform_test {

namespace {

using FloatingTypes = testing::Types<float, double, long double>;

// Expected values are worked out in long double whatever T is, so their own rounding is no coarser
// than that of the transform under test.
constexpr long double pi = std::numbers::pi_v<long double>;

// Fills the matrix row by row from f(r, c). The formula is evaluated in long double and rounded
// once to T, so the same lambda serves the three precisions. With zero rows or zero columns f is
// not called and the matrix is empty.
template <class T>
Matrix<T> makeMatrix(int rows, int columns, const std::function<long double(int, int)>& f)
{
    Matrix<T> m(static_cast<unsigned int>(rows), static_cast<unsigned int>(columns));
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) m[r][c] = static_cast<T>(f(r, c));
    return m;
}

// Rounding allowance of a transform of n samples whose values are of order scale.
template <class T>
double tolerance(int n, double scale = 1)
{
    // The bound grows linearly with n and with scale. For float, n = 4 and scale 1 it is 64 *
    // 1.19e-7 * 5, about 3.8e-5. A caller passes a larger scale when the results themselves are
    // large, such as n times the input after a round trip.
    return 64.0 * static_cast<double>(std::numeric_limits<T>::epsilon()) * (n + 1) * scale;
}

// Compares a vector sample by sample. The difference is formed in long double before it is
// narrowed for the check, so an error of a long double transform is not lost in a conversion to
// double. A NaN sample fails, because NaN <= tol is false.
template <class T>
void expectClose(const Vector<T>& v, const std::vector<long double>& expected, double tol, const std::string& what)
{
    // The loop below indexes expected by the size of v, so a size mismatch has to end this helper
    // first. ASSERT_EQ returns from the helper alone; the calling test goes on.
    ASSERT_EQ(v.getSize(), static_cast<int>(expected.size())) << what;
    for (int k = 0; k < v.getSize(); ++k)
        EXPECT_LE(static_cast<double>(std::fabs(static_cast<long double>(v[k]) - expected[k])), tol)
            << what << ", sample " << k << ": " << static_cast<double>(v[k]) << " against "
            << static_cast<double>(expected[k]);
}

// The matrix form takes its expected values from a function of row and column. The loop bounds
// come from m itself, so a test that has to verify the shape asserts it beforehand, as
// PowerAndPhaseOfMatrices does.
template <class T>
void expectClose(const Matrix<T>& m, const std::function<long double(int, int)>& expected, double tol,
                 const std::string& what)
{
    for (int r = 0; r < m.getSize1(); ++r)
        for (int c = 0; c < m.getSize2(); ++c)
            EXPECT_LE(static_cast<double>(std::fabs(static_cast<long double>(m[r][c]) - expected(r, c))), tol)
                << what << ", sample (" << r << ", " << c << ")";
}

// ---------------------------------------------------------------------------------
// One-dimensional transforms.

template <class T>
class FourierTransform1D : public testing::Test
{
};
// The suite is registered after its fixture template and before its first TYPED_TEST, as
// GoogleTest requires. Each TYPED_TEST body then runs once for each type in FloatingTypes, with
// TypeParam naming the current one.
TYPED_TEST_SUITE(FourierTransform1D, FloatingTypes);

// The impulse at j0 transforms to exp(sign 2 pi i j0 k / n).
TYPED_TEST(FourierTransform1D, ImpulsesGiveRootsOfUnity)
{
    using T = TypeParam;
    const FourierTransform<T> ft;
    // The lengths cover the single sample, powers of two, a prime and a composite with an odd
    // factor, and every position of the impulse is tried for each of them.
    for (int n : {1, 2, 4, 7, 12}) {
        for (int j0 = 0; j0 < n; ++j0) {
            for (int sign : {-1, 1}) {
                Vector<T> re(n), im(n);
                // The vectors are cleared explicitly before the impulse is set, so the test does
                // not depend on what a vector of a given size holds at first.
                re.setZeros();
                im.setZeros();
                re[j0] = 1;
                if (sign < 0)
                    ft.computeForward(re, im);
                else
                    ft.computeBackward(re, im);
                std::vector<long double> c(n), s(n);
                for (int k = 0; k < n; ++k) {
                    // The product j0 * k is reduced modulo n in integers, which is exact and keeps
                    // the angle below 2 pi. For n = 12 and j0 = k = 11 the product 121 leaves 1,
                    // so the angle is 2 pi / 12 instead of 121 times that, and no accuracy is lost
                    // to a large argument.
                    const long double a = 2 * pi * ((static_cast<long>(j0) * k) % n) / n;
                    c[k] = std::cos(a);
                    // The direction changes only the sine, because the cosine is even: cos(-a) =
                    // cos(a) while sin(-a) = -sin(a).
                    s[k] = sign * std::sin(a);
                }
                const std::string what = "n " + std::to_string(n) + ", impulse " + std::to_string(j0) + ", sign " +
                                         std::to_string(sign);
                expectClose(re, c, tolerance<T>(n), what);
                expectClose(im, s, tolerance<T>(n), what);
            }
        }
    }
}

TYPED_TEST(FourierTransform1D, ShiftedImpulseForwardThenBackwardIsUnnormalised)
{
    using T = TypeParam;
    const FourierTransform<T> ft;
    // An impulse at index 1 of 4 goes forward to exp(-2 pi i k / 4), which is 1, -i, -1, i. The
    // real parts are therefore 1, 0, -1, 0 and the imaginary parts 0, -1, 0, 1.
    Vector<T> re = vectorOf<T>({0, 1, 0, 0});
    Vector<T> im = vectorOf<T>({0, 0, 0, 0});
    ft.computeForward(re, im);
    expectClose(re, {1, 0, -1, 0}, tolerance<T>(4), "forward re");
    expectClose(im, {0, -1, 0, 1}, tolerance<T>(4), "forward im");
    // This call continues from the forward result still held in re and im. Neither direction
    // divides by the length, so the impulse returns as 4 at index 1.
    ft.computeBackward(re, im);
    expectClose(re, {0, 4, 0, 0}, tolerance<T>(4, 4), "backward re");
    expectClose(im, {0, 0, 0, 0}, tolerance<T>(4, 4), "backward im");
}

TYPED_TEST(FourierTransform1D, ConstantsAndSinesGiveSingleFrequencies)
{
    using T = TypeParam;
    const FourierTransform<T> ft;

    // A constant puts its whole sum into frequency 0 and leaves the others at zero. For n = 6 the
    // expected pair there is 2.5 * 6 = 15 and -1 * 6 = -6. An even and an odd length are both
    // tried.
    for (int n : {6, 7}) {
        Vector<T> re(n), im(n);
        re.fill(T(2.5));
        im.fill(T(-1));
        ft.computeForward(re, im);
        std::vector<long double> er(n, 0), ei(n, 0);
        er[0] = 2.5L * n;
        ei[0] = -1.0L * n;
        expectClose(re, er, tolerance<T>(n, 2.5), "constant re, n " + std::to_string(n));
        expectClose(im, ei, tolerance<T>(n, 2.5), "constant im, n " + std::to_string(n));
    }

    const int n = 16;
    const int m = 3;
    std::vector<long double> zeros(n, 0), half(n, 0), sineIm(n, 0), full(n, 0), mirrored(n, 0);
    // A cosine of m cycles splits evenly between frequencies m and n - m. Here that gives 16 / 2 =
    // 8 at frequencies 3 and 13.
    half[m] = half[n - m] = n / 2.0L;
    // sin(x) = (exp(ix) - exp(-ix)) / 2i, and 1 / i = -i, so the forward transform of a real sine
    // is purely imaginary: -8 at frequency 3 and +8 at frequency 13. Exchanging the forward and
    // backward signs would exchange these two values.
    sineIm[m] = -n / 2.0L;
    sineIm[n - m] = n / 2.0L;
    full[m] = n;
    mirrored[n - m] = n;
    // The peaks reach n, so n is also the scale of the rounding error allowed around them.
    const double tol = tolerance<T>(n, n);

    Vector<T> re(n), im(n);
    for (int j = 0; j < n; ++j) {
        re[j] = static_cast<T>(std::cos(2 * pi * m * j / n));
        im[j] = 0;
    }
    ft.computeForward(re, im);
    expectClose(re, half, tol, "cosine re");
    expectClose(im, zeros, tol, "cosine im");

    // Both parts must be refilled, since re and im still hold the spectrum of the cosine.
    for (int j = 0; j < n; ++j) {
        re[j] = static_cast<T>(std::sin(2 * pi * m * j / n));
        im[j] = 0;
    }
    ft.computeForward(re, im);
    expectClose(re, zeros, tol, "sine re");
    expectClose(im, sineIm, tol, "sine im");

    // exp(+2 pi i m j / n): frequency m forward, n - m backward.
    for (int sign : {-1, 1}) {
        // The exponential is rebuilt for each sign because the previous transform replaced it.
        // Backward, the terms add up where m + k is a multiple of n, so for m = 3 and n = 16 the
        // peak of 16 moves from frequency 3 to 13.
        for (int j = 0; j < n; ++j) {
            re[j] = static_cast<T>(std::cos(2 * pi * m * j / n));
            im[j] = static_cast<T>(std::sin(2 * pi * m * j / n));
        }
        if (sign < 0)
            ft.computeForward(re, im);
        else
            ft.computeBackward(re, im);
        expectClose(re, sign < 0 ? full : mirrored, tol, "exponential re, sign " + std::to_string(sign));
        expectClose(im, zeros, tol, "exponential im, sign " + std::to_string(sign));
    }
}

TYPED_TEST(FourierTransform1D, ForwardThenBackwardMultipliesByTheLength)
{
    using T = TypeParam;
    const FourierTransform<T> ft;
    // The lengths include 1, small primes, a power of two, the mixed product 30 and the larger
    // prime 97, so the factor n is checked over different factorisations of the length.
    for (int n : {1, 2, 3, 5, 16, 30, 97}) {
        Vector<T> re(n), im(n);
        std::vector<long double> er(n), ei(n);
        for (int j = 0; j < n; ++j) {
            re[j] = static_cast<T>(std::sin(0.7L * j) + 0.1L * j);
            im[j] = static_cast<T>(std::cos(1.3L * j) - 0.5L);
            // The expectation starts from the sample as stored in T, not from the formula, so
            // rounding the input to T does not count as an error of the transform. It has to be
            // taken here, before the transforms overwrite re and im.
            er[j] = static_cast<long double>(re[j]) * n;
            ei[j] = static_cast<long double>(im[j]) * n;
        }
        ft.computeForward(re, im);
        ft.computeBackward(re, im);
        // Inputs reach roughly 0.1 * 96 + 1 = 10.6 at n = 97 and come back multiplied by n, hence
        // a scale of ten times n.
        const double tol = tolerance<T>(n, n * 10.0);
        expectClose(re, er, tol, "re, n " + std::to_string(n));
        expectClose(im, ei, tol, "im, n " + std::to_string(n));
    }
}

TYPED_TEST(FourierTransform1D, EmptyAndSingleSampleSignals)
{
    using T = TypeParam;
    const FourierTransform<T> ft;
    // Vectors without samples must pass through both directions without an exception and stay
    // empty.
    Vector<T> re, im;
    ft.computeForward(re, im);
    ft.computeBackward(re, im);
    EXPECT_EQ(re.getSize(), 0);
    EXPECT_EQ(im.getSize(), 0);

    // A view is transformed in the caller's memory.
    T a[1] = {T(3)};
    T b[1] = {T(-2)};
    Vector<T> vr = Vector<T>::view(a, 1);
    Vector<T> vi = Vector<T>::view(b, 1);
    ft.computeForward(vr, vi);
    ft.computeBackward(vr, vi);
    // The only factor in a transform of one sample is 1, and the length it is multiplied by is 1
    // as well, so the values are compared exactly.
    EXPECT_EQ(a[0], T(3));
    EXPECT_EQ(b[0], T(-2));
}

// ---------------------------------------------------------------------------------
// Two-dimensional transforms: the row index is the first dimension.

template <class T>
class FourierTransform2D : public testing::Test
{
};
TYPED_TEST_SUITE(FourierTransform2D, FloatingTypes);

TYPED_TEST(FourierTransform2D, ImpulsesGiveProductsOfRootsOfUnity)
{
    using T = TypeParam;
    const FourierTransform<T> ft;
    // Unequal row and column counts would expose an exchange of the two dimensions. The shapes
    // with one row or one column reduce to a one-dimensional transform along the other index.
    for (auto [rows, columns] : {std::pair{3, 4}, std::pair{2, 5}, std::pair{1, 3}, std::pair{4, 1}}) {
        for (int r0 = 0; r0 < rows; ++r0) {
            for (int c0 = 0; c0 < columns; ++c0) {
                for (int sign : {-1, 1}) {
                    // The comparison yields a bool that becomes 1 at (r0, c0) and 0 elsewhere.
                    Matrix<T> re = makeMatrix<T>(rows, columns, [&](int r, int c) { return r == r0 && c == c0; });
                    Matrix<T> im = makeMatrix<T>(rows, columns, [](int, int) { return 0; });
                    if (sign < 0)
                        ft.computeForward(re, im);
                    else
                        ft.computeBackward(re, im);
                    // The transform of a two-dimensional impulse is a product of two roots of
                    // unity, so their angles add. Each index product is reduced by its own
                    // dimension first. For 3 x 4 with the impulse at (1, 2), sample (2, 3) has 2/3
                    // of a turn from the rows and 6 % 4 = 2, so 2/4 of a turn, from the columns.
                    auto angle = [&](int r, int c) {
                        return 2 * pi *
                               (static_cast<long double>((r0 * r) % rows) / rows +
                                static_cast<long double>((c0 * c) % columns) / columns);
                    };
                    const std::string what = std::to_string(rows) + " x " + std::to_string(columns) +
                                             ", impulse (" + std::to_string(r0) + ", " + std::to_string(c0) +
                                             "), sign " + std::to_string(sign);
                    const double tol = tolerance<T>(rows * columns);
                    expectClose(re, [&](int r, int c) { return std::cos(angle(r, c)); }, tol, what + ", re");
                    expectClose(im, [&](int r, int c) { return sign * std::sin(angle(r, c)); }, tol, what + ", im");
                }
            }
        }
    }
}

TYPED_TEST(FourierTransform2D, ForwardThenBackwardMultipliesByTheSampleCount)
{
    using T = TypeParam;
    const FourierTransform<T> ft;
    auto f = [](int r, int c) { return std::sin(0.9L * r + 0.4L * c) + 0.05L * r * c; };
    auto g = [](int r, int c) { return std::cos(0.3L * r - 1.1L * c); };
    for (auto [rows, columns] : {std::pair{3, 5}, std::pair{4, 4}, std::pair{1, 6}, std::pair{6, 1}, std::pair{7, 8}}) {
        Matrix<T> re = makeMatrix<T>(rows, columns, f);
        Matrix<T> im = makeMatrix<T>(rows, columns, g);
        // The round trip runs in place, so the originals are kept here for the expected values,
        // which are the inputs times rows * columns.
        const Matrix<T> re0 = re;
        const Matrix<T> im0 = im;
        ft.computeForward(re, im);
        ft.computeBackward(re, im);
        const long double count = rows * columns;
        // The largest input is below 4: for 7 x 8 the product term reaches 0.05 * 6 * 7 = 2.1 and
        // the sine adds at most 1. After the round trip the values are count times larger, which
        // gives the scale count * 4.
        const double tol = tolerance<T>(rows * columns, count * 4);
        const std::string what = std::to_string(rows) + " x " + std::to_string(columns);
        expectClose(re, [&](int r, int c) { return count * re0[r][c]; }, tol, what + ", re");
        expectClose(im, [&](int r, int c) { return count * im0[r][c]; }, tol, what + ", im");
    }
}

TYPED_TEST(FourierTransform2D, EmptyMatricesStayAsTheyAre)
{
    using T = TypeParam;
    const FourierTransform<T> ft;
    Matrix<T> re, im;
    ft.computeForward(re, im);
    EXPECT_EQ(re.getSize1(), 0);
    // A matrix can have rows but no columns. The transform must leave that shape alone, with 3
    // rows and 0 columns, rather than collapse it to 0 x 0.
    Matrix<T> wr(3, 0), wi(3, 0);
    ft.computeBackward(wr, wi);
    EXPECT_EQ(wr.getSize1(), 3);
    EXPECT_EQ(wr.getSize2(), 0);
    EXPECT_EQ(wi.getSize1(), 3);
}

// ---------------------------------------------------------------------------------
// Rearrangements.

template <class T>
class FourierTransformShift : public testing::Test
{
};
TYPED_TEST_SUITE(FourierTransformShift, FloatingTypes);

// Maps an index to the range 0 to n - 1, also when it is negative. In C++ the remainder takes the
// sign of the dividend, so -2 % 5 is -2; adding 5 gives 3, and the second remainder brings back
// values that were already in range. n must be positive, which holds because the calls sit in
// loops that do not run for a size of 0.
int wrap(int k, int n)
{
    return ((k % n) + n) % n;
}

TYPED_TEST(FourierTransformShift, VectorsFollowTheIndexRule)
{
    using T = TypeParam;
    const FourierTransform<T> ft;
    // Length 0 runs none of the inner loops and so checks that the three calls accept empty
    // vectors. The lengths after it alternate between odd and even, where halving rounds
    // differently.
    for (int n = 0; n <= 8; ++n) {
        const int h = n / 2;
        Vector<T> re(n), im(n);
        for (int k = 0; k < n; ++k) {
            re[k] = T(k);
            // The offset of 100 keeps the imaginary samples distinct from the real ones, so mixing
            // up the two parts would show. These small integers are exact in float too, which
            // allows EXPECT_EQ.
            im[k] = T(100 + k);
        }
        ft.shift(re, im);
        for (int k = 0; k < n; ++k) {
            // shift moves the sample at k - h to k, wrapping round. For n = 5, h is 2, and
            // position 0 receives the sample from wrap(-2, 5) = 3.
            EXPECT_EQ(re[k], T(wrap(k - h, n))) << "shift, n " << n << ", k " << k;
            EXPECT_EQ(im[k], T(100 + wrap(k - h, n))) << "shift, n " << n << ", k " << k;
        }
        ft.ishift(re, im);
        for (int k = 0; k < n; ++k) {
            EXPECT_EQ(re[k], T(k)) << "ishift undoes shift, n " << n;
            EXPECT_EQ(im[k], T(100 + k)) << "ishift undoes shift, n " << n;
        }
        // The samples are back in their first order at this point, so this second ishift shows its
        // own index rule: position k receives the sample from k + h. For n = 5, position 0
        // receives sample 2.
        ft.ishift(re, im);
        for (int k = 0; k < n; ++k) {
            EXPECT_EQ(re[k], T(wrap(k + h, n))) << "ishift, n " << n << ", k " << k;
            EXPECT_EQ(im[k], T(100 + wrap(k + h, n))) << "ishift, n " << n << ", k " << k;
        }
    }
}

TYPED_TEST(FourierTransformShift, SmallExamples)
{
    using T = TypeParam;
    const FourierTransform<T> ft;
    struct Case
    {
        // True selects shift, false ishift.
        bool forward;
        Vector<T> in, out;
    };
    // For odd lengths the two operations differ: 0 1 2 3 4 becomes 3 4 0 1 2 under shift and 2 3 4
    // 0 1 under ishift. For even lengths both move the samples by half the length and agree, as
    // the rows with four samples show.
    const Case cases[] = {
        {true, vectorOf<T>({0, 1, 2, 3, 4}), vectorOf<T>({3, 4, 0, 1, 2})},
        {false, vectorOf<T>({0, 1, 2, 3, 4}), vectorOf<T>({2, 3, 4, 0, 1})},
        {false, vectorOf<T>({3, 4, 0, 1, 2}), vectorOf<T>({0, 1, 2, 3, 4})},
        {true, vectorOf<T>({0, 1, 2, 3}), vectorOf<T>({2, 3, 0, 1})},
        {false, vectorOf<T>({0, 1, 2, 3}), vectorOf<T>({2, 3, 0, 1})},
        {true, vectorOf<T>({7}), vectorOf<T>({7})},
    };
    for (const Case& c : cases) {
        Vector<T> re = c.in;
        Vector<T> im = c.in;
        if (c.forward)
            ft.shift(re, im);
        else
            ft.ishift(re, im);
        EXPECT_EQ(re, c.out);
        EXPECT_EQ(im, c.out);
    }
}

TYPED_TEST(FourierTransformShift, MatricesFollowTheIndexRuleOnBothIndexes)
{
    using T = TypeParam;
    const FourierTransform<T> ft;

    Matrix<T> re = makeMatrix<T>(3, 3, [](int r, int c) { return 3 * r + c; });
    Matrix<T> im = re;
    ft.shift(re, im);
    // With 3 rows and 3 columns each index moves by 3 / 2 = 1. Row 0 receives row 2, which is 6 7
    // 8, and the column shift turns that into 8 6 7.
    const Matrix<T> expected = makeMatrix<T>(3, 3, [](int r, int c) {
        const int rows[3][3] = {{8, 6, 7}, {2, 0, 1}, {5, 3, 4}};
        return rows[r][c];
    });
    EXPECT_EQ(re, expected);
    EXPECT_EQ(im, expected);
    ft.ishift(re, im);
    EXPECT_EQ(re, makeMatrix<T>(3, 3, [](int r, int c) { return 3 * r + c; }));

    for (int rows = 0; rows <= 4; ++rows) {
        for (int columns = 0; columns <= 5; ++columns) {
            // The tens digit holds the row and the units digit the column, so a wrong value in a
            // failure message tells where the sample came from. The second matrix holds the
            // negated values to keep the two parts apart.
            auto value = [columns](int r, int c) { return 10 * r + c; };
            Matrix<T> a = makeMatrix<T>(rows, columns, value);
            Matrix<T> b = makeMatrix<T>(rows, columns, [&](int r, int c) { return -value(r, c); });
            ft.shift(a, b);
            for (int r = 0; r < rows; ++r)
                for (int c = 0; c < columns; ++c) {
                    // Rows and columns wrap independently. In a 3 x 5 matrix, position (0, 0)
                    // receives row wrap(-1, 3) = 2 and column wrap(-2, 5) = 3, so the value is 23.
                    const int source = value(wrap(r - rows / 2, rows), wrap(c - columns / 2, columns));
                    EXPECT_EQ(a[r][c], T(source)) << rows << " x " << columns << " at " << r << ", " << c;
                    EXPECT_EQ(b[r][c], T(-source)) << rows << " x " << columns << " at " << r << ", " << c;
                }
            ft.ishift(a, b);
            EXPECT_EQ(a, makeMatrix<T>(rows, columns, value)) << rows << " x " << columns;
        }
    }
}

TYPED_TEST(FourierTransformShift, RowsChangePlacesWithTheirStorage)
{
    using T = TypeParam;
    const FourierTransform<T> ft;
    for (int rows : {4, 5}) {
        Matrix<T> re = makeMatrix<T>(rows, 2, [](int r, int c) { return 2 * r + c; });
        Matrix<T> im = re;
        // Records where each row's samples lie before the shift. Afterwards the addresses
        // themselves must have followed the index rule, so shift has to exchange the storage of
        // whole rows; copying samples between rows would leave the addresses in place and fail.
        // With 5 rows, row 0 must end up with the buffer that belonged to row 3.
        std::vector<const T*> before(rows);
        for (int r = 0; r < rows; ++r) before[r] = re[r].data();
        ft.shift(re, im);
        for (int r = 0; r < rows; ++r)
            EXPECT_EQ(re[r].data(), before[wrap(r - rows / 2, rows)]) << rows << " rows, row " << r;
    }
}

// ---------------------------------------------------------------------------------
// Power spectrum and phase angle.

template <class T>
class FourierTransformSpectra : public testing::Test
{
};
TYPED_TEST_SUITE(FourierTransformSpectra, FloatingTypes);

TYPED_TEST(FourierTransformSpectra, PowerAndPhaseOfVectors)
{
    using T = TypeParam;
    const FourierTransform<T> ft;
    // The pairs cover the four quadrants and both ends of the axes. Reading re and im together,
    // (3, 4) gives power 25 and (-2, 2) gives power 8 and phase 3 pi / 4.
    const Vector<T> re = vectorOf<T>({3, -1, 0, 1, -1, 0, 1, -2});
    const Vector<T> im = vectorOf<T>({4, 0, -1, 1, -1, 1, 0, 2});

    // The output starts with a size other than that of the inputs, so the call has to resize it to
    // 8.
    Vector<T> power(2);
    ft.powerSpectrum(power, re, im);
    EXPECT_EQ(power, (vectorOf<T>({25, 1, 1, 2, 2, 1, 1, 8})));

    Vector<T> phase;
    ft.phaseAngle(phase, re, im);
    // The phases are compared closely. Between 2 and 4, where pi and 3 pi / 4 lie, neighbouring
    // values of T are 2 epsilon apart, so this allows two such steps.
    const double tol = 4 * static_cast<double>(std::numeric_limits<T>::epsilon());
    expectClose(phase, {std::atan2(4.0L, 3.0L), pi, -pi / 2, pi / 4, -3 * pi / 4, pi / 2, 0, 3 * pi / 4}, tol,
                "phase");

    // The output may be one of the inputs.
    Vector<T> a = re;
    Vector<T> b = im;
    ft.powerSpectrum(a, a, b);
    EXPECT_EQ(a, (vectorOf<T>({25, 1, 1, 2, 2, 1, 1, 8})));
    // a held the power spectrum, so the real part is restored. b still holds the imaginary part
    // and now serves as the output, which covers the other input as the destination.
    a = re;
    ft.phaseAngle(b, a, b);
    expectClose(b, {std::atan2(4.0L, 3.0L), pi, -pi / 2, pi / 4, -3 * pi / 4, pi / 2, 0, 3 * pi / 4}, tol,
                "phase into im");

    Vector<T> empty, out(3);
    ft.powerSpectrum(out, empty, empty);
    EXPECT_EQ(out.getSize(), 0);
    // The output is enlarged again so that phaseAngle also has to shrink it to zero, instead of
    // finding it already empty.
    out.setSize(3);
    ft.phaseAngle(out, empty, empty);
    EXPECT_EQ(out.getSize(), 0);
    ft.shift(empty, empty);
    ft.ishift(empty, empty);
    EXPECT_EQ(empty.getSize(), 0);
}

TYPED_TEST(FourierTransformSpectra, ShallowOutputs)
{
    using T = TypeParam;
    const FourierTransform<T> ft;
    const Vector<T> re = vectorOf<T>({3, 0});
    const Vector<T> im = vectorOf<T>({4, -2});

    T memory[3] = {T(7), T(8), T(9)};
    // A view over three samples cannot hold the result of two, and a view cannot be resized. The
    // call must therefore fail in setSize, whose text the handler expects, before it writes to the
    // caller's memory.
    Vector<T> wrong = Vector<T>::view(memory, 3);
    for (int spectrum = 0; spectrum < 2; ++spectrum) {
        try {
            if (spectrum == 0)
                ft.powerSpectrum(wrong, re, im);
            else
                ft.phaseAngle(wrong, re, im);
            ADD_FAILURE() << "no UsageError, spectrum " << spectrum;
        } catch (const UsageError& e) {
            EXPECT_EQ(e.getWhere(), "void Vector<T>::setSize(const int)");
            EXPECT_EQ(e.getWhat(), "This is a shallow vector (cannot be resized)");
        }
        EXPECT_EQ(wrong.getSize(), 3);
        EXPECT_EQ(memory[0], T(7));
        EXPECT_EQ(memory[1], T(8));
        EXPECT_EQ(memory[2], T(9));
    }

    // A view of exactly the right size needs no resizing, so the results go straight into memory:
    // 9 + 16 = 25 and 0 + 4 = 4. The third element lies outside the view and must keep its 9.
    Vector<T> right = Vector<T>::view(memory, 2);
    ft.powerSpectrum(right, re, im);
    EXPECT_EQ(memory[0], T(25));
    EXPECT_EQ(memory[1], T(4));
    EXPECT_EQ(memory[2], T(9));
}

TYPED_TEST(FourierTransformSpectra, PowerAndPhaseOfMatrices)
{
    using T = TypeParam;
    const FourierTransform<T> ft;
    // Row 0 holds the pairs (-1, 1), (0, 0), (1, -1) and row 1 holds (0, 0), (3, 4), (0, -1). The
    // lambdas return integers, so the zeros are positive and atan2(0, 0) is 0; a negative zero in
    // the real part would make it pi.
    const Matrix<T> re = makeMatrix<T>(2, 3, [](int r, int c) { return r == 0 ? c - 1 : 3 * (c == 1); });
    const Matrix<T> im = makeMatrix<T>(2, 3, [](int r, int c) { return r == 0 ? 1 - c : 4 * (c == 1) - (c == 2); });

    Matrix<T> power(1, 1);
    ft.powerSpectrum(power, re, im);
    EXPECT_EQ(power, makeMatrix<T>(2, 3, [](int r, int c) {
                  const int v[2][3] = {{2, 0, 2}, {0, 25, 1}};
                  return v[r][c];
              }));

    Matrix<T> phase;
    ft.phaseAngle(phase, re, im);
    // expectClose loops over the sizes of phase itself, so an output of the wrong shape has to be
    // caught here.
    ASSERT_EQ(phase.getSize1(), 2);
    ASSERT_EQ(phase.getSize2(), 3);
    const double tol = 4 * static_cast<double>(std::numeric_limits<T>::epsilon());
    expectClose(phase, [](int r, int c) {
        const long double v[2][3] = {{3 * pi / 4, 0, -pi / 4}, {0, std::atan2(4.0L, 3.0L), -pi / 2}};
        return v[r][c];
    }, tol, "phase");

    Matrix<T> a = re;
    // Writes the result over the real part. It must equal the spectrum computed into a separate
    // matrix.
    ft.powerSpectrum(a, a, im);
    EXPECT_EQ(a, power);
}

// ---------------------------------------------------------------------------------
// Size mismatches: the operation's own where text, and no argument changes.

template <class T>
class FourierTransformErrors : public testing::Test
{
};
TYPED_TEST_SUITE(FourierTransformErrors, FloatingTypes);

TYPED_TEST(FourierTransformErrors, DifferentSizesOfVectors)
{
    using T = TypeParam;
    using Op = std::function<void(const FourierTransform<T>&, Vector<T>&, Vector<T>&, Vector<T>&)>;
    struct Case
    {
        // The expected where text names the operation that was called, so an error that carried
        // the name of a shared inner step would fail the comparison.
        std::string where;
        // One signature fits the six operations: the transform, the real part, the imaginary part
        // and an output. The four that work in place ignore the last argument.
        Op op;
    };
    const Case cases[] = {
        {"void FourierTransform<T>::computeForward(...) const",
         [](auto& ft, auto& a, auto& b, auto&) { ft.computeForward(a, b); }},
        {"void FourierTransform<T>::computeBackward(...) const",
         [](auto& ft, auto& a, auto& b, auto&) { ft.computeBackward(a, b); }},
        {"void FourierTransform<T>::shift(...) const", [](auto& ft, auto& a, auto& b, auto&) { ft.shift(a, b); }},
        {"void FourierTransform<T>::ishift(...) const", [](auto& ft, auto& a, auto& b, auto&) { ft.ishift(a, b); }},
        {"void FourierTransform<T>::powerSpectrum(...) const",
         [](auto& ft, auto& a, auto& b, auto& out) { ft.powerSpectrum(out, a, b); }},
        {"void FourierTransform<T>::phaseAngle(...) const",
         [](auto& ft, auto& a, auto& b, auto& out) { ft.phaseAngle(out, a, b); }},
    };
    const FourierTransform<T> ft;
    for (const Case& c : cases) {
        // The mismatch is tried both ways, 4 against 3 and then 3 against 4, so a check that
        // looked only for a shorter imaginary part would not be enough.
        for (bool longerRe : {true, false}) {
            const Vector<T> re0 = longerRe ? vectorOf<T>({1, 2, 3, 4}) : vectorOf<T>({1, 2, 3});
            const Vector<T> im0 = longerRe ? vectorOf<T>({5, 6, 7}) : vectorOf<T>({5, 6, 7, 8});
            // The output has two samples, a size neither input has, so resizing it before the
            // sizes are compared would show in the final comparison.
            const Vector<T> out0 = vectorOf<T>({9, 9});
            Vector<T> re = re0, im = im0, out = out0;
            try {
                c.op(ft, re, im, out);
                ADD_FAILURE() << "no SizeError from " << c.where;
            } catch (const SizeError& e) {
                EXPECT_EQ(e.getWhere(), c.where);
                EXPECT_EQ(e.getWhat(), "Real and imaginary parts have different sizes");
            }
            // These comparisons stand after the handler, so they run whether or not the call
            // threw.
            EXPECT_EQ(re, re0) << c.where;
            EXPECT_EQ(im, im0) << c.where;
            EXPECT_EQ(out, out0) << c.where;
        }
    }
}

TYPED_TEST(FourierTransformErrors, DifferentSizesOfMatrices)
{
    using T = TypeParam;
    using Op = std::function<void(const FourierTransform<T>&, Matrix<T>&, Matrix<T>&, Matrix<T>&)>;
    struct Case
    {
        std::string where;
        Op op;
    };
    const Case cases[] = {
        {"void FourierTransform<T>::computeForward(...) const",
         [](auto& ft, auto& a, auto& b, auto&) { ft.computeForward(a, b); }},
        {"void FourierTransform<T>::computeBackward(...) const",
         [](auto& ft, auto& a, auto& b, auto&) { ft.computeBackward(a, b); }},
        {"void FourierTransform<T>::shift(...) const", [](auto& ft, auto& a, auto& b, auto&) { ft.shift(a, b); }},
        {"void FourierTransform<T>::ishift(...) const", [](auto& ft, auto& a, auto& b, auto&) { ft.ishift(a, b); }},
        {"void FourierTransform<T>::powerSpectrum(...) const",
         [](auto& ft, auto& a, auto& b, auto& out) { ft.powerSpectrum(out, a, b); }},
        {"void FourierTransform<T>::phaseAngle(...) const",
         [](auto& ft, auto& a, auto& b, auto& out) { ft.phaseAngle(out, a, b); }},
    };
    auto value = [](int r, int c) { return 1 + 4 * r + c; };
    const FourierTransform<T> ft;
    for (const Case& c : cases) {
        // Rows differ, then columns differ.
        for (auto [rows, columns] : {std::pair{3, 2}, std::pair{2, 3}}) {
            // The real part stays 2 x 2 while the imaginary part is 3 x 2 and then 2 x 3, so
            // exactly one dimension differs in each case. The output is 1 x 1, unlike both, and
            // reveals an early resize.
            const Matrix<T> re0 = makeMatrix<T>(2, 2, value);
            const Matrix<T> im0 = makeMatrix<T>(rows, columns, value);
            const Matrix<T> out0 = makeMatrix<T>(1, 1, value);
            Matrix<T> re = re0, im = im0, out = out0;
            try {
                c.op(ft, re, im, out);
                ADD_FAILURE() << "no SizeError from " << c.where;
            } catch (const SizeError& e) {
                EXPECT_EQ(e.getWhere(), c.where);
                EXPECT_EQ(e.getWhat(), "Real and imaginary parts have different sizes");
            }
            EXPECT_EQ(re, re0) << c.where;
            EXPECT_EQ(im, im0) << c.where;
            EXPECT_EQ(out, out0) << c.where;
        }
    }
}

// ---------------------------------------------------------------------------------
// Transforms of all precisions from several threads at once plan one at a time.

template <class T>
bool roundTripHolds(int iterations)
{
    // Reports through its return value, so the test can collect the results from its threads and
    // check them after joining. Each iteration transforms new inputs forward and back in one and
    // two dimensions.
    const FourierTransform<T> ft;
    const int n = 24;
    for (int i = 0; i < iterations; ++i) {
        Vector<T> re(n), im(n);
        Matrix<T> mr = makeMatrix<T>(3, 4, [](int r, int c) { return r - c; });
        Matrix<T> mi = makeMatrix<T>(3, 4, [](int r, int c) { return r * c; });
        for (int j = 0; j < n; ++j) {
            re[j] = T(j % 5);
            im[j] = T(-(j % 3));
        }
        ft.computeForward(re, im);
        ft.computeBackward(re, im);
        ft.computeForward(mr, mi);
        ft.computeBackward(mr, mi);
        // One bound serves both shapes. The vectors come back as large as 24 * 4 = 96 and the
        // matrices as large as 12 * 6 = 72, both under the scale of 5 * 24 = 120. For float the
        // bound is about 0.02.
        const double tol = tolerance<T>(n, 5.0 * n);
        // The expected values are rebuilt from the index formulas times the sample count. The
        // imaginary input was negative, so adding n * (j % 3) must bring the result back to about
        // zero.
        for (int j = 0; j < n; ++j)
            if (std::fabs(static_cast<double>(re[j]) - n * (j % 5)) > tol ||
                std::fabs(static_cast<double>(im[j]) + n * (j % 3)) > tol)
                return false;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c)
                if (std::fabs(static_cast<double>(mr[r][c]) - 12.0 * (r - c)) > tol ||
                    std::fabs(static_cast<double>(mi[r][c]) - 12.0 * r * c) > tol)
                    return false;
    }
    return true;
}

TEST(FourierTransformThreads, ConcurrentTransformsOfEveryPrecision)
{
    // Each thread writes its own element, so the array needs no lock, and the main thread reads it
    // only after the joins.
    bool ok[6] = {};
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t) {
        // t is captured by value because the loop changes it while the threads run. Six threads
        // over three types give two threads for each precision, so transforms of the same type and
        // of different types overlap.
        threads.emplace_back([t, &ok] {
            switch (t % 3) {
            case 0: ok[t] = roundTripHolds<float>(200); break;
            case 1: ok[t] = roundTripHolds<double>(200); break;
            default: ok[t] = roundTripHolds<long double>(200); break;
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (int t = 0; t < 6; ++t) EXPECT_TRUE(ok[t]) << "thread " << t;
}

} // namespace

namespace {

template <class T>
class FourierTransformCompute : public testing::Test
{
};
TYPED_TEST_SUITE(FourierTransformCompute, FloatingTypes);

TYPED_TEST(FourierTransformCompute, PublicStepWithEitherSign)
{
    using T = TypeParam;
    const FourierTransform<T> ft;
    // A delta at index 1 of 4 samples: X[k] = exp(sign 2 pi i k / 4) = (1, i sign, -1, -i sign).
    for (int sign : {-1, 1}) {
        Vector<T> re = vectorOf<T>({0, 1, 0, 0});
        Vector<T> im = vectorOf<T>({0, 0, 0, 0});
        ft.compute(re, im, sign);
        expectClose(re, {1, 0, -1, 0}, tolerance<T>(4), "real part");
        expectClose(im, {0, static_cast<long double>(sign), 0, -static_cast<long double>(sign)}, tolerance<T>(4),
                    "imaginary part");
    }
    // An impulse at the origin has angle 0 at every frequency, so the transform is 1 everywhere
    // and its imaginary part is 0 for either sign.
    Matrix<T> re = makeMatrix<T>(2, 2, [](int r, int c) { return r == 0 && c == 0 ? 1.0L : 0.0L; });
    Matrix<T> im = makeMatrix<T>(2, 2, [](int, int) { return 0.0L; });
    ft.compute(re, im, 1);
    expectClose(re, [](int, int) { return 1.0L; }, tolerance<T>(4), "2-D real part");
    expectClose(im, [](int, int) { return 0.0L; }, tolerance<T>(4), "2-D imaginary part");
}

TYPED_TEST(FourierTransformCompute, ChecksSizesAndSign)
{
    using T = TypeParam;
    const FourierTransform<T> ft;
    const std::string where = "void FourierTransform<T>::compute(...) const";
    Vector<T> re = vectorOf<T>({1, 2, 3});
    Vector<T> im = vectorOf<T>({0, 0});
    try {
        ft.compute(re, im, -1);
        FAIL() << "different sizes must be refused";
    } catch (SizeError& e) {
        EXPECT_EQ(e.getWhere(), where);
        EXPECT_EQ(e.getWhat(), "Real and imaginary parts have different sizes");
    }
    Matrix<T> a(2u, 3u), b(2u, 2u);
    EXPECT_THROW(ft.compute(a, b, -1), SizeError);
    // This vector has the same size as re, so the size check passes and the call gets as far as
    // checking the sign.
    Vector<T> same = vectorOf<T>({0, 0, 0});
    // Both 2 and -2 are refused, so it is not enough for the sign to be non-zero: only the two
    // unit values count.
    for (int sign : {0, 2, -2}) {
        try {
            ft.compute(re, same, sign);
            FAIL() << "sign " << sign << " must be refused";
        } catch (RangeError& e) {
            EXPECT_EQ(e.getWhere(), where);
            EXPECT_EQ(e.getWhat(), "Sign must be -1 or +1");
        }
    }
    // None of the refused calls may have changed the samples.
    EXPECT_EQ(re, (vectorOf<T>({1, 2, 3})));
}

}  // namespace

// ---------------------------------------------------------------------------------
// Kept plans give the bits of a plan made for the call.

namespace {

// The FFTW interface of one precision, for plans made afresh.
template <class T>
struct Fresh;

// The primary template is declared but not defined, so using it with another type fails to
// compile. The three specialisations give the same member names to the fftwf_, fftw_ and fftwl_
// functions, which lets freshTransform be written once.
template <>
struct Fresh<float>
{
    using Complex = fftwf_complex;
    static constexpr auto alloc = fftwf_alloc_complex;
    static constexpr auto plan = fftwf_plan_dft_1d;
    static constexpr auto execute = fftwf_execute;
    static constexpr auto destroy = fftwf_destroy_plan;
    static constexpr auto release = fftwf_free;
};

template <>
struct Fresh<double>
{
    using Complex = fftw_complex;
    static constexpr auto alloc = fftw_alloc_complex;
    static constexpr auto plan = fftw_plan_dft_1d;
    static constexpr auto execute = fftw_execute;
    static constexpr auto destroy = fftw_destroy_plan;
    static constexpr auto release = fftw_free;
};

template <>
struct Fresh<long double>
{
    using Complex = fftwl_complex;
    static constexpr auto alloc = fftwl_alloc_complex;
    static constexpr auto plan = fftwl_plan_dft_1d;
    static constexpr auto execute = fftwl_execute;
    static constexpr auto destroy = fftwl_destroy_plan;
    static constexpr auto release = fftwl_free;
};

// The transform of n interleaved samples with an ESTIMATE plan made for the call.
template <class T>
void freshTransform(std::vector<T>& z, int n, int sign)
{
    using F = Fresh<T>;
    // FFTW's own allocator returns memory aligned for its vector instructions. It has to be given
    // back with the free function of the same precision.
    typename F::Complex* b = F::alloc(static_cast<std::size_t>(n));
    // The plan works in place, since input and output are the same buffer. FFTW defines its
    // forward direction as -1 and its backward one as +1, so sign is passed on unchanged. FFTW's
    // planner is not thread safe by default, so this helper is called only where no other thread
    // is planning.
    auto p = F::plan(n, b, b, sign, FFTW_ESTIMATE);
    for (int k = 0; k < n; ++k) {
        // Sample k occupies elements 2k and 2k + 1 of z, real part first, which matches the two
        // elements of an FFTW complex number.
        b[k][0] = z[2 * static_cast<std::size_t>(k)];
        b[k][1] = z[2 * static_cast<std::size_t>(k) + 1];
    }
    F::execute(p);
    for (int k = 0; k < n; ++k) {
        z[2 * static_cast<std::size_t>(k)] = b[k][0];
        z[2 * static_cast<std::size_t>(k) + 1] = b[k][1];
    }
    F::destroy(p);
    F::release(b);
}

template <class T>
bool sameBits(T x, T y)
{
    // Equality alone would accept 0 against -0, so the sign bits are compared as well. A NaN is
    // not equal even to itself, so two NaNs count as the same whatever their sign or payload.
    return (x == y && std::signbit(x) == std::signbit(y)) || (std::isnan(x) && std::isnan(y));
}

template <class T>
class FourierTransformPlans : public testing::Test
{
};
TYPED_TEST_SUITE(FourierTransformPlans, FloatingTypes);

// Random, repeated and special values, over more shapes than the plans kept, each
// size transformed again after others have been planned, through the vectors and in
// place on pairs at two alignments.
TYPED_TEST(FourierTransformPlans, KeptPlansGiveTheBitsOfFreshPlans)
{
    using T = TypeParam;
    const FourierTransform<T> ft;
    std::mt19937 engine(5);
    std::uniform_real_distribution<double> u(-1e3, 1e3);
    std::vector<int> sizes;
    for (int n = 1; n <= 90; ++n) sizes.push_back(n);
    // The second list adds larger lengths, then returns to 17, 64 and 1000 after many other sizes
    // have been planned in between.
    for (int n : {128, 1000, 1024, 4096, 4097, 17, 64, 1000}) sizes.push_back(n);
    for (std::size_t s = 0; s < sizes.size(); ++s) {
        const int n = sizes[s];
        for (int sign : {-1, 1}) {
            std::vector<T> z(2 * static_cast<std::size_t>(n));
            for (std::size_t k = 0; k < z.size(); ++k) {
                // The kind of value depends on s + k, so neighbouring elements differ in kind and
                // the pattern starts at a different point for the next size. Random values, small
                // repeated integers, thirds or negative zeros, and values no larger than about
                // 1e-17 meet in the same sum. For s = 0, element 2 is 1/3 and element 14 is -0.
                switch ((s + k) % 4) {
                case 0: z[k] = static_cast<T>(u(engine)); break;
                case 1: z[k] = T(engine() % 3); break;
                case 2: z[k] = k % 7 == 0 ? -T(0) : T(1) / T(3); break;
                default: z[k] = static_cast<T>(u(engine) * 1e-20); break;
                }
            }
            // Entry 40 is the length 41, and element 3 is the imaginary part of its sample 1. The
            // infinity spreads through the sums and can produce NaN, which is why sameBits accepts
            // a pair of NaNs.
            if (s == 40) z[3] = std::numeric_limits<T>::infinity();
            std::vector<T> expected = z;
            freshTransform(expected, n, sign);
            Vector<T> re(n), im(n);
            for (int k = 0; k < n; ++k) {
                re[k] = z[2 * static_cast<std::size_t>(k)];
                im[k] = z[2 * static_cast<std::size_t>(k) + 1];
            }
            ft.compute(re, im, sign);
            // In place on pairs at the start of an aligned buffer and one sample further.
            std::vector<T> shifted(z.size() + 2);
            // The first two elements are left as padding, so the pairs begin one complex sample
            // into the buffer. FFTW may run other code for another alignment, and so round
            // differently; this result is therefore held to a tolerance and not to the exact bits.
            std::copy(z.begin(), z.end(), shifted.begin() + 2);
            ft.compute(shifted.data() + 2, n, sign);
            // The buffer is requested for the current n, then filled from z, since the call below
            // replaces the pairs with their transform.
            T* samples = FourierTransform<T>::threadSamples(n);
            std::copy(z.begin(), z.end(), samples);
            ft.compute(samples, n, sign);
            for (int k = 0; k < n; ++k) {
                const std::size_t r = 2 * static_cast<std::size_t>(k), i = r + 1;
                // ASSERT ends the test at the first differing sample, which avoids thousands of
                // further messages for a long transform.
                ASSERT_TRUE(sameBits(re[k], expected[r]) && sameBits(im[k], expected[i]))
                    << "size " << n << ", sign " << sign << ", sample " << k;
                ASSERT_TRUE(sameBits(samples[r], expected[r]) && sameBits(samples[i], expected[i]))
                    << "size " << n << ", sign " << sign << ", sample " << k << " in place";
                // Infinite and NaN samples are left out because their difference is not a usable
                // number. The bound is relative for large values and absolute near zero: an
                // expected 499 allows 0.5, an expected 0 allows 0.001.
                if (std::isfinite(static_cast<double>(expected[r]))) {
                    EXPECT_NEAR(static_cast<double>(shifted[r + 2]), static_cast<double>(expected[r]),
                                1e-3 * (1 + std::fabs(static_cast<double>(expected[r]))));
                }
            }
        }
    }
    // A refused sign, and no sample at all.
    T one[2] = {1, 2};
    EXPECT_THROW(ft.compute(one, 1, 0), RangeError);
    // With a length of 0 and a valid sign the call returns without touching the samples.
    ft.compute(one, 0, 1);
    EXPECT_EQ(one[0], T(1));
}

// Threads transforming sizes that evict each other's plans all keep their answers.
TEST(FourierTransformPlans, ThreadsShareAndEvictPlans)
{
    std::vector<std::thread> threads;
    bool ok[4] = {};
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t, &ok] {
            const FourierTransform<double> ft;
            bool good = true;
            for (int round = 0; round < 30; ++round)
                for (int n = 2 + t; n < 120; n += 4) {
                    Vector<double> re(n), im(n);
                    for (int k = 0; k < n; ++k) {
                        re[k] = k % 3;
                        im[k] = -(k % 5);
                    }
                    ft.computeForward(re, im);
                    ft.computeBackward(re, im);
                    // Once a sample is wrong the comparisons stop, but the transforms go on, so
                    // the other threads keep facing the same load. The inputs are small integers,
                    // and the bound of 1e-9 * n is far below the distance between neighbouring
                    // expected values.
                    for (int k = 0; k < n && good; ++k)
                        good = std::fabs(re[k] - n * (k % 3)) < 1e-9 * n && std::fabs(im[k] + n * (k % 5)) < 1e-9 * n;
                }
            // The result is stored once, when the thread has finished, in an element that no other
            // thread writes.
            ok[t] = good;
        });
    for (std::thread& thread : threads) thread.join();
    for (int t = 0; t < 4; ++t) EXPECT_TRUE(ok[t]) << "thread " << t;
}

} // namespace

}  // namespace fouriertransform_test
