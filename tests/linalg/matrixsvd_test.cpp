/*
 * Tests the singular value decomposition of Matrix<T> for the floating types and its refusal for
 * the others. The convention throughout is U A V = D, with the singular values w on the diagonal
 * of D, not negative and not sorted. Helpers check factors in long double, with a bound taken from
 * the element type: decomposes first checks sizes and orthogonality, then multiplies the product
 * out. Further tests pin exact results for simple matrices, scaling by powers of two, extreme
 * magnitudes, non-finite elements and the errors raised.
 */
#include <cmath>
#include <initializer_list>
#include <limits>
#include <random>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "tests/common/matrices.h"

#include "foundation/exception.h"
#include "linalg/vorlamatrix.h"
#include "linalg/vorlasquarematrix.h"
#include "linalg/vorlavector.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace matrixsvd_test {

namespace {

using FloatingTypes = testing::Types<float, double, long double>;
using Real = long double;

// The bound depends on the tested type T, while the checks themselves sum in long double.
template <class T>
Real tolerance()
{
    return Real(100) * Real(Vector<T>::epsilon());
}

template <class T>
Matrix<T> identity(int n)
{
    Matrix<T> m(static_cast<unsigned int>(n), static_cast<unsigned int>(n));
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) m(i, j) = T(i == j ? 1 : 0);
    return m;
}

// Gives 0 for a matrix without elements. fmax drops a NaN operand, so NaN elements do not show in
// the result.
template <class T>
Real largestMagnitude(const Matrix<T>& a)
{
    Real m = 0;
    for (int i = 0; i < a.getSize1(); ++i)
        for (int j = 0; j < a.getSize2(); ++j) m = std::fmax(m, std::fabs(Real(a(i, j))));
    return m;
}

template <class T>
testing::AssertionResult isOrthogonal(const Matrix<T>& q, Real tol)
{
    const int n = q.getSize1();
    if (q.getSize2() != n) return testing::AssertionFailure() << "not square";
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            Real s = 0;
            for (int k = 0; k < n; ++k) s += Real(q(i, k)) * Real(q(j, k));
            // Written as a negated <= so that a NaN sum fails; a plain > would let it pass.
            if (!(std::fabs(s - (i == j ? 1 : 0)) <= tol))
                return testing::AssertionFailure() << "Q Q^T differs from I at (" << i << ", " << j << ")";
        }
    return testing::AssertionSuccess();
}

// U A V = D with D(j, j) = w(j) >= 0, relative to the largest element of A.
template <class T>
testing::AssertionResult decomposes(const Matrix<T>& a, const SquareMatrix<T>& U, const SquareMatrix<T>& V,
                                    const Vector<T>& w)
{
    const int n = a.getSize1(), p = a.getSize2();
    // U is n x n, V is p x p and w has p values. This comes first because the loops below index w
    // by column and the products need matching sizes.
    if (U.getSize1() != n || V.getSize1() != p || w.getSize() != p)
        return testing::AssertionFailure() << "sizes of U, V or w";
    if (!isOrthogonal(U, tolerance<T>())) return testing::AssertionFailure() << "U is not orthogonal";
    if (!isOrthogonal(V, tolerance<T>())) return testing::AssertionFailure() << "V is not orthogonal";
    // The lower limit keeps the bound above zero for a zero matrix.
    const Real scale = std::fmax(largestMagnitude(a), std::numeric_limits<Real>::min());
    const Matrix<Real> d = referenceProduct(referenceProduct(U, a), V);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < p; ++j) {
            // Rows from p on have no diagonal element and must vanish completely.
            const Real expected = i == j ? Real(w[j]) : Real(0);
            if (!(std::fabs(d(i, j) - expected) <= tolerance<T>() * scale))
                return testing::AssertionFailure() << "U A V at (" << i << ", " << j << ") is " << double(d(i, j))
                                                   << ", expected " << double(expected);
        }
    for (int j = 0; j < p; ++j)
        if (!(w[j] >= T(0))) return testing::AssertionFailure() << "w(" << j << ") is negative";
    return testing::AssertionSuccess();
}

template <class T>
class MatrixSvd : public testing::Test {};
TYPED_TEST_SUITE(MatrixSvd, FloatingTypes);

