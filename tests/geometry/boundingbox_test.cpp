/*
 * Tests BoundingBox<T> once per type in GeometryTypes: when a box is valid, how its corners are
 * ordered, grown, fitted to a grid and merged, and which boxes vertex sets and stacks report. The
 * bodies build boxes with boxOf and vectors with pt from long double literals, then turn results
 * back with coords, so one expected list can serve integer and floating types alike. Where int
 * arithmetic gives another result, the body branches on the type. Refusals are checked together
 * with the signature of the method that raises them, so moving a check to another method breaks a
 * test. The tests share no state.
 */
#include "geometry/boundingbox.h"

#include <climits>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/exception.h"
#include "geometry/shape.h"
#include "geometry/vertexstack.h"
#include "geometry/vertices.h"
#include "tests/common/errors.h"
#include "tests/geometry/shapes.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace boundingbox_test {

// Holds no data; it only gives the typed suite a class to instantiate, once per element type.
template <class T>
class BoundingBoxTest : public testing::Test {};
TYPED_TEST_SUITE(BoundingBoxTest, GeometryTypes);

using Coords = std::vector<long double>;

// The two lists may differ in length, and nothing is checked here: several tests rely on this to
// build boxes whose corners disagree in dimension.
template <class T>
BoundingBox<T> boxOf(std::initializer_list<long double> a, std::initializer_list<long double> b)
{
    return BoundingBox<T>(vectorOf<T>(a), vectorOf<T>(b));
}

template <class T>
Vector<T> pt(std::initializer_list<long double> p)
{
    return vectorOf<T>(p);
}

TYPED_TEST(BoundingBoxTest, Validity)
{
    using T = TypeParam;
    // Validity needs corners of equal, non-zero size. The default box and the box of two empty
    // lists both have equal sizes, yet both are invalid.
    EXPECT_FALSE(BoundingBox<T>().isValid());
    EXPECT_TRUE(boxOf<T>({0, 0}, {1, 2}).isValid());
    EXPECT_FALSE(boxOf<T>({0, 0}, {1, 2, 3}).isValid());
    EXPECT_FALSE(boxOf<T>({}, {}).isValid());
    // Validity says nothing about order.
    EXPECT_TRUE(boxOf<T>({4, 0}, {1, 2}).isValid());

    // The corners are copies, kept as given; setters may change the size.
    Vector<T> a = pt<T>({4, 0});
    BoundingBox<T> b(a, pt<T>({1, 2}));
    a[0] = 9;
    EXPECT_EQ(coords(b.getVertex1()), (Coords{4, 0}));
    b.setVertex2(pt<T>({1, 2, 3}));
    // The first corner still has two coordinates while the second now has three. Resizing a box
    // therefore passes through an invalid state until the other setter has run.
    EXPECT_FALSE(b.isValid());
    b.setVertex1(pt<T>({0, 0, 0}));
    EXPECT_TRUE(b.isValid());

    // Assignment must copy the corners: after b gets a one-coordinate first corner, c still holds
    // the three coordinates it was given.
    BoundingBox<T> c;
    c = b;
    b.setVertex1(pt<T>({5}));
    EXPECT_EQ(coords(c.getVertex1()), (Coords{0, 0, 0}));
    EXPECT_EQ(coords(c.getVertex2()), (Coords{1, 2, 3}));
}

