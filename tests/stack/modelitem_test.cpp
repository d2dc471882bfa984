/*
 * Drives ModelItem through edits, searches and turning tests and compares the outcome with
 * coordinates worked out by hand. Fixture ties an item to a model that supplies geometry, point
 * size and line width. An edit leaves its trace in three places read back here: the vertex list,
 * the selection flags and updateBox_, which holds the raw extent after single-vertex edits and a
 * widened one after appendVertices and removeSelection. Expectations follow the edit they belong
 * to, so the order of lines within a test matters.
 */
#include <algorithm>
#include <climits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "geometry/curve.h"
#include "stack/model.h"
#include "stack/modelitem.h"
#include "stack/modelproperties.h"
#include "stack/stackslice.h"
#include "tests/common/capture.h"
#include "tests/stack/itemarea.h"
#include "tests/stack/turningcases.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace modelitem_test {

namespace {

Vector<int> pt(int x, int y)
{
    Vector<int> v(2);
    v[0] = x;
    v[1] = y;
    return v;
}

Vertices<int> list(const std::vector<std::pair<int, int>>& points)
{
    Vertices<int> vs(2, 0, 8, 8);
    for (auto [x, y] : points) vs.append(pt(x, y));
    return vs;
}

// The model is declared before the item and so destroyed after it, which keeps the pointer
// recorded by setModel valid. Geometry is set before any vertex arrives; without points
// setVertices is not called at all.
struct Fixture {
    Model model;
    ModelItem item;
    explicit Fixture(MPrimitive geometry, const std::vector<std::pair<int, int>>& points = {})
    {
        model.getProperties().setGeometry(geometry);
        // Point size 3, line width 1: the widening is 3 below and 4 above.
        item.setModel(&model);
        if (!points.empty()) item.setVertices(list(points));
    }
};

// The first corner holds the smallest coordinates, the second the largest. A failed ASSERT leaves
// only this helper, before the corners are read; the calling test goes on.
void expectBox(const BoundingBox<int>& box, int x0, int y0, int x1, int y1)
{
    ASSERT_TRUE(box.isValid());
    EXPECT_EQ(box.getVertex1()[0], x0);
    EXPECT_EQ(box.getVertex1()[1], y0);
    EXPECT_EQ(box.getVertex2()[0], x1);
    EXPECT_EQ(box.getVertex2()[1], y1);
}

} // namespace

TEST(ModelItem, NewItem)
{
    ModelItem item;
    EXPECT_EQ(item.getSize(), 0);
    EXPECT_EQ(item.selection.getSize(), 0);
    EXPECT_EQ(item.getModel(), nullptr);
    EXPECT_EQ(item.getSlice(), nullptr);
    EXPECT_FALSE(item.updateBox_.isValid());
    Fixture f(Polygon);
    EXPECT_FALSE(f.item.boundingBox().isValid());
}

