/*
 * Checks how a converter holding a world and a model rectangle maps coordinates, lengths, points,
 * registrations, boxes and vertex lists between the two, in both directions. Coordinates are
 * pinned first with worked numbers, then points, boxes and lists are expected to follow the same
 * per-axis rule. For lists, one helper compares each converted vertex with the conversion of that
 * point alone and checks that the result owns its storage and the input is unchanged. A converter
 * needs both rectangles set before use; a fresh one has all sizes zero and is exercised as an edge
 * case.
 */
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "geometry/boundingbox.h"
#include "geometry/vertexserver.h"
#include "geometry/vertices.h"
#include "linalg/vorlavector.h"
#include "stack/registration.h"
#include "stack/wmconverter.h"
#include "tests/common/capture.h"
#include "tests/common/vectors.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace wmconverter_test {

namespace {

// Takes the world rectangle first, then the model one, each as x, y, width, height. The arguments
// are unsigned, so origins are not negative, while the coordinates converted later may be.
WMConverter converter(unsigned wx, unsigned wy, unsigned ww, unsigned wh, unsigned mx, unsigned my, unsigned mw,
                      unsigned mh)
{
    WMConverter c;
    c.setWorld(wx, wy, ww, wh);
    c.setModel(mx, my, mw, mh);
    return c;
}

// Builds a list of two-coordinate vertices in the given order. No points give a list of zero
// vertices.
Vertices<int> pointList(const std::vector<std::pair<int, int>>& points)
{
    Vertices<int> list(2, 0, 0, 0);
    for (const auto& [x, y] : points) list.append(vectorOf<int>({x, y}));
    return list;
}

// Copies the values out in list order through the list's own indexing, so two lists compare equal
// however their vertices lie in storage, and a copy taken earlier can reveal a later change.
std::vector<std::vector<int>> coordinates(const Vertices<int>& list)
{
    std::vector<std::vector<int>> c;
    for (int i = 0; i < list.getNumVertices(); ++i) {
        std::vector<int> v;
        for (int k = 0; k < list.getSpace(); ++k) v.push_back(list[i][k]);
        c.push_back(v);
    }
    return c;
}

// Each vertex of both conversions of a list against the conversion of the point alone.
void expectListConvertsLikePoints(const WMConverter& c, const Vertices<int>& list)
{
    // Taken before either conversion, so the last check can show that converting left the source
    // list as it was.
    const auto before = coordinates(list);
    const Vertices<int> m = c.toModel(list);
    const Vertices<int> w = c.toWorld(list);
    // The loop goes over pointers because a copied list shares its server with the original, which
    // would raise the reference count above the 1 expected below.
    for (const Vertices<int>* r : {&m, &w}) {
        // A failed ASSERT leaves only this helper, not the calling test. It has to stop here
        // because the vertex loop below indexes both results up to the source's count.
        ASSERT_EQ(r->getNumVertices(), list.getNumVertices());
        EXPECT_EQ(r->getSpace(), 2);
        // Must hold before the server is dereferenced in the next checks.
        ASSERT_NE(r->getServer(), nullptr);
        EXPECT_NE(r->getServer(), list.getServer());
        EXPECT_EQ(r->getServer()->getRefs(), 1);
        // The result's storage holds exactly the listed vertices, with no spare entries, even when
        // the source's server holds others besides.
        EXPECT_EQ(r->getServer()->getSize(), list.getNumVertices());
    }
    for (int i = 0; i < list.getNumVertices(); ++i) {
        EXPECT_EQ(m[i][0], c.toModel(list[i])[0]) << i;
        EXPECT_EQ(m[i][1], c.toModel(list[i])[1]) << i;
        EXPECT_EQ(w[i][0], c.toWorld(list[i])[0]) << i;
        EXPECT_EQ(w[i][1], c.toWorld(list[i])[1]) << i;
    }
    EXPECT_EQ(coordinates(list), before);
}

}  // namespace

