/*
 * Tests the Householder reflection of a vector: a vector v with first element 1 and a factor beta
 * are derived from x. The form that takes only beta overwrites x with v, while the form with a
 * target copies x there first and leaves x alone. Real types are checked both by applying the
 * reflection and against exact small cases. Element types char and bool follow their own
 * truncating or logical arithmetic, and the other integer types must throw TypeError. The
 * constants from epsilon() are checked along the same split of types, except that char is refused
 * there too.
 */
#include "linalg/vorlavector.h"

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/common/vectors.h"

#include "foundation/exception.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace vectorhouseholder_test {

namespace {

template <class T>
class VectorHouseholderReal : public testing::Test
{
};

using RealTypes = testing::Types<float, double, long double>;
TYPED_TEST_SUITE(VectorHouseholderReal, RealTypes);

// P x = x - beta v (v . x) must be (|x|, 0, ..., 0).
TYPED_TEST(VectorHouseholderReal, ReflectionMapsOntoFirstAxis)
{
    using T = TypeParam;
    // The inputs cover a positive, negative and zero first element, because the sign decides how
    // the first element of the unscaled reflection vector is computed. Tails much smaller than the
    // first element are the cases where cancellation would show.
    const std::vector<std::vector<double>> inputs = {
        {3, 4},         {-3, 4},          {0, 3},        {1, 1, 1, 1},          {-1, 1, 1, 1},
        {2.5, -1, 7},   {-0.25, 1e-3, 0}, {1e3, 1, -1},  {-1e3, 1, -1, 2, 5},  {0.125, -8, 3, 0.5, 1, 9},
        {7, 0, 0, 1e-2}};
    for (const auto& in : inputs) {
        const int n = static_cast<int>(in.size());
        Vector<T> x(static_cast<unsigned int>(n));
        for (int i = 0; i < n; ++i) x[i] = static_cast<T>(in[i]);
        Vector<T> v;
        // A valid beta lies between 0 and 2, so -1 shows up if the call never writes it.
        T beta = T(-1);
        x.householderVector(v, beta);
        ASSERT_EQ(v.getSize(), n);
        EXPECT_EQ(v[0], T(1));
        // The sums are kept in long double so that, for float at least, the rounding of the check
        // itself stays far below the tolerance.
        long double dot = 0, norm2 = 0;
        for (int i = 0; i < n; ++i) {
            dot += static_cast<long double>(v[i]) * x[i];
            norm2 += static_cast<long double>(x[i]) * x[i];
        }
        const long double norm = std::sqrt(norm2);
        // Rounding error grows with the length and the size of x, so the bound scales with both.
        // For {3, 4} in double it is 16 * 2 * 2.2e-16 * 5, about 3.6e-14.
        const long double tol = 16 * n * std::numeric_limits<T>::epsilon() * norm;
        for (int i = 0; i < n; ++i) {
            // For {3, 4}, v is {1, -2} and beta 0.4, so dot is 3 - 8 = -5 and the image is 3 + 2 =
            // 5, then 4 - 4 = 0.
            const long double image = x[i] - static_cast<long double>(beta) * v[i] * dot;
            EXPECT_NEAR(static_cast<double>(image), i == 0 ? static_cast<double>(norm) : 0.0, static_cast<double>(tol))
                << "input starting " << in[0] << ", element " << i;
        }
    }
}

TYPED_TEST(VectorHouseholderReal, SmallCasesAreExact)
{
    using T = TypeParam;
    // An initializer_list does not own its elements. The arrays behind these lists live as long as
    // the local table that is initialised with them, so a Case must not outlive that table.
    struct Case {
        std::initializer_list<double> in;
        std::initializer_list<double> out;
        T beta;
    };
    const T tiny = std::numeric_limits<T>::denorm_min();
    const T nan = std::numeric_limits<T>::quiet_NaN();
    // With sigma the sum of squares after the first element and mu the norm, w is x0 - mu for a
    // negative x0 and -sigma / (x0 + mu) for a positive one, which avoids subtracting nearly equal
    // numbers. Then v[i] = x[i] / w and beta = 2 w w / (sigma + w w). For {3, 4}, w = -16 / 8 = -2
    // and beta = 8 / 20. The quotients are written in T because a double literal 0.4 would differ
    // from a wider long double result.
    const Case cases[] = {
        {{3, 4}, {1, -2}, T(8) / T(20)},
        {{-3, 4}, {1, -0.5}, T(128) / T(80)},
        {{0, 3}, {1, -1}, T(1)},
        {{2, 0, 0}, {1, 0, 0}, T(0)},
        {{-2, 0, 0}, {1, 0, 0}, T(2)},
        {{5}, {1}, T(0)},
        {{-5}, {1}, T(2)},
        {{0, 0}, {1, 0}, T(0)},
    };
    for (const Case& c : cases) {
        Vector<T> x = vectorOf<T>(c.in);
        T beta = T(-1);
        x.householderVector(beta);
        EXPECT_EQ(x, vectorOf<T>(c.out)) << "input starting " << *c.in.begin();
        EXPECT_EQ(beta, c.beta) << "input starting " << *c.in.begin();
    }

    // Squares that underflow, or a NaN sum of squares, take the special case,
    // which also clears the later elements.
    Vector<T> x = vectorOf<T>({-1, 0});
    x[1] = tiny;
    T beta = T(-1);
    x.householderVector(beta);
    EXPECT_EQ(x, (vectorOf<T>({1, 0})));
    EXPECT_EQ(beta, T(2));
    x = vectorOf<T>({1, 0});
    // Comparisons such as sigma > 0 are false for NaN, so this input must end up with the zero
    // sums; a test for sigma == 0 alone would let NaN spread into v. Beta still holds 2 from the
    // call before, so the 0 expected below also shows that it is rewritten.
    x[1] = nan;
    x.householderVector(beta);
    EXPECT_EQ(x, (vectorOf<T>({1, 0})));
    EXPECT_EQ(beta, T(0));
}

TEST(VectorHouseholderFloat, BetaQuotientInDoublePrecision)
{
    // For float, 2.0 * w * w and the quotient are double, the denominator float.
    const float x0 = -8, sigma = 4;
    // The first element is negative, so w is x0 - mu, about -16.25; sigma is the square of the
    // single later element, 2 * 2.
    const float w = x0 - std::sqrt(x0 * x0 + sigma);
    const float denominator = sigma + w * w;
    const float expected = static_cast<float>(2.0 * static_cast<double>(w) * static_cast<double>(w) / denominator);
    ASSERT_NE(expected, 2.0f * w * w / denominator);  // the case tells the two roundings apart

    Vector<float> x = vectorOf<float>({-8, 2});
    float beta = 0;
    x.householderVector(beta);
    EXPECT_EQ(beta, expected);
    EXPECT_EQ(x[1], 2.0f / w);
}

TEST(VectorHouseholderTarget, CopiesIntoTargetOrWorksInPlace)
{
    const Vector<double> x = vectorOf<double>({3, 4});
    Vector<double> target;
    double beta = 0;
    x.householderVector(target, beta);
    EXPECT_EQ(target, (vectorOf<double>({1, -2})));
    EXPECT_EQ(beta, 0.4);
    EXPECT_EQ(x, (vectorOf<double>({3, 4})));
    EXPECT_FALSE(target.isShallow());

    // Source and target are the same object here, so the copy step must leave the values intact
    // before they are overwritten.
    Vector<double> self = vectorOf<double>({3, 4});
    self.householderVector(self, beta);
    EXPECT_EQ(self, (vectorOf<double>({1, -2})));

    // A view of the same size receives v in its memory.
    double memory[2] = {9, 9};
    Vector<double> view = Vector<double>::view(memory, 2);
    beta = 0;
    vectorOf<double>({-3, 4}).householderVector(view, beta);
    EXPECT_EQ(memory[0], 1.0);
    EXPECT_EQ(memory[1], -0.5);
    EXPECT_EQ(beta, 1.6);

    // A view of another size cannot take the copy; nothing changes.
    double small[1] = {7};
    Vector<double> smallView = Vector<double>::view(small, 1);
    // The copy into the target comes before any result is written, so a refused resize must leave
    // beta at 5.
    beta = 5;
    try {
        x.householderVector(smallView, beta);
        FAIL() << "a shallow target of another size must be refused";
    } catch (UsageError& e) {
        EXPECT_EQ(e.getWhere(), "void Vector<T>::setSize(const int)");
        EXPECT_EQ(e.getWhat(), "This is a shallow vector (cannot be resized)");
    }
    EXPECT_EQ(small[0], 7.0);
    EXPECT_EQ(beta, 5.0);
}

TEST(VectorHouseholderChar, IntegerStepsTruncateAndNeverTrap)
{
    struct Case {
        std::initializer_list<double> in;
        std::initializer_list<double> out;
        char beta;
    };
    // All steps are rounded back to char, and the wrapped values rely on a signed eight-bit char.
    // A sum of squares that wraps to zero or below takes the special case, where beta is 0 for a
    // positive first element and 2 for a negative one.
    const Case cases[] = {
        {{3, 4}, {1, -2}, 0},       // w = -16 / 8, beta = 8 / 20 truncated
        {{-3, 4}, {1, 0}, 1},       // w = -8, 4 / -8 truncates to 0, beta = 128 / 80
        {{2, 3, 4}, {1, -1, -1}, 0}, // mu = 5 (sqrt 29), w = -25 / 7 = -3
        {{3, 1}, {1, 0}, 0},        // w = -1 / 6 = 0: division by zero gives 0
        {{-128, 1}, {1, 0}, 0},     // mu = 128 wraps to -128, so w = 0
        {{1, 16}, {1, 0}, 0},       // 256 wraps to a zero sum of squares
        {{-1, 12}, {1, 0}, 2},      // 144 wraps to -112: not positive
        {{-7}, {1}, 2},
    };
    for (const Case& c : cases) {
        Vector<char> x = vectorOf<char>(c.in);
        char beta = 99;
        x.householderVector(beta);
        EXPECT_EQ(x, vectorOf<char>(c.out)) << "input starting " << *c.in.begin();
        // Compared as int so that a failure prints numbers instead of characters.
        EXPECT_EQ(int(beta), int(c.beta)) << "input starting " << *c.in.begin();
    }
}

TEST(VectorHouseholderBool, TruthValueSteps)
{
    struct Case {
        std::initializer_list<bool> in;
        std::initializer_list<bool> out;
        bool beta;
    };
    const Case cases[] = {
        {{false, true}, {true, true}, true},
        {{false, false, true}, {true, false, true}, true},
        {{true, false}, {true, false}, false},
        {{false, false}, {true, false}, false},
        {{true}, {true}, false},
        {{false}, {true}, false},
        // Both true: the division by the false w gives false.
        {{true, true, false}, {true, false, false}, false},
    };
    for (const Case& c : cases) {
        Vector<bool> x = vectorOf<bool>(c.in);
        // Starting from the opposite value makes a beta that was never written fail, since bool
        // has no spare value to use as a marker.
        bool beta = !c.beta;
        x.householderVector(beta);
        EXPECT_EQ(x, vectorOf<bool>(c.out));
        EXPECT_EQ(beta, c.beta);
    }
}

TEST(VectorEpsilon, ConstantsOfTheElementTypes)
{
    EXPECT_EQ(Vector<float>::epsilon(), 1e-6f);
    EXPECT_EQ(Vector<double>::epsilon(), 1e-15);
    // The expected constant is the double nearest 1e-18, then widened. The inequality below tells
    // it from the long double literal and so needs a long double wider than double.
    EXPECT_EQ(Vector<long double>::epsilon(), static_cast<long double>(1e-18));
    EXPECT_NE(Vector<long double>::epsilon(), 1e-18L);
    EXPECT_TRUE(Vector<bool>::epsilon());
}

TEST(VectorHouseholderRefusal, TypeErrorTexts)
{
    struct Row {
        std::function<void()> call;
        const char* where;
        const char* what;
    };
    // The argument only carries the element type. The returned closure delays the call until the
    // loop runs it inside its try block.
    auto house = [](auto zero) {
        return [zero] {
            using T = decltype(zero);
            Vector<T> x(2);
            T beta = zero;
            x.householderVector(beta);
        };
    };
    // The expected texts spell houseHolderVector with a capital H, unlike the method, and must
    // match exactly. Type char appears only in the epsilon rows because its reflection is
    // computed, not refused.
    const Row rows[] = {
        {house((unsigned char)0), "void Vector<unsigned char>::houseHolderVector(...)",
         "Method not available for type 'unsigned char'"},
        {house((short)0), "void Vector<short>::houseHolderVector(...)", "Method not available for type 'short'"},
        {house((unsigned short)0), "void Vector<unsigned short>::houseHolderVector(...)",
         "Method not available for type 'unsigned short'"},
        {house(0), "void Vector<int>::houseHolderVector(...)", "Method not available for type 'int'"},
        {house(0u), "void Vector<unsigned int>::houseHolderVector(...)",
         "Method not available for type 'unsigned int'"},
        {[] { Vector<char>::epsilon(); }, "char Vector<char>::epsilon()", "Method not available for type 'char'"},
        {[] { Vector<unsigned char>::epsilon(); }, "unsigned char Vector<unsigned char>::epsilon()",
         "Method not available for type 'unsigned char'"},
        {[] { Vector<short>::epsilon(); }, "short Vector<short>::epsilon()", "Method not available for type 'short'"},
        {[] { Vector<unsigned short>::epsilon(); }, "unsigned short Vector<unsigned short>::epsilon()",
         "Method not available for type 'unsigned short'"},
        {[] { Vector<int>::epsilon(); }, "int Vector<int>::epsilon()", "Method not available for type 'int'"},
        {[] { Vector<unsigned int>::epsilon(); }, "unsigned int Vector<unsigned int>::epsilon()",
         "Method not available for type 'unsigned int'"},
    };
    for (const Row& row : rows) {
        try {
            row.call();
            // A non-fatal failure lets the remaining rows run.
            ADD_FAILURE() << "no error for " << row.where;
        } catch (TypeError& e) {
            EXPECT_EQ(e.getWhere(), row.where);
            EXPECT_EQ(e.getWhat(), row.what);
        }
    }
}

template <class T>
class VectorHouseholderRefused : public testing::Test
{
};

using RefusedTypes = testing::Types<unsigned char, short, unsigned short, int, unsigned int>;
TYPED_TEST_SUITE(VectorHouseholderRefused, RefusedTypes);

TYPED_TEST(VectorHouseholderRefused, NothingChangesButTheTargetCopy)
{
    using T = TypeParam;
    Vector<T> x = vectorOf<T>({3, 4});
    T beta = T(7);
    EXPECT_THROW(x.householderVector(beta), TypeError);
    EXPECT_EQ(x, (vectorOf<T>({3, 4})));
    EXPECT_EQ(beta, T(7));

    // The target starts with three elements so that the check shows both the resize to two and the
    // copied values: the copy is complete before the refusal is thrown.
    Vector<T> target = vectorOf<T>({1, 1, 1});
    EXPECT_THROW(x.householderVector(target, beta), TypeError);
    EXPECT_EQ(target, (vectorOf<T>({3, 4})));
    EXPECT_EQ(beta, T(7));
}

}  // namespace

}  // namespace vectorhouseholder_test
