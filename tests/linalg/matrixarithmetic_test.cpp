/*
 * Checks sums, products, quotients and comparisons of matrices over ten element types, including
 * wrapping integers and bool. Operands come mainly from three builders: explicit values, small
 * integers that stay exact in float, and values wide enough to make integer products wrap. Results
 * are compared with the same operation on rows or single elements, with algebraic identities, or
 * with worked numbers. Size errors are matched by origin and text, and in-place targets are
 * examined afterwards to see what a refused operation leaves behind. A derived matrix that accepts
 * only square shapes shows that the in-place product respects an overridden setSize.
 */
#include "linalg/vorlamatrix.h"

#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include <gtest/gtest.h>

#include "tests/common/errors.h"

#include "foundation/exception.h"
#include "linalg/vorlavector.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace matrixarithmetic_test {

namespace {

using ElementTypes = testing::Types<bool, char, unsigned char, short, unsigned short, int, unsigned int, float,
                                    double, long double>;
using IntegerTypes = testing::Types<bool, char, unsigned char, short, unsigned short, int, unsigned int>;

// Takes the values row by row: in a 2 x 2 matrix, element (1, 0) is values[2]. The list must hold
// at least n * p values, since its length is not checked.
template <class T>
Matrix<T> matrix(int n, int p, const std::vector<long double>& values)
{
    Matrix<T> m(n, p);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < p; ++j) m(i, j) = static_cast<T>(values[static_cast<size_t>(i * p + j)]);
    return m;
}

// Small integers, so that every element type holds them and float sums stay exact.
template <class T>
Matrix<T> small(int n, int p, int seed)
{
    Matrix<T> m(n, p);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < p; ++j) {
            // For a seed of 0 or more, x runs from -2 to 6. Unsigned types are shifted by 2 to the
            // range 0 to 8, so nothing wraps on entry, and bool becomes true for 3 to 6. With seed
            // 1, element (0, 0) is -1 for int and 1 for unsigned int.
            const int x = (i * 7 + j * 3 + seed) % 9 - 2;
            m(i, j) = std::is_same_v<T, bool> ? static_cast<T>(x > 2) : std::is_unsigned_v<T> ? static_cast<T>(x + 2)
                                                                                             : static_cast<T>(x);
        }
    return m;
}

// Values spread over the whole width of the integer types, so that products wrap.
template <class T>
Matrix<T> wide(int n, int p, unsigned int seed)
{
    Matrix<T> m(n, p);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < p; ++j) {
            // Unsigned arithmetic wraps by definition, so large products are well defined here.
            // The + 1 keeps the multiplier from being 0 at the first element.
            const unsigned int x = (seed + 2654435761u * static_cast<unsigned int>(i * p + j + 1)) ^ (seed >> 3);
            // The shift leaves at most 2^29 - 1, which int holds, while narrower integer types
            // keep the low bits. bool takes a single bit, as a plain cast would turn any nonzero
            // value into true.
            m(i, j) = std::is_same_v<T, bool> ? static_cast<T>((x >> 7) & 1u) : static_cast<T>(x >> 3);
        }
    return m;
}

// A derived matrix that refuses unequal counts, standing in for a square matrix.
template <class T>
class EqualCounts : public Matrix<T>
{
public:
    using Matrix<T>::operator=;
    void setSize(int n, int p) override
    {
        // The check precedes the base call, so a refused size leaves the matrix as it was.
        if (n != p) raise<SizeError>("test setSize", "not square");
        Matrix<T>::setSize(n, p);
    }
};

template <class T>
EqualCounts<T> equalCounts(const Matrix<T>& m)
{
    // Default-constructed and then assigned through the operators that the class brings in from
    // its base; its own implicit ones would otherwise hide them.
    EqualCounts<T> e;
    e = m;
    return e;
}

template <class T>
class MatrixSum : public testing::Test
{
};
TYPED_TEST_SUITE(MatrixSum, ElementTypes);