TYPED_TEST(BoundingBoxTest, RectifyAndPointTests)
{
    using T = TypeParam;
    BoundingBox<T> b = boxOf<T>({4, 0}, {1, 2});
    // The point lies between the corners, but contains takes the first corner as the lower bound.
    // On axis 0 that bound is 4 and 2 < 4, so a box that was not rectified rejects it.
    EXPECT_FALSE(b.contains(pt<T>({2, 1})));
    // These three don't depend on the order of the corners: axis 0 runs from 4 to 1, giving width
    // 3, minimum 1 and maximum 4. They are kept to show that rectify changes none of them.
    const T w = b.width(0), lo = b.min(0), hi = b.max(0);
    EXPECT_EQ(w, T(3));
    EXPECT_EQ(lo, T(1));
    EXPECT_EQ(hi, T(4));
    b.rectify();
    // rectify swaps per axis, not whole corners: axis 0 goes from (4, 1) to (1, 4), while axis 1
    // was already ordered as (0, 2) and stays.
    EXPECT_EQ(coords(b.getVertex1()), (Coords{1, 0}));
    EXPECT_EQ(coords(b.getVertex2()), (Coords{4, 2}));
    EXPECT_EQ(b.width(0), w);
    EXPECT_EQ(b.min(0), lo);
    EXPECT_EQ(b.max(0), hi);
    EXPECT_EQ(coords(b.widths()), (Coords{3, 2}));
    // Both bounds are inclusive: the two corners of the box, a third corner (1, 2) and an inner
    // point all count as contained.
    for (const Coords& p : {Coords{1, 0}, Coords{4, 2}, Coords{2, 1}, Coords{1, 2}}) {
        Vector<T> v(2);
        v[0] = static_cast<T>(p[0]);
        v[1] = static_cast<T>(p[1]);
        EXPECT_TRUE(b.contains(v)) << p[0] << "," << p[1];
    }
    EXPECT_FALSE(b.contains(pt<T>({5, 1})));
    EXPECT_FALSE(b.contains(pt<T>({2, -1})));
    EXPECT_FALSE(b.contains(pt<T>({2, 3})));
    // Extra coordinates of the point are not looked at.
    EXPECT_TRUE(b.contains(pt<T>({2, 1, 100})));
    // 4.5 lies just beyond the upper bound 4, a distinction that int coordinates cannot express.
    if constexpr (!std::is_same_v<T, int>) {
        EXPECT_FALSE(b.contains(pt<T>({4.5, 1})));
    }

    // A default box contains every point; containsAny needs one vertex.
    BoundingBox<T> none;
    // A default box has no axis that could reject a point, so even a far one is accepted. The next
    // lines show that containsAny still answers false when there is no vertex to accept.
    EXPECT_TRUE(none.contains(pt<T>({1e6, -3})));
    EXPECT_TRUE(none.containsAny(pointsOf<T>(2, {{7, 7}})));
    EXPECT_FALSE(none.containsAny(Vertices<T>(2, 0, 0, 0)));
    EXPECT_FALSE(none.containsAny(Vertices<T>()));

    // Only the third vertex lies in [1, 4] x [0, 2], on its upper bound of axis 1, so the search
    // may not stop at the first vertex that fails.
    EXPECT_TRUE(b.containsAny(pointsOf<T>(2, {{0, 0}, {9, 9}, {3, 2}})));
    EXPECT_FALSE(b.containsAny(pointsOf<T>(2, {{0, 0}, {9, 9}})));
    VertexStack<T> s;
    // The first level lies outside and the second inside, so the answer depends on searching
    // beyond the first level.
    s.append(pointsOf<T>(2, {{0, 0}}));
    s.append(pointsOf<T>(2, {{2, 2}}));
    EXPECT_TRUE(b.containsAny(s));
}

TYPED_TEST(BoundingBoxTest, Expand)
{
    using T = TypeParam;
    BoundingBox<T> b = boxOf<T>({1, 0}, {4, 2});
    // The margin is taken from the first corner and added to the second on each axis, so each
    // width grows by twice the margin: 3 becomes 5 and 2 becomes 4.
    b.expand(T(1));
    EXPECT_EQ(coords(b.getVertex1()), (Coords{0, -1}));
    EXPECT_EQ(coords(b.getVertex2()), (Coords{5, 3}));

    BoundingBox<T> c = boxOf<T>({1, 0}, {4, 2});
    c.expand(pt<T>({1, 2}));
    EXPECT_EQ(coords(c.getVertex1()), (Coords{0, -2}));
    EXPECT_EQ(coords(c.getVertex2()), (Coords{5, 4}));
    // A negative margin shrinks the box: the first corner moves from (0, -2) to (1, -1).
    c.expand(T(-1));
    EXPECT_EQ(coords(c.getVertex1()), (Coords{1, -1}));

    // A vector of another size than the first corner changes nothing.
    expectError<SizeError>([&] { c.expand(pt<T>({1, 2, 3})); }, "void Vector<T>::operator-=(const Vector&)",
                           "Incompatible vector dimensions");
    EXPECT_EQ(coords(c.getVertex1()), (Coords{1, -1}));
    // One that fits the first corner only moves the first corner.
    BoundingBox<T> d = boxOf<T>({1, 0}, {4, 2, 7});
    expectError<SizeError>([&] { d.expand(pt<T>({1, 1})); }, "void Vector<T>::operator+=(const Vector&)",
                           "Incompatible vector dimensions");
    // The first corner had already moved from (1, 0) to (0, -1) when the second one refused the
    // vector. There is no rollback, so a caller that catches this error holds a half-expanded box.
    EXPECT_EQ(coords(d.getVertex1()), (Coords{0, -1}));
    EXPECT_EQ(coords(d.getVertex2()), (Coords{4, 2, 7}));
}