TEST(ModelItem, UpdateBoxOfEveryEdit)
{
    Fixture f(Polyline);
    f.item.appendVertex(pt(5, 5));
    f.item.selection.set(true);
    expectBox(f.item.updateBox_, 5, 5, 5, 5);
    f.item.appendVertex(pt(1, 9));
    EXPECT_EQ(f.item.selection.getSize(), 0);
    expectBox(f.item.updateBox_, 1, 5, 5, 9);
    // updateBox() widens its result and leaves updateBox_ raw: x 1..5 becomes 1 - 3 = -2 to 5 + 4
    // = 9, y 5..9 becomes 2 to 13.
    expectBox(f.item.updateBox(), -2, 2, 9, 13);

    // Empty list: nothing changes.
    f.item.appendVertices(Vertices<int>(2, 0, 1, 1));
    EXPECT_EQ(f.item.getSize(), 2);
    expectBox(f.item.updateBox_, 1, 5, 5, 9);
    f.item.appendVertices(list({{20, 0}}));
    EXPECT_EQ(f.item.getSize(), 3);
    // Appending a list records a box already widened: the vertices span x 1..20 and y 0..9, giving
    // -2..24 and -3..13.
    expectBox(f.item.updateBox_, -2, -3, 24, 13);

    // Open contour (5,5) (1,9) (20,0): inserting at 1 spans 0..2 after insertion.
    f.item.selection.set(true);
    f.item.insertVertex(1, pt(3, 3));
    // The new vertex comes in unselected and later flags move up with their vertices, so the
    // former vertex 1 is still selected as vertex 2.
    EXPECT_FALSE(f.item.selection.isSelected(1));
    EXPECT_TRUE(f.item.selection.isSelected(2));
    expectBox(f.item.updateBox_, 1, 3, 5, 9);
    // Index 4 equals the size, so this adds at the end. In an open contour the box spans only
    // (20,0) and (30,1), not vertex 0.
    f.item.insertVertex(4, pt(30, 1));
    EXPECT_EQ(f.item.getSize(), 5);
    expectBox(f.item.updateBox_, 20, 0, 30, 1);

    // Remove: the box before the removal.
    f.item.removeVertex(4);
    expectBox(f.item.updateBox_, 20, 0, 30, 1);
    // Four vertices are left and three are selected, since (3,3) was inserted unselected.
    EXPECT_EQ(f.item.selection.getSize(), 3);

    // Move writes through shared storage; box is the union before and after.
    Vertices<int> shared(f.item.getVertices());
    f.item.moveVertex(0, pt(8, 40));
    EXPECT_EQ(shared.vertex(0)[1], 40);
    // Vertex 0 has the one neighbour (3,3): with (5,5) before and (8,40) after, the union is x
    // 3..8 and y 3..40.
    expectBox(f.item.updateBox_, 3, 3, 8, 40);

    // Both bounds are included: (3,3) and (1,9) go, (8,40) and (20,0) stay. Of the three selected
    // vertices only (1,9) is lost, hence 2.
    f.item.removeVertices(1, 2);
    EXPECT_EQ(f.item.getSize(), 2);
    EXPECT_EQ(f.item.selection.getSize(), 2);
}

TEST(ModelItem, RemovalsBySelection)
{
    Fixture f(Polygon, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}});
    f.item.removeVertices(2, 4);
    EXPECT_EQ(f.item.getSize(), 4);
    EXPECT_EQ(f.item.getVertices().vertex(2)[0], 5);
    f.item.removeVertices(3, 3);
    EXPECT_EQ(f.item.getSize(), 3);

    // An empty selection removes nothing, not the whole list.
    f.item.removeSelectedVertices();
    EXPECT_EQ(f.item.getSize(), 3);
    f.item.selection.set(true, 1, false);
    // The selected vertices come back on a server of their own, unlike a plain copy of a list,
    // which shares its storage.
    Vertices<int> sel = f.item.selectedVertices();
    ASSERT_EQ(sel.getNumVertices(), 1);
    EXPECT_NE(sel.getServer(), f.item.getVertices().getServer());
    EXPECT_EQ(f.item.unselectedVertices().getNumVertices(), 2);
    const std::string out = capturedStdout([&] { f.item.removeSelection(); });
    (void)out;
    EXPECT_EQ(f.item.getSize(), 2);
    EXPECT_EQ(f.item.selection.getSize(), 0);
    // (0,0) and (5,0) are left; widened by 3 below and 4 above they give -3..9 and -3..4.
    expectBox(f.item.updateBox_, -3, -3, 9, 4);

    f.item.selection.set(true);
    f.item.removeUnselectedVertices();
    EXPECT_EQ(f.item.getSize(), 2);
    f.item.selection.set(false);
    f.item.removeUnselectedVertices();
    EXPECT_EQ(f.item.getSize(), 0);
    EXPECT_EQ(f.item.selection.getSize(), 0);
}

