/*
 * Checks Givens rotations, Householder transforms and the reduction to upper bidiagonal form on
 * Matrix<T>. Floating results are compared with references formed in long double, within a
 * tolerance that follows the element type's epsilon, while results that must be exact are compared
 * with ==. reflectedLeft and reflectedRight sum the definition of a reflection directly, and
 * expectBidiagonalisation multiplies the returned factors with the input to get the reduced matrix
 * back. Random inputs use fixed seeds, so a run can be repeated. Further tests settle which
 * element types are refused and that a size error leaves the arguments as they were.
 */
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <random>
#include <string>
#include <type_traits>

#include <gtest/gtest.h>

#include "tests/common/matrices.h"
#include "tests/common/vectors.h"

#include "foundation/exception.h"
#include "linalg/vorlamatrix.h"
#include "linalg/vorlasquarematrix.h"
#include "linalg/vorlavector.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace matrixhouseholder_test {

namespace {

using FloatingTypes = testing::Types<float, double, long double>;
using ElementTypes = VorlaElementTypes;
using Real = long double;

// This is an absolute bound that does not grow with the elements compared, so tests with much
// larger inputs would need a looser one.
template <class T>
Real tolerance()
{
    return Real(50) * Real(Vector<T>::epsilon());
}

// The conversion is exact, because long double represents the values of float and double without
// rounding.
template <class T>
Matrix<Real> widened(const Matrix<T>& a)
{
    Matrix<Real> r(static_cast<unsigned int>(a.getSize1()), static_cast<unsigned int>(a.getSize2()));
    for (int i = 0; i < a.getSize1(); ++i)
        for (int j = 0; j < a.getSize2(); ++j) r(i, j) = Real(a(i, j));
    return r;
}

// Sizes are compared first so that both matrices can be indexed alike. The test is written as not
// (difference <= tol) because a NaN makes the comparison false and so counts as a failure. With
// difference > tol it would slip through.
template <class T>
testing::AssertionResult near(const Matrix<T>& actual, const Matrix<Real>& expected, Real tol)
{
    if (actual.getSize1() != expected.getSize1() || actual.getSize2() != expected.getSize2())
        return testing::AssertionFailure() << "sizes differ";
    for (int i = 0; i < actual.getSize1(); ++i)
        for (int j = 0; j < actual.getSize2(); ++j)
            if (!(std::fabs(Real(actual(i, j)) - expected(i, j)) <= tol))
                return testing::AssertionFailure()
                       << "element (" << i << ", " << j << "): " << double(actual(i, j)) << " vs "
                       << double(expected(i, j));
    return testing::AssertionSuccess();
}

template <class T>
testing::AssertionResult isOrthogonal(const Matrix<T>& q, Real tol)
{
    const Matrix<Real> qqt = referenceProduct(q, q.transpose());
    for (int i = 0; i < q.getSize1(); ++i)
        for (int j = 0; j < q.getSize1(); ++j)
            if (!(std::fabs(qqt(i, j) - (i == j ? 1 : 0)) <= tol))
                return testing::AssertionFailure() << "Q Q^T differs from I at (" << i << ", " << j << ")";
    return testing::AssertionSuccess();
}

// (I - beta v v^T) A computed in extended precision.
template <class T>
Matrix<Real> reflectedLeft(const Matrix<T>& a, const Vector<T>& v, T beta)
{
    // The sums read from a while the updates go into r, so t is formed from the original column. v
    // needs as many elements as a has rows.
    Matrix<Real> r = widened(a);
    for (int j = 0; j < a.getSize2(); ++j) {
        Real t = 0;
        for (int i = 0; i < a.getSize1(); ++i) t += Real(a(i, j)) * Real(v[i]);
        for (int i = 0; i < a.getSize1(); ++i) r(i, j) -= Real(beta) * Real(v[i]) * t;
    }
    return r;
}

// Computes A (I - beta v v^T), where t is the product of one row with v, so v needs as many
// elements as a has columns. With row (1, 2), v = (1, 1) and beta = 1, t is 3 and the row becomes
// (-2, -1).
template <class T>
Matrix<Real> reflectedRight(const Matrix<T>& a, const Vector<T>& v, T beta)
{
    Matrix<Real> r = widened(a);
    for (int i = 0; i < a.getSize1(); ++i) {
        Real t = 0;
        for (int j = 0; j < a.getSize2(); ++j) t += Real(a(i, j)) * Real(v[j]);
        for (int j = 0; j < a.getSize2(); ++j) r(i, j) -= Real(beta) * t * Real(v[j]);
    }
    return r;
}

// Handles SizeError alone, so an exception of another type leaves the helper and fails the test
// through the framework. If f returns normally, the failure is recorded explicitly.
template <class F>
void expectError(F f, const std::string& where, const std::string& what)
{
    try {
        f();
        ADD_FAILURE() << "no error raised";
    } catch (const SizeError& e) {
        EXPECT_EQ(e.getWhere(), where);
        EXPECT_EQ(e.getWhat(), what);
    }
}

// ---------------------------------------------------------------------------
// Givens rotations

template <class T>
class MatrixHouseholderGivens : public testing::Test {};
TYPED_TEST_SUITE(MatrixHouseholderGivens, FloatingTypes);

TYPED_TEST(MatrixHouseholderGivens, ChoosesTheRotationOfTheDocumentedCases)
{
    using T = TypeParam;
    // 7 is neither a sine nor a cosine, so an output that givens does not write shows up in the
    // first comparison.
    T c = 7, s = 7;
    for (T a : {T(0), T(5), T(-3)}) {
        // With b = 0 there is nothing to remove, so the result is the identity rotation whether a
        // is zero, positive or negative.
        Matrix<T>::givens(c, s, a, T(0));
        EXPECT_EQ(c, T(1));
        EXPECT_EQ(s, T(0));
    }
    // With a = 0 a quarter turn moves b into the first component, and s * a + c * b is exactly 0.
    Matrix<T>::givens(c, s, T(0), T(-2));
    EXPECT_EQ(c, T(0));
    EXPECT_EQ(s, T(1));

    // Ties take the second branch.
    Matrix<T>::givens(c, s, T(1), T(1));
    // With a = b = 1 the ratio is -1, so s = 1 / sqrt(1 + 1) and c = -s. The remaining first
    // component c * a - s * b is then negative, -sqrt(2).
    EXPECT_EQ(s, T(1) / std::sqrt(T(2)));
    EXPECT_EQ(c, -s);
    EXPECT_NEAR(double(c * T(1) - s * T(1)), -std::sqrt(2.0), 1e-6);

    // The larger component gets the positive factor. For (3, 4) the second component is 0.8 * 3 -
    // 0.6 * 4 = 0 and the first is -0.6 * 3 - 0.8 * 4 = -5. For (4, 3) the first is 0.8 * 4 + 0.6
    // * 3 = 5, so the sign of the result depends on the branch.
    Matrix<T>::givens(c, s, T(3), T(4));
    EXPECT_NEAR(double(s), 0.8, 1e-6);
    EXPECT_NEAR(double(c), -0.6, 1e-6);
    Matrix<T>::givens(c, s, T(4), T(3));
    EXPECT_NEAR(double(c), 0.8, 1e-6);
    EXPECT_NEAR(double(s), -0.6, 1e-6);
}

TYPED_TEST(MatrixHouseholderGivens, AnnihilatesTheSecondComponent)
{
    using T = TypeParam;
    std::mt19937 g(11);
    const Matrix<T> pairs = randomMatrix<T>(40, 2, g);
    for (int r = 0; r < pairs.getSize1(); ++r) {
        const T a = pairs(r, 0), b = pairs(r, 1);
        T c, s;
        Matrix<T>::givens(c, s, a, b);
        // The first condition makes (c, s) a rotation, so lengths are kept. The second is the one
        // it is chosen for: the rotated second component vanishes.
        EXPECT_NEAR(double(c * c + s * s), 1.0, double(tolerance<T>()));
        EXPECT_NEAR(double(s * a + c * b), 0.0, double(tolerance<T>()));
    }
}

TYPED_TEST(MatrixHouseholderGivens, RotationsZeroTheChosenElement)
{
    using T = TypeParam;
    std::mt19937 g(12);
    const Matrix<T> a = randomMatrix<T>(4, 5, g);
    T c, s;

    // Rows 1 and 3, column 2: G^T A.
    Matrix<T> left(a);
    // The pair is taken from column 2 of rows 1 and 3, and the same rows are rotated, which brings
    // element (3, 2) to zero.
    Matrix<T>::givens(c, s, a(1, 2), a(3, 2));
    left.leftGivensRotate(c, s, 1, 3);
    Matrix<Real> expected = widened(a);
    // Both new rows need both old rows, so they are computed from a and not from the matrix being
    // changed.
    for (int j = 0; j < 5; ++j) {
        expected(1, j) = Real(c) * a(1, j) - Real(s) * a(3, j);
        expected(3, j) = Real(s) * a(1, j) + Real(c) * a(3, j);
    }
    EXPECT_TRUE(near(left, expected, tolerance<T>()));
    EXPECT_NEAR(double(left(3, 2)), 0.0, double(tolerance<T>()));
    // The other rows must not be touched at all, hence the exact comparison.
    for (int j = 0; j < 5; ++j) {
        EXPECT_EQ(left(0, j), a(0, j));
        EXPECT_EQ(left(2, j), a(2, j));
    }

    // Columns 0 and 4, row 2: A G.
    Matrix<T> right(a);
    // The same check for columns: the pair comes from row 2, columns 0 and 4, so element (2, 4) is
    // the one that vanishes.
    Matrix<T>::givens(c, s, a(2, 0), a(2, 4));
    right.rightGivensRotate(c, s, 0, 4);
    expected = widened(a);
    for (int i = 0; i < 4; ++i) {
        expected(i, 0) = Real(c) * a(i, 0) - Real(s) * a(i, 4);
        expected(i, 4) = Real(s) * a(i, 0) + Real(c) * a(i, 4);
    }
    EXPECT_TRUE(near(right, expected, tolerance<T>()));
    EXPECT_NEAR(double(right(2, 4)), 0.0, double(tolerance<T>()));
}

TEST(MatrixHouseholderGivensInteger, CharTypesGiveOnlyTrivialRotations)
{
    char c = 9, s = 9;
    // In integers the ratio 3 / 5 truncates to 0, which leaves c = 1 and s = 0. With 3 and 5
    // exchanged the other branch gives c = 0 and s = 1.
    Matrix<char>::givens(c, s, 5, 3);
    EXPECT_EQ(c, 1);
    EXPECT_EQ(s, 0);
    Matrix<char>::givens(c, s, 3, 5);
    EXPECT_EQ(c, 0);
    EXPECT_EQ(s, 1);
    Matrix<char>::givens(c, s, -4, 4);  // tau = 1: the reciprocal truncates to 0
    EXPECT_EQ(c, 0);
    EXPECT_EQ(s, 0);
    Matrix<char>::givens(c, s, 0, 0);
    EXPECT_EQ(c, 1);
    EXPECT_EQ(s, 0);

    unsigned char uc = 9, us = 9;
    Matrix<unsigned char>::givens(uc, us, 200, 100);
    EXPECT_EQ(uc, 1);
    EXPECT_EQ(us, 0);
    // Equal components need 1 / sqrt(2), which truncates to 0 for both outputs, so the result is
    // not a rotation.
    Matrix<unsigned char>::givens(uc, us, 7, 7);
    EXPECT_EQ(uc, 0);
    EXPECT_EQ(us, 0);
}

// The name has to be the type's spelling in the library's messages, as it becomes part of both
// expected texts. c and s start at 1 and must still be 1, so the refusal has to come before any
// output is written.
template <class T>
void expectGivensRefused(const std::string& name)
{
    T c = T(1), s = T(1);
    try {
        Matrix<T>::givens(c, s, T(1), T(1));
        ADD_FAILURE() << "no error for " << name;
    } catch (const TypeError& e) {
        EXPECT_EQ(e.getWhere(), "void Matrix<" + name + ">::givens(...)");
        EXPECT_EQ(e.getWhat(), "Method not available for type '" + name + "'");
    }
    EXPECT_EQ(c, T(1));
    EXPECT_EQ(s, T(1));
}

TEST(MatrixHouseholderGivensInteger, OtherIntegerTypesAndBoolAreRefused)
{
    expectGivensRefused<bool>("bool");
    expectGivensRefused<short>("short");
    expectGivensRefused<unsigned short>("unsigned short");
    expectGivensRefused<int>("int");
    expectGivensRefused<unsigned int>("unsigned int");
}

// ---------------------------------------------------------------------------
// Householder transforms

template <class T>
class MatrixHouseholderTransform : public testing::Test {};
TYPED_TEST_SUITE(MatrixHouseholderTransform, FloatingTypes);

TYPED_TEST(MatrixHouseholderTransform, WholeMatrixFormsApplyTheReflection)
{
    using T = TypeParam;
    std::mt19937 g(21);
    const Matrix<T> a = randomMatrix<T>(4, 3, g);

    Vector<T> vl(4);
    for (int i = 0; i < 4; ++i) vl[i] = a(i, 0);
    T beta;
    // The call works in place: vl enters as column 0 and leaves as the vector of the reflection,
    // with beta as its factor. Both must be passed on together.
    vl.householderVector(beta);
    Matrix<T> left(a);
    left.leftHouseholderTransform(vl, beta);
    EXPECT_TRUE(near(left, reflectedLeft(a, vl, beta), tolerance<T>()));
    // The reflection built from column 0 maps it onto its norm times e1.
    Real norm = 0;
    for (int i = 0; i < 4; ++i) norm += Real(a(i, 0)) * a(i, 0);
    // The sign is checked too: the first element becomes the positive norm, whatever the sign of
    // a(0, 0).
    EXPECT_NEAR(double(left(0, 0)), double(std::sqrt(norm)), double(tolerance<T>()));

    // v v^T has trace 0.25 + 1 + 4 = 5.25, so a true reflection would need beta = 2 / 5.25. The
    // value 0.25 shows that the formula is applied for a beta that does not belong to v.
    const Vector<T> vr = vectorOf<T>({0.5, -1.0, 2.0});
    Matrix<T> right(a);
    right.rightHouseholderTransform(vr, T(0.25));
    EXPECT_TRUE(near(right, reflectedRight(a, vr, T(0.25)), tolerance<T>()));
}

TYPED_TEST(MatrixHouseholderTransform, FirstBasisVectorWithBetaTwoNegatesTheFirstRow)
{
    using T = TypeParam;
    std::mt19937 g(22);
    const Matrix<T> a = randomMatrix<T>(3, 4, g);
    Matrix<T> m(a);
    // I - 2 e1 e1^T changes the sign of row 0 and leaves the others alone. No step rounds, so ==
    // is used.
    m.leftHouseholderTransform(vectorOf<T>({1, 0, 0}), T(2));
    for (int j = 0; j < 4; ++j) {
        EXPECT_EQ(m(0, j), -a(0, j));
        EXPECT_EQ(m(1, j), a(1, j));
        EXPECT_EQ(m(2, j), a(2, j));
    }
    m = a;
    // With beta = 0 both whole-matrix forms and both block forms reduce to the identity. The
    // vector lengths still have to fit: the block forms name rows 1..2 and columns 2..3, two
    // elements each.
    m.leftHouseholderTransform(vectorOf<T>({1, 2, 3}), T(0));
    m.rightHouseholderTransform(vectorOf<T>({1, 2, 3, 4}), T(0));
    m.leftHouseholderTransform(vectorOf<T>({1, 2}), T(0), 1, 2, 0, 3);
    m.rightHouseholderTransform(vectorOf<T>({1, 2}), T(0), 0, 2, 2, 3);
    EXPECT_TRUE(m == a);
}

TYPED_TEST(MatrixHouseholderTransform, BlockFormsChangeOnlyTheirBlock)
{
    using T = TypeParam;
    std::mt19937 g(23);
    const Matrix<T> a = randomMatrix<T>(5, 6, g);
    const Vector<T> v = vectorOf<T>({1.0, -0.5, 0.75});
    const T beta = T(0.6);

    // Rows 1..3, columns 2..4.
    Matrix<T> left(a);
    // The limits are first row, last row, first column and last column, ends included. A left
    // transform needs one element of v per row of the block, here three.
    left.leftHouseholderTransform(v, beta, 1, 3, 2, 4);
    const Matrix<T> blockL = a.copy(1, 3, 2, 4);
    const Matrix<Real> expectedL = reflectedLeft(blockL, v, beta);
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 6; ++j) {
            // The reference covers the block alone, so its indices start at the block's corner:
            // left(1, 2) is compared with expectedL(0, 0). Elements outside must be equal to the
            // last bit.
            if (i >= 1 && i <= 3 && j >= 2 && j <= 4)
                EXPECT_NEAR(double(left(i, j)), double(expectedL(i - 1, j - 2)), double(tolerance<T>()));
            else
                EXPECT_EQ(left(i, j), a(i, j));
        }

