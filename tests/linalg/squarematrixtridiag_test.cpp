/*
 * Checks the tridiagonal solver, the cyclic solver with corner entries, and the tridiagonal
 * inverse of SquareMatrix for float, double and long double, and their refusal for int. Small
 * systems are compared with results worked out by hand. Larger ones take their diagonals from
 * testSystem, which dense turns into a full matrix, and the LU solution or dense inverse of that
 * matrix is the reference. The solvers overwrite the right-hand side with the solution, so the
 * tests pass a copy when b is still needed. The error tests pin the exception type, its texts and
 * the state in which the output argument is left.
 */
#include "linalg/vorlasquarematrix.h"

#include <cmath>
#include <initializer_list>
#include <limits>
#include <string>
#include <typeinfo>

#include <gtest/gtest.h>

#include "tests/common/errors.h"
#include "tests/common/vectors.h"

#include "foundation/exception.h"
#include "linalg/vorlavector.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace squarematrixtridiag_test {

namespace {

using FloatingTypes = testing::Types<float, double, long double>;

const std::string kSolveWhere = "void SquareMatrix<T>::tridiagSolve(...)";
const std::string kNullPivot = "Null pivoting element found.";

// Returned as long double so that products such as 4 * eps<T>() and the comparison in near are
// carried out in the widest type, whatever T is.
template <class T>
long double eps()
{
    return std::numeric_limits<T>::epsilon();
}

// Absolute comparison, element by element, that reports the first mismatch. The size is compared
// first, which keeps the indexing below inside v.
template <class T>
testing::AssertionResult near(const Vector<T>& v, std::initializer_list<double> expected, long double tolerance)
{
    if (v.getSize() != static_cast<int>(expected.size()))
        return testing::AssertionFailure() << "size " << v.getSize() << " instead of " << expected.size();
    int i = 0;
    for (double x : expected) {
        // Written as a negated <= because a NaN makes the comparison false and so counts as a
        // failure; a plain > would let it pass.
        if (!(std::fabs(static_cast<long double>(v[i]) - x) <= tolerance))
            return testing::AssertionFailure() << "element " << i << " is " << static_cast<double>(v[i]) << ", not "
                                               << x;
        ++i;
    }
    return testing::AssertionSuccess();
}

// The dense matrix of a tridiagonal system with corners: alpha at (n-1, 0), beta at (0, n-1).
template <class T>
SquareMatrix<T> dense(const Vector<T>& d, const Vector<T>& e, const Vector<T>& f, T alpha = T(0), T beta = T(0))
{
    // The order comes from d alone, so e and f must hold at least n - 1 entries; with n = 1 the
    // loop over them does not run.
    const int n = d.getSize();
    SquareMatrix<T> m;
    m.setZeros(n);
    for (int i = 0; i < n; ++i) m(i, i) = d[i];
    for (int i = 0; i + 1 < n; ++i) {
        m(i, i + 1) = e[i];
        m(i + 1, i) = f[i];
    }
    // The corners are added, not assigned, because they can fall on entries that are already set:
    // for n = 2 position (1, 0) also holds f[0], and for n = 1 both corners fall on d[0]. With the
    // default zeros nothing changes.
    m(n - 1, 0) = m(n - 1, 0) + alpha;
    m(0, n - 1) = m(0, n - 1) + beta;
    return m;
}

// Reference solution through LU. The factorisation works in place, so it runs on a copy of a. It
// must come before luSolve, which needs both the factors and the permutation p and replaces x, at
// first a copy of b, by the solution.
template <class T>
Vector<T> denseSolve(const SquareMatrix<T>& a, const Vector<T>& b)
{
    SquareMatrix<T> lu = a;
    Vector<int> p;
    lu.luDecomp(p, T(0));
    Vector<T> x = b;
    lu.luSolve(x, p);
    return x;
}

// Deterministic diagonals of a diagonally dominant system of order n, entries of mixed sign.
template <class T>
void testSystem(int n, Vector<T>& d, Vector<T>& e, Vector<T>& f, Vector<T>& b)
{
    // The off-diagonals have one entry less than the order, so n = 1 yields empty vectors for e
    // and f.
    d.setSize(n);
    e.setSize(n - 1);
    f.setSize(n - 1);
    b.setSize(n);
    for (int i = 0; i < n; ++i) {
        // The magnitude lies between 3 and 5, while |e| is at most 1 and |f| at most 1.5. A row's
        // off-diagonal sum is therefore at most 2.5, which keeps the matrix strictly dominant and
        // lets elimination run without row exchanges.
        d[i] = static_cast<T>((i % 2 ? -1 : 1) * (4.0 + std::sin(1.0 + i)));
        b[i] = static_cast<T>(std::cos(0.7 * i) * 3.0);
    }
    for (int i = 0; i + 1 < n; ++i) {
        e[i] = static_cast<T>(std::sin(2.0 + 3 * i));
        f[i] = static_cast<T>(-std::cos(0.5 + 2 * i) * 1.5);
    }
}

// One-element vector made directly from a T, used where the exact value of a pivot at the
// threshold matters.
template <class T>
Vector<T> single(T x)
{
    Vector<T> v(1);
    v[0] = x;
    return v;
}

// Runs f and requires a MathError located in tridiagSolve. ADD_FAILURE records the failure when f
// returns normally; an exception of an unrelated type is not caught here and fails the test by
// itself.
template <class F>
void expectNullPivot(F f)
{
    try {
        f();
        ADD_FAILURE() << "no MathError";
    } catch (const MathError& e) {
        EXPECT_EQ(e.getWhere(), kSolveWhere);
        EXPECT_EQ(e.getWhat(), kNullPivot);
    }
}

template <class T>
class SquareMatrixTridiag : public testing::Test
{
};
TYPED_TEST_SUITE(SquareMatrixTridiag, FloatingTypes);

// x goes in as the right-hand side and comes out as the solution. In the first system the rows sum
// to 2 + 1 = 3, 1 + 2 + 1 = 4 and 1 + 2 = 3, so the solution is (1, 1, 1), up to rounding.
TYPED_TEST(SquareMatrixTridiag, SmallSystems)
{
    using T = TypeParam;
    Vector<T> x = vectorOf<T>({3, 4, 3});
    SquareMatrix<T>::tridiagSolve(x, vectorOf<T>({2, 2, 2}), vectorOf<T>({1, 1}), vectorOf<T>({1, 1}));
    EXPECT_TRUE(near(x, {1, 1, 1}, 4 * eps<T>()));

    // Upper and lower diagonals in their places: [[1, 2], [0, 1]] and [[1, 0], [2, 1]].
    x = vectorOf<T>({5, 2});
    // The second row gives y = 2 and the first x + 2 * 2 = 5, so x = 1. The mirrored system below
    // gives x = 5 and 2 * 5 + y = 2, so y = -8. Swapped off-diagonals would exchange the two
    // results.
    SquareMatrix<T>::tridiagSolve(x, vectorOf<T>({1, 1}), vectorOf<T>({2}), vectorOf<T>({0}));
    EXPECT_EQ(x, vectorOf<T>({1, 2}));
    x = vectorOf<T>({5, 2});
    SquareMatrix<T>::tridiagSolve(x, vectorOf<T>({1, 1}), vectorOf<T>({0}), vectorOf<T>({2}));
    EXPECT_EQ(x, vectorOf<T>({5, -8}));

    x = vectorOf<T>({3});
    // Order 1 needs no off-diagonals, so empty vectors are accepted. 3 / 4 is exact in binary,
    // hence the exact comparison.
    SquareMatrix<T>::tridiagSolve(x, vectorOf<T>({4}), Vector<T>(), Vector<T>());
    EXPECT_EQ(x, vectorOf<T>({0.75}));

    // Entries beyond the order are ignored, and x keeps its size.
    x = vectorOf<T>({5, 2, 99});
    // The order is 2, taken from the main diagonal. The two 7s and the 99 lie past it: the former
    // must not be read into the result and the latter must survive.
    SquareMatrix<T>::tridiagSolve(x, vectorOf<T>({1, 1}), vectorOf<T>({2, 7}), vectorOf<T>({0, 7}));
    EXPECT_EQ(x, vectorOf<T>({1, 2, 99}));
}

// The solver does not exchange rows, so it refuses a pivot whose magnitude is at or below
// Vector<T>::epsilon(), even when the matrix itself is regular.
TYPED_TEST(SquareMatrixTridiag, NullPivotsWithoutExchanges)
{
    using T = TypeParam;
    const T epsilon = Vector<T>::epsilon();
    // Both signs of the threshold itself are in the list, which fixes the comparison as inclusive
    // and on the absolute value. The first pivot is rejected before x is written, so x must still
    // be (1, 1).
    for (T pivot : {epsilon, -epsilon, T(0), epsilon / 2}) {
        Vector<T> x = vectorOf<T>({1, 1});
        expectNullPivot([&] { SquareMatrix<T>::tridiagSolve(x, single(pivot), vectorOf<T>({1}), vectorOf<T>({1})); });
        EXPECT_EQ(x, vectorOf<T>({1, 1}));
    }
    // The next representable value above the threshold is the smallest pivot accepted. Together
    // with the refused epsilon above it pins the limit to a single step of T.
    const T small = std::nextafter(epsilon, T(1));
    Vector<T> one = vectorOf<T>({1});
    SquareMatrix<T>::tridiagSolve(one, single(small), Vector<T>(), Vector<T>());
    EXPECT_EQ(one[0], T(1) / small);

    // [[0, 1], [1, 0]] is regular but has a zero leading element.
    Vector<T> x = vectorOf<T>({1, 2});
    expectNullPivot([&] { SquareMatrix<T>::tridiagSolve(x, vectorOf<T>({0, 0}), vectorOf<T>({1}), vectorOf<T>({1})); });
    // A later pivot: [[1, 1], [1, 1]].
    x = vectorOf<T>({1, 2});
    // The first pivot 1 passes, and elimination leaves 1 - 1 * 1 = 0 as the second, so the check
    // has to be repeated on the updated diagonal. The contents of x after such a late failure are
    // not checked.
    expectNullPivot([&] { SquareMatrix<T>::tridiagSolve(x, vectorOf<T>({1, 1}), vectorOf<T>({1}), vectorOf<T>({1})); });
}

// The two solutions come from different eliminations and differ by rounding, hence a tolerance
// instead of equality. Order 1 is included to cover empty off-diagonals.
TYPED_TEST(SquareMatrixTridiag, AgreesWithTheDenseSolution)
{
    using T = TypeParam;
    for (int n : {1, 2, 3, 5, 9, 16}) {
        SCOPED_TRACE(n);
        Vector<T> d, e, f, b;
        testSystem(n, d, e, f, b);
        const Vector<T> expected = denseSolve(dense(d, e, f), b);
        Vector<T> x = b;
        SquareMatrix<T>::tridiagSolve(x, d, e, f);
        for (int i = 0; i < n; ++i)
            EXPECT_NEAR(static_cast<double>(x[i]), static_cast<double>(expected[i]),
                        static_cast<double>(32 * eps<T>()));
    }
}

// The arguments after the right-hand side are main, upper and lower diagonal, then alpha for the
// lower left corner and beta for the upper right. The first matrix has 2 on the diagonal and 1
// elsewhere, so (1, 1, 1) gives 4 in each row.
TYPED_TEST(SquareMatrixTridiag, CyclicSmallSystems)
{
    using T = TypeParam;
    Vector<T> x = vectorOf<T>({4, 4, 4});
    SquareMatrix<T>::cyclicTridiagSolve(x, vectorOf<T>({2, 2, 2}), vectorOf<T>({1, 1}), vectorOf<T>({1, 1}), T(1), T(1));
    EXPECT_TRUE(near(x, {1, 1, 1}, 8 * eps<T>()));

    // [[2, 1, 0.5], [1, 2, 1], [3, 1, 2]] applied to (1, 2, 3).
    x = vectorOf<T>({5.5, 8.0, 11.0});
    // The rows give 2 + 2 + 1.5 = 5.5, 1 + 4 + 3 = 8 and 3 + 2 + 6 = 11. The unequal corners, 3
    // and 0.5, would reveal an exchange of alpha and beta.
    SquareMatrix<T>::cyclicTridiagSolve(x, vectorOf<T>({2, 2, 2}), vectorOf<T>({1, 1}), vectorOf<T>({1, 1}), T(3), T(0.5));
    EXPECT_TRUE(near(x, {1, 2, 3}, 16 * eps<T>()));

    // A zero leading element gives a zero modified pivot.
    x = vectorOf<T>({1, 1, 1});
    expectNullPivot([&] {
        // The expected location is tridiagSolve although the cyclic solver is called: the error
        // arises in the inner solve and must reach the caller unchanged.
        SquareMatrix<T>::cyclicTridiagSolve(x, vectorOf<T>({0, 2, 2}), vectorOf<T>({1, 1}), vectorOf<T>({1, 1}), T(1), T(1));
    });
}

TYPED_TEST(SquareMatrixTridiag, SingularCyclicSystem)
{
    using T = TypeParam;
    // Corners and diagonals add up to [[1, 1], [1, 1]]: the modified system is 2 I and q is 0.
    Vector<T> x = vectorOf<T>({3, 5});
    try {
        // Here gamma = -1, so the modified diagonal is 1 + 1 = 2 and 1 - 1 * (1 / -1) = 2, and x
        // becomes (3, 5) / 2. The correction vector is (-1, 1) / 2 = (-0.5, 0.5), which gives q =
        // 1 - 0.5 - 0.5 = 0. The division by q is refused, but x has already been overwritten by
        // then.
        SquareMatrix<T>::cyclicTridiagSolve(x, vectorOf<T>({1, 1}), vectorOf<T>({0}), vectorOf<T>({0}), T(1), T(1));
        ADD_FAILURE() << "no MathError";
    } catch (const MathError& e) {
        EXPECT_EQ(e.getWhere(), "void SquareMatrix<T>::cyclicTridiagSolve(...)");
        EXPECT_EQ(e.getWhat(), "Singular cyclic tridiagonal matrix.");
    }
    EXPECT_EQ(x, vectorOf<T>({1.5, 2.5}));  // the solution of the modified system
}

// Starts at order 3, where the corners no longer coincide with the off-diagonals. With |alpha| =
// 0.75 and |beta| = 1.25 the first and last rows have off-diagonal sums of at most 2.25, still
// below the diagonal's 3.
TYPED_TEST(SquareMatrixTridiag, CyclicAgreesWithTheDenseSolution)
{
    using T = TypeParam;
    for (int n : {3, 4, 7, 12}) {
        SCOPED_TRACE(n);
        Vector<T> d, e, f, b;
        testSystem(n, d, e, f, b);
        const T alpha = T(0.75), beta = T(-1.25);
        const Vector<T> expected = denseSolve(dense(d, e, f, alpha, beta), b);
        Vector<T> x = b;
        SquareMatrix<T>::cyclicTridiagSolve(x, d, e, f, alpha, beta);
        for (int i = 0; i < n; ++i)
            EXPECT_NEAR(static_cast<double>(x[i]), static_cast<double>(expected[i]),
                        static_cast<double>(64 * eps<T>()));
    }
}

TYPED_TEST(SquareMatrixTridiag, InverseSmallCases)
{
    using T = TypeParam;
    SquareMatrix<T> r;
    // r starts empty and is reused for orders 2, 3 and 1, so the routine has to set its size on
    // each call. The size is asserted before elements are read, since a wrong one would make the
    // indexing invalid.
    SquareMatrix<T>::tridiagInverse(r, vectorOf<T>({2, 2}), vectorOf<T>({1}), vectorOf<T>({1}));
    ASSERT_EQ(r.getSize(), 2);
    const double two[2][2] = {{2.0 / 3, -1.0 / 3}, {-1.0 / 3, 2.0 / 3}};
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) EXPECT_NEAR(static_cast<double>(r(i, j)), two[i][j], 4 * eps<T>());

