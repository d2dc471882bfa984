/*
 * Checks the segment type on small cases worked out by hand: how it shares or owns vertex storage,
 * the nearest point to a given point, crossings of two segments projected on a pair of axes, and
 * the cut with a plane. The two edgeOf helpers build segments with storage of their own, which
 * typed tests then query for each scalar type. Results come back as a return value plus an output
 * vector, so many cases check both, including what the output holds after a miss. Plane cuts run
 * on floating types, with a separate test that int refuses them.
 */
#include "geometry/edge.h"

#include <memory>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/exception.h"
#include "tests/common/errors.h"
#include "tests/geometry/shapes.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace edge_test {

// Empty because the fixture just carries the scalar type, which the tests read back as TypeParam.
template <class T>
class EdgeTest : public testing::Test {};
TYPED_TEST_SUITE(EdgeTest, GeometryTypes);

// Kept apart from EdgeTest because intersects throws a TypeError for int, so the plane tests
// cannot run over a type list holding it.
template <class T>
class FloatingEdgeTest : public testing::Test {};
using FloatingTypes = testing::Types<float, double, long double>;
TYPED_TEST_SUITE(FloatingEdgeTest, FloatingTypes);

// A segment on a server of its own.
template <class T>
Edge<T> edgeOf(std::initializer_list<long double> a, std::initializer_list<long double> b)
{
    // The length of a sets the dimension of the segment, so b should have the same length.
    Edge<T> e(static_cast<int>(a.size()));
    e.vertex(0) = vectorOf<T>(a);
    e.vertex(1) = vectorOf<T>(b);
    return e;
}

// Takes vectors so that the case tables can store end points as members. The loop runs over the
// dimension taken from a and indexes b without a check, so b must be at least as long.
template <class T>
Edge<T> edgeOf(const std::vector<long double>& a, const std::vector<long double>& b)
{
    Edge<T> e(static_cast<int>(a.size()));
    for (int i = 0; i < e.getSpace(); ++i) {
        e.vertex(0)[i] = static_cast<T>(a[static_cast<std::size_t>(i)]);
        e.vertex(1)[i] = static_cast<T>(b[static_cast<std::size_t>(i)]);
    }
    return e;
}

TYPED_TEST(EdgeTest, ConstructionSharesOrOwnsTheServer)
{
    using T = TypeParam;
    Edge<T> empty;
    EXPECT_TRUE(empty.isOpen());
    EXPECT_EQ(empty.getNumVertices(), 0);
    EXPECT_EQ(empty.getServer(), nullptr);

    Edge<T> own(3);
    EXPECT_TRUE(own.isOpen());
    EXPECT_EQ(own.getShapeType(), 1);
    EXPECT_EQ(own.getSpace(), 3);
    EXPECT_EQ(own.getNumVertices(), 2);
    EXPECT_EQ(own.getServer()->getSize(), 2);

    // Positions of the list name the server indexes taken.
    Vertices<T> points = pointsOf<T>(2, {{0, 0}, {1, 1}, {2, 2}, {3, 3}});
    // After the reversal position 0 names server index 3 and position 2 names index 1, so a mix-up
    // of positions and indexes would show below.
    points.reverse();
    Edge<T> shared(points, 0, 2);
    EXPECT_EQ(shared.getServer(), points.getServer());
    EXPECT_EQ(shared.getIndex(0), 3);
    EXPECT_EQ(shared.getIndex(1), 1);
    // The write goes through the list and is read through the edge, which proves that both use the
    // same storage.
    points[0][0] = 7;
    EXPECT_EQ(shared.vertex(0)[0], T(7));

    Edge<T> copy(shared);
    EXPECT_EQ(copy.getServer(), points.getServer());
    EXPECT_EQ(copy.getIndex(1), 1);
    std::unique_ptr<Edge<T>> clone(shared.clone());
    EXPECT_EQ(clone->getServer(), points.getServer());
    EXPECT_TRUE(clone->isOpen());
    // The four holders are points, shared, copy and clone; the clone counts because its unique_ptr
    // is still in scope.
    EXPECT_EQ(points.getServer()->getRefs(), 4);
}