    // Rows 0..4, columns 3..5.
    Matrix<T> right(a);
    // A right transform needs one element of v per column of the block, here columns 3..5.
    right.rightHouseholderTransform(v, beta, 0, 4, 3, 5);
    const Matrix<Real> expectedR = reflectedRight(a.copy(0, 4, 3, 5), v, beta);
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 6; ++j) {
            if (j >= 3)
                EXPECT_NEAR(double(right(i, j)), double(expectedR(i, j - 3)), double(tolerance<T>()));
            else
                EXPECT_EQ(right(i, j), a(i, j));
        }
}

TYPED_TEST(MatrixHouseholderTransform, EmptyRangesChangeNothing)
{
    using T = TypeParam;
    std::mt19937 g(24);
    const Matrix<T> a = randomMatrix<T>(3, 3, g);
    Matrix<T> m(a);
    // beta is 1 and v is not zero, so processing a row or column by mistake would show. The first
    // two calls have an empty range on the side that v does not span.
    m.leftHouseholderTransform(vectorOf<T>({1, 1}), T(1), 0, 1, 2, 1);
    m.rightHouseholderTransform(vectorOf<T>({1, 1}), T(1), 2, 1, 0, 1);
    // Here the range that v spans is empty itself, 0 - 1 + 1 = 0 elements, so the default vector
    // is the one that fits.
    m.leftHouseholderTransform(Vector<T>(), T(1), 1, 0, 0, 2);
    m.rightHouseholderTransform(Vector<T>(), T(1), 0, 2, 1, 0);
    EXPECT_TRUE(m == a);
}

