/*
 * Google Test cases for the Jacobi eigen-decomposition of symmetric matrices, its sort and its
 * single plane rotation. Helpers build matrices with known or random contents, and
 * expectEigenDecomposition judges a result by its mathematical properties instead of by stored
 * numbers. Small matrices with simple entries are also compared exactly, which fixes the order of
 * the eigenvalues and the signs of the vectors. The solver reads the upper triangle, so the
 * helpers mirror that triangle and some inputs hold unrelated values below it.
 */
#include "linalg/vorlasquarematrix.h"

#include <cmath>
#include <initializer_list>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tests/common/vectors.h"

#include "foundation/exception.h"
#include "linalg/vorlavector.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace squarematrixeigen_test {

namespace {

using FloatingTypes = testing::Types<float, double, long double>;

// Takes long double values and converts each one to T once. The order is the number of rows, and
// the caller must give that many values in every row, as the loop writes wherever the list leads.
template <class T>
SquareMatrix<T> square(std::initializer_list<std::initializer_list<long double>> rows)
{
    SquareMatrix<T> m(static_cast<unsigned int>(rows.size()));
    int i = 0;
    for (const auto& row : rows) {
        int j = 0;
        for (long double x : row) m(i, j++) = static_cast<T>(x);
        ++i;
    }
    return m;
}

// The fatal checks return from this helper, not from the calling test, which carries on. Elements
// are compared exactly, but -0 equals 0, so zeros in negated columns still match.
template <class T>
void expectMatrixEq(const Matrix<T>& m, std::initializer_list<std::initializer_list<long double>> rows)
{
    ASSERT_EQ(m.getSize1(), static_cast<int>(rows.size()));
    int i = 0;
    for (const auto& row : rows) {
        ASSERT_EQ(m.getSize2(), static_cast<int>(row.size()));
        int j = 0;
        for (long double x : row) {
            EXPECT_EQ(m(i, j), static_cast<T>(x)) << "element (" << i << ", " << j << ")";
            ++j;
        }
        ++i;
    }
}

// Exact element-wise equality of two matrices of the same size.
template <class T>
void expectSameMatrix(const Matrix<T>& a, const Matrix<T>& b)
{
    ASSERT_EQ(a.getSize1(), b.getSize1());
    ASSERT_EQ(a.getSize2(), b.getSize2());
    for (int i = 0; i < a.getSize1(); ++i)
        for (int j = 0; j < a.getSize2(); ++j) EXPECT_EQ(a(i, j), b(i, j)) << "element (" << i << ", " << j << ")";
}

// Determinant by Gaussian elimination with partial pivoting, in extended precision.
template <class T>
long double determinant(const Matrix<T>& m)
{
    // The matrix is copied into long double rows, since elimination overwrites them. An order of 0
    // skips the loop and returns 1.
    const int n = m.getSize1();
    std::vector<std::vector<long double>> a(n, std::vector<long double>(n));
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) a[i][j] = m(i, j);
    long double det = 1.0L;
    for (int k = 0; k < n; ++k) {
        // Taking the largest remaining element of the column as pivot keeps the factors f at
        // magnitude 1 or less and so limits rounding errors.
        int pivot = k;
        for (int i = k + 1; i < n; ++i)
            if (std::fabs(a[i][k]) > std::fabs(a[pivot][k])) pivot = i;
        // If the largest element is zero, the rest of the column is zero and the determinant is
        // too. Returning here also avoids dividing by zero below.
        if (a[pivot][k] == 0.0L) return 0.0L;
        if (pivot != k) {
            // Swapping two rows reverses the sign. For {{0, -1}, {1, 0}} the swap gives -1, and
            // the pivots 1 and -1 then bring the result to 1.
            std::swap(a[pivot], a[k]);
            det = -det;
        }
        det *= a[k][k];
        for (int i = k + 1; i < n; ++i) {
            const long double f = a[i][k] / a[k][k];
            for (int j = k; j < n; ++j) a[i][j] -= f * a[k][j];
        }
    }
    return det;
}

