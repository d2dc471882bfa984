/*
 * Google Test cases that pin down how square matrices keep their row and column counts equal, fill
 * themselves, exchange diagonals with vectors and report symmetry, handedness and trace. Typed
 * suites run one test body for several element types. Many tests write a numbered pattern into a
 * matrix and then run an operation on it: a refused operation must leave the pattern intact, while
 * a fill must replace it. Errors are checked by type and by exact location and message text, so
 * rewording either text in the library breaks these tests.
 */
#include "linalg/vorlasquarematrix.h"

#include <climits>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include "tests/common/matrices.h"

#include "tests/common/vectors.h"

#include "foundation/exception.h"
#include "linalg/quaternion.h"
#include "linalg/vorlamatrix.h"
#include "linalg/vorlavector.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace squarematrix_test {

namespace {

using FullTypes = testing::Types<int, float, double, long double>;
using FloatingTypes = testing::Types<float, double, long double>;
using SizeRuleTypes = testing::Types<bool, char, unsigned char, short, unsigned short, unsigned int>;

// The rows pass through the constructor from a general matrix, which FromAGeneralMatrix expects to
// throw SizeError on unequal counts, so the list must have as many columns as rows.
template <class T>
SquareMatrix<T> square(std::initializer_list<std::initializer_list<double>> rows)
{
    return SquareMatrix<T>(matrixOf<T>(rows));
}

// Element (i, j) = 10 i + j + 1, distinct from every value a fill writes.
template <class T>
void numberElements(Matrix<T>& m)
{
    // The bounds come from the matrix itself, so a matrix of order 0 is left alone. The values
    // stay distinct up to ten columns: row 0 then ends at 10 and row 1 starts at 11.
    for (int i = 0; i < m.getSize1(); ++i)
        for (int j = 0; j < m.getSize2(); ++j) m(i, j) = static_cast<T>(10 * i + j + 1);
}

// Counterpart of numberElements: true when the matrix is n by n and still holds the numbered
// pattern. Called after a refused operation, it shows that neither the size nor an element
// changed.
template <class T>
bool numbered(const Matrix<T>& m, int n)
{
    // The counts are compared first, so the element reads below stay inside the matrix.
    if (m.getSize1() != n || m.getSize2() != n) return false;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            if (m(i, j) != static_cast<T>(10 * i + j + 1)) return false;
    return true;
}

// Compares exactly, after converting the expected numbers from double to T, so 1.0 / 3.0 in a list
// stands for the double quotient rounded to T. Returning an AssertionResult lets EXPECT_TRUE print
// which element differed first.
template <class T>
testing::AssertionResult equals(const Matrix<T>& m, std::initializer_list<std::initializer_list<double>> rows)
{
    const int n = static_cast<int>(rows.size());
    if (m.getSize1() != n) return testing::AssertionFailure() << m.getSize1() << " rows instead of " << n;
    int i = 0;
    for (const auto& row : rows) {
        // A row is a vector with a size of its own, so the matrix's column count and the row's
        // size are both checked. A resize that updated just one of them would be caught here.
        if (m.getSize2() != static_cast<int>(row.size()) || m[i].getSize() != static_cast<int>(row.size()))
            return testing::AssertionFailure() << "row " << i << " has the wrong size";
        int j = 0;
        for (double x : row) {
            // A NaN element equals nothing, so it is reported as a mismatch.
            if (!(m(i, j) == static_cast<T>(x)))
                return testing::AssertionFailure()
                       << "element (" << i << ", " << j << ") is " << static_cast<long double>(m(i, j)) << ", not "
                       << x;
            ++j;
        }
        ++i;
    }
    return testing::AssertionSuccess();
}

// Runs f and expects an exception of type E with exactly these two texts. An exception of another
// type is not caught here and leaves the function, which fails the running test. E must offer
// getWhere and getWhat.
template <class E, class F>
void expectError(F f, const std::string& where, const std::string& what)
{
    try {
        f();
        ADD_FAILURE() << "no error raised; expected " << where;
    } catch (const E& e) {
        EXPECT_EQ(e.getWhere(), where);
        EXPECT_EQ(e.getWhat(), what);
    }
}

// The text contains a literal T and not the name of the element type, so this one constant serves
// the typed tests for every element type listed above.
const std::string kSizeRuleWhere = "void SquareMatrix<T>::setSize(const int, const int)";
const std::string kSizeRuleWhat = "Arguments n and p have distinct values.";
const std::string kPasteWhat = "Incompatible matrix and vector dimensions";

// ---------------------------------------------------------------------------
// Size rule and construction, for the element types with the full method set

template <class T>
class SquareMatrixConstruction : public testing::Test
{
};
TYPED_TEST_SUITE(SquareMatrixConstruction, FullTypes);

// Checks that unequal counts are refused before anything is changed, whether the request comes
// from the square matrix or through a reference to its general base.
TYPED_TEST(SquareMatrixConstruction, SizeRuleRefusesUnequalCountsAndKeepsTheMatrix)
{
    using T = TypeParam;
    SquareMatrix<T> m(4);
    numberElements(m);
    // The pattern check that follows needs the refusal to come before any resizing: order 4 and
    // the sixteen values must survive.
    expectError<SizeError>([&] { m.setSize(2, 3); }, kSizeRuleWhere, kSizeRuleWhat);
    EXPECT_TRUE(numbered(m, 4));

    // Through the general matrix: assignment and the size vector reach the same rule.
    Matrix<T> wide(2, 3);
    numberElements(wide);
    // Calls through this reference have the static type Matrix<T>. The expected location still
    // names the square matrix's setSize, so both the assignment and the size vector have to end in
    // that override.
    Matrix<T>& base = m;
    expectError<SizeError>([&] { base = wide; }, kSizeRuleWhere, kSizeRuleWhat);
    EXPECT_TRUE(numbered(m, 4));
    expectError<SizeError>([&] { base.setSize(vectorOf<int>({5, 4})); }, kSizeRuleWhere, kSizeRuleWhat);
    EXPECT_TRUE(numbered(m, 4));

    Matrix<T> three(3, 3);
    numberElements(three);
    // Equal counts are accepted: the assignment shrinks m from order 4 to order 3 and copies the
    // nine values.
    base = three;
    EXPECT_TRUE(numbered(m, 3));
    EXPECT_EQ(m.getSize(), 3);
    base.setSize(vectorOf<int>({2, 2}));
    EXPECT_EQ(m.getSize1(), 2);
    EXPECT_EQ(m.getSize2(), 2);
}

// Asking for the order a matrix already has must not reallocate its rows, so pointers into them
// stay usable across setSize and setZeros. A different order carries no such promise here.
TYPED_TEST(SquareMatrixConstruction, ResizingToTheSameOrderKeepsTheStorage)
{
    using T = TypeParam;
    SquareMatrix<T> m(4);
    numberElements(m);
    // Remembers where row 2 is stored. It is compared again after each call that keeps order 4,
    // and no longer after the shrink to order 2, when row 2 does not exist.
    const T* row2 = m[2].data();
    m.setSize(4);
    EXPECT_TRUE(numbered(m, 4));
    EXPECT_EQ(m[2].data(), row2);
    // Unlike setSize, this must clear the sixteen elements, yet do so in the same storage.
    m.setZeros(4);
    EXPECT_EQ(m[2].data(), row2);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_EQ(m(i, j), T(0));
    m.setSize(2);
    EXPECT_EQ(m.getSize(), 2);
    EXPECT_EQ(m.getSize2(), 2);
    EXPECT_EQ(m[1].getSize(), 2);
}

TYPED_TEST(SquareMatrixConstruction, FromAGeneralMatrix)
{
    using T = TypeParam;
    Matrix<T> wide(2, 3);
    numberElements(wide);
    try {
        // The refusal carries the constructor's own location and message here, not the texts of
        // the setSize rule.
        SquareMatrix<T> s(wide);
        ADD_FAILURE() << "a non-square matrix was accepted";
    } catch (const SizeError& e) {
        EXPECT_EQ(e.getWhere(), "SquareMatrix<T>::SquareMatrix(const Matrix<T>&)");
        EXPECT_EQ(e.getWhat(), "Undocumented size error");
    }

    // The braces matter: with parentheses, Matrix<T>() would be read as a parameter and the line
    // would declare a function instead of an object.
    const SquareMatrix<T> empty{Matrix<T>()};
    EXPECT_EQ(empty.getSize1(), 0);
    EXPECT_EQ(empty.getSize2(), 0);

    Matrix<T> source(3, 3);
    numberElements(source);
    SquareMatrix<T> copy(source);
    EXPECT_TRUE(numbered(copy, 3));
    // Overwrites the middle element of the copy. The source must still hold 10 * 1 + 1 + 1 = 12
    // there, which shows that the two matrices share no elements.
    copy(1, 1) = T(0);
    EXPECT_EQ(source(1, 1), T(12));  // independent storage

    const SquareMatrix<T> sized(3);
    EXPECT_EQ(sized.getSize1(), 3);
    EXPECT_EQ(sized[2].getSize(), 3);
    const SquareMatrix<T> none;
    EXPECT_EQ(none.getSize(), 0);
}

// A square matrix may be owned through a pointer to the general matrix. Deleting it that way is
// defined only if the base destructor is virtual, and the setSize call shows that the size rule is
// reached by virtual dispatch too.
TYPED_TEST(SquareMatrixConstruction, DestroyedThroughTheBaseClass)
{
    using T = TypeParam;
    std::unique_ptr<Matrix<T>> m(new SquareMatrix<T>(5));
    numberElements(*m);
    EXPECT_THROW(m->setSize(5, 6), SizeError);
    m.reset();
}

// ---------------------------------------------------------------------------
// The element types with only the size rule

template <class T>
class SquareMatrixSizeRuleOnly : public testing::Test
{
};
TYPED_TEST_SUITE(SquareMatrixSizeRuleOnly, SizeRuleTypes);

// Exercises just what these element types are expected to support: construction, resizing,
// assignment and element access. Fills, diagonals and the symmetry tests are left to the suites
// that run over FullTypes.
TYPED_TEST(SquareMatrixSizeRuleOnly, KeepsTheCountsEqual)
{
    using T = TypeParam;
    std::unique_ptr<SquareMatrix<T>> s(new SquareMatrix<T>());
    EXPECT_EQ(s->getSize1(), 0);
    EXPECT_EQ(s->getSize2(), 0);
    s->setSize(3, 3);
    // Fatal checks, because the loops below write with the fixed bound 3 and would run outside a
    // matrix of another size.
    ASSERT_EQ(s->getSize1(), 3);
    ASSERT_EQ(s->getSize2(), 3);
    // A pattern of zeros and ones survives conversion to bool. The numbered pattern would not,
    // since its nonzero values would all become true.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) (*s)(i, j) = static_cast<T>((i + j) % 2);

    // The elements are never set, because the refusal must depend on the counts alone.
    Matrix<T> wide(2, 3);
    Matrix<T>& base = *s;
    expectError<SizeError>([&] { base = wide; }, kSizeRuleWhere, kSizeRuleWhat);
    expectError<SizeError>([&] { base.setSize(3, 1); }, kSizeRuleWhere, kSizeRuleWhat);
    ASSERT_EQ(s->getSize1(), 3);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_EQ((*s)(i, j), static_cast<T>((i + j) % 2));

    Matrix<T> other(2, 2);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) other(i, j) = static_cast<T>(1);
    base = other;
    EXPECT_EQ(s->getSize1(), 2);
    EXPECT_EQ((*s)(1, 0), static_cast<T>(1));

