/*
 * Checks the element-wise operators of Vector for the library's element types, including
 * wrap-around, division by zero and the signs of zeros. Each type has a table of operands and
 * expected results; column turns it into vectors for the vector forms, and its single rows drive
 * the scalar forms. Further tests cover size mismatches, views that share memory with an owner,
 * apply, and rounding in the element type.
 */
#include "linalg/vorlavector.h"

#include <climits>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/common/vectors.h"

#include "foundation/exception.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace vectorarithmetic_test {

namespace {

using ElementTypes = VorlaElementTypes;

// Exact equality that also matches NaN with NaN and tells the signs of zeros apart.
template <class T>
bool same(T x, T y)
{
    if constexpr (std::is_floating_point_v<T>) {
        // NaN compares unequal to itself, so it has to be handled before the ordinary comparison;
        // two NaNs count as equal whatever their payload.
        if (std::isnan(x) || std::isnan(y)) return std::isnan(x) && std::isnan(y);
        // == treats 0.0 and -0.0 as equal. The sign bit separates them, which the rows for -1 * 0
        // and for the negation of 0 depend on.
        return x == y && std::signbit(x) == std::signbit(y);
    } else {
        return x == y;
    }
}

template <class T>
testing::AssertionResult sameVector(const Vector<T>& actual, const Vector<T>& expected)
{
    if (actual.getSize() != expected.getSize())
        return testing::AssertionFailure() << "size " << actual.getSize() << " instead of " << expected.getSize();
    // The unary plus in the message promotes char types to int, so that a mismatch prints as a
    // number and not as a character.
    for (int i = 0; i < actual.getSize(); ++i)
        if (!same(actual[i], expected[i]))
            return testing::AssertionFailure() << "element " << i << " is " << +actual[i] << " instead of "
                                               << +expected[i];
    return testing::AssertionSuccess();
}

// One row: a op b for every operation, and the negation of a. A zero integer divisor
// gives 0 by the library's choice.
template <class T>
struct Row {
    // The results are stored in T, already wrapped or rounded. The initialisers below rely on this
    // field order.
    T a, b, sum, diff, prod, quot, neg;
};

// Declared without a general definition, so an element type that lacks a specialization fails to
// link and cannot pass with an empty table.
template <class T>
std::vector<Row<T>> rows();

template <>
std::vector<Row<bool>> rows<bool>()
{
    const bool F = false, T = true;
    // For bool the sum is OR, the difference XOR and the product AND, while negation returns its
    // operand. Division by true keeps the value, and division by false gives false under the zero
    // divisor rule.
    return {{F, F, F, F, F, F, F}, {F, T, T, T, F, F, F}, {T, F, T, T, F, F, T}, {T, T, T, F, T, T, T}};
}

template <>
std::vector<Row<char>> rows<char>()
{
    // Results wrap modulo 256 into -128..127: 100 + 100 = 200 becomes -56, and 100 * 100 = 10000 =
    // 39 * 256 + 16 becomes 16. -128 / -1 would be 128 and wraps back to -128. Division truncates
    // toward zero, so -7 / 2 is -3.
    return {{100, 100, -56, 0, 16, 1, -100},
            {-128, -1, 127, -127, -128, -128, -128},
            {-7, 2, -5, -9, -14, -3, 7},
            {5, 0, 5, 5, 0, 0, -5}};
}

template <>
std::vector<Row<unsigned char>> rows<unsigned char>()
{
    // Modulo 256 without a sign: 200 + 100 = 300 gives 44, 1 - 2 gives 255, and the negation of
    // 200 is 256 - 200 = 56.
    return {{200, 100, 44, 100, 32, 2, 56}, {1, 2, 3, 255, 2, 0, 255}, {7, 0, 7, 7, 0, 0, 249}};
}

template <>
std::vector<Row<short>> rows<short>()
{
    // The same rules modulo 65536: 30000 + 30000 = 60000 becomes -5536, and the product 900000000
    // leaves the remainder 59648, which is -5888 as a short.
    return {{30000, 30000, -5536, 0, -5888, 1, -30000},
            {-32768, -1, 32767, -32767, -32768, -32768, -32768},
            {-7, 2, -5, -9, -14, -3, 7},
            {3, 0, 3, 3, 0, 0, -3}};
}

template <>
std::vector<Row<unsigned short>> rows<unsigned short>()
{
    // 60000 + 10000 = 70000 wraps to 4464, and the product 600000000 leaves 17920 modulo 65536.
    return {{60000, 10000, 4464, 50000, 17920, 6, 5536}, {1, 2, 3, 65535, 2, 0, 65535}};
}

template <>
std::vector<Row<int>> rows<int>()
{
    // These rows demand wrap-around where plain signed int arithmetic would be undefined: INT_MAX
    // + 1, INT_MIN - 1 through the operand -1, and the negation of INT_MIN. INT_MIN / -1 needs
    // special care because the quotient 2^31 does not fit. 65536 * 65536 = 2^32 wraps to 0.
    return {{INT_MAX, 1, INT_MIN, INT_MAX - 1, INT_MAX, INT_MAX, -INT_MAX},
            {INT_MIN, -1, INT_MAX, INT_MIN + 1, INT_MIN, INT_MIN, INT_MIN},
            {-7, 2, -5, -9, -14, -3, 7},
            {7, 2, 9, 5, 14, 3, -7},
            {65536, 65536, 131072, 0, 0, 1, -65536},
            {4, 0, 4, 4, 0, 0, -4}};
}

template <>
std::vector<Row<unsigned int>> rows<unsigned int>()
{
    // Modulo 2^32: 5 - 7 is 4294967294, and 4294967295 * 2 = 2^33 - 2 also leaves 4294967294. The
    // division stays unsigned, since 4294967295 / 2 is 2147483647 and not the 0 that -1 / 2 would
    // give.
    return {{5u, 7u, 12u, 4294967294u, 35u, 0u, 4294967291u},
            {1u, 0u, 1u, 1u, 0u, 0u, 4294967295u},
            {4294967295u, 2u, 1u, 4294967293u, 4294967294u, 2147483647u, 1u},
            {0u, 3u, 3u, 4294967293u, 0u, 0u, 0u}};
}

// Floating rows: the sum at 2^(digits) loses the added 1, IEEE division by zero.
template <class F>
std::vector<Row<F>> floatingRows()
{
    // For float this is 2^24 = 16777216, where the next value is 16777218. Adding 1 lands halfway
    // and rounds back to the even 16777216, whereas 16777215 is still representable, so the
    // difference is exact.
    const F big = std::ldexp(F(1), std::numeric_limits<F>::digits);
    const F inf = std::numeric_limits<F>::infinity();
    const F nan = std::numeric_limits<F>::quiet_NaN();
    // Unlike the integer types, a zero divisor gives an infinity with the sign of the dividend, or
    // NaN for 0 / 0. The negation of 0 must be -0.0, which computing 0 - x would not deliver.
    return {{big, F(1), big, big - F(1), big, big, -big},
            {F(1), F(0), F(1), F(1), F(0), inf, F(-1)},
            {F(-1), F(0), F(-1), F(-1), F(-0.0), -inf, F(1)},
            {F(0), F(0), F(0), F(0), F(0), nan, F(-0.0)},
            {F(1), F(3), F(4), F(-2), F(3), F(1) / F(3), F(-1)}};
}

template <>
std::vector<Row<float>> rows<float>()
{
    return floatingRows<float>();
}
template <>
std::vector<Row<double>> rows<double>()
{
    return floatingRows<double>();
}
template <>
std::vector<Row<long double>> rows<long double>()
{
    return floatingRows<long double>();
}

// Collects one field of the whole table into a vector, selected by a pointer to member, so that
// one vector operation exercises all rows together.
template <class T>
Vector<T> column(const std::vector<Row<T>>& table, T Row<T>::*field)
{
    Vector<T> v(static_cast<unsigned int>(table.size()));
    for (int i = 0; i < v.getSize(); ++i) v[i] = table[i].*field;
    return v;
}

template <class T>
class VectorArithmetic : public testing::Test
{
};
TYPED_TEST_SUITE(VectorArithmetic, ElementTypes);

TYPED_TEST(VectorArithmetic, ElementResultsOfEachType)
{
    using T = TypeParam;
    const std::vector<Row<T>> table = rows<T>();
    const Vector<T> a = column(table, &Row<T>::a);
    const Vector<T> b = column(table, &Row<T>::b);
    const Vector<T> sum = column(table, &Row<T>::sum);
    const Vector<T> diff = column(table, &Row<T>::diff);
    const Vector<T> prod = column(table, &Row<T>::prod);
    const Vector<T> quot = column(table, &Row<T>::quot);
    const Vector<T> neg = column(table, &Row<T>::neg);

    EXPECT_TRUE(sameVector(a + b, sum));
    EXPECT_TRUE(sameVector(a - b, diff));
    EXPECT_TRUE(sameVector(a.pointwiseProduct(b), prod));
    EXPECT_TRUE(sameVector(a / b, quot));
    EXPECT_TRUE(sameVector(-a, neg));

    // c is a fresh copy, and a is assigned again before the next operator, because the compound
    // forms overwrite their left operand. They have to reproduce the results of the binary forms
    // exactly.
    Vector<T> c(a);
    c += b;
    EXPECT_TRUE(sameVector(c, sum));
    c = a;
    c -= b;
    EXPECT_TRUE(sameVector(c, diff));
    c = a;
    c /= b;
    EXPECT_TRUE(sameVector(c, quot));

    // The scalar forms, one row at a time, with b as the scalar.
    for (const Row<T>& r : table) {
        const Vector<T> x = vectorOf<T>({r.a});
        SCOPED_TRACE(testing::Message() << "row " << +r.a << ", " << +r.b);
        EXPECT_TRUE(sameVector(x + r.b, vectorOf<T>({r.sum})));
        EXPECT_TRUE(sameVector(x - r.b, vectorOf<T>({r.diff})));
        EXPECT_TRUE(sameVector(x * r.b, vectorOf<T>({r.prod})));
        EXPECT_TRUE(sameVector(x / r.b, vectorOf<T>({r.quot})));
        Vector<T> y(x);
        y += r.b;
        EXPECT_TRUE(sameVector(y, vectorOf<T>({r.sum})));
        y = x;
        y -= r.b;
        EXPECT_TRUE(sameVector(y, vectorOf<T>({r.diff})));
        y = x;
        y *= r.b;
        EXPECT_TRUE(sameVector(y, vectorOf<T>({r.prod})));
        y = x;
        y /= r.b;
        EXPECT_TRUE(sameVector(y, vectorOf<T>({r.quot})));
        // x is the source of the three copies in y and the operand of the binary forms, so it must
        // still hold r.a: neither may write back into it.
        EXPECT_TRUE(sameVector(x, vectorOf<T>({r.a})));
    }
}

// Checks the vector-vector operators with operands of unequal size: they must raise SizeError
// before writing an element. Two empty operands are a valid pair, not an error.
TYPED_TEST(VectorArithmetic, SizeMismatchRaisesAndChangesNothing)
{
    using T = TypeParam;
    using Op = std::function<void(Vector<T>&, const Vector<T>&)>;
    // Pairs an operation with the exact location and message of its error. The texts are compared
    // literally, including their differing spellings of the return type, so a rewording in the
    // library has to be repeated in this table.
    struct Case {
        const char* where;
        const char* what;
        Op op;
    };
    const char* incompatible = "Incompatible vector dimensions";
    const std::vector<Case> cases = {
        {"Vector Vector<T>::operator+(const Vector&) const", incompatible,
         [](Vector<T>& a, const Vector<T>& b) { a + b; }},
        {"Vector<T> Vector<T>::operator-(const Vector&) const", incompatible,
         [](Vector<T>& a, const Vector<T>& b) { a - b; }},
        {"Vector<T> Vector<T>::operator/(const Vector&) const", incompatible,
         [](Vector<T>& a, const Vector<T>& b) { a / b; }},
        {"Vector pointwiseProduct(const Vector&) const", "The two vectors have different sizes",
         [](Vector<T>& a, const Vector<T>& b) { a.pointwiseProduct(b); }},
        {"void Vector<T>::operator+=(const Vector&)", incompatible, [](Vector<T>& a, const Vector<T>& b) { a += b; }},
        {"void Vector<T>::operator-=(const Vector&)", incompatible, [](Vector<T>& a, const Vector<T>& b) { a -= b; }},
        {"void Vector<T>::operator/=(const Vector&)", incompatible, [](Vector<T>& a, const Vector<T>& b) { a /= b; }},
    };
    const Vector<T> original = vectorOf<T>({1, 0, 1});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        // Against the three elements of target, one operand is longer and the other empty, so both
        // directions of the mismatch are covered.
        for (const Vector<T>& other : {vectorOf<T>({1, 1, 1, 1}), Vector<T>()}) {
            Vector<T> target(original);
            try {
                c.op(target, other);
                ADD_FAILURE() << "sizes 3 and " << other.getSize() << " must be refused";
            } catch (SizeError& e) {
                EXPECT_EQ(e.getWhere(), c.where);
                EXPECT_EQ(e.getWhat(), c.what);
            }
            EXPECT_TRUE(sameVector(target, original));
        }
        Vector<T> empty;
        // An empty target is no special case: with a one-element operand it is refused too, and
        // with an empty one it stays empty.
        EXPECT_THROW(c.op(empty, vectorOf<T>({1})), SizeError);
        EXPECT_NO_THROW(c.op(empty, Vector<T>()));
        EXPECT_EQ(empty.getSize(), 0);
    }