TYPED_TEST(BoundingBoxTest, AdjustToResolution)
{
    using T = TypeParam;
    BoundingBox<T> b = boxOf<T>({0, 0}, {5, 4});
    // The cell count per axis is the width divided by the resolution, rounded up: 5 / 2 gives 3
    // cells and 4 / 2 gives 2. Three cells span 6, so the surplus of 1 is shared as 0.5 on each
    // side.
    const Vector<int> n = b.adjustToResolution(T(2));
    EXPECT_EQ(coords(n), (Coords{3, 2}));
    if constexpr (std::is_same_v<T, int>) {
        // Margins of 0.5 and 0, the new coordinates truncated toward zero.
        EXPECT_EQ(coords(b.getVertex1()), (Coords{0, 0}));
        EXPECT_EQ(coords(b.getVertex2()), (Coords{5, 4}));
        // Widths 9 and 10 both need 3 cells of 4, which span 12. The surplus is 3 on axis 0 and 2
        // on axis 1, half of it going to each side.
        BoundingBox<T> c = boxOf<T>({-3, 0}, {6, 10});
        EXPECT_EQ(coords(c.adjustToResolution(4)), (Coords{3, 3}));
        // Margins 1.5 and 1: -4.5 and 7.5 truncate to -4 and 7.
        EXPECT_EQ(coords(c.getVertex1()), (Coords{-4, -1}));
        EXPECT_EQ(coords(c.getVertex2()), (Coords{7, 11}));
    } else {
        EXPECT_EQ(coords(b.getVertex1()), (Coords{-0.5, 0}));
        EXPECT_EQ(coords(b.getVertex2()), (Coords{5.5, 4}));
        // Every axis now spans exactly its cells.
        EXPECT_EQ(coords(b.widths()), (Coords{6, 4}));
        // From 0 to 10 with cells of 3: 4 cells, -1 to 11; of 2.5: unchanged.
        BoundingBox<T> c = boxOf<T>({0}, {10});
        EXPECT_EQ(coords(c.adjustToResolution(T(3))), (Coords{4}));
        EXPECT_EQ(coords(c.getVertex1()), (Coords{-1}));
        EXPECT_EQ(coords(c.getVertex2()), (Coords{11}));
        BoundingBox<T> e = boxOf<T>({0}, {10});
        EXPECT_EQ(coords(e.adjustToResolution(T(2.5))), (Coords{4}));
        EXPECT_EQ(coords(e.getVertex2()), (Coords{10}));
    }
    // A flat axis gets no cell and no growth.
    BoundingBox<T> f = boxOf<T>({3, 1}, {3, 2});
    EXPECT_EQ(coords(f.adjustToResolution(T(1))), (Coords{0, 1}));
    EXPECT_EQ(coords(f.getVertex1()), (Coords{3, 1}));

    // Resolutions that give no count are refused before anything moves.
    const char* where = "Vector<int> BoundingBox<T>::adjustToResolution(T)";
    for (T r : {T(0), T(-1)})
        expectError<ValueError>([&] { f.adjustToResolution(r); }, where, "The resolution must be positive");
    BoundingBox<T> g = boxOf<T>({0, 0}, {1, 3e9});
    // The int box spans the whole int range on axis 1, so its width of 4294967295 fits no int and
    // must be measured in a wider type before the count is judged.
    if constexpr (std::is_same_v<T, int>) g = boxOf<T>({0, INT_MIN}, {1, INT_MAX});
    expectError<ValueError>([&] { g.adjustToResolution(T(1)); }, where, "Too many cells along an axis");
    EXPECT_EQ(g.getVertex1()[0], T(0));
    EXPECT_EQ(g.getVertex2()[0], T(1));
}

