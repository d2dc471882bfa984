/*
 * Checks the operations that fill a Vector (constants, unit vectors, arithmetic sequences) and the
 * conversion of its elements with toType. Fills are run on owning vectors, on empty ones and on
 * views, where they must write to the viewed memory and must not resize it. Sequence results come
 * from tables per element type, written as long double and cast by fromList. The conversion tests
 * go mostly through expectConversion and fix wrapping, rounding and saturation at the limits.
 */
#include "linalg/vorlavector.h"

#include <climits>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "tests/common/vectors.h"

#include "foundation/exception.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace vectorfill_test {

namespace {

template <class T>
class VectorFill : public testing::Test
{
};

using ElementTypes = VorlaElementTypes;
TYPED_TEST_SUITE(VectorFill, ElementTypes);

// The location is setSize although the tests call setZeros or setOnes with a size: the sized fills
// leave resizing, and so its refusal, to setSize.
void expectResizeRefused(const UsageError& e)
{
    EXPECT_EQ(e.getWhere(), "void Vector<T>::setSize(const int)");
    EXPECT_EQ(e.getWhat(), "This is a shallow vector (cannot be resized)");
}

TYPED_TEST(VectorFill, FillsWriteEveryElement)
{
    using T = TypeParam;
    Vector<T> v(5);
    v.fill(T(1));
    EXPECT_EQ(v, (vectorOf<T>({1, 1, 1, 1, 1})));
    v.setZeros();
    EXPECT_EQ(v, (vectorOf<T>({0, 0, 0, 0, 0})));
    v.setOnes();
    EXPECT_EQ(v, (vectorOf<T>({1, 1, 1, 1, 1})));
    // The vector holds ones at this point, so setCanonical has to clear the other elements as well
    // as set the chosen one. The second call likewise has to remove the 1 left at index 2.
    v.setCanonical(2);
    EXPECT_EQ(v, (vectorOf<T>({0, 0, 1, 0, 0})));
    v.setCanonical(0);
    EXPECT_EQ(v, (vectorOf<T>({1, 0, 0, 0, 0})));
}

TYPED_TEST(VectorFill, FillsLeaveEmptyVectorsAlone)
{
    using T = TypeParam;
    // setSize accepts a negative size and getSize returns it unchanged, with no array behind it.
    // Loops over the elements therefore have to treat a negative size as empty and must not
    // convert it to an unsigned count.
    for (int size : {0, -3}) {
        Vector<T> v;
        v.setSize(size);
        v.fill(T(1));
        v.setZeros();
        v.setOnes();
        v.setSequence(T(1));
        v.setSequence(T(1), T(1));
        EXPECT_EQ(v.getSize(), size);
        EXPECT_EQ(v.data(), nullptr);
    }
}

TYPED_TEST(VectorFill, FillsWriteThroughViews)
{
    using T = TypeParam;
    T memory[4] = {T(0), T(0), T(0), T(0)};
    Vector<T> view = Vector<T>::view(memory, 4);
    view.setOnes();
    for (T x : memory) EXPECT_EQ(x, T(1));
    // A sized fill is allowed on a view when the size equals the present one, because nothing has
    // to be resized.
    view.setZeros(4);
    for (T x : memory) EXPECT_EQ(x, T(0));
    view.setOnes(4);
    for (T x : memory) EXPECT_EQ(x, T(1));
    view.setCanonical(3);
    EXPECT_EQ(memory[2], T(0));
    EXPECT_EQ(memory[3], T(1));
    // A step of 0 repeats the start value, so the sequence has to overwrite the canonical vector
    // with ones.
    view.setSequence(T(1), T(0));
    for (T x : memory) EXPECT_EQ(x, T(1));
    EXPECT_EQ(view.data(), memory);
    EXPECT_TRUE(view.isShallow());
}

TYPED_TEST(VectorFill, SizedZerosAndOnes)
{
    using T = TypeParam;
    Vector<T> v = vectorOf<T>({1, 1, 1, 1});
    // Asking for the present size must keep the array, so pointers obtained earlier stay valid.
    const T* array = v.data();
    v.setZeros(4);
    EXPECT_EQ(v.data(), array);
    EXPECT_EQ(v, (vectorOf<T>({0, 0, 0, 0})));

    // Grows from 2 to 4, shrinks to 3 and ends at 0, where the data pointer becomes null. The
    // values are set over the whole new size, not just in the part that was there before.
    Vector<T> w = vectorOf<T>({1, 1});
    w.setZeros(4);
    EXPECT_EQ(w, (vectorOf<T>({0, 0, 0, 0})));
    w.setOnes(3);
    EXPECT_EQ(w, (vectorOf<T>({1, 1, 1})));
    w.setOnes(0);
    EXPECT_EQ(w.getSize(), 0);
    EXPECT_EQ(w.data(), nullptr);

    T memory[2] = {T(1), T(0)};
    Vector<T> view = Vector<T>::view(memory, 2);
    // The first pass asks for a larger size and the second for a smaller one; a view refuses both.
    // The contents (1, 0) must survive, so a setZeros that wrote before resizing would be noticed
    // in the first element.
    for (int pass = 0; pass < 2; ++pass) {
        try {
            if (pass == 0)
                view.setZeros(4);
            else
                view.setOnes(1);
            FAIL() << "a view must not be resized";
        } catch (UsageError& e) {
            expectResizeRefused(e);
        }
        EXPECT_EQ(view.getSize(), 2);
        EXPECT_EQ(view.data(), memory);
        EXPECT_EQ(memory[0], T(1));
        EXPECT_EQ(memory[1], T(0));
    }
}

// Sequences: one row per element type; element i is a + i * b (or i * a) in the
// element type's arithmetic, wrapping modulo its width for the integer types.
struct SequenceCase {
    // long double holds the integer values of these tables exactly, including those of unsigned
    // int. The two lists may differ in length, and each one sets the length of the vector it is
    // compared with.
    long double a;
    long double b;
    std::vector<long double> twoArgument;  // a + i * b
    std::vector<long double> oneArgument;  // i * a
};

template <class T>
std::vector<SequenceCase> sequenceCases();

template <>
std::vector<SequenceCase> sequenceCases<bool>()
{
    // The index counts as true from 1 on, with + as OR and * as AND. So 1 + i * 1 stays 1, and i *
    // 1 is 0, 1, 1: element 2 is true, not 2 modulo 2.
    return {{1, 0, {1, 1, 1}, {0, 1, 1}},
            {0, 1, {0, 1, 1}, {0, 0, 0}},
            {0, 0, {0, 0, 0}, {0, 0, 0}},
            {1, 1, {1, 1, 1}, {0, 1, 1}}};
}

template <>
std::vector<SequenceCase> sequenceCases<char>()
{
    // 100 + 2 * 100 = 300 wraps to 44, and -128 - 1 = -129 to 127. In the one-argument form
    // multiples of -128 alternate, since 2 * -128 = -256 is 0 modulo 256.
    return {{100, 100, {100, -56, 44}, {0, 100, -56, 44}},
            {-128, -1, {-128, 127, 126}, {0, -128, 0, -128}},
            {5, -3, {5, 2, -1, -4}, {0, 5, 10}}};
}

template <>
std::vector<SequenceCase> sequenceCases<unsigned char>()
{
    // Adding 255 modulo 256 is the same as subtracting 1, so the sequence counts down from 3 to 0
    // and continues at 255.
    return {{100, 100, {100, 200, 44}, {0, 100, 200, 44}}, {3, 255, {3, 2, 1, 0, 255}, {0, 3, 6}}};
}

template <>
std::vector<SequenceCase> sequenceCases<short>()
{
    // 30000 + 2 * 30000 = 90000, and 90000 - 65536 = 24464, which fits a short again, so the third
    // element is positive after a negative second one.
    return {{30000, 30000, {30000, -5536, 24464}, {0, 30000, -5536, 24464}},
            {-32768, -1, {-32768, 32767, 32766}, {0, -32768, 0}}};
}

template <>
std::vector<SequenceCase> sequenceCases<unsigned short>()
{
    return {{30000, 30000, {30000, 60000, 24464}, {0, 30000, 60000, 24464}},
            {1, 65535, {1, 0, 65535, 65534}, {0, 1, 2}}};
}

template <>
std::vector<SequenceCase> sequenceCases<int>()
{
    // 4000000000 - 2^32 = -294967296 and 6000000000 - 2^32 = 1705032704. The second row steps
    // below INT_MIN, so the sequence may not rely on plain signed arithmetic, whose overflow is
    // undefined.
    return {{2000000000, 2000000000, {2000000000, -294967296, 1705032704}, {0, 2000000000, -294967296, 1705032704}},
            {INT_MIN, -1, {INT_MIN, INT_MAX, INT_MAX - 1}, {0, INT_MIN, 0, INT_MIN}},
            {-7, 4, {-7, -3, 1, 5}, {0, -7, -14}}};
}

template <>
std::vector<SequenceCase> sequenceCases<unsigned int>()
{
    return {{2000000000, 2000000000, {2000000000, 4000000000.0L, 1705032704}, {0, 2000000000, 4000000000.0L}},
            {2, UINT_MAX, {2, 1, 0, UINT_MAX}, {0, 2, 4}}};
}

template <>
std::vector<SequenceCase> sequenceCases<float>()
{
    // The values are small multiples of 0.25 and thus exact in float, which is why double and long
    // double can reuse this table.
    return {{0.5L, 1, {0.5L, 1.5L, 2.5L}, {0, 0.5L, 1, 1.5L}},
            {10, -2.5L, {10, 7.5L, 5}, {0, 10, 20}},
            {-1, 0.25L, {-1, -0.75L, -0.5L, -0.25L, 0}, {0, -1, -2}}};
}

template <>
std::vector<SequenceCase> sequenceCases<double>()
{
    return sequenceCases<float>();
}

template <>
std::vector<SequenceCase> sequenceCases<long double>()
{
    return sequenceCases<float>();
}

// Converts a table column to the element type. The listed values are already wrapped into the
// range of T, so the cast changes no integer value.
template <class T>
Vector<T> fromList(const std::vector<long double>& values)
{
    Vector<T> v(static_cast<unsigned int>(values.size()));
    for (int i = 0; i < v.getSize(); ++i) v[i] = static_cast<T>(values[i]);
    return v;
}

TYPED_TEST(VectorFill, SequencesFollowTheElementArithmetic)
{
    using T = TypeParam;
    for (const SequenceCase& c : sequenceCases<T>()) {
        const T a = static_cast<T>(c.a);
        const T b = static_cast<T>(c.b);
        Vector<T> two(static_cast<unsigned int>(c.twoArgument.size()));
        two.setSequence(a, b);
        EXPECT_EQ(two, fromList<T>(c.twoArgument)) << "a = " << c.a << ", b = " << c.b;
        Vector<T> one(static_cast<unsigned int>(c.oneArgument.size()));
        one.setSequence(a);
        EXPECT_EQ(one, fromList<T>(c.oneArgument)) << "a = " << c.a;
    }
}

// Products beyond the range of int still wrap: 65535 * i exceeds 2^31 here.
TEST(VectorFillSequence, LongNarrowSequencesWrap)
{
    Vector<unsigned short> u(70000);
    u.setSequence(1, 65535);
    for (int i : {0, 1, 2, 40000, 69999}) {
        // 65535 is -1 modulo 65536, so element i is 1 - i. The remainder of a negative number is
        // negative or zero in C++, hence the added 65536 and second remainder: i = 40000 gives
        // -39999 and then 25537.
        const long long expected = ((1 - static_cast<long long>(i)) % 65536 + 65536) % 65536;
        EXPECT_EQ(u[i], expected) << i;
    }
    Vector<char> c(70000);
    c.setSequence(-128);
    // An odd multiple of -128 is -128 modulo 256 and an even one is 0, so the last two indices
    // must differ.
    EXPECT_EQ(c[69999], -128);
    EXPECT_EQ(c[69998], 0);
}

// Each element is formed from its own index, so rounding does not accumulate.
TEST(VectorFillSequence, FloatingElementsComeFromTheirIndex)
{
    Vector<float> v(100001);
    v.setSequence(1.0f, 0.1f);
    for (int i : {3, 1000, 77777, 100000}) {
        // volatile forces the product to be stored as a float before 1 is added. Otherwise the
        // compiler could keep extra precision or fuse both steps, and the reference would be
        // rounded differently.
        volatile float product = static_cast<float>(i) * 0.1f;
        EXPECT_EQ(v[i], product + 1.0f) << i;
    }
    float accumulated = 1.0f;
    for (int i = 0; i < 100000; ++i) accumulated += 0.1f;
    EXPECT_NE(v[100000], accumulated);
    // 100000 * 0.1f rounds to 10000, so the last element is exactly 10001, while the running sum
    // above has drifted away from it.
    EXPECT_EQ(v[100000], 10001.0f);

    Vector<double> d(3);
    d.setSequence(0.1);
    EXPECT_EQ(d[2], 0.2);
    EXPECT_EQ(d[1], 0.1);
}

template <class T>
class VectorFillFloating : public testing::Test
{
};

using FloatingTypes = testing::Types<float, double, long double>;
TYPED_TEST_SUITE(VectorFillFloating, FloatingTypes);

// 3 * (1 + eps) lies halfway between two neighbours and rounds to even, 3 + 4 eps,
// before a is added; a single rounding of the exact value would give 1 + 3 eps.
TYPED_TEST(VectorFillFloating, EachStepRoundsInTheElementType)
{
    using T = TypeParam;
    // Between 2 and 4 neighbouring values are 2 eps apart, so 3 + 3 eps is a tie between 3 + 2 eps
    // and 3 + 4 eps. An implementation using a fused multiply-add or a wider type would miss the
    // expected 1 + 4 eps.
    const T eps = std::numeric_limits<T>::epsilon();
    Vector<T> v(4);
    v.setSequence(T(-2), 1 + eps);
    EXPECT_EQ(v[3], 1 + 4 * eps);
    EXPECT_EQ(v[1], -1 + eps);
    v.setSequence(1 + eps);
    EXPECT_EQ(v[3], 3 + 4 * eps);
    EXPECT_EQ(v[0], T(0));
}

// Converts from and compares with to, element by element and exactly. The two lists must have the
// same length, because the loop follows to while the size check uses from.
template <class From, class To>
void expectConversion(std::initializer_list<long double> from, std::initializer_list<long double> to)
{
    const Vector<From> source = vectorOf<From>(from);
    const Vector<To> result = source.template toType<To>();
    ASSERT_EQ(result.getSize(), source.getSize());
    EXPECT_FALSE(result.isShallow());
    int i = 0;
    for (long double x : to) {
        EXPECT_EQ(result[i], static_cast<To>(x)) << "element " << i;
        ++i;
    }
}

// To int the bits are kept, so 4294967295 becomes -1; to a floating type the value must stay
// positive. In float the spacing above 2^24 is 2: 16777219 is halfway between 16777218 and
// 16777220 and goes to the latter, whose significand is even.
TEST(VectorConversion, UnsignedSource)
{
    expectConversion<unsigned int, int>({4294967295.0L, 2147483648.0L, 2147483647, 5, 0},
                                        {-1, INT_MIN, INT_MAX, 5, 0});
    // Nearest float, ties to even.
    expectConversion<unsigned int, float>({4294967295.0L, 16777216, 16777217, 16777219, 16777221},
                                          {4294967296.0L, 16777216, 16777216, 16777220, 16777220});
    // The 53-bit significand of double holds any 32-bit integer, so no rounding is allowed here.
    expectConversion<unsigned int, double>({4294967295.0L, 16777217}, {4294967295.0L, 16777217});
    expectConversion<unsigned int, long double>({4294967295.0L, 1}, {4294967295.0L, 1});
}

TEST(VectorConversion, IntSource)
{
    // INT_MAX is not representable in float and rounds up to 2^31, which is one more than the int
    // range holds; INT_MIN is a power of two and stays exact.
    expectConversion<int, float>({-16777217, 16777217, INT_MIN, INT_MAX, -3},
                                 {-16777216, 16777216, -2147483648.0L, 2147483648.0L, -3});
    expectConversion<int, double>({INT_MIN, INT_MAX, -16777217}, {INT_MIN, INT_MAX, -16777217});
    expectConversion<int, long double>({INT_MIN, INT_MAX}, {INT_MIN, INT_MAX});
}

TEST(VectorConversion, FloatingToIntTruncatesTowardZero)
{
    expectConversion<float, int>({2.7L, -2.7L, 0.5L, -0.5L, 16777216}, {2, -2, 0, 0, 16777216});
    // 2147483647.9 and -2147483648.9 lie outside the int limits as real numbers but truncate to
    // INT_MAX and INT_MIN. A range check must therefore allow for the fraction.
    expectConversion<double, int>({2.7L, -2.7L, 2147483647.9L, -2147483648.9L}, {2, -2, INT_MAX, INT_MIN});
    expectConversion<long double, int>({2.7L, -2.7L, 1e-30L}, {2, -2, 0});
}

// Out of range and NaN have one defined result: the nearest limit, and 0.
TEST(VectorConversion, FloatingToIntOutsideTheRange)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // A plain cast of these values to int is undefined in C++, so the conversion has to test for
    // them. The third element is a placeholder that the next line replaces by NaN.
    Vector<double> v = vectorOf<double>({1e10L, -1e10L, 0});
    v[2] = nan;
    Vector<int> r = v.toType<int>();
    EXPECT_EQ(r[0], INT_MAX);
    EXPECT_EQ(r[1], INT_MIN);
    EXPECT_EQ(r[2], 0);
    Vector<float> f(2);
    f[0] = static_cast<float>(inf);
    f[1] = static_cast<float>(-inf);
    Vector<int> s = f.toType<int>();
    EXPECT_EQ(s[0], INT_MAX);
    EXPECT_EQ(s[1], INT_MIN);
}