    const Vector<T> e1, e2;
    // Results built from empty operands hold a null data pointer, not a zero-length array.
    for (const Vector<T>& r : {e1 + e2, e1 - e2, e1 / e2, e1.pointwiseProduct(e2), -e1, e1 * T(1)}) {
        EXPECT_EQ(r.getSize(), 0);
        EXPECT_EQ(r.data(), nullptr);
    }
}

// Compound operators on a view must change the owner's memory in place, while binary operators
// must return vectors with storage of their own.
TYPED_TEST(VectorArithmetic, InPlaceOperationsWriteThroughViews)
{
    using T = TypeParam;
    Vector<T> owner = vectorOf<T>({0, 1, 0, 1, 0, 1});
    // Covers owner[2] to owner[4], which hold 0, 1, 0. Adding ones makes them 1, 2, 1; the
    // neighbours at indices 1 and 5 must stay untouched.
    Vector<T> view = Vector<T>::view(owner.data() + 2, 3);

    view += vectorOf<T>({1, 1, 1});
    EXPECT_TRUE(sameVector(owner, vectorOf<T>({0, 1, 1, 2, 1, 1})));
    // These five operations are neutral, so the owner's contents have to come out the same; they
    // check that no step swaps the view's memory for new storage.
    view -= vectorOf<T>({0, 0, 0});
    view *= T(1);
    view /= vectorOf<T>({1, 1, 1});
    view /= T(1);
    view -= T(0);
    EXPECT_TRUE(sameVector(owner, vectorOf<T>({0, 1, 1, 2, 1, 1})));
    view += T(1);
    EXPECT_TRUE(sameVector(owner, vectorOf<T>({0, 1, 2, 3, 2, 1})));
    EXPECT_TRUE(view.isShallow());
    EXPECT_EQ(view.data(), owner.data() + 2);

    // Snapshot taken before the binary operations, so that the last comparison can show that none
    // of them wrote through the view.
    const Vector<T> before(owner);
    for (const Vector<T>& r : {view + T(1), -view, view + view, view * T(1), view.pointwiseProduct(view)}) {
        EXPECT_FALSE(r.isShallow());
        EXPECT_EQ(r.getSize(), 3);
        EXPECT_NE(r.data(), owner.data() + 2);
    }
    EXPECT_TRUE(sameVector(view + T(1), vectorOf<T>({3, 4, 3})));
    EXPECT_TRUE(sameVector(-view, vectorOf<T>({-2, -3, -2})));
    EXPECT_TRUE(sameVector(owner, before));

    // Operand and target are the same storage here. The result is right as long as element i
    // depends on nothing but element i and is read before it is written.
    Vector<T> v = vectorOf<T>({1, 2, 3});
    v += v;
    EXPECT_TRUE(sameVector(v, vectorOf<T>({2, 4, 6})));
    v -= v;
    EXPECT_TRUE(sameVector(v, vectorOf<T>({0, 0, 0})));
}