TYPED_TEST(MatrixSum, SizeRule)
{
    using T = TypeParam;
    const char* differ = "The dimensions of the two matrices differ";
    const Matrix<T> a = small<T>(2, 3, 1);
    // Three mismatches with 2 x 3: 3 x 2 has the same number of elements, 2 x 4 differs only in
    // columns and 3 x 3 only in rows. The first would slip past a check of the total count.
    for (const Matrix<T>& b : {small<T>(3, 2, 2), small<T>(2, 4, 2), small<T>(3, 3, 2)}) {
        Matrix<T> c = a;
        expectError<SizeError>([&] { (void)(c + b); }, "Matrix<T> Matrix<T>::operator+(const Matrix&) const", differ);
        expectError<SizeError>([&] { (void)(c - b); }, "Matrix<T> Matrix<T>::operator-(const Matrix&) const", differ);
        expectError<SizeError>([&] { c += b; }, "void Matrix<T>::operator+=(const Matrix&)", differ);
        expectError<SizeError>([&] { c -= b; }, "void Matrix<T>::operator-=(const Matrix&)", differ);
        // The refused in-place operations must leave c untouched, and comparing unequal shapes
        // answers without raising.
        EXPECT_EQ(c, a);
        EXPECT_FALSE(c == b);
        EXPECT_TRUE(c != b);
    }

    // A matrix without rows still keeps its column count, so 0 x 3 and 0 x 4 are different shapes
    // although neither holds an element.
    const Matrix<T> none(0, 3);
    const Matrix<T> sum = none + Matrix<T>(0, 3);
    EXPECT_EQ(sum.getSize1(), 0);
    EXPECT_EQ(sum.getSize2(), 3);
    EXPECT_TRUE(sum == none);
    EXPECT_FALSE(sum != none);
    EXPECT_THROW((void)(none + Matrix<T>(0, 4)), SizeError);
    EXPECT_FALSE(none == Matrix<T>(0, 4));
    EXPECT_TRUE(none != Matrix<T>(0, 4));
}

TYPED_TEST(MatrixSum, RowLevelErrorsPassThrough)
{
    using T = TypeParam;
    const Matrix<T> a = small<T>(3, 2, 1);
    Matrix<T> b = small<T>(3, 2, 4);
    // Only row 1 grows to three elements. The matrix-level size check still passes, and the error
    // comes from the vector operation on that row.
    b[1].setSize(3);
    b[1].fill(T(1));
    const char* incompatible = "Incompatible vector dimensions";
    expectError<SizeError>([&] { (void)(a + b); }, "Vector Vector<T>::operator+(const Vector&) const", incompatible);
    expectError<SizeError>([&] { (void)(a - b); }, "Vector<T> Vector<T>::operator-(const Vector&) const",
                           incompatible);
    Matrix<T> c = a;
    expectError<SizeError>([&] { c += b; }, "void Vector<T>::operator+=(const Vector&)", incompatible);
    // Rows are handled in order without rollback: row 0 is already summed when row 1 raises, and
    // rows 1 and 2 keep their old values. Whoever catches the error holds a partly updated matrix.
    EXPECT_EQ(c[0], a[0] + b[0]);
    EXPECT_EQ(c[1], a[1]);
    EXPECT_EQ(c[2], a[2]);
    c = a;
    expectError<SizeError>([&] { c -= b; }, "void Vector<T>::operator-=(const Vector&)", incompatible);
    EXPECT_EQ(c[0], a[0] - b[0]);
    EXPECT_EQ(c[1], a[1]);
    EXPECT_EQ(c[2], a[2]);
    EXPECT_FALSE(a == b);
    EXPECT_TRUE(a != b);
}

