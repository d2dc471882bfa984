/*
 * Tests Curve<T>: walks over its edges, shared and detached coordinates, containment, area,
 * length, closest points, normals, intersections, splitting and joining. CurveTest runs for
 * GeometryTypes and FloatingCurveTest for the floating types only, because measures that need a
 * root are refused for int, which CurveIntTest checks. Curves are built from literals by curveOf
 * or from computed points by curveFrom. Larger inputs are compared with slower references written
 * here: winding for containment, plain sums for area and length, and pairwise for intersections.
 * Random inputs come from engines with fixed seeds, so adding or removing a draw changes the data
 * of all later cases in that test.
 */
#include "geometry/curve.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <random>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/exception.h"
#include "geometry/edge.h"
#include "linalg/vorlaarithmetic.h"
#include "tests/common/errors.h"
#include "tests/geometry/shapes.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace curve_test {

template <class T>
class CurveTest : public testing::Test {};
TYPED_TEST_SUITE(CurveTest, GeometryTypes);

// Separate from CurveTest because length, closestPoint and normals reach vector operations that
// throw for int.
template <class T>
class FloatingCurveTest : public testing::Test {};
using FloatingTypes = testing::Types<float, double, long double>;
TYPED_TEST_SUITE(FloatingCurveTest, FloatingTypes);

// The inner lists are expected to have as many coordinates as space says; the default suits plane
// curves, and curves in one or three dimensions must pass it.
template <class T>
Curve<T> curveOf(bool open, std::initializer_list<std::initializer_list<long double>> points, int space = 2)
{
    return Curve<T>(pointsOf<T>(space, points), open);
}

// Takes points computed at run time, which the nested initializer lists of curveOf cannot carry,
// and appends them one by one to an empty plane curve.
template <class T>
Curve<T> curveFrom(bool open, const std::vector<std::pair<long double, long double>>& points)
{
    Curve<T> c(2, 0, 0, 0, open);
    for (const auto& p : points) c.append(vectorOf<T>({p.first, p.second}));
    return c;
}

template <class T>
Vector<T> pointOf(long double x, long double y)
{
    return vectorOf<T>({x, y});
}

// Server indexes of the edges of a walk, with their positions.
template <class T>
std::vector<std::vector<int>> walk(const Curve<T>& c)
{
    std::vector<std::vector<int>> edges;
    // The iterator reuses one edge object, so the indexes are copied out at each step; keeping
    // pointers to the edges would leave the same edge several times. The expectations inside also
    // check that each edge refers to the curve's own server instead of holding copied coordinates.
    typename Curve<T>::__ConcreteEdgeIterator it(c);
    for (; it.current(); it++) {
        const Edge<T>& e = *it.current();
        EXPECT_EQ(e.getServer(), c.getServer());
        EXPECT_EQ(e.getNumVertices(), 2);
        edges.push_back({it.getPosition(), e.getIndex(0), e.getIndex(1)});
    }
    return edges;
}

TYPED_TEST(CurveTest, EdgeWalksOfZeroToFourVertices)
{
    using T = TypeParam;
    using Edges = std::vector<std::vector<int>>;
    // The expected edges are triples of position, start index and end index, the form that walk
    // returns.
    struct Case {
        int n;
        bool open;
        Edges edges;
        int end;
    };
    // Below two vertices there is no edge, open or closed. From two on, an open curve has n - 1
    // edges and a closed one n, the last leading back to index 0. Two closed vertices thus give
    // two edges, 0 to 1 and 1 to 0.
    const std::vector<Case> cases = {
        {0, true, {}, 1},
        {0, false, {}, 1},
        {1, true, {}, 1},
        {1, false, {}, 1},
        {2, true, {{0, 0, 1}}, 1},
        {2, false, {{0, 0, 1}, {1, 1, 0}}, 2},
        {3, true, {{0, 0, 1}, {1, 1, 2}}, 2},
        {3, false, {{0, 0, 1}, {1, 1, 2}, {2, 2, 0}}, 3},
        {4, true, {{0, 0, 1}, {1, 1, 2}, {2, 2, 3}}, 3},
        {4, false, {{0, 0, 1}, {1, 1, 2}, {2, 2, 3}, {3, 3, 0}}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.n << (c.open ? " open" : " closed"));
        Curve<T> curve(2, c.n, 0, 0, c.open);
        EXPECT_EQ(walk(curve), c.edges);

        typename Curve<T>::__ConcreteEdgeIterator it(curve);
        // Null when the curve has no edge, in which case the loop below does not run. Otherwise
        // the address stays the same while the edge behind it changes, so a pointer kept from an
        // earlier step shows the current edge.
        const Edge<T>* first = it.current();
        for (std::size_t k = 0; k < c.edges.size(); ++k) {
            EXPECT_EQ(it.current(), first);  // one edge object for the pass
            it++;
        }
        EXPECT_EQ(it.current(), nullptr);
        // Only the position goes on counting past the end.
        it++;
        EXPECT_EQ(it.current(), nullptr);
        // One step beyond the end still raises the position: the closed curve of four vertices
        // ends at 4 and now reports 5. The position alone therefore doesn't tell whether a walk
        // has ended; current does.
        EXPECT_EQ(it.getPosition(), static_cast<int>(c.edges.size()) + 1);
        it.rewind();
        EXPECT_EQ(it.getPosition(), 0);
        EXPECT_EQ(it.current() != nullptr, c.n >= 2);

        // The polymorphic factory gives the same walk.
        std::unique_ptr<ConcreteEdgeIterator<T>> polymorphic(static_cast<const Shape<T>&>(curve).edgeIterator());
        int count = 0;
        for (; polymorphic->current(); (*polymorphic)++) ++count;
        EXPECT_EQ(count, static_cast<int>(c.edges.size()));
    }
}

TYPED_TEST(CurveTest, WalkPositionsAfterTheEnd)
{
    using T = TypeParam;
    for (bool open : {true, false}) {
        Curve<T> curve(2, 4, 0, 0, open);
        typename Curve<T>::__ConcreteEdgeIterator it(curve);
        while (it.current()) it++;
        // A finished walk stands at the number of edges of four vertices: 3 open, 4 closed. It
        // must not compare equal to a fresh walk of the same curve.
        EXPECT_EQ(it.getPosition(), open ? 3 : 4);
        typename Curve<T>::__ConcreteEdgeIterator fresh(curve);
        EXPECT_FALSE(it == fresh);
        EXPECT_TRUE(it != fresh);
    }
}

TYPED_TEST(CurveTest, WalkComparisonsAndAdjacency)
{
    using T = TypeParam;
    using Walk = typename Curve<T>::__ConcreteEdgeIterator;
    // Positions a walk from the start each time, so a call doesn't depend on where the walk stood
    // before.
    auto at = [](Walk& w, int position) {
        w.rewind();
        for (int k = 0; k < position; ++k) w++;
    };
    for (bool open : {true, false}) {
        SCOPED_TRACE(open ? "open" : "closed");
        Curve<T> curve(2, 4, 0, 0, open);
        Curve<T> twin(curve);  // same coordinates, another curve object
        Walk a(curve), b(curve), c(twin);
        EXPECT_TRUE(a == b);
        // Both walks stand at position 0 over equal coordinates; they differ only in the curve
        // object, and that alone makes them unequal. The same holds for isPrevious further down.
        EXPECT_FALSE(a == c);
        at(b, 1);
        EXPECT_TRUE(a != b);
        // Here a stands on edge 0 and b on edge 1. isPrevious and isNext have a direction,
        // isAdjacent does not.
        EXPECT_TRUE(a.isPrevious(b));
        EXPECT_TRUE(b.isNext(a));
        EXPECT_FALSE(b.isPrevious(a));
        EXPECT_TRUE(a.isAdjacent(b));
        EXPECT_TRUE(b.isAdjacent(a));
        EXPECT_FALSE(a.isPrevious(c));

        // The last edge and the first: adjacent only through the closing edge.
        const int last = open ? 2 : 3;
        // With four vertices the last edge is 2 to 3 when open, which shares nothing with edge 0,
        // and 3 to 0 when closed, which ends where edge 0 starts.
        at(b, last);
        EXPECT_EQ(b.isPrevious(a), !open);
        EXPECT_EQ(a.isNext(b), !open);
        EXPECT_EQ(a.isAdjacent(b), !open);
    }
    Curve<T> curve(2, 3, 0, 0, false);
    Walk a(curve);
    // The comparison accepts the base type but needs a curve walk on the other side, so a plain
    // base iterator ends in bad_cast rather than in false.
    ConcreteEdgeIterator<T> base;
    EXPECT_THROW((void)(a == base), std::bad_cast);
}

