/*
 * Checks least-squares fitting of polynomials to points with values, in float, double and long
 * double. A fit builds the monomial basis of a shape, makes it orthogonal over the points,
 * projects the values on each basis polynomial and adds up the projections. The tests cover these
 * stages separately and together, through a form that takes a degree and one that takes a ready
 * basis. Basis order is the reverse of term order, constant first, so many expected indices are
 * mirrored. Tolerances are multiples of the type's rounding unit, and warnings are read back from
 * stderr.
 */
#include "numerics/polynomial.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <limits>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include "tests/common/errors.h"

#include "foundation/exception.h"
#include "linalg/vorlavector.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace polynomialfit_test {

namespace {

template <class T>
Vector<T> vec(std::initializer_list<long double> values)
{
    Vector<T> v(static_cast<unsigned int>(values.size()));
    int i = 0;
    for (long double x : values) v[i++] = static_cast<T>(x);
    return v;
}

// Inner lists may differ in length, which the failure tests use to build point sets of mixed
// dimension.
template <class T>
std::vector<Vector<T>> pointsOf(std::initializer_list<std::initializer_list<long double>> points)
{
    std::vector<Vector<T>> out;
    for (auto p : points) out.push_back(vec<T>(p));
    return out;
}

// Each number becomes a point with one coordinate, as a polynomial in one variable expects.
template <class T>
std::vector<Vector<T>> line(std::initializer_list<long double> xs)
{
    std::vector<Vector<T>> out;
    for (long double x : xs) out.push_back(vec<T>({x}));
    return out;
}

// Grid of k^dimension points spread over [-1, 1] in every coordinate.
template <class T>
std::vector<Vector<T>> grid(int dimension, int k)
{
    std::vector<Vector<T>> out;
    int total = 1;
    for (int i = 0; i < dimension; ++i) total *= k;
    // The digits of n in base k choose the coordinates, the first one changing fastest. With k = 4
    // and two dimensions, n = 6 has digits 2 and 1, giving the point (1/3, -1/3).
    for (int n = 0; n < total; ++n) {
        Vector<T> x(static_cast<unsigned int>(dimension));
        int rest = n;
        for (int i = 0; i < dimension; ++i) {
            // The spacing divides by k - 1, so k must be at least 2.
            x[i] = static_cast<T>(-1.0L + 2.0L * (rest % k) / (k - 1));
            rest /= k;
        }
        out.push_back(x);
    }
    return out;
}

// Values come out in the order of the points, because a fit pairs point and value by index.
template <class T>
Vector<T> valuesAt(const Polynomial<T>& p, const std::vector<Vector<T>>& points)
{
    Vector<T> v(static_cast<unsigned int>(points.size()));
    for (std::size_t k = 0; k < points.size(); ++k) v[static_cast<int>(k)] = p.eval(points[k]);
    return v;
}

template <class T>
std::vector<long double> coeffsOf(const Polynomial<T>& p)
{
    std::vector<long double> out;
    // Exponent tuples in term order, enumerated through the text keys.
    std::function<void(int, int, std::string)> walk = [&](int i, int left, std::string key) {
        if (i == p.getDimension()) {
            out.push_back(p.getCoeff(key));
            return;
        }
        // Counting the exponent down yields descending lexicographic order; for one variable of
        // degree 2 the keys are "2,", "1," and "0,".
        for (int e = left; e >= 0; --e) walk(i + 1, left - e, key + std::to_string(e) + ",");
    };
    walk(0, p.getDegree(), "");
    return out;
}

// Flushing before the capture keeps earlier buffered text out of the result, and flushing after
// the call gets the last of the output in.
std::string stderrOf(const std::function<void()>& f)
{
    std::fflush(stderr);
    testing::internal::CaptureStderr();
    f();
    std::fflush(stderr);
    return testing::internal::GetCapturedStderr();
}

// Tolerances written as multiples of this scale with the type, so one factor serves float and long
// double alike.
template <class T>
T eps()
{
    return std::numeric_limits<T>::epsilon();
}

// These texts must match the function names carried by the errors character for character.
const char* const gramSchmidtWhere = "void Polynomial<T>::gramSchmidt(...)";
const char* const approximateWhere =
    "void Polynomial<T>::approximate(const vector<Polynomial>&,const vector<Vector<T> >&,const Vector<T>&)";

template <class T>
class PolynomialFit : public ::testing::Test
{
};

using FloatingTypes = ::testing::Types<float, double, long double>;
// The expected numbers below have to hold in all three types, as each test runs once per type.
TYPED_TEST_SUITE(PolynomialFit, FloatingTypes);

// The tolerance printed with the warnings: 1e-6, 1e-15 and 1e-18 per polynomial.
template <class T>
std::string epsilonText(int m)
{
    // The printed tolerance grows with the number of basis polynomials: three of them in double
    // give "epsilon = 3e-15".
    const char* exponent = std::is_same_v<T, float> ? "e-06" : std::is_same_v<T, double> ? "e-15" : "e-18";
    return "epsilon = " + std::to_string(m) + exponent;
}

// ---------------------------------------------------------------------------
// Inner products and bases

TYPED_TEST(PolynomialFit, InnerProductsAreSumsOverThePoints)
{
    using T = TypeParam;
    // Here p is x + 1 and q is x, so at the points 0, 1, 2 they take the values 1, 2, 3 and 0, 1,
    // 2.
    Polynomial<T> p(1, 1), q(1, 1);
    p.setCoeff("1", T(1));
    p.setCoeff("0", T(1));
    q.setCoeff("1", T(1));
    const std::vector<Vector<T>> xs = line<T>({0, 1, 2});
    EXPECT_EQ(p.innerProduct(q, xs), T(8));   // 0*1 + 1*2 + 2*3
    EXPECT_EQ(q.innerProduct(p, xs), T(8));
    EXPECT_EQ(p.innerProduct(p, xs), T(14));  // 1 + 4 + 9
    EXPECT_EQ(p.innerProduct(p, {}), T(0));
    EXPECT_EQ(p.innerProduct(q, {}), T(0));
}

TYPED_TEST(PolynomialFit, BasisListsTheMonomialsConstantFirst)
{
    using T = TypeParam;
    // The list starts with nine polynomials of another shape, so the call has to shrink it to six
    // and reshape every entry.
    std::vector<Polynomial<T>> basis(9, Polynomial<T>(3, 1));
    Polynomial<T>::buildBasis(2, 2, basis);
    ASSERT_EQ(basis.size(), 6u);
    const char* monomials[] = {"0,0", "0,1", "0,2", "1,0", "1,1", "2,0"};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(basis[i].getDegree(), 2);
        EXPECT_EQ(basis[i].getDimension(), 2);
        std::vector<long double> expected(6, 0);
        // Basis polynomial i is term 5 - i, because the basis begins with the constant and the
        // terms end with it.
        expected[5 - i] = 1;
        EXPECT_EQ(coeffsOf(basis[i]), expected);
        EXPECT_EQ(basis[i].getCoeff(monomials[i]), T(1));
    }