// Checks that the columns of v are orthonormal eigenvectors of the symmetric matrix
// whose upper triangle a holds, with determinant +1, and that the eigenvalues sum to
// the trace. tolerance is relative to the largest element magnitude of a.
template <class T>
void expectEigenDecomposition(const SquareMatrix<T>& a, const Vector<T>& d, const SquareMatrix<T>& v,
                              long double tolerance)
{
    const int n = a.getSize1();
    ASSERT_EQ(d.getSize(), n);
    ASSERT_EQ(v.getSize1(), n);
    ASSERT_EQ(v.getSize2(), n);
    // Reads the matrix as the solver does: a position below the diagonal is taken from its mirror
    // above. Using a(i, j) directly would fail for inputs whose lower triangle holds unrelated
    // values.
    auto sym = [&](int i, int j) -> long double { return i <= j ? a(i, j) : a(j, i); };
    long double scale = 0.0L;
    long double trace = 0.0L;
    long double sum = 0.0L;
    for (int i = 0; i < n; ++i) {
        trace += sym(i, i);
        sum += d[i];
        for (int j = 0; j < n; ++j) scale = std::max(scale, std::fabs(sym(i, j)));
    }
    // A zero matrix has no magnitude to divide by, so its errors are measured absolutely.
    if (scale == 0.0L) scale = 1.0L;
    for (int k = 0; k < n; ++k) {
        for (int i = 0; i < n; ++i) {
            long double av = 0.0L;
            for (int j = 0; j < n; ++j) av += sym(i, j) * v(j, k);
            // Both sides are divided by the scale before they are compared. Without that, a matrix
            // of size 1e-20 would pass with almost any result and one of size 1e20 would fail from
            // ordinary rounding.
            EXPECT_NEAR(static_cast<double>(av / scale), static_cast<double>(d[k] * v(i, k) / scale),
                        static_cast<double>(tolerance))
                << "A v = lambda v, column " << k << ", row " << i;
        }
        // For k == l this is the squared length, expected to be 1; for other pairs the columns
        // must be orthogonal.
        for (int l = 0; l < n; ++l) {
            long double dot = 0.0L;
            for (int i = 0; i < n; ++i) dot += static_cast<long double>(v(i, k)) * v(i, l);
            EXPECT_NEAR(static_cast<double>(dot), k == l ? 1.0 : 0.0, static_cast<double>(tolerance))
                << "columns " << k << " and " << l;
        }
    }
    // Orthonormal columns allow a determinant of 1 or -1. Only 1 is accepted, so a sort that swaps
    // columns must also negate one of them.
    EXPECT_NEAR(static_cast<double>(determinant(v)), 1.0, static_cast<double>(tolerance));
    // The trace is a sum of n values, so the tolerance grows by the factor n.
    EXPECT_NEAR(static_cast<double>(sum / scale), static_cast<double>(trace / scale),
                static_cast<double>(n * tolerance));
}

// The allowance grows with the order and follows the precision of T. For double and n = 2 it is
// 192 times the machine epsilon, about 4.3e-14.
template <class T>
long double tolerance(int n)
{
    return 64.0L * (n + 1) * std::numeric_limits<T>::epsilon();
}

// A random symmetric matrix; the lower triangle is filled with unrelated values, which
// the decomposition must ignore.
template <class T>
SquareMatrix<T> randomSymmetric(int n, std::mt19937& engine, double scale)
{
    // The engine is passed by reference and advances with each draw, so successive calls give
    // different matrices while a fixed seed keeps the sequence repeatable.
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    SquareMatrix<T> m(static_cast<unsigned int>(n));
    for (int i = 0; i < n; ++i)
        for (int j = i; j < n; ++j) m(i, j) = static_cast<T>(scale * u(engine));
    // These values reach 1000 whatever the scale is. At scale 1e-20 they dwarf the real elements,
    // so reading even one would spoil the result.
    for (int i = 1; i < n; ++i)
        for (int j = 0; j < i; ++j) m(i, j) = static_cast<T>(1000.0 * u(engine));
    return m;
}