TYPED_TEST(CurveTest, ConstructionCopiesAndAssignment)
{
    using T = TypeParam;
    // A default curve is closed and has no server at all, so code that reads getServer() must
    // expect null. The shape type follows openness: 0 for closed, 1 for open, also after setOpen.
    Curve<T> empty;
    EXPECT_TRUE(empty.isClosed());
    EXPECT_EQ(empty.getShapeType(), 0);
    EXPECT_EQ(empty.getServer(), nullptr);

    Curve<T> sized(3, 4, 10, 2, true);
    EXPECT_TRUE(sized.isOpen());
    EXPECT_EQ(sized.getShapeType(), 1);
    EXPECT_EQ(sized.getSpace(), 3);
    EXPECT_EQ(sized.getNumVertices(), 4);
    // A curve made with a vertex count gets the indexes 0 to n - 1 in order, while the server may
    // have room for more vertices than the curve uses, here 10 against 4.
    EXPECT_EQ(sized.getIndex(3), 3);
    EXPECT_EQ(sized.getServer()->getCapacity(), 10);
    sized.setOpen(false);
    EXPECT_TRUE(sized.isClosed());
    EXPECT_EQ(sized.getShapeType(), 0);

    Vertices<T> points = pointsOf<T>(2, {{1, 2}, {3, 4}, {5, 6}});
    Curve<T> a(points, true);
    a.setName("a");
    // Making a curve from a vertex set shares that set's server; no coordinates are copied.
    EXPECT_EQ(a.getServer(), points.getServer());
    EXPECT_EQ(a.getNumVertices(), 3);

    // Copies share the coordinates until one detaches.
    Curve<T> b(a);
    EXPECT_TRUE(b.isOpen());
    // A copy starts without the name, while assignment keeps the name that the target already had.
    EXPECT_EQ(b.getName(), "");
    std::unique_ptr<Curve<T>> c(a.clone());
    EXPECT_TRUE(c->isOpen());
    EXPECT_EQ(c->getServer(), a.getServer());
    Curve<T> d;
    d.setName("d");
    d = a;
    EXPECT_EQ(d.getName(), "d");
    EXPECT_TRUE(d.isOpen());
    EXPECT_EQ(d.getServer(), a.getServer());
    // The write goes to the shared server, so it shows in the original, the clone and the assigned
    // curve alike.
    b[0][0] = 10;
    EXPECT_EQ(a[0][0], T(10));
    EXPECT_EQ((*c)[0][0], T(10));
    EXPECT_EQ(d[0][0], T(10));
    // detach gives b a server of its own with the current values: the later write of 11 stays in
    // b, and the third vertex is still (5, 6).
    b.detach();
    b[0][0] = 11;
    EXPECT_EQ(a[0][0], T(10));
    EXPECT_EQ(b[0][0], T(11));
    EXPECT_EQ(coords(b[2]), (std::vector<long double>{5, 6}));
    // Self-assignment must not release the vertices before reading them.
    d = d;
    EXPECT_EQ(d.getNumVertices(), 3);
}

TYPED_TEST(CurveTest, AssignmentTakesCurvesOnly)
{
    using T = TypeParam;
    Curve<T> target = curveOf<T>(false, {{0, 0}});
    Edge<T> edge(2);
    Shape<T>& shape = target;
    // Assigning through the base reference still reaches the curve's own assignment, which takes
    // over openness, server and vertices. An edge is accepted as a source, and it turns the closed
    // target into an open curve.
    shape = edge;
    EXPECT_TRUE(target.isOpen());
    EXPECT_EQ(target.getServer(), edge.getServer());
    EXPECT_EQ(target.getNumVertices(), 2);

    Curve<T> other = curveOf<T>(false, {{0, 0}});
    const Vertices<T> points = pointsOf<T>(2, {{1, 1}, {2, 2}});
    // A plain vertex set has no openness to take over and is refused, both through the base and
    // directly. The refusal comes before any change: the curve stays closed with its single
    // vertex.
    EXPECT_THROW(static_cast<Shape<T>&>(other) = points, std::bad_cast);
    EXPECT_THROW(other = points, std::bad_cast);
    EXPECT_TRUE(other.isClosed());
    EXPECT_EQ(other.getNumVertices(), 1);
}

// Planar geometry.

TYPED_TEST(CurveTest, SquareContainmentHalfOpenRule)
{
    using T = TypeParam;
    // Points on the border follow a fixed rule: the four vertices count as inside, and so do the
    // interiors of the bottom and right edges, but not those of the top and left ones. Hence (0,
    // 2) is inside while (1, 2) and (0, 1) are not. The table must hold unchanged for both
    // directions of travel.
    Curve<T> square = curveOf<T>(false, {{0, 0}, {2, 0}, {2, 2}, {0, 2}});
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass ? "clockwise" : "counter-clockwise");
        struct Case {
            long double x, y;
            bool inside;
        };
        const std::vector<Case> cases = {
            {1, 1, true},  {0, 0, true},  {2, 0, true},  {2, 2, true},  {0, 2, true},
            {1, 0, true},  {2, 1, true},  {1, 2, false}, {0, 1, false}, {3, 1, false},
            {-1, 1, false}, {1, -1, false}, {1, 3, false},
        };
        for (const Case& c : cases) EXPECT_EQ(square.contains(pointOf<T>(c.x, c.y), 0, 1), c.inside) << c.x << "," << c.y;
        // Turns the square clockwise for the second pass.
        square.reverse();
    }
    // Only the two chosen coordinates are read.
    Curve<T> high = curveOf<T>(false, {{0, 9, 0}, {2, 9, 0}, {2, 9, 2}, {0, 9, 2}}, 3);
    // The point's second coordinate is far from the curve's constant 9, yet it is inside, because
    // axes 0 and 2 were asked for.
    EXPECT_TRUE(high.contains(vectorOf<T>({1, -100, 1}), 0, 2));
    EXPECT_FALSE(high.contains(vectorOf<T>({1, -100, 3}), 0, 2));
}

TYPED_TEST(CurveTest, VertexAtTheRayHeight)
{
    using T = TypeParam;
    // Local minimum: both edges count, the point stays outside.
    const Curve<T> valley = curveOf<T>(false, {{-2, 2}, {0, 0}, {2, 2}});
    EXPECT_FALSE(valley.contains(pointOf<T>(-5, 0), 0, 1));
    // Local maximum: neither counts.
    const Curve<T> peak = curveOf<T>(false, {{-2, -2}, {2, -2}, {0, 0}});
    EXPECT_FALSE(peak.contains(pointOf<T>(-5, 0), 0, 1));
    // The boundary passes through (2, 0): counted once.
    const Curve<T> notch = curveOf<T>(false, {{0, -4}, {4, -4}, {4, 4}, {0, 4}, {2, 0}});
    // From (-5, 0) the ray towards larger x meets the boundary at (2, 0) and at (4, 0): two
    // crossings, outside. From (3, 0) only the one at x = 4 is left, so that point is inside.
    // Counting both edges at (2, 0) would turn these answers around.
    EXPECT_FALSE(notch.contains(pointOf<T>(-5, 0), 0, 1));
    EXPECT_TRUE(notch.contains(pointOf<T>(3, 0), 0, 1));
    EXPECT_FALSE(notch.contains(pointOf<T>(1, 0), 0, 1));
    EXPECT_TRUE(notch.contains(pointOf<T>(2, 0), 0, 1));
}

// Winding number of a closed polygon around a point off its boundary, in exact
// arithmetic (small integer coordinates in long double).
long double cross(long double ax, long double ay, long double bx, long double by, long double px, long double py)
{
    // Positive when p lies to the left of the direction from a to b, zero when it lies on the line
    // through them. For a = (0, 0), b = (2, 0) and p = (1, 1) the result is 2 * 1 - 1 * 0 = 2.
    return (bx - ax) * (py - ay) - (px - ax) * (by - ay);
}