TYPED_TEST(MatrixSum, ElementWiseInTheElementType)
{
    using T = TypeParam;
    const Matrix<T> a = wide<T>(3, 4, 11);
    const Matrix<T> b = wide<T>(3, 4, 97);
    const T x = wide<T>(1, 1, 5)(0, 0);
    const Matrix<T> aCopy = a;

    const Matrix<T> sum = a + b;
    const Matrix<T> difference = a - b;
    const Matrix<T> negation = -a;
    const Matrix<T> plusX = a + x;
    const Matrix<T> minusX = a - x;
    EXPECT_EQ(typeid(sum), typeid(Matrix<T>));
    for (int i = 0; i < 3; ++i) {
        // The vector operation on the row serves as reference, so wrapping and rounding must match
        // it exactly.
        EXPECT_EQ(sum[i], a[i] + b[i]);
        EXPECT_EQ(difference[i], a[i] - b[i]);
        EXPECT_EQ(negation[i], -a[i]);
        EXPECT_EQ(plusX[i], a[i] + x);
        EXPECT_EQ(minusX[i], a[i] - x);
        EXPECT_FALSE(sum[i].isShallow());
        EXPECT_EQ(sum[i].getSize(), 4);
    }
    EXPECT_EQ(a, aCopy);

    Matrix<T> c = a;
    c += b;
    EXPECT_EQ(c, sum);
    c = a;
    c -= b;
    EXPECT_EQ(c, difference);
    c = a;
    c += x;
    EXPECT_EQ(c, plusX);
    c = a;
    c -= x;
    EXPECT_EQ(c, minusX);
    c = a;
    // Operand and target are the same object. Afterwards c holds a + a, yet a - a is still the
    // right expectation for the next step, as a finite value minus itself gives zero.
    c += c;
    EXPECT_EQ(c, a + a);
    c -= c;
    EXPECT_EQ(c, a - a);
}

TYPED_TEST(MatrixSum, Identities)
{
    using T = TypeParam;
    const Matrix<T> a = small<T>(3, 4, 1);
    const Matrix<T> b = small<T>(3, 4, 5);
    Matrix<T> zero(3, 4);
    zero.setZeros();
    EXPECT_EQ(a - a, zero);
    EXPECT_EQ(a + zero, a);
    EXPECT_EQ(a + b, b + a);
    // bool addition cannot be undone: 1 + 1 is 1 and 1 - 1 is 0, so (a + b) - b need not return a.
    // Negation turns true into -1, which converts back to true.
    if constexpr (std::is_same_v<T, bool>) {
        EXPECT_EQ(-a, a);
    } else {
        // Unsigned types satisfy these too, since wrapping is modular: in unsigned char -1 becomes
        // 255, and 1 + 255 is 0.
        EXPECT_EQ(a + (-a), zero);
        EXPECT_EQ((a + b) - b, a);
        EXPECT_EQ((a + T(3)) - T(3), a);
        EXPECT_EQ(a - b, -(b - a));
    }
}