TYPED_TEST(MatrixHouseholderTransform, SizeMismatchesRaiseAndLeaveTheMatrix)
{
    using T = TypeParam;
    std::mt19937 g(25);
    const Matrix<T> a = randomMatrix<T>(3, 4, g);
    Matrix<T> m(a);
    const Vector<T> two = vectorOf<T>({1, 2});
    // The 3 x 4 matrix needs three elements on the left and four on the right. Two and three are
    // refused.
    expectError([&] { m.leftHouseholderTransform(two, T(1)); },
                "Matrix<T> Matrix<T>::leftHouseholderTransform(...)", "Undocumented size error");
    expectError([&] { m.rightHouseholderTransform(vectorOf<T>({1, 2, 3}), T(1)); },
                "Matrix<T> Matrix<T>::rightHouseholderTransform(...)", "Undocumented size error");
    // The block forms compare v with the block and not with the matrix: rows 0..2 and columns 0..2
    // need three elements, and two are given.
    expectError([&] { m.leftHouseholderTransform(two, T(1), 0, 2, 0, 3); },
                "Matrix<T> Matrix<T>::leftHouseholderTransform(...)", "Undocumented size error");
    expectError([&] { m.rightHouseholderTransform(two, T(1), 0, 2, 0, 2); },
                "Matrix<T> Matrix<T>::rightHouseholderTransform(...)",
                "Incompatible block and Householder vector dimensions");
    EXPECT_TRUE(m == a);
}