// The eight values differ, so a setter or getter that mixes up two fields shows up.
TEST(WMConverter, FreshConverterAndAccessors)
{
    const WMConverter z;
    EXPECT_EQ(z.getWorldX() + z.getWorldY() + z.getWorldWidth() + z.getWorldHeight(), 0u);
    EXPECT_EQ(z.getModelX() + z.getModelY() + z.getModelWidth() + z.getModelHeight(), 0u);
    const WMConverter c = converter(1, 2, 3, 4, 5, 6, 7, 8);
    EXPECT_EQ(c.getWorldX(), 1u);
    EXPECT_EQ(c.getWorldY(), 2u);
    EXPECT_EQ(c.getWorldWidth(), 3u);
    EXPECT_EQ(c.getWorldHeight(), 4u);
    EXPECT_EQ(c.getModelX(), 5u);
    EXPECT_EQ(c.getModelY(), 6u);
    EXPECT_EQ(c.getModelWidth(), 7u);
    EXPECT_EQ(c.getModelHeight(), 8u);
}

TEST(WMConverter, EqualRectanglesConvertToThemselves)
{
    const WMConverter c = converter(0, 0, 512, 512, 0, 0, 512, 512);
    // -3 and 600 lie outside the rectangles: coordinates are carried on past the edges, not
    // clamped to them.
    for (int v : {-3, 0, 1, 255, 256, 511, 600}) {
        EXPECT_EQ(c.xToModel(v), v);
        EXPECT_EQ(c.yToModel(v), v);
        EXPECT_EQ(c.xToWorld(v), v);
        EXPECT_EQ(c.yToWorld(v), v);
    }
}

TEST(WMConverter, CoordinateExamples)
{
    // The expected values follow origin + (v - source origin) * (target size - 1) / (source size -
    // 1), so the first and last pixels of one rectangle meet those of the other: x 110 gives (110
    // - 10) * 200 / 100 = 200.
    const WMConverter c = converter(10, 20, 101, 101, 0, 0, 201, 201);
    EXPECT_EQ(c.xToModel(10), 0);
    EXPECT_EQ(c.xToModel(110), 200);
    EXPECT_EQ(c.xToWorld(0), 10);
    EXPECT_EQ(c.xToWorld(200), 110);
    EXPECT_EQ(c.yToModel(20), 0);
    EXPECT_EQ(c.yToModel(120), 200);
    EXPECT_EQ(c.yToWorld(200), 120);
    // Half a model pixel per world pixel: 1 model pixel is half a world pixel, up.
    EXPECT_EQ(c.xToWorld(1), 11);
    // 10 + 3 * 100 / 200 = 11.5, which goes up to 12.
    EXPECT_EQ(c.xToWorld(3), 12);

    const WMConverter d = converter(0, 0, 101, 101, 0, 0, 51, 51);
    EXPECT_EQ(d.xToModel(100), 50);
    EXPECT_EQ(d.xToWorld(50), 100);
    EXPECT_EQ(d.xToModel(1), 1);
    EXPECT_EQ(d.xToWorld(1), 2);
    // Halves go upward on both sides of zero: -5 * 50 / 100 = -2.5 gives -2, 5 gives 3.
    EXPECT_EQ(d.xToModel(-5), -2);
    EXPECT_EQ(d.xToModel(5), 3);
}

TEST(WMConverter, AxesUseTheirOwnSizes)
{
    // The x steps are 10 to 100 and the y steps 20 to 40, so the same 5 becomes 50 on x and 10 on
    // y; using one axis's scale for both would fail.
    const WMConverter c = converter(0, 0, 11, 21, 0, 0, 101, 41);
    EXPECT_EQ(c.xToModel(5), 50);
    EXPECT_EQ(c.yToModel(5), 10);
    EXPECT_EQ(c.xToWorld(50), 5);
    EXPECT_EQ(c.yToWorld(10), 5);
}

// A side of 1 has zero steps between its first and last pixel, so no scale can be formed from it.
// Sides of 0 and 1 are expected to behave alike, whether the narrow rectangle is the source or the
// target.
TEST(WMConverter, NarrowRectanglesGiveTheTargetOrigin)
{
    for (unsigned s : {0u, 1u}) {
        const WMConverter worldNarrow = converter(3, 4, s, s, 7, 8, 100, 100);
        EXPECT_EQ(worldNarrow.xToModel(50), 7) << s;
        EXPECT_EQ(worldNarrow.yToModel(50), 8) << s;
        EXPECT_EQ(worldNarrow.xToWorld(50), 3) << s;
        EXPECT_EQ(worldNarrow.yToWorld(50), 4) << s;
        const WMConverter modelNarrow = converter(3, 4, 100, 100, 7, 8, s, s);
        EXPECT_EQ(modelNarrow.xToModel(50), 7) << s;
        EXPECT_EQ(modelNarrow.yToModel(50), 8) << s;
        EXPECT_EQ(modelNarrow.xToWorld(50), 3) << s;
        EXPECT_EQ(modelNarrow.yToWorld(50), 4) << s;
    }
    // Only the narrow axis is affected.
    const WMConverter c = converter(0, 0, 0, 101, 0, 0, 51, 51);
    EXPECT_EQ(c.xToModel(100), 0);
    EXPECT_EQ(c.yToModel(100), 50);
}

