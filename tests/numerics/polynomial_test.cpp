/*
 * Checks a multivariate polynomial class in float, double and long double, from term order and key
 * lookup to evaluation, derivatives, arithmetic, reports and refused shapes. The recursive
 * enumeration of exponent tuples is the independent reference: the helpers that fill and read
 * polynomials walk it, so a coefficient list in a test is always in descending lexicographic term
 * order. If that order changed, the lookup tests would fail first and nearly every literal list
 * would need rewriting. Most inputs are small integers or dyadic fractions, which lets results be
 * compared exactly even in float. The tests share no state, since each one builds its own
 * polynomials.
 */
#include "numerics/polynomial.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <limits>
#include <locale>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/common/errors.h"

#include "foundation/exception.h"
#include "linalg/vorlavector.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace polynomial_test {

namespace {

using Exponents = std::vector<int>;

// All exponent tuples of the given shape in descending lexicographic order.
void tuples(int dimension, int degree, Exponents& prefix, std::vector<Exponents>& out)
{
    // With dimension 0 the empty prefix is already complete, so the result is one empty tuple,
    // although the 0 by 0 polynomial has no terms. The coefficient helpers are therefore not
    // applied to that shape.
    if (static_cast<int>(prefix.size()) == dimension) {
        out.push_back(prefix);
        return;
    }
    // The degree passed down is what the earlier exponents have left over. For dimension 2 and
    // degree 2 the order is (2,0), (1,1), (1,0), (0,2), (0,1), (0,0).
    for (int e = degree; e >= 0; --e) {
        prefix.push_back(e);
        tuples(dimension, degree - e, prefix, out);
        // The prefix is shared by the whole recursion, so each level must undo its own push before
        // it tries the next exponent.
        prefix.pop_back();
    }
}

std::vector<Exponents> tuples(int dimension, int degree)
{
    std::vector<Exponents> out;
    Exponents prefix;
    tuples(dimension, degree, prefix, out);
    return out;
}

long long binomial(int n, int k)
{
    long long r = 1;
    // After step i, r equals C(n - k + i, i), so the division leaves no remainder as long as the
    // multiplication comes first. For C(7, 3) the steps are 5, 30 / 2 = 15 and 105 / 3 = 35.
    for (int i = 1; i <= k; ++i) r = r * (n - k + i) / i;
    return r;
}

// Literals arrive as long double and are rounded once, on conversion to T, so one list serves all
// three types.
template <class T>
Vector<T> vec(std::initializer_list<long double> values)
{
    Vector<T> v(static_cast<unsigned int>(values.size()));
    int i = 0;
    for (long double x : values) v[i++] = static_cast<T>(x);
    return v;
}

// The coefficients are given in term order. A shorter list leaves the remaining terms at 0; a
// longer one would index past the end of the tuples, so it must not exceed the number of terms.
template <class T>
Polynomial<T> withCoeffs(int degree, int dimension, std::initializer_list<long double> coeffs)
{
    Polynomial<T> p(degree, dimension);
    const std::vector<Exponents> terms = tuples(dimension, degree);
    int i = 0;
    for (long double c : coeffs) p.setCoeff(terms[i++].data(), static_cast<T>(c));
    return p;
}

// Widening to long double loses nothing, so the returned list can be compared exactly with
// literals that T represents exactly.
template <class T>
std::vector<long double> coeffsOf(const Polynomial<T>& p)
{
    std::vector<long double> out;
    for (const Exponents& e : tuples(p.getDimension(), p.getDegree())) out.push_back(p.getCoeff(e.data()));
    return out;
}

// The expanded sum of coefficient times monomial, in long double.
template <class T>
long double expanded(const Polynomial<T>& p, const Vector<T>& x)
{
    long double s = 0;
    for (const Exponents& e : tuples(p.getDimension(), p.getDegree())) {
        long double m = p.getCoeff(e.data());
        // A zero exponent gives a factor of 1 even at coordinate 0, because pow(0, 0) is 1.
        // Coordinates beyond the dimension are not read.
        for (int i = 0; i < p.getDimension(); ++i) m *= std::pow(static_cast<long double>(x[i]), e[i]);
        s += m;
    }
    return s;
}

template <class T>
std::string printed(const Polynomial<T>& p, const std::string& title)
{
    std::ostringstream out;
    p.print(title, out);
    return out.str();
}

// Decimal comma, to show that reports ignore the stream's locale.
struct CommaPoint : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    // The grouping string holds the number 3 as a character, meaning groups of three digits, so
    // 1234.5 is written as 1.234,5.
    std::string do_grouping() const override { return "\3"; }
    char do_thousands_sep() const override { return '.'; }
};