    // Ownership moves to a pointer to the base class, so the matrix is deleted once and through
    // that class. The reference base must not be used after the reset.
    std::unique_ptr<Matrix<T>> asBase(s.release());
    asBase.reset();
}

// ---------------------------------------------------------------------------
// Rotation matrices of quaternions

template <class T>
class SquareMatrixQuaternion : public testing::Test
{
};
TYPED_TEST_SUITE(SquareMatrixQuaternion, FullTypes);

// The arguments are in the order w, x, y, z. The explicit casts are needed because brace
// initialisation rejects a narrowing conversion from double to int or float.
template <class T>
Quaternion<T> quaternion(double w, double x, double y, double z)
{
    return Quaternion<T>{static_cast<T>(w), static_cast<T>(x), static_cast<T>(y), static_cast<T>(z)};
}

TYPED_TEST(SquareMatrixQuaternion, ExactCases)
{
    using T = TypeParam;
    // The flag selects the form: false gives the 3 by 3 rotation, true a 4 by 4 matrix with that
    // block at the upper left and an identity row and column around it.
    EXPECT_TRUE(equals(SquareMatrix<T>(quaternion<T>(1, 0, 0, 0), false), {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}));
    EXPECT_TRUE(equals(SquareMatrix<T>(quaternion<T>(1, 0, 0, 0), true),
                       {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}));
    EXPECT_TRUE(equals(SquareMatrix<T>(quaternion<T>(0, 0, 0, 1), false), {{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}));
    // The quaternion is not normalised first. With w = 2 the diagonal becomes w^2 = 4, so the
    // result is four times the identity.
    EXPECT_TRUE(equals(SquareMatrix<T>(quaternion<T>(2, 0, 0, 0), false), {{4, 0, 0}, {0, 4, 0}, {0, 0, 4}}));
    // A zero quaternion clears the 3 by 3 block, but the corner element of the 4 by 4 form stays 1
    // because it does not depend on the quaternion.
    EXPECT_TRUE(equals(SquareMatrix<T>(quaternion<T>(0, 0, 0, 0), true),
                       {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 1}}));
    // Half-turns about the coordinate axes.
    EXPECT_TRUE(equals(SquareMatrix<T>(quaternion<T>(0, 1, 0, 0), false), {{1, 0, 0}, {0, -1, 0}, {0, 0, -1}}));
    EXPECT_TRUE(equals(SquareMatrix<T>(quaternion<T>(0, 0, 1, 0), false), {{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}));
}

// Not normalised: M(q) = |q|^2 R(q / |q|), so M(q) M(q)^T = |q|^4 I exactly for small integers.
TYPED_TEST(SquareMatrixQuaternion, UnnormalisedQuaternionScalesAnOrthogonalMatrix)
{
    using T = TypeParam;
    // For (1, 2, 3, 4), |q|^2 = 1 + 4 + 9 + 16 = 30, so the product of the block with its
    // transpose has 30^2 = 900 on the diagonal. These integers are exact in float as well.
    const SquareMatrix<T> m(quaternion<T>(1, 2, 3, 4), true);
    ASSERT_EQ(m.getSize(), 4);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            T s = T(0);
            // Dot product of rows i and j of the 3 by 3 block; the fourth column is left out
            // because it is checked separately below.
            for (int k = 0; k < 3; ++k) s += m(i, k) * m(j, k);
            EXPECT_EQ(s, T(i == j ? 900 : 0)) << i << ", " << j;
        }
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(m(i, 3), T(0));
        EXPECT_EQ(m(3, i), T(0));
    }
    EXPECT_EQ(m(3, 3), T(1));
    // w^2 + x^2 - y^2 - z^2 and 2(xy - wz)
    EXPECT_EQ(m(0, 0), T(-20));
    // 2(2 * 3 - 1 * 4) = 4. The minus sign fixes the sense of rotation: the transposed matrix
    // would have 2(xy + wz) = 20 here.
    EXPECT_EQ(m(0, 1), T(4));
    // 2(xz + wy) = 2(2 * 4 + 1 * 3) = 22.
    EXPECT_EQ(m(0, 2), T(22));
    // Scaling by |q|^2 = 30 multiplies the determinant by 30^3, which is positive, so the
    // handedness of the rotation is kept.
    EXPECT_TRUE(SquareMatrix<T>(quaternion<T>(1, 2, 3, 4), false).isRHSystem());
}