    // Starting from an empty list shows that the call also grows it, here to 1, x, x^2 and x^3.
    std::vector<Polynomial<T>> grown;
    Polynomial<T>::buildBasis(3, 1, grown);
    ASSERT_EQ(grown.size(), 4u);
    // x1^k at 2 is 2^k.
    for (int k = 0; k < 4; ++k) EXPECT_EQ(grown[k].eval(vec<T>({2})), T(1 << k));
}

TYPED_TEST(PolynomialFit, GramSchmidtGivesAnOrthogonalTriangularBasis)
{
    using T = TypeParam;
    for (auto [dimension, degree] : {std::pair{1, 3}, std::pair{2, 2}, std::pair{3, 2}}) {
        SCOPED_TRACE(testing::Message() << "dimension " << dimension << " degree " << degree);
        // Four points per axis are at least degree + 1 in every case, so the monomials are
        // independent on the grid and none is discarded.
        const std::vector<Vector<T>> points = grid<T>(dimension, 4);
        std::vector<Polynomial<T>> basis, q;
        Polynomial<T>::buildBasis(degree, dimension, basis);
        Polynomial<T>::gramSchmidt(basis, points, q);
        ASSERT_EQ(q.size(), basis.size());
        const int n = static_cast<int>(basis.size());
        for (int i = 0; i < n; ++i) {
            // Polynomial i is monomial i minus a combination of the earlier ones: its
            // own coefficient stays 1 and those of the later monomials stay 0.
            const std::vector<long double> c = coeffsOf(q[i]);
            // The mirrored order puts monomial i at term n - 1 - i, and the terms before that
            // index are the later monomials. Both checks are exact, since no rounding may touch
            // these coefficients.
            EXPECT_EQ(c[n - 1 - i], 1.0L);
            for (int t = 0; t < n - 1 - i; ++t) EXPECT_EQ(c[t], 0.0L);
            const T ii = q[i].innerProduct(q[i], points);
            // A clearly positive squared norm shows that no polynomial collapsed, and it keeps the
            // division below meaningful.
            EXPECT_GT(ii, T(0.1));
            for (int j = 0; j < i; ++j) {
                const T jj = q[j].innerProduct(q[j], points);
                // Dividing by both norms gives the cosine of the angle between the two, so the
                // bound does not depend on their lengths.
                EXPECT_NEAR(q[i].innerProduct(q[j], points) / std::sqrt(ii * jj), 0, 100 * eps<T>());
            }
        }
    }
}