    // Upper (1, 1) above and lower (5, 1) below the diagonal (2, 3, 4).
    SquareMatrix<T>::tridiagInverse(r, vectorOf<T>({2, 3, 4}), vectorOf<T>({1, 1}), vectorOf<T>({5, 1}));
    ASSERT_EQ(r.getSize(), 3);
    // The matrix is [[2, 1, 0], [5, 3, 1], [0, 1, 4]] with determinant 2 * 11 - 1 * 20 = 2. Its
    // inverse is not symmetric, so a transposed result or exchanged off-diagonals would show:
    // entry (0, 1) is -4 / 2 = -2 and entry (1, 0) is -20 / 2 = -10.
    const double three[3][3] = {{5.5, -2, 0.5}, {-10, 4, -1}, {2.5, -1, 0.5}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(static_cast<double>(r(i, j)), three[i][j], 64 * eps<T>());

    SquareMatrix<T>::tridiagInverse(r, vectorOf<T>({4}), Vector<T>(), Vector<T>());
    ASSERT_EQ(r.getSize(), 1);
    EXPECT_EQ(r(0, 0), T(0.25));
}

TYPED_TEST(SquareMatrixTridiag, InverseAgreesWithTheDenseInverse)
{
    using T = TypeParam;
    for (int n : {2, 5, 10}) {
        SCOPED_TRACE(n);
        Vector<T> d, e, f, b;
        testSystem(n, d, e, f, b);
        const SquareMatrix<T> expected = dense(d, e, f).inverse();
        // Begins with order 3, which matches none of the tested orders, so a result that kept its
        // old size would be caught.
        SquareMatrix<T> r(3);
        SquareMatrix<T>::tridiagInverse(r, d, e, f);
        ASSERT_EQ(r.getSize(), n);
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j)
                EXPECT_NEAR(static_cast<double>(r(i, j)), static_cast<double>(expected(i, j)),
                            static_cast<double>(32 * eps<T>()))
                    << i << ", " << j;
    }
}