template <class T>
class SquareMatrixRotation : public testing::Test
{
};
TYPED_TEST_SUITE(SquareMatrixRotation, FloatingTypes);

// Hamilton product of (w, v) quaternions.
template <class T>
Quaternion<T> hamilton(const Quaternion<T>& a, const Quaternion<T>& b)
{
    // Gives the tests a reference that does not go through the matrix. The product is not
    // commutative, so the order of a and b matters.
    return Quaternion<T>{a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z, a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
                         a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x, a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w};
}

TYPED_TEST(SquareMatrixRotation, ActsOnColumnsAsTheQuaternionRotation)
{
    using T = TypeParam;
    const T tol = 16 * std::numeric_limits<T>::epsilon();
    // h is the cosine and sine of 45 degrees, half the turn, so the quaternion describes a quarter
    // turn about z. It sends the x axis to the y axis, hence the 1 in row 1, column 0 of the
    // expected matrix.
    const T h = static_cast<T>(std::sqrt(0.5L));
    const SquareMatrix<T> quarter(Quaternion<T>{h, T(0), T(0), h}, false);
    const double expected[3][3] = {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(quarter(i, j), expected[i][j], tol);

    // A (nearly) unit quaternion about a skew axis against q v q-bar; both scale by |q|^2.
    const Quaternion<T> q{T(0.4), T(0.2), T(-0.4), T(0.8)};
    const SquareMatrix<T> r(q, false);
    const Quaternion<T> qbar{q.w, -q.x, -q.y, -q.z};
    const T v[3] = {T(1), T(-2), T(0.5)};
    // The vector enters as a quaternion with w = 0 and is multiplied from both sides, q first.
    // Swapping q and qbar would give the inverse rotation and disagree with r.
    const Quaternion<T> rotated = hamilton(hamilton(q, Quaternion<T>{T(0), v[0], v[1], v[2]}), qbar);
    const T expectedV[3] = {rotated.x, rotated.y, rotated.z};
    for (int i = 0; i < 3; ++i) {
        T s = T(0);
        // Multiplies the matrix by v as a column. Summing r(k, i) instead would apply the
        // transpose, which turns the opposite way.
        for (int k = 0; k < 3; ++k) s += r(i, k) * v[k];
        EXPECT_NEAR(s, expectedV[i], 8 * tol);
    }
    EXPECT_TRUE(r.isRHSystem());
    SquareMatrix<T> transposed(3);
    // The transpose of a rotation is its inverse and has the same determinant, so it must be
    // right-handed too.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) transposed(i, j) = r(j, i);
    EXPECT_TRUE(transposed.isRHSystem());
}

// ---------------------------------------------------------------------------
// Fills

template <class T>
class SquareMatrixFill : public testing::Test
{
};
TYPED_TEST_SUITE(SquareMatrixFill, FullTypes);

// Fills that take an order also resize, while the forms without one keep the current order. The
// steps share one matrix, so each starts from what the previous one left.
TYPED_TEST(SquareMatrixFill, ZerosOnesIdentityAndScalarDiagonal)
{
    using T = TypeParam;
    SquareMatrix<T> m(2);
    m.setOnes(3);
    EXPECT_TRUE(equals(m, {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}));
    m.setZeros(2);
    EXPECT_TRUE(equals(m, {{0, 0}, {0, 0}}));
    m.setIdentity(3);
    EXPECT_TRUE(equals(m, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}));
    // Without this, the off-diagonal elements would already be zero from the previous step and the
    // test could not tell whether setIdentity() clears them.
    numberElements(m);
    m.setIdentity();
    EXPECT_TRUE(equals(m, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}));
    numberElements(m);
    m.setDiagonal(T(5));
    EXPECT_TRUE(equals(m, {{5, 0, 0}, {0, 5, 0}, {0, 0, 5}}));

    m.setIdentity(0);
    EXPECT_EQ(m.getSize1(), 0);
    EXPECT_EQ(m.getSize2(), 0);
    m.setDiagonal(T(5));
    EXPECT_EQ(m.getSize(), 0);
    // The order is kept as given even when it is negative, so getSize returns -1. The next call
    // shows that the matrix can be brought back to order 0.
    m.setZeros(-1);
    EXPECT_EQ(m.getSize(), -1);
    m.setOnes(0);
    EXPECT_EQ(m.getSize(), 0);
}