TYPED_TEST(MatrixSvd, DecomposesRandomAndRankDeficientMatrices)
{
    using T = TypeParam;
    // The fixed seed gives the generator the same sequence on each run, so a failure can be
    // repeated.
    std::mt19937 g(41);
    // Each shape has at least as many rows as columns, because svd refuses the opposite.
    const std::pair<int, int> shapes[] = {{1, 1}, {2, 2}, {3, 2}, {4, 4}, {6, 3}, {7, 7}, {10, 6}, {5, 1}, {12, 12}};
    for (auto [n, p] : shapes) {
        for (int variant = 0; variant < 3; ++variant) {
            SCOPED_TRACE(std::to_string(n) + " x " + std::to_string(p) + " variant " + std::to_string(variant));
            Matrix<T> a = randomMatrix<T>(n, p, g);
            // Copying column 0 over the last one makes the columns dependent, so at least one
            // singular value is zero in exact arithmetic. A single column has nothing to repeat,
            // hence p > 1.
            if (variant == 1 && p > 1)  // a repeated column
                for (int i = 0; i < n; ++i) a(i, p - 1) = a(i, 0);
            // Column j shrinks by 10^(-2j): by 100 for column 1, and by 10^22 for the last of 12
            // columns. The values then spread far beyond the precision of T.
            if (variant == 2)  // graded columns
                for (int i = 0; i < n; ++i)
                    for (int j = 0; j < p; ++j) a(i, j) = a(i, j) * static_cast<T>(std::pow(10.0, -2.0 * j));
            SquareMatrix<T> U, V;
            const Vector<T> w = a.svd(&U, &V);
            EXPECT_TRUE(decomposes(a, U, V, w));
            if (variant == 1 && p > 1) {
                // One singular value vanishes to rounding.
                Real smallest = std::numeric_limits<Real>::max();
                for (int j = 0; j < p; ++j) smallest = std::fmin(smallest, Real(w[j]));
                // The order of w is not fixed, so the smallest value is searched for and judged
                // relative to the size of the matrix.
                EXPECT_LE(smallest, tolerance<T>() * largestMagnitude(a));
            }
            // The values do not depend on whether the factors are requested.
            EXPECT_TRUE(a.svd() == w);
            SquareMatrix<T> onlyU;
            // Either pointer may be null, and leaving out V must change neither w nor U, compared
            // exactly.
            EXPECT_TRUE(a.svd(&onlyU, nullptr) == w);
            EXPECT_TRUE(onlyU == U);
        }
    }
}

TYPED_TEST(MatrixSvd, StructuredMatricesDecompose)
{
    using T = TypeParam;
    const int n = 8;
    // Hilbert matrices are nearly singular, the matrix of ones has rank 1, and the Kahan matrix is
    // upper triangular with rows shrinking by 0.8.
    Matrix<T> hilbert(n, n), ones(n, n), kahan(n, n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            hilbert(i, j) = static_cast<T>(1.0 / (i + j + 1));
            ones(i, j) = T(1);
            kahan(i, j) = i > j ? T(0) : static_cast<T>(std::pow(0.8, i) * (i == j ? 1.0 : -0.6));
        }
    // Upper bidiagonal with zero diagonal elements inside and at the end: rotations
    // chase the superdiagonal along a row and up a column.
    Matrix<T> gaps = matrixOf<T>({{2, 1, 0, 0, 0, 0},
                                  {0, 0, 1, 0, 0, 0},
                                  {0, 0, 1, -1, 0, 0},
                                  {0, 0, 0, 3, 2, 0},
                                  {0, 0, 0, 0, 1e-30, 1},
                                  {0, 0, 0, 0, 0, 0}});
    // Pointers, because an initializer list of matrices would copy them.
    for (const Matrix<T>* a : {&hilbert, &ones, &kahan, &gaps}) {
        SquareMatrix<T> U, V;
        const Vector<T> w = a->svd(&U, &V);
        EXPECT_TRUE(decomposes(*a, U, V, w));
    }
}

