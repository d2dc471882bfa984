/*
 * Checks a triangle's construction, normal, point containment, segment intersection and closest
 * point, mostly against hand-computed values. Small helpers build triangles and segments from
 * coordinate lists, and tables of cases feed the intersection and closest-point tests. Operations
 * that need a tolerance or a unit vector run on floating types only, and a last test checks that
 * int raises a TypeError for them. A brute-force search backs up the closest-point cases on a
 * triangle with no special alignment.
 */
#include "geometry/triangle.h"

#include <cmath>
#include <memory>

#include <gtest/gtest.h>

#include "foundation/exception.h"
#include "geometry/edge.h"
#include "tests/common/errors.h"
#include "tests/geometry/shapes.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace triangle_test {

namespace {

template <class T>
class TriangleTest : public testing::Test {};
TYPED_TEST_SUITE(TriangleTest, GeometryTypes);

// Separate from the suite above because its tests call operations that raise a TypeError for int.
template <class T>
class FloatingTriangleTest : public testing::Test {};
using FloatingTriangleTypes = testing::Types<float, double, long double>;
TYPED_TEST_SUITE(FloatingTriangleTest, FloatingTriangleTypes);

// The dimension is taken from the first list alone, so callers pass three lists of equal length.
template <class T>
Triangle<T> triangleOf(std::initializer_list<long double> a, std::initializer_list<long double> b,
                       std::initializer_list<long double> c)
{
    Triangle<T> t(static_cast<int>(a.size()));
    t.vertex(0) = vectorOf<T>(a);
    t.vertex(1) = vectorOf<T>(b);
    t.vertex(2) = vectorOf<T>(c);
    return t;
}

// Fixed at three dimensions, unlike triangleOf.
template <class T>
Edge<T> segmentOf(std::initializer_list<long double> a, std::initializer_list<long double> b)
{
    Edge<T> e(3);
    e.vertex(0) = vectorOf<T>(a);
    e.vertex(1) = vectorOf<T>(b);
    return e;
}

template <class T>
void expectNear(const Vector<T>& v, std::initializer_list<long double> expected, long double tolerance)
{
    // A fatal failure returns from this helper before the loop can read past the vector; the
    // calling test carries on.
    ASSERT_EQ(v.getSize(), static_cast<int>(expected.size()));
    int i = 0;
    for (long double x : expected) {
        EXPECT_NEAR(static_cast<long double>(v[i]), x, tolerance) << "coordinate " << i;
        ++i;
    }
}

}  // namespace

// A triangle built from existing points refers to their storage through its own index list, and so
// does its clone.
TYPED_TEST(TriangleTest, ConstructionSharesTheServer)
{
    using T = TypeParam;
    Triangle<T> empty;
    EXPECT_TRUE(empty.isClosed());
    EXPECT_EQ(empty.getNumVertices(), 0);
    EXPECT_EQ(empty.getShapeType(), 0);

    Triangle<T> own(3);
    EXPECT_TRUE(own.isClosed());
    EXPECT_EQ(own.getNumVertices(), 3);
    EXPECT_EQ(own.getServer()->getSize(), 3);

    Vertices<T> points = pointsOf<T>(3, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {5, 5, 5}});
    points.reverse();
    // After the reversal the index list is 3, 2, 1, 0, so positions 0, 2 and 3 resolve to slots 3,
    // 1 and 0.
    Triangle<T> shared(points, 0, 2, 3);
    EXPECT_EQ(shared.getServer(), points.getServer());
    EXPECT_EQ(shared.getIndex(0), 3);
    EXPECT_EQ(shared.getIndex(1), 1);
    EXPECT_EQ(shared.getIndex(2), 0);
    // Position 0 of the points is slot 3, the triangle's first vertex, so the write shows through
    // without any copying back.
    points[0][2] = 9;
    EXPECT_EQ(shared.vertex(0)[2], T(9));

    std::unique_ptr<Triangle<T>> clone(shared.clone());
    EXPECT_EQ(clone->getServer(), points.getServer());
    EXPECT_TRUE(clone->isClosed());
    EXPECT_EQ(clone->getIndex(2), 0);
}