// Integers cannot hold the fractions of a Hilbert matrix, so that type raises TypeError. The other
// types get each quotient computed in double and then converted.
TYPED_TEST(SquareMatrixFill, HilbertIsRefusedForIntAndRoundedFromDoubleOtherwise)
{
    using T = TypeParam;
    SquareMatrix<T> m(2);
    numberElements(m);
    if constexpr (std::is_same_v<T, int>) {
        // The refusal does not depend on the order: 0 and -1 raise the same error as 3, and the
        // matrix keeps its order and contents.
        for (int n : {3, 0, -1})
            expectError<TypeError>([&] { m.setHilbert(n); }, "void SquareMatrix<int>::setHilbert(const int)",
                                   "Method not available for type 'int'");
        EXPECT_TRUE(numbered(m, 2));
    } else {
        m.setHilbert(3);
        ASSERT_EQ(m.getSize(), 3);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) EXPECT_EQ(m(i, j), static_cast<T>(1.0 / (i + j + 1))) << i << ", " << j;
        if constexpr (std::is_same_v<T, long double>) {
            // This relies on long double carrying more digits than double. Computing the quotient
            // directly in long double would make the two sides equal.
            EXPECT_NE(m(0, 2), 1.0L / 3.0L);  // the double quotient, widened
        }

        m.setSize(2);
        // An order of 0 does not empty the matrix: the current order 2 stays and the elements are
        // the Hilbert values for it. This differs from setIdentity(0), which does shrink the
        // matrix to order 0.
        m.setHilbert(0);
        EXPECT_EQ(m.getSize(), 2);
        EXPECT_TRUE(equals(m, {{1, 0.5}, {0.5, 1.0 / 3.0}}));
        SquareMatrix<T> empty;
        // A negative order is not stored either, whereas setZeros(-1) stores it.
        empty.setHilbert(-3);
        EXPECT_EQ(empty.getSize(), 0);
    }
}

