/*
 * Checks the polynomial warp, which fits one displacement polynomial per coordinate to the offsets
 * between paired source and target vertices and adds it to a point. The degree is set before the
 * fit, which uses it; the tests then look at moved probe points and at validity, which holds where
 * identity plus the displacement's Jacobian keeps orientation. Further tests cover monomials
 * dropped for lack of independent points, refused fits that must leave the earlier warp in place,
 * and exact agreement with the polynomial library's own steps.
 */
#include "registration/polynomialwarp.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "tests/common/errors.h"
#include "tests/registration/warptesting.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace polynomialwarp_test {

namespace {

const char* const kFit = "void PolynomialWarp<T>::fit(const Shape<T>&, const Shape<T>&)";

// Five points not in one plane, and a sixth.
const PointList kFive = {{0, 0, 0}, {2, 0, 0}, {0, 3, 0}, {0, 0, 1}, {1, 1, 2}};
const PointList kSix = {{0, 0, 0}, {2, 0, 0}, {0, 3, 0}, {0, 0, 1}, {1, 1, 2}, {-1, 2, 0.5L}};
// A general affine map.
const Rows kM = {{1.2L, 0.3L, -0.1L}, {0.2L, 0.9L, 0.4L}, {-0.3L, 0.1L, 1.1L}};
const Point kT = {0.5L, -1, 2};

template <class T>
long double warpTolerance()
{
    return tolerance<T>() * 20;
}

template <class T>
class PolynomialWarpTest : public testing::Test
{
};

TYPED_TEST_SUITE(PolynomialWarpTest, RealTypes);

TYPED_TEST(PolynomialWarpTest, NewWarpMovesNothingAndIsValid)
{
    using T = TypeParam;
    PolynomialWarp<T> warp;
    EXPECT_EQ(warp.getDegree(), 1);
    EXPECT_EQ(warp.getTrace(), 0);
    warp.setTrace(3);
    EXPECT_EQ(warp.getTrace(), 3);
    for (const Point& p : kProbes) {
        // The expected point passes through T as well, so narrowing the probe's coordinates does
        // not upset the exact comparison.
        EXPECT_EQ(warped<T>(warp, p), pointOf(vectorAt<T>(p)));
        EXPECT_TRUE(warp.isValidAt(vectorAt<T>(p)));
    }
}

TYPED_TEST(PolynomialWarpTest, IdenticalShapesGiveZeroDisplacement)
{
    using T = TypeParam;
    const Vertices<T> source = listOf<T>(kSix);
    for (int degree : {0, 1, 2}) {
        PolynomialWarp<T> warp;
        warp.setDegree(degree);
        // At degree 2 six points cannot carry ten monomials and fit writes a warning; capturing
        // stderr keeps it out of the test output.
        stderrOf([&] { warp.fit(source, source); });
        for (const Point& p : kProbes) {
            EXPECT_EQ(warped<T>(warp, p), pointOf(vectorAt<T>(p))) << "degree " << degree;
            EXPECT_TRUE(warp.isValidAt(vectorAt<T>(p)));
        }
    }
}

TYPED_TEST(PolynomialWarpTest, DegreeZeroMovesByTheMeanDisplacement)
{
    using T = TypeParam;
    const PointList target = {{1, 0, 0}, {3, 1, 0}, {0, 4, 2}, {2, 0, 1}, {1, 2, 2}};
    // Mean of t - s: ((7, 7, 5) - (3, 4, 3)) / 5.
    const Point mean = {0.8L, 0.6L, 0.4L};
    PolynomialWarp<T> warp;
    // Only the constant monomial is left, and its least-squares coefficient is the mean.
    warp.setDegree(0);
    warp.fit(listOf<T>(kFive), listOf<T>(target));
    for (const Point& p : kProbes)
        expectPointNear(warped<T>(warp, p), {p[0] + mean[0], p[1] + mean[1], p[2] + mean[2]}, warpTolerance<T>());
}

TYPED_TEST(PolynomialWarpTest, DegreeOneReproducesAnAffineMapEverywhere)
{
    using T = TypeParam;
    PolynomialWarp<T> warp;
    // Five points not in one plane determine the four coefficients per coordinate, and the
    // displacement (M - I) p + t is itself of degree 1, so the result holds away from the source
    // points too.
    warp.fit(listOf<T>(kFive), listOf<T>(mapped(kM, kT, kFive)));
    for (const Point& p : kProbes) expectPointNear(warped<T>(warp, p), affine(kM, p, kT), warpTolerance<T>());
}

TYPED_TEST(PolynomialWarpTest, ValidWhereOrientationIsKept)
{
    using T = TypeParam;
    const Rows scale2 = {{2, 0, 0}, {0, 2, 0}, {0, 0, 2}};
    const Rows mirror = {{-1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    // Onto the plane x = 0: I + J is singular everywhere.
    const Rows flatten = {{0, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    // The fitted map equals the given one, so I + J has determinant 1, 8, -1 and 0 in turn; a
    // valid point needs it above zero.
    const struct
    {
        const char* name;
        Rows map;
        bool valid;
    } cases[] = {{"rotation", rotation3(2.5L, {1, 2, -1}), true},
                 {"scaling", scale2, true},
                 {"mirror", mirror, false},
                 {"flattening", flatten, false}};
    for (const auto& c : cases) {
        PolynomialWarp<T> warp;
        warp.fit(listOf<T>(kSix), listOf<T>(mapped(c.map, kT, kSix)));
        for (const Point& p : kProbes) EXPECT_EQ(warp.isValidAt(vectorAt<T>(p)), c.valid) << c.name;
        const Vertices<T> probes = listOf<T>(kProbes);
        // The 5 is the number of probes, each of which counts as an error when the map is invalid
        // everywhere, so it must follow kProbes.
        EXPECT_EQ(warp.jacobianErrors(probes), c.valid ? 0 : 5) << c.name;
    }
}

TYPED_TEST(PolynomialWarpTest, QuadraticFoldIsInvalidAtAndBeyondItsCrease)
{
    using T = TypeParam;
    // x -> x - x^2 / 2 has derivative 1 - x: orientation kept for x < 1 only.
    PointList grid, folded;
    // Three distinct values on each axis are enough to tell x^2 from x and 1, so all ten quadratic
    // monomials are determined.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k) {
                const long double x = i - 1, y = j, z = 0.5L * k;
                grid.push_back({x, y, z});
                folded.push_back({x - x * x / 2, y, z});
            }
    PolynomialWarp<T> warp;
    warp.setDegree(2);
    warp.fit(listOf<T>(grid), listOf<T>(folded));
    expectPointNear(warped<T>(warp, {3, 1, 1}), {-1.5L, 1, 1}, warpTolerance<T>());
    EXPECT_TRUE(warp.isValidAt(vectorAt<T>({0.5L, 2, 7})));
    EXPECT_TRUE(warp.isValidAt(vectorAt<T>({-5, 0, 0})));
    // The derivative 1 - x is 0 here and -0.5 at the next point; zero already counts as invalid.
    EXPECT_FALSE(warp.isValidAt(vectorAt<T>({1, 1, 1})));
    EXPECT_FALSE(warp.isValidAt(vectorAt<T>({1.5L, -3, 0})));
    // Comparisons with NaN are false, so a check for a determinant above zero rejects this point,
    // while one that only rejects values <= 0 would let it through.
    EXPECT_FALSE(warp.isValidAt(vectorAt<T>({std::numeric_limits<T>::quiet_NaN(), 0, 0})));
}

TYPED_TEST(PolynomialWarpTest, TooFewPointsForTheDegreeDiscardWithAWarning)
{
    using T = TypeParam;
    // Six points carry six of the ten quadratic monomials: the fit interpolates them.
    const PointList target = {{0.5L, 0, 0}, {2, 0.3L, 0}, {0, 3, -0.2L}, {0.1L, 0.2L, 1}, {1.4L, 1, 2}, {-1, 2.5L, 0}};
    PolynomialWarp<T> warp;
    warp.setDegree(2);
    // Degree 2 in three variables has 1 + 3 + 6 = 10 monomials; six points leave 10 - 6 = 4 to
    // discard.
    const std::string err = stderrOf([&] { warp.fit(listOf<T>(kSix), listOf<T>(target)); });
    EXPECT_NE(err.find("warning: 4 polynomial(s) discarded."), std::string::npos) << err;
    for (std::size_t k = 0; k < kSix.size(); ++k) expectPointNear(warped<T>(warp, kSix[k]), target[k], warpTolerance<T>());
}

TYPED_TEST(PolynomialWarpTest, PlanarSourceGivesADisplacementFreeOfThatCoordinate)
{
    using T = TypeParam;
    PointList plane, target;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j) {
            const long double x = i + 0.25L * j, y = j - 0.5L * i;
            plane.push_back({x, y, 5});
            // The displacements 0.1 x y, -0.2 x^2 and 0.3 y are of degree 2 at most in x and y
            // alone, so the six monomials left can match them exactly.
            target.push_back({x + 0.1L * x * y, y - 0.2L * x * x, 5 + 0.3L * y});
        }
    // On the source points z = 5, z^2 = 25, yz = 5 y and xz = 5 x, so these four add nothing to 1,
    // x and y.
    PolynomialWarp<T> warp;
    warp.setDegree(2);
    // z, z^2, yz and xz reduce to earlier members.
    const std::string err = stderrOf([&] { warp.fit(listOf<T>(plane), listOf<T>(target)); });
    EXPECT_NE(err.find("warning: 4 polynomial(s) discarded."), std::string::npos) << err;
    for (std::size_t k = 0; k < plane.size(); ++k) expectPointNear(warped<T>(warp, plane[k]), target[k], warpTolerance<T>());
    for (const Point& p : kProbes) {
        const Point a = warped<T>(warp, {p[0], p[1], 5}), b = warped<T>(warp, {p[0], p[1], p[2]});
        // Both points share x and y, so taking off each one's own z leaves just the two
        // displacements to compare.
        expectPointNear({a[0], a[1], a[2] - 5}, {b[0], b[1], b[2] - p[2]}, warpTolerance<T>() * 10);
    }
}

TYPED_TEST(PolynomialWarpTest, RefusedFitsKeepTheEarlierOne)
{
    using T = TypeParam;
    PolynomialWarp<T> warp;
    warp.fit(listOf<T>(kFive), listOf<T>(mapped(kM, kT, kFive)));
    const Point before = warped<T>(warp, kProbes[0]);
    const Vertices<T> five = listOf<T>(kFive), empty(3, 0, 0, 0), four = listOf<T>({kFive.begin(), kFive.begin() + 4});
    const Vertices<T> planar = listOf<T>({{0, 0}, {1, 0}, {0, 1}, {1, 1}, {2, 2}}, 2);
    expectError<SizeError>([&] { warp.fit(empty, five); }, kFit, "The source shape contains no vertex");
    expectError<SizeError>([&] { warp.fit(five, four); }, kFit, "The target shape has fewer vertices than the source");
    expectError<SizeError>([&] { warp.fit(five, planar); }, "Vector<T> Vector<T>::operator-(const Vector&) const",
                           "Incompatible vector dimensions");
    // The setter stores a negative degree as it is; the refusal comes from fit.
    warp.setDegree(-1);
    EXPECT_EQ(warp.getDegree(), -1);
    expectError<ValueError>([&] { warp.fit(five, five); }, kFit, "The degree of the warp is negative");
    // Moving a point depends on the last successful fit, not on the degree set since.
    EXPECT_EQ(warped<T>(warp, kProbes[0]), before);
}

} // namespace

namespace {

// The warp's displacements are those of the polynomial library's own least-squares
// steps, to the last bit.
TYPED_TEST(PolynomialWarpTest, MatchesThePolynomialLeastSquaresExactly)
{
    using T = TypeParam;
    PointList source, target;
    for (int k = 0; k < 40; ++k) {
        const long double x = std::sin(1.3L * k), y = std::cos(0.7L * k) * 2, z = 0.1L * k;
        source.push_back({x, y, z});
        // The sine is not a polynomial, so neither degree fits exactly and the least-squares
        // solution itself is compared.
        target.push_back({x + 0.2L * y * z, y - 0.1L * x * x * x, z + 0.3L * std::sin(x)});
    }
    for (int degree : {1, 3}) {
        PolynomialWarp<T> warp;
        warp.setDegree(degree);
        warp.fit(listOf<T>(source), listOf<T>(target));

        std::vector<Vector<T>> points;
        for (const Point& p : source) points.push_back(vectorAt<T>(p));
        std::vector<Polynomial<T>> basis, orthogonal;
        // The order matters: the basis is first made orthogonal over the source points, and each
        // coordinate is then approximated in that orthogonal set.
        Polynomial<T>::buildBasis(degree, 3, basis);
        Polynomial<T>::gramSchmidt(basis, points, orthogonal);
        std::vector<Polynomial<T>> d(3, Polynomial<T>(0, 0));
        for (int i = 0; i < 3; ++i) {
            Vector<T> v(static_cast<unsigned int>(source.size()));
            // Both coordinates are narrowed to T before the subtraction, as the fit receives them;
            // subtracting in long double first could round differently.
            for (std::size_t k = 0; k < source.size(); ++k)
                v[static_cast<int>(k)] = static_cast<T>(target[k][static_cast<std::size_t>(i)]) -
                                         static_cast<T>(source[k][static_cast<std::size_t>(i)]);
            d[static_cast<std::size_t>(i)].approximate(orthogonal, points, v);
        }
        for (const Point& p : kProbes) {
            const Vector<T> x = vectorAt<T>(p);
            Vector<T> expected = x;
            for (int i = 0; i < 3; ++i) expected[i] += d[static_cast<std::size_t>(i)].eval(x);
            EXPECT_EQ(warped<T>(warp, p), pointOf(expected)) << "degree " << degree;
        }
    }
}

} // namespace

}  // namespace polynomialwarp_test