// Recorded arguments, with one separate log per element type because each instantiation has its
// own static. recordAndDouble is handed to apply as a plain function address and cannot capture
// state, so the log has to live outside it.
template <class T>
std::vector<T>& applyLog()
{
    static std::vector<T> log;
    return log;
}

template <class T>
T recordAndDouble(T x)
{
    applyLog<T>().push_back(x);
    // The cast is needed because x + x is computed as int for the types narrower than int.
    return static_cast<T>(x + x);
}

TYPED_TEST(VectorArithmetic, ApplyCallsOncePerElementInOrder)
{
    using T = TypeParam;
    // The log outlives the test body, so it is emptied first; otherwise a repeated run in the same
    // process would see old entries.
    applyLog<T>().clear();
    Vector<T> empty;
    empty.apply(&recordAndDouble<T>);
    EXPECT_TRUE(applyLog<T>().empty());

    Vector<T> owner = vectorOf<T>({9, 1, 2, 3});
    Vector<T> view = Vector<T>::view(owner.data() + 1, 3);
    view.apply(&recordAndDouble<T>);
    // The 9 in front of the view is missing from the log, and the order is that of the indices.
    // The return values replace the elements in the owner's memory.
    EXPECT_EQ(applyLog<T>(), (std::vector<T>{T(1), T(2), T(3)}));
    EXPECT_TRUE(sameVector(owner, vectorOf<T>({9, 2, 4, 6})));
}

