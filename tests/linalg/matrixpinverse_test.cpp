/*
 * Tests the pseudo-inverse and the least-squares solve of Matrix for float, double and long
 * double, and the errors both give for other element types and unusable input. Small matrices are
 * compared with known results; random ones are checked against the equations that define a correct
 * answer, evaluated in long double. Both methods run on svd, so several tests follow an svd error
 * through its caller and look at its kind, text and call trail. The tests share no state, and each
 * random test seeds its own engine.
 */
#include <cmath>
#include <initializer_list>
#include <limits>
#include <random>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "tests/common/matrices.h"
#include "tests/common/vectors.h"

#include "foundation/exception.h"
#include "linalg/vorlamatrix.h"
#include "linalg/vorlavector.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace matrixpinverse_test {

namespace {

using FloatingTypes = testing::Types<float, double, long double>;
using Real = long double;

template <class T>
Real tolerance()
{
    return Real(1000) * Real(Vector<T>::epsilon());
}

template <class T>
Vector<T> randomVector(int n, std::mt19937& g)
{
    return randomMatrix<T>(1, n, g)[0];
}

template <class A, class B>
testing::AssertionResult near(const Matrix<A>& actual, const Matrix<B>& expected, Real tol)
{
    if (actual.getSize1() != expected.getSize1() || actual.getSize2() != expected.getSize2())
        return testing::AssertionFailure() << "sizes differ";
    // Written as not (difference <= tol) so that a NaN, which fails both <= and >, counts as a
    // mismatch. Two equal infinities fail as well, their difference being NaN.
    for (int i = 0; i < actual.getSize1(); ++i)
        for (int j = 0; j < actual.getSize2(); ++j)
            if (!(std::fabs(Real(actual(i, j)) - Real(expected(i, j))) <= tol))
                return testing::AssertionFailure() << "element (" << i << ", " << j << "): " << double(actual(i, j))
                                                   << " vs " << double(expected(i, j));
    return testing::AssertionSuccess();
}

template <class T>
testing::AssertionResult near(const Vector<T>& actual, std::initializer_list<double> expected, Real tol)
{
    if (actual.getSize() != static_cast<int>(expected.size())) return testing::AssertionFailure() << "sizes differ";
    int i = 0;
    for (double x : expected) {
        if (!(std::fabs(Real(actual[i]) - Real(x)) <= tol))
            return testing::AssertionFailure() << "element " << i << ": " << double(actual[i]) << " vs " << x;
        ++i;
    }
    return testing::AssertionSuccess();
}

template <class T>
Matrix<Real> transposed(const Matrix<T>& a)
{
    Matrix<Real> r(static_cast<unsigned int>(a.getSize2()), static_cast<unsigned int>(a.getSize1()));
    for (int i = 0; i < a.getSize1(); ++i)
        for (int j = 0; j < a.getSize2(); ++j) r(j, i) = Real(a(i, j));
    return r;
}

// The four Moore-Penrose conditions, relative to the sizes of A and its pseudo-inverse.
template <class T>
void expectMoorePenrose(const Matrix<T>& a, const Matrix<T>& x)
{
    // The loop below reads x(j, i) within the bounds of a, so a wrong shape must end this helper
    // here. ASSERT_EQ returns from the helper alone; the calling test goes on.
    ASSERT_EQ(x.getSize1(), a.getSize2());
    ASSERT_EQ(x.getSize2(), a.getSize1());
    Real na = 0, nx = 0;
    for (int i = 0; i < a.getSize1(); ++i)
        for (int j = 0; j < a.getSize2(); ++j) {
            na = std::fmax(na, std::fabs(Real(a(i, j))));
            nx = std::fmax(nx, std::fabs(Real(x(j, i))));
        }
    // Rounding in a product grows with its factors and length, hence na * nx and the row count;
    // the floor of 1 keeps the allowance from vanishing for small entries. With na = 3, nx = 2 and
    // 5 rows it is 1000 * eps * 6 * 5 = 30000 * eps.
    const Real tol = tolerance<T>() * std::fmax(Real(1), na * nx) * a.getSize1();
    const Matrix<Real> ax = referenceProduct(a, x), xa = referenceProduct(x, a);
    // For a zero matrix with a zero pseudo-inverse, na and nx are 0, so these two products must
    // match exactly.
    EXPECT_TRUE(near(referenceProduct(ax, a), a, tol * na));
    EXPECT_TRUE(near(referenceProduct(xa, x), x, tol * nx));
    // The symmetry of A X and X A is what singles out the pseudo-inverse among the matrices that
    // meet the first two conditions.
    EXPECT_TRUE(near(ax, transposed(ax), tol));
    EXPECT_TRUE(near(xa, transposed(xa), tol));
}

template <class T>
class MatrixPinverse : public testing::Test {};
TYPED_TEST_SUITE(MatrixPinverse, FloatingTypes);

TYPED_TEST(MatrixPinverse, DocumentedSmallCases)
{
    using T = TypeParam;
    const Real tol = tolerance<T>();
    const Matrix<T> diag = matrixOf<T>({{2, 0}, {0, 4}});
    EXPECT_TRUE(near(diag.pinverse(), matrixOf<T>({{0.5, 0}, {0, 0.25}}), tol));
    EXPECT_TRUE(near(diag.solve(vectorOf<T>({2, 4})), {1, 1}, tol));

    const Matrix<T> tall = matrixOf<T>({{1, 0}, {0, 1}, {0, 0}});
    // The last row of the matrix is zero, so no x can reach the 3 on the right: it stays as
    // residual and the solution is (1, 2).
    EXPECT_TRUE(near(tall.solve(vectorOf<T>({1, 2, 3})), {1, 2}, tol));
    EXPECT_TRUE(near(tall.pinverse(), matrixOf<T>({{1, 0, 0}, {0, 1, 0}}), tol));

    // Rank one: the small singular value is cut off.
    const Matrix<T> ones = matrixOf<T>({{1, 1}, {1, 1}});
    // The singular values are 2 and 0. Inverting just the 2 gives the matrix divided by 4, and
    // applied to (2, 2) that is 0.25 * 2 + 0.25 * 2 = 1 in both places, the shortest solution of
    // x0 + x1 = 2.
    EXPECT_TRUE(near(ones.pinverse(), matrixOf<T>({{0.25, 0.25}, {0.25, 0.25}}), tol));
    EXPECT_TRUE(near(ones.solve(vectorOf<T>({2, 2})), {1, 1}, tol));

    // The matrix itself is left as it was.
    EXPECT_TRUE(ones == matrixOf<T>({{1, 1}, {1, 1}}));
}

TYPED_TEST(MatrixPinverse, ValueAtTheCutOffIsKept)
{
    using T = TypeParam;
    // tau = eps * (w_max * n) with w_max = 1, n = 2.
    const T tau = T(1) * T(2) * Vector<T>::epsilon();
    // The singular values of diag(1, tau) are the entries themselves, so the second sits exactly
    // on the cut-off and its inverse must appear, compared without tolerance.
    Matrix<T> a = matrixOf<T>({{1, 0}, {0, 0}});
    a(1, 1) = tau;
    Matrix<T> x = a.pinverse();
    EXPECT_EQ(x(0, 0), T(1));
    EXPECT_EQ(x(1, 1), T(1) / tau);
    EXPECT_EQ(a.solve(vectorOf<T>({3, 0}))[1], T(0));
    EXPECT_EQ(a.solve(vectorOf<T>({0, 1}))[1], T(1) / tau);

    // One representable step below tau the value must be dropped, turning 1 / tau into 0. The two
    // halves together fix the rule: w >= tau is inverted, w < tau is not.
    a(1, 1) = std::nextafter(tau, T(0));
    x = a.pinverse();
    EXPECT_EQ(x(1, 1), T(0));
    EXPECT_EQ(x(0, 0), T(1));
    EXPECT_EQ(a.solve(vectorOf<T>({0, 1}))[1], T(0));
}

TYPED_TEST(MatrixPinverse, ZeroMatrixGivesZeros)
{
    using T = TypeParam;
    // With w_max = 0 the cut-off of the test above is 0 too, so comparing with it alone would keep
    // a singular value of 0 and divide by it. The exact zeros expected here rule that out.
    Matrix<T> zero(3, 2);
    zero.setZeros();
    Matrix<T> expected(2, 3);
    expected.setZeros();
    EXPECT_TRUE(zero.pinverse() == expected);
    EXPECT_TRUE(zero.solve(vectorOf<T>({1, 2, 3})) == vectorOf<T>({0, 0}));
}

TYPED_TEST(MatrixPinverse, MoorePenroseConditionsHold)
{
    using T = TypeParam;
    std::mt19937 g(51);
    const std::pair<int, int> shapes[] = {{1, 1}, {3, 3}, {5, 2}, {6, 4}, {8, 8}};
    for (auto [n, p] : shapes) {
        for (bool deficient : {false, true}) {
            SCOPED_TRACE(std::to_string(n) + " x " + std::to_string(p) + (deficient ? " deficient" : ""));
            Matrix<T> a = randomMatrix<T>(n, p, g);
            // For p = 2 column 0 is used twice, 0.5 * c0 - 0.25 * c0 = 0.25 * c0; for p > 2 it is
            // 0.5 * c0 - 0.25 * c1. The rank falls below p, so a singular value near zero has to
            // be cut off for the conditions to hold.
            if (deficient) {
                // Last column a combination of the first ones (exactly zero for p = 1).
                for (int i = 0; i < n; ++i)
                    a(i, p - 1) = p > 1 ? static_cast<T>(a(i, 0) * T(0.5)) - a(i, p > 2 ? 1 : 0) * T(0.25) : T(0);
            }
            expectMoorePenrose(a, a.pinverse());
        }
    }
}

TYPED_TEST(MatrixPinverse, SolveMeetsTheNormalEquations)
{
    using T = TypeParam;
    std::mt19937 g(52);
    const std::pair<int, int> shapes[] = {{4, 4}, {7, 3}, {10, 5}};
    for (auto [n, p] : shapes) {
        SCOPED_TRACE(std::to_string(n) + " x " + std::to_string(p));
        const Matrix<T> a = randomMatrix<T>(n, p, g);
        const Vector<T> b = randomVector<T>(n, g);
        const Vector<T> x = a.solve(b);
        ASSERT_EQ(x.getSize(), p);
        // A^T (A x - b) = 0.
        for (int k = 0; k < p; ++k) {
            // The residual starts from -b[i] and is projected on column k. It need not be zero
            // itself: with 7 rows and 3 columns a random b is in general out of reach, and just
            // its part along the columns must vanish.
            Real s = 0;
            for (int i = 0; i < n; ++i) {
                Real r = -Real(b[i]);
                for (int j = 0; j < p; ++j) r += Real(a(i, j)) * Real(x[j]);
                s += Real(a(i, k)) * r;
            }
            EXPECT_NEAR(double(s), 0.0, double(tolerance<T>() * n));
        }
        // The same as the pseudo-inverse applied to b.
        const Matrix<T> pinv = a.pinverse();
        // Ties the two methods to each other; the pseudo-inverse is p x n, so its row j times b is
        // x[j].
        for (int j = 0; j < p; ++j) {
            Real s = 0;
            for (int i = 0; i < n; ++i) s += Real(pinv(j, i)) * Real(b[i]);
            EXPECT_NEAR(double(s), double(x[j]), double(tolerance<T>() * n));
        }
    }
}

TYPED_TEST(MatrixPinverse, RankDeficientSolveHasNoNullSpaceComponent)
{
    using T = TypeParam;
    std::mt19937 g(53);
    // Column 2 equals column 0: z = (1, 0, -1) spans the null space.
    Matrix<T> a = randomMatrix<T>(5, 3, g);
    for (int i = 0; i < 5; ++i) a(i, 2) = a(i, 0);
    const Vector<T> b = randomVector<T>(5, g);
    const Vector<T> x = a.solve(b);
    // The shortest solution is orthogonal to z, which means x0 - x2 = 0. If (2, y, 0) fits, so
    // does (1, y, 1), and its smaller norm makes it the one required.
    EXPECT_NEAR(double(x[0]), double(x[2]), double(tolerance<T>()));
    // Adding any null vector leaves the residual unchanged: x is still a least-squares solution.
    for (int k = 0; k < 3; ++k) {
        Real s = 0;
        for (int i = 0; i < 5; ++i) {
            Real r = -Real(b[i]);
            for (int j = 0; j < 3; ++j) r += Real(a(i, j)) * Real(x[j]);
            s += Real(a(i, k)) * r;
        }
        EXPECT_NEAR(double(s), 0.0, double(tolerance<T>() * 5));
    }
}

TYPED_TEST(MatrixPinverse, ErrorsOfSvdPassAsPlainExceptions)
{
    using T = TypeParam;
    const Matrix<T> wide = matrixOf<T>({{1, 2, 3}, {4, 5, 6}});
    for (int which = 0; which < 2; ++which) {
        // The SizeError handler stands ahead of the one for Exception, so an error that kept its
        // kind is reported instead of being accepted by the more general handler.
        try {
            if (which == 0)
                wide.pinverse();
            else
                wide.solve(vectorOf<T>({1, 2}));
            ADD_FAILURE() << "no error";
        } catch (const SizeError&) {
            ADD_FAILURE() << "the kind must not survive";
        } catch (const Exception& e) {
            EXPECT_EQ(e.getWhere(), "Vector<T> Matrix<T>::svd(...) const");
            EXPECT_EQ(e.getWhat(), "Cannot perform svd of (n,p) matrix with p > n");
            EXPECT_EQ(e.callStack(), "[0] Vector<T> Matrix<T>::svd(...) const\n[1] " +
                                         std::string(which == 0 ? "Matrix<T> Matrix<T>::pinverse() const"
                                                                : "Vector<T> Matrix<T>::solve(...) const"));
        }
    }

    // No convergence on NaN: the MathError reaches the caller as a plain Exception.
    Matrix<T> bad = matrixOf<T>({{0, 1}, {2, 3}});
    bad(0, 0) = std::numeric_limits<T>::quiet_NaN();
    try {
        bad.pinverse();
        ADD_FAILURE() << "no error";
    } catch (const MathError&) {
        ADD_FAILURE() << "the kind must not survive";
    } catch (const Exception& e) {
        EXPECT_EQ(e.getWhat(), "No convergence in svd");
    }
}

TYPED_TEST(MatrixPinverse, WrongRightHandSideRaisesTheDotProductError)
{
    using T = TypeParam;
    const Matrix<T> a = matrixOf<T>({{1, 0}, {0, 1}, {1, 1}});
    try {
        // The right-hand side has 2 elements, one per column, where the 3 rows call for 3. The
        // error comes from scalarProduct, keeps its kind and has a trail of one entry, unlike the
        // svd errors above.
        a.solve(vectorOf<T>({1, 2}));
        ADD_FAILURE() << "no error";
    } catch (const SizeError& e) {
        EXPECT_EQ(e.getWhere(), "T Vector<T>::scalarProduct(const Vector&) const");
        EXPECT_EQ(e.getWhat(), "The two vectors have different sizes");
        EXPECT_EQ(e.callStack(), "[0] T Vector<T>::scalarProduct(const Vector&) const");
    }
}

TYPED_TEST(MatrixPinverse, NoColumnsGiveEmptyResults)
{
    using T = TypeParam;
    // No columns do not break the p > n rule, so no error is due, although there is no singular
    // value to take a maximum of. The shapes must still come out as 0 x 3 and length 0.
    const Matrix<T> none(3, 0);
    const Matrix<T> x = none.pinverse();
    EXPECT_EQ(x.getSize1(), 0);
    EXPECT_EQ(x.getSize2(), 3);
    EXPECT_EQ(none.solve(vectorOf<T>({1, 2, 3})).getSize(), 0);
}

// ---------------------------------------------------------------------------
// Element types

template <class T>
void expectPinverseRefused(const std::string& name)
{
    Matrix<T> m(2, 2);
    m.setZeros();
    try {
        m.pinverse();
        ADD_FAILURE() << "no error for " << name;
    } catch (const TypeError& e) {
        EXPECT_EQ(e.getWhere(), "Matrix<" + name + "> Matrix<" + name + ">::pinverse() const");
        EXPECT_EQ(e.getWhat(), "Method not available for type '" + name + "'");
    }
}

// The refusal of svd, passed on as a plain Exception with the caller in its trail.
template <class T>
void expectSvdRefusalPassed(const std::string& name, bool pinverse)
{
    Matrix<T> m(2, 2);
    m.setZeros();
    Vector<T> b(2);
    b.setZeros();
    try {
        if (pinverse)
            m.pinverse();
        else
            m.solve(b);
        ADD_FAILURE() << "no error for " << name;
    } catch (const TypeError&) {
        ADD_FAILURE() << "the kind must not survive for " << name;
    } catch (const Exception& e) {
        // The origin is spelt with the actual type and the caller with the generic T: for char,
        // entry [0] names Matrix<char>::svd and entry [1] Matrix<T>::pinverse.
        EXPECT_EQ(e.getWhere(), "Matrix<" + name + "> Matrix<" + name + ">::svd(...) const");
        EXPECT_EQ(e.getWhat(), "Method not available for type '" + name + "'");
        EXPECT_EQ(e.callStack(), "[0] " + e.getWhere() + "\n[1] " +
                                     (pinverse ? "Matrix<T> Matrix<T>::pinverse() const"
                                               : "Vector<T> Matrix<T>::solve(...) const"));
    }
}

TEST(MatrixPinverseTypes, NonFloatingTypesAreRefused)
{
    // Five types are refused by pinverse itself, with the TypeError kept. For char and unsigned
    // char the refusal comes from svd further down, as it does in solve for all seven types; the
    // flag false selects solve.
    expectPinverseRefused<bool>("bool");
    expectPinverseRefused<short>("short");
    expectPinverseRefused<unsigned short>("unsigned short");
    expectPinverseRefused<int>("int");
    expectPinverseRefused<unsigned int>("unsigned int");
    expectSvdRefusalPassed<char>("char", true);
    expectSvdRefusalPassed<unsigned char>("unsigned char", true);

    expectSvdRefusalPassed<bool>("bool", false);
    expectSvdRefusalPassed<char>("char", false);
    expectSvdRefusalPassed<unsigned char>("unsigned char", false);
    expectSvdRefusalPassed<short>("short", false);
    expectSvdRefusalPassed<unsigned short>("unsigned short", false);
    expectSvdRefusalPassed<int>("int", false);
    expectSvdRefusalPassed<unsigned int>("unsigned int", false);
}

}  // namespace

}  // namespace matrixpinverse_test