// The whole-matrix left form and the full block form compute the same sums in the
// same order, for every element type; for the exact arithmetic of the integer types
// and bool the right forms agree as well.
template <class T>
class MatrixHouseholderAllTypes : public testing::Test {};
TYPED_TEST_SUITE(MatrixHouseholderAllTypes, ElementTypes);

TYPED_TEST(MatrixHouseholderAllTypes, WholeAndBlockFormsAgree)
{
    using T = TypeParam;
    const Matrix<T> a = matrixOf<T>({{1, 0, 7}, {3, 1, 1}, {0, 5, 2}, {1, 1, 0}});
    const Vector<T> vl = vectorOf<T>({1, 0, 1, 1});
    const Vector<T> vr = vectorOf<T>({0, 1, 1});
    const T beta = T(1);

    Matrix<T> whole(a), block(a);
    whole.leftHouseholderTransform(vl, beta);
    block.leftHouseholderTransform(vl, beta, 0, 3, 0, 2);
    EXPECT_TRUE(whole == block);

    // An exact match of the right forms would ask for the same rounding in both, so floating types
    // are left out.
    if constexpr (!std::is_floating_point_v<T>) {
        whole = a;
        block = a;
        whole.rightHouseholderTransform(vr, beta);
        block.rightHouseholderTransform(vr, beta, 0, 3, 0, 2);
        EXPECT_TRUE(whole == block);
    }
}

