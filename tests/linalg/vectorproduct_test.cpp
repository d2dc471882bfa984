/*
 * Checks the products, norms, distances, angles and closest axis of Vector over the element types.
 * Some types refuse norm, normalize or distance, so a table of Refusal rows tells the typed test
 * whether to expect a TypeError with an exact text or a normal result. The typed tests use small
 * values that hold in each type, and separate tests then cover float rounding, integer wrap-around
 * and truth values. Vectors of different sizes are used on purpose to show which check comes first
 * and which method reports it.
 */
#include "linalg/vorlavector.h"

#include <cmath>
#include <initializer_list>
#include <limits>
#include <numbers>
#include <string>

#include <gtest/gtest.h>

#include "tests/common/vectors.h"

#include "foundation/exception.h"
#include "linalg/vorlamatrix.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace vectorproduct_test {

namespace {

using ElementTypes = VorlaElementTypes;
using FloatingTypes = testing::Types<float, double, long double>;

// Where texts of the refused operations; null where the type computes.
struct Refusal {
    // The name as it appears inside the quotes of the error message.
    const char* type;
    const char* norm;
    const char* normalize;
    const char* distance;
};

// Has no general definition, so an element type without its own row cannot be built into the test.
template <class T>
Refusal refusal();

// clang-format off
template <> Refusal refusal<bool>() { return {"bool", nullptr, nullptr, nullptr}; }
// Unlike the other integer types listed here, char refuses norm and normalize but still computes
// distance.
template <> Refusal refusal<char>() {
    return {"char", "char Vector<char>::norm() const", "void Vector<char>::normalize()", nullptr}; }
template <> Refusal refusal<unsigned char>() {
    return {"unsigned char", "unsigned char Vector<unsigned char>::norm() const",
            "void Vector<unsigned char>::normalize()",
            "unsigned char Vector<unsigned char>::distance(const Vector&) const"}; }
template <> Refusal refusal<short>() {
    return {"short", "short Vector<short>::norm() const", "void Vector<short>::normalize()",
            "short Vector<short>::distance(const Vector&) const"}; }
template <> Refusal refusal<unsigned short>() {
    return {"unsigned short", "unsigned short Vector<unsigned short>::norm() const",
            "void Vector<unsigned short>::normalize()",
            "unsigned short Vector<unsigned short>::distance(const Vector&) const"}; }
template <> Refusal refusal<int>() {
    return {"int", "int Vector<int>::norm() const", "void Vector<int>::normalize()",
            "int Vector<int>::distance(const Vector&) const"}; }
template <> Refusal refusal<unsigned int>() {
    return {"unsigned int", "unsigned int Vector<unsigned int>::norm() const",
            "void Vector<unsigned int>::normalize()",
            "unsigned int Vector<unsigned int>::distance(const Vector&) const"}; }
template <> Refusal refusal<float>() { return {"float", nullptr, nullptr, nullptr}; }
template <> Refusal refusal<double>() { return {"double", nullptr, nullptr, nullptr}; }
template <> Refusal refusal<long double>() { return {"long double", nullptr, nullptr, nullptr}; }
// clang-format on

template <class F>
void expectRefused(F&& call, const char* where, const char* type)
{
    // A normal return is reported as a failure, and an exception of another type is not caught
    // here, so it fails the test as well.
    try {
        call();
        ADD_FAILURE() << "expected the refusal " << where;
    } catch (TypeError& e) {
        EXPECT_EQ(e.getWhere(), where);
        EXPECT_EQ(e.getWhat(), std::string("Method not available for type '") + type + "'");
    }
}

template <class F>
void expectSizeError(F&& call, const char* where, const char* what)
{
    try {
        call();
        ADD_FAILURE() << "expected the size error " << where;
    } catch (SizeError& e) {
        EXPECT_EQ(e.getWhere(), where);
        EXPECT_EQ(e.getWhat(), what);
    }
}

// These texts contain a literal T whatever the element type, unlike the refusal texts, which spell
// the type out.
const char* const kScalarWhere = "T Vector<T>::scalarProduct(const Vector&) const";
const char* const kSdistanceWhere = "T Vector<T>::sdistance(const Vector&) const";
const char* const kDifferentSizes = "The two vectors have different sizes";

template <class T>
class VectorProduct : public testing::Test
{
};
TYPED_TEST_SUITE(VectorProduct, ElementTypes);

TYPED_TEST(VectorProduct, RefusedElementTypes)
{
    using T = TypeParam;
    const Refusal r = refusal<T>();
    Vector<T> v = vectorOf<T>({3, 4});
    // One element more than v, so that calls combining the two also meet a size check.
    const Vector<T> longer = vectorOf<T>({1, 1, 1});

    if (r.norm) {
        expectRefused([&] { v.norm(); }, r.norm, r.type);
        // Even an empty vector is refused: the answer depends on the type, not on the contents.
        expectRefused([&] { Vector<T>().norm(); }, r.norm, r.type);
        // The refusal of norm comes before the size check of the scalar product.
        expectRefused([&] { v.angle(longer); }, r.norm, r.type);
    } else {
        EXPECT_NO_THROW(v.norm());
        // The error names scalarProduct because angle reaches that method and leaves the size
        // check to it.
        expectSizeError([&] { v.angle(longer); }, kScalarWhere, kDifferentSizes);
    }
    if (r.normalize) {
        expectRefused([&] { v.normalize(); }, r.normalize, r.type);
        // A refused normalize must leave the elements as they were.
        EXPECT_EQ(v, (vectorOf<T>({3, 4})));
    }
    // A refusing type throws before it looks at the sizes. A computing type reports sdistance as
    // the place, as the size check lies there.
    if (r.distance)
        expectRefused([&] { v.distance(longer); }, r.distance, r.type);
    else
        expectSizeError([&] { v.distance(longer); }, kSdistanceWhere, kDifferentSizes);
}

TYPED_TEST(VectorProduct, SizeChecks)
{
    using T = TypeParam;
    const Vector<T> empty, one = vectorOf<T>({1}), three = vectorOf<T>({1, 2, 3}), two = vectorOf<T>({1, 2});
    expectSizeError([&] { empty.scalarProduct(one); }, kScalarWhere, kDifferentSizes);
    expectSizeError([&] { three.scalarProduct(two); }, kScalarWhere, kDifferentSizes);
    expectSizeError([&] { empty.sdistance(one); }, kSdistanceWhere, kDifferentSizes);
    // Two empty vectors have equal sizes, so they pass the check and the sum over no elements is
    // 0.
    EXPECT_EQ(empty.scalarProduct(empty), T(0));
    EXPECT_EQ(empty.sdistance(empty), T(0));
    EXPECT_EQ(empty.snorm(), T(0));

    // The expected texts are matched word for word, wording included, so they change only together
    // with the library.
    const char* where = "Vector vectorProduct(const Vector&) const";
    const char* what = "At least one vector have a size different from 3";
    expectSizeError([&] { three.vectorProduct(two); }, where, what);
    expectSizeError([&] { two.vectorProduct(three); }, where, what);
    // Equal sizes are not enough here: both vectors must have exactly three elements.
    expectSizeError([&] { two.vectorProduct(two); }, where, what);
    expectSizeError([&] { empty.vectorProduct(empty); }, where, what);
}

TYPED_TEST(VectorProduct, OuterProductShapes)
{
    using T = TypeParam;
    const Matrix<T> m = vectorOf<T>({1, 2}).outerProduct(vectorOf<T>({3, 4, 5}));
    // Asserted rather than expected, because the rows are indexed next.
    ASSERT_EQ(m.getSize1(), 2);
    ASSERT_EQ(m.getSize2(), 3);
    EXPECT_EQ(m[0], (vectorOf<T>({3, 4, 5})));
    // Row i is the left vector's element i times the whole right vector: 2 * (3, 4, 5) = (6, 8,
    // 10).
    EXPECT_EQ(m[1], (vectorOf<T>({6, 8, 10})));
    // The rows own their elements, so they do not depend on the temporary vectors of the product.
    EXPECT_FALSE(m[0].isShallow());

    const Matrix<T> noRows = Vector<T>().outerProduct(vectorOf<T>({3, 4, 5}));
    // The column count is kept although there is no row to carry it.
    EXPECT_EQ(noRows.getSize1(), 0);
    EXPECT_EQ(noRows.getSize2(), 3);

    const Matrix<T> emptyRows = vectorOf<T>({1, 2}).outerProduct(Vector<T>());
    ASSERT_EQ(emptyRows.getSize1(), 2);
    EXPECT_EQ(emptyRows.getSize2(), 0);
    EXPECT_EQ(emptyRows[0].getSize(), 0);
    EXPECT_EQ(emptyRows[1].getSize(), 0);
}

TYPED_TEST(VectorProduct, ProductsOfSmallValues)
{
    using T = TypeParam;
    // Small non-negative values: for bool, sums and products of them are or and and.
    EXPECT_EQ(vectorOf<T>({1, 2, 3}).scalarProduct(vectorOf<T>({4, 5, 6})), T(32));
    EXPECT_EQ(vectorOf<T>({1, 2, 3}).snorm(), T(14));
    EXPECT_EQ(vectorOf<T>({1, 2}).sdistance(vectorOf<T>({1, 2})), T(0));
    Vector<T> a = vectorOf<T>({2, 1, 0});
    // The same object on both sides: 4 + 1 + 0 = 5.
    EXPECT_EQ(a.scalarProduct(a), T(5));
    EXPECT_EQ(vectorOf<T>({1, 0, 0}).vectorProduct(vectorOf<T>({0, 1, 0})), (vectorOf<T>({0, 0, 1})));
    // Swapping the operands negates the result: 0 * 0 - 1 * 1 = -1. In an unsigned type this
    // wraps, to 255 for unsigned char, and the expected value is converted alike.
    EXPECT_EQ(vectorOf<T>({0, 1, 0}).vectorProduct(vectorOf<T>({1, 0, 0})), (vectorOf<T>({0, 0, -1})));
    const Vector<T> r = vectorOf<T>({0, 1, 0}).vectorProduct(vectorOf<T>({0, 0, 1}));
    EXPECT_FALSE(r.isShallow());
    EXPECT_EQ(r, (vectorOf<T>({1, 0, 0})));
    // Ties go to the lower position.
    EXPECT_EQ(vectorOf<T>({0, 3, 3, 2}).closestAxis(), 1);
    EXPECT_EQ(vectorOf<T>({0, 0, 0}).closestAxis(), 0);
    EXPECT_EQ(vectorOf<T>({5}).closestAxis(), 0);
}

TEST(VectorProductFloat, ExactCases)
{
    EXPECT_EQ(vectorOf<float>({1, 2, 3}).scalarProduct(vectorOf<float>({4, 5, 6})), 32.0f);
    EXPECT_EQ(vectorOf<float>({3, 4}).norm(), 5.0f);
    EXPECT_EQ(Vector<float>().norm(), 0.0f);

    Vector<float> v = vectorOf<float>({3, 4});
    // normalize returns the length from before the scaling, here sqrt(9 + 16) = 5.
    EXPECT_EQ(v.normalize(), 5.0f);
    EXPECT_EQ(v, vectorOf<float>({3.0f / 5.0f, 4.0f / 5.0f}));
    Vector<float> zero = vectorOf<float>({0, 0});
    // A length of zero is returned without dividing; 0 / 0 would turn the elements into NaN.
    EXPECT_EQ(zero.normalize(), 0.0f);
    EXPECT_EQ(zero, vectorOf<float>({0, 0}));
    Vector<float> empty;
    EXPECT_EQ(empty.normalize(), 0.0f);
    EXPECT_EQ(empty.getSize(), 0);
    Vector<float> nan = vectorOf<float>({std::numeric_limits<float>::quiet_NaN(), 1});
    // The NaN length is returned, but the elements are not divided by it, so the 1 survives.
    EXPECT_TRUE(std::isnan(nan.normalize()));
    EXPECT_EQ(nan[1], 1.0f);

    Vector<float> owner = vectorOf<float>({3, 4, 7});
    // The view covers the first two elements of owner, so normalizing it changes owner in place
    // and leaves the 7 alone.
    Vector<float> view = Vector<float>::view(owner.data(), 2);
    EXPECT_EQ(view.normalize(), 5.0f);
    // 3.0f / 5.0f rounds to the float nearest 0.6, which is what 0.6f denotes, so the literals
    // match exactly.
    EXPECT_EQ(owner, vectorOf<float>({0.6f, 0.8f, 7.0f}));

    EXPECT_EQ(vectorOf<float>({1, 2}).sdistance(vectorOf<float>({4, 6})), 25.0f);
    EXPECT_EQ(vectorOf<float>({1, 2}).distance(vectorOf<float>({4, 6})), 5.0f);
    EXPECT_EQ(Vector<float>().distance(Vector<float>()), 0.0f);

    const float nanf = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(vectorOf<float>({-5}).closestAxis(), 0);
    // Magnitudes are compared, so -3 ties with 3 and the lower position wins.
    EXPECT_EQ(vectorOf<float>({1, -3, 3}).closestAxis(), 1);
    // A NaN in first place is not displaced, since comparisons with NaN are false; for the same
    // reason a later NaN does not win, and the next line gives the position of the 2.
    EXPECT_EQ(vectorOf<float>({nanf, 1}).closestAxis(), 0);
    EXPECT_EQ(vectorOf<float>({1, nanf, 2}).closestAxis(), 2);
}

TEST(VectorProductIntegers, ModularAndCharDistance)
{
    // 200 * 200 * 2 = 80000, and 80000 mod 256 = 128.
    EXPECT_EQ(vectorOf<unsigned char>({200, 200}).snorm(), 128);
    EXPECT_EQ(vectorOf<char>({1, 2}).sdistance(vectorOf<char>({4, 6})), 25);
    EXPECT_EQ(vectorOf<char>({1, 2}).distance(vectorOf<char>({4, 6})), 5);
    // Sum of squares 1 + 81 = 82: its root is truncated toward zero.
    EXPECT_EQ(vectorOf<char>({0, 0}).distance(vectorOf<char>({1, 9})), 9);
    EXPECT_EQ(vectorOf<int>({1, -3, 3}).closestAxis(), 1);
    EXPECT_EQ(vectorOf<int>({-5}).closestAxis(), 0);
    // 255 must count as 255; read as a signed byte it would be -1 and tie with the 1 at position
    // 0.
    EXPECT_EQ(vectorOf<unsigned char>({1, 255}).closestAxis(), 1);
}

TEST(VectorProductBool, TruthValues)
{
    const bool T = true, F = false;
    // The middle component is 0 * 0 - 1 * 1 = -1, which is true as a bool.
    EXPECT_EQ(vectorOf<bool>({T, T, F}).vectorProduct(vectorOf<bool>({F, T, T})), vectorOf<bool>({T, T, T}));
    EXPECT_FALSE(vectorOf<bool>({T, F}).scalarProduct(vectorOf<bool>({F, T})));
    EXPECT_TRUE(vectorOf<bool>({T, T}).scalarProduct(vectorOf<bool>({F, T})));
    EXPECT_FALSE(vectorOf<bool>({F, F}).norm());
    EXPECT_TRUE(vectorOf<bool>({F, T}).norm());
    EXPECT_TRUE(vectorOf<bool>({T, F}).distance(vectorOf<bool>({T, T})));
    EXPECT_FALSE(vectorOf<bool>({T, F}).distance(vectorOf<bool>({T, F})));
    // The scalar product is false, so the cosine is 0 and acos(0), about 1.57, converts to true.
    EXPECT_TRUE(vectorOf<bool>({T, F}).angle(vectorOf<bool>({F, T})));
    // Norms are truth values here, so the quotient is 1 / (1 * 1) = 1 and the angle 0, although
    // the vectors differ.
    EXPECT_FALSE(vectorOf<bool>({T, T}).angle(vectorOf<bool>({T, F})));
    Vector<bool> v = vectorOf<bool>({T, F, T});
    // Dividing by a length of true, that is 1, changes nothing.
    EXPECT_TRUE(v.normalize());
    EXPECT_EQ(v, vectorOf<bool>({T, F, T}));
    EXPECT_EQ(vectorOf<bool>({F, T, T}).closestAxis(), 1);
    EXPECT_EQ(vectorOf<bool>({F, F}).closestAxis(), 0);
    const Matrix<bool> m = vectorOf<bool>({T, F}).outerProduct(vectorOf<bool>({F, T}));
    EXPECT_EQ(m[0], vectorOf<bool>({F, T}));
    EXPECT_EQ(m[1], vectorOf<bool>({F, F}));
}

template <class T>
class VectorAngle : public testing::Test
{
};
TYPED_TEST_SUITE(VectorAngle, FloatingTypes);

TYPED_TEST(VectorAngle, PrincipalValues)
{
    using T = TypeParam;
    const T pi = std::numbers::pi_v<T>;
    // The expected value comes from std::acos in the same type rather than from pi / 2, so both
    // sides share one rounding and can be compared exactly.
    EXPECT_EQ(vectorOf<T>({1, 0}).angle(vectorOf<T>({0, 1})), std::acos(T(0)));
    EXPECT_EQ(vectorOf<T>({1, 0}).angle(vectorOf<T>({2, 0})), T(0));
    EXPECT_EQ(vectorOf<T>({1, 0}).angle(vectorOf<T>({-1, 0})), std::acos(T(-1)));
    EXPECT_NEAR(static_cast<double>(vectorOf<T>({1, 0}).angle(vectorOf<T>({-1, 0}))), static_cast<double>(pi), 1e-6);
    // A zero vector makes the quotient 0 / 0, and the NaN is passed on; limiting the cosine to its
    // range must not hide it.
    EXPECT_TRUE(std::isnan(vectorOf<T>({0, 0}).angle(vectorOf<T>({1, 0}))));
    EXPECT_TRUE(std::isnan(vectorOf<T>({1, 0}).angle(vectorOf<T>({0, 0}))));
}

TYPED_TEST(VectorAngle, ParallelVectorsGiveZeroDespiteRounding)
{
    using T = TypeParam;
    // k ones with themselves: the cosine quotient k / (sqrt(k) * sqrt(k)) can round
    // beyond 1; find such a k in the type's precision.
    int k = 2;
    // In 64-bit double, k = 2 does not serve, as the squared root comes out above 2; for k = 3 it
    // is slightly below 3, which puts the quotient above 1.
    for (; k < 1000; ++k) {
        const T root = std::sqrt(T(k));
        if (T(k) / (root * root) > T(1)) break;
    }
    // Without such a k the checks below would pass even if the cosine were not limited.
    ASSERT_LT(k, 1000);
    Vector<T> ones(static_cast<unsigned int>(k));
    for (int i = 0; i < k; ++i) ones[i] = T(1);
    // std::acos of a value above 1 is NaN, so a result of 0 shows that the quotient was cut to 1.
    EXPECT_EQ(ones.angle(ones), T(0));
    // Negating one side moves the quotient below -1 and tests the lower limit.
    Vector<T> minus = -ones;
    EXPECT_EQ(minus.angle(ones), std::acos(T(-1)));
}

}  // namespace

}  // namespace vectorproduct_test