// The fixture holds nothing; it only gives the typed tests a type parameter.
template <class T>
class PolynomialTest : public ::testing::Test
{
};

using FloatingTypes = ::testing::Types<float, double, long double>;
// Every typed test of this suite is instantiated once per listed type, so its expectations have to
// hold in float as well as in long double.
TYPED_TEST_SUITE(PolynomialTest, FloatingTypes);

// ---------------------------------------------------------------------------
// Shape, term order and lookup

TYPED_TEST(PolynomialTest, TermsFollowDescendingLexicographicOrder)
{
    using T = TypeParam;
    // The shapes include degree 0 and a single variable, where the recursion is at its shortest.
    for (auto [dimension, degree] : {std::pair{1, 3}, std::pair{2, 2}, std::pair{3, 1}, std::pair{3, 4},
                                     std::pair{4, 3}, std::pair{5, 0}, std::pair{1, 0}, std::pair{6, 2}}) {
        SCOPED_TRACE(testing::Message() << "dimension " << dimension << " degree " << degree);
        const Polynomial<T> p(degree, dimension);
        EXPECT_EQ(p.getDimension(), dimension);
        EXPECT_EQ(p.getDegree(), degree);
        // The monomials of total degree at most g in d variables number C(d + g, d); dimension 3
        // and degree 4 give C(7, 3) = 35.
        EXPECT_EQ(p.numTerms(), binomial(dimension + degree, dimension));
        const std::vector<Exponents> terms = tuples(dimension, degree);
        ASSERT_EQ(static_cast<int>(terms.size()), p.numTerms());
        for (int i = 0; i < static_cast<int>(terms.size()); ++i) {
            // The position in the enumeration must equal the index from the array key, and the
            // text key built below, with its trailing comma, must give the same index.
            EXPECT_EQ(p.locate(terms[i].data()), i);
            std::string text;
            for (int e : terms[i]) text += std::to_string(e) + ",";
            EXPECT_EQ(p.locate(text), i) << text;
        }
    }
}

TYPED_TEST(PolynomialTest, LocateTextsOfTwoVariables)
{
    const Polynomial<TypeParam> p(2, 2);
    const int x1Squared[] = {2, 0}, x1x2[] = {1, 1}, constant[] = {0, 0};
    EXPECT_EQ(p.locate(x1Squared), 0);
    EXPECT_EQ(p.locate(x1x2), 1);
    EXPECT_EQ(p.locate(constant), 5);
    // Text keys are read leniently: empty fields are skipped, numbers beyond the dimension are
    // ignored, and blanks or trailing letters do no harm. The key "0,2,7" is read as (0,2), index
    // 3, while "x,0" ends at the constant term, index 5.
    const std::vector<std::pair<std::string, int>> cases = {
        {"1,1", 1}, {"1,,1", 1}, {",1,1,", 1}, {"0,2,7", 3}, {" 2, 0", 0}, {"0,1xyz", 4}, {"x,0", 5}, {"0,0", 5},
    };
    for (const auto& [text, index] : cases) EXPECT_EQ(p.locate(text), index) << text;
}