TEST(MatrixHouseholderIntegerArithmetic, ResultsWrapAndBoolUsesLogic)
{
    // A - v (A^T v)^T with A = [[1, 2], [3, 4]], v = (1, 1), beta = 1.
    Matrix<int> i = matrixOf<int>({{1, 2}, {3, 4}});
    // t is (1 + 3, 2 + 4) = (4, 6) and is subtracted from both rows: 1 - 4 = -3, 2 - 6 = -4, 3 - 4
    // = -1, 4 - 6 = -2.
    i.leftHouseholderTransform(vectorOf<int>({1, 1}), 1);
    EXPECT_TRUE(i == matrixOf<int>({{-3, -4}, {-1, -2}}));

    Matrix<unsigned char> u = matrixOf<unsigned char>({{1, 2}, {3, 4}});
    // The same results modulo 256: -3 becomes 253, -4 becomes 252, -1 becomes 255 and -2 becomes
    // 254.
    u.leftHouseholderTransform(vectorOf<unsigned char>({1, 1}), 1);
    EXPECT_TRUE(u == matrixOf<unsigned char>({{253, 252}, {255, 254}}));

    // Column 0: t = (1 and 1) or (1 and 0) = 1, so A(0, 0) = 1 xor 1; column 1: t = 0.
    Matrix<bool> b = matrixOf<bool>({{1, 0}, {1, 1}});
    b.leftHouseholderTransform(vectorOf<bool>({1, 0}), true, 0, 1, 0, 1);
    EXPECT_TRUE(b == matrixOf<bool>({{0, 0}, {1, 1}}));

    // Rows rotated with c = 1, s = 1: (a - b, b + a), wrapping in char.
    Matrix<char> c = matrixOf<char>({{100, 1}, {100, -1}});
    // Column 0 gives 100 - 100 = 0 and 100 + 100 = 200, which as a signed 8-bit char is 200 - 256
    // = -56. Column 1 gives 1 + 1 = 2 and -1 + 1 = 0.
    c.leftGivensRotate(1, 1, 0, 1);
    EXPECT_TRUE(c == matrixOf<char>({{0, 2}, {-56, 0}}));
}

