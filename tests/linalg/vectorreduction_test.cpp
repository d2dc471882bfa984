/*
 * Checks the reductions of Vector<T>, its searches and its order and symmetry tests for ten
 * element types, from bool to long double. Typed tests build short vectors from literal values and
 * compare each result with an expected one. Where the outcome depends on the element type's
 * arithmetic, the expected values come from a function template specialised for each type. NaN and
 * signed zero, which only floating types can hold, have a second suite over three types.
 */
#include "linalg/vorlavector.h"

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/exception.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace vectorreduction_test {

namespace {

using ElementTypes = testing::Types<bool, char, unsigned char, short, unsigned short, int, unsigned int, float,
                                    double, long double>;
using FloatingTypes = testing::Types<float, double, long double>;

// Copies element by element through operator[], so that std::vector<bool>, whose elements are not
// real bool objects in memory, works like the other types.
template <class T>
Vector<T> vec(const std::vector<T>& values)
{
    Vector<T> v(static_cast<unsigned int>(values.size()));
    for (int i = 0; i < v.getSize(); ++i) v[i] = values[static_cast<size_t>(i)];
    return v;
}

// Each int is cast to T, so one literal list serves the whole suite: -1 becomes 255 as unsigned
// char and true as bool.
template <class T>
Vector<T> ints(std::initializer_list<int> values)
{
    std::vector<T> x;
    for (int value : values) x.push_back(static_cast<T>(value));
    return vec(x);
}

template <class T>
class VectorReduction : public testing::Test
{
};
TYPED_TEST_SUITE(VectorReduction, ElementTypes);

// An empty vector must raise a SizeError that names the called method, while the cumulative and
// symmetry methods return a value. The where texts spell T literally, so one table fits all
// element types.
TYPED_TEST(VectorReduction, EmptyVectorRaisesSizeError)
{
    using T = TypeParam;
    struct Case {
        const char* where;
        std::function<void(const Vector<T>&)> call;
    };
    const std::vector<Case> cases = {
        {"T Vector<T>::sum() const", [](const Vector<T>& v) { v.sum(); }},
        {"T Vector<T>::prod() const", [](const Vector<T>& v) { v.prod(); }},
        {"T Vector<T>::min() const", [](const Vector<T>& v) { v.min(); }},
        {"T Vector<T>::max() const", [](const Vector<T>& v) { v.max(); }},
        {"int Vector<T>::minPos() const", [](const Vector<T>& v) { v.minPos(); }},
        {"int Vector<T>::maxPos() const", [](const Vector<T>& v) { v.maxPos(); }},
        {"Vector<T> Vector<T>::range() const", [](const Vector<T>& v) { v.range(); }},
        {"int Vector<T>::find(const T&) const", [](const Vector<T>& v) { v.find(T(0)); }},
        {"bool Vector<T>::isIncreasing() const", [](const Vector<T>& v) { v.isIncreasing(); }},
        {"bool Vector<T>::isDecreasing() const", [](const Vector<T>& v) { v.isDecreasing(); }},
    };
    // Two ways to be empty: never sized, and given a negative size. Both must behave alike.
    Vector<T> none;
    Vector<T> negative;
    negative.setSize(-2);
    for (const Vector<T>* empty : {&none, &negative}) {
        for (const Case& c : cases) {
            try {
                c.call(*empty);
                ADD_FAILURE() << c.where << " did not raise (size " << empty->getSize() << ")";
            } catch (SizeError& e) {
                EXPECT_EQ(e.getWhere(), c.where);
                EXPECT_EQ(e.getWhat(), "This vector is empty.");
            }
        }
        EXPECT_EQ(empty->csum().getSize(), 0);
        EXPECT_EQ(empty->csum().data(), nullptr);
        EXPECT_EQ(empty->cprod().getSize(), 0);
        // With no pair to compare, symmetry holds but antisymmetry does not.
        EXPECT_TRUE(empty->isSymmetrical());
        EXPECT_FALSE(empty->isAntiSymmetrical());
    }
}

// Sums and products in the element type's own arithmetic, one row per type.
template <class T>
struct ArithmeticRow {
    std::vector<T> sumInput;
    T sum;
    std::vector<T> csum;
    std::vector<T> prodInput;
    T prod;
    std::vector<T> cprod;
};

// Declared without a body, so an element type that lacks a specialisation fails at link time
// instead of running with wrong expectations.
template <class T>
ArithmeticRow<T> arithmeticRow();

template <>
ArithmeticRow<bool> arithmeticRow()
{
    // For bool the sum acts as a logical or and the product as a logical and.
    return {{false, true, false}, true, {false, true, true}, {true, false, true}, false, {true, false, false}};
}
template <>
ArithmeticRow<char> arithmeticRow()
{
    // 100 + 100 = 200 wraps to -56 in a signed 8-bit char, and 1 more gives -55. The product 16 *
    // 16 = 256 wraps to 0 and stays there.
    return {{100, 100, 1}, char(-55), {100, char(-56), char(-55)}, {16, 16, 3}, 0, {16, 0, 0}};
}
template <>
ArithmeticRow<unsigned char> arithmeticRow()
{
    // 200 + 100 = 300 wraps to 44; 16 * 17 = 272 wraps to 16, and doubling gives 32.
    return {{200, 100}, 44, {200, 44}, {16, 17, 2}, 32, {16, 16, 32}};
}
template <>
ArithmeticRow<short> arithmeticRow()
{
    // 32767 + 1 wraps to -32768, then -32767 follows. 300 * 300 = 90000, less 65536, is 24464.
    return {{32767, 1, 1}, -32767, {32767, -32768, -32767}, {300, 300}, 24464, {300, 24464}};
}
template <>
ArithmeticRow<unsigned short> arithmeticRow()
{
    return {{65535, 2}, 1, {65535, 1}, {256, 257}, 256, {256, 256}};
}
template <>
ArithmeticRow<int> arithmeticRow()
{
    return {{2147483647, 1}, std::numeric_limits<int>::min(), {2147483647, std::numeric_limits<int>::min()},
            {65536, 65537, -1}, -65536, {65536, 65536, -65536}};
}
template <>
ArithmeticRow<unsigned int> arithmeticRow()
{
    return {{4294967295u, 2}, 1, {4294967295u, 1}, {65536, 65537}, 65536, {65536, 65536}};
}
// Running values round to the type after every step, left to right.
template <>
ArithmeticRow<float> arithmeticRow()
{
    // Floats near 1e8 are 8 apart, so the added 1 is lost. 4097 * 4097 = 16785409 lies between two
    // floats and rounds to the even one, 16785408.
    return {{1e8f, 1, -1e8f}, 0, {1e8f, 1e8f, 0}, {4097, 4097, -0.5f}, -8392704, {4097, 16785408, -8392704}};
}
template <>
ArithmeticRow<double> arithmeticRow()
{
    // Doubles at 1e16 are 2 apart, so the 1 is lost here too.
    return {{1e16, 1, -1e16}, 0, {1e16, 1e16, 0}, {1.5, -2, 4}, -12, {1.5, -3, -12}};
}
template <>
ArithmeticRow<long double> arithmeticRow()
{
    const long double big = 9223372036854775808.0L;  // 2^63: exact steps in the extended type
    return {{big, 1, -big}, 1, {big, big + 1, 1}, {1.5L, -2, 4}, -12, {1.5L, -3, -12}};
}

// In each row the last running value equals the total, so sum() and csum(), like prod() and
// cprod(), must round or wrap alike.
TYPED_TEST(VectorReduction, SumsAndProductsStayInTheElementType)
{
    using T = TypeParam;
    const ArithmeticRow<T> row = arithmeticRow<T>();
    const Vector<T> s = vec(row.sumInput);
    const Vector<T> p = vec(row.prodInput);
    EXPECT_EQ(s.sum(), row.sum);
    EXPECT_EQ(s.csum(), vec(row.csum));
    EXPECT_EQ(p.prod(), row.prod);
    EXPECT_EQ(p.cprod(), vec(row.cprod));
    EXPECT_FALSE(s.csum().isShallow());

    const Vector<T> one = ints<T>({5});
    EXPECT_EQ(one.sum(), T(5));
    EXPECT_EQ(one.prod(), T(5));
    EXPECT_EQ(one.csum(), one);
    EXPECT_EQ(one.cprod(), one);

    // Reductions of a view read the viewed memory.
    T memory[3] = {row.sumInput[0], row.sumInput[1], row.sumInput.size() > 2 ? row.sumInput[2] : T(0)};
    // The view's length follows the row, so the filler T(0) behind a two-element row is not part
    // of it.
    const Vector<T> view = Vector<T>::view(memory, static_cast<int>(row.sumInput.size()));
    EXPECT_EQ(view.sum(), row.sum);
}

TYPED_TEST(VectorReduction, ExtremesFollowTheTypesOrder)
{
    using T = TypeParam;
    const T low = std::numeric_limits<T>::lowest();
    const T high = std::numeric_limits<T>::max();
    const Vector<T> v = vec<T>({high, low, high, low});
    EXPECT_EQ(v.min(), low);
    EXPECT_EQ(v.max(), high);
    EXPECT_EQ(v.minPos(), 1);
    EXPECT_EQ(v.maxPos(), 0);
    EXPECT_EQ(v.range(), vec<T>({low, high}));
    EXPECT_FALSE(v.range().isShallow());
    EXPECT_FALSE(v.isIncreasing());
    EXPECT_FALSE(v.isDecreasing());
    EXPECT_TRUE(vec<T>({low, low, high}).isIncreasing());
    EXPECT_TRUE(vec<T>({high, low, low}).isDecreasing());
    EXPECT_EQ(vec<T>({low, high}).range(), vec<T>({low, high}));

    // Ties: the first position wins.
    EXPECT_EQ(ints<T>({1, 0, 0}).minPos(), 1);
    EXPECT_EQ(ints<T>({1, 1}).maxPos(), 0);
    EXPECT_EQ(ints<T>({0, 1, 1}).maxPos(), 1);
    EXPECT_EQ(ints<T>({1}).range(), ints<T>({1, 1}));
    EXPECT_EQ(ints<T>({1, 1, 0, 1}).range(), ints<T>({0, 1}));
}

// Restricted to 0 and 1, which every element type, bool included, can tell apart. Order here is
// not strict: equal neighbours count as both increasing and decreasing.
TYPED_TEST(VectorReduction, FindAndOrderTests)
{
    using T = TypeParam;
    EXPECT_EQ(ints<T>({1, 0, 0}).find(T(0)), 1);
    EXPECT_EQ(ints<T>({1, 1}).find(T(0)), -1);
    EXPECT_EQ(ints<T>({0}).find(T(0)), 0);

    EXPECT_TRUE(ints<T>({0, 0, 1}).isIncreasing());
    EXPECT_FALSE(ints<T>({1, 0}).isIncreasing());
    EXPECT_FALSE(ints<T>({0, 1, 1, 0}).isIncreasing());
    EXPECT_TRUE(ints<T>({1, 1, 0}).isDecreasing());
    EXPECT_FALSE(ints<T>({0, 1}).isDecreasing());
    EXPECT_FALSE(ints<T>({1, 0, 0, 1}).isDecreasing());
    EXPECT_TRUE(ints<T>({1, 1}).isIncreasing());
    EXPECT_TRUE(ints<T>({1, 1}).isDecreasing());
    // One element: increasing, not decreasing.
    EXPECT_TRUE(ints<T>({1}).isIncreasing());
    EXPECT_FALSE(ints<T>({1}).isDecreasing());

    EXPECT_TRUE(ints<T>({1}).isSymmetrical());
    EXPECT_TRUE(ints<T>({1, 0, 1}).isSymmetrical());
    EXPECT_TRUE(ints<T>({1, 0, 0, 1}).isSymmetrical());
    EXPECT_FALSE(ints<T>({1, 0}).isSymmetrical());
    EXPECT_FALSE(ints<T>({0, 1, 1, 1}).isSymmetrical());
    // A lone element is not antisymmetric, even when it is 0.
    EXPECT_FALSE(ints<T>({0}).isAntiSymmetrical());
    EXPECT_TRUE(ints<T>({0, 0}).isAntiSymmetrical());
    EXPECT_TRUE(ints<T>({0, 1, 0}).isAntiSymmetrical());  // the middle element is not examined
}

// Antisymmetry per type: {1, 7, -1} and a pair of the type's lowest values.
template <class T>
struct AntiRow {
    bool oneSevenMinusOne;
    bool lowestPair;
};
template <class T>
AntiRow<T> antiRow();
template <> AntiRow<bool> antiRow() { return {false, true}; }
template <> AntiRow<char> antiRow() { return {true, false}; }
// Matches a comparison made after promotion to int: -1 is stored as 255, and 1 differs from -255.
// The lowest value is 0, its own negation.
template <> AntiRow<unsigned char> antiRow() { return {false, true}; }
template <> AntiRow<short> antiRow() { return {true, false}; }
template <> AntiRow<unsigned short> antiRow() { return {false, true}; }
// The lowest int negates to itself when it wraps, so the pair passes; the lowest short promotes to
// int, where -32768 and 32768 differ.
template <> AntiRow<int> antiRow() { return {true, true}; }
// No promotion to int here: the negation of 4294967295 wraps to 1, so the pair matches.
template <> AntiRow<unsigned int> antiRow() { return {true, true}; }
template <> AntiRow<float> antiRow() { return {true, false}; }
template <> AntiRow<double> antiRow() { return {true, false}; }
template <> AntiRow<long double> antiRow() { return {true, false}; }

TYPED_TEST(VectorReduction, AntiSymmetryPairTest)
{
    using T = TypeParam;
    const AntiRow<T> row = antiRow<T>();
    EXPECT_EQ(ints<T>({1, 7, -1}).isAntiSymmetrical(), row.oneSevenMinusOne);
    EXPECT_EQ(ints<T>({1, 5, -5, -1}).isAntiSymmetrical(), row.oneSevenMinusOne);
    const T low = std::numeric_limits<T>::lowest();
    EXPECT_EQ(vec<T>({low, low}).isAntiSymmetrical(), row.lowestPair);
    EXPECT_FALSE(ints<T>({1, 0, 1}).isAntiSymmetrical());
    // The outer pair of zeros passes; the inner pair 0 and 1 must still be checked.
    EXPECT_FALSE(ints<T>({0, 0, 1, 0}).isAntiSymmetrical());
}

template <class T>
class VectorReductionFloating : public testing::Test
{
};
TYPED_TEST_SUITE(VectorReductionFloating, FloatingTypes);

// Every ordered comparison with NaN is false. A NaN in front therefore stays as the running
// extreme, while a later one does not replace it and is passed over.
TYPED_TEST(VectorReductionFloating, NaNAndSignedZero)
{
    using T = TypeParam;
    const T nan = std::numeric_limits<T>::quiet_NaN();
    EXPECT_TRUE(std::isnan(vec<T>({nan, 1, 2}).min()));
    EXPECT_TRUE(std::isnan(vec<T>({nan, 1, 2}).max()));
    EXPECT_EQ(vec<T>({1, nan, 0}).min(), T(0));
    EXPECT_EQ(vec<T>({1, nan, 3}).max(), T(3));
    const Vector<T> r = vec<T>({nan, 1, -1}).range();
    EXPECT_TRUE(std::isnan(r[0]));
    EXPECT_TRUE(std::isnan(r[1]));
    EXPECT_EQ(vec<T>({2, nan, 7, -1}).range(), vec<T>({-1, 7}));
    EXPECT_EQ(vec<T>({nan, 1}).minPos(), 0);
    EXPECT_EQ(vec<T>({nan, 1}).maxPos(), 0);
    EXPECT_EQ(vec<T>({1, nan, 0}).minPos(), 2);
    EXPECT_EQ(vec<T>({1, nan, 3}).maxPos(), 2);

    // NaN compares unequal to itself, so it cannot be found; -0 equals 0 and can.
    EXPECT_EQ(vec<T>({nan}).find(nan), -1);
    EXPECT_EQ(vec<T>({-T(0)}).find(T(0)), 0);
    EXPECT_EQ(vec<T>({1, 2, 2}).find(T(2)), 1);
    EXPECT_EQ(vec<T>({1, 2, 2}).find(T(2.5)), -1);

    // Neither pair of neighbours, 1 with NaN and NaN with 0, compares as out of order, so both
    // tests pass although 1 > 0.
    EXPECT_TRUE(vec<T>({1, nan, 0}).isIncreasing());
    EXPECT_TRUE(vec<T>({1, nan, 0}).isDecreasing());
    EXPECT_FALSE(vec<T>({nan, nan}).isSymmetrical());
    EXPECT_FALSE(vec<T>({nan, 1, nan}).isSymmetrical());
    EXPECT_TRUE(vec<T>({0, nan, -T(0)}).isSymmetrical());
    EXPECT_TRUE(vec<T>({0, -T(0)}).isAntiSymmetrical());
    EXPECT_FALSE(vec<T>({nan, nan}).isAntiSymmetrical());
    EXPECT_TRUE(vec<T>({T(1.5), nan, T(-1.5)}).isAntiSymmetrical());

    const T third = T(1) / T(3);
    EXPECT_EQ(vec<T>({third}).sum(), third);
    EXPECT_TRUE(std::signbit(vec<T>({-T(0)}).sum()));  // the running value starts as x[0], not 0
    EXPECT_TRUE(std::signbit(vec<T>({-T(0)}).csum()[0]));
    EXPECT_TRUE(std::isnan(vec<T>({1, nan}).sum()));
    EXPECT_TRUE(std::isnan(vec<T>({1, nan, 2}).csum()[2]));
}

}  // namespace

}  // namespace vectorreduction_test