// Each fill must also clear the elements outside its bands, which is why the pattern is rewritten
// before every call on m.
TYPED_TEST(SquareMatrixFill, StructuredFillsFromVectors)
{
    using T = TypeParam;
    SquareMatrix<T> m(3);
    numberElements(m);
    // The arguments are the diagonal, the elements above it and the elements below it, with
    // lengths n, n - 1 and n - 1. Thus 4 and 5 land at (0, 1) and (1, 2), and 6 and 7 at (1, 0)
    // and (2, 1).
    m.setTridiagonal(vectorOf<T>({1, 2, 3}), vectorOf<T>({4, 5}), vectorOf<T>({6, 7}));
    EXPECT_TRUE(equals(m, {{1, 4, 0}, {6, 2, 5}, {0, 7, 3}}));
    numberElements(m);
    m.setUpperBidiagonal(vectorOf<T>({1, 2, 3}), vectorOf<T>({4, 5}));
    EXPECT_TRUE(equals(m, {{1, 4, 0}, {0, 2, 5}, {0, 0, 3}}));
    numberElements(m);
    m.setLowerBidiagonal(vectorOf<T>({1, 2, 3}), vectorOf<T>({4, 5}));
    EXPECT_TRUE(equals(m, {{1, 0, 0}, {4, 2, 0}, {0, 5, 3}}));
    numberElements(m);
    m.setDiagonal(vectorOf<T>({7, 8, 9}));
    EXPECT_TRUE(equals(m, {{7, 0, 0}, {0, 8, 0}, {0, 0, 9}}));

    // At order 1 the neighbouring diagonals have n - 1 = 0 elements, so empty vectors are the
    // right arguments.
    SquareMatrix<T> one(1);
    one.setUpperBidiagonal(vectorOf<T>({7}), Vector<T>());
    EXPECT_TRUE(equals(one, {{7}}));
    one.setLowerBidiagonal(vectorOf<T>({6}), Vector<T>());
    EXPECT_TRUE(equals(one, {{6}}));
    one.setTridiagonal(vectorOf<T>({5}), Vector<T>(), Vector<T>());
    EXPECT_TRUE(equals(one, {{5}}));

    SquareMatrix<T> empty;
    empty.setDiagonal(Vector<T>());
    EXPECT_EQ(empty.getSize(), 0);
}

// The lengths must be checked before the first element is written. One wrong vector is enough for
// a refusal, even when the others fit.
TYPED_TEST(SquareMatrixFill, WrongVectorSizesFailBeforeWriting)
{
    using T = TypeParam;
    const std::string undocumented = "Undocumented size error";
    const std::string diagonalWhere = "void SquareMatrix<T>::setDiagonal(const Vector<T>&)";
    const std::string upperWhere = "void SquareMatrix<T>::setUpperBidiagonal(const Vector<T>&, const Vector<T>&)";
    const std::string lowerWhere = "void SquareMatrix<T>::setLowerBidiagonal(const Vector<T>&, const Vector<T>&)";
    const std::string triWhere = "void SquareMatrix<T>::setTridiagonal(...)";
    // The digit in each name is the vector's length. For the order 3 matrix below, d3 and e2 fit
    // and the others do not.
    const Vector<T> d2 = vectorOf<T>({1, 2}), d3 = vectorOf<T>({1, 2, 3}), d4 = vectorOf<T>({1, 2, 3, 4}), e2 = vectorOf<T>({1, 2}),
                    e1 = vectorOf<T>({1}), e3 = vectorOf<T>({1, 2, 3});
    SquareMatrix<T> m(3);
    numberElements(m);
    expectError<SizeError>([&] { m.setDiagonal(d2); }, diagonalWhere, undocumented);
    expectError<SizeError>([&] { m.setDiagonal(d4); }, diagonalWhere, undocumented);
    expectError<SizeError>([&] { m.setUpperBidiagonal(d2, e2); }, upperWhere, undocumented);
    expectError<SizeError>([&] { m.setUpperBidiagonal(d3, e3); }, upperWhere, undocumented);
    expectError<SizeError>([&] { m.setLowerBidiagonal(d3, e1); }, lowerWhere, undocumented);
    expectError<SizeError>([&] { m.setLowerBidiagonal(d4, e2); }, lowerWhere, undocumented);
    expectError<SizeError>([&] { m.setTridiagonal(d3, e2, e1); }, triWhere, undocumented);
    expectError<SizeError>([&] { m.setTridiagonal(d3, e3, e2); }, triWhere, undocumented);
    expectError<SizeError>([&] { m.setTridiagonal(d2, e2, e2); }, triWhere, undocumented);
    EXPECT_TRUE(numbered(m, 3));

    // At order 0 the off-diagonal vectors would need n - 1 = -1 elements, so even empty ones are
    // refused. Just the plain setDiagonal accepts an empty vector at this order.
    SquareMatrix<T> empty;
    expectError<SizeError>([&] { empty.setUpperBidiagonal(Vector<T>(), Vector<T>()); }, upperWhere, undocumented);
    expectError<SizeError>([&] { empty.setLowerBidiagonal(Vector<T>(), Vector<T>()); }, lowerWhere, undocumented);
    expectError<SizeError>([&] { empty.setTridiagonal(Vector<T>(), Vector<T>(), Vector<T>()); }, triWhere,
                           undocumented);
    EXPECT_EQ(empty.getSize(), 0);
}