// Q diag(lambda) Q^T with Q a product of plane rotations of random angles.
template <class T>
SquareMatrix<T> withEigenvalues(const std::vector<long double>& lambda, std::mt19937& engine)
{
    const int n = static_cast<int>(lambda.size());
    std::uniform_real_distribution<double> angle(-3.0, 3.0);
    std::vector<std::vector<long double>> q(n, std::vector<long double>(n, 0.0L));
    // Starting from the identity and applying only rotations keeps q orthogonal, so the matrix
    // built from it has the values of lambda as eigenvalues, up to rounding.
    for (int i = 0; i < n; ++i) q[i][i] = 1.0L;
    for (int p = 0; p < n; ++p)
        for (int r = p + 1; r < n; ++r) {
            const long double theta = angle(engine);
            const long double c = std::cos(theta);
            const long double s = std::sin(theta);
            for (int i = 0; i < n; ++i) {
                // Both old values are saved first because each of the two new ones depends on
                // both.
                const long double x = q[i][p];
                const long double y = q[i][r];
                q[i][p] = c * x - s * y;
                q[i][r] = s * x + c * y;
            }
        }
    SquareMatrix<T> m(static_cast<unsigned int>(n));
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            long double x = 0.0L;
            // Element (i, j) of Q diag(lambda) Q^T. The sum runs in long double and is rounded to
            // T once, when it is stored.
            for (int k = 0; k < n; ++k) x += q[i][k] * lambda[k] * q[j][k];
            m(i, j) = static_cast<T>(x);
        }
    return m;
}

// Equal neighbours are allowed, but a NaN would fail the comparison.
template <class T>
void expectSortedDecreasing(const Vector<T>& d)
{
    for (int i = 1; i < d.getSize(); ++i) EXPECT_GE(d[i - 1], d[i]) << "position " << i;
}

template <class T>
class SquareMatrixEigen : public testing::Test
{
};
TYPED_TEST_SUITE(SquareMatrixEigen, FloatingTypes);

// With equal diagonal elements a single rotation by 45 degrees finishes the work, so the
// eigenvalues, their unsorted order and the signs of the vectors can be stated in advance.
TYPED_TEST(SquareMatrixEigen, TwoByTwoWithEqualDiagonalRotatesByFortyFiveDegrees)
{
    using T = TypeParam;
    const SquareMatrix<T> a = square<T>({{2, 1}, {1, 2}});
    Vector<T> d;
    SquareMatrix<T> v;
    a.eigenJacobi(d, v, false);

    // Following the formulas in FloatRotationParametersWidenToDouble, theta is 0, so t = -1 and t
    // * apq = -1. The values become 2 + 1 = 3 and 2 - 1 = 1, in that order without any sort.
    EXPECT_EQ(d, vectorOf<T>({3, 1}));
    const long double r = 1.0L / std::sqrt(2.0L);
    const long double tol = 4 * std::numeric_limits<T>::epsilon();
    ASSERT_EQ(v.getSize1(), 2);
    EXPECT_NEAR(static_cast<double>(v(0, 0)), static_cast<double>(r), static_cast<double>(tol));
    EXPECT_NEAR(static_cast<double>(v(1, 0)), static_cast<double>(r), static_cast<double>(tol));
    EXPECT_NEAR(static_cast<double>(v(0, 1)), static_cast<double>(-r), static_cast<double>(tol));
    EXPECT_NEAR(static_cast<double>(v(1, 1)), static_cast<double>(r), static_cast<double>(tol));
    expectEigenDecomposition(a, d, v, tolerance<T>(2));

    // The element below the diagonal is never read.
    Vector<T> d2;
    SquareMatrix<T> v2;
    // The same upper triangle with 5 in place of 1 below it must give bit-for-bit equal values and
    // vectors.
    square<T>({{2, 1}, {5, 2}}).eigenJacobi(d2, v2, false);
    EXPECT_EQ(d2, d);
    expectSameMatrix(v2, v);
}