TEST(MatrixSumCases, ExactValues)
{
    // For bool, a sum acts as a logical or and a difference as an exclusive or: 0 - 1 is -1, which
    // converts to true.
    const Matrix<bool> t = matrix<bool>(1, 2, {1, 0});
    const Matrix<bool> tt = matrix<bool>(1, 2, {1, 1});
    EXPECT_EQ(t + tt, tt);
    EXPECT_EQ(t - tt, matrix<bool>(1, 2, {0, 1}));
    EXPECT_EQ(-t, t);
    EXPECT_EQ(t + true, tt);
    EXPECT_EQ(t - true, matrix<bool>(1, 2, {0, 1}));
    EXPECT_EQ(t + false, t);
    EXPECT_EQ(t - false, t);
    Matrix<bool> u = t;
    u += true;
    EXPECT_EQ(u, tt);
    u = t;
    u -= true;
    EXPECT_EQ(u, matrix<bool>(1, 2, {0, 1}));

    // Results are reduced to the width of the element type: 250 + 10 = 260 gives 4, 127 + 1 gives
    // -128 where char is signed and eight bits wide, and 3 - 5 = -2 gives 65534 in unsigned short.
    EXPECT_EQ((-matrix<unsigned char>(1, 2, {1, 0}))(0, 0), 255);
    EXPECT_EQ((-matrix<unsigned char>(1, 2, {1, 0}))(0, 1), 0);
    EXPECT_EQ((matrix<unsigned char>(1, 1, {250}) + static_cast<unsigned char>(10))(0, 0), 4);
    EXPECT_EQ((matrix<char>(1, 1, {127}) + matrix<char>(1, 1, {1}))(0, 0), -128);
    EXPECT_EQ((matrix<short>(1, 1, {-32768}) - static_cast<short>(1))(0, 0), 32767);
    EXPECT_EQ((-matrix<int>(1, 1, {INT_MIN}))(0, 0), INT_MIN);
    // The true sum is 4294967294, which is -2 modulo 2^32.
    EXPECT_EQ((matrix<int>(1, 1, {INT_MAX}) + matrix<int>(1, 1, {INT_MAX}))(0, 0), -2);
    EXPECT_EQ((-matrix<unsigned int>(1, 1, {1}))(0, 0), 4294967295u);
    EXPECT_EQ((matrix<unsigned short>(1, 1, {3}) - matrix<unsigned short>(1, 1, {5}))(0, 0), 65534);

    const Matrix<int> a = matrix<int>(2, 2, {1, 2, 3, 4});
    const Matrix<int> shifted = a - 2;
    EXPECT_EQ(shifted, matrix<int>(2, 2, {-1, 0, 1, 2}));
    EXPECT_EQ(a, matrix<int>(2, 2, {1, 2, 3, 4}));

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Matrix<float> withNan = matrix<float>(1, 2, {1, nan});
    // NaN differs from itself, so the matrix is unequal even to the same object; a shortcut on
    // identical addresses would break this.
    EXPECT_FALSE(withNan == withNan);
    EXPECT_TRUE(withNan != withNan);
    const Matrix<float> zeros = matrix<float>(1, 2, {0, 0});
    const Matrix<float> negativeZeros = -zeros;
    // Negation flips the sign bit of zero, which 0 - x would not do. The comparison goes by value,
    // so 0 and -0 match.
    EXPECT_TRUE(std::signbit(negativeZeros(0, 0)));
    EXPECT_TRUE(zeros == negativeZeros);
    EXPECT_FALSE(zeros != negativeZeros);
}

TYPED_TEST(MatrixSum, DerivedOperandsGivePlainMatrices)
{
    using T = TypeParam;
    // Results come back as plain Matrix<T>, so the square-only rule of the operand does not carry
    // over to them.
    const EqualCounts<T> square = equalCounts(small<T>(3, 3, 1));
    const Matrix<T> plain = small<T>(3, 3, 1);
    const Matrix<T> sum = square + plain;
    EXPECT_EQ(typeid(sum), typeid(Matrix<T>));
    EXPECT_EQ(sum, plain + plain);
    EXPECT_TRUE(square == plain);
    EXPECT_TRUE(plain == square);
    EXPECT_EQ(typeid(-square), typeid(Matrix<T>));
    EXPECT_EQ(typeid(square - T(1)), typeid(Matrix<T>));
}

// ---------------------------------------------------------------------------
// Products and quotients

template <class T>
class MatrixProduct : public testing::Test
{
};
TYPED_TEST_SUITE(MatrixProduct, ElementTypes);