// ---------------------------------------------------------------------------
// Bidiagonalisation

template <class T>
class MatrixHouseholderBidiag : public testing::Test {};
TYPED_TEST_SUITE(MatrixHouseholderBidiag, FloatingTypes);

// Takes a matrix with at least as many rows as columns. The reduction runs in place on the copy b,
// and a is kept to rebuild the result from the factors.
template <class T>
void expectBidiagonalisation(const Matrix<T>& a)
{
    const int n = a.getSize1(), p = a.getSize2();
    Matrix<T> b(a);
    SquareMatrix<T> U, V;
    b.householderBidiag(&U, &V);
    ASSERT_EQ(U.getSize1(), n);
    ASSERT_EQ(V.getSize1(), p);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < p; ++j)
            if (j != i && j != i + 1) {
                // The removed elements must be exact zeros and not small remainders of rounding.
                EXPECT_EQ(b(i, j), T(0)) << "(" << i << ", " << j << ")";
            }
    for (int j = 0; j < p; ++j) EXPECT_GE(b(j, j), T(0));
    // The last superdiagonal element, at j = p - 2, is left out: only one element stands right of
    // the diagonal there, so no right reflection settles its sign. With p = 4 the elements (0, 1)
    // and (1, 2) are checked and (2, 3) is not.
    for (int j = 0; j + 2 < p; ++j) EXPECT_GE(b(j, j + 1), T(0));
    EXPECT_TRUE(isOrthogonal(U, tolerance<T>()));
    EXPECT_TRUE(isOrthogonal(V, tolerance<T>()));
    // The factors satisfy B = U A V, with neither of them transposed. A is recovered as U^T B V^T.
    EXPECT_TRUE(near(b, referenceProduct(referenceProduct(U, a), V), tolerance<T>()));

    // Without the factors the same bidiagonal results.
    Matrix<T> alone(a);
    // Null pointers ask for no factors. This must not alter the arithmetic, so the result is
    // compared exactly.
    alone.householderBidiag(nullptr, nullptr);
    EXPECT_TRUE(alone == b);
}