TYPED_TEST(TriangleTest, NormalIsTheCrossProductOfTheEdges)
{
    using T = TypeParam;
    const Triangle<T> t = triangleOf<T>({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    EXPECT_EQ(t.normal(false), (vectorOf<T>({0, 0, 1})));
    // Swapping the first and last vertex reverses the orientation and with it the sign of the
    // normal.
    const Triangle<T> reversed = triangleOf<T>({0, 1, 0}, {1, 0, 0}, {0, 0, 0});
    EXPECT_EQ(reversed.normal(false), (vectorOf<T>({0, 0, -1})));
    // Twice the area long: legs 2 and 3.
    const Triangle<T> big = triangleOf<T>({1, 1, 1}, {1, 3, 1}, {1, 1, 4});
    // The edges from the first vertex are (0,2,0) and (0,0,3); their product is 6 long, for an
    // area of 3.
    EXPECT_EQ(big.normal(false), (vectorOf<T>({6, 0, 0})));

    // Two-dimensional vertices can be stored, but the cross product refuses them, and its own
    // error reaches the caller.
    expectError<SizeError>([] { triangleOf<T>({0, 0}, {1, 0}, {0, 1}).normal(false); },
                           "Vector vectorProduct(const Vector&) const", "At least one vector have a size different from 3");
}

TYPED_TEST(FloatingTriangleTest, UnitNormal)
{
    using T = TypeParam;
    const Triangle<T> big = triangleOf<T>({1, 1, 1}, {1, 3, 1}, {1, 1, 4});
    EXPECT_EQ(big.normal(true), (vectorOf<T>({1, 0, 0})));
    const Triangle<T> collinear = triangleOf<T>({0, 0, 0}, {1, 1, 1}, {2, 2, 2});
    // The cross product is zero here, and normalizing leaves it zero instead of dividing by its
    // length.
    EXPECT_EQ(collinear.normal(true), (vectorOf<T>({0, 0, 0})));
}

// A point must pass two tests: closeness to the plane, then position within the outline, whose
// corners count as inside.
TYPED_TEST(FloatingTriangleTest, Contains)
{
    using T = TypeParam;
    const Triangle<T> t = triangleOf<T>({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    EXPECT_TRUE(t.contains(vectorOf<T>({0.25, 0.25, 0})));
    EXPECT_FALSE(t.contains(vectorOf<T>({0.25, 0.25, 1e-3})));
    EXPECT_TRUE(t.contains(vectorOf<T>({1, 0, 0})));
    // In the plane but beyond the slanted edge, since 0.75 + 0.75 exceeds 1.
    EXPECT_FALSE(t.contains(vectorOf<T>({0.75, 0.75, 0})));
    // The tolerance is measured along the given normal: ten times longer, ten times stricter.
    const T off = Vector<T>::epsilon() / 4;
    // With a unit normal the measured offset is a quarter of epsilon and passes; with the normal
    // of length 10 below it is 2.5 times epsilon and fails.
    EXPECT_TRUE(t.contains(vectorOf<T>({0.25, 0.25, 0}) + vectorOf<T>({0, 0, 1}) * off, vectorOf<T>({0, 0, 1})));
    EXPECT_FALSE(t.contains(vectorOf<T>({0.25, 0.25, 0}) + vectorOf<T>({0, 0, 1}) * off, vectorOf<T>({0, 0, 10})));

    // Collinear vertices: every point passes the plane test, the planar test is on y and z.
    const Triangle<T> flat = triangleOf<T>({0, 0, 0}, {0, 1, 1}, {0, 2, 0});
    EXPECT_EQ(flat.normal(false), (vectorOf<T>({-2, 0, 0})));
    const Triangle<T> line = triangleOf<T>({0, 0, 0}, {1, 0, 0}, {2, 0, 0});
    // Seen in y and z the three vertices coincide at (0,0). The point at x = 5 falls there too and
    // passes, while the next one has y = 1 and fails.
    EXPECT_TRUE(line.contains(vectorOf<T>({5, 0, 0})));
    EXPECT_FALSE(line.contains(vectorOf<T>({5, 1, 0})));

    expectError<SizeError>([&] { t.contains(vectorOf<T>({0, 0})); }, "Vector<T> Vector<T>::operator-(const Vector&) const",
                           "Incompatible vector dimensions");
}

// Code 1 means a crossing through the interior, 2 a contact with an edge or vertex, and 0 neither.
// A segment lying in the plane gets 2 if it crosses the boundary and 0 if it stays inside.
TYPED_TEST(FloatingTriangleTest, IntersectionCodes)
{
    using T = TypeParam;
    const Triangle<T> t = triangleOf<T>({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    // The arrays behind these lists live as long as the table itself, so the loop can still read
    // them.
    struct Case {
        std::initializer_list<long double> a, b;
        int code;
    };
    const Case cases[] = {
        {{0.25, 0.25, 1}, {0.25, 0.25, -1}, 1},  // through the interior
        {{0.5, 0, 1}, {0.5, 0, -1}, 2},          // through the edge V0-V1
        {{0, 0, 1}, {0, 0, -1}, 2},              // through a vertex
        {{0.5, 0.5, 1}, {0.5, 0.5, -1}, 2},      // through the edge V1-V2
        {{2, 2, 1}, {2, 2, -1}, 0},              // beside it
        {{0.25, 0.25, 2}, {0.25, 0.25, 1}, 0},   // short of the plane
        {{-1, 0.1, 0}, {2, 0.1, 0}, 2},          // in the plane across the boundary
        {{0.1, 0.1, 0}, {0.2, 0.1, 0}, 0},       // in the plane, inside
    };
    for (const Case& c : cases) {
        Edge<T> s = segmentOf<T>(c.a, c.b);
        Vector<T> out;
        EXPECT_EQ(t.intersects(s, out), c.code) << "segment from " << *c.a.begin();
    }
    Edge<T> s = segmentOf<T>({0.25, 0.25, 1}, {0.25, 0.25, -1});
    Vector<T> out;
    // This overload takes a ready-made normal. The assertion is fatal because the point is
    // compared only if a crossing was found.
    ASSERT_EQ(t.intersects(s, out, t.normal(true)), 1);
    EXPECT_EQ(out, (vectorOf<T>({0.25, 0.25, 0})));
}

// Places the query point over the face and beyond the edges and corners, since the nearest feature
// differs from region to region. The obtuse triangles matter because a point beyond one edge or
// corner may still be nearest to the inside of another edge.
TYPED_TEST(FloatingTriangleTest, ClosestPointRegions)
{
    using T = TypeParam;
    // Rounding in float is far coarser than in the wider types, so it gets a looser bound.
    const long double tol = std::is_same_v<T, float> ? 1e-6L : 1e-12L;
    struct Case {
        std::initializer_list<long double> v0, v1, v2, p, expected;
    };
    // Example: (0.9, 0.3) exceeds x + y = 1 by 0.2, so the foot on the slanted edge is 0.1 less in
    // each coordinate, (0.8, 0.2). For the triangle obtuse at V1, (2, -0.2) projects onto V1-V2 at
    // 0.8 / 2 = 0.4 of its length, giving (1.4, 0.4).
    const Case cases[] = {
        {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0.25, 0.25, 5}, {0.25, 0.25, 0}},
        {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {-1, -1, 0}, {0, 0, 0}},
        {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0.5, 0.5, 0}},
        {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {2, -1, 0}, {1, 0, 0}},
        {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {2, -0.5, 0}, {1, 0, 0}},
        {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0.9, 0.3, 0}, {0.8, 0.2, 0}},
        {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {-1, 3, 0}, {0, 1, 0}},
        {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {-1, 0.5, 0}, {0, 0.5, 0}},
        {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0.5, -2, 0}, {0.5, 0, 0}},
        // Obtuse at V0: beyond V0, on the edge V0-V2.
        {{0, 0, 0}, {1, 0, 0}, {-1, 1, 0}, {-1, -0.5, 0}, {-0.25, 0.25, 0}},
        // Obtuse at V1.
        {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {2, -0.2, 0}, {1.4, 0.4, 0}},
        {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {4, -0.1, 0}, {2, 1, 0}},
        {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, -2, 0}, {1, 0, 0}},
        // Two-dimensional vertices work as well.
        {{0, 0}, {2, 0}, {0, 2}, {2, 2}, {1, 1}},
    };
    for (const Case& c : cases) {
        const Triangle<T> t = triangleOf<T>(c.v0, c.v1, c.v2);
        const Vector<T> p = vectorOf<T>(c.p);
        Vector<T> out;
        const T d = t.closestPoint(p, out);
        expectNear(out, c.expected, tol);
        // Ties the returned distance to the returned point, so the two cannot disagree unnoticed.
        EXPECT_NEAR(static_cast<long double>(d), static_cast<long double>(out.distance(p)), tol);
    }
    const Triangle<T> t = triangleOf<T>({0, 0, 0}, {1, 0, 0}, {2, 1, 0});
    Vector<T> out;
    // The closest point is (1.4, 0.4), so the offset is 0.6 in both x and y, and 0.36 + 0.36 =
    // 0.72.
    EXPECT_NEAR(static_cast<long double>(t.closestPoint(vectorOf<T>({2, -0.2, 0}), out)), std::sqrt(0.72L), tol);
}

TYPED_TEST(FloatingTriangleTest, ClosestPointMatchesDenseSampling)
{
    using T = TypeParam;
    // Brute force over a fine barycentric grid, for points all around a scalene triangle.
    const Triangle<T> t = triangleOf<T>({0.1, -0.3, 0.2}, {1.7, 0.4, -0.5}, {-0.6, 1.2, 0.9});
    const int steps = 200;
    for (int q = 0; q < 40; ++q) {
        // Sines and cosines scatter the points within 2 of the origin on each axis, identically on
        // every run.
        const Vector<T> p = vectorOf<T>({std::sin(q * 1.3L) * 2, std::cos(q * 0.7L) * 2, std::sin(q * 2.9L) * 2});
        Vector<T> out;
        const long double d = static_cast<long double>(t.closestPoint(p, out));
        long double best = 1e30L;
        for (int i = 0; i <= steps; ++i)
            for (int j = 0; i + j <= steps; ++j) {
                // Keeping i + j within steps keeps s + u at most 1, so each sample lies on the
                // triangle, borders included.
                const long double s = i / static_cast<long double>(steps), u = j / static_cast<long double>(steps);
                long double sum = 0;
                for (int k = 0; k < 3; ++k) {
                    const long double x = t.vertex(0)[k] + s * (t.vertex(1)[k] - t.vertex(0)[k]) +
                                          u * (t.vertex(2)[k] - t.vertex(0)[k]) - p[k];
                    sum += x * x;
                }
                best = std::min(best, std::sqrt(sum));
            }
        // No sample can be nearer than the true closest point, so the result may exceed the best
        // sample only by rounding.
        EXPECT_LE(d, best + 1e-5L);
        // The best sample can be slightly too far because of the grid spacing, about 0.01 per step
        // along the edges from V0, so this side needs the wider margin.
        EXPECT_GE(d, best - 2e-2L);
    }
}

// Without area there is no plane to project onto, so the answer has to come from the longest edge,
// or from the single point when that edge has no length either.
TYPED_TEST(FloatingTriangleTest, ClosestPointOfATriangleWithoutArea)
{
    using T = TypeParam;
    // Collinear: the longest edge is V2-V0, from (2,0,0) to (-1,0,0).
    const Triangle<T> line = triangleOf<T>({-1, 0, 0}, {1, 0, 0}, {2, 0, 0});
    Vector<T> out;
    EXPECT_EQ(line.closestPoint(vectorOf<T>({1.5, 3, 0}), out), T(3));
    EXPECT_EQ(out, (vectorOf<T>({1.5, 0, 0})));
    // The projection falls beyond the end at x = -1, so the result is held at that vertex, 2 away.
    EXPECT_EQ(line.closestPoint(vectorOf<T>({-3, 0, 0}), out), T(2));
    EXPECT_EQ(out, (vectorOf<T>({-1, 0, 0})));
    // One point thrice.
    const Triangle<T> point = triangleOf<T>({1, 1, 1}, {1, 1, 1}, {1, 1, 1});
    EXPECT_EQ(point.closestPoint(vectorOf<T>({1, 1, 4}), out), T(3));
    EXPECT_EQ(out, (vectorOf<T>({1, 1, 1})));
}

// The plain normal needs only integer products and works. The other calls raise a TypeError whose
// origin names the function that refused: contains fails in epsilon and the unit normal in
// normalize, while closestPoint reports itself.
TEST(TriangleIntTest, RefusesWhatNeedsATolerance)
{
    const Triangle<int> t = triangleOf<int>({0, 0, 0}, {2, 0, 0}, {0, 2, 0});
    EXPECT_EQ(t.normal(false), (vectorOf<int>({0, 0, 4})));
    const char* what = "Method not available for type 'int'";
    Vector<int> out;
    expectError<TypeError>([&] { t.closestPoint(vectorOf<int>({0, 0, 0}), out); },
                           "int Triangle<int>::closestPoint(...) const", what);
    expectError<TypeError>([&] { t.contains(vectorOf<int>({0, 0, 0})); }, "int Vector<int>::epsilon()", what);
    // This segment meets the plane at (1,1,0), on the triangle's slanted edge, yet the call raises
    // instead of returning a code.
    Edge<int> s = segmentOf<int>({1, 1, 1}, {1, 1, -1});
    expectError<TypeError>([&] { t.intersects(s, out); }, "int Edge<int>::intersects(...)", what);
    expectError<TypeError>([&] { t.normal(true); }, "void Vector<int>::normalize()", what);
}

}  // namespace triangle_test