// Points 0 and 1: x^2 - x vanishes at both, so one polynomial is discarded.
TYPED_TEST(PolynomialFit, RankDeficiencyDiscardsPolynomialsWithAWarning)
{
    using T = TypeParam;
    const std::vector<Vector<T>> points = line<T>({0, 1});
    std::vector<Polynomial<T>> basis, q;
    Polynomial<T>::buildBasis(2, 1, basis);
    const std::string err = stderrOf([&] { Polynomial<T>::gramSchmidt(basis, points, q); });
    EXPECT_EQ(err, "Polynomial<T>::gramSchmidt(...): warning: 1 polynomial(s) discarded.\n" + epsilonText<T>(3) + "\n");
    ASSERT_EQ(q.size(), 3u);
    // The discarded polynomial keeps its place in the result as x^2 - x, so the list still has one
    // entry per basis polynomial.
    EXPECT_EQ(coeffsOf(q[2]), (std::vector<long double>{1, -1, 0}));

    Polynomial<T> fit(0, 0);
    // The capture only keeps the expected warning out of the test output. The fit itself is the
    // line through (0, 3) and (1, -1.5), with slope -4.5 and intercept 3.
    stderrOf([&] { fit.approximate(points, vec<T>({3, -1.5}), 2); });
    EXPECT_EQ(fit.getDegree(), 2);
    EXPECT_EQ(fit.getDimension(), 1);
    const std::vector<long double> c = coeffsOf(fit);
    // The x^2 coefficient is exactly 0, because the discarded polynomial is the only one that
    // contains x^2.
    EXPECT_EQ(c[0], 0.0L);
    EXPECT_NEAR(c[1], -4.5L, 8 * eps<T>());
    EXPECT_NEAR(c[2], 3.0L, 8 * eps<T>());

    // A full-rank set warns about nothing.
    EXPECT_EQ(stderrOf([&] { Polynomial<T>::gramSchmidt(basis, line<T>({0, 1, 2}), q); }), "");
}

