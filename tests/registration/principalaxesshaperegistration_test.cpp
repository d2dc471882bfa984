/*
 * Checks that fitting a shape yields a proper rotation R and a translation t = -R c, with c the
 * centroid, which bring the shape to the origin with its widest spread along x. Some tests use
 * point lists whose scatter can be worked out by hand; others use seeded random clouds and check
 * properties of the moved shape. A fit comes first, then apply or orient uses the stored map. The
 * set test also counts fits through a namespace-level list, which it clears before use.
 */
#include "registration/principalaxesshaperegistration.h"

#include <cmath>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "geometry/constvertexiterator.h"
#include "geometry/shapeset.h"
#include "geometry/vertexstack.h"
#include "geometry/vertices.h"
#include "tests/common/errors.h"
#include "tests/geometry/shapes.h"
#include "tests/common/rigidtransforms.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace principalaxesshaperegistration_test {

namespace {

// The sizes of the shapes that reach the one-shape fit of a CountingRegistration
// (kept outside the object, which adds no data to its base).
std::vector<int> fittedSizes;

// Overrides the one-shape fit alone. Declaring that override hides the base's other overloads of
// the name, so the using declaration brings them back and fit(set) can still be called on this
// class.
template <class T>
class CountingRegistration : public PrincipalAxesShapeRegistration<T>
{
public:
    using PrincipalAxesShapeRegistration<T>::fit;
    void fit(const Shape<T>& shape) override
    {
        // Recorded before the base runs, so a fit that throws would be listed too. The qualified
        // call below avoids recursion and leaves the result that of the base.
        fittedSizes.push_back(shape.getSize());
        PrincipalAxesShapeRegistration<T>::fit(shape);
    }
};

// The factors keep the spreads apart: x lies within 3 of 4, y within 1.5 of -2 and z within 1 of
// 1, with variances of about 3, 0.42 and 0.23. Well separated variances give well defined axes in
// a fixed order.
template <class T>
Vertices<T> cloud(int n, unsigned seed)
{
    std::mt19937 g(seed);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    Vertices<T> list(3, 0, 0, 0);
    for (int i = 0; i < n; ++i)
        list.append(vectorOf<T>({4 + 3 * u(g), -2 + u(g) + 0.5 * u(g), 1 + 0.2 * u(g) + 0.8 * u(g)}));
    return list;
}

template <class T>
class PrincipalAxesShapeRegistrationTest : public testing::Test
{
};

TYPED_TEST_SUITE(PrincipalAxesShapeRegistrationTest, RealTypes);

TYPED_TEST(PrincipalAxesShapeRegistrationTest, OneVertexGivesTheIdentityAndMinusTheVertex)
{
    using T = TypeParam;
    PrincipalAxesShapeRegistration<T> pa;
    // One vertex has no scatter, so no direction is preferred and R is expected to be exactly the
    // identity. The coordinates are exact in binary, which allows exact comparison.
    pa.fit(pointsOf<T>(3, {{2, -3, 0.5L}}));
    EXPECT_EQ(rowsOf(pa.getRotationMatrix()), identityRows(3));
    EXPECT_EQ(pointOf(pa.getTranslationVector()), (Point{-2, 3, -0.5L}));
}

TYPED_TEST(PrincipalAxesShapeRegistrationTest, ADiagonalDecreasingScatterGivesTheIdentity)
{
    using T = TypeParam;
    PrincipalAxesShapeRegistration<T> pa;
    // Opposite pairs put the centroid at 0, and the sums of squares along x, y and z are 8, 2 and
    // 0.5. They already decrease, so nothing may be turned, not even by rounding.
    pa.fit(pointsOf<T>(3, {{2, 0, 0}, {-2, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 0.5L}, {0, 0, -0.5L}}));
    EXPECT_EQ(rowsOf(pa.getRotationMatrix()), identityRows(3));
    expectNear(pa.getTranslationVector(), {0, 0, 0}, 0);
}

// Scatter diag(1, 4): the sort exchanges the axes and negates the one moved later.
TYPED_TEST(PrincipalAxesShapeRegistrationTest, ASpreadAlongYIsTurnedOntoX)
{
    using T = TypeParam;
    const long double a = std::sqrt(0.5L), b = std::sqrt(2.0L);
    PrincipalAxesShapeRegistration<T> pa;
    pa.fit(pointsOf<T>(2, {{a, 0}, {-a, 0}, {0, b}, {0, -b}}));
    // A plain exchange of the axes would have determinant -1, a reflection. With one row negated
    // the determinant is 0 * 0 - 1 * (-1) = 1.
    expectNear(pa.getRotationMatrix(), {{0, 1}, {-1, 0}}, tolerance<T>());
    expectNear(pa.getTranslationVector(), {0, 0}, tolerance<T>());
    Vector<T> p = vectorOf<T>({0, 1});
    pa.apply(p);
    expectNear(p, {1, 0}, tolerance<T>());
    Vector<T> q = vectorOf<T>({1, 0});
    pa.apply(q);
    expectNear(q, {0, -1}, tolerance<T>());
}

TYPED_TEST(PrincipalAxesShapeRegistrationTest, TheFittedShapeEndsCentredOnItsAxes)
{
    using T = TypeParam;
    Vertices<T> shape = cloud<T>(200, 11);
    PrincipalAxesShapeRegistration<T> pa;
    pa.fit(shape);
    EXPECT_NEAR(double(det3(pa.getRotationMatrix())), 1.0, double(tolerance<T>()));
    // t = -R c.
    const Point c = pointOf(shape.cog());
    // The centroid c was read before apply moves the vertices in place; read afterwards it would
    // be near 0 and would check nothing.
    const Point Rc = affine(rowsOf(pa.getRotationMatrix()), c, {});
    expectNear(pa.getTranslationVector(), {-Rc[0], -Rc[1], -Rc[2]}, 10 * tolerance<T>());

    pa.apply(shape);
    expectNear(shape.cog(), {0, 0, 0}, 10 * tolerance<T>());
    const SquareMatrix<T> S = shape.inertia();
    // S[0][0] is the largest spread, so dividing by it makes the bound on the off-diagonal entries
    // relative to the size of the shape.
    const long double scale = static_cast<long double>(S[0][0]);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (i != j) {
                EXPECT_NEAR(double(S[i][j] / scale), 0.0, double(10 * tolerance<T>())) << i << "," << j;
            }
    EXPECT_GT(S[0][0], S[1][1]);
    EXPECT_GT(S[1][1], S[2][2]);
}

// A symmetric shape turned by 15 degrees about z is turned back by 15 degrees, not
// by 195; one turned by 100 degrees turns least by +80 degrees, and by -100 once
// oriented towards a neighbour aligned by -95: the map stays a rotation keeping the
// centroid at the origin.
TYPED_TEST(PrincipalAxesShapeRegistrationTest, TheFitTurnsLeastAndOrientsTowardsANeighbour)
{
    using T = TypeParam;
    const long double tol = tolerance<T>();
    const long double degree = std::acos(-1.0L) / 180;
    const Point z = {0, 0, 1};
    // Sums of squares of 18, 8 and 2 fix the order of the axes, but a half turn about any of them
    // maps the cross onto itself. The scatter therefore cannot tell a turn from the same turn plus
    // 180 degrees.
    const Vertices<T> cross =
        pointsOf<T>(3, {{3, 0, 0}, {-3, 0, 0}, {0, 2, 0}, {0, -2, 0}, {0, 0, 1}, {0, 0, -1}});
    auto turned = [&](long double degrees) {
        Vertices<T> v(3, 0, 0, 0);
        const Rows M = rotation3(degrees * degree, z);
        for (int k = 0; k < cross.getNumVertices(); ++k) {
            const Point q = affine(M, pointOf(cross[k]), {5, 1, -2});
            v.append(vectorOf<T>({q[0], q[1], q[2]}));
        }
        return v;
    };

    PrincipalAxesShapeRegistration<T> pa;
    pa.fit(turned(15));
    expectNear(pa.getRotationMatrix(), rotation3(-15 * degree, z), 10 * tol);

    Vertices<T> shape = turned(100);
    pa.fit(shape);
    // Both -100 and -100 + 180 = 80 degrees align the axes; 80 is the smaller turn.
    expectNear(pa.getRotationMatrix(), rotation3(80 * degree, z), 10 * tol);
    SquareMatrix<T> neighbour(3);
    // From -95 degrees, the candidate -100 is 5 degrees away and the candidate 80 is 175 away, so
    // orient must switch to -100.
    const Rows N = rotation3(-95 * degree, z);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) neighbour[i][j] = static_cast<T>(N[std::size_t(i)][std::size_t(j)]);
    pa.orient(neighbour);
    expectNear(pa.getRotationMatrix(), rotation3(-100 * degree, z), 10 * tol);
    EXPECT_NEAR(double(det3(pa.getRotationMatrix())), 1.0, double(tol));
    // With the turn undone, each vertex must return to its own place. Had R stayed at 80 degrees,
    // (3, 0, 0) would land on (-3, 0, 0); had t not followed R, the cross would be off centre.
    pa.apply(shape);
    for (int k = 0; k < cross.getNumVertices(); ++k) expectNear(shape[k], pointOf(cross[k]), 100 * tol);

