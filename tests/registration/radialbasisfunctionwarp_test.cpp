/*
 * Checks the warp that interpolates vertex displacements with a kernel plus an affine part, using
 * the thin-plate splines of the plane and of space. Each test over both kernels takes fresh warps
 * with their point lists, fits source to target, then reads the coefficients or maps points. The
 * coefficient matrix has one row per coordinate; its columns are the weights of the n source
 * vertices, then the linear part, then the constant. An unfitted warp displaces nothing, and a
 * refused fit must leave the previous one in force.
 */
#include "registration/radialbasisfunctionwarp.h"

#include <cmath>
#include <limits>
#include <memory>

#include <gtest/gtest.h>

#include "linalg/vorlasquarematrix.h"
#include "registration/thinplatesplinewarp2d.h"
#include "registration/thinplatesplinewarp3d.h"
#include "tests/common/errors.h"
#include "tests/registration/warptesting.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace radialbasisfunctionwarp_test {

namespace {

// Compared with the location that the raised error reports, so it has to follow the signature of
// fit word for word.
const char* const kFit = "void RadialBasisFunctionWarp<T>::fit(const Shape<T>&, const Shape<T>&)";

// Source vertices, no four in one plane (3-D) and no three on one line (2-D), with
// targets that no affine map reaches.
const PointList kSource3 = {{0, 0, 0}, {2, 0, 0.5L}, {0, 3, 0},  {0.5L, 0, 1},
                            {1, 1, 2}, {2, 2, 0},    {-1, 1, 1}, {1.5L, -1, 1.5L}};
// Target k belongs to source k, so both lists need the same length and order. Some vertices, such
// as (2, 2, 0), stay in place while others move a little.
const PointList kTarget3 = {{0.1L, 0, 0},    {2, 0.4L, 0.5L}, {0, 3, 0.3L},  {0.5L, -0.2L, 1},
                            {1.2L, 1, 2.1L}, {2, 2, 0},       {-1, 1.3L, 1}, {1.5L, -1, 1.2L}};
const PointList kSource2 = {{0, 0}, {2, 0.5L}, {0, 3}, {1, 1.5L}, {2.5L, 2}, {-1, 1}, {1.5L, -1}};
const PointList kTarget2 = {{0.2L, 0}, {2, 0.1L}, {0, 3.4L}, {1.3L, 1.5L}, {2.5L, 2}, {-1.2L, 0.8L}, {1.5L, -1}};
// These points lie outside the bounding box of the plane sources, where the spline extrapolates.
const PointList kProbes2 = {{-4, 1}, {7, -3}, {0.25L, 9}, {12, 11}};

// Both kernels, each in its own dimension.
template <class T>
struct Case
{
    const char* name;
    // Owning the warp makes a case movable but not copyable, which is why the loops take cases by
    // reference.
    std::unique_ptr<RadialBasisFunctionWarp<T>> warp;
    int space;
    // The point lists are held by reference; those used here have static storage and outlive the
    // cases.
    const PointList& source;
    const PointList& target;
    const PointList& probes;
};

// Builds new warps on each call, so no fit is carried from one test into another.
template <class T>
std::vector<Case<T>> cases()
{
    std::vector<Case<T>> c;
    c.push_back({"3-D", std::make_unique<ThinPlateSplineWarp3D<T>>(), 3, kSource3, kTarget3, kProbes});
    c.push_back({"2-D", std::make_unique<ThinPlateSplineWarp2D<T>>(), 2, kSource2, kTarget2, kProbes2});
    return c;
}

template <class T>
long double splineTolerance()
{
    // Solving the linear system enlarges rounding errors, so float gets a fixed, wider bound and
    // the other types ten times the usual tolerance.
    return std::is_same_v<T, float> ? 2e-3L : tolerance<T>() * 10;
}

// The affine maps the spline must reproduce.
Rows affineMap(int space)
{
    if (space == 2) return {{1.1L, -0.3L}, {0.2L, 0.8L}};
    return {{1.2L, 0.3L, -0.1L}, {0.2L, 0.9L, 0.4L}, {-0.3L, 0.1L, 1.1L}};
}

Point shift(int space)
{
    return space == 2 ? Point{0.5L, -1} : Point{0.5L, -1, 2};
}

template <class T>
class RadialBasisFunctionWarpTest : public testing::Test
{
};

TYPED_TEST_SUITE(RadialBasisFunctionWarpTest, RealTypes);

TYPED_TEST(RadialBasisFunctionWarpTest, CarriesEverySourceVertexOntoItsTarget)
{
    using T = TypeParam;
    for (Case<T>& c : cases<T>()) {
        Vertices<T> source = listOf<T>(c.source, c.space);
        c.warp->fit(source, listOf<T>(c.target, c.space));
        EXPECT_EQ(c.warp->getCoefficients().getSize1(), c.space);
        // Eight sources in space give 8 + 3 + 1 = 12 columns, seven in the plane 7 + 2 + 1 = 10.
        EXPECT_EQ(c.warp->getCoefficients().getSize2(), static_cast<int>(c.source.size()) + c.space + 1);
        for (std::size_t k = 0; k < c.source.size(); ++k)
            expectPointNear(warped<T>(*c.warp, c.source[k]), c.target[k], splineTolerance<T>(), c.name);
        // The kernel centres are the warp's own: moving the fitted shape moves no centre.
        c.warp->apply(source);
        for (std::size_t k = 0; k < c.source.size(); ++k)
            expectPointNear(warped<T>(*c.warp, c.source[k]), c.target[k], splineTolerance<T>(), c.name);
        EXPECT_EQ(pointsIn(source).size(), c.source.size());
        for (std::size_t k = 0; k < c.source.size(); ++k)
            expectPointNear(pointsIn(source)[k], c.target[k], splineTolerance<T>(), c.name);
        for (const Point& p : c.probes) EXPECT_TRUE(c.warp->isValidAt(vectorAt<T>(p)));
        EXPECT_EQ(c.warp->jacobianErrors(source), 0);
    }
}

TYPED_TEST(RadialBasisFunctionWarpTest, IdenticalShapesGiveZeroCoefficients)
{
    using T = TypeParam;
    for (Case<T>& c : cases<T>()) {
        const Vertices<T> source = listOf<T>(c.source, c.space);
        // Zero displacements make the right-hand side of the system exactly zero, so the solution
        // is compared without tolerance.
        c.warp->fit(source, source);
        const Matrix<T>& a = c.warp->getCoefficients();
        for (int j = 0; j < a.getSize1(); ++j)
            for (int k = 0; k < a.getSize2(); ++k) EXPECT_EQ(a[j][k], T(0)) << c.name;
        for (const Point& p : c.probes) EXPECT_EQ(warped<T>(*c.warp, p), pointOf(vectorAt<T>(p))) << c.name;
    }
}

TYPED_TEST(RadialBasisFunctionWarpTest, AffineTargetGivesZeroWeightsAndTheMapEverywhere)
{
    using T = TypeParam;
    for (Case<T>& c : cases<T>()) {
        const Rows M = affineMap(c.space);
        const Point t = shift(c.space);
        // The affine part alone can meet these targets, so the kernel weights have nothing left to
        // do and must vanish.
        c.warp->fit(listOf<T>(c.source, c.space), listOf<T>(mapped(M, t, c.source), c.space));
        const Matrix<T>& a = c.warp->getCoefficients();
        const int n = static_cast<int>(c.source.size());
        for (int j = 0; j < c.space; ++j) {
            for (int k = 0; k < n; ++k) EXPECT_NEAR(double(a[j][k]), 0.0, double(splineTolerance<T>())) << c.name;
            // The coefficients describe the displacement, not the position, so the identity is
            // taken off: 1.2 on the diagonal is stored as 0.2, while 0.3 beside it stays 0.3.
            for (int k = 0; k < c.space; ++k)
                EXPECT_NEAR(double(a[j][n + k]), double(M[j][k] - (j == k ? 1 : 0)), double(splineTolerance<T>()));
            EXPECT_NEAR(double(a[j][n + c.space]), double(t[j]), double(splineTolerance<T>()));
        }
        // Far from the sources small coefficient errors are multiplied by large distances and
        // kernel values, hence the wider bound.
        for (const Point& p : c.probes)
            expectPointNear(warped<T>(*c.warp, p), affine(M, p, t), splineTolerance<T>() * 10, c.name);
    }
}

TYPED_TEST(RadialBasisFunctionWarpTest, RefusedFitsKeepTheEarlierOne)
{
    using T = TypeParam;
    for (Case<T>& c : cases<T>()) {
        const Vertices<T> source = listOf<T>(c.source, c.space), target = listOf<T>(c.target, c.space);
        const Vector<T> probe = vectorAt<T>(c.probes[0]);
        // Before any fit the warp already knows its dimension and returns a zero displacement of
        // that size.
        EXPECT_EQ(c.warp->eval(probe).getSize(), c.space);
        EXPECT_EQ(pointOf(c.warp->eval(probe)), Point(static_cast<std::size_t>(c.space), 0.0L)) << c.name;
        c.warp->fit(source, target);
        const Point before = pointOf(c.warp->eval(probe));

        // Repeating a source vertex gives the system two equal rows. Its two targets differ, so no
        // map could satisfy both.
        PointList twice = c.source;
        twice.push_back(c.source[2]);
        PointList twiceTarget = c.target;
        twiceTarget.push_back(c.target[1]);
        expectError<MathError>([&] { c.warp->fit(listOf<T>(twice, c.space), listOf<T>(twiceTarget, c.space)); },
                               "int SquareMatrix<T>::luDecomp(...)", "This matrix is singular");
        const Vertices<T> empty(c.space, 0, 0, 0), shortTarget = listOf<T>({c.target.begin(), c.target.end() - 1}, c.space);
        expectError<SizeError>([&] { c.warp->fit(empty, target); }, kFit, "The source shape contains no vertex");
        expectError<SizeError>([&] { c.warp->fit(source, shortTarget); }, kFit,
                               "The target shape has fewer vertices than the source");
        // Dropping the last coordinate keeps the number of vertices, so the count check passes and
        // the mismatch surfaces when source and target vertices are subtracted.
        PointList other;
        for (const Point& p : c.target) other.push_back(Point(p.begin(), p.end() - 1));
        expectError<SizeError>([&] { c.warp->fit(source, listOf<T>(other, c.space - 1)); },
                               "Vector<T> Vector<T>::operator-(const Vector&) const", "Incompatible vector dimensions");
        EXPECT_EQ(pointOf(c.warp->eval(probe)), before) << c.name;
    }
}

TYPED_TEST(RadialBasisFunctionWarpTest, KernelValues)
{
    using T = TypeParam;
    ThinPlateSplineWarp3D<T> tps3;
    // The kernel in space is the distance itself: the difference (3, 4, 0) has length 5.
    EXPECT_NEAR(double(tps3.rbf(vectorAt<T>({1, 2, 3}), vectorAt<T>({4, 6, 3}))), 5.0, double(tolerance<T>()));
    EXPECT_EQ(tps3.rbf(vectorAt<T>({1, 2, 3}), vectorAt<T>({1, 2, 3})), T(0));

    ThinPlateSplineWarp2D<T> tps2;
    const T eps = Vector<T>::epsilon();
    const Vector<T> origin = vectorAt<T>({0, 0});
    auto along = [](T x) {
        Vector<T> v(2);
        v[0] = x;
        v[1] = 0;
        return v;
    };
    // s = 3^2 + 4^2 = 25.
    EXPECT_NEAR(double(tps2.rbf(vectorAt<T>({1, 2}), vectorAt<T>({4, 6}))), 25 * std::log(25.0), 1e3 * double(tolerance<T>()));
    // Evaluated directly, 0 * log(0) would be NaN, so coinciding points need their own case.
    EXPECT_EQ(tps2.rbf(origin, origin), T(0));
    // The largest x with x^2 not above eps, and the next one.
    T below = std::sqrt(eps);
    while (below * below > eps) below = std::nextafter(below, T(0));
    while (std::nextafter(below, T(1)) * std::nextafter(below, T(1)) <= eps) below = std::nextafter(below, T(1));
    const T above = std::nextafter(below, T(1));
    EXPECT_EQ(tps2.rbf(origin, along(below)), T(0));
    EXPECT_EQ(tps2.rbf(origin, along(below / 2)), T(0));
    // Computed in T exactly as the squared distance along x, so that the kernel value can be
    // compared bit for bit.
    const T s = above * above;
    ASSERT_GT(s, eps);
    EXPECT_EQ(tps2.rbf(origin, along(above)), s * std::log(s));
    // Just above the threshold s is far below 1, so its logarithm is negative.
    EXPECT_LT(tps2.rbf(origin, along(above)), T(0));
    // Comparisons with NaN are false, so a kernel that takes the logarithm only for s > eps yields
    // 0 here.
    EXPECT_EQ(tps2.rbf(origin, along(std::numeric_limits<T>::quiet_NaN())), T(0));
}

// Coefficient [j][c] = sum_i B[i][c] r_ij for c < n and sum_c B[n + k][c] r_cj after,
// with B the explicit inverse of the system matrix.
TEST(RadialBasisFunctionWarpInverseTest, CoefficientsMatchTheExplicitInverse)
{
    for (Case<double>& c : cases<double>()) {
        const int n = static_cast<int>(c.source.size()), d = c.space, N = n + d + 1;
        SquareMatrix<double> A(static_cast<unsigned int>(N));
        // The zeros remain on the diagonal, where a vertex meets itself, and in the lower right
        // block of d + 1 rows and columns.
        A.setZeros(N);
        for (int i = 0; i < n; ++i) {
            const Vector<double> s = vectorAt<double>(c.source[static_cast<std::size_t>(i)]);
            for (int k = 0; k < n; ++k)
                if (k != i) A[i][k] = c.warp->rbf(s, vectorAt<double>(c.source[static_cast<std::size_t>(k)]));
            // Writes the border and its mirror image together, which keeps A symmetric. B is then
            // symmetric up to rounding, so the two index orders used below agree within the
            // tolerance.
            for (int j = 0; j < d; ++j) A[i][n + j] = A[n + j][i] = s[j];
            A[i][n + d] = A[n + d][i] = 1;
        }
        const SquareMatrix<double> B = A.inverse();
        // Displacement of vertex i in coordinate j. The last d + 1 entries of the right-hand side
        // are zero, so the sums below stop at n.
        auto r = [&](int i, int j) {
            return double(c.target[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] -
                          c.source[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)]);
        };
        c.warp->fit(listOf<double>(c.source, d), listOf<double>(c.target, d));
        const Matrix<double>& a = c.warp->getCoefficients();
        for (int j = 0; j < d; ++j)
            for (int col = 0; col < N; ++col) {
                double expected = 0;
                if (col < n)
                    for (int i = 0; i < n; ++i) expected += B[i][col] * r(i, j);
                else
                    for (int i = 0; i < n; ++i) expected += B[col][i] * r(i, j);
                // The bound is absolute for values up to 1 and relative above, so large
                // coefficients are not held to an unreachable precision.
                EXPECT_NEAR(a[j][col], expected, 1e-9 * std::max(1.0, std::fabs(expected))) << c.name << " " << j << "," << col;
            }
    }
}

} // namespace

}  // namespace radialbasisfunctionwarp_test