TYPED_TEST(SquareMatrixEigen, EigenvaluesAloneSortedOrNot)
{
    using T = TypeParam;
    EXPECT_EQ(square<T>({{2, 1}, {1, 2}}).eigenValues(true), vectorOf<T>({3, 1}));
    EXPECT_EQ(square<T>({{1, 2}, {2, 1}}).eigenValues(true), vectorOf<T>({3, -1}));
    // The rotation happens to leave the larger value first, so sorted and unsorted results agree
    // here. The diagonal matrix below is the case that tells the two apart, as nothing is rotated.
    EXPECT_EQ(square<T>({{1, 2}, {2, 1}}).eigenValues(false), vectorOf<T>({3, -1}));
    EXPECT_EQ(square<T>({{1, 0}, {0, 3}}).eigenValues(false), vectorOf<T>({1, 3}));
    EXPECT_EQ(square<T>({{1, 0}, {0, 3}}).eigenValues(true), vectorOf<T>({3, 1}));
}

TYPED_TEST(SquareMatrixEigen, DiagonalMatrixSortsWithTheMovedColumnNegated)
{
    using T = TypeParam;
    const SquareMatrix<T> a = square<T>({{1, 0}, {0, 3}});
    Vector<T> d;
    SquareMatrix<T> v;
    a.eigenJacobi(d, v, false);
    EXPECT_EQ(d, vectorOf<T>({1, 3}));
    expectMatrixEq<T>(v, {{1, 0}, {0, 1}});

    a.eigenJacobi(d, v, true);
    EXPECT_EQ(d, vectorOf<T>({3, 1}));
    // The second unit column moves to the front unchanged, and the first goes to the second place
    // negated. Without the negation the determinant would be -1.
    expectMatrixEq<T>(v, {{0, -1}, {1, 0}});
    EXPECT_EQ(determinant(v), 1.0L);
}

TYPED_TEST(SquareMatrixEigen, OneByOneAndEmpty)
{
    using T = TypeParam;
    // Both outputs start with a wrong size and other contents, so the call has to resize and
    // overwrite them.
    Vector<T> d = vectorOf<T>({9, 9, 9});
    SquareMatrix<T> v = square<T>({{5, 5}, {5, 5}});
    square<T>({{-4.5}}).eigenJacobi(d, v, true);
    EXPECT_EQ(d, vectorOf<T>({-4.5}));
    expectMatrixEq<T>(v, {{1}});

    // The same outputs are passed again and must now shrink to size 0, without an error for the
    // empty matrix.
    SquareMatrix<T>().eigenJacobi(d, v, true);
    EXPECT_EQ(d.getSize(), 0);
    EXPECT_EQ(v.getSize1(), 0);
    EXPECT_EQ(v.getSize2(), 0);
    EXPECT_EQ(SquareMatrix<T>().eigenValues(false).getSize(), 0);
}

// The input must come back unchanged, and earlier contents of the outputs must not influence the
// result. The comparisons between runs are exact, because the same steps on the same input round
// the same way.
TYPED_TEST(SquareMatrixEigen, OutputsAreOverwrittenAndTheInputKept)
{
    using T = TypeParam;
    std::mt19937 engine(11);
    const SquareMatrix<T> a = randomSymmetric<T>(4, engine, 1.0);
    const SquareMatrix<T> before = a;

    Vector<T> d = vectorOf<T>({7, 7, 7, 7, 7, 7});
    SquareMatrix<T> v = square<T>({{3, 3}, {3, 3}});
    a.eigenJacobi(d, v, true);
    expectSameMatrix(a, before);
    expectEigenDecomposition(a, d, v, tolerance<T>(4));

    // A second call gives the same, whatever the outputs held.
    Vector<T> d2;
    // This output already has the right order, so stale elements could survive if the solver did
    // not reset them before accumulating rotations.
    SquareMatrix<T> v2 = square<T>({{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}});
    a.eigenJacobi(d2, v2, true);
    EXPECT_EQ(d2, d);
    expectSameMatrix(v2, v);
    // Asking for the values alone must give exactly the same numbers as the full decomposition.
    EXPECT_EQ(a.eigenValues(true), d);
}