    SquareMatrix<T> plane(2);
    plane.setIdentity();
    expectWhat<SizeError>([&] { pa.orient(plane); }, "The two matrices have distinct sizes");
    expectNear(pa.getRotationMatrix(), rotation3(-100 * degree, z), 10 * tol);
}

// The set's vertices with those of its shapes' attached shapes, as one vertex stack,
// reach the one-shape fit through the virtual table.
TYPED_TEST(PrincipalAxesShapeRegistrationTest, ASetFitsAsItsVertexStack)
{
    using T = TypeParam;
    Vertices<T> a = cloud<T>(7, 1);
    Vertices<T> b = cloud<T>(5, 2);
    Vertices<T> attached = pointsOf<T>(3, {{9, 9, 9}, {-9, 0, 1}});
    b.getExtensions().addShape(&attached, false);
    VertexStack<T> c;
    c.append(cloud<T>(4, 3));
    c.append(cloud<T>(6, 4));
    ShapeSet<T> set;
    set.addShape(&a, true);
    set.addShape(nullptr, false);
    set.addShape(&b, false);
    set.addShape(&c, true);

    // The results are compared exactly below, so the vertices are stacked in a fixed order, with
    // the attached ones right after b: adding the same coordinates in another order could round
    // differently.
    VertexStack<T> stack;
    stack.append(Vertices<T>(a));
    stack.append(Vertices<T>(b));
    stack.append(Vertices<T>(attached));
    stack.append(c);
    PrincipalAxesShapeRegistration<T> byStack;
    byStack.fit(stack);

    CountingRegistration<T> bySet;
    // The list outlives the test object, and this test runs once per scalar type, so entries of an
    // earlier run must go.
    fittedSizes.clear();
    bySet.fit(set);
    // One entry means one fit. Its size is 7 + 5 + 2 + 4 + 6 = 24, the null slot adding nothing.
    EXPECT_EQ(fittedSizes, std::vector<int>{24});
    EXPECT_EQ(rowsOf(bySet.getRotationMatrix()), rowsOf(byStack.getRotationMatrix()));
    EXPECT_EQ(pointOf(bySet.getTranslationVector()), pointOf(byStack.getTranslationVector()));
    // The attached list is declared after b and so is destroyed before it; detaching it first
    // leaves b with no address of a dead object.
    b.getExtensions().removeShape(&attached);
}