TYPED_TEST(MatrixHouseholderBidiag, ReducesToUpperBidiagonalForm)
{
    using T = TypeParam;
    std::mt19937 g(31);
    // The shapes include a single column, a single element and a square matrix, where loops over
    // remaining rows or columns become empty. The first pair fixes the type of the list.
    for (auto [n, p] : {std::pair{3, 2}, {6, 4}, {5, 5}, {4, 1}, {1, 1}, {7, 3}}) {
        SCOPED_TRACE(std::to_string(n) + " x " + std::to_string(p));
        expectBidiagonalisation(randomMatrix<T>(n, p, g));
    }
}

// In a matrix of two columns the one element right of the diagonal already belongs to the
// superdiagonal, so V must stay exactly the identity.
TYPED_TEST(MatrixHouseholderBidiag, TwoColumnsNeedNoRightReflection)
{
    using T = TypeParam;
    Matrix<T> a = matrixOf<T>({{1, 2}, {3, 4}, {5, 6}});
    SquareMatrix<T> U, V;
    a.householderBidiag(&U, &V);
    EXPECT_EQ(a(1, 0), T(0));
    EXPECT_EQ(a(2, 0), T(0));
    EXPECT_EQ(a(2, 1), T(0));
    EXPECT_TRUE(V == matrixOf<T>({{1, 0}, {0, 1}}));
}