TYPED_TEST(SquareMatrixEigen, RandomSymmetricMatrices)
{
    using T = TypeParam;
    std::mt19937 engine(20240611);
    for (int n : {2, 3, 4, 5, 8, 13, 24}) {
        // The square of 1e20 is 1e40, beyond the range of float, and 1e-40 is below its normal
        // range. A solver that squared the elements directly would lose these cases in single
        // precision.
        for (double scale : {1.0, 1e-20, 1e20}) {
            SCOPED_TRACE(testing::Message() << "n = " << n << ", scale = " << scale);
            const SquareMatrix<T> a = randomSymmetric<T>(n, engine, scale);

            Vector<T> d;
            SquareMatrix<T> v;
            a.eigenJacobi(d, v, false);
            expectEigenDecomposition(a, d, v, tolerance<T>(n));

            Vector<T> ds;
            SquareMatrix<T> vs;
            a.eigenJacobi(ds, vs, true);
            expectEigenDecomposition(a, ds, vs, tolerance<T>(n));
            expectSortedDecreasing(ds);

            // The sort permutes the unsorted result and negates the columns it moves later.
            std::vector<bool> used(n, false);
            for (int k = 0; k < n; ++k) {
                // Finds the unsorted column that this sorted value came from. Values are compared
                // exactly because sorting moves them without arithmetic, and used keeps one column
                // from being matched twice when values repeat.
                int match = -1;
                for (int j = 0; j < n && match < 0; ++j)
                    if (!used[j] && d[j] == ds[k]) match = j;
                // Fatal, since match is used as an index right after.
                ASSERT_GE(match, 0) << "sorted eigenvalue " << k;
                used[match] = true;
                bool same = true;
                bool negated = true;
                for (int i = 0; i < n; ++i) {
                    same = same && vs(i, k) == v(i, match);
                    negated = negated && vs(i, k) == -v(i, match);
                }
                // The sign must be the same for the whole column. Flipping some elements only
                // would no longer give an eigenvector.
                EXPECT_TRUE(same || negated) << "sorted column " << k;
            }
        }
    }
}

// Matrices whose eigenvalues are known in closed form or by construction, so the values can be
// checked on their own as well as through the general properties.
TYPED_TEST(SquareMatrixEigen, StructuredMatrices)
{
    using T = TypeParam;
    const long double pi = std::acos(-1.0L);

    {
        SCOPED_TRACE("second-difference matrix");
        const int n = 6;
        SquareMatrix<T> a(n);
        a.setZeros(n);
        for (int i = 0; i < n; ++i) a(i, i) = 2;
        for (int i = 0; i + 1 < n; ++i) a(i, i + 1) = a(i + 1, i) = -1;
        Vector<T> d;
        SquareMatrix<T> v;
        a.eigenJacobi(d, v, true);
        expectEigenDecomposition(a, d, v, tolerance<T>(n));
        for (int k = 0; k < n; ++k) {
            // The eigenvalues are 2 - 2 cos(j pi / (n + 1)) for j = 1 to n, growing with j, so j =
            // n - k gives decreasing order. For n = 6 and k = 0 this is 2 - 2 cos(6 pi / 7), about
            // 3.802.
            const long double expected = 2.0L - 2.0L * std::cos((n - k) * pi / (n + 1));
            EXPECT_NEAR(static_cast<double>(d[k]), static_cast<double>(expected),
                        static_cast<double>(tolerance<T>(n)));
        }
    }
    {
        SCOPED_TRACE("all ones");
        const int n = 5;
        SquareMatrix<T> a(n);
        a.setOnes(n);
        Vector<T> d;
        SquareMatrix<T> v;
        a.eigenJacobi(d, v, true);
        expectEigenDecomposition(a, d, v, tolerance<T>(n));
        // The vector of ones is mapped to five times itself, and whatever is orthogonal to it is
        // mapped to zero.
        EXPECT_NEAR(static_cast<double>(d[0]), 5.0, static_cast<double>(tolerance<T>(n)));
        for (int k = 1; k < n; ++k) EXPECT_NEAR(static_cast<double>(d[k]), 0.0, static_cast<double>(tolerance<T>(n)));
    }
    {
        SCOPED_TRACE("identity");
        SquareMatrix<T> a(4);
        a.setIdentity();
        Vector<T> d;
        SquareMatrix<T> v;
        a.eigenJacobi(d, v, true);
        EXPECT_EQ(d, vectorOf<T>({1, 1, 1, 1}));
        // Nothing is rotated and equal values are not moved, so the vectors stay the identity,
        // just like the input.
        expectSameMatrix(v, a);
    }
    {
        SCOPED_TRACE("repeated eigenvalues");
        std::mt19937 engine(5);
        // Vectors of a repeated eigenvalue are not unique, so they are judged by the general
        // properties and not against the columns of Q.
        const std::vector<long double> lambda = {3, 3, -1, -1, -1, 0.5};
        const SquareMatrix<T> a = withEigenvalues<T>(lambda, engine);
        Vector<T> d;
        SquareMatrix<T> v;
        a.eigenJacobi(d, v, true);
        expectEigenDecomposition(a, d, v, tolerance<T>(6));
        const std::vector<long double> sorted = {3, 3, 0.5, -1, -1, -1};
        for (int k = 0; k < 6; ++k)
            EXPECT_NEAR(static_cast<double>(d[k]), static_cast<double>(sorted[k]),
                        static_cast<double>(tolerance<T>(6)));
    }
}