TEST(VectorConversion, BetweenFloatingTypes)
{
    const long double inf = std::numeric_limits<long double>::infinity();
    // Widening keeps the value that float had already rounded, so the result equals 0.1f and
    // differs from the double 0.1.
    const Vector<double> widened = vectorOf<float>({0.1L}).toType<double>();
    EXPECT_EQ(widened[0], static_cast<double>(0.1f));
    EXPECT_NE(widened[0], 0.1);
    expectConversion<float, long double>({0.1L}, {static_cast<long double>(0.1f)});

    // 1 + 2^-24 is halfway between 1 and 1 + 2^-23 and goes to the even 1; 1 + 3 * 2^-24 is
    // halfway between 1 + 2^-23 and 1 + 2^-22 and goes up. Values beyond the float range become
    // infinities with their sign kept.
    expectConversion<double, float>({0.1L, 1e300L, -1e300L, 1 + 0x1p-24L, 1 + 0x3p-24L},
                                    {static_cast<long double>(0.1f), inf, -inf, 1, 1 + 0x1p-22L});
    const Vector<long double> exact = vectorOf<double>({0.1L}).toType<long double>();
    EXPECT_EQ(exact[0], static_cast<long double>(0.1));

    // The same ties one precision higher, at 2^-53. 1 + 2^-60 is far below the halfway point and
    // falls to 1. 1e4000 presupposes a long double with a wider exponent than double.
    expectConversion<long double, double>({1 + 0x1p-53L, 1 + 0x3p-53L, 1 + 0x1p-60L, 1e4000L, -1e4000L},
                                          {1, 1 + 0x1p-51L, 1, inf, -inf});
    expectConversion<long double, float>({1 + 0x1p-24L, 1 + 0x3p-24L, 1e300L}, {1, 1 + 0x1p-22L, inf});
}

TEST(VectorConversion, ResultIsAlwaysAnOwningVector)
{
    float memory[2] = {1.5f, -2.5f};
    const Vector<float> view = Vector<float>::view(memory, 2);
    Vector<double> r = view.toType<double>();
    EXPECT_FALSE(r.isShallow());
    EXPECT_EQ(r[0], 1.5);
    EXPECT_EQ(r[1], -2.5);
    // Writing to the result must not reach the viewed memory, which shows that the elements were
    // copied.
    r[0] = 7;
    EXPECT_EQ(memory[0], 1.5f);

    const Vector<int> empty;
    const Vector<float> fromEmpty = empty.toType<float>();
    EXPECT_EQ(fromEmpty.getSize(), 0);
    EXPECT_EQ(fromEmpty.data(), nullptr);
    EXPECT_FALSE(fromEmpty.isShallow());

    Vector<unsigned int> negative;
    // The source keeps its negative size, but the converted vector is a normal empty one with size
    // 0 and a null data pointer.
    negative.setSize(-4);
    const Vector<int> fromNegative = negative.toType<int>();
    EXPECT_EQ(fromNegative.getSize(), 0);
    EXPECT_EQ(fromNegative.data(), nullptr);
}

}  // namespace

}  // namespace vectorfill_test