// ---------------------------------------------------------------------------
// Pasting and reading diagonals

template <class T>
class SquareMatrixDiagonal : public testing::Test
{
};
TYPED_TEST_SUITE(SquareMatrixDiagonal, FullTypes);

// One row of a table that lets a single test body run the five paste methods through a member
// function pointer, with the diagonal each one writes and the location its error reports.
template <class T>
struct PasteCase {
    void (SquareMatrix<T>::*paste)(const Vector<T>&);
    int offset;  // diagonal k: elements (i, i + k)
    const char* where;
};

// Offsets are positive above the main diagonal and negative below it. The tests derive lengths and
// positions from the offset, so a wrong sign here would make them look at the wrong elements.
template <class T>
std::vector<PasteCase<T>> pasteCases()
{
    return {
        {&SquareMatrix<T>::pasteDiagonal, 0, "void SquareMatrix<T>::pasteDiagonal(...)"},
        {&SquareMatrix<T>::pasteUpperDiagonal, 1, "void SquareMatrix<T>::pasteUpperDiagonal(...)"},
        {&SquareMatrix<T>::pasteUpperDiagonal2, 2, "void SquareMatrix<T>::pasteUpperDiagonal2(...)"},
        {&SquareMatrix<T>::pasteLowerDiagonal, -1, "void SquareMatrix<T>::pasteLowerDiagonal(...)"},
        {&SquareMatrix<T>::pasteLowerDiagonal2, -2, "void SquareMatrix<T>::pasteLowerDiagonal2(...)"},
    };
}

TYPED_TEST(SquareMatrixDiagonal, PastingWritesOnlyItsDiagonal)
{
    using T = TypeParam;
    for (const PasteCase<T>& c : pasteCases<T>()) {
        SCOPED_TRACE(c.where);
        const int k = c.offset;
        // Diagonal k of an order 5 matrix has 5 - |k| elements, for example 3 for k = -2.
        const int size = 5 - (k < 0 ? -k : k);
        SquareMatrix<T> m(5);
        numberElements(m);
        Vector<T> v(static_cast<unsigned int>(size));
        // Negative values cannot occur in the numbered pattern, so a misplaced write is always
        // visible.
        for (int i = 0; i < size; ++i) v[i] = static_cast<T>(-1 - i);
        (m.*c.paste)(v);
        for (int i = 0; i < 5; ++i)
            for (int j = 0; j < 5; ++j) {
                const bool onDiagonal = j - i == k;
                // The index along a diagonal is the smaller of row and column: the row for k >= 0,
                // the column for k < 0. For k = -2, element (3, 1) takes v[1] = -2.
                const T expected = onDiagonal ? static_cast<T>(-1 - (k >= 0 ? i : j)) : static_cast<T>(10 * i + j + 1);
                EXPECT_EQ(m(i, j), expected) << i << ", " << j;
            }

        // One element too few or too many: refused, nothing written.
        numberElements(m);
        for (int wrong : {size - 1, size + 1}) {
            Vector<T> w(static_cast<unsigned int>(wrong));
            // Zero does not occur in the numbered pattern, so a refused paste that had written
            // anything would show.
            for (int i = 0; i < wrong; ++i) w[i] = T(0);
            expectError<SizeError>([&] { (m.*c.paste)(w); }, c.where, kPasteWhat);
        }
        EXPECT_TRUE(numbered(m, 5));
    }
}