// Equal diagonal entries with elements far below their rounding above the diagonal:
// the rotations no longer change the diagonal, and the exact-zero test is never met.
TYPED_TEST(SquareMatrixEigen, NearlyScalarMatricesStillDecompose)
{
    using T = TypeParam;
    std::mt19937 engine(3);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    // A thousandth of the machine epsilon: adding it to 1 gives 1 again, yet it is not zero.
    const double tiny = static_cast<double>(std::numeric_limits<T>::epsilon()) * 1e-3;
    for (int n : {3, 4, 6, 10}) {
        for (int repeat = 0; repeat < 5; ++repeat) {
            SCOPED_TRACE(testing::Message() << "n = " << n << ", repeat " << repeat);
            SquareMatrix<T> a(n);
            for (int i = 0; i < n; ++i)
                for (int j = 0; j < n; ++j) a(i, j) = static_cast<T>(i == j ? 1.0 : tiny * u(engine));
            Vector<T> d;
            SquareMatrix<T> v;
            // The solver has to stop by some other criterion than an exactly zero sum, and must
            // not report a failure to converge.
            ASSERT_NO_THROW(a.eigenJacobi(d, v, true));
            expectEigenDecomposition(a, d, v, tolerance<T>(n));
        }
    }
}

// Four bad inputs are tried: a NaN above the diagonal, a NaN on it beside a nonzero element, two
// infinite diagonal elements, whose difference is NaN, and an infinity above the diagonal. Each
// must end in an error and not in an endless loop or a result.
TYPED_TEST(SquareMatrixEigen, NotANumberOrInfinityRaisesMathError)
{
    using T = TypeParam;
    const T nan = std::numeric_limits<T>::quiet_NaN();
    const T inf = std::numeric_limits<T>::infinity();
    std::vector<SquareMatrix<T>> bad;
    bad.push_back(square<T>({{1, 0, 0}, {0, 2, 0}, {0, 0, 3}}));
    // The value is put into the upper triangle, because one placed below the diagonal would not be
    // read.
    bad.back()(0, 2) = nan;
    bad.push_back(square<T>({{1, 0.5, 0}, {0.5, 2, 0}, {0, 0, 3}}));
    bad.back()(1, 1) = nan;
    bad.push_back(square<T>({{0, 1, 1}, {1, 0, 1}, {1, 1, 1}}));
    bad.back()(0, 0) = inf;
    bad.back()(1, 1) = inf;
    bad.push_back(square<T>({{1, 0.25, 0.5}, {0.25, 2, 0}, {0.5, 0, 3}}));
    bad.back()(1, 2) = -inf;
    for (std::size_t c = 0; c < bad.size(); ++c) {
        SCOPED_TRACE(testing::Message() << "case " << c);
        Vector<T> d;
        SquareMatrix<T> v;
        try {
            bad[c].eigenJacobi(d, v, true);
            ADD_FAILURE() << "no error";
        } catch (const MathError& e) {
            EXPECT_EQ(e.getWhere(), "void SquareMatrix<T>::eigenJacobi(...) const");
            EXPECT_EQ(e.getWhat(), "No convergence in Jacobi eigen-decomposition");
        }
        // The call that returns only the values must fail in the same way and not hand back a
        // partial result.
        EXPECT_THROW(bad[c].eigenValues(false), MathError);
    }

    // Without anything to rotate, a NaN on the diagonal is simply passed on.
    SquareMatrix<T> diagonal = square<T>({{1, 0}, {0, 2}});
    diagonal(1, 1) = nan;
    const Vector<T> d = diagonal.eigenValues(false);
    EXPECT_EQ(d[0], T(1));
    EXPECT_TRUE(std::isnan(d[1]));
}