TEST(WMConverter, Lengths)
{
    // Lengths scale by the full widths, not by width - 1, and drop the fraction: 3 * 2 / 4 = 1.5
    // gives 1, and 1 * 4 / 2 = 2, where width - 1 would give 3.
    const WMConverter c = converter(0, 0, 4, 4, 0, 0, 2, 2);
    EXPECT_EQ(c.lengthToModel(3), 1);
    EXPECT_EQ(c.lengthToWorld(1), 2);
    EXPECT_EQ(c.lengthToModel(0), 0);
    // Heights are equal here while widths are 300 and 100, so the results show that the width sets
    // the scale. Origins play no part: 299 * 100 / 300 = 99.67 gives 99, and 7 * 3 = 21.
    const WMConverter d = converter(5, 5, 300, 10, 9, 9, 100, 10);
    EXPECT_EQ(d.lengthToModel(299), 99);
    EXPECT_EQ(d.lengthToWorld(7), 21);
    // A zero width converts every length to 0.
    EXPECT_EQ(converter(0, 0, 0, 0, 0, 0, 10, 10).lengthToModel(5), 0);
    EXPECT_EQ(converter(0, 0, 10, 10, 0, 0, 0, 0).lengthToWorld(5), 0);
    EXPECT_EQ(converter(0, 0, 0, 0, 0, 0, 0, 0).lengthToModel(5), 0);
}

TEST(WMConverter, PointsAndRegistrations)
{
    const WMConverter c = converter(10, 20, 101, 101, 0, 0, 201, 201);
    // The third element, 99, is dropped: a converted point has two coordinates.
    EXPECT_EQ(c.toModel(vectorOf<int>({110, 20, 99})), vectorOf<int>({200, 0}));
    EXPECT_EQ(c.toWorld(vectorOf<int>({0, 200})), vectorOf<int>({10, 120}));

    const WMConverter s = converter(0, 0, 101, 101, 0, 0, 201, 201);
    // The two shifts double (200 / 100) and the third value, 12.5, passes through unchanged.
    const Registration m = s.toModel(Registration(3, 4, 12.5f));
    EXPECT_EQ(m, Registration(6, 8, 12.5f));
    EXPECT_EQ(s.toWorld(m), Registration(3, 4, 12.5f));
    // Shifts convert as positions: the origins take part.
    EXPECT_EQ(c.toModel(Registration(10, 20, 0)), Registration());
}

TEST(WMConverter, BoxesConvertCornerByCorner)
{
    const WMConverter c = converter(10, 20, 101, 101, 0, 0, 201, 201);
    const BoundingBox<int> m = c.toModel(BoundingBox<int>(vectorOf<int>({10, 20}), vectorOf<int>({110, 120})));
    EXPECT_EQ(m.getVertex1(), vectorOf<int>({0, 0}));
    EXPECT_EQ(m.getVertex2(), vectorOf<int>({200, 200}));
    const BoundingBox<int> w = c.toWorld(m);
    EXPECT_EQ(w.getVertex1(), vectorOf<int>({10, 20}));
    EXPECT_EQ(w.getVertex2(), vectorOf<int>({110, 120}));

    // The corners are not reordered, and each axis keeps its own scale; further
    // coordinates of a corner are dropped as for a point.
    const WMConverter d = converter(0, 0, 11, 21, 0, 0, 101, 41);
    const BoundingBox<int> reversed(vectorOf<int>({10, 0, 7}), vectorOf<int>({5, 20, 8}));
    // x scales by 10 and y by 2, so (10, 0) becomes (100, 0) and (5, 20) becomes (50, 40); the
    // first corner keeps the larger x.
    const BoundingBox<int> rm = d.toModel(reversed);
    EXPECT_EQ(rm.getVertex1(), vectorOf<int>({100, 0}));
    EXPECT_EQ(rm.getVertex2(), vectorOf<int>({50, 40}));
    const BoundingBox<int> rw = d.toWorld(BoundingBox<int>(vectorOf<int>({100, 40}), vectorOf<int>({0, 10})));
    EXPECT_EQ(rw.getVertex1(), vectorOf<int>({10, 20}));
    EXPECT_EQ(rw.getVertex2(), vectorOf<int>({0, 5}));

    // Narrow rectangles give the target origin for both corners.
    const WMConverter n = converter(3, 4, 1, 1, 7, 8, 100, 100);
    const BoundingBox<int> nm = n.toModel(BoundingBox<int>(vectorOf<int>({1, 2}), vectorOf<int>({50, 60})));
    EXPECT_EQ(nm.getVertex1(), vectorOf<int>({7, 8}));
    EXPECT_EQ(nm.getVertex2(), vectorOf<int>({7, 8}));
    const BoundingBox<int> nw = n.toWorld(BoundingBox<int>(vectorOf<int>({1, 2}), vectorOf<int>({50, 60})));
    EXPECT_EQ(nw.getVertex1(), vectorOf<int>({3, 4}));
    EXPECT_EQ(nw.getVertex2(), vectorOf<int>({3, 4}));
}