// Rows of U are the left and columns of V the right singular vectors:
// A v_j = w_j u_j and A^T u_j = w_j v_j.
TYPED_TEST(MatrixSvd, RowsOfUAndColumnsOfVAreTheSingularVectors)
{
    using T = TypeParam;
    std::mt19937 g(42);
    const Matrix<T> a = randomMatrix<T>(5, 3, g);
    SquareMatrix<T> U, V;
    const Vector<T> w = a.svd(&U, &V);
    for (int j = 0; j < 3; ++j) {
        for (int i = 0; i < 5; ++i) {
            Real av = 0;
            for (int k = 0; k < 3; ++k) av += Real(a(i, k)) * Real(V(k, j));
            // The left vector is row j of U, hence U(j, i); for V the vector is column j, hence
            // V(k, j) below.
            EXPECT_NEAR(double(av), double(Real(w[j]) * Real(U(j, i))), double(tolerance<T>()));
        }
        for (int k = 0; k < 3; ++k) {
            Real atu = 0;
            for (int i = 0; i < 5; ++i) atu += Real(a(i, k)) * Real(U(j, i));
            EXPECT_NEAR(double(atu), double(Real(w[j]) * Real(V(k, j))), double(tolerance<T>()));
        }
    }
    // A = U^T D V^T.
    Matrix<T> d(5, 3);
    // Only the top 3 x 3 part gets a diagonal; rows 3 and 4 must stay zero for the product to
    // restore a.
    d.setZeros();
    for (int j = 0; j < 3; ++j) d(j, j) = w[j];
    const Matrix<Real> back = referenceProduct(referenceProduct(U.transpose(), d), V.transpose());
    for (int i = 0; i < 5; ++i)
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(double(back(i, k)), double(a(i, k)), double(tolerance<T>()));
    // V U of a square matrix is orthogonal.
    const Matrix<T> sq = randomMatrix<T>(4, 4, g);
    // U and V still have sizes 5 and 3 from the first call and must be resized to 4. Otherwise the
    // product V * U below would not fit.
    sq.svd(&U, &V);
    EXPECT_TRUE(isOrthogonal(V * U, tolerance<T>()));
}

TYPED_TEST(MatrixSvd, DiagonalMatricesKeepTheirOrder)
{
    using T = TypeParam;
    SquareMatrix<T> U, V;
    Vector<T> w = matrixOf<T>({{1, 0, 0}, {0, 5, 0}, {0, 0, 3}}).svd(&U, &V);
    // The values stay at 1, 5, 3 and are not sorted. The row is taken from a temporary matrix that
    // lives until the comparison is done.
    EXPECT_TRUE(w == matrixOf<T>({{1, 5, 3}})[0]);
    EXPECT_TRUE(U == identity<T>(3));
    EXPECT_TRUE(V == identity<T>(3));

    w = matrixOf<T>({{2, 0}, {0, -3}}).svd(&U, &V);
    EXPECT_TRUE(w == matrixOf<T>({{2, 3}})[0]);
    // The sign of -3 moves into row 1 of U, because w may not be negative; V stays the identity.
    EXPECT_TRUE(U == matrixOf<T>({{1, 0}, {0, -1}}));
    EXPECT_TRUE(V == identity<T>(2));

    w = matrixOf<T>({{-3, 0}, {0, 2}}).svd(&U, &V);
    EXPECT_TRUE(w == matrixOf<T>({{3, 2}})[0]);
    EXPECT_TRUE(U == matrixOf<T>({{-1, 0}, {0, 1}}));
}

TYPED_TEST(MatrixSvd, SmallShapes)
{
    using T = TypeParam;
    // U and V are resized whatever their size.
    SquareMatrix<T> U(5), V(5);
    // For -2.5 the value is 2.5 and U is -1. Zero counts as positive, so U is then 1.
    for (double x : {-2.5, 0.0, 4.0}) {
        const Vector<T> w = matrixOf<T>({{x}}).svd(&U, &V);
        ASSERT_EQ(w.getSize(), 1);
        EXPECT_EQ(w[0], static_cast<T>(std::fabs(x)));
        EXPECT_TRUE(V == identity<T>(1));
        EXPECT_TRUE(U == matrixOf<T>({{x < 0 ? -1.0 : 1.0}}));
    }

    // A column: its norm, V = (1), and row 0 of U the normalised column.
    const Matrix<T> column = matrixOf<T>({{2}, {-4}, {4}});
    const Vector<T> w = column.svd(&U, &V);
    // The norm is the root of 4 + 16 + 16 = 36, and dividing the column by 6 gives 1/3, -2/3, 2/3.
    EXPECT_NEAR(double(w[0]), 6.0, 1e-5);
    EXPECT_TRUE(V == identity<T>(1));
    const double expected[] = {1.0 / 3, -2.0 / 3, 2.0 / 3};
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(double(U(0, i)), expected[i], 1e-6);
    EXPECT_TRUE(isOrthogonal(U, tolerance<T>()));

    // The zero matrix.
    Matrix<T> zero(4, 3);
    zero.setZeros();
    const Vector<T> z = zero.svd(&U, &V);
    EXPECT_TRUE(z == matrixOf<T>({{0, 0, 0}})[0]);
    // Without anything to rotate, both factors must be exact identities.
    EXPECT_TRUE(U == identity<T>(4));
    EXPECT_TRUE(V == identity<T>(3));

    // No columns: no singular values.
    const Matrix<T> none(3, 0);
    EXPECT_EQ(none.svd(&U, &V).getSize(), 0);
    // U is still complete at 3 x 3, although there are no singular values and V is empty.
    EXPECT_TRUE(U == identity<T>(3));
    EXPECT_EQ(V.getSize1(), 0);
}