TYPED_TEST(PolynomialTest, CoefficientsAreReadAndWrittenByEitherKey)
{
    using T = TypeParam;
    // Each coefficient is written with one kind of key and read with the other, which shows that
    // both kinds reach the same slot.
    Polynomial<T> p(2, 3);
    const int key[] = {0, 1, 1};
    p.setCoeff(key, T(2.5));
    EXPECT_EQ(p.getCoeff("0,1,1"), T(2.5));
    p.setCoeff("1,0,0", T(-4));
    const int other[] = {1, 0, 0};
    EXPECT_EQ(p.getCoeff(other), T(-4));
    // Every other coefficient is still 0.
    int nonZero = 0;
    for (long double c : coeffsOf(p)) nonZero += c != 0;
    EXPECT_EQ(nonZero, 2);
}

TYPED_TEST(PolynomialTest, EmptyAndConstantShapes)
{
    using T = TypeParam;
    // Degree 0 in dimension 0 is the empty polynomial with no terms, whereas degree 0 in two
    // variables still has its constant term.
    const Polynomial<T> empty(0, 0);
    EXPECT_EQ(empty.numTerms(), 0);
    EXPECT_EQ(empty.getDegree(), 0);
    EXPECT_EQ(empty.getDimension(), 0);

    Polynomial<T> constant(0, 2);
    EXPECT_EQ(constant.numTerms(), 1);
    constant.setCoeff("0,0", T(-3.25));
    for (const Vector<T>& x : {vec<T>({0, 0}), vec<T>({1e3, -7}), vec<T>({0.5, 2, 99})})
        EXPECT_EQ(constant.eval(x), T(-3.25));
}

TYPED_TEST(PolynomialTest, ResetAndSettersZeroTheCoefficients)
{
    using T = TypeParam;
    Polynomial<T> p = withCoeffs<T>(2, 2, {1, 2, 3, 4, 5, 6});
    // Setting the degree it already has still clears the coefficients; there is no shortcut for an
    // unchanged shape.
    p.setDegree(2);
    EXPECT_EQ(coeffsOf(p), std::vector<long double>(6, 0));

    p.setCoeff("1,1", T(1));
    p.reset(2, 2);
    EXPECT_EQ(coeffsOf(p), std::vector<long double>(6, 0));

    p.setCoeff("1,1", T(1));
    // The degree is kept while the dimension changes, so the count becomes C(2 + 3, 3) = 10.
    p.setDimension(3);
    EXPECT_EQ(p.getDegree(), 2);
    EXPECT_EQ(p.numTerms(), 10);
    EXPECT_EQ(coeffsOf(p), std::vector<long double>(10, 0));

    p.setDegree(4);
    EXPECT_EQ(p.numTerms(), 35);
    const int x3[] = {0, 0, 4};
    // The last five of the 35 terms are the powers of x3 alone, from 4 down to 0, which puts x3^4
    // at index 30.
    EXPECT_EQ(p.locate(x3), 34 - 4);

    p.reset(1, 1);
    EXPECT_EQ(p.numTerms(), 2);
    EXPECT_EQ(coeffsOf(p), std::vector<long double>(2, 0));

    p.destroy();
    EXPECT_EQ(p.getDegree(), 0);
    EXPECT_EQ(p.getDimension(), 0);
    EXPECT_EQ(p.numTerms(), 0);
}

// ---------------------------------------------------------------------------
// Evaluation