TEST(WMConverter, EmptyBoxesStayEmpty)
{
    const WMConverter c = converter(0, 0, 101, 101, 0, 0, 51, 51);
    for (const BoundingBox<int>& b : {c.toModel(BoundingBox<int>()), c.toWorld(BoundingBox<int>())}) {
        EXPECT_EQ(b.getVertex1().getSize(), 0);
        EXPECT_EQ(b.getVertex2().getSize(), 0);
    }
    // Each corner is judged by itself: one with a single coordinate comes out empty, while the
    // full corner beside it still converts, (100, 50) to (50, 25).
    const BoundingBox<int> half = c.toModel(BoundingBox<int>(vectorOf<int>({100}), vectorOf<int>({100, 50})));
    EXPECT_EQ(half.getVertex1().getSize(), 0);
    EXPECT_EQ(half.getVertex2(), vectorOf<int>({50, 25}));
}

TEST(WMConverter, Print)
{
    const WMConverter c = converter(1, 2, 3, 4, 5, 6, 7, 8);
    EXPECT_EQ(capturedStdout([&] { c.print("Converter"); }),
              "Converter\nWorld  x 1  y 2  w 3  h 4\nModel  x 5  y 6  w 7  h 8\n");
    // An empty title prints no title line, not a blank one.
    EXPECT_EQ(capturedStdout([&] { c.print(""); }), "World  x 1  y 2  w 3  h 4\nModel  x 5  y 6  w 7  h 8\n");
}

TEST(WMConverter, PointListsConvertVertexByVertex)
{
    // The points lie inside, on and far outside the rectangles and include negatives. Some land on
    // halves: with 101 to 51 pixels, 33 gives 16.5 and so 17, and -41 gives -20.5 and so -20.
    const std::vector<std::pair<int, int>> points = {{0, 0},     {10, 20},   {110, 120}, {-7, 3},  {33, -41},
                                                     {1000, 17}, {55, 1999}, {2, 2},     {-1, -1}, {11, 21}};
    // The checks after the loop pick entries by position: 0 is the plain scaling, 5 has a world of
    // side 1 and 7 a model of side 1. Reordering the array means changing those indices.
    const WMConverter converters[] = {
        converter(10, 20, 101, 101, 0, 0, 201, 201), converter(0, 0, 101, 101, 0, 0, 51, 51),
        converter(0, 0, 11, 21, 0, 0, 101, 41),      converter(0, 0, 512, 512, 0, 0, 512, 512),
        converter(3, 4, 0, 0, 7, 8, 100, 100),       converter(3, 4, 1, 1, 7, 8, 100, 100),
        converter(3, 4, 100, 100, 7, 8, 0, 0),       converter(3, 4, 100, 100, 7, 8, 1, 1),
        converter(0, 0, 0, 101, 0, 0, 51, 51),       converter(0, 0, 101, 1, 0, 0, 51, 51),
        WMConverter()};
    for (const WMConverter& c : converters) {
        // Adds the converter's printed rectangles to any failure message, since the helper's own
        // checks print just the vertex index.
        SCOPED_TRACE(capturedStdout([&] { c.print(""); }));
        expectListConvertsLikePoints(c, pointList(points));
    }

    const Vertices<int> m = converters[0].toModel(pointList({{110, 120}, {10, 20}}));
    EXPECT_EQ(coordinates(m), (std::vector<std::vector<int>>{{200, 200}, {0, 0}}));
    const Vertices<int> w = converters[0].toWorld(pointList({{200, 200}, {0, 0}}));
    EXPECT_EQ(coordinates(w), (std::vector<std::vector<int>>{{110, 120}, {10, 20}}));
    // Narrow rectangles: every vertex goes to the target origin.
    const Vertices<int> n = converters[5].toModel(pointList({{1, 2}, {50, 60}}));
    EXPECT_EQ(coordinates(n), (std::vector<std::vector<int>>{{7, 8}, {7, 8}}));
    const Vertices<int> nw = converters[7].toWorld(pointList({{1, 2}, {50, 60}}));
    EXPECT_EQ(coordinates(nw), (std::vector<std::vector<int>>{{3, 4}, {3, 4}}));
}