TEST(VectorArithmeticFloating, RoundingInTheElementPrecision)
{
    // 1 + 2^-60 needs 61 significant bits. A long double with a 64-bit significand keeps it, so
    // the difference is exactly tiny, while double with 53 bits rounds the sum back to 1. A long
    // double operation carried out in double would give 0.
    const long double tiny = std::ldexp(1.0L, -60);
    Vector<long double> x = vectorOf<long double>({1.0L});
    EXPECT_EQ(((x + tiny) - 1.0L)[0], tiny);
    Vector<double> y = vectorOf<double>({1.0});
    EXPECT_EQ(((y + static_cast<double>(tiny)) - 1.0)[0], 0.0);

    // Division by a scalar is the correctly rounded quotient, not a product with the
    // reciprocal: pick a value where the two differ in single precision.
    float a = 0;
    // a stays 0 until the first k with differing quotients is found, which also ends the loop. The
    // assertion below rejects the case where no k up to 1000 differs, as the test would then prove
    // nothing.
    for (int k = 1; k <= 1000 && a == 0; ++k)
        if (float(k) / 3.0f != float(k) * (1.0f / 3.0f)) a = float(k);
    ASSERT_NE(a, 0.0f);
    Vector<float> z = vectorOf<float>({a, a});
    // The reference is divided in double and then rounded to float. Double has more than twice the
    // digits of float plus two, so this second rounding cannot change the correctly rounded
    // quotient.
    EXPECT_EQ((z / 3.0f)[0], static_cast<float>(double(a) / 3.0));
    z /= 3.0f;
    EXPECT_EQ(z[1], static_cast<float>(double(a) / 3.0));

    Vector<float> w = vectorOf<float>({2.0f, 0.0f, -3.0f});
    // Dividing a vector by itself in place: 0 / 0 must give NaN, and the other elements exactly 1,
    // which requires the divisor to be read before its element is replaced.
    w /= w;
    EXPECT_EQ(w[0], 1.0f);
    EXPECT_TRUE(std::isnan(w[1]));
    EXPECT_EQ(w[2], 1.0f);
}

// Spells out the bool rules through the library's own ==: true - true is false but false - true is
// true, and a false scalar factor clears the vector.
TEST(VectorArithmeticBool, LogicalOperations)
{
    const bool T = true, F = false;
    EXPECT_EQ(vectorOf<bool>({T, F, F}) + vectorOf<bool>({T, T, F}), vectorOf<bool>({T, T, F}));
    EXPECT_EQ(vectorOf<bool>({T, F, T}) - vectorOf<bool>({T, T, F}), vectorOf<bool>({F, T, T}));
    EXPECT_EQ(vectorOf<bool>({T, F}).pointwiseProduct(vectorOf<bool>({T, T})), vectorOf<bool>({T, F}));
    EXPECT_EQ(-vectorOf<bool>({T, F}), vectorOf<bool>({T, F}));
    EXPECT_EQ(vectorOf<bool>({T, F}) / vectorOf<bool>({T, T}), vectorOf<bool>({T, F}));
    EXPECT_EQ(vectorOf<bool>({T, F}) * T, vectorOf<bool>({T, F}));
    EXPECT_EQ(vectorOf<bool>({T, F}) * F, vectorOf<bool>({F, F}));
}

}  // namespace

}  // namespace vectorarithmetic_test