// Counts edges that pass the height of p: an upward edge with p on its left adds one, a downward
// edge with p on its right takes one away. For the square from (0, 0) to (2, 2),
// counter-clockwise, and p = (1, 1), only the right edge counts, giving 1. The result means
// nothing for a point on the boundary, so callers must rule that out first with onBoundary.
int winding(const std::vector<std::pair<long double, long double>>& polygon, long double px, long double py)
{
    int w = 0;
    const std::size_t n = polygon.size();
    for (std::size_t k = 0; k < n; ++k) {
        const auto& a = polygon[k];
        const auto& b = polygon[(k + 1) % n];
        // The lower end belongs to an edge and the upper end does not, so a vertex exactly at the
        // height of p is not counted twice where the boundary passes through, and horizontal edges
        // never count.
        if (a.second <= py) {
            if (b.second > py && cross(a.first, a.second, b.first, b.second, px, py) > 0) ++w;
        } else if (b.second <= py && cross(a.first, a.second, b.first, b.second, px, py) < 0) {
            --w;
        }
    }
    return w;
}

bool onBoundary(const std::vector<std::pair<long double, long double>>& polygon, long double px, long double py)
{
    const std::size_t n = polygon.size();
    for (std::size_t k = 0; k < n; ++k) {
        const auto& a = polygon[k];
        const auto& b = polygon[(k + 1) % n];
        // A zero product only says that p is on the infinite line; the range checks that follow
        // decide whether it is on the edge itself. Comparing with exactly zero works because the
        // coordinates are small multiples of a quarter.
        if (cross(a.first, a.second, b.first, b.second, px, py) != 0) continue;
        if (px >= std::min(a.first, b.first) && px <= std::max(a.first, b.first) && py >= std::min(a.second, b.second) &&
            py <= std::max(a.second, b.second))
            return true;
    }
    return false;
}

TYPED_TEST(CurveTest, ContainmentAgreesWithTheWindingNumber)
{
    using T = TypeParam;
    std::mt19937 engine(20);
    // Quarters are exact in binary, so converting a test point to float loses nothing and the
    // reference sees the same point as the curve. For int the points stay on whole numbers.
    const long double step = std::is_same_v<T, int> ? 1.0L : 0.25L;
    for (int shape = 0; shape < 20; ++shape) {
        // A simple star-shaped polygon of integer vertices around the origin.
        std::vector<std::pair<long double, long double>> polygon;
        // Between 3 and 24 vertices.
        const int n = 3 + static_cast<int>(engine() % 22);
        for (int k = 0; k < n; ++k) {
            // Each vertex is moved by less than half a sector, so the angles strictly increase
            // with k and the outline goes round the origin once.
            const double angle = 2 * std::numbers::pi * (k + 0.5 * (engine() % 1000) / 1000.0) / n;
            const double radius = 20 + static_cast<double>(engine() % 40);
            // Whole coordinates make the curve the same for int and floating types and keep the
            // cross products exact.
            polygon.emplace_back(std::round(radius * std::cos(angle)), std::round(radius * std::sin(angle)));
        }
        Curve<T> curve = curveFrom<T>(false, polygon);
        // Half of the shapes run clockwise; the reference polygon is reversed with the curve, so
        // both describe the same walk. Containment must not depend on the direction.
        if (shape % 2) curve.reverse();
        if (shape % 2) std::reverse(polygon.begin(), polygon.end());
        for (int trial = 0; trial < 200; ++trial) {
            // Test points cover -70 to just below 70 on both axes, a little beyond the largest
            // radius of 59, so they fall inside as well as outside. For quarter steps the range is
            // 280 steps each way.
            const int range = static_cast<int>(70 / step);
            const long double px = step * (static_cast<int>(engine() % static_cast<unsigned>(2 * range)) - range);
            const long double py = step * (static_cast<int>(engine() % static_cast<unsigned>(2 * range)) - range);
            // On the boundary the curve follows its half-open rule, which the winding number
            // doesn't reproduce.
            if (onBoundary(polygon, px, py)) continue;
            EXPECT_EQ(curve.contains(pointOf<T>(px, py), 0, 1), winding(polygon, px, py) != 0) << px << "," << py;
        }
    }
}

TYPED_TEST(CurveTest, AreaAndOrientation)
{
    using T = TypeParam;
    Curve<T> square = curveOf<T>(false, {{0, 0}, {2, 0}, {2, 2}, {0, 2}});
    // The area is left undivided, so it stays exact for int: a square of side 2 gives 8.
    // Counter-clockwise is positive, and swapping the axes mirrors the plane and flips the sign.
    EXPECT_EQ(square.twiceArea(0, 1), T(8));
    EXPECT_EQ(square.twiceArea(1, 0), T(-8));
    EXPECT_FALSE(square.isClockwise(0, 1));
    // The curve already has the wanted direction, so its indexes stay as they are. The next call
    // does reverse it: position 0 then holds index 3, and asking again leaves that alone.
    square.setClockwise(false, 0, 1);
    EXPECT_EQ(square.getIndex(1), 1);
    square.setClockwise(true, 0, 1);
    EXPECT_EQ(square.twiceArea(0, 1), T(-8));
    EXPECT_TRUE(square.isClockwise(0, 1));
    EXPECT_EQ(square.getIndex(0), 3);
    square.setClockwise(true, 0, 1);
    EXPECT_EQ(square.getIndex(0), 3);

    // Shifted away from the origin the area stays.
    Curve<T> shifted = curveOf<T>(false, {{10, 20}, {13, 20}, {13, 24}});
    // Legs of 3 and 4 give an area of 6, twice that is 12.
    EXPECT_EQ(shifted.twiceArea(0, 1), T(12));

    Curve<T> open = curveOf<T>(true, {{0, 0}, {2, 0}, {2, 2}, {0, 2}});
    EXPECT_EQ(open.twiceArea(0, 1), T(0));
    // An open curve has no direction. Both values are tried, since a zero area would satisfy one
    // of them without showing that the other leaves the order untouched.
    open.setClockwise(true, 0, 1);
    open.setClockwise(false, 0, 1);
    EXPECT_EQ(open.getIndex(0), 0);
    EXPECT_FALSE(open.contains(pointOf<T>(1, 1), 0, 1));
    // Even its own vertex is not inside an open curve, although the same point is inside the
    // closed square.
    EXPECT_FALSE(open.contains(pointOf<T>(0, 0), 0, 1));
    EXPECT_FALSE(open.contains(curveOf<T>(false, {{1, 1}}), 0, 1));
    // The way there and the way back cancel out.
    EXPECT_EQ(curveOf<T>(false, {{0, 0}, {1, 1}}).twiceArea(0, 1), T(0));
}

TYPED_TEST(CurveTest, OneVertexAndEmptyCurves)
{
    using T = TypeParam;
    const Curve<T> one = curveOf<T>(false, {{3, 4}});
    EXPECT_FALSE(one.contains(pointOf<T>(3, 4), 0, 1));
    Vector<T> closest = vectorOf<T>({7, 7});
    // Without an edge there is no closest point: the result is -1, which no real distance can be,
    // and the output vector keeps its old value. Callers have to test the sign before using it.
    EXPECT_EQ(one.closestPoint(pointOf<T>(0, 0), closest), T(-1));
    EXPECT_EQ(coords(closest), (std::vector<long double>{7, 7}));
    EXPECT_EQ(one.twiceArea(0, 1), T(0));

    const Curve<T> empty;
    EXPECT_EQ(empty.length(), T(0));
    EXPECT_FALSE(empty.contains(pointOf<T>(0, 0), 0, 1));
    EXPECT_FALSE(empty.contains(one, 0, 1));
    EXPECT_EQ(empty.normals(0, 1).getNumVertices(), 0);
    EXPECT_EQ(empty.signature().getSize(), 0);
    // Open on purpose: a closed curve of one vertex measures its closing edge, which is refused
    // for int.
    EXPECT_EQ(curveOf<T>(true, {{3, 4}}).length(), T(0));

    // Fewer than two vertices: zero normals.
    const Vertices<T> normals = one.normals(0, 1);
    ASSERT_EQ(normals.getNumVertices(), 1);
    EXPECT_EQ(coords(normals[0]), (std::vector<long double>{0, 0}));
}