TEST(WMConverter, EmptyPointLists)
{
    const WMConverter c = converter(0, 0, 101, 101, 0, 0, 51, 51);
    // A default-constructed list, as opposed to the one below, which has two dimensions set but no
    // vertices. The latter must keep its dimension and still get a server of its own.
    const Vertices<int> none;
    EXPECT_EQ(c.toModel(none).getNumVertices(), 0);
    EXPECT_EQ(c.toWorld(none).getNumVertices(), 0);
    const Vertices<int> empty(2, 0, 0, 0);
    const Vertices<int> m = c.toModel(empty);
    EXPECT_EQ(m.getNumVertices(), 0);
    EXPECT_EQ(m.getSpace(), 2);
    EXPECT_NE(m.getServer(), empty.getServer());
    EXPECT_EQ(c.toWorld(empty).getNumVertices(), 0);
}

TEST(WMConverter, PointListSharingItsServer)
{
    // The list reads its vertices out of order from a server shared with another list;
    // the results list their own vertices in order and leave the shared server alone.
    Vertices<int> shape = pointList({{0, 0}, {20, 40}, {100, 100}, {-10, 30}, {7, 9}});
    // The copy shares the server. Reversing gives (7,9), (-10,30), (100,100), (20,40), (0,0);
    // removing index 1 drops (-10,30); (60,80) then goes on the end.
    Vertices<int> list = shape;
    list.reverse();
    list.remove(1);
    list.append(vectorOf<int>({60, 80}));
    ASSERT_EQ(list.getServer(), shape.getServer());
    const auto shapeBefore = coordinates(shape);
    const WMConverter c = converter(0, 0, 101, 101, 0, 0, 51, 51);
    expectListConvertsLikePoints(c, list);

    const Vertices<int> m = c.toModel(list);
    // Everything halves, with halves going up: (7, 9) gives 3.5 and 4.5, so (4, 5).
    EXPECT_EQ(coordinates(m), (std::vector<std::vector<int>>{{4, 5}, {50, 50}, {10, 20}, {0, 0}, {30, 40}}));
    for (int i = 0; i < m.getNumVertices(); ++i) EXPECT_EQ(m.getIndex(i), i);
    // The two references are shape and list; the converted list holds none on their server.
    EXPECT_EQ(shape.getServer()->getRefs(), 2);
    EXPECT_EQ(coordinates(shape), shapeBefore);
    EXPECT_EQ(list.getNumVertices(), 5);
}

TEST(WMConverter, PointListsOfMoreDimensionsKeepTheFurtherElements)
{
    // Unlike a single point, which is cut to two coordinates, a list keeps its dimension: x and y
    // are scaled and -9 is carried over. The shared helper expects two dimensions, so it is not
    // used here.
    Vertices<int> list(3, 0, 0, 0);
    list.append(vectorOf<int>({100, 50, -9}));
    const WMConverter c = converter(0, 0, 101, 101, 0, 0, 51, 51);
    EXPECT_EQ(coordinates(c.toModel(list)), (std::vector<std::vector<int>>{{50, 25, -9}}));
    EXPECT_EQ(coordinates(c.toWorld(list)), (std::vector<std::vector<int>>{{200, 100, -9}}));
}

}  // namespace wmconverter_test