TYPED_TEST(PrincipalAxesShapeRegistrationTest, ThePairFitAndFailingFitsChangeNothing)
{
    using T = TypeParam;
    const Vertices<T> shape = cloud<T>(20, 5);
    PrincipalAxesShapeRegistration<T> pa;
    pa.fit(shape, shape);
    EXPECT_EQ(pa.getRotationMatrix().getSize1(), 0);
    EXPECT_EQ(pa.getTranslationVector().getSize(), 0);

    pa.fit(shape);
    const Rows R = rowsOf(pa.getRotationMatrix());
    const Point t = pointOf(pa.getTranslationVector());
    // These clouds differ from the fitted one, so a pair fit that stored anything would show in
    // the comparison with R and t at the end.
    pa.fit(cloud<T>(20, 6), cloud<T>(20, 7));
    expectError<SizeError>([&] { pa.fit(Vertices<T>(3, 0, 0, 0)); }, "Vector<T> Shape<T>::cog() const",
                           "This shape contains no vertex");
    ShapeSet<T> empty;
    expectError<SizeError>([&] { pa.fit(empty); }, "Vector<T> Shape<T>::cog() const", "This shape contains no vertex");
    EXPECT_EQ(rowsOf(pa.getRotationMatrix()), R);
    EXPECT_EQ(pointOf(pa.getTranslationVector()), t);
}

} // namespace

}  // namespace principalaxesshaperegistration_test