TYPED_TEST(PolynomialFit, EqualPointsLeaveTheMean)
{
    using T = TypeParam;
    // On four equal points every monomial is a constant, so after the first one the other five
    // reduce to zero.
    const std::vector<Vector<T>> points(4, vec<T>({0.5, -2}));
    Polynomial<T> fit(0, 0);
    const std::string err = stderrOf([&] { fit.approximate(points, vec<T>({1, 2, 4, 9}), 2); });
    EXPECT_EQ(err, "Polynomial<T>::gramSchmidt(...): warning: 5 polynomial(s) discarded.\n" + epsilonText<T>(6) + "\n");
    EXPECT_EQ(fit.getDimension(), 2);
    EXPECT_EQ(fit.numTerms(), 6);
    // Only the constant survives.
    const std::vector<long double> c = coeffsOf(fit);
    for (int t = 0; t < 5; ++t) EXPECT_EQ(c[t], 0.0L);
    // The constant is the mean of the values, (1 + 2 + 4 + 9) / 4 = 4, and it holds far from the
    // points as well.
    EXPECT_EQ(c[5], 4.0L);
    EXPECT_EQ(fit.eval(vec<T>({100, 100})), T(4));
}

// ---------------------------------------------------------------------------
// Fitting

TYPED_TEST(PolynomialFit, ReproducesALineThroughThreePoints)
{
    using T = TypeParam;
    // The fit starts as the empty polynomial and takes its degree from the argument and its
    // dimension from the points. The values lie on 2 x + 1.
    Polynomial<T> fit(0, 0);
    fit.approximate(line<T>({0, 1, 2}), vec<T>({1, 3, 5}), 1);
    EXPECT_EQ(fit.getDegree(), 1);
    EXPECT_EQ(fit.getDimension(), 1);
    const std::vector<long double> c = coeffsOf(fit);
    EXPECT_NEAR(c[0], 2.0L, 8 * eps<T>());
    EXPECT_NEAR(c[1], 1.0L, 8 * eps<T>());
}

// Values on a polynomial of the fitted degree come back as its coefficients. On
// these grids over [-1, 1] the monomial bases are well conditioned, so the error
// stays within a few hundred units of rounding.
TYPED_TEST(PolynomialFit, RecoversKnownPolynomials)
{
    using T = TypeParam;
    // The third number is the count of grid points per axis. It exceeds the degree each time, so
    // the data determine the polynomial completely.
    for (auto [dimension, degree, k] : {std::tuple{1, 4, 9}, std::tuple{2, 3, 5}, std::tuple{3, 2, 4}}) {
        SCOPED_TRACE(testing::Message() << "dimension " << dimension << " degree " << degree);
        std::vector<Polynomial<T>> monomials;
        Polynomial<T>::buildBasis(degree, dimension, monomials);
        Polynomial<T> truth(degree, dimension);
        // The true polynomial is summed from the monomials with cosine coefficients, so its values
        // involve every term.
        for (std::size_t i = 0; i < monomials.size(); ++i)
            truth += monomials[i] * static_cast<T>(std::cos(2.0 + 1.3 * static_cast<double>(i)));
        const std::vector<Vector<T>> points = grid<T>(dimension, k);

        Polynomial<T> fit(0, 0);
        // An empty capture also proves that no basis polynomial was discarded on these grids.
        EXPECT_EQ(stderrOf([&] { fit.approximate(points, valuesAt(truth, points), degree); }), "");
        ASSERT_EQ(fit.getDegree(), degree);
        ASSERT_EQ(fit.getDimension(), dimension);
        const std::vector<long double> got = coeffsOf(fit), want = coeffsOf(truth);
        for (std::size_t t = 0; t < want.size(); ++t) EXPECT_NEAR(got[t], want[t], 200 * eps<T>()) << t;
    }
}