TYPED_TEST(MatrixHouseholderBidiag, NegativeDiagonalElementsAreReflected)
{
    using T = TypeParam;
    SquareMatrix<T> U, V;
    // The matrix is already diagonal, so the sign of -3 is all there is to change. The change goes
    // into U, whose last diagonal element becomes -1, and V stays the identity.
    Matrix<T> a = matrixOf<T>({{2, 0}, {0, -3}});
    a.householderBidiag(&U, &V);
    EXPECT_TRUE(a == matrixOf<T>({{2, 0}, {0, 3}}));
    EXPECT_TRUE(U == matrixOf<T>({{1, 0}, {0, -1}}));
    EXPECT_TRUE(V == matrixOf<T>({{1, 0}, {0, 1}}));

    // U and V still hold the factors of the previous call, so this also checks that they are
    // replaced and not multiplied further.
    a = matrixOf<T>({{-3, 0}, {0, 2}});
    a.householderBidiag(&U, &V);
    EXPECT_TRUE(a == matrixOf<T>({{3, 0}, {0, 2}}));
    EXPECT_TRUE(U == matrixOf<T>({{-1, 0}, {0, 1}}));
}

TYPED_TEST(MatrixHouseholderBidiag, MoreColumnsThanRowsRaise)
{
    using T = TypeParam;
    const Matrix<T> a = matrixOf<T>({{1, 2, 3}, {4, 5, 6}});
    Matrix<T> m(a);
    // U and V get recognisable contents, the identity and 4 on the diagonal, so that a write
    // before the size check would show in the comparison with their copies.
    SquareMatrix<T> U(2), V(2);
    U.setIdentity();
    V.setDiagonal(T(4));
    const SquareMatrix<T> U0(U), V0(V);
    try {
        m.householderBidiag(&U, &V);
        ADD_FAILURE() << "no error";
    } catch (const SizeError& e) {
        EXPECT_EQ(e.getWhere(), "Matrix<T> Matrix<T>::householderBidiag(...) const");
        EXPECT_EQ(e.getWhat(), "Cannot perform bidiagonalization of (n,p) matrix with p > n");
    }
    EXPECT_TRUE(m == a);
    EXPECT_TRUE(U == U0);
    EXPECT_TRUE(V == V0);
}

// The location text carries the type's name twice and the message once, whereas the size error
// above spells a literal T. A 2 x 2 input keeps the p > n refusal out of the way.
template <class T>
void expectBidiagRefused(const std::string& name)
{
    Matrix<T> m = matrixOf<T>({{1, 0}, {0, 1}});
    try {
        m.householderBidiag(nullptr, nullptr);
        ADD_FAILURE() << "no error for " << name;
    } catch (const TypeError& e) {
        EXPECT_EQ(e.getWhere(), "Matrix<" + name + "> Matrix<" + name + ">::householderBidiag(...) const");
        EXPECT_EQ(e.getWhat(), "Method not available for type '" + name + "'");
    }
}

// The two char types are refused here although givens accepts them.
TEST(MatrixHouseholderBidiagTypes, NonFloatingTypesAreRefused)
{
    expectBidiagRefused<bool>("bool");
    expectBidiagRefused<char>("char");
    expectBidiagRefused<unsigned char>("unsigned char");
    expectBidiagRefused<short>("short");
    expectBidiagRefused<unsigned short>("unsigned short");
    expectBidiagRefused<int>("int");
    expectBidiagRefused<unsigned int>("unsigned int");
}

}  // namespace

}  // namespace matrixhouseholder_test