TYPED_TEST(SquareMatrixEigen, JacobiRotateUsesBothOldValues)
{
    using T = TypeParam;
    SquareMatrix<T> m = square<T>({{0, 3, 0}, {0, 0, 0}, {0, 5, 0}});
    // Rotates elements (0, 1) and (2, 1), which hold 3 and 5, with 0.5 and 0.25 as the last two
    // arguments. If the second update used the new first value 0.125, it would give 4.4375 instead
    // of 5.875.
    m.jacobiRotate(0, 1, 2, 1, T(0.5), T(0.25));
    // 3 - 0.5 (5 + 3 * 0.25) and 5 + 0.5 (3 - 5 * 0.25)
    expectMatrixEq<T>(m, {{0, 0.125, 0}, {0, 0, 0}, {0, 5.875, 0}});
}

TYPED_TEST(SquareMatrixEigen, SortSelectsTheLargestFirstAndKeepsTheDeterminant)
{
    using T = TypeParam;
    Vector<T> d = vectorOf<T>({1, 2, 3});
    SquareMatrix<T> v(3);
    v.setIdentity();
    // The first place takes 3 from the last, and 1 goes there with its column negated. The value 2
    // is then already in place, so its column keeps its sign.
    SquareMatrix<T>::eigenSort(d, v);
    EXPECT_EQ(d, vectorOf<T>({3, 2, 1}));
    expectMatrixEq<T>(v, {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}});
    EXPECT_EQ(determinant(v), 1.0L);

    // Equal values stay where they are.
    d = vectorOf<T>({2, 2});
    v.setIdentity(2);
    SquareMatrix<T>::eigenSort(d, v);
    EXPECT_EQ(d, vectorOf<T>({2, 2}));
    expectMatrixEq<T>(v, {{1, 0}, {0, 1}});

    // The sort covers as many values as the vector holds; the columns move in full.
    d = vectorOf<T>({1, 4});
    v = square<T>({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}});
    // Two values mean that just the first two columns take part, and the third stays as it was.
    // The swap still covers all three rows, with the old first column negated.
    SquareMatrix<T>::eigenSort(d, v);
    EXPECT_EQ(d, vectorOf<T>({4, 1}));
    expectMatrixEq<T>(v, {{2, -1, 3}, {5, -4, 6}, {8, -7, 9}});

    // A NaN is never taken as the largest.
    const T nan = std::numeric_limits<T>::quiet_NaN();
    // At the first place 2 beats 1, while the NaN does not. At the second, 1 does not compare
    // greater than the NaN, so the NaN stays and 1 remains last.
    d = vectorOf<T>({1, 0, 2});
    d[1] = nan;
    v.setIdentity(3);
    SquareMatrix<T>::eigenSort(d, v);
    EXPECT_EQ(d[0], T(2));
    EXPECT_TRUE(std::isnan(d[1]));
    EXPECT_EQ(d[2], T(1));
    expectMatrixEq<T>(v, {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}});
}

TEST(SquareMatrixEigenInt, DecompositionIsRefused)
{
    const SquareMatrix<int> a = square<int>({{2, 1}, {1, 2}});
    Vector<int> d;
    SquareMatrix<int> v;
    // Runs both entry points through the same checks. The error from eigenValues is expected to
    // name eigenJacobi as its location, too.
    for (int call = 0; call < 2; ++call) {
        try {
            if (call == 0)
                a.eigenJacobi(d, v, true);
            else
                a.eigenValues(false);
            ADD_FAILURE() << "no error";
        } catch (const TypeError& e) {
            EXPECT_EQ(e.getWhere(), "SquareMatrix<int> SquareMatrix<int>::eigenJacobi(...) const");
            EXPECT_EQ(e.getWhat(), "Method not available for type 'int'");
        }
    }
}