TYPED_TEST(MatrixSvd, MoreColumnsThanRowsRaise)
{
    using T = TypeParam;
    SquareMatrix<T> U(1), V(1);
    // Marker values: finding them unchanged after the error shows that the shape is refused before
    // either output is touched.
    U(0, 0) = T(7);
    V(0, 0) = T(8);
    try {
        matrixOf<T>({{1, 2, 3}, {4, 5, 6}}).svd(&U, &V);
        ADD_FAILURE() << "no error";
    } catch (const SizeError& e) {
        EXPECT_EQ(e.getWhere(), "Vector<T> Matrix<T>::svd(...) const");
        EXPECT_EQ(e.getWhat(), "Cannot perform svd of (n,p) matrix with p > n");
    }
    EXPECT_TRUE(U == matrixOf<T>({{7}}));
    EXPECT_TRUE(V == matrixOf<T>({{8}}));
}

// Scaling a matrix by a power of two scales w exactly and leaves U and V as they
// are, also where the squares of the elements would leave the floating range.
TYPED_TEST(MatrixSvd, PowerOfTwoScalingIsExact)
{
    using T = TypeParam;
    // 60 percent of the largest exponent. For float this is 2^76, whose square 2^152 lies beyond
    // the range that ends at 2^128, and the negative exponent does the same for underflow.
    const int exponents[] = {std::numeric_limits<T>::max_exponent * 6 / 10,
                             -std::numeric_limits<T>::max_exponent * 6 / 10, 40, -40};
    std::mt19937 g(43);
    const Matrix<T> a = randomMatrix<T>(5, 4, g);
    SquareMatrix<T> U, V;
    const Vector<T> w = a.svd(&U, &V);
    for (int k : exponents) {
        SCOPED_TRACE(k);
        Matrix<T> scaled(a);
        for (int i = 0; i < 5; ++i)
            for (int j = 0; j < 4; ++j) scaled(i, j) = std::ldexp(a(i, j), k);
        SquareMatrix<T> Us, Vs;
        const Vector<T> ws = scaled.svd(&Us, &Vs);
        // Exact equality is required: a power of two changes only exponents, so the same steps
        // must yield the same digits.
        for (int j = 0; j < 4; ++j) EXPECT_EQ(ws[j], std::ldexp(w[j], k));
        EXPECT_TRUE(Us == U);
        EXPECT_TRUE(Vs == V);
    }
}

TYPED_TEST(MatrixSvd, TinyAndHugeMatricesConverge)
{
    using T = TypeParam;
    const T tiny = std::numeric_limits<T>::min() * T(1e4);   // squares underflow
    // A thousand times the smallest subnormal carries only about ten significant bits.
    const T subnormal = std::numeric_limits<T>::denorm_min() * T(1000);
    const T huge = std::numeric_limits<T>::max() / T(1e4);    // squares overflow
    for (T s : {tiny, subnormal, huge}) {
        SCOPED_TRACE(double(s));
        Matrix<T> a = matrixOf<T>({{1, 1}, {0, 1}});
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 2; ++j) a(i, j) = a(i, j) * s;
        SquareMatrix<T> U, V;
        const Vector<T> w = a.svd(&U, &V);
        // At such low precision the usual bound cannot hold, so for this scale only the singular
        // values are checked, to within 0.01.
        if (s != subnormal) {
            EXPECT_TRUE(decomposes(a, U, V, w));
        }
        // The singular values of [[1, 1], [0, 1]] are the golden ratio and its inverse.
        const Real phi = (1 + std::sqrt(Real(5))) / 2;
        // Sorted here because svd does not promise an order.
        const Real big = std::fmax(Real(w[0]), Real(w[1])), small = std::fmin(Real(w[0]), Real(w[1]));
        const Real tol = s == subnormal ? Real(0.01) : tolerance<T>();
        EXPECT_NEAR(double(big / Real(s)), double(phi), double(tol));
        EXPECT_NEAR(double(small / Real(s)), double(1 / phi), double(tol));
    }
    // Double: the case that 1e-200 makes of it.
    const Matrix<double> d = matrixOf<double>({{1e-200, 1e-200}, {0, 1e-200}});
    SquareMatrix<double> U, V;
    // U and V are passed by reference, and the svd call among the arguments finishes before
    // decomposes starts, so the filled factors are seen.
    EXPECT_TRUE(decomposes(d, U, V, d.svd(&U, &V)));
}