// The example of two variables, with dyadic values so that every step is exact:
// 3 x1^2 - 2 x1 x2 + 0.5 x1 + 4 x2^2 - x2 + 7.
TYPED_TEST(PolynomialTest, EvaluatesTheHandExpandedForm)
{
    using T = TypeParam;
    const Polynomial<T> p = withCoeffs<T>(2, 2, {3, -2, 0.5, 4, -1, 7});
    // The reference is computed in long double and rounded to T only for the comparison. At (3,
    // -1.25) it is 27 + 7.5 + 1.5 + 6.25 + 1.25 + 7 = 50.5.
    auto hand = [](long double x1, long double x2) {
        return 3 * x1 * x1 - 2 * x1 * x2 + 0.5L * x1 + 4 * x2 * x2 - x2 + 7;
    };
    for (auto [x1, x2] : {std::pair{0.0L, 0.0L}, std::pair{1.0L, 0.0L}, std::pair{0.0L, 1.0L},
                          std::pair{-2.0L, 0.5L}, std::pair{3.0L, -1.25L}, std::pair{0.75L, 8.0L}}) {
        EXPECT_EQ(p.eval(vec<T>({x1, x2})), static_cast<T>(hand(x1, x2))) << x1 << " " << x2;
    }
    // Extra coordinates are ignored.
    EXPECT_EQ(p.eval(vec<T>({3, -1.25, 1e6})), static_cast<T>(hand(3, -1.25)));

    // One variable of degree 3, including a zero coefficient: 2 x^3 - x^2 + 5 at -1.5 is -6.75 -
    // 2.25 + 5 = -4.
    const Polynomial<T> cubic = withCoeffs<T>(3, 1, {2, -1, 0, 5});
    EXPECT_EQ(cubic.eval(vec<T>({-1.5})), static_cast<T>(2 * -3.375L - 2.25L + 5));
}

TYPED_TEST(PolynomialTest, EvaluatesManyVariablesLikeTheExpandedSum)
{
    using T = TypeParam;
    for (auto [dimension, degree] : {std::pair{3, 3}, std::pair{4, 2}, std::pair{2, 5}}) {
        Polynomial<T> p(degree, dimension);
        const std::vector<Exponents> terms = tuples(dimension, degree);
        // The sines give coefficients of varying size and sign, so a term taken from the wrong
        // slot changes the sum.
        for (std::size_t i = 0; i < terms.size(); ++i)
            p.setCoeff(terms[i].data(), static_cast<T>(std::sin(1.0 + 0.7 * static_cast<double>(i))));
        Vector<T> x(static_cast<unsigned int>(dimension));
        for (int trial = 0; trial < 5; ++trial) {
            for (int i = 0; i < dimension; ++i) x[i] = static_cast<T>(std::cos(0.3 * trial + 1.1 * i));
            const long double expected = expanded(p, x);
            // Coefficients and coordinates are at most 1 in magnitude, so each term is too, and
            // the allowed error can grow simply with the number of terms.
            EXPECT_NEAR(static_cast<long double>(p.eval(x)), expected,
                        64 * std::numeric_limits<T>::epsilon() * terms.size());
        }
    }
}

// ---------------------------------------------------------------------------
// Derivatives

TYPED_TEST(PolynomialTest, DerivativesOfTheTwoVariableExample)
{
    using T = TypeParam;
    const Polynomial<T> p = withCoeffs<T>(2, 2, {3, -2, 0.5, 4, -1, 7});
    const Polynomial<T> d1 = p.derivative(0);
    EXPECT_EQ(d1.getDegree(), 1);
    EXPECT_EQ(d1.getDimension(), 2);
    // The derivative by x1 is 6 x1 - 2 x2 + 0.5. The terms without x1 drop out and the shape
    // shrinks to degree 1, which has three terms.
    EXPECT_EQ(coeffsOf(d1), (std::vector<long double>{6, -2, 0.5}));
    const Polynomial<T> d2 = p.derivative(1);
    EXPECT_EQ(coeffsOf(d2), (std::vector<long double>{-2, 8, -1}));
    // d/dx2 = -2 x1 + 8 x2 - 1.
    EXPECT_EQ(d2.eval(vec<T>({1.5, -0.25})), T(-6));

    // The derivative of a constant keeps degree 0 and its dimension and holds a single 0, since
    // the degree cannot go below 0.
    const Polynomial<T> c = withCoeffs<T>(0, 3, {9});
    const Polynomial<T> dc = c.derivative(2);
    EXPECT_EQ(dc.getDegree(), 0);
    EXPECT_EQ(dc.getDimension(), 3);
    EXPECT_EQ(coeffsOf(dc), std::vector<long double>{0});
}