TEST(SquareMatrixEigenInt, RotationAndSortInIntegers)
{
    SquareMatrix<int> m = square<int>({{3, 0}, {0, 5}});
    m.jacobiRotate(0, 0, 1, 1, 2, 3);
    // 3 - 2 (5 + 3 * 3) and 5 + 2 (3 - 5 * 3)
    expectMatrixEq<int>(m, {{-25, 0}, {0, -19}});

    // Here -1 first changes places with the 7 at index 1, then with the one at index 2. Its column
    // is negated twice and ends up last with its original signs 1, 4, 7.
    Vector<int> d = vectorOf<int>({-1, 7, 7});
    SquareMatrix<int> v = square<int>({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}});
    SquareMatrix<int>::eigenSort(d, v);
    // Of the equal largest values the first is taken.
    EXPECT_EQ(d, vectorOf<int>({7, 7, -1}));
    expectMatrixEq<int>(v, {{2, 3, 1}, {5, 6, 4}, {8, 9, 7}});
}

}  // namespace

namespace {

// The float rotation parameters go through double: one rotation of [[-5, 1.75],
// [1.75, -4.5]] gives t, c and tau that differ from an all-float computation.
TEST(SquareMatrixEigenRounding, FloatRotationParametersWidenToDouble)
{
    const float d0 = -5.0f, d1 = -4.5f, apq = 1.75f;
    // Only the difference d1 - d0 is formed in float; the rest runs in double and is rounded once.
    // With these inputs theta is 0.25 / 1.75, about 0.143.
    const float theta = static_cast<float>(static_cast<double>(d1 - d0) * 0.5 / static_cast<double>(apq));
    const double root = std::sqrt(static_cast<double>(theta * theta) + 1.0);
    // Takes the root of t^2 + 2 theta t - 1 = 0 with the smaller magnitude, adding terms of equal
    // sign so that nothing cancels. The strict comparison sends theta = 0 to the second branch,
    // where t = -1.
    const float t = theta > 0.0f ? static_cast<float>(1.0 / (static_cast<double>(theta) + root))
                                 : static_cast<float>(1.0 / (static_cast<double>(theta) - root));
    const float c = static_cast<float>(1.0 / std::sqrt(static_cast<double>(t * t) + 1.0));
    const float s = t * c;
    const float tau = static_cast<float>(static_cast<double>(s) / (1.0 + static_cast<double>(c)));

    // The same parameters with every step in float, kept only for comparison.
    const float thetaF = (d1 - d0) * 0.5f / apq;
    const float rootF = std::sqrt(thetaF * thetaF + 1.0f);
    const float tF = thetaF > 0.0f ? 1.0f / (thetaF + rootF) : 1.0f / (thetaF - rootF);
    const float cF = 1.0f / std::sqrt(tF * tF + 1.0f);
    const float tauF = tF * cF / (1.0f + cF);
    // Guards the choice of input: if both ways gave equal numbers, the exact checks below could
    // not tell them apart.
    ASSERT_NE(t, tF);
    ASSERT_NE(c, cF);
    ASSERT_NE(tau, tauF);

    SquareMatrix<float> a(2);
    a(0, 0) = d0;
    a(0, 1) = apq;
    a(1, 0) = apq;
    a(1, 1) = d1;
    Vector<float> values;
    SquareMatrix<float> vectors;
    a.eigenJacobi(values, vectors, false);
    // t is about 0.867, so h is about 1.518 and the values become about -6.518 and -2.982. Their
    // sum is still -9.5, the trace.
    const float h = t * apq;
    EXPECT_EQ(values[0], d0 - h);
    EXPECT_EQ(values[1], d1 + h);
    // The vectors start as the identity and go through one rotation, so the expected elements are
    // written in that update's own form. In exact arithmetic 1 - s * tau equals c, but it may
    // round differently.
    EXPECT_EQ(vectors(0, 0), 1.0f - s * tau);
    EXPECT_EQ(vectors(0, 1), s);
    EXPECT_EQ(vectors(1, 0), -s);
    EXPECT_EQ(vectors(1, 1), 1.0f + s * -tau);
}

}  // namespace

}  // namespace squarematrixeigen_test