// Unlike the solvers, the inverse reports a null pivot as the base Exception. The diagonal (1, 1)
// fails at the second pivot, 1 - 1 = 0, and (0, 1) already at the first.
TYPED_TEST(SquareMatrixTridiag, InverseNullPivotIsAPlainException)
{
    using T = TypeParam;
    for (const Vector<T>& d : {vectorOf<T>({1, 1}), vectorOf<T>({0, 1})}) {
        SquareMatrix<T> r(5);
        try {
            SquareMatrix<T>::tridiagInverse(r, d, vectorOf<T>({1}), vectorOf<T>({1}));
            ADD_FAILURE() << "no error";
        } catch (const MathError&) {
            ADD_FAILURE() << "raised as MathError";
        } catch (const Exception& e) {
            // typeid on the reference gives the dynamic type, so a class derived from Exception
            // would fail here although this handler catches it.
            EXPECT_EQ(typeid(e), typeid(Exception));
            EXPECT_EQ(e.getWhere(), "void SquareMatrix<T>::tridiagInverse(...)");
            EXPECT_EQ(e.getWhat(), "Null pivoting element found. Try another inversion method.");
        }
        // The result is resized from 5 to 2 before the pivots are examined, so a failed call does
        // not leave r as it was.
        EXPECT_EQ(r.getSize1(), 2);
        EXPECT_EQ(r.getSize2(), 2);
    }
}

