/*
 * Checks the fills, the element-wise apply, the printing and the element type conversion of
 * Matrix<T>. Fill results go through allEqual, which tests counts and row lengths before elements,
 * and addresses show when storage is kept. The function given to apply records its arguments in
 * the shared vector visited, which has to be cleared before a run is checked. Print tests share a
 * fixture that sets the global Vorla output settings to known values and restores them afterwards,
 * because the expected strings depend on them. Conversions are checked for twelve type pairs and
 * then for single values at the rounding and range limits.
 */
#include "linalg/vorlamatrix.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <limits>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tests/common/capture.h"

#include "foundation/exception.h"
#include "linalg/vorla.h"
#include "linalg/vorlavector.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace matrixfill_test {

namespace {

using ElementTypes = testing::Types<bool, char, unsigned char, short, unsigned short, int, unsigned int, float,
                                    double, long double>;

// Element (i, j): i * 10 + j, or for bool whether i + j is even.
template <class T>
T value(int i, int j)
{
    // A 2 x 2 pattern is 0, 1, 10, 11, or for bool true, false, false, true. The print test below
    // relies on exactly these values.
    return std::is_same_v<T, bool> ? static_cast<T>((i + j + 1) % 2) : static_cast<T>(i * 10 + j);
}

template <class T>
Matrix<T> patterned(int n, int p)
{
    Matrix<T> m(n, p);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < p; ++j) m(i, j) = value<T>(i, j);
    return m;
}

// The counts are compared first and each row's length before its elements, since a row may have a
// length of its own and m(i, j) must stay inside it. A matrix without elements succeeds once its
// counts and row lengths match.
template <class T>
testing::AssertionResult allEqual(const Matrix<T>& m, int n, int p, T x)
{
    if (m.getSize1() != n || m.getSize2() != p)
        return testing::AssertionFailure() << m.getSize1() << " x " << m.getSize2() << " instead of " << n << " x "
                                           << p;
    for (int i = 0; i < n; ++i) {
        if (m[i].getSize() != p) return testing::AssertionFailure() << "row " << i << " has " << m[i].getSize();
        for (int j = 0; j < p; ++j)
            if (!(m(i, j) == x)) return testing::AssertionFailure() << "element " << i << ", " << j;
    }
    return testing::AssertionSuccess();
}

// A derived matrix that refuses unequal counts, standing in for a square matrix.
template <class T>
class EqualCounts : public Matrix<T>
{
public:
    // Raises before the base version is called, so a refused resize leaves the counts and elements
    // as they were.
    void setSize(int n, int p) override
    {
        if (n != p) raise<SizeError>("test setSize", "not square");
        Matrix<T>::setSize(n, p);
    }
};

template <class T>
class MatrixFill : public testing::Test
{
};
TYPED_TEST_SUITE(MatrixFill, ElementTypes);

TYPED_TEST(MatrixFill, FillsGiveEveryElementOneValue)
{
    using T = TypeParam;
    const T zero = std::is_same_v<T, bool> ? T(false) : T(0);
    const T one = std::is_same_v<T, bool> ? T(true) : T(1);

    Matrix<T> m = patterned<T>(3, 4);
    // The address of a row is kept to show that the three unsized fills write in place.
    const T* row2 = m[2].data();
    m.setOnes();
    EXPECT_TRUE(allEqual(m, 3, 4, one));
    m.setZeros();
    EXPECT_TRUE(allEqual(m, 3, 4, zero));
    m.fill(value<T>(0, 7));
    EXPECT_TRUE(allEqual(m, 3, 4, value<T>(0, 7)));
    EXPECT_EQ(m[2].data(), row2);

    m.setOnes(2, 3);
    EXPECT_TRUE(allEqual(m, 2, 3, one));
    m.setZeros(2, 3);
    EXPECT_TRUE(allEqual(m, 2, 3, zero));

    // A resize to the same counts keeps the storage and overwrites every element.
    Matrix<T> square = patterned<T>(3, 3);
    const T* row0 = square[0].data();
    square.setZeros(3, 3);
    EXPECT_TRUE(allEqual(square, 3, 3, zero));
    EXPECT_EQ(square[0].data(), row0);

    // Fills on a matrix without elements must leave its counts alone: 0 x 4 keeps its four columns
    // and 3 x 0 its three rows.
    Matrix<T> noRows(0, 4);
    noRows.setOnes();
    noRows.fill(one);
    EXPECT_EQ(noRows.getSize1(), 0);
    EXPECT_EQ(noRows.getSize2(), 4);
    Matrix<T> noColumns(3, 0);
    noColumns.setOnes();
    EXPECT_TRUE(allEqual(noColumns, 3, 0, one));
}