// Coefficient of e in d/dxk is (e_k + 1) times the coefficient of e + unit k.
TYPED_TEST(PolynomialTest, DerivativesFollowThePowerRule)
{
    using T = TypeParam;
    // Every degree here is at least 1, because the loop expects a derivative of degree - 1; the
    // constant case is covered by the test before this one.
    for (auto [dimension, degree] : {std::pair{3, 3}, std::pair{1, 4}, std::pair{4, 2}, std::pair{3, 1}}) {
        Polynomial<T> p(degree, dimension);
        const std::vector<Exponents> terms = tuples(dimension, degree);
        // The coefficients are 1, 2, 3 and so on, all different, so a coefficient moved to the
        // wrong term is noticed.
        for (std::size_t i = 0; i < terms.size(); ++i) p.setCoeff(terms[i].data(), static_cast<T>(i + 1));
        for (int k = 0; k < dimension; ++k) {
            SCOPED_TRACE(testing::Message() << "dimension " << dimension << " degree " << degree << " k " << k);
            const Polynomial<T> d = p.derivative(k);
            ASSERT_EQ(d.getDegree(), degree - 1);
            ASSERT_EQ(d.getDimension(), dimension);
            for (const Exponents& e : tuples(dimension, degree - 1)) {
                // For e = (1, 0, 0) and k = 0 the raised tuple is (2, 0, 0), and its coefficient
                // is multiplied by 2.
                Exponents raised = e;
                ++raised[k];
                EXPECT_EQ(d.getCoeff(e.data()), static_cast<T>((e[k] + 1) * p.getCoeff(raised.data())));
            }
        }
    }
}

TYPED_TEST(PolynomialTest, DerivativeIndexOutOfRange)
{
    using T = TypeParam;
    const std::string where = "Polynomial<T> Polynomial<T>::derivative(const int) const";
    const std::string what = "Index of derivation out of range";
    const Polynomial<T> p(2, 3);
    const Polynomial<T> empty(0, 0);
    // The valid indices run from 0 to dimension - 1, so 3 is the first one too large here, and the
    // empty polynomial has no valid index at all.
    for (auto [poly, k] : {std::pair{&p, -1}, std::pair{&p, 3}, std::pair{&p, 100}, std::pair{&empty, 0}})
        expectError<RangeError>([&] { poly->derivative(k); }, where, what);
}

// ---------------------------------------------------------------------------
// Copies and arithmetic

TYPED_TEST(PolynomialTest, CopiesAreIndependent)
{
    using T = TypeParam;
    Polynomial<T> p = withCoeffs<T>(2, 2, {3, -2, 0.5, 4, -1, 7});
    const Vector<T> x = vec<T>({-2, 0.5});
    const T value = p.eval(x);

    Polynomial<T> copy(p);
    EXPECT_EQ(copy.eval(x), value);
    // The target starts with another degree and dimension, so assignment has to replace the shape
    // along with the coefficients.
    Polynomial<T> assigned(1, 4);
    assigned = p;
    EXPECT_EQ(assigned.getDegree(), 2);
    EXPECT_EQ(assigned.getDimension(), 2);
    EXPECT_EQ(assigned.eval(x), value);
    // Alternate evaluations use separate work vectors.
    EXPECT_EQ(copy.eval(vec<T>({0, 0})), T(7));
    EXPECT_EQ(p.eval(x), value);

    // Changing the source afterwards must not reach either copy, so both still hold the constant
    // 7.
    p.setCoeff("0,0", T(0));
    EXPECT_EQ(copy.getCoeff("0,0"), T(7));
    EXPECT_EQ(assigned.getCoeff("0,0"), T(7));

    // Self-assignment must keep the coefficients; an assignment that cleared its target before
    // reading the source would lose them.
    assigned = assigned;
    EXPECT_EQ(coeffsOf(assigned), (std::vector<long double>{3, -2, 0.5, 4, -1, 7}));
}