TYPED_TEST(EdgeTest, ClosestPoint)
{
    using T = TypeParam;
    const Edge<T> e = edgeOf<T>({0, 0}, {2, 0});
    Vector<T> out;
    struct Case {
        std::vector<long double> point;
        long double t;
        std::vector<long double> out;
    };
    // Integer division truncates the parameter: never an inner point for int.
    const bool integer = std::is_same_v<T, int>;
    // The parameter is the projection on AB over its squared length, here 4. For (1,5) that is
    // 2/4, which is 0.5, or 0 in int. For (4,1) it is 8/4 = 2: the parameter is returned unclamped
    // while the point stops at B.
    const std::vector<Case> cases = {
        {{1, 5}, integer ? 0.0L : 0.5L, integer ? std::vector<long double>{0, 0} : std::vector<long double>{1, 0}},
        {{-1, 0}, integer ? 0.0L : -0.5L, {0, 0}},
        {{4, 1}, 2, {2, 0}},
        {{2, 3}, 1, {2, 0}},
    };
    for (const Case& c : cases) {
        Vector<T> p(static_cast<unsigned int>(c.point.size()));
        for (int i = 0; i < p.getSize(); ++i) p[i] = static_cast<T>(c.point[static_cast<std::size_t>(i)]);
        EXPECT_EQ(static_cast<long double>(e.closestPoint(p, out)), c.t);
        EXPECT_EQ(coords(out), c.out);
    }

    // Coincident vertices: A, with parameter 0 and no division.
    const Edge<T> point = edgeOf<T>({3, 4}, {3, 4});
    EXPECT_EQ(point.closestPoint(vectorOf<T>({9, 9}), out), T(0));
    EXPECT_EQ(coords(out), (std::vector<long double>{3, 4}));

    expectError<SizeError>([&] { e.closestPoint(vectorOf<T>({1, 2, 3}), out); },
                           "Vector<T> Vector<T>::operator-(const Vector&) const", "Incompatible vector dimensions");
    // The result needs two components but the view has three, so the resize throws before anything
    // is written to the storage.
    T storage[3] = {9, 9, 9};
    Vector<T> shallow = Vector<T>::view(storage, 3);
    expectError<UsageError>([&] { e.closestPoint(vectorOf<T>({1, 1}), shallow); }, "void Vector<T>::setSize(const int)",
                            "This is a shallow vector (cannot be resized)");
    EXPECT_EQ(storage[0], T(9));
}

TYPED_TEST(EdgeTest, ProjectedSegmentTest)
{
    using T = TypeParam;
    const Edge<T> e = edgeOf<T>({0, 0}, {2, 0});
    struct Case {
        std::vector<long double> c, d;
        bool meets;
    };
    // Parallel directions count as no meeting, even where the segments overlap, and so does a
    // segment shrunk to a point. End points belong to the segment.
    const std::vector<Case> cases = {
        {{1, -1}, {1, 1}, true},   // crossing
        {{2, -1}, {2, 1}, true},   // touching at B
        {{0, 0}, {0, 3}, true},    // sharing A
        {{3, -1}, {3, 1}, false},  // beyond B
        {{1, 0}, {3, 0}, false},   // collinear and overlapping
        {{0, 1}, {2, 1}, false},   // parallel
        {{1, 1}, {1, 1}, false},   // a point
        {{1, 1}, {1, 3}, false},   // on the line through it, not on the segment
    };
    for (const Case& c : cases) {
        const Edge<T> other = edgeOf<T>(c.c, c.d);
        // Starts with three components because a hit would resize it to two; size 3 after a miss
        // shows that it was left alone.
        Vector<T> out = vectorOf<T>({-9, -9, -9});
        EXPECT_EQ(e.projectionIntersects(other, 0, 1, &out), c.meets);
        // The answer must not depend on which segment is asked, and a null output is accepted when
        // the point is not wanted.
        EXPECT_EQ(other.projectionIntersects(e, 0, 1, nullptr), c.meets);
        if (!c.meets) {
            EXPECT_EQ(out.getSize(), 3);
        }
    }
    Vector<T> out;
    ASSERT_TRUE(e.projectionIntersects(edgeOf<T>({1, -1}, {1, 1}), 0, 1, &out));
    EXPECT_EQ(coords(out), (std::vector<long double>{1, 0}));
    ASSERT_TRUE(e.projectionIntersects(edgeOf<T>({2, -1}, {2, 1}), 0, 1, &out));
    EXPECT_EQ(coords(out), (std::vector<long double>{2, 0}));

    // The line through the other segment.
    EXPECT_FALSE(e.projectionIntersectsLine(edgeOf<T>({5, -1}, {5, -2}), 0, 1, &out));
    // The other segment lies wholly above this one, but its line x = 1 still cuts it at (1,0).
    ASSERT_TRUE(e.projectionIntersectsLine(edgeOf<T>({1, 5}, {1, 6}), 0, 1, &out));
    EXPECT_EQ(coords(out), (std::vector<long double>{1, 0}));
    EXPECT_FALSE(e.projectionIntersectsLine(edgeOf<T>({1, 0}, {3, 0}), 0, 1, &out));
}