// Data off the model: the fitted line is the regression line.
TYPED_TEST(PolynomialFit, FitsTheLeastSquaresLine)
{
    using T = TypeParam;
    // The values do not lie on a line, so the fit has to balance the errors instead of passing
    // through every point.
    const std::vector<long double> xs = {-1, -0.5, 0, 0.5, 1, 1.5};
    const std::vector<long double> ys = {2, 0.25, -1, 0.5, 3, 2};
    std::vector<Vector<T>> points;
    Vector<T> values(static_cast<unsigned int>(xs.size()));
    long double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (std::size_t i = 0; i < xs.size(); ++i) {
        points.push_back(vec<T>({xs[i]}));
        values[static_cast<int>(i)] = static_cast<T>(ys[i]);
        sx += xs[i];
        sy += ys[i];
        sxx += xs[i] * xs[i];
        sxy += xs[i] * ys[i];
    }
    const long double n = xs.size();
    // The normal equations of the regression line give 14.625 / 26.25, about 0.557, for the slope
    // and about 0.986 for the intercept. The denominator is not 0 because the x values differ.
    const long double slope = (n * sxy - sx * sy) / (n * sxx - sx * sx);
    const long double intercept = (sy - slope * sx) / n;

    Polynomial<T> fit(0, 0);
    fit.approximate(points, values, 1);
    const std::vector<long double> c = coeffsOf(fit);
    EXPECT_NEAR(c[0], slope, 32 * eps<T>());
    EXPECT_NEAR(c[1], intercept, 32 * eps<T>());
}

// The basis form lets several value sets share one orthogonalisation.
TYPED_TEST(PolynomialFit, BasisFormSharesOneOrthogonalBasis)
{
    using T = TypeParam;
    const std::vector<Vector<T>> points = pointsOf<T>({{0, 0}, {1, 0}, {0, 1}, {1, 1}, {2, 1}});
    std::vector<Polynomial<T>> basis, q;
    Polynomial<T>::buildBasis(1, 2, basis);
    Polynomial<T>::gramSchmidt(basis, points, q);
    // Both targets begin with unrelated shapes; the fit replaces them with the shape of the basis.
    Polynomial<T> u(5, 5), v(0, 0);
    // The orthogonal basis depends only on the points, so the same q serves both value sets
    // without being rebuilt.
    u.approximate(q, points, vec<T>({1, 3, 1, 3, 5}));   // 2 x1 + 1
    v.approximate(q, points, vec<T>({0, 0, -1, -1, -1}));  // -x2
    EXPECT_EQ(u.getDegree(), 1);
    EXPECT_EQ(u.getDimension(), 2);
    const std::vector<long double> cu = coeffsOf(u), cv = coeffsOf(v);
    // Term order for degree 1 in two variables is x1, x2, constant.
    const std::vector<long double> wu = {2, 0, 1}, wv = {0, -1, 0};
    for (int t = 0; t < 3; ++t) {
        EXPECT_NEAR(cu[t], wu[t], 16 * eps<T>());
        EXPECT_NEAR(cv[t], wv[t], 16 * eps<T>());
    }
}

// The projections are added from the last basis polynomial to the first: at the
// single point 0 each of h x + 1 adds h to the x coefficient, and h + h + 1 is
// exact where 1 + h + h rounds back to 1 (h is half a unit of rounding at 1).
TYPED_TEST(PolynomialFit, ProjectionsAreAddedLastFirst)
{
    using T = TypeParam;
    const T h = eps<T>() / 2;
    // This basis is deliberately not orthogonal. The basis form projects on each polynomial by
    // itself, and at the point 0 each has value 1, so every projection factor is 1.
    std::vector<Polynomial<T>> basis(3, Polynomial<T>(1, 1));
    const T slopes[] = {T(1), h, h};
    for (int i = 0; i < 3; ++i) {
        basis[i].setCoeff("1", slopes[i]);
        basis[i].setCoeff("0", T(1));
    }
    Polynomial<T> fit(0, 0);
    fit.approximate(basis, line<T>({0}), vec<T>({1}));
    // The slopes 1, h, h added from the back give h + h + 1, which is exactly one unit above 1.
    // Summing from the front would return 1 and fail here.
    EXPECT_EQ(fit.getCoeff("1"), T(1) + eps<T>());
    EXPECT_EQ(fit.getCoeff("0"), T(3));
}

// ---------------------------------------------------------------------------
// Failures