TYPED_TEST(MatrixProduct, SizeRule)
{
    using T = TypeParam;
    const char* notCompatible = "The dimensions of the two matrices are not compatible";
    // 3 x 2 times 3 x 2 must fail: the left factor has 2 columns, the right one 3 rows.
    const Matrix<T> a = small<T>(3, 2, 1);
    const Matrix<T> b = small<T>(3, 2, 2);
    expectError<SizeError>([&] { (void)(a * b); }, "Matrix<T> Matrix<T>::operator*(const Matrix&) const",
                           notCompatible);
    Matrix<T> c = a;
    expectError<SizeError>([&] { c *= b; }, "void Matrix<T>::operator*=(const Matrix&)", notCompatible);
    EXPECT_EQ(c, a);
    expectError<SizeError>([&] { (void)(a * small<T>(1, 3, 0)[0]); },
                           "Vector<T> Matrix<T>::operator*(const Vector<T>&)",
                           "Incompatible vector and matrix dimensions");
    // 2 x 3 would suit the matrix product with a, but element-wise multiplication wants identical
    // shapes.
    expectError<SizeError>([&] { (void)a.pointwiseProduct(small<T>(2, 3, 0)); },
                           "Matrix<T> Matrix<T>::pointwiseProduct(const Matrix&) const",
                           "The dimensions of the two matrices differ");
    expectError<SizeError>([&] { (void)a.pointwiseProduct(small<T>(3, 3, 0)); },
                           "Matrix<T> Matrix<T>::pointwiseProduct(const Matrix&) const",
                           "The dimensions of the two matrices differ");

    const Matrix<T> r = small<T>(2, 3, 0) * small<T>(3, 4, 1);
    EXPECT_EQ(r.getSize1(), 2);
    EXPECT_EQ(r.getSize2(), 4);

    // An empty inner dimension gives zeros.
    Matrix<T> zeros(2, 4);
    zeros.setZeros();
    EXPECT_EQ(Matrix<T>(2, 0) * Matrix<T>(0, 4), zeros);
    EXPECT_EQ((Matrix<T>(0, 3) * small<T>(1, 3, 0)[0]).getSize(), 0);
    // Three rows without elements: the sums are empty, yet the result still has one zero per row.
    const Vector<T> none = small<T>(3, 0, 0) * Vector<T>();
    ASSERT_EQ(none.getSize(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(none[i], T(0));
}

// Element (i, j) of the product, summed from zero in increasing k.
template <class T>
T productElement(const Matrix<T>& a, const Matrix<T>& b, int i, int j)
{
    T s = T(0);
    // Floating-point sums depend on the order of their terms and the result is compared exactly,
    // so this order must stay that of the matrix product.
    for (int k = 0; k < a.getSize2(); ++k) s = vorla::add(s, vorla::mul(a(i, k), b(k, j)));
    return s;
}

// The comparisons are exact for floating-point types as well. That includes the transposed
// product, which adds the same terms for the same k with only the two factors swapped.
TYPED_TEST(MatrixProduct, ProductsFollowTheirDefinition)
{
    using T = TypeParam;
    const Matrix<T> a = wide<T>(3, 5, 3);
    const Matrix<T> b = wide<T>(5, 4, 8);
    const Matrix<T> r = a * b;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_EQ(r(i, j), productElement(a, b, i, j));

    // The transpose of a product, and the vector product as a one-column product.
    EXPECT_EQ(r.transpose(), b.transpose() * a.transpose());
    const Vector<T> v = wide<T>(1, 5, 21)[0];
    EXPECT_EQ(a * v, (a * Matrix<T>(v, false)).getColumn(0));
    for (int i = 0; i < 3; ++i) EXPECT_EQ((a * v)[i], a[i].scalarProduct(v));

    const Matrix<T> c = wide<T>(3, 5, 77);
    const Matrix<T> h = a.pointwiseProduct(c);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 5; ++j) EXPECT_EQ(h(i, j), vorla::mul(a(i, j), c(i, j)));
    EXPECT_EQ(h, c.pointwiseProduct(a));
}

template <class T>
class MatrixProductExact : public testing::Test
{
};
// Floating-point types are left out because rounding makes their products depend on the grouping.
TYPED_TEST_SUITE(MatrixProductExact, IntegerTypes);

// Wrapping integer arithmetic is a ring (and bool a semiring): products associate.
TYPED_TEST(MatrixProductExact, Associativity)
{
    using T = TypeParam;
    const Matrix<T> a = wide<T>(3, 4, 1);
    const Matrix<T> b = wide<T>(4, 5, 2);
    const Matrix<T> c = wide<T>(5, 2, 3);
    const Vector<T> v = wide<T>(1, 5, 4)[0];
    EXPECT_EQ((a * b) * v, a * (b * v));
    EXPECT_EQ((a * b) * c, a * (b * c));
    EXPECT_EQ(a * (b + b), a * b + a * b);
}

TYPED_TEST(MatrixProduct, SmallIntegerIdentities)
{
    using T = TypeParam;
    // With such small entries the floating-point results are exact, so these identities can be
    // tested for them too. Doubled entries reach at most 16 and fit a char, which is why dividing
    // by 2 restores a; for bool the factors 2 and 3 both become true.
    const Matrix<T> a = small<T>(3, 4, 1);
    const Matrix<T> b = small<T>(4, 2, 2);
    const Vector<T> v = small<T>(1, 2, 3)[0];
    EXPECT_EQ((a * b) * v, a * (b * v));
    EXPECT_EQ(a * T(3), a + a + a);
    Matrix<T> identity(4, 4);
    identity.setZeros();
    for (int i = 0; i < 4; ++i) identity(i, i) = T(1);
    EXPECT_EQ(a * identity, a);
    EXPECT_EQ((a * T(2)) / T(2), a);
}

TYPED_TEST(MatrixProduct, InPlaceForms)
{
    using T = TypeParam;
    Matrix<T> a = wide<T>(3, 3, 5);
    const Matrix<T> square = a * a;
    // Both factors and the target are one object: overwriting elements that are still to be read
    // would spoil later sums.
    a *= a;
    EXPECT_EQ(a, square);

    Matrix<T> oblong = wide<T>(2, 3, 6);
    const Matrix<T> right = wide<T>(3, 5, 7);
    const Matrix<T> product = oblong * right;
    // The target changes from 2 x 3 to 2 x 5, since the product takes its column count from the
    // right factor.
    oblong *= right;
    EXPECT_EQ(oblong.getSize1(), 2);
    EXPECT_EQ(oblong.getSize2(), 5);
    EXPECT_EQ(oblong, product);

    const T x = wide<T>(1, 1, 9)(0, 0);
    Matrix<T> scaled = a;
    scaled *= x;
    EXPECT_EQ(scaled, a * x);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(scaled[i], a[i] * x);
    if constexpr (!std::is_same_v<T, bool>) {
        const T divisor = T(3);
        Matrix<T> divided = a;
        divided /= divisor;
        EXPECT_EQ(divided, a / divisor);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(divided[i], a[i] / divisor);
    }

    // A derived target refuses a product of another shape and stays as it was.
    EqualCounts<T> target = equalCounts(wide<T>(3, 3, 10));
    const Matrix<T> before = target;
    // The product is called through a base reference, yet the virtual setSize of the derived class
    // decides. 3 x 3 times 3 x 2 would be 3 x 2, so it is refused; the square product then
    // succeeds.
    Matrix<T>& base = target;
    expectError<SizeError>([&] { base *= wide<T>(3, 2, 11); }, "test setSize", "not square");
    EXPECT_EQ(target, before);
    base *= wide<T>(3, 3, 12);
    EXPECT_EQ(target, before * wide<T>(3, 3, 12));
    EXPECT_EQ(typeid(target * target), typeid(Matrix<T>));
}

// Each element accumulates its terms from zero for k increasing.
TEST(MatrixProductCases, SummationOrder)
{
    // Near 1e16 doubles are 2 apart, so the leading 1 is lost before the large terms cancel. In
    // the reversed row they cancel first and the 1 survives.
    const Matrix<double> a = matrix<double>(1, 3, {1, 1e16, -1e16});
    const Matrix<double> ones = matrix<double>(3, 1, {1, 1, 1});
    EXPECT_EQ((a * ones)(0, 0), 0.0);  // (1 + 1e16) rounds to 1e16
    Vector<double> v(3);
    v.fill(1.0);
    EXPECT_EQ((a * v)[0], 0.0);
    const Matrix<double> reversed = matrix<double>(1, 3, {-1e16, 1e16, 1});
    EXPECT_EQ((reversed * ones)(0, 0), 1.0);

    // Floats near 1e8 are 8 apart, so the 1 vanishes in the same way; a sum kept in double would
    // give 1.
    const Matrix<float> f = matrix<float>(1, 3, {1, 1e8f, -1e8f});
    EXPECT_EQ((f * matrix<float>(3, 1, {1, 1, 1}))(0, 0), 0.0f);
}

TEST(MatrixProductCases, ExactValues)
{
    // The first element is 1 * 7 + 2 * 9 + 3 * 11 = 58.
    EXPECT_EQ(matrix<int>(2, 3, {1, 2, 3, 4, 5, 6}) * matrix<int>(3, 2, {7, 8, 9, 10, 11, 12}),
              matrix<int>(2, 2, {58, 64, 139, 154}));
    // Row 0 of a 1 x 2 matrix acts as the vector: 1 * 5 + 2 * 6 = 17 and 3 * 5 + 4 * 6 = 39.
    EXPECT_EQ((matrix<int>(2, 2, {1, 2, 3, 4}) * matrix<int>(1, 2, {5, 6})[0]), (matrix<int>(1, 2, {17, 39})[0]));

    // Products wrap like sums: 16 * 16 = 256 leaves 0 in unsigned char, 100 * 2 = 200 becomes -56
    // in a signed char, and 65536 squared is 2^32, which leaves 0 in int.
    EXPECT_EQ((matrix<unsigned char>(1, 1, {16}) * matrix<unsigned char>(1, 1, {16}))(0, 0), 0);
    EXPECT_EQ((matrix<char>(1, 1, {100}) * matrix<char>(1, 1, {2}))(0, 0), -56);
    EXPECT_EQ((matrix<char>(1, 1, {100}) * static_cast<char>(2))(0, 0), -56);
    EXPECT_EQ((matrix<int>(1, 1, {65536}) * matrix<int>(1, 1, {65536}))(0, 0), 0);
    // Integer quotients are cut towards zero: -3.5 gives -3, not -4.
    EXPECT_EQ((matrix<int>(1, 1, {-7}) / 2)(0, 0), -3);
    EXPECT_EQ((matrix<int>(1, 1, {7}) / 2)(0, 0), 3);
    EXPECT_EQ((matrix<unsigned int>(1, 1, {7}) / 2u)(0, 0), 3u);
    EXPECT_EQ((matrix<short>(1, 1, {-7}) / static_cast<short>(-2))(0, 0), 3);
    // A zero divisor gives 0, and the most negative int divided by -1 wraps to itself.
    EXPECT_EQ((matrix<int>(1, 1, {5}) / 0)(0, 0), 0);
    EXPECT_EQ((matrix<int>(1, 1, {INT_MIN}) / -1)(0, 0), INT_MIN);

    // Two true terms still give true, where a sum modulo 2 would give false.
    EXPECT_EQ(matrix<bool>(1, 2, {1, 1}) * matrix<bool>(2, 1, {1, 1}), matrix<bool>(1, 1, {1}));
    EXPECT_EQ(matrix<bool>(1, 2, {1, 0}) * matrix<bool>(2, 1, {0, 1}), matrix<bool>(1, 1, {0}));
    EXPECT_EQ(matrix<bool>(1, 2, {1, 0}).pointwiseProduct(matrix<bool>(1, 2, {1, 1})), matrix<bool>(1, 2, {1, 0}));
    EXPECT_EQ(matrix<bool>(2, 2, {1, 0, 1, 1}) * false, matrix<bool>(2, 2, {0, 0, 0, 0}));
    EXPECT_EQ(matrix<bool>(2, 2, {1, 0, 1, 1}) / true, matrix<bool>(2, 2, {1, 0, 1, 1}));

    // Unlike the integer case, a zero divisor follows the floating-point rules: infinity with the
    // sign of the dividend, and NaN for 0 / 0.
    const Matrix<float> q = matrix<float>(1, 3, {1, -1, 0}) / 0.0f;
    EXPECT_EQ(q(0, 0), std::numeric_limits<float>::infinity());
    EXPECT_EQ(q(0, 1), -std::numeric_limits<float>::infinity());
    EXPECT_TRUE(std::isnan(q(0, 2)));

    // A true quotient, not a product with the reciprocal: 3 / 10 is 0.3, 3 * 0.1 is not.
    EXPECT_EQ((matrix<double>(1, 1, {3}) / 10.0)(0, 0), 0.3);
    // The in-place form must divide as well; multiplying by 0.1 would give 0.30000000000000004.
    Matrix<double> d = matrix<double>(1, 1, {3});
    d /= 10.0;
    EXPECT_EQ(d(0, 0), 0.3);
}

}  // namespace

}  // namespace matrixarithmetic_test