TYPED_TEST(PolynomialTest, CoefficientArithmetic)
{
    using T = TypeParam;
    const Polynomial<T> a = withCoeffs<T>(1, 2, {1, 2, 3});
    const Polynomial<T> b = withCoeffs<T>(1, 2, {0.5, -2, 4});
    EXPECT_EQ(coeffsOf(a + b), (std::vector<long double>{1.5, 0, 7}));
    EXPECT_EQ(coeffsOf(a - b), (std::vector<long double>{0.5, 4, -1}));
    EXPECT_EQ(coeffsOf(a * T(-2)), (std::vector<long double>{-2, -4, -6}));
    EXPECT_EQ(coeffsOf(a / T(4)), (std::vector<long double>{0.25, 0.5, 0.75}));
    // Division per coefficient, not by a reciprocal: 3 / 3 is exactly 1.
    EXPECT_EQ(coeffsOf(a / T(3))[2], 1.0L);

    // Adding b and taking a away again returns exactly b with these values. Multiplying by 2 and
    // dividing by 8 then quarters it: 0.5, -2, 4 become 0.125, -0.5, 1.
    Polynomial<T> c = a;
    c += b;
    c -= a;
    EXPECT_EQ(coeffsOf(c), coeffsOf(b));
    c *= T(2);
    c /= T(8);
    EXPECT_EQ(coeffsOf(c), (std::vector<long double>{0.125, -0.5, 1}));
    // The operands are unchanged.
    EXPECT_EQ(coeffsOf(a), (std::vector<long double>{1, 2, 3}));
}

TYPED_TEST(PolynomialTest, ArithmeticNeedsEqualShapes)
{
    using T = TypeParam;
    using Op = std::function<void(Polynomial<T>&, const Polynomial<T>&)>;
    // Each operation is paired with the function text its error must carry. The binary operators
    // have to report their own names, not those of the compound forms.
    const std::vector<std::pair<std::string, Op>> ops = {
        {"void Polynomial<T>::operator+=(const Polynomial&)", [](Polynomial<T>& a, const Polynomial<T>& b) { a += b; }},
        {"void Polynomial<T>::operator-=(const Polynomial&)", [](Polynomial<T>& a, const Polynomial<T>& b) { a -= b; }},
        {"Polynomial<T> Polynomial<T>::operator+(const Polynomial&) const",
         [](Polynomial<T>& a, const Polynomial<T>& b) { a + b; }},
        {"Polynomial<T> Polynomial<T>::operator-(const Polynomial&) const",
         [](Polynomial<T>& a, const Polynomial<T>& b) { a - b; }},
    };
    struct Shape {
        int degree, dimension;
        const char* what;
    };
    // The last shape differs in both respects and must report the degree, which fixes the order of
    // the two checks.
    const std::vector<Shape> others = {{3, 2, "Degree mismatch"}, {2, 1, "Dimension mismatch"},
                                       {0, 5, "Degree mismatch"}};
    for (const auto& [where, op] : ops) {
        for (const Shape& s : others) {
            // A fresh left operand for each case lets the check after the error prove that a
            // refused operation changed none of the six coefficients.
            Polynomial<T> a = withCoeffs<T>(2, 2, {1, 1, 1, 1, 1, 1});
            const Polynomial<T> b(s.degree, s.dimension);
            expectError<SizeError>([&] { op(a, b); }, where, s.what);
            EXPECT_EQ(coeffsOf(a), std::vector<long double>(6, 1));
        }
    }
}

// ---------------------------------------------------------------------------
// Report