// For int the three routines raise TypeError and touch nothing: x keeps its values, and r keeps
// order 3 although the diagonals describe order 2. The locations name SquareMatrix<int>, not
// SquareMatrix<T>.
TEST(SquareMatrixTridiagInt, IsRefused)
{
    const std::string what = "Method not available for type 'int'";
    Vector<int> x = vectorOf<int>({3, 4});
    const Vector<int> d = vectorOf<int>({2, 2}), e = vectorOf<int>({1}), f = vectorOf<int>({1});
    try {
        SquareMatrix<int>::tridiagSolve(x, d, e, f);
        ADD_FAILURE() << "tridiagSolve accepted int";
    } catch (const TypeError& err) {
        EXPECT_EQ(err.getWhere(), "void SquareMatrix<int>::tridiagSolve(...)");
        EXPECT_EQ(err.getWhat(), what);
    }
    try {
        SquareMatrix<int>::cyclicTridiagSolve(x, d, e, f, 1, 1);
        ADD_FAILURE() << "cyclicTridiagSolve accepted int";
    } catch (const TypeError& err) {
        EXPECT_EQ(err.getWhere(), "void SquareMatrix<int>::cyclicTridiagSolve(...)");
        EXPECT_EQ(err.getWhat(), what);
    }
    EXPECT_EQ(x, vectorOf<int>({3, 4}));
    SquareMatrix<int> r(3);
    try {
        SquareMatrix<int>::tridiagInverse(r, d, e, f);
        ADD_FAILURE() << "tridiagInverse accepted int";
    } catch (const TypeError& err) {
        EXPECT_EQ(err.getWhere(), "void SquareMatrix<int>::tridiagInverse(...)");
        EXPECT_EQ(err.getWhat(), what);
    }
    EXPECT_EQ(r.getSize(), 3);
}

}  // namespace