TYPED_TEST(MatrixFill, SizedFillsResizeThroughTheVirtualSetSize)
{
    using T = TypeParam;
    EqualCounts<T> square;
    square.setSize(2, 2);
    square.fill(value<T>(1, 1));
    // The calls go through a base reference, so the sized fills under test are those of Matrix<T>.
    // They have to reach the override by virtual dispatch, and its exception must come before any
    // element is overwritten. The old values are checked after each refusal for that reason.
    Matrix<T>& base = square;
    EXPECT_THROW(base.setZeros(2, 3), SizeError);
    EXPECT_TRUE(allEqual(square, 2, 2, value<T>(1, 1)));
    EXPECT_THROW(base.setOnes(3, 2), SizeError);
    EXPECT_TRUE(allEqual(square, 2, 2, value<T>(1, 1)));
    base.setOnes(3, 3);
    EXPECT_TRUE(allEqual(square, 3, 3, T(1)));
}

// apply receives a plain function pointer, which cannot carry state, so the record of calls lives
// outside the function. The elements are widened to long double to let one vector serve the
// different element types.
std::vector<long double> visited;

// The sum goes through vorla::add, and the test forms its expectation with the same call. It
// therefore does not depend on how bool or the narrow integer types add.
template <class T>
T recordAndIncrement(T x)
{
    visited.push_back(static_cast<long double>(x));
    return vorla::add(x, T(1));
}

TYPED_TEST(MatrixFill, ApplyMapsEveryElementOnceInRowOrder)
{
    using T = TypeParam;
    Matrix<T> m = patterned<T>(2, 3);
    visited.clear();
    m.apply(&recordAndIncrement<T>);
    // Six entries for six elements rule out skipped and repeated calls. It is an ASSERT because
    // the loop below indexes the vector.
    ASSERT_EQ(visited.size(), 6u);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 3; ++j) {
            // Row order puts element (1, 2) at position 1 * 3 + 2 = 5.
            EXPECT_EQ(visited[static_cast<size_t>(i * 3 + j)], static_cast<long double>(value<T>(i, j)));
            EXPECT_EQ(m(i, j), vorla::add(value<T>(i, j), T(1)));
        }

    // Neither shape has an element, so the function must not be called at all.
    visited.clear();
    Matrix<T> noRows(0, 4);
    noRows.apply(&recordAndIncrement<T>);
    Matrix<T> noColumns(3, 0);
    noColumns.apply(&recordAndIncrement<T>);
    EXPECT_TRUE(visited.empty());
}

// The argument must not be INT_MIN, whose negation does not fit an int. The values used here go
// down to -3.
int absolute(int x)
{
    return x < 0 ? -x : x;
}

TEST(MatrixFillCases, ExactValues)
{
    Matrix<int> m(1, 3);
    m(0, 0) = -1;
    m(0, 1) = 2;
    m(0, 2) = -3;
    m.apply(&absolute);
    EXPECT_EQ(m(0, 0), 1);
    EXPECT_EQ(m(0, 1), 2);
    EXPECT_EQ(m(0, 2), 3);

    Matrix<bool> b(2, 2);
    b.setOnes();
    EXPECT_TRUE(allEqual(b, 2, 2, true));
    Matrix<unsigned char> c(2, 2);
    c.fill(7);
    EXPECT_TRUE(allEqual(c, 2, 2, static_cast<unsigned char>(7)));
    // The sized fill shrinks 4 x 4 to 2 x 3, and allEqual checks that the new counts hold.
    Matrix<float> f(4, 4);
    f.setOnes(2, 3);
    EXPECT_TRUE(allEqual(f, 2, 3, 1.0f));
}

// ---------------------------------------------------------------------------
// Printing

class MatrixPrint : public testing::Test
{
protected:
    // The settings belong to Vorla and not to a matrix, so they outlive a test. They are read
    // before being changed, or TearDown would restore the test values instead of the earlier ones.
    void SetUp() override
    {
        width_ = Vorla::getIOWidth();
        precision_ = Vorla::getIOPrecision();
        epsilon_ = Vorla::getIOEpsilon();
        transpose_ = Vorla::getIOTranspose();
        Vorla::setIOWidth(7);
        Vorla::setIOPrecision(2);
        Vorla::setIOEpsilon(0.0f);
        Vorla::setIOTranspose(false);
    }
    // This also runs after a failed expectation, so settings that a test body changed for itself
    // are undone as well.
    void TearDown() override
    {
        Vorla::setIOWidth(width_);
        Vorla::setIOPrecision(precision_);
        Vorla::setIOEpsilon(epsilon_);
        Vorla::setIOTranspose(transpose_);
    }