// NaN and infinite elements: the decomposition returns or raises MathError, never hangs.
TYPED_TEST(MatrixSvd, NonFiniteElementsReturnOrRaiseMathError)
{
    using T = TypeParam;
    const T nan = std::numeric_limits<T>::quiet_NaN();
    const T inf = std::numeric_limits<T>::infinity();
    std::mt19937 g(44);
    int raised = 0;
    for (T bad : {nan, inf, -inf}) {
        // Positions count through the 4 x 3 matrix row by row: 0, 4, 7 and 11 are (0, 0), (1, 1),
        // (2, 1) and (3, 2).
        for (int position : {0, 4, 7, 11}) {
            Matrix<T> a = randomMatrix<T>(4, 3, g);
            a(position / 3, position % 3) = bad;
            // Both ways of calling are tried, since skipping the factors must not change how bad
            // input ends.
            for (bool factors : {true, false}) {
                SquareMatrix<T> U, V;
                try {
                    factors ? a.svd(&U, &V) : a.svd();
                } catch (const MathError& e) {
                    EXPECT_EQ(e.getWhere(), "Vector<T> Matrix<T>::svd(...) const");
                    EXPECT_EQ(e.getWhat(), "No convergence in svd");
                    ++raised;
                }
            }
        }
    }
    // At least one case must have raised; otherwise the texts in the handler were never compared.
    EXPECT_GT(raised, 0);

    // A NaN that the bidiagonal keeps on its diagonal is returned.
    Matrix<T> a = matrixOf<T>({{1, 0}, {0, 1}});
    // The matrix is already diagonal, so nothing has to converge: the NaN comes back in its own
    // place and the other value remains 1.
    a(0, 0) = nan;
    const Vector<T> wn = a.svd();
    EXPECT_TRUE(std::isnan(wn[0]));
    EXPECT_EQ(wn[1], T(1));
}

// The name must be the spelling of T, as both expected texts are built from it.
template <class T>
void expectSvdRefused(const std::string& name)
{
    Matrix<T> m(2, 2);
    m.setZeros();
    try {
        m.svd();
        ADD_FAILURE() << "no error for " << name;
    } catch (const TypeError& e) {
        EXPECT_EQ(e.getWhere(), "Matrix<" + name + "> Matrix<" + name + ">::svd(...) const");
        EXPECT_EQ(e.getWhat(), "Method not available for type '" + name + "'");
    }
}

TEST(MatrixSvdTypes, NonFloatingTypesAreRefused)
{
    expectSvdRefused<bool>("bool");
    expectSvdRefused<char>("char");
    expectSvdRefused<unsigned char>("unsigned char");
    expectSvdRefused<short>("short");
    expectSvdRefused<unsigned short>("unsigned short");
    expectSvdRefused<int>("int");
    expectSvdRefused<unsigned int>("unsigned int");

    // Factors of size 2 are passed for a 3 x 2 matrix, which would need U to be 3 x 3. U keeping
    // its size and content shows that the type is refused before the outputs are resized.
    SquareMatrix<int> U(2), V(2);
    U.setIdentity();
    V.setIdentity();
    Matrix<int> m(3, 2);
    m.setOnes();
    EXPECT_THROW(m.svd(&U, &V), TypeError);
    EXPECT_EQ(U.getSize1(), 2);
    EXPECT_TRUE(U == identity<int>(2));
}

}  // namespace

}  // namespace matrixsvd_test