// Covers orders too small to contain the diagonal at all, and the boundary where it exists but has
// no elements.
TYPED_TEST(SquareMatrixDiagonal, PastingOnSmallMatrices)
{
    using T = TypeParam;
    for (const PasteCase<T>& c : pasteCases<T>()) {
        SCOPED_TRACE(c.where);
        const int reach = c.offset < 0 ? -c.offset : c.offset;
        for (int n = 0; n <= 2; ++n) {
            SquareMatrix<T> m(static_cast<unsigned int>(n));
            numberElements(m);
            if (n < reach) {
                // No vector fits: n - reach is negative.
                expectError<SizeError>([&] { (m.*c.paste)(Vector<T>()); }, c.where, kPasteWhat);
                expectError<SizeError>([&] { (m.*c.paste)(vectorOf<T>({1})); }, c.where, kPasteWhat);
            } else if (n == reach) {
                (m.*c.paste)(Vector<T>());  // an empty diagonal: nothing written
            }
            // For n > reach no paste is made, so this confirms just the numbering. In the other
            // cases it shows that neither a refusal nor an empty paste touched the matrix.
            EXPECT_TRUE(numbered(m, n));
        }
    }
}

TYPED_TEST(SquareMatrixDiagonal, ReadingDiagonals)
{
    using T = TypeParam;
    SquareMatrix<T> m(3);
    numberElements(m);
    EXPECT_EQ(m.diagonal(), vectorOf<T>({1, 12, 23}));
    EXPECT_EQ(m.upperDiagonal(), vectorOf<T>({2, 13}));
    EXPECT_EQ(m.lowerDiagonal(), vectorOf<T>({11, 22}));
    EXPECT_TRUE(numbered(m, 3));

    SquareMatrix<T> one(1);
    numberElements(one);
    EXPECT_EQ(one.diagonal(), vectorOf<T>({1}));
    EXPECT_EQ(one.upperDiagonal().getSize(), 0);
    EXPECT_EQ(one.lowerDiagonal().getSize(), 0);

    // At order 0 the neighbouring diagonals are still returned as empty vectors, although n - 1 is
    // negative there. The fills, by contrast, refuse this order.
    const SquareMatrix<T> empty;
    EXPECT_EQ(empty.diagonal().getSize(), 0);
    EXPECT_EQ(empty.upperDiagonal().getSize(), 0);
    EXPECT_EQ(empty.lowerDiagonal().getSize(), 0);

    // Reading back what the fills wrote.
    SquareMatrix<T> tri(4);
    tri.setTridiagonal(vectorOf<T>({1, 2, 3, 4}), vectorOf<T>({5, 6, 7}), vectorOf<T>({8, 9, 10}));
    EXPECT_EQ(tri.diagonal(), vectorOf<T>({1, 2, 3, 4}));
    EXPECT_EQ(tri.upperDiagonal(), vectorOf<T>({5, 6, 7}));
    EXPECT_EQ(tri.lowerDiagonal(), vectorOf<T>({8, 9, 10}));
}

// ---------------------------------------------------------------------------
// Symmetry, handedness and trace

template <class T>
class SquareMatrixTests : public testing::Test
{
};
TYPED_TEST_SUITE(SquareMatrixTests, FullTypes);

// Each off-diagonal pair must be equal for symmetry or sum to zero for antisymmetry. Matrices
// without such a pair, and zero matrices, therefore satisfy both.
TYPED_TEST(SquareMatrixTests, SymmetryAndAntisymmetry)
{
    using T = TypeParam;
    struct Case {
        SquareMatrix<T> m;
        bool symmetrical;
        bool antiSymmetrical;
    };
    // Two of the rejected matrices differ from an accepted one in a single element of the last
    // row, 7 for 6 and -5 for -6, so a scan that stops early would fail.
    const Case cases[] = {
        {SquareMatrix<T>(), true, true},
        {square<T>({{4}}), true, true},
        {square<T>({{1, 2}, {-2, 1}}), false, true},  // the diagonal is not examined
        {square<T>({{0, 0}, {0, 0}}), true, true},
        {square<T>({{0, 2}, {2, 0}}), true, false},
        {square<T>({{1, 2, 3}, {2, 5, 6}, {3, 6, 9}}), true, false},
        {square<T>({{1, 2, 3}, {2, 5, 6}, {3, 7, 9}}), false, false},
        {square<T>({{0, 1, -3}, {-1, 0, 6}, {3, -6, 0}}), false, true},
        {square<T>({{0, 1, -3}, {-1, 0, 6}, {3, -5, 0}}), false, false},
    };
    for (const Case& c : cases) {
        // The message reads element (0, 0) only when there is one, because the first case is an
        // empty matrix.
        SCOPED_TRACE(testing::Message() << "order " << c.m.getSize1() << ", element (0, 0) "
                                        << (c.m.getSize1() > 0 ? static_cast<double>(c.m(0, 0)) : 0.0));
        EXPECT_EQ(c.m.isSymmetrical(), c.symmetrical);
        EXPECT_EQ(c.m.isAntiSymmetrical(), c.antiSymmetrical);
    }
    if constexpr (std::is_same_v<T, int>) {
        // The sum wraps: INT_MIN is its own negation.
        SquareMatrix<int> m = square<int>({{0, 0}, {0, 0}});
        // With a 32-bit int, INT_MIN + INT_MIN = -2^32 wraps to 0, so the pair passes as
        // antisymmetric. Being equal, it passes as symmetric as well.
        m(0, 1) = INT_MIN;
        m(1, 0) = INT_MIN;
        EXPECT_TRUE(m.isAntiSymmetrical());
        EXPECT_TRUE(m.isSymmetrical());
    }
}