TYPED_TEST(BoundingBoxTest, MergeCentreDiagonalCorners)
{
    using T = TypeParam;
    const BoundingBox<T> empty;
    const BoundingBox<T> b = boxOf<T>({0, 0}, {1, 1});
    // A box without corners is neutral in a merge from either side, so it can serve as the start
    // value when boxes are accumulated.
    for (const BoundingBox<T>& m : {empty.merge(b), b.merge(empty)}) {
        EXPECT_EQ(coords(m.getVertex1()), (Coords{0, 0}));
        EXPECT_EQ(coords(m.getVertex2()), (Coords{1, 1}));
    }
    EXPECT_FALSE(empty.merge(empty).isValid());
    // Per axis the smaller first and the larger second coordinate win: min(0, 2) = 0, min(0, -1) =
    // -1, max(1, 3) = 3 and max(1, 0) = 1.
    const BoundingBox<T> m = b.merge(boxOf<T>({2, -1}, {3, 0}));
    EXPECT_EQ(coords(m.getVertex1()), (Coords{0, -1}));
    EXPECT_EQ(coords(m.getVertex2()), (Coords{3, 1}));
    expectError<SizeError>([&] { b.merge(boxOf<T>({0, 0, 0}, {1, 1, 1})); },
                           "BoundingBox<T> BoundingBox<T>::merge(const BoundingBox<T>&) const",
                           "The boxes have different dimensions");

    // The centre is half the sum of the corners. For int, 3 / 2 and -3 / 2 truncate toward zero,
    // to 1 and -1.
    const Vector<T> c = boxOf<T>({0, 0}, {3, -3}).cog();
    if constexpr (std::is_same_v<T, int>)
        EXPECT_EQ(coords(c), (Coords{1, -1}));
    else
        EXPECT_EQ(coords(c), (Coords{1.5, -1.5}));
    EXPECT_EQ(empty.cog().getSize(), 0);
    expectError<SizeError>([&] { boxOf<T>({0, 0}, {1}).cog(); }, "Vector Vector<T>::operator+(const Vector&) const",
                           "Incompatible vector dimensions");

    if constexpr (std::is_same_v<T, int>) {
        // The diagonal is the distance between the corners and needs a square root, which
        // Vector<int> refuses.
        expectError<TypeError>([&] { boxOf<T>({0, 0}, {3, 4}).diagonal(); },
                               "int Vector<int>::distance(const Vector&) const", "Method not available for type 'int'");
    } else {
        EXPECT_EQ(boxOf<T>({0, 0}, {3, 4}).diagonal(), T(5));
        EXPECT_EQ(empty.diagonal(), T(0));
        expectError<SizeError>([&] { boxOf<T>({0, 0}, {1}).diagonal(); },
                               "T Vector<T>::sdistance(const Vector&) const", "The two vectors have different sizes");
    }

    const Vertices<T> v = boxOf<T>({0, 0}, {1, 2}).vertices();
    ASSERT_EQ(v.getNumVertices(), 4);
    EXPECT_EQ(v.getSpace(), 2);
    // Bit c of the vertex number picks the corner for axis c: clear takes the second corner, set
    // takes the first. Number 1 takes axis 0 from the first and axis 1 from the second corner,
    // giving (0, 2). In three dimensions number 5, binary 101, gives (0, 2, 0).
    const std::vector<Coords> expected{{1, 2}, {0, 2}, {1, 0}, {0, 0}};
    for (int k = 0; k < 4; ++k) EXPECT_EQ(coords(v[k]), expected[static_cast<std::size_t>(k)]) << k;

    const Vertices<T> w = boxOf<T>({0, 0, 0}, {1, 2, 3}).vertices();
    ASSERT_EQ(w.getNumVertices(), 8);
    EXPECT_EQ(coords(w[0]), (Coords{1, 2, 3}));
    EXPECT_EQ(coords(w[5]), (Coords{0, 2, 0}));
    EXPECT_EQ(coords(w[7]), (Coords{0, 0, 0}));
}