TYPED_TEST(CurveTest, CurveContainment)
{
    using T = TypeParam;
    const Curve<T> square = curveOf<T>(false, {{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    EXPECT_TRUE(square.contains(curveOf<T>(false, {{2, 2}, {8, 3}, {5, 7}}), 0, 1));
    // An empty curve has nothing that could lie outside, so it counts as contained, whereas an
    // empty curve contains nothing.
    EXPECT_TRUE(square.contains(Curve<T>(), 0, 1));
    // Crossing the boundary.
    EXPECT_FALSE(square.contains(curveOf<T>(false, {{2, 2}, {12, 3}, {5, 7}}), 0, 1));
    // Wholly beside, above or below: no crossing at all, and outside.
    EXPECT_FALSE(square.contains(curveOf<T>(false, {{20, 2}, {28, 3}, {25, 7}}), 0, 1));
    EXPECT_FALSE(square.contains(curveOf<T>(false, {{2, 20}, {8, 23}, {5, 27}}), 0, 1));
    EXPECT_FALSE(square.contains(curveOf<T>(false, {{2, -20}, {8, -23}, {5, -27}}), 0, 1));
    // Wholly to the left: two crossings.
    EXPECT_FALSE(square.contains(curveOf<T>(false, {{-20, 2}, {-18, 3}, {-15, 7}}), 0, 1));
    // Enclosing this curve.
    EXPECT_FALSE(square.contains(curveOf<T>(false, {{-5, -5}, {15, -5}, {15, 15}, {-5, 15}}), 0, 1));
    // Inside a concave curve, but through its notch.
    const Curve<T> u = curveOf<T>(false, {{0, 0}, {10, 0}, {10, 10}, {7, 10}, {7, 3}, {3, 3}, {3, 10}, {0, 10}});
    // The notch takes x from 3 to 7 above y = 3. This line passes below it. The next one has both
    // ends inside the arms but runs through the gap, so testing vertices alone would accept it
    // wrongly. The triangle lies wholly in the gap.
    EXPECT_TRUE(u.contains(curveOf<T>(true, {{1, 1}, {9, 2}}), 0, 1));
    EXPECT_FALSE(u.contains(curveOf<T>(true, {{1, 8}, {9, 8}}), 0, 1));
    EXPECT_FALSE(u.contains(curveOf<T>(false, {{4, 5}, {6, 5}, {5, 8}}), 0, 1));
}

TYPED_TEST(FloatingCurveTest, LengthClosestPointAndNormals)
{
    using T = TypeParam;
    Curve<T> square = curveOf<T>(false, {{0, 0}, {2, 0}, {2, 2}, {0, 2}});
    // The closed square has four sides of 2; the open one lacks the closing side and measures 6.
    EXPECT_EQ(square.length(), T(8));
    Curve<T> open = curveOf<T>(true, {{0, 0}, {2, 0}, {2, 2}, {0, 2}});
    EXPECT_EQ(open.length(), T(6));
    // Two closed vertices count their distance twice, 5 there and 5 back.
    EXPECT_EQ(curveOf<T>(false, {{0, 0}, {3, 4}}).length(), T(10));
    EXPECT_EQ(curveOf<T>(false, {{1, 1, 1}, {1, 4, 5}}, 3).length(), T(10));
    EXPECT_EQ(curveOf<T>(false, {{3, 4}}).length(), T(0));

    // Starts empty: the call itself gives the vector the dimension of the curve.
    Vector<T> closest;
    EXPECT_EQ(square.closestPoint(pointOf<T>(1, -3), closest), T(3));
    EXPECT_EQ(coords(closest), (std::vector<long double>{1, 0}));
    // The nearest place is the corner (2, 2), off by (3, 4), so the distance is 5. The foot of the
    // perpendicular is limited to the edge, never taken on its extension.
    EXPECT_EQ(square.closestPoint(pointOf<T>(5, 6), closest), T(5));
    EXPECT_EQ(coords(closest), (std::vector<long double>{2, 2}));
    // Equidistant from every edge: the earliest one.
    EXPECT_EQ(square.closestPoint(pointOf<T>(1, 1), closest), T(1));
    EXPECT_EQ(coords(closest), (std::vector<long double>{1, 0}));
    EXPECT_EQ(square.closestPoint(pointOf<T>(3, -1), closest), T(std::sqrt(T(2))));
    EXPECT_EQ(coords(closest), (std::vector<long double>{2, 0}));
    // The closing edge takes part for a closed curve only.
    EXPECT_EQ(square.closestPoint(pointOf<T>(-1, 1), closest), T(1));
    EXPECT_EQ(coords(closest), (std::vector<long double>{0, 1}));
    // Without the left edge the corners (0, 0) and (0, 2) are equally near, both at the root of 2,
    // and the earlier edge wins.
    EXPECT_EQ(open.closestPoint(pointOf<T>(-1, 1), closest), T(std::sqrt(T(2))));
    EXPECT_EQ(coords(closest), (std::vector<long double>{0, 0}));

    // Unit normals into a counter-clockwise square, out of a clockwise one.
    const T h = T(1) / std::sqrt(T(2));
    // The normal at a vertex is the step from its previous to its next neighbour, turned left by a
    // right angle and scaled to length one. At vertex 0 that step is (2, 0) - (0, 2) = (2, -2),
    // which turns into (2, 2) and then (h, h).
    const Vertices<T> inward = square.normals(0, 1);
    ASSERT_EQ(inward.getNumVertices(), 4);
    EXPECT_EQ(inward.getSpace(), 2);
    const std::vector<std::pair<T, T>> expected = {{h, h}, {-h, h}, {-h, -h}, {h, -h}};
    for (int k = 0; k < 4; ++k) {
        // Scaling to unit length rounds, so a few units of the type's epsilon are allowed.
        EXPECT_NEAR(inward[k][0], expected[static_cast<std::size_t>(k)].first, 4 * Vector<T>::epsilon());
        EXPECT_NEAR(inward[k][1], expected[static_cast<std::size_t>(k)].second, 4 * Vector<T>::epsilon());
    }
    // An open curve's ends take one-sided differences.
    const Vertices<T> ends = curveOf<T>(true, {{0, 0}, {1, 0}, {1, 1}}).normals(0, 1);
    // The first vertex uses the step (1, 0) to its successor, giving (0, 1). The last uses the
    // step (0, 1) from its predecessor, giving (-1, 0).
    EXPECT_EQ(coords(ends[0]), (std::vector<long double>{0, 1}));
    EXPECT_EQ(coords(ends[2]), (std::vector<long double>{-1, 0}));
    // A closed curve of two vertices: both tangents are zero.
    const Vertices<T> two = curveOf<T>(false, {{0, 0}, {1, 0}}).normals(0, 1);
    // Both neighbours are the same vertex, so their difference is zero, and scaling a zero vector
    // leaves it zero instead of dividing by its length.
    EXPECT_EQ(coords(two[0]), (std::vector<long double>{0, 0}));
    EXPECT_EQ(coords(two[1]), (std::vector<long double>{0, 0}));
}

TYPED_TEST(FloatingCurveTest, VerticesOfAnotherDimension)
{
    using T = TypeParam;
    // A vertex resized on the server after the curve was made.
    Curve<T> curve = curveOf<T>(true, {{0, 0}, {3, 4}, {3, 8}, {0, 8}});
    // 5 + 4 + 3 for the three open edges.
    EXPECT_EQ(curve.length(), T(12));
    // Vertices on the server may be given any size, so the dimension the curve was made with
    // guarantees nothing later. The length and closest point calls below must refuse the mismatch
    // rather than read past the shorter vector.
    curve[2] = vectorOf<T>({3, 8, 1});
    expectError<SizeError>([&] { curve.length(); }, "T Vector<T>::sdistance(const Vector&) const",
                           "The two vectors have different sizes");
    Vector<T> closest;
    expectError<SizeError>([&] { curve.closestPoint(pointOf<T>(1, 1), closest); },
                           "Vector<T> Vector<T>::operator-(const Vector&) const", "Incompatible vector dimensions");
    expectError<SizeError>([&] { curveOf<T>(true, {{0, 0}, {1, 1}}).closestPoint(vectorOf<T>({1, 1, 1}), closest); },
                           "Vector<T> Vector<T>::operator-(const Vector&) const", "Incompatible vector dimensions");
    // In three dimensions throughout.
    EXPECT_EQ(curveOf<T>(true, {{0, 0, 0}, {2, 3, 6}, {2, 3, 7}}, 3).length(), T(8));
}

// Area and length read the coordinates through the blocks when every vertex of the
// server lies in place, else through the vertex objects: either way the same sums in
// the same order as the plain loop over the vertices.
TYPED_TEST(FloatingCurveTest, MeasuresEqualThePlainSumsOnEveryPath)
{
    using T = TypeParam;
    // Large enough to spread the vertices over many blocks.
    constexpr int n = 5000;
    for (const int space : {2, 3}) {
        // Growth one at a time gives many blocks; the index list is scrambled across them.
        Curve<T> curve(space, 0, 0, 1, false);
        std::mt19937 rng(static_cast<unsigned>(space));
        std::uniform_real_distribution<double> u(-1000.0, 1000.0);
        Vector<T> p(static_cast<unsigned>(space));
        for (int k = 0; k < n; ++k) {
            for (int c = 0; c < space; ++c) p[c] = static_cast<T>(u(rng));
            curve.append(p);
        }
        // A random permutation: neighbours on the curve usually sit far apart on the server, so a
        // fast path cannot treat the curve as one contiguous run.
        std::vector<int> order(n);
        for (int k = 0; k < n; ++k) order[static_cast<std::size_t>(k)] = k;
        std::shuffle(order.begin(), order.end(), rng);
        for (int k = 0; k < n; ++k) curve.setIndex(k, order[static_cast<std::size_t>(k)]);

        auto plainArea = [&](int i, int j) {
            const Vector<T>& first = curve.vertex(0);
            const Vector<T>& last = curve.vertex(n - 1);
            // The closing term comes first, then the edges in rising order. Floating sums depend
            // on their order and the results are compared for exact equality, so this order must
            // match the one in twiceArea.
            T sum = last[i] * first[j] - last[j] * first[i];
            for (int k = 1; k < n; ++k) {
                const Vector<T>& a = curve.vertex(k - 1);
                const Vector<T>& b = curve.vertex(k);
                sum = sum + (a[i] * b[j] - a[j] * b[i]);
            }
            return sum;
        };
        auto plainLength = [&](bool open) {
            auto distance = [space](const Vector<T>& a, const Vector<T>& b) {
                T s = 0;
                for (int c = 0; c < space; ++c) {
                    const T e = b[c] - a[c];
                    s = s + e * e;
                }
                return std::sqrt(s);
            };
            // As with the area, the closing edge starts the sum, and an open curve starts from
            // zero instead.
            T sum = open ? T(0) : distance(curve.vertex(0), curve.vertex(n - 1));
            for (int k = 1; k < n; ++k) sum = sum + distance(curve.vertex(k - 1), curve.vertex(k));
            return sum;
        };
        // The order of the two passes matters: the first runs with all vertices in place, and its
        // last lines change the server so that the second has to go through the vertex objects.
        for (const bool scattered : {false, true}) {
            SCOPED_TRACE(testing::Message() << "space " << space << (scattered ? ", scattered" : ", in place"));
            ASSERT_EQ(curve.getServer()->inPlace(), !scattered);
            EXPECT_EQ(curve.twiceArea(0, 1), plainArea(0, 1));
            EXPECT_EQ(curve.twiceArea(1, space - 1), plainArea(1, space - 1));
            EXPECT_EQ(curve.length(), plainLength(false));
            // Opened for two checks and closed again below, because the area expectations of the
            // next pass need a closed curve.
            curve.setOpen(true);
            EXPECT_EQ(curve.twiceArea(0, 1), T(0));
            EXPECT_EQ(curve.length(), plainLength(true));
            curve.setOpen(false);
            // A vertex of the server outside the curve takes another dimension.
            VertexServer<T>& server = *curve.getServer();
            // One extra vertex with one more coordinate is enough to make inPlace() false for the
            // whole server. No index of the curve points at it, so the expected sums stay the
            // same.
            server.setSize(n + 1);
            server[n] = Vector<T>(static_cast<unsigned>(space + 1));
        }
        // The axes are checked on either path.
        expectError<SizeError>([&] { curve.twiceArea(0, space); }, "T Curve<T>::twiceArea(int,int) const",
                               Curve<T>::axesWhat);
        // Cutting the capacity back to n leaves no room for the extra vertex, so the server is in
        // place again and the same refusal is checked on the fast path. The axis asked for is one
        // past the last.
        curve.getServer()->setCapacity(n);
        ASSERT_TRUE(curve.getServer()->inPlace());
        expectError<SizeError>([&] { curve.twiceArea(0, space); }, "T Curve<T>::twiceArea(int,int) const",
                               Curve<T>::axesWhat);
    }
}

// Twice the area of plane curves in place, read two edges a step through the runs:
// the plain sum of the vector arithmetic bit for bit, for even and odd counts, both
// orders of the axes, random and tie-heavy coordinates (repeated and collinear
// vertices), index lists that repeat and jump between blocks.
TYPED_TEST(CurveTest, PlaneAreaInPlaceEqualsThePlainSum)
{
    using T = TypeParam;
    using vorla::add;
    using vorla::mul;
    using vorla::sub;
    // With ties set, coordinates are only 0, 1 or 2, which makes equal and collinear neighbours
    // frequent.
    struct Case {
        int n;
        bool ties;
    };
    // Reading two edges at a time leaves a remainder for one parity of the edge count, so both
    // parities occur, at small and at large size.
    for (const Case c : {Case{3, false}, Case{4, true}, Case{2001, false}, Case{2000, true}, Case{2001, true}}) {
        Curve<T> curve(2, 0, 0, 1, false);
        std::mt19937 rng(static_cast<unsigned>(c.n));
        std::uniform_real_distribution<double> u(-1000.0, 1000.0);
        Vector<T> p(2u);
        for (int k = 0; k < c.n; ++k) {
            for (int a = 0; a < 2; ++a) p[a] = c.ties ? static_cast<T>(static_cast<int>(rng() % 3)) : static_cast<T>(u(rng));
            curve.append(p);
        }
        // Indexes are drawn independently, so some vertices appear several times and others not at
        // all.
        for (int k = 0; k < c.n; ++k) curve.setIndex(k, static_cast<int>(rng() % static_cast<unsigned>(c.n)));
        ASSERT_TRUE(curve.getServer()->inPlace());
        // With the same axis twice each term cancels, so the sum must come out as zero.
        for (const auto& [i, j] : {std::pair{0, 1}, std::pair{1, 0}, std::pair{1, 1}}) {
            // Closing term first, then the others in order, for the same reason of rounding as in
            // the test above.
            T sum = sub(mul(curve.vertex(c.n - 1)[i], curve.vertex(0)[j]), mul(curve.vertex(c.n - 1)[j], curve.vertex(0)[i]));
            for (int k = 1; k < c.n; ++k) {
                const Vector<T>& a = curve.vertex(k - 1);
                const Vector<T>& b = curve.vertex(k);
                sum = add(sum, sub(mul(a[i], b[j]), mul(a[j], b[i])));
            }
            EXPECT_EQ(curve.twiceArea(i, j), sum) << c.n << (c.ties ? " ties" : "") << ", axes " << i << j;
        }
    }
}

// Operations in a plane read coordinates i and j of every vertex: a curve, a point
// or axes that do not have them are refused before anything is read.
TYPED_TEST(CurveTest, PlanarOperationsNeedBothAxes)
{
    using T = TypeParam;
    const std::string what = "The axes exceed the coordinates of the vertices";
    const Curve<T> line = curveOf<T>(false, {{0}, {4}, {2}}, 1);
    const Curve<T> square = curveOf<T>(false, {{0, 0}, {2, 0}, {2, 2}, {0, 2}});
    const Vector<T> p = pointOf<T>(1, 1);
    struct Case
    {
        const Curve<T>* curve;
        int i, j;
    };
    // The one-coordinate line lacks axis 1, tried in both argument places; the square lacks axis
    // 2; and a negative axis is refused in either place.
    const std::vector<Case> cases = {{&line, 0, 1}, {&line, 1, 0}, {&square, 0, 2}, {&square, -1, 1}, {&square, 1, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.curve->getSpace() << " " << c.i << " " << c.j);
        // A private copy for each case, because setClockwise and selfIntersects work on a curve
        // that is not const.
        Curve<T> curve = *c.curve;
        curve.detach();
        expectError<SizeError>([&] { curve.twiceArea(c.i, c.j); }, "T Curve<T>::twiceArea(int,int) const", what);
        // isClockwise and setClockwise take their sign from twiceArea and leave the check to it,
        // so the error names that method. In the same way split reports intersectionIndexes below.
        expectError<SizeError>([&] { curve.isClockwise(c.i, c.j); }, "T Curve<T>::twiceArea(int,int) const", what);
        expectError<SizeError>([&] { curve.setClockwise(true, c.i, c.j); }, "T Curve<T>::twiceArea(int,int) const",
                               what);
        expectError<SizeError>([&] { curve.contains(p, c.i, c.j); },
                               "bool Curve<T>::contains(const Vector<T>&,int,int) const", what);
        expectError<SizeError>([&] { curve.contains(square, c.i, c.j); },
                               "bool Curve<T>::contains(const Curve<T>&,int,int) const", what);
        // The roles are swapped here, since the vertices of the argument are read as well and need
        // both axes too.
        expectError<SizeError>([&] { square.contains(curve, c.i, c.j); },
                               "bool Curve<T>::contains(const Curve<T>&,int,int) const", what);
        expectError<SizeError>([&] { curve.normals(c.i, c.j); }, "Vertices<T> Curve<T>::normals(int,int) const", what);
        expectError<SizeError>([&] { curve.intersects(square, c.i, c.j); },
                               "bool Curve<T>::intersects(const Curve<T>&,int,int) const", what);
        expectError<SizeError>([&] { square.intersects(curve, c.i, c.j); },
                               "bool Curve<T>::intersects(const Curve<T>&,int,int) const", what);
        expectError<SizeError>([&] { curve.intersectionIndexes(square, c.i, c.j); },
                               "std::vector<int> Curve<T>::intersectionIndexes(const Curve<T>&,int,int) const", what);
        expectError<SizeError>([&] { curve.split(square, c.i, c.j); },
                               "std::vector<int> Curve<T>::intersectionIndexes(const Curve<T>&,int,int) const", what);
        expectError<SizeError>([&] { curve.selfIntersects(c.i, c.j); }, "bool Curve<T>::selfIntersects(int,int)", what);
        if constexpr (!std::is_same_v<T, int>) {
            Vector<T> errors;
            expectError<SizeError>([&] { curve.resamplingError(square, errors, c.i, c.j); },
                                   "void Curve<T>::resamplingError(...) const", what);
        }
    }
    // A point without the ordinate.
    expectError<SizeError>([&] { square.contains(vectorOf<T>({1}), 0, 1); },
                           "bool Curve<T>::contains(const Vector<T>&,int,int) const", what);
    // Curves without vertices read nothing, whatever the axes.
    const Curve<T> empty(1, 0, 0, 0, false);
    EXPECT_EQ(empty.twiceArea(0, 1), T(0));
    EXPECT_FALSE(empty.contains(p, 0, 1));
    EXPECT_FALSE(empty.intersects(square, 0, 1));
}

TEST(CurveIntTest, MeasuresNeedingARootAreRefused)
{
    const std::string what = "Method not available for type 'int'";
    const std::string distance = "int Vector<int>::distance(const Vector&) const";
    // The area needs no root, so the last line still gets 8 for the very curve whose length,
    // closest point and normals are refused.
    Curve<int> square = curveOf<int>(false, {{0, 0}, {2, 0}, {2, 2}, {0, 2}});
    Vector<int> closest;
    expectError<TypeError>([&] { square.length(); }, distance, what);
    // The closing edge of a single vertex is still measured, from the vertex to itself, so the
    // refusal appears. An open single vertex has no distance to take and returns 0.
    expectError<TypeError>([&] { curveOf<int>(false, {{1, 1}}).length(); }, distance, what);
    expectError<TypeError>([&] { curveOf<int>(true, {{1, 1}, {2, 2}}).length(); }, distance, what);
    EXPECT_EQ(curveOf<int>(true, {{1, 1}}).length(), 0);
    expectError<TypeError>([&] { square.closestPoint(pointOf<int>(1, 1), closest); }, distance, what);
    expectError<TypeError>([&] { square.normals(0, 1); }, "void Vector<int>::normalize()", what);
    EXPECT_EQ(square.twiceArea(0, 1), 8);
}

TYPED_TEST(CurveTest, Signature)
{
    using T = TypeParam;
    const Curve<T> square = curveOf<T>(false, {{0, 0}, {2, 0}, {2, 2}, {0, 2}});
    // One entry per vertex, the squared distance from the centre of the vertices. Around (1, 1)
    // each corner gives 1 + 1 = 2. Squares need no root, so this works for int as well.
    const Vector<T> s = square.signature();
    EXPECT_EQ(coords(s), (std::vector<long double>{2, 2, 2, 2}));
    const Curve<T> line = curveOf<T>(true, {{0, 0, 0}, {4, 0, 0}, {0, 0, 8}}, 3);
    // Centre (4/3, 0, 8/3) for the floating types, (1, 0, 2) for int.
    if (std::is_same_v<T, int>) {
        // From the truncated centre (1, 0, 2): 1 + 4 = 5, 9 + 4 = 13 and 1 + 36 = 37.
        EXPECT_EQ(coords(line.signature()), (std::vector<long double>{5, 13, 37}));
    } else {
        EXPECT_NEAR(static_cast<double>(line.signature()[0]), 16.0 / 9 + 64.0 / 9, 1e-5);
    }
}

// Intersections, splitting and joining.

template <class T>
std::vector<std::vector<long double>> verticesOf(const Curve<T>& c)
{
    // Reads through the curve's index list, so the result follows the order of travel and not the
    // order on the server.
    std::vector<std::vector<long double>> v;
    for (int k = 0; k < c.getNumVertices(); ++k) v.push_back(coords(c[k]));
    return v;
}

TYPED_TEST(CurveTest, SquareSplitAcrossEdgesOneAndThree)
{
    using T = TypeParam;
    const Curve<T> square = curveOf<T>(false, {{0, 0}, {4, 0}, {4, 4}, {0, 4}});
    const Curve<T> line = curveOf<T>(true, {{2, -1}, {2, 5}});
    // Edges count from 0, edge k starting at vertex k. The upright line meets the bottom edge 0
    // and the top edge 2. The result names edges of the curve that is asked, one entry per
    // crossing, so the line with its single edge reports 0 twice.
    EXPECT_EQ(square.intersectionIndexes(line, 0, 1), (std::vector<int>{0, 2}));
    EXPECT_EQ(line.intersectionIndexes(square, 0, 1), (std::vector<int>{0, 0}));

    const Curve<T> across = curveOf<T>(true, {{-1, 2}, {5, 2}});
    const std::vector<int> indexes = square.intersectionIndexes(across, 0, 1);
    ASSERT_EQ(indexes, (std::vector<int>{1, 3}));
    const std::vector<Curve<T>> pieces = square.split(across, 0, 1);
    ASSERT_EQ(pieces.size(), 2u);
    // The horizontal line meets edges 1 and 3. Pieces are made of existing vertices only: the
    // crossing points (4, 2) and (0, 2) are not inserted.
    EXPECT_EQ(verticesOf(pieces[0]), (std::vector<std::vector<long double>>{{0, 0}, {4, 0}}));
    EXPECT_EQ(verticesOf(pieces[1]), (std::vector<std::vector<long double>>{{4, 0}, {4, 4}, {0, 4}}));
    for (const Curve<T>& piece : pieces) {
        EXPECT_TRUE(piece.isClosed());
        EXPECT_NE(piece.getServer(), square.getServer());
    }
    EXPECT_NE(pieces[0].getServer(), pieces[1].getServer());
}

TYPED_TEST(CurveTest, HexagonSplitAcrossEdgesOneAndFour)
{
    using T = TypeParam;
    Curve<T> hexagon = curveOf<T>(false, {{2, 0}, {4, 0}, {6, 2}, {4, 4}, {2, 4}, {0, 2}});
    // For a pair p, q the remaining piece keeps the vertices up to p and those after q, here P0,
    // P1 and P5. The piece cut out runs from p to q + 1, here P1 to P5, so the end vertices belong
    // to both. Where q is the closing edge, as for the square above, vertex q + 1 does not exist
    // and the piece ends at q.
    const std::vector<Curve<T>> pieces = hexagon.split(std::vector<int>{1, 4});
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(verticesOf(pieces[0]), (std::vector<std::vector<long double>>{{2, 0}, {4, 0}, {0, 2}}));
    EXPECT_EQ(verticesOf(pieces[1]), (std::vector<std::vector<long double>>{{4, 0}, {6, 2}, {4, 4}, {2, 4}, {0, 2}}));
    EXPECT_TRUE(pieces[0].isClosed());
    EXPECT_TRUE(pieces[1].isClosed());

    // Pieces are independent of the source.
    hexagon[1][0] = 40;
    EXPECT_EQ(pieces[0][1][0], T(4));

    // An odd last index is ignored; no pair gives a detached copy.
    EXPECT_EQ(verticesOf(hexagon.split(std::vector<int>{1, 4, 5})[0]), verticesOf(hexagon.split(std::vector<int>{1, 4})[0]));
    const std::vector<Curve<T>> whole = hexagon.split(std::vector<int>{3});
    ASSERT_EQ(whole.size(), 1u);
    EXPECT_EQ(verticesOf(whole[0]), verticesOf(hexagon));
    EXPECT_NE(whole[0].getServer(), hexagon.getServer());
    EXPECT_EQ(hexagon.split(std::vector<int>{}).size(), 1u);

    // Two pairs, and an open curve.
    const std::vector<Curve<T>> three = hexagon.split(std::vector<int>{0, 1, 3, 5});
    ASSERT_EQ(three.size(), 3u);
    EXPECT_EQ(three[0].getNumVertices(), 3);  // P0, P2, P3
    // The piece keeps the numbering of its source: its third vertex is still number 3 on its own
    // copy of the server.
    EXPECT_EQ(three[0].getIndex(2), 3);
    EXPECT_EQ(three[1].getNumVertices(), 3);
    EXPECT_EQ(three[2].getNumVertices(), 3);  // P3, P4, P5
    const Curve<T> open = curveOf<T>(true, {{0, 0}, {1, 0}, {2, 0}, {3, 0}});
    const std::vector<Curve<T>> halves = open.split(std::vector<int>{0, 2});
    // Pieces take over the openness of the source. For the pair (0, 2) they are P0, P3 and P0 to
    // P3.
    EXPECT_TRUE(halves[0].isOpen());
    EXPECT_EQ(halves[0].getNumVertices(), 2);
    EXPECT_EQ(halves[1].getNumVertices(), 4);
}

TYPED_TEST(CurveTest, SplitRefusesBadPairs)
{
    using T = TypeParam;
    const Curve<T> square = curveOf<T>(false, {{0, 0}, {4, 0}, {4, 4}, {0, 4}});
    const Curve<T> open = curveOf<T>(true, {{0, 0}, {4, 0}, {4, 4}, {0, 4}});
    const std::string where = "std::vector<Curve<T> > Curve<T>::split(const std::vector<int>&) const";
    // Equal, falling and overlapping: in the last list the second pair starts at 1, before the
    // first has ended at 2.
    const std::vector<std::vector<int>> badOrder = {{1, 1}, {2, 1}, {0, 2, 1, 3}};
    for (const auto& indexes : badOrder)
        expectError<UsageError>([&] { square.split(indexes); }, where, "Edge pairs must be increasing and must not overlap");
    const std::vector<std::vector<int>> missing = {{-1, 2}, {1, 4}};
    for (const auto& indexes : missing) expectError<UsageError>([&] { square.split(indexes); }, where, "No such edge");
    // Edge 3 of four vertices is the closing edge, which an open curve does not have.
    expectError<UsageError>([&] { open.split(std::vector<int>{1, 3}); }, where, "No such edge");
    // Pairs may meet in one edge: 2 ends the first pair and starts the second.
    EXPECT_EQ(square.split(std::vector<int>{0, 2, 2, 3}).size(), 3u);
    // A line crossing one edge twice gives an equal pair.
    const Curve<T> zigzag = curveOf<T>(true, {{1, -1}, {2, 1}, {3, -1}});
    // The zigzag passes the bottom edge at x = 1.5 and again at x = 2.5. The indexes alone cannot
    // tell the two apart, so split refuses instead of cutting an empty piece.
    EXPECT_EQ(square.intersectionIndexes(zigzag, 0, 1), (std::vector<int>{0, 0}));
    expectError<UsageError>([&] { square.split(zigzag, 0, 1); }, where, "Edge pairs must be increasing and must not overlap");
}

TYPED_TEST(CurveTest, IntersectionTests)
{
    using T = TypeParam;
    const Curve<T> square = curveOf<T>(false, {{0, 0}, {2, 0}, {2, 2}, {0, 2}});
    // Touching at one point.
    EXPECT_TRUE(square.intersects(curveOf<T>(true, {{2, 2}, {5, 5}}), 0, 1));
    EXPECT_TRUE(square.intersects(curveOf<T>(true, {{3, 1}, {2, 1}}), 0, 1));
    // Collinear and overlapping only.
    const Curve<T> large = curveOf<T>(false, {{0, 0}, {4, 0}, {4, 4}, {0, 4}});
    // Parallel edges that overlap report no crossing. The short line stays clear of the side edges
    // at x = 0 and x = 4, so no other edge can report one.
    EXPECT_FALSE(large.intersects(curveOf<T>(true, {{1, 0}, {3, 0}}), 0, 1));
    EXPECT_FALSE(square.intersects(curveOf<T>(true, {{3, 0}, {3, 5}}), 0, 1));
    // A single vertex has no edge and so never intersects, even though it lies inside the square.
    EXPECT_FALSE(square.intersects(curveOf<T>(true, {{1, 1}}), 0, 1));
    // A curve against itself: consecutive edges share a vertex.
    EXPECT_TRUE(square.intersects(square, 0, 1));
    // The closing edge takes part.
    EXPECT_TRUE(square.intersects(curveOf<T>(true, {{-1, 1}, {1, 1}}), 0, 1));
    // Without its closing edge the square has no left side at x = 0, so the same line meets
    // nothing.
    EXPECT_FALSE(curveOf<T>(true, {{0, 0}, {2, 0}, {2, 2}, {0, 2}}).intersects(curveOf<T>(true, {{-1, 1}, {1, 1}}), 0, 1));

    // A triangle never self-intersects; an open polyline ending on its first edge does.
    Curve<T> triangle = curveOf<T>(false, {{0, 0}, {4, 0}, {0, 4}});
    // Unlike intersects, this test has to leave out the vertex that consecutive edges share,
    // including the one between the last edge and the first of a closed curve.
    EXPECT_FALSE(triangle.selfIntersects(0, 1));
    Curve<T> hook = curveOf<T>(true, {{0, 0}, {4, 0}, {4, 4}, {2, 0}});
    EXPECT_TRUE(hook.selfIntersects(0, 1));
    Curve<T> openSquare = curveOf<T>(true, {{0, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 0}});
    // An open curve that returns to its first point does count: its last and first edges are not
    // neighbours, so their common point is a real contact.
    EXPECT_TRUE(openSquare.selfIntersects(0, 1));
    Curve<T> bowtie = curveOf<T>(false, {{0, 0}, {2, 2}, {2, 0}, {0, 2}});
    EXPECT_TRUE(bowtie.selfIntersects(0, 1));
    Curve<T> convex = curveOf<T>(false, {{0, 0}, {2, 0}, {3, 2}, {1, 3}, {-1, 2}});
    EXPECT_FALSE(convex.selfIntersects(0, 1));
}

// The plain pairwise scan over the edge walks, as reference.
template <class T>
std::vector<int> pairwise(const Curve<T>& a, const Curve<T>& b, int i, int j)
{
    // One entry per crossing pair, in the order of the edges of a, with repeats when an edge of a
    // is met several times. Results are compared as whole lists, so intersectionIndexes must keep
    // the same order and repeats.
    std::vector<int> indexes;
    typename Curve<T>::__ConcreteEdgeIterator p(a);
    typename Curve<T>::__ConcreteEdgeIterator q(b);
    for (int k = 0; p.current(); p++, ++k)
        for (q.rewind(); q.current(); q++)
            if (p.current()->projectionIntersects(*q.current(), i, j, nullptr)) indexes.push_back(k);
    return indexes;
}

TYPED_TEST(CurveTest, IntersectionsMatchThePairwiseScan)
{
    using T = TypeParam;
    std::mt19937 engine(7);
    // Small integers (exact arithmetic), fractions and large values.
    const std::vector<std::pair<long double, long double>> scales = {{1, 0}, {0.37L, 0}, {1, 1e6L}, {1, -5e8L}};
    // Each pair holds a factor and an offset. At -5e8 neighbouring float values are 32 apart, so
    // many points collapse onto each other there, which produces ties and edges without length.
    for (const auto& scale : scales) {
        for (int trial = 0; trial < 60; ++trial) {
            auto random = [&](int n, long double shift) {
                std::vector<std::pair<long double, long double>> points;
                for (int k = 0; k < n; ++k)
                    points.emplace_back(scale.first * (static_cast<int>(engine() % 21) - 10) + shift + scale.second,
                                        scale.first * (static_cast<int>(engine() % 21) - 10) + scale.second);
                return points;
            };
            // Coordinates span 20 units, so shifts of 0, 12 and 24 units move b from full overlap
            // through partial overlap to clearly beside a.
            const long double shift = (trial % 3) * 12 * scale.first;
            const Curve<T> a = curveFrom<T>(trial % 2 == 0, random(2 + static_cast<int>(engine() % 6), 0));
            // With a single vertex b has no edges, so the empty result is covered too.
            const Curve<T> b = curveFrom<T>(trial % 4 == 0, random(1 + static_cast<int>(engine() % 6), shift));
            const std::vector<int> expected = pairwise(a, b, 0, 1);
            EXPECT_EQ(a.intersectionIndexes(b, 0, 1), expected);
            EXPECT_EQ(a.intersects(b, 0, 1), !expected.empty());
        }
    }
}

// Curves of many edges against the pairwise scan: random real polylines, points on one
// line with rounded ordinates (nearly collinear edges whose boxes are apart, which the
// rounded test may still accept), nearly parallel edges at tiny offsets, grids of few
// values (ties, touching and overlapping edges), repeated points, extreme magnitudes
// and not-a-number coordinates.
TYPED_TEST(CurveTest, IntersectionsOfLongCurvesMatchThePairwiseScan)
{
    using T = TypeParam;
    using Points = std::vector<std::pair<long double, long double>>;
    std::mt19937 engine(11);
    std::uniform_real_distribution<long double> unit(0, 1);
    // Points spread evenly over a square with its lower corner at (x0, y0).
    auto walk = [&](int n, long double x0, long double y0, long double width) {
        Points p;
        for (int k = 0; k < n; ++k) p.emplace_back(x0 + width * unit(engine), y0 + width * unit(engine));
        return p;
    };
    // Ordinates are rounded when computed and again when stored as T, so the points lie only
    // nearly on the line.
    auto onLine = [&](int n, long double x0, long double length, long double slope, long double shift) {
        Points p;
        for (int k = 0; k < n; ++k) {
            const long double x = x0 + length * unit(engine);
            p.emplace_back(x, slope * x + shift);
        }
        return p;
    };
    // Few distinct values per axis, so equal points, shared lines and touching edges are common.
    auto grid = [&](int n, int values, long double step, long double x0) {
        Points p;
        for (int k = 0; k < n; ++k)
            p.emplace_back(x0 + step * static_cast<int>(engine() % values), step * static_cast<int>(engine() % values));
        return p;
    };
    struct Case {
        const char* what;
        Points a, b;
    };
    std::vector<Case> cases;
    for (int trial = 0; trial < 4; ++trial) {
        // The abscissas run from 0 to 100 and from 150 to 250, so no boxes overlap. The next case
        // moves b to 40 to give real crossings.
        cases.push_back({"random, apart", walk(120, 0, 0, 100), walk(110, 150, 20, 100)});
        cases.push_back({"random, crossing", walk(120, 0, 0, 100), walk(90, 40, 30, 100)});
        cases.push_back({"one line, apart", onLine(80, 0, 10, 0.1L, 0.3L), onLine(70, 20, 10, 0.1L, 0.3L)});
        cases.push_back({"one line, mixed", onLine(80, 0, 30, 1 / 3.0L, 0.7L), onLine(70, 5, 40, 1 / 3.0L, 0.7L)});
        cases.push_back({"steep line", onLine(60, 0, 1e-3L, 7e3L, -1.1L), onLine(60, 2e-3L, 1e-3L, 7e3L, -1.1L)});
        cases.push_back({"far on one line", onLine(60, 1e5L, 3, 0.7L, 0.1L), onLine(60, -1e5L, 3, 0.7L, 0.1L)});
        Points offset = onLine(60, 40, 10, 0.3L, 1);
        // Raises each point by 0 to 4 steps of 1e-12, which double can still represent at this
        // height while float cannot.
        for (auto& q : offset) q.second += 1e-12L * static_cast<int>(engine() % 5);
        cases.push_back({"parallel, tiny offsets", onLine(60, 0, 30, 0.3L, 1), offset});
        cases.push_back({"grid", grid(150, 6, 1, 0), grid(150, 6, 1, 2)});
        cases.push_back({"half grid", grid(150, 5, 0.5L, 0), grid(150, 5, 0.5L, 1)});
        cases.push_back({"shifted grid", grid(100, 5, 1, 1e6L + 0.25L), grid(100, 5, 1, 1e6L + 1.25L)});
    }
    Points repeated = walk(40, 0, 0, 10);
    // Puts a copy in front of every third position while the list grows from 40 to 60 points, so
    // every second original point appears twice and gives an edge of length zero.
    for (std::size_t k = 0; k < repeated.size(); k += 3) repeated.insert(repeated.begin() + k, repeated[k]);
    cases.push_back({"repeated points", repeated, walk(40, 3, 3, 10)});
    cases.push_back({"one point", {{1, 1}}, walk(20, 0, 0, 3)});
    Points huge = walk(30, 0, 0, 10);
    // In float the product of two such coordinates overflows to infinity, and the products of the
    // tiny case further down vanish to zero. Each curve is tested against itself, so all its edges
    // also coincide in pairs.
    for (auto& q : huge) q = {q.first * 1e30L, q.second * 1e30L};
    cases.push_back({"huge", huge, huge});
    Points tiny = walk(30, 0, 0, 10);
    for (auto& q : tiny) q = {q.first * 1e-30L, q.second * 1e-30L};
    cases.push_back({"tiny", tiny, tiny});
    if constexpr (!std::is_same_v<T, int>) {
        Points holes = walk(30, 0, 0, 10);
        // One abscissa without order and one infinite ordinate: comparisons with the first are
        // false, so a search that sorts or skips edges by their extent must still keep what the
        // plain scan finds.
        holes[7].first = std::numeric_limits<long double>::quiet_NaN();
        holes[12].second = std::numeric_limits<long double>::infinity();
        cases.push_back({"not a number", holes, walk(30, 0, 0, 10)});
    }
    int acceptedApart = 0;
    for (const Case& c : cases) {
        // All four combinations, because a closing edge can span the whole curve and cross where
        // the others do not.
        for (bool openA : {true, false})
            for (bool openB : {true, false}) {
                SCOPED_TRACE(testing::Message() << c.what << (openA ? " open" : " closed") << (openB ? " open" : " closed"));
                const Curve<T> a = curveFrom<T>(openA, c.a);
                const Curve<T> b = curveFrom<T>(openB, c.b);
                const std::vector<int> expected = pairwise(a, b, 0, 1);
                EXPECT_EQ(a.intersectionIndexes(b, 0, 1), expected);
                EXPECT_EQ(a.intersects(b, 0, 1), !expected.empty());
                // Whether two curves meet must not depend on which of them is asked.
                EXPECT_EQ(b.intersects(a, 0, 1), !expected.empty());
                if (openA && openB && std::string(c.what) == "one line, apart") acceptedApart += !expected.empty();
            }
    }
    // The rounded test does accept edges of one line whose boxes are apart.
    if constexpr (!std::is_same_v<T, int>) {
        // Guards the test data itself. Without at least one such hit the cases above would also
        // pass for a search that drops edge pairs as soon as their boxes are apart.
        EXPECT_GT(acceptedApart, 0);
    }
}

TYPED_TEST(CurveTest, Join)
{
    using T = TypeParam;
    const Curve<T> square = curveOf<T>(true, {{0, 0}, {2, 0}, {2, 2}, {0, 2}});
    const Curve<T> dot = curveOf<T>(true, {{5, 1}});
    const Curve<T> joined = square.join(dot);
    EXPECT_TRUE(joined.isClosed());
    // The bridge between the curves is walked both ways, so the vertex at each end appears twice:
    // the count is the sum of both plus 2. The result is closed although both inputs are open.
    EXPECT_EQ(joined.getNumVertices(), 4 + 3);
    EXPECT_NE(joined.getServer(), square.getServer());
    EXPECT_EQ(verticesOf(joined),
              (std::vector<std::vector<long double>>{{0, 0}, {2, 0}, {5, 1}, {5, 1}, {2, 0}, {2, 2}, {0, 2}}));

    // The nearest pair is (2, 2) and (3, 3). The walk follows the square to (2, 2), goes round the
    // other curve starting and ending at (3, 3), then returns to (2, 2) and finishes the square.
    // For the dot, (2, 0) and (2, 2) are equally near and the earlier one is taken.
    const Curve<T> other = curveOf<T>(false, {{10, 10}, {3, 3}, {10, 3}});
    EXPECT_EQ(verticesOf(square.join(other)), (std::vector<std::vector<long double>>{
                                                  {0, 0}, {2, 0}, {2, 2}, {3, 3}, {10, 3}, {10, 10}, {3, 3}, {2, 2}, {0, 2}}));

    const std::string where = "Curve<T> Curve<T>::join(const Curve<T>&) const";
    // Without a vertex on both sides there is no bridge to build, so an empty curve is refused as
    // argument and as receiver.
    expectError<SizeError>([&] { square.join(Curve<T>()); }, where, "Cannot join an empty curve");
    expectError<SizeError>([&] { Curve<T>().join(square); }, where, "Cannot join an empty curve");
}

}  // namespace curve_test