    // The matrix is printed to std::cout while the capture is active, and the captured text is
    // returned for an exact comparison.
    template <class T>
    static std::string printed(const Matrix<T>& m, const std::string& title)
    {
        return capturedStdout([&] { m.print(title, std::cout); });
    }

private:
    // Settings found by SetUp. The initial values here are overwritten before a test body starts.
    int width_ = 0;
    int precision_ = 0;
    float epsilon_ = 0.0f;
    bool transpose_ = false;
};

// 5.5 and -6 bring a fraction and a sign into the expected text.
Matrix<double> example()
{
    Matrix<double> m(2, 3);
    const double values[2][3] = {{1, 2, 3}, {4, 5.5, -6}};
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 3; ++j) m(i, j) = values[i][j];
    return m;
}

// With width 7 and precision 2 the text 1.00 takes four characters and gets three blanks in front.
// No separator is added between columns.
const char* const kExampleRows = "   1.00   2.00   3.00\n   4.00   5.50  -6.00\n";

TEST_F(MatrixPrint, OneLinePerRowWithTitle)
{
    EXPECT_EQ(printed(example(), "M"), std::string("M\n") + kExampleRows);
    EXPECT_EQ(printed(example(), ""), kExampleRows);
}

TEST_F(MatrixPrint, TransposeSettingIsSwitchedOffAndRestored)
{
    // The output must be the same under both settings, and print must leave the setting as it
    // found it. Trying both values catches a print that ends by storing a fixed one.
    Vorla::setIOTranspose(true);
    EXPECT_EQ(printed(example(), "M"), std::string("M\n") + kExampleRows);
    EXPECT_TRUE(Vorla::getIOTranspose());
    Vorla::setIOTranspose(false);
    EXPECT_EQ(printed(example(), "M"), std::string("M\n") + kExampleRows);
    EXPECT_FALSE(Vorla::getIOTranspose());
}

TEST_F(MatrixPrint, SettingsShapeTheNumbers)
{
    Matrix<double> m(1, 2);
    m(0, 0) = 0.25;
    m(0, 1) = -0.75;
    // The limit applies to the magnitude: 0.25 is below 0.5 and prints as zero, while -0.75 keeps
    // its value although it is the smaller number.
    Vorla::setIOEpsilon(0.5f);
    EXPECT_EQ(printed(m, ""), "   0.00  -0.75\n");
    Vorla::setIOEpsilon(0.0f);
    // Width 9 and precision 3 give 0.250 four blanks in front and -0.750 three.
    Vorla::setIOWidth(9);
    Vorla::setIOPrecision(3);
    EXPECT_EQ(printed(m, ""), "    0.250   -0.750\n");
}

TEST_F(MatrixPrint, EmptyShapes)
{
    EXPECT_EQ(printed(Matrix<float>(0, 3), "M"), "M\n");
    EXPECT_EQ(printed(Matrix<float>(0, 3), ""), "");
    // Three rows without elements still end their lines, so the title line is followed by three
    // bare line ends.
    EXPECT_EQ(printed(Matrix<float>(3, 0), "M"), "M\n\n\n\n");
}

// Deriving from MatrixPrint gives the typed tests the same fixed settings and the printed()
// helper.
template <class T>
class MatrixPrintTyped : public MatrixPrint
{
};
TYPED_TEST_SUITE(MatrixPrintTyped, ElementTypes);

TYPED_TEST(MatrixPrintTyped, ElementsPrintAsNumbers)
{
    using T = TypeParam;
    const Matrix<T> m = patterned<T>(2, 2);
    // The char types must print as numbers and not as characters, so 11 appears as 11.00. A bool
    // prints as 1.00 or 0.00.
    const std::string expected = std::is_same_v<T, bool> ? "   1.00   0.00\n   0.00   1.00\n"
                                                         : "   0.00   1.00\n  10.00  11.00\n";
    EXPECT_EQ(this->printed(m, "A"), "A\n" + expected);
}

// ---------------------------------------------------------------------------
// Type conversion

template <class Pair>
class MatrixToType : public testing::Test
{
};
using Conversions =
    testing::Types<std::pair<int, float>, std::pair<int, double>, std::pair<int, long double>, std::pair<float, int>,
                   std::pair<float, double>, std::pair<float, long double>, std::pair<double, int>,
                   std::pair<double, float>, std::pair<double, long double>, std::pair<long double, int>,
                   std::pair<long double, float>, std::pair<long double, double>>;