TYPED_TEST(PolynomialTest, PrintsTheReport)
{
    using T = TypeParam;
    // An empty title is replaced by the default one. Zero coefficients are printed too, and every
    // coefficient is followed by a blank, the last one included.
    const Polynomial<T> p = withCoeffs<T>(2, 1, {1, 0, -2.5});
    EXPECT_EQ(printed(p, ""),
              "Polynomial \n  Dimension 1\n  Degree    2\n  Terms     3\n  Coeffs    1 0 -2.5 \n");
    // The stream's default of six significant digits applies, which turns 1e6 into 1e+06 and
    // 123.4567 into 123.457.
    EXPECT_EQ(printed(withCoeffs<T>(1, 1, {1e6, 123.4567}), "Line"),
              "Line\n  Dimension 1\n  Degree    1\n  Terms     2\n  Coeffs    1e+06 123.457 \n");
    EXPECT_EQ(printed(Polynomial<T>(0, 0), "Empty"),
              "Empty\n  Dimension 0\n  Degree    0\n  Terms     0\n  Coeffs    \n");
}

TYPED_TEST(PolynomialTest, ReportUsesTheClassicLocale)
{
    using T = TypeParam;
    const Polynomial<T> p = withCoeffs<T>(1, 1, {1234.5, -0.25});
    std::ostringstream out;
    // The locale owns the facet and deletes it, so nothing here frees it.
    const std::locale comma(std::locale::classic(), new CommaPoint);
    out.imbue(comma);
    // The number written first proves that the comma locale is active on the stream, so the plain
    // 1234.5 in the report comes from the report itself.
    out << 1234.5 << ' ';
    p.print("", out);
    EXPECT_EQ(out.str(), "1.234,5 Polynomial \n  Dimension 1\n  Degree    1\n  Terms     2\n  Coeffs    1234.5 -0.25 \n");
    // The stream keeps its own locale afterwards.
    out.str("");
    out << 0.5;
    EXPECT_EQ(out.str(), "0,5");
}

TYPED_TEST(PolynomialTest, ReportFollowsTheStreamNumberFormat)
{
    using T = TypeParam;
    // The value 0.125 is exact in binary, so two significant digits are a tie, which goes to the
    // even digit and prints 0.12.
    const Polynomial<T> p = withCoeffs<T>(0, 1, {0.125});
    std::ostringstream out;
    out.precision(2);
    p.print("P", out);
    EXPECT_EQ(out.str(), "P\n  Dimension 1\n  Degree    0\n  Terms     1\n  Coeffs    0.12 \n");
}

}  // namespace

namespace {

TYPED_TEST(PolynomialTest, ShapesWithMoreTermsThanAnIntAreRefused)
{
    using T = TypeParam;
    const char* const what = "Number of terms exceeds the largest int";
    // C(65537, 2) = 2 147 516 416 and C(72, 36) lie past 2^31 - 1; so does C(2^31, 1).
    struct Shape
    {
        int degree, dimension;
    };
    // Swapping degree and dimension leaves the count unchanged, so large values are tried on
    // either side. In the last shape even the sum of degree and dimension does not fit an int.
    for (const Shape& shape : {Shape{65535, 2}, Shape{2, 65535}, Shape{36, 36}, Shape{INT_MAX, 1}, Shape{1, INT_MAX},
                               Shape{INT_MAX, INT_MAX}}) {
        expectError<SizeError>([&] { Polynomial<T>(shape.degree, shape.dimension); },
                               "void Polynomial<T>::reset(int,int)", what);
    }
    // A refused change leaves the polynomial as it was.
    Polynomial<T> p(2, 2);
    p.setCoeff("1,1", T(3));
    // In two variables degree 65535 gives 2 147 516 416 terms. The count has to be checked before
    // the old shape and coefficients are given up, or the reads below would fail.
    EXPECT_THROW(p.setDegree(65535), SizeError);
    EXPECT_THROW(p.setDimension(INT_MAX), SizeError);
    EXPECT_EQ(p.getDegree(), 2);
    EXPECT_EQ(p.getDimension(), 2);
    EXPECT_EQ(p.getCoeff("1,1"), T(3));
}

}  // namespace

}  // namespace polynomial_test