// The box covers the vertex and the neighbours its geometry gives it, without widening. Vertex 0
// of the closed square has vertices 3 and 1; the ends of the open contour have one neighbour each;
// in a polygon of two both neighbours are the same vertex; a point has none.
TEST(ModelItem, NeighbourhoodBoxes)
{
    Fixture closed(Polygon, {{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    closed.item.computeVertexUpdateBox(0);
    expectBox(closed.item.updateBox_, 0, 0, 10, 10);
    Fixture open(Polyline, {{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    open.item.computeVertexUpdateBox(0);
    expectBox(open.item.updateBox_, 0, 0, 10, 0);
    open.item.computeVertexUpdateBox(3);
    expectBox(open.item.updateBox_, 0, 10, 10, 10);
    Fixture two(Polygon, {{5, 1}, {2, 7}});
    two.item.computeVertexUpdateBox(0);
    expectBox(two.item.updateBox_, 2, 1, 5, 7);
    Fixture points(Polypoint, {{5, 1}, {2, 7}});
    points.item.computeVertexUpdateBox(1);
    expectBox(points.item.updateBox_, 2, 7, 2, 7);
}

// The limit is inclusive: distance 3 passes at limit 3, distance 4 does not. The last argument
// lets closeness to an end count: (0,2) is 2 from the first end and passes only with it. The
// longest segment here measures 2000000000, whose square, 4 * 10^18, fits in 64 bits but not in
// 32.
TEST(ModelItem, PointNearSegment)
{
    const Vector<int> a = pt(0, 0), b = pt(10, 0);
    EXPECT_TRUE(ModelItem::pointNearSegment(a, b, pt(5, 3), 3, false));
    EXPECT_FALSE(ModelItem::pointNearSegment(a, b, pt(5, 4), 3, false));
    EXPECT_TRUE(ModelItem::pointNearSegment(a, b, pt(5, 0), 0, false));
    // On the perpendicular through an end: only through the ends.
    EXPECT_FALSE(ModelItem::pointNearSegment(a, b, pt(0, 2), 3, false));
    EXPECT_TRUE(ModelItem::pointNearSegment(a, b, pt(0, 2), 3, true));
    EXPECT_FALSE(ModelItem::pointNearSegment(a, b, pt(13, 0), 2, true));
    // Length 0.
    EXPECT_FALSE(ModelItem::pointNearSegment(a, a, pt(0, 0), 1, false));
    EXPECT_TRUE(ModelItem::pointNearSegment(a, a, pt(1, 0), 1, true));
    // Coordinates whose products overflow 32 bits.
    EXPECT_TRUE(ModelItem::pointNearSegment(pt(-1000000000, 0), pt(1000000000, 0), pt(0, 1), 1, false));
}

// For points, findNearVertex returns the first vertex within the limit and findNearestVertex the
// closest. For contours, findNearVertex tests segments and returns the end index of the one found,
// while findInsertion returns the index a new vertex on that segment would take. -1 means nothing
// was within the limit.
TEST(ModelItem, Searches)
{
    Fixture f(Polypoint, {{0, 0}, {4, 0}, {2, 0}, {-2, 0}});
    EXPECT_EQ(f.item.findNearestVertex(pt(3, 0), 1), 1);  // tie between 1 and 2: lower index
    EXPECT_EQ(f.item.findNearestVertex(pt(0, 1), 0), -1);
    EXPECT_EQ(f.item.findNearestVertex(pt(2, 0), 0), 2);
    EXPECT_EQ(f.item.findNearVertex(pt(3, 0), 3), 0);      // first, not nearest
    // Points have no segment to split, so the insertion index is the size at whatever distance.
    EXPECT_EQ(f.item.findInsertion(pt(100, 100), 1), 4);

    Fixture square(Polygon, {{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    Fixture path(Polyline, {{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    // One unit from the side joining (0,10) to (0,0), which only the polygon has. Insertion there
    // goes after vertex 3, at index 4, whereas findNearVertex names the side's end, vertex 0.
    const Vector<int> nearClosing = pt(1, 5);
    EXPECT_EQ(square.item.findInsertion(nearClosing, 1), 4);
    EXPECT_EQ(path.item.findInsertion(nearClosing, 1), -1);
    EXPECT_EQ(square.item.findNearVertex(nearClosing, 1), 0);
    EXPECT_EQ(path.item.findNearVertex(nearClosing, 1), -1);
    EXPECT_EQ(square.item.findInsertion(pt(5, 1), 1), 1);
    EXPECT_EQ(path.item.findNearVertex(pt(11, 5), 1), 2);
    EXPECT_EQ(square.item.findNearVertex(pt(5, 5), 1), -1);

    // A polygon of one vertex has a closing side of length 0. findNearVertex counts the ends and
    // finds it, findInsertion does not; the open contour has no segment at all.
    Fixture oneClosed(Polygon, {{3, 3}});
    Fixture oneOpen(Polyline, {{3, 3}});
    EXPECT_EQ(oneClosed.item.findNearVertex(pt(3, 4), 1), 0);
    EXPECT_EQ(oneOpen.item.findNearVertex(pt(3, 4), 1), -1);
    EXPECT_EQ(oneClosed.item.findInsertion(pt(3, 4), 1), -1);
    Fixture twoOpen(Polyline, {{0, 0}, {10, 0}});
    EXPECT_EQ(twoOpen.item.findInsertion(pt(5, 1), 1), 1);
    // The position is closest to vertex 0, yet the answer is the segment's end index, 1.
    EXPECT_EQ(twoOpen.item.findNearVertex(pt(-1, 0), 1), 1);
    Fixture empty(Polygon);
    EXPECT_EQ(empty.item.findNearVertex(pt(0, 0), 5), -1);
    EXPECT_EQ(empty.item.findNearestVertex(pt(0, 0), 5), -1);
}

// The searches and the box read the coordinates through the blocks of a server in
// place, or through the vertex objects: the same answers, those of a plain scan.
TEST(ModelItem, SearchesAndBoxOnEveryPath)
{
    std::vector<std::pair<int, int>> points;
    unsigned seed = 3;
    for (int k = 0; k < 3000; ++k) {
        seed = seed * 1103515245u + 12345u;
        points.emplace_back(static_cast<int>((seed >> 8) % 200u), static_cast<int>((seed >> 18) % 150u));
    }
    const Vector<int> probe = pt(100, 70);
    long long best = -1;
    int nearest = -1, first = -1;
    int lo[2] = {1000, 1000}, hi[2] = {-1, -1};
    for (int k = 0; k < 3000; ++k) {
        const auto [x, y] = points[static_cast<std::size_t>(k)];
        // Distances are compared squared, limit 3 as 9, so nothing is rounded. The strict
        // comparison with best keeps the lower index on a tie, as findNearestVertex does.
        const long long d = (x - 100LL) * (x - 100) + (y - 70LL) * (y - 70);
        if (d <= 9 && (nearest < 0 || d < best)) {
            nearest = k;
            best = d;
        }
        if (d <= 9 && first < 0) first = k;
        lo[0] = std::min(lo[0], x);
        lo[1] = std::min(lo[1], y);
        hi[0] = std::max(hi[0], x);
        hi[1] = std::max(hi[1], y);
    }
    ASSERT_GE(nearest, 0);
    std::vector<int> onSegments[2];
    for (const bool scattered : {false, true}) {
        SCOPED_TRACE(scattered ? "scattered" : "in place");
        // Growth one at a time (many blocks), the list in reverse server order.
        Vertices<int> vs(2, 0, 0, 1);
        for (auto it = points.rbegin(); it != points.rend(); ++it) vs.append(pt(it->first, it->second));
        vs.reverse();
        // Slot 3000 lies past the 3000 vertices, so the list does not refer to it. A vector of
        // three components there makes inPlace() false without changing the expected answers.
        if (scattered) {
            vs.getServer()->setSize(3001);
            (*vs.getServer())[3000] = Vector<int>(3u);
        }
        Fixture f(Polypoint);
        f.item.setVertices(vs);
        // Without this check both passes could run on the same storage path unnoticed.
        ASSERT_EQ(f.item.getVertices().getServer()->inPlace(), !scattered);
        EXPECT_EQ(f.item.findNearestVertex(probe, 3), nearest);
        EXPECT_EQ(f.item.findNearVertex(probe, 3), first);
        expectBox(f.item.boundingBox(), lo[0] - 3, lo[1] - 3, hi[0] + 4, hi[1] + 4);
        for (const MPrimitive geometry : {Polygon, Polyline}) {
            Fixture g(geometry);
            g.item.setVertices(vs);
            // 29 probes for each geometry, x from 0 to 196. The two layouts are compared only with
            // each other, after the loop.
            for (int x = 0; x < 200; x += 7) onSegments[scattered].push_back(g.item.findNearVertex(pt(x, 2 * x % 150), 1));
        }
    }
    EXPECT_EQ(onSegments[0], onSegments[1]);
}

TEST(ModelItem, OrientationContainmentShapes)
{
    StackSlice s1, s2;  // outlive the items that record them
    // Clockwise in (x, y) order: negative shoelace sum.
    Fixture cw(Polygon, {{0, 0}, {0, 10}, {10, 10}, {10, 0}});
    EXPECT_TRUE(cw.item.isClockwise());
    cw.item.setClockwise(false);
    EXPECT_FALSE(cw.item.isClockwise());
    EXPECT_EQ(cw.item.getVertices().vertex(0)[0], 10);
    Fixture open(Polyline, {{0, 0}, {0, 10}, {10, 10}, {10, 0}});
    // An open contour does not count as clockwise, and setClockwise leaves its order alone.
    EXPECT_FALSE(open.item.isClockwise());
    open.item.setClockwise(true);
    EXPECT_EQ(open.item.getVertices().vertex(0)[0], 0);
    // Reversal whatever the geometry, each vertex keeping its selection flag.
    open.item.selection.reset(4);
    open.item.selection.set(true, 1, false);
    open.item.reverse();
    EXPECT_EQ(open.item.getVertices().vertex(0)[0], 10);
    EXPECT_EQ(open.item.getVertices().vertex(0)[1], 0);
    // With four vertices, index 1 moves to 4 - 1 - 1 = 2 and takes its flag along.
    EXPECT_TRUE(open.item.selection.isSelected(2));
    EXPECT_FALSE(open.item.selection.isSelected(1));
    open.item.reverse();
    EXPECT_EQ(open.item.getVertices().vertex(0)[0], 0);

    // Only the second point is inside the square, so one contained vertex has to be enough.
    Fixture inner(Polypoint, {{50, 50}, {5, 5}});
    cw.item.setSlice(&s1);
    inner.item.setSlice(&s1);
    EXPECT_TRUE(cw.item.partiallyContains(inner.item));
    // The coordinates stay the same; the different slice alone rules containment out.
    inner.item.setSlice(&s2);
    EXPECT_FALSE(cw.item.partiallyContains(inner.item));
    open.item.setSlice(&s2);
    EXPECT_FALSE(open.item.partiallyContains(inner.item));

    // The caller owns the shape returned. Its type follows the geometry: an open Curve for
    // Polyline, a closed one for Polygon, plain Vertices for Polypoint.
    std::unique_ptr<Shape<float>> curve(open.item.toShape<float>());
    auto* c = dynamic_cast<Curve<float>*>(curve.get());
    ASSERT_NE(c, nullptr);
    EXPECT_FALSE(c->isClosed());
    EXPECT_EQ(c->getNumVertices(), 4);
    std::unique_ptr<Shape<double>> closed(cw.item.toShape<double>());
    ASSERT_NE(dynamic_cast<Curve<double>*>(closed.get()), nullptr);
    EXPECT_TRUE(dynamic_cast<Curve<double>*>(closed.get())->isClosed());
    std::unique_ptr<Shape<int>> points(inner.item.toShape<int>());
    EXPECT_EQ(dynamic_cast<Curve<int>*>(points.get()), nullptr);
    EXPECT_EQ(dynamic_cast<Vertices<int>*>(points.get())->getNumVertices(), 2);
}

// A change of a model's geometry keeps every item as drawn, clockwise or not, each
// selection flag on its vertex: the steps of the history address vertices by index.
TEST(ModelItem, AChangeOfGeometryKeepsTheItemsAsDrawn)
{
    // The shoelace sum is -200, so a change to Polygon that normalised the direction would reorder
    // the list.
    const std::vector<std::pair<int, int>> clockwise = {{0, 0}, {0, 10}, {10, 10}, {10, 0}};
    const std::pair<MPrimitive, MPrimitive> cases[] = {
        {Polyline, Polygon}, {Polypoint, Polygon}, {Polygon, Polygon}, {Polygon, Polyline}, {Polyline, Polyline}};
    for (const auto& [from, to] : cases) {
        SCOPED_TRACE(std::to_string(from) + " to " + std::to_string(to));
        Model model;
        model.getProperties().setGeometry(from);
        auto* item = new ModelItem;
        item->setModel(&model);
        item->setVertices(list(clockwise));
        // setModel only records the pointer; attaching puts the item on the list of the model
        // whose properties change below.
        item->attachToModel();
        item->selection.reset(4);
        item->selection.set(true, 1, false);
        ModelProperties properties = model.getProperties();
        properties.setGeometry(to);
        model.setProperties(properties);
        EXPECT_EQ(model.getProperties().getGeometry(), to);
        EXPECT_EQ(twiceSignedArea(*item), -200);
        for (int i = 0; i < 4; ++i) {
            const Vector<int>& v = item->getVertices().vertex(i);
            EXPECT_EQ(std::make_pair(v[0], v[1]), clockwise[static_cast<std::size_t>(i)]) << i;
            EXPECT_EQ(item->selection.isSelected(i), i == 1) << i;
        }
        // Detached and deleted by hand, so the model no longer lists the item when it is
        // destroyed.
        item->detachFromModel();
        delete item;
    }
}

// The turning direction of the widest contours there are, counted exactly.
TEST(ModelItem, TurningOfTheWidestContoursIsExact)
{
    // With sides of 2^32 - 1, twice the area is about 3.7 * 10^19, more than a 64-bit sum can
    // hold.
    const std::vector<std::pair<int, int>> widest = {
        {INT_MIN, INT_MIN}, {INT_MAX, INT_MIN}, {INT_MAX, INT_MAX}, {INT_MIN, INT_MAX}};
    Fixture anticlockwise(Polygon, widest);
    EXPECT_FALSE(anticlockwise.item.isClockwise());
    Fixture turned(Polygon, {widest.rbegin(), widest.rend()});
    EXPECT_TRUE(turned.item.isClockwise());
}

// Figures of known turning, their lists walking the storage in order, backwards or
// across a vertex out of its block: only closed contours turn clockwise.
TEST(ModelItem, TurningOfKnownFiguresOnEveryStorage)
{
    using namespace turningcases;
    for (const TurningCase& c : turningCases())
        for (const Storage storage : {Storage::InOrder, Storage::Backwards, Storage::OutOfBlock})
            for (const MPrimitive geometry : {Polygon, Polyline, Polypoint}) {
                Fixture f(geometry);
                f.item.setVertices(storedAs(c.pixels, storage));
                EXPECT_EQ(f.item.isClockwise(), geometry == Polygon && c.clockwise)
                    << c.name << ", " << storageName(storage) << ", geometry " << geometry;
            }
}

// contours keeps the default geometry, Polygon. Both items share a slice and (5,5) lies inside the
// square; a point set encloses nothing, so the reverse fails.
TEST(ModelItem, ModelPartiallyContains)
{
    StackSlice slice;
    Model contours, points;
    points.getProperties().setGeometry(Polypoint);
    auto* outer = new ModelItem;
    outer->setModel(&contours);
    outer->setSlice(&slice);
    outer->setVertices(list({{0, 0}, {10, 0}, {10, 10}, {0, 10}}));
    outer->attach();
    auto* dot = new ModelItem;
    dot->setModel(&points);
    dot->setSlice(&slice);
    dot->setVertices(list({{5, 5}}));
    dot->attach();
    EXPECT_TRUE(contours.partiallyContains(points));
    EXPECT_FALSE(points.partiallyContains(contours));
    Model none;
    EXPECT_FALSE(contours.partiallyContains(none));
    slice.removeAllItems();
}

TEST(ModelItem, ExchangeVerticesIsSetVerticesBothWays)
{
    Fixture f(Polygon, {{1, 2}, {3, 4}, {5, 6}});
    f.item.selection.set(true, 1, false);
    Vertices<int> other = list({{7, 8}, {9, 10}});
    // Addresses taken before the exchange show afterwards that the servers changed places.
    const VertexServer<int>* itemServer = f.item.getVertices().getServer();
    const VertexServer<int>* otherServer = other.getServer();

    f.item.exchangeVertices(other);
    // The item now reads the other list, on the other's server (nothing copied), with
    // a clear selection; the former list, server included, went to other.
    ASSERT_EQ(f.item.getSize(), 2);
    EXPECT_EQ(f.item.getVertices().vertex(1), pt(9, 10));
    EXPECT_EQ(f.item.getVertices().getServer(), otherServer);
    EXPECT_TRUE(f.item.selection.isEmpty());
    ASSERT_EQ(other.getNumVertices(), 3);
    EXPECT_EQ(other.getServer(), itemServer);
    EXPECT_EQ(other.vertex(2), pt(5, 6));

    // Exchanged back, the item is as after setVertices of its first list.
    f.item.exchangeVertices(other);
    Fixture g(Polygon, {{1, 2}, {3, 4}, {5, 6}});
    ASSERT_EQ(f.item.getSize(), g.item.getSize());
    for (int i = 0; i < 3; ++i) EXPECT_EQ(f.item.getVertices().vertex(i), g.item.getVertices().vertex(i));
    EXPECT_EQ(other.vertex(0), pt(7, 8));
}

}  // namespace modelitem_test