// The pairs name source and target, and cover the twelve ordered pairs of different types among
// int, float, double and long double.
TYPED_TEST_SUITE(MatrixToType, Conversions);

TYPED_TEST(MatrixToType, KeepsCountsAndExactValues)
{
    using T = typename TypeParam::first_type;
    using U = typename TypeParam::second_type;
    Matrix<T> m(2, 3);
    // The factor depends on the column, which mixes signs: (1, 1) is 4 * -7 = -28 and (1, 2) is 5
    // * 5 = 25. These small whole numbers are exact in each of the four types, so == is the right
    // comparison.
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 3; ++j) m(i, j) = static_cast<T>((i * 3 + j) * (j % 2 ? -7 : 5));
    const Matrix<U> u = m.template toType<U>();
    ASSERT_EQ(u.getSize1(), 2);
    ASSERT_EQ(u.getSize2(), 3);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(u[i].getSize(), 3);
        for (int j = 0; j < 3; ++j) EXPECT_EQ(u(i, j), static_cast<U>((i * 3 + j) * (j % 2 ? -7 : 5)));
    }

    const Matrix<U> noRows = Matrix<T>(0, 3).template toType<U>();
    EXPECT_EQ(noRows.getSize1(), 0);
    EXPECT_EQ(noRows.getSize2(), 3);
    const Matrix<U> noColumns = Matrix<T>(2, 0).template toType<U>();
    EXPECT_EQ(noColumns.getSize1(), 2);
    EXPECT_EQ(noColumns.getSize2(), 0);
    EXPECT_EQ(noColumns[1].getSize(), 0);
}

// Converts one value by way of a 1 x 1 matrix. T is deduced from the argument, so the literal
// chooses the source type: 2.7 is double, 2.7f is float and 2.999L is long double.
template <class U, class T>
U converted(T x)
{
    Matrix<T> m(1, 1);
    m(0, 0) = x;
    return m.template toType<U>()(0, 0);
}

TEST(MatrixToTypeCases, RoundingAndTruncation)
{
    // Truncation toward zero.
    EXPECT_EQ(converted<int>(2.7), 2);
    EXPECT_EQ(converted<int>(-2.7), -2);
    EXPECT_EQ(converted<int>(0.5), 0);
    EXPECT_EQ(converted<int>(-0.5), 0);
    EXPECT_EQ(converted<int>(-2.7f), -2);
    EXPECT_EQ(converted<int>(2.999L), 2);
    // No value of int holds these: one defined result.
    EXPECT_EQ(converted<int>(std::numeric_limits<double>::quiet_NaN()), 0);
    // Values beyond the range end at the nearer limit. A bare cast would be undefined behaviour in
    // C++ for these and for NaN.
    EXPECT_EQ(converted<int>(1e10), INT_MAX);
    EXPECT_EQ(converted<int>(-1e10f), INT_MIN);

    // To the nearest, ties to even.
    EXPECT_EQ(converted<float>(16777217), 16777216.0f);
    // 16777219 is 2^24 + 3, midway between the floats 2^24 + 2 and 2^24 + 4. The tie goes to the
    // one with the even last digit, 16777220.
    EXPECT_EQ(converted<float>(16777219), 16777220.0f);
    EXPECT_EQ(converted<float>(16777216), 16777216.0f);
    EXPECT_EQ(converted<float>(1.0 + std::ldexp(1.0, -24)), 1.0f);
    // Floats just above 1 are 2^-23 apart, so 1 + 3 * 2^-24 lies midway between 1 + 2^-23 and 1 +
    // 2^-22, and the even one is the upper.
    EXPECT_EQ(converted<float>(1.0 + std::ldexp(3.0, -24)), 1.0f + std::ldexp(1.0f, -22));
    // The same two ties one precision higher. Where long double has no more digits than double,
    // the sum in the argument already rounds to the expected value.
    EXPECT_EQ(converted<double>(1.0L + std::ldexp(1.0L, -53)), 1.0);
    EXPECT_EQ(converted<double>(1.0L + std::ldexp(3.0L, -53)), 1.0 + std::ldexp(1.0, -51));

    // Exact widenings.
    EXPECT_EQ(converted<long double>(INT_MIN), -2147483648.0L);
    // The smallest step above 1 in the source type must survive the widening.
    EXPECT_EQ(converted<double>(1.0f + std::ldexp(1.0f, -23)), 1.0 + std::ldexp(1.0, -23));
    EXPECT_EQ(converted<long double>(1.0 + std::ldexp(1.0, -52)), 1.0L + std::ldexp(1.0L, -52));
}

}  // namespace

}  // namespace matrixfill_test