namespace {

// Sizes are checked against the order given by d before anything is written, so a refused call
// leaves the right-hand side unchanged. Off-diagonals need n - 1 entries and the right-hand side
// n.
TYPED_TEST(SquareMatrixTridiag, ShortVectorsAreRefused)
{
    using T = TypeParam;
    const Vector<T> d = vectorOf<T>({2, 2, 2});
    const Vector<T> e = vectorOf<T>({1, 1});
    const Vector<T> shortE = vectorOf<T>({1});
    const char* const shortRhs = "Right-hand side shorter than the system";
    const char* const shortDiagonal = "Off-diagonal shorter than the system";
    Vector<T> x = vectorOf<T>({3, 4});
    expectError<SizeError>([&] { SquareMatrix<T>::tridiagSolve(x, d, e, e); }, kSolveWhere, shortRhs);
    // The cyclic solver shows the location of tridiagSolve for a short right-hand side as well,
    // whereas tridiagInverse below reports a short off-diagonal under its own name.
    expectError<SizeError>([&] { SquareMatrix<T>::cyclicTridiagSolve(x, d, e, e, T(1), T(1)); }, kSolveWhere,
                           shortRhs);
    EXPECT_EQ(x, (vectorOf<T>({3, 4})));
    Vector<T> y = vectorOf<T>({3, 4, 3});
    expectError<SizeError>([&] { SquareMatrix<T>::tridiagSolve(y, d, shortE, e); }, kSolveWhere, shortDiagonal);
    expectError<SizeError>([&] { SquareMatrix<T>::tridiagSolve(y, d, e, Vector<T>()); }, kSolveWhere, shortDiagonal);
    EXPECT_EQ(y, (vectorOf<T>({3, 4, 3})));
    SquareMatrix<T> inverse;
    expectError<SizeError>([&] { SquareMatrix<T>::tridiagInverse(inverse, d, e, shortE); },
                           "void SquareMatrix<T>::tridiagInverse(...)", shortDiagonal);
    // A longer right-hand side keeps its entries past n.
    Vector<T> z = vectorOf<T>({3, 4, 3, 7});
    SquareMatrix<T>::tridiagSolve(z, d, e, e);
    // copy(0, 2) takes both end indices as included, which yields the three solved entries.
    EXPECT_TRUE(near(z.copy(0, 2), {1, 1, 1}, 4 * eps<T>()));
    EXPECT_EQ(z[3], T(7));
}

}  // namespace