TYPED_TEST(BoundingBoxTest, MismatchedCornersAreRefused)
{
    using T = TypeParam;
    // A second corner shorter than the first is never read past its end.
    BoundingBox<T> b = boxOf<T>({4, 0, 1}, {1, 2});
    expectError<SizeError>([&] { b.rectify(); }, "void BoundingBox<T>::rectify()",
                           "The two corners have different dimensions");
    expectError<SizeError>([&] { b.widths(); }, "Vector<T> BoundingBox<T>::widths() const",
                           "The two corners have different dimensions");
    expectError<SizeError>([&] { b.contains(pt<T>({0, 0, 0})); },
                           "bool BoundingBox<T>::contains(const Vector<T>&) const",
                           "The two corners have different dimensions");
    expectError<SizeError>([&] { b.vertices(); }, "Vertices<T> BoundingBox<T>::vertices() const",
                           "The two corners have different dimensions");
    // Axis 2 exists in the first corner only, and that is not enough. Axis 1 exists in both, so
    // width(1) below works on the same mismatched box.
    expectError<RangeError>([&] { b.width(2); }, "T BoundingBox<T>::width(int) const", "Axis out of range");
    expectError<RangeError>([&] { b.min(-1); }, "T BoundingBox<T>::min(int) const", "Axis out of range");
    expectError<RangeError>([&] { b.max(3); }, "T BoundingBox<T>::max(int) const", "Axis out of range");
    EXPECT_EQ(b.width(1), T(2));
    expectError<SizeError>([&] { boxOf<T>({0, 0}, {1, 1}).contains(pt<T>({0})); },
                           "bool BoundingBox<T>::contains(const Vector<T>&) const",
                           "The point has fewer coordinates than the box");
}

TYPED_TEST(BoundingBoxTest, ShapeBoundingBox)
{
    using T = TypeParam;
    // The extremes come from different vertices: -3 from the second, -1 from the third and -2 from
    // the first, so each axis has to be tracked separately.
    const BoundingBox<T> b = pointsOf<T>(3, {{1, 5, -2}, {-3, 6, 0}, {2, -1, 0}, {0, 0, 7}}).boundingBox();
    EXPECT_EQ(coords(b.getVertex1()), (Coords{-3, -1, -2}));
    EXPECT_EQ(coords(b.getVertex2()), (Coords{2, 6, 7}));

    const BoundingBox<T> one = pointsOf<T>(2, {{4, -4}}).boundingBox();
    EXPECT_EQ(coords(one.getVertex1()), (Coords{4, -4}));
    EXPECT_EQ(coords(one.getVertex2()), (Coords{4, -4}));

    // A stack's box covers every level.
    VertexStack<T> s;
    // Each level supplies part of the result: the first gives minimum 0 and maximum 4, the second
    // minimum -1 and maximum 3.
    s.append(pointsOf<T>(2, {{0, 0}, {4, 1}}));
    s.append(pointsOf<T>(2, {{-1, 3}}));
    const BoundingBox<T> sb = s.boundingBox();
    EXPECT_EQ(coords(sb.getVertex1()), (Coords{-1, 0}));
    EXPECT_EQ(coords(sb.getVertex2()), (Coords{4, 3}));
    EXPECT_TRUE(sb.containsAny(s));

    // Without vertices: zeros of the dimension, or two empty corners without server.
    const BoundingBox<T> e = Vertices<T>(3, 0, 0, 0).boundingBox();
    EXPECT_EQ(coords(e.getVertex1()), (Coords{0, 0, 0}));
    EXPECT_EQ(coords(e.getVertex2()), (Coords{0, 0, 0}));
    const BoundingBox<T> n = Vertices<T>().boundingBox();
    EXPECT_EQ(n.getVertex1().getSize(), 0);
    EXPECT_EQ(n.getVertex2().getSize(), 0);
    EXPECT_FALSE(n.isValid());
}

}  // namespace boundingbox_test