TYPED_TEST(EdgeTest, ProjectionOnChosenAxes)
{
    using T = TypeParam;
    // In (x, y) the two segments cross; in (x, z) they are apart.
    const Edge<T> a = edgeOf<T>({0, 0, 0}, {4, 0, 0});
    const Edge<T> b = edgeOf<T>({2, -1, 5}, {2, 1, 6});
    Vector<T> out;
    ASSERT_TRUE(a.projectionIntersects(b, 0, 1, &out));
    EXPECT_EQ(coords(out), (std::vector<long double>{2, 0}));
    EXPECT_FALSE(a.projectionIntersects(b, 0, 2, &out));
    // The axes in the order given: (y, x).
    ASSERT_TRUE(a.projectionIntersects(b, 1, 0, &out));
    // The output follows the order of the axes, so y = 0 comes first and x = 2 second.
    EXPECT_EQ(coords(out), (std::vector<long double>{0, 2}));
}

TEST(EdgeIntTest, PlaneIntersectionIsRefused)
{
    // This segment does cross the plane z = 0, so the refusal comes from the scalar type and not
    // from a miss.
    Edge<int> e = edgeOf<int>({0, 0, -1}, {0, 0, 1});
    Vector<int> out;
    expectError<TypeError>([&] { e.intersects(vectorOf<int>({0, 0, 1}), 0, out); }, "int Edge<int>::intersects(...)",
                           "Method not available for type 'int'");
}

TEST(EdgeIntTest, CrossingPointIsTruncated)
{
    // Meeting at (1.5, 0.5) in single precision, truncated toward zero.
    Edge<int> a = edgeOf<int>({0, 0}, {3, 1});
    Edge<int> b = edgeOf<int>({0, 1}, {3, 0});
    Vector<int> out;
    ASSERT_TRUE(a.projectionIntersects(b, 0, 1, &out));
    // Truncating the parameter 0.5 itself would give (0,0); the 1 shows that only the finished
    // coordinates are truncated.
    EXPECT_EQ(coords(out), (std::vector<long double>{1, 0}));
}

TYPED_TEST(FloatingEdgeTest, PlaneIntersectionCodes)
{
    using T = TypeParam;
    const Edge<T> e = edgeOf<T>({0, 0, 0}, {0, 0, 2});
    const Vector<T> unit = vectorOf<T>({0, 0, 1});
    const Vector<T> twice = vectorOf<T>({0, 0, 2});
    struct Case {
        long double d;
        int code;
        std::vector<long double> out;
    };
    // Planes through either end point, d = 0 and d = 2, still count as a cut with code 1.
    const std::vector<Case> cases = {
        {1, 1, {0, 0, 1}}, {0, 1, {0, 0, 0}}, {2, 1, {0, 0, 2}}, {3, 0, {}}, {-1, 0, {}},
    };
    for (const Case& c : cases) {
        // A normal of length 2 with twice the offset is the same plane.
        for (int scale = 1; scale <= 2; ++scale) {
            // A single 9 is unlike any expected point, so a miss that touched the output would be
            // noticed.
            Vector<T> out = vectorOf<T>({9});
            EXPECT_EQ(e.intersects(scale == 1 ? unit : twice, static_cast<T>(c.d * scale), out), c.code);
            EXPECT_EQ(coords(out), c.code ? c.out : std::vector<long double>{9});
        }
    }
    const Edge<T> flat = edgeOf<T>({0, 0, 1}, {5, 0, 1});
    Vector<T> flatOut;
    // Code 2 means that the segment lies in the plane, and the output is then its first vertex.
    // Parallel but off the plane gives 0, as with d = 0 below.
    EXPECT_EQ(flat.intersects(unit, 1, flatOut), 2);
    EXPECT_EQ(coords(flatOut), (std::vector<long double>{0, 0, 1}));
    EXPECT_EQ(flat.intersects(unit, 0, flatOut), 0);

    expectError<SizeError>([&] { e.intersects(vectorOf<T>({0, 1}), 1, flatOut); },
                           "T Vector<T>::scalarProduct(const Vector&) const", "The two vectors have different sizes");
}

TYPED_TEST(FloatingEdgeTest, CrossingPointRoundsTheNumeratorToSinglePrecision)
{
    using T = TypeParam;
    // A horizontal segment of length 2^25 crossed at x = 2^24 + 1: the parameter's
    // numerator 2^24 + 1 becomes 2^24 in single precision, so the point is at 2^24.
    const Edge<T> a = edgeOf<T>({0, 0}, {33554432.0L, 0});
    // The segment is one unit high, so the denominator is 2^25 and the parameter becomes 2^24 /
    // 2^25 = 0.5 exactly. For float the coordinate itself already rounds to 2^24, so one expected
    // value serves all three types.
    const Edge<T> b = edgeOf<T>({16777217.0L, -0.5L}, {16777217.0L, 0.5L});
    Vector<T> out;
    ASSERT_TRUE(a.projectionIntersects(b, 0, 1, &out));
    EXPECT_EQ(out[0], T(16777216));
    EXPECT_EQ(out[1], T(0));
}

}  // namespace edge_test