namespace {

// The float cyclic solver sums q in double: main diagonal (-1, 4, 3), unit side
// diagonals and corners alpha = 2/3, beta = 1 give a q that rounds differently in float.
TEST(SquareMatrixTridiagRounding, FloatCyclicDenominatorInDouble)
{
    const Vector<float> d = vectorOf<float>({-1, 4, 3});
    const Vector<float> e = vectorOf<float>({1, 1});
    const float alpha = 2.0f / 3.0f, beta = 1.0f;
    // Repeats the cyclic solver's steps by hand. The corners are removed as a rank-one term, the
    // remaining tridiagonal system is solved for the right-hand side and for a correction vector
    // z, and the solution is x - z * factor.
    Vector<float> m(d);
    // gamma must be read before m[0] is doubled. Here gamma = 1, the modified diagonal is (-2, 4,
    // 3 - 2/3) and rho = 1.
    const float gamma = -m[0];
    m[0] = m[0] + m[0];
    const float rho = beta / gamma;
    m[2] = m[2] - alpha * rho;
    Vector<float> x = vectorOf<float>({1, 2, 3});
    SquareMatrix<float>::tridiagSolve(x, m, e, e);
    Vector<float> z = vectorOf<float>({gamma, 0, alpha});
    SquareMatrix<float>::tridiagSolve(z, m, e, e);
    const float product = rho * z[2];
    // The product is rounded to float first, then the sum is formed in double and rounded once. In
    // exact arithmetic z[0] = -9/19 and z[2] = 5/19, so q is close to 15/19.
    const float q = static_cast<float>((1.0 + static_cast<double>(z[0])) + static_cast<double>(product));
    // Guards the choice of inputs: if the float sum gave the same q, the exact comparison at the
    // end could not tell the two ways of summing apart.
    ASSERT_NE(q, (1.0f + z[0]) + rho * z[2]);
    const float factor = (rho * x[2] + x[0]) / q;

    Vector<float> solved = vectorOf<float>({1, 2, 3});
    SquareMatrix<float>::cyclicTridiagSolve(solved, d, e, e, alpha, beta);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(solved[i], x[i] - z[i] * factor) << i;
}

}  // namespace

}  // namespace squarematrixtridiag_test