TYPED_TEST(PolynomialFit, GramSchmidtChecksBasisThenPoints)
{
    using T = TypeParam;
    using P = Polynomial<T>;
    // The second set mixes points of two and three coordinates; the third agrees within itself but
    // not with a basis in two variables.
    const std::vector<Vector<T>> good = pointsOf<T>({{0, 0}, {1, 2}});
    const std::vector<Vector<T>> ragged = pointsOf<T>({{0, 0}, {1, 2, 3}});
    const std::vector<Vector<T>> wide = pointsOf<T>({{0, 0, 0}, {1, 2, 3}});
    struct Case {
        std::vector<P> basis;
        const std::vector<Vector<T>>* points;
        const char* what;
    };
    // The first two cases combine a bad basis with bad points and must report the basis. The next
    // two show that polynomials are checked one after another, degree before dimension, so an
    // earlier polynomial's wrong dimension is reported before a later one's wrong degree.
    const std::vector<Case> cases = {
        {{P(1, 2), P(2, 2)}, &ragged, "Degree mismatch"},
        {{P(1, 2), P(1, 3)}, &ragged, "Dimension mismatch"},
        {{P(1, 2), P(1, 2), P(2, 3)}, &good, "Degree mismatch"},
        {{P(1, 2), P(1, 1), P(2, 2)}, &good, "Dimension mismatch"},
        {{P(1, 2), P(1, 2)}, &ragged, "Size mismatch"},
        {{P(1, 2), P(1, 2)}, &wide, "Dimension mismatch"},
    };
    for (const Case& c : cases) {
        std::vector<P> result;
        expectError<SizeError>([&] { P::gramSchmidt(c.basis, *c.points, result); }, gramSchmidtWhere, c.what);
    }
}

TYPED_TEST(PolynomialFit, ApproximateNeedsOneValuePerPoint)
{
    using T = TypeParam;
    const std::vector<Vector<T>> points = line<T>({0, 1});
    // Three values for two points must be refused by the degree form and by the basis form, with
    // the same text and function name.
    const Vector<T> three = vec<T>({1, 2, 3});
    Polynomial<T> fit(1, 1);
    expectError<SizeError>([&] { fit.approximate(points, three, 1); }, approximateWhere,
                           "Sizes of input vectors x and y differ.");
    std::vector<Polynomial<T>> basis;
    Polynomial<T>::buildBasis(1, 1, basis);
    expectError<SizeError>([&] { fit.approximate(basis, points, three); }, approximateWhere,
                           "Sizes of input vectors x and y differ.");
}

// The basis form adds the basis polynomials, last first, to a polynomial of the
// first one's shape.
TYPED_TEST(PolynomialFit, ApproximateReportsMixedBasesThroughAddition)
{
    using T = TypeParam;
    const std::vector<Vector<T>> points = line<T>({0, 1, 2});
    const Vector<T> values = vec<T>({1, 2, 3});
    // The first polynomial sets the shape of the sum, degree 1 in one variable, and each of the
    // other two differs from it in one respect.
    Polynomial<T> one(1, 1), square(2, 1), plane(1, 2);
    one.setCoeff("0", T(1));
    square.setCoeff("2", T(1));
    plane.setCoeff("0,0", T(1));
    Polynomial<T> fit(0, 0);
    // The basis form makes no shape check of its own, so the error carries the name of the
    // addition that failed.
    const std::string where = "void Polynomial<T>::operator+=(const Polynomial&)";
    expectError<SizeError>([&] { fit.approximate({one, square}, points, values); }, where, "Degree mismatch");
    expectError<SizeError>([&] { fit.approximate({one, plane}, points, values); }, where, "Dimension mismatch");
    // A polynomial that is zero at every point is skipped before any addition.
    Polynomial<T> vanishing(2, 1);
    fit.approximate({one, vanishing}, points, values);
    // Only the constant contributes, with the mean (1 + 2 + 3) / 3 = 2, and the result keeps the
    // first polynomial's degree of 1.
    EXPECT_EQ(coeffsOf(fit), (std::vector<long double>{0, 2}));
}

}  // namespace

}  // namespace polynomialfit_test