template <class T>
class SquareMatrixFloatingTests : public testing::Test
{
};
TYPED_TEST_SUITE(SquareMatrixFloatingTests, FloatingTypes);

TYPED_TEST(SquareMatrixFloatingTests, NotANumberAndSignedZero)
{
    using T = TypeParam;
    const T nan = std::numeric_limits<T>::quiet_NaN();
    SquareMatrix<T> m = square<T>({{1, 2, 3}, {2, 5, 6}, {3, 6, 9}});
    // A NaN on the diagonal has no effect because the diagonal is not compared. Off the diagonal,
    // as set further down, it equals neither its partner nor the partner's negation.
    m(1, 1) = nan;
    EXPECT_TRUE(m.isSymmetrical());
    m(1, 1) = T(5);
    m(2, 0) = nan;
    EXPECT_FALSE(m.isSymmetrical());
    SquareMatrix<T> a = square<T>({{0, 1, -3}, {-1, 0, 6}, {3, -6, 0}});
    EXPECT_TRUE(a.isAntiSymmetrical());
    a(0, 2) = nan;
    EXPECT_FALSE(a.isAntiSymmetrical());
    EXPECT_FALSE(a.isSymmetrical());

    SquareMatrix<T> zeros = square<T>({{0, 0}, {0, 0}});
    // Negative zero compares equal to zero, so the sign does not disturb either test.
    zeros(0, 1) = -T(0);
    EXPECT_TRUE(zeros.isAntiSymmetrical());
    EXPECT_TRUE(zeros.isSymmetrical());

    SquareMatrix<T> frame(3);
    frame.setIdentity();
    // Together with the zero matrix accepted in Handedness, this requires a comparison that zero
    // passes and NaN fails.
    frame(2, 2) = nan;
    EXPECT_FALSE(frame.isRHSystem());
}

TYPED_TEST(SquareMatrixTests, Handedness)
{
    using T = TypeParam;
    SquareMatrix<T> identity(3);
    identity.setIdentity();
    EXPECT_TRUE(identity.isRHSystem());
    // Negating one column reverses the sign of the determinant, so a frame with any one axis
    // flipped must be left-handed.
    for (int j = 0; j < 3; ++j) {
        SquareMatrix<T> flipped = identity;
        flipped(j, j) = T(-1);
        EXPECT_FALSE(flipped.isRHSystem()) << j;
    }
    // A zero determinant counts as right-handed.
    EXPECT_TRUE(square<T>({{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}).isRHSystem());
    // A cyclic permutation of the axes has determinant 1, while the two matrices below each swap a
    // pair of axes and have determinant -1.
    EXPECT_TRUE(square<T>({{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}).isRHSystem());
    EXPECT_FALSE(square<T>({{1, 0, 0}, {0, 0, 1}, {0, 1, 0}}).isRHSystem());
    EXPECT_FALSE(square<T>({{0, 0, 1}, {0, 1, 0}, {1, 0, 0}}).isRHSystem());
    // Determinant 3 - 2 = 1 > 0 with columns far from orthogonal.
    EXPECT_TRUE(square<T>({{1, 2, 0}, {1, 3, 0}, {0, 0, 1}}).isRHSystem());
    EXPECT_FALSE(square<T>({{2, 1, 0}, {3, 1, 0}, {0, 0, 1}}).isRHSystem());

    // The refusal for orders other than 3 is reported with the vector product's texts, not with
    // texts of isRHSystem itself.
    const std::string where = "Vector vectorProduct(const Vector&) const";
    const std::string what = "At least one vector have a size different from 3";
    for (int n : {0, 1, 2, 4, 5}) {
        SquareMatrix<T> m(static_cast<unsigned int>(n));
        numberElements(m);
        expectError<SizeError>([&] { (void)m.isRHSystem(); }, where, what);
        EXPECT_TRUE(numbered(m, n));
    }
}

TYPED_TEST(SquareMatrixTests, Trace)
{
    using T = TypeParam;
    EXPECT_EQ(SquareMatrix<T>().trace(), T(0));
    // The 9s off the diagonal must not enter the sum.
    EXPECT_EQ(square<T>({{1, 9}, {9, 2}}).trace(), T(3));
    EXPECT_EQ(square<T>({{-4}}).trace(), T(-4));
    SquareMatrix<T> m(4);
    numberElements(m);
    EXPECT_EQ(m.trace(), T(1 + 12 + 23 + 34));
    if constexpr (std::is_same_v<T, int>) {
        SquareMatrix<int> big = square<int>({{0, 0}, {0, 1}});
        // INT_MAX + 1 has to come out as INT_MIN, so the sum needs wrapping arithmetic, not plain
        // signed addition, whose overflow is undefined in C++.
        big(0, 0) = INT_MAX;
        EXPECT_EQ(big.trace(), INT_MIN);  // integer sums wrap
    }
    if constexpr (std::is_same_v<T, float>) {
        // Summed in single precision: 2^24 + 1 is lost.
        SquareMatrix<float> f = square<float>({{16777216.0, 0}, {0, 1}});
        EXPECT_EQ(f.trace(), 16777216.0f);
    }
}

}  // namespace

}  // namespace squarematrix_test
