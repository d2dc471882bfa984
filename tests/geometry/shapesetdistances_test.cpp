// Slot-wise distances, correspondences and means between shape sets.
#include <cmath>
#include <memory>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/exception.h"
#include "geometry/curvestack.h"
#include "geometry/quadmesh.h"
#include "geometry/shapeset.h"
#include "geometry/vertexstack.h"
#include "geometry/vertices.h"
#include "linalg/vorlamatrix.h"
#include "tests/common/errors.h"
#include "tests/geometry/shapes.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace shapesetdistances_test {

namespace {

using Values = std::vector<long double>;
using Locators = std::vector<std::vector<long double>>;

// Owns the shapes of a set and clears it when the test ends.
template <class T>
struct OwnedSet {
    ShapeSet<T> set;
    OwnedSet() = default;
    // Takes over a heap-allocated set such as the result of clone(): the set object is copied into
    // the member and the original object is deleted. The caller must own the pointer, must not use
    // it afterwards and must not pass null, because it is dereferenced here.
    explicit OwnedSet(ShapeSet<T>* s) : set(*s) { delete s; }
    // With a copy constructor, two holders could both call clear() on sets that name the same
    // shapes.
    OwnedSet(const OwnedSet&) = delete;
    // The tests add shapes with plain new and keep no owner for them, so this call is where they
    // are given up. Being in a destructor, it also runs when a failed ASSERT leaves the test
    // early.
    ~OwnedSet() { set.clear(); }
};

// The order of the list fixes the level numbers: the first entry becomes level 0, so a locator {1,
// 0} means the first vertex of the second entry.
template <class T>
VertexStack<T> stackOf(std::initializer_list<Vertices<T>> levels)
{
    VertexStack<T> s;
    for (const Vertices<T>& l : levels) s.append(l);
    return s;
}

// Turns locators into plain nested vectors, so that a whole correspondence list can be compared
// with one EXPECT_EQ. The element count of a locator is kept, which lets a test tell {3} in a
// point list from {0, 1} in a stack.
Locators locatorsOf(const std::vector<Vector<unsigned int>>& list)
{
    Locators r;
    for (const Vector<unsigned int>& l : list) r.push_back(coords(l));
    return r;
}

template <class T>
class ShapeSetDistancesTest : public testing::Test
{
};
// The type list includes int, so expected values in these tests must be exact in integer
// arithmetic or branch on the type.
TYPED_TEST_SUITE(ShapeSetDistancesTest, GeometryTypes);

using RealTypes = testing::Types<float, double, long double>;
// Separate fixture for the root mean square, which needs Vector<T>::mean(). That method is refused
// for int, so int has a test of its own below.
template <class T>
class ShapeSetRmsTest : public testing::Test
{
};
TYPED_TEST_SUITE(ShapeSetRmsTest, RealTypes);

} // namespace

TYPED_TEST(ShapeSetDistancesTest, EmptySetsGiveEmptyResults)
{
    using T = TypeParam;
    // Neither set has a slot, so the slot count check passes and the result, which has one entry
    // per slot of the left set, is empty.
    const ShapeSet<T> a, b;
    EXPECT_TRUE(a.squareDistances(b).empty());
    EXPECT_EQ(a.rmsDistances(b).getSize(), 0);
    EXPECT_TRUE(a.nearestNeighbors(b).empty());
}

TYPED_TEST(ShapeSetDistancesTest, SquareDistancesPairVerticesByOrder)
{
    using T = TypeParam;
    OwnedSet<T> a, b;
    // Slot 0 gives 0 for the first pair and 3*3 + 4*4 = 25 for the second.
    a.set.addShape(new Vertices<T>(pointsOf<T>(2, {{0, 0}, {3, 4}})), true);
    // Slot 1 is a stack with levels of one and two vertices. Read level by level it has three
    // vertices, which meet the three points of the other set's list in order: (1, 1, 1) to (1, 2,
    // 3) gives 0 + 1 + 4 = 5, then 1, then 0.
    a.set.addShape(new VertexStack<T>(stackOf<T>({pointsOf<T>(3, {{1, 1, 1}}), pointsOf<T>(3, {{0, 0, 0}, {2, 0, 0}})})),
                   false);
    b.set.addShape(new Vertices<T>(pointsOf<T>(2, {{0, 0}, {0, 0}})), false);
    // Another kind of the same vertex count: the order alone pairs the vertices.
    b.set.addShape(new Vertices<T>(pointsOf<T>(3, {{1, 2, 3}, {0, 0, -1}, {2, 0, 0}})), false);
    // Slots past this set's are not looked at.
    b.set.addShape(nullptr, false);
    const std::vector<Vector<T>> d = a.set.squareDistances(b.set);
    // The result follows the left set's two slots, although the other set has three. An ASSERT is
    // used because the next lines index into the vector.
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(coords(d[0]), (Values{0, 25}));
    EXPECT_EQ(coords(d[1]), (Values{5, 1, 0}));

    // Against a clone of itself: zeros; against itself: refused.
    OwnedSet<T> copy(a.set.clone());
    // The clone holds different shape objects with equal coordinates. That is accepted, so the
    // refusal further down concerns the identity of a shape and not its contents.
    const std::vector<Vector<T>> z = a.set.squareDistances(copy.set);
    EXPECT_EQ(coords(z[0]), (Values{0, 0}));
    EXPECT_EQ(coords(z[1]), (Values{0, 0, 0}));
    // The expected place is the method of Shape and not that of ShapeSet: the set hands the two
    // shapes of a slot to the shape's own method, and the error arises there.
    const char* where = "Vector<T> Shape<T>::squareDistances(const Shape<T>&) const";
    expectError<ValueError>([&] { a.set.squareDistances(a.set); }, where, "Argument shape is equal to this");
    expectError<ValueError>([&] { a.set.rmsDistances(a.set); }, where, "Argument shape is equal to this");

    // Different vertex counts.
    b.set[0]->detach();
    // Slot 0 now has three vertices against two in the left set. The cast is needed to reach
    // append() of the point list through the general shape pointer.
    dynamic_cast<Vertices<T>&>(*b.set[0]).append(vectorOf<T>({1, 1}));
    expectError<SizeError>([&] { a.set.squareDistances(b.set); }, where, "The two shapes have distinct sizes");
    // Points of different dimensions.
    OwnedSet<T> flat;
    // Two vertices, as in the left set's slot 0, so the vertex count check passes and the error
    // comes from the distance of a two-dimensional point to a three-dimensional one.
    flat.set.addShape(new Vertices<T>(pointsOf<T>(3, {{0, 0, 0}, {0, 0, 0}})), false);
    // Fills up to two slots, so that the slot count check passes. Slot 0 fails before this empty
    // slot is reported.
    flat.set.addShape(nullptr, false);
    expectError<SizeError>([&] { a.set.squareDistances(flat.set); }, "T Vector<T>::sdistance(const Vector&) const",
                           "The two vectors have different sizes");
}

TYPED_TEST(ShapeSetDistancesTest, TooFewSlotsAndEmptySlotsAreRefused)
{
    using T = TypeParam;
    OwnedSet<T> a, b;
    a.set.addShape(new Vertices<T>(pointsOf<T>(2, {{0, 0}})), true);
    a.set.addShape(new Vertices<T>(pointsOf<T>(2, {{1, 0}})), true);
    // One slot against two: the left set's slot 1 has no counterpart, which the three methods
    // below refuse, each under its own signature.
    b.set.addShape(new Vertices<T>(pointsOf<T>(2, {{0, 1}})), true);
    const char* fewer = "The other shape set has fewer slots than this set";
    expectError<SizeError>([&] { a.set.squareDistances(b.set); },
                           "std::vector<Vector<T> > ShapeSet<T>::squareDistances(const ShapeSet<T>&) const", fewer);
    expectError<SizeError>([&] { a.set.rmsDistances(b.set); },
                           "Vector<T> ShapeSet<T>::rmsDistances(const ShapeSet<T>&) const", fewer);
    expectError<SizeError>(
        [&] { a.set.nearestNeighbors(b.set); },
        "std::vector<std::vector<Vector<unsigned int> > > ShapeSet<T>::nearestNeighbors(const ShapeSet<T>&) const",
        fewer);

    // With this slot the counts agree, so the calls get past the count check and meet the empty
    // slot 1.
    b.set.addShape(nullptr, false);
    const char* where = "std::vector<Vector<T> > ShapeSet<T>::squareDistances(const ShapeSet<T>&) const";
    expectError<UsageError>([&] { a.set.squareDistances(b.set); }, where, "The other shape set has an empty slot");
    // Same pair with the roles exchanged: the message names the side on which the slot is empty.
    expectError<UsageError>([&] { b.set.squareDistances(a.set); }, where, "This shape set has an empty slot");
    // For int the mean of slot 0 fails first.
    if constexpr (!std::is_same_v<T, int>)
        expectError<UsageError>([&] { a.set.rmsDistances(b.set); },
                                "Vector<T> ShapeSet<T>::rmsDistances(const ShapeSet<T>&) const",
                                "The other shape set has an empty slot");
    // Correspondences take empty slots as empty lists.
    const auto pairs = a.set.nearestNeighbors(b.set);
    ASSERT_EQ(pairs.size(), 2u);
    // Slot 0 of the other set has a single vertex, so the one vertex of this set is paired with
    // index 0.
    EXPECT_EQ(locatorsOf(pairs[0]), (Locators{{0}}));
    // The outer vector still has an entry for the empty slot, so its indices remain slot numbers.
    // The next line shows the same when the empty slot is on this set's side.
    EXPECT_TRUE(pairs[1].empty());
    EXPECT_TRUE(b.set.nearestNeighbors(a.set)[1].empty());
}

TYPED_TEST(ShapeSetRmsTest, RmsDistanceIsTheRootOfTheMeanSquare)
{
    using T = TypeParam;
    OwnedSet<T> a, b;
    // The squared distances of slot 0 are 0 and 25, their mean is 12.5 and the root is about 3.54.
    // In slot 1, (1, 1) to (4, 5) gives 9 + 16 = 25 and so 5.
    a.set.addShape(new Vertices<T>(pointsOf<T>(2, {{0, 0}, {3, 4}})), true);
    a.set.addShape(new Vertices<T>(pointsOf<T>(2, {{1, 1}})), true);
    b.set.addShape(new Vertices<T>(pointsOf<T>(2, {{0, 0}, {0, 0}})), true);
    b.set.addShape(new Vertices<T>(pointsOf<T>(2, {{4, 5}})), true);
    const Vector<T> r = a.set.rmsDistances(b.set);
    ASSERT_EQ(r.getSize(), 2);
    // The argument is converted to T first, so that the root is taken in the precision of T. The
    // comparison is exact, and a root taken in a wider type could round differently.
    EXPECT_EQ(r[0], static_cast<T>(std::sqrt(static_cast<T>(12.5))));
    EXPECT_EQ(r[1], T(5));

    // A shape without vertices has no mean.
    OwnedSet<T> none, none2;
    // Both sides have zero vertices, so the counts agree and the squared distances are an empty
    // vector. The error therefore comes from its mean().
    none.set.addShape(new Vertices<T>(2, 0, 0, 0), true);
    none2.set.addShape(new Vertices<T>(2, 0, 0, 0), true);
    expectError<SizeError>([&] { none.set.rmsDistances(none2.set); }, "T Vector<T>::mean() const",
                           "This vector is empty.");
}

TEST(ShapeSetRmsIntTest, MeanIsNotAvailable)
{
    OwnedSet<int> a, b;
    a.set.addShape(new Vertices<int>(pointsOf<int>(2, {{0, 0}, {3, 4}})), true);
    b.set.addShape(new Vertices<int>(pointsOf<int>(2, {{0, 0}, {0, 0}})), true);
    // The squared distances 0 and 25 are available for int. The call stops at the mean, so the
    // expected place is the vector's method.
    expectError<TypeError>([&] { a.set.rmsDistances(b.set); }, "int Vector<int>::mean()",
                           "Method not available for type 'int'");
    // Without a slot in the left set no mean is taken, so int gets an empty vector instead of the
    // error.
    EXPECT_EQ(ShapeSet<int>().rmsDistances(b.set).getSize(), 0);
}

TYPED_TEST(ShapeSetDistancesTest, NearestNeighborsKeepTheFirstOfEquals)
{
    using T = TypeParam;
    OwnedSet<T> a, b;
    // Expected partners in slot 0: (0, 0) has squared distance 1 to the first three candidates and
    // takes index 0, (5, 5) takes (5, 4) at index 3, and (9, 0) takes its equal at index 4.
    a.set.addShape(new Vertices<T>(pointsOf<T>(2, {{0, 0}, {5, 5}, {9, 0}})), true);
    // In the stack of slot 1, (1, 1) has squared distance 8 to (3, 3) and 1 to the other three
    // points. The first of those is position 1 of level 0, hence {0, 1}: ties are settled by level
    // first, then by position.
    a.set.addShape(new Vertices<T>(pointsOf<T>(2, {{1, 1}})), true);
    // (0, 0) is as near to (1, 0) as to (-1, 0), and (0, 1) comes first in the level.
    b.set.addShape(new Vertices<T>(pointsOf<T>(2, {{0, 1}, {-1, 0}, {1, 0}, {5, 4}, {9, 0}})), true);
    // A stack: two-element locators (level, position).
    b.set.addShape(new VertexStack<T>(stackOf<T>({pointsOf<T>(2, {{3, 3}, {2, 1}}), pointsOf<T>(2, {{1, 2}, {0, 1}})})),
                   true);
    const auto pairs = a.set.nearestNeighbors(b.set);
    ASSERT_EQ(pairs.size(), 2u);
    EXPECT_EQ(locatorsOf(pairs[0]), (Locators{{0}, {3}, {4}}));
    EXPECT_EQ(locatorsOf(pairs[1]), (Locators{{0, 1}}));
}

namespace {

// A closed quad mesh of the given height and width in three dimensions; vertex k of
// level j is (k, j, z).
template <class T>
QuadMesh<T>* meshOf(int height, int width, long double z)
{
    // The caller owns the returned mesh; most tests pass it straight to a set.
    auto* m = new QuadMesh<T>(3, height, width, 0, 0, false);
    // With z constant over the mesh, two meshes of equal size differ at each vertex by the square
    // of the difference of their z values, which keeps the expected matrices simple.
    for (int j = 0; j < height; ++j)
        for (int k = 0; k < width; ++k) (*m)[j][k] = vectorOf<T>({static_cast<long double>(k), static_cast<long double>(j), z});
    return m;
}

} // namespace

TYPED_TEST(ShapeSetDistancesTest, SurfaceDistanceMatricesPerQuadMeshSlot)
{
    using T = TypeParam;
    OwnedSet<T> a, b;
    // Slot 0 is the one pair of quad meshes. The remaining slots each miss a quad mesh on at least
    // one side and must give empty matrices.
    a.set.addShape(meshOf<T>(3, 8, 0), true);
    a.set.addShape(meshOf<T>(2, 4, 0), true);
    a.set.addShape(nullptr, false);
    a.set.addShape(new Vertices<T>(pointsOf<T>(3, {{0, 0, 0}})), false);
    // Moving from z = 0 to z = 2 gives 4 at each vertex. Vertex (1, 5) also has its x changed from
    // 5 to 8 below, which adds 9 and gives 13. A single odd entry away from the diagonal exposes
    // exchanged level and vertex indices.
    QuadMesh<T>* moved = meshOf<T>(3, 8, 2);
    (*moved)[1][5][0] = T(8);
    b.set.addShape(moved, true);
    // A curve stack on the other side: no matrix.
    const std::unique_ptr<QuadMesh<T>> surface(meshOf<T>(2, 4, 0));
    b.set.addShape(new CurveStack<T>(*surface), true);
    b.set.addShape(meshOf<T>(2, 4, 0), false);
    b.set.addShape(new Vertices<T>(pointsOf<T>(3, {{0, 0, 0}})), false);
    const std::vector<Matrix<T>> d = a.set.sdistance(b.set);
    // Slots without a matrix keep their place in the result, so d[i] belongs to slot i.
    ASSERT_EQ(d.size(), 4u);
    ASSERT_EQ(d[0].getSize1(), 3);
    ASSERT_EQ(d[0].getSize2(), 8);
    for (int j = 0; j < 3; ++j)
        for (int k = 0; k < 8; ++k) EXPECT_EQ(d[0][j][k], T(j == 1 && k == 5 ? 13 : 4)) << j << "," << k;
    // Slot 1 is a mesh against a curve stack, slot 2 an empty slot against a mesh, and slot 3 a
    // point list on both sides.
    for (std::size_t i = 1; i < 4; ++i) {
        EXPECT_EQ(d[i].getSize1(), 0) << i;
        EXPECT_EQ(d[i].getSize2(), 0) << i;
    }
    EXPECT_TRUE(ShapeSet<T>().sdistance(b.set).empty());

    // The other mesh must have as many levels and points.
    OwnedSet<T> lower;
    // One slot against four: the slot count is refused before the heights 3 and 2 matter.
    lower.set.addShape(meshOf<T>(2, 8, 0), true);
    const char* where = "std::vector<Matrix<T> > ShapeSet<T>::sdistance(const ShapeSet<T>&) const";
    expectError<SizeError>([&] { a.set.sdistance(lower.set); }, where,
                           "The other shape set has fewer slots than this set");
    OwnedSet<T> one;
    // A set of one slot gets past the count check, so the mesh dimensions are compared: three
    // levels here against two in the other mesh.
    one.set.addShape(a.set[0]->clone(), true);
    expectError<SizeError>([&] { one.set.sdistance(lower.set); }, where, "The other mesh has fewer levels than this mesh");
    OwnedSet<T> narrow;
    // The three levels agree, so this case reaches the width check, where six vertices stand
    // against eight.
    narrow.set.addShape(meshOf<T>(3, 6, 0), true);
    expectError<SizeError>([&] { one.set.sdistance(narrow.set); }, where,
                           "A level of the meshes has fewer vertices than this mesh's width");
}

namespace {

// A closed mesh of the given height whose level j has the four points of a square
// ring at height j, starting at ring point shift.
template <class T>
QuadMesh<T>* ringOf(int height, int shift, bool open = false)
{
    // The four points follow each other by quarter turns, so a ring started at another point holds
    // the same points in a cyclically shifted order.
    static const long double ring[4][2] = {{10, 0}, {0, 10}, {-10, 0}, {0, -10}};
    auto* m = new QuadMesh<T>(3, height, 4, 0, 0, open);
    for (int j = 0; j < height; ++j)
        for (int k = 0; k < 4; ++k) {
            // The remainder wraps the index: with shift 3, vertex 0 is ring[3] = (0, -10) and
            // vertex 1 is ring[0] = (10, 0).
            const long double* p = ring[(k + shift) % 4];
            (*m)[j][k] = vectorOf<T>({p[0], p[1], static_cast<long double>(j)});
        }
    return m;
}

// Collects vertex 0 of each level, one after the other. Moving the origin of a mesh changes which
// point stands at index 0, so these values show whether and how far a mesh was shifted.
template <class T>
Values firstPoints(const QuadMesh<T>& m)
{
    Values v;
    for (int j = 0; j < m.getHeight(); ++j) {
        const Values c = coords(m[j][0]);
        v.insert(v.end(), c.begin(), c.end());
    }
    return v;
}

} // namespace

TYPED_TEST(ShapeSetDistancesTest, MatchSurfacesReoriginsClosedMeshes)
{
    using T = TypeParam;
    OwnedSet<T> a, b;
    // Slots 0 and 4 are closed on both sides and get matched. Slot 1 is open on both sides, slot 2
    // has no partner and slot 3 holds point lists.
    a.set.addShape(ringOf<T>(2, 0), true);
    a.set.addShape(ringOf<T>(2, 0, true), true);
    a.set.addShape(ringOf<T>(2, 0), true);
    a.set.addShape(new Vertices<T>(pointsOf<T>(3, {{0, 0, 0}})), false);
    a.set.addShape(ringOf<T>(2, 0), false);
    b.set.addShape(ringOf<T>(2, 3), true);
    b.set.addShape(ringOf<T>(2, 1, true), true);
    b.set.addShape(nullptr, false);
    b.set.addShape(new Vertices<T>(pointsOf<T>(3, {{0, 0, 0}})), false);
    b.set.addShape(ringOf<T>(2, 1), false);
    // Taken from the open mesh of slot 1. Slot 2 was built from the same ring with the same shift,
    // so the values serve for both checks below.
    const Values before = firstPoints(dynamic_cast<const QuadMesh<T>&>(*a.set[1]));
    const Vector<int> s = a.set.matchSurfaces(b.set);
    // An entry is the index of the vertex that becomes the new origin. In slot 0 the other mesh
    // starts at (0, -10), which is this mesh's vertex 3. In slot 4 it starts at (0, 10), vertex 1.
    // Slots that are not matched report 0, the same value as a match without shift.
    EXPECT_EQ(coords(s), (Values{3, 0, 0, 0, 1}));
    // Matched slots now coincide with the other set's meshes, point by point.
    const std::vector<Matrix<T>> d = a.set.sdistance(b.set);
    for (int slot : {0, 4})
        for (int j = 0; j < 2; ++j) EXPECT_EQ(coords(d[static_cast<std::size_t>(slot)][j]), (Values{0, 0, 0, 0})) << slot;
    // The open mesh and the mesh without partner are unchanged.
    EXPECT_EQ(firstPoints(dynamic_cast<const QuadMesh<T>&>(*a.set[1])), before);
    EXPECT_EQ(firstPoints(dynamic_cast<const QuadMesh<T>&>(*a.set[2])), before);
    // The other set is not changed.
    EXPECT_EQ(firstPoints(dynamic_cast<const QuadMesh<T>&>(*b.set[0])), (Values{0, -10, 0, 0, -10, 1}));
    EXPECT_TRUE(ShapeSet<T>().matchSurfaces(b.set).getSize() == 0);

    // An open mesh on the other side fails; the slots before it stay matched.
    OwnedSet<T> c, e;
    // Slot 0 of this pair can be matched with a shift of 2. Slot 1 is closed here but open on the
    // other side, which raises an error instead of being skipped.
    c.set.addShape(ringOf<T>(2, 0), true);
    c.set.addShape(ringOf<T>(2, 0), true);
    e.set.addShape(ringOf<T>(2, 2), true);
    e.set.addShape(ringOf<T>(2, 1, true), true);
    expectError<TypeError>([&] { c.set.matchSurfaces(e.set); },
                           "unsigned int QuadMesh<T>::findMatch(const QuadMesh&) const", "Cannot match open meshes");
    // The point (-10, 0) is ring point 2, so the shift of slot 0 was already applied when slot 1
    // failed. A caller that catches the error holds a partly changed set.
    EXPECT_EQ(firstPoints(dynamic_cast<const QuadMesh<T>&>(*c.set[0])), (Values{-10, 0, 0, -10, 0, 1}));
    OwnedSet<T> tall;
    // Two slots pass the count check; three levels against two then fail on the mesh dimensions.
    tall.set.addShape(ringOf<T>(3, 0), true);
    tall.set.addShape(ringOf<T>(3, 0), true);
    expectError<SizeError>([&] { c.set.matchSurfaces(tall.set); },
                           "unsigned int QuadMesh::findMatch(const QuadMesh&) const", "Incompatible mesh dimensions");
    expectError<SizeError>([&] { a.set.matchSurfaces(c.set); }, "Vector<int> ShapeSet<T>::matchSurfaces(const ShapeSet<T>&)",
                           "The other shape set has fewer slots than this set");
}

TYPED_TEST(ShapeSetDistancesTest, ComputeMeanAveragesTheQuadMeshesOfEachSlot)
{
    using T = TypeParam;
    OwnedSet<T> s1, s2, s3;
    // Slot 0: a quad mesh in the second and third sets only.
    s1.set.addShape(new Vertices<T>(pointsOf<T>(3, {{0, 0, 0}})), true);
    // The mean of slot 0 is taken over the meshes found and not over the number of sets: z is (2 +
    // 4) / 2 = 3, although three sets are given.
    QuadMesh<T>* second = meshOf<T>(2, 3, 2);
    second->setName("second");
    // Added with false, while the first and third sets use true in this slot. The expected flag of
    // the mean thus shows that it follows the slot of the first quad mesh, as the name does.
    s2.set.addShape(second, false);
    QuadMesh<T>* third = meshOf<T>(2, 3, 4);
    third->setName("third");
    s3.set.addShape(third, true);
    // Slot 1: no quad mesh anywhere.
    s1.set.addShape(nullptr, true);
    s2.set.addShape(new Vertices<T>(pointsOf<T>(3, {{0, 0, 0}})), true);
    s3.set.addShape(nullptr, true);
    // Slot 2: all three, int truncating (1 + 2 + 4) / 3.
    for (ShapeSet<T>* s : {&s1.set, &s2.set, &s3.set}) s->addShape(meshOf<T>(1, 2, s == &s1.set ? 1 : s == &s2.set ? 2 : 4), true);
    // A fourth slot in the last set. The first set has three slots and fixes the size of the mean,
    // so this one is ignored.
    s3.set.addShape(meshOf<T>(1, 2, 0), true);

    OwnedSet<T> mean;
    mean.set = ShapeSet<T>::computeMean({&s1.set, &s2.set, &s3.set});
    EXPECT_EQ(mean.set.getName(), "mean");
    ASSERT_EQ(mean.set.getSize(), 3);
    const auto& m0 = dynamic_cast<const QuadMesh<T>&>(*mean.set[0]);
    EXPECT_EQ(m0.getName(), "second");
    EXPECT_FALSE(mean.set.isReference(0));
    ASSERT_EQ(m0.getHeight(), 2);
    ASSERT_EQ(m0.getWidth(), 3);
    for (int j = 0; j < 2; ++j)
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(coords(m0[j][k]), (Values{static_cast<long double>(k), static_cast<long double>(j), 3}));
    // A slot without a quad mesh stays empty but is kept, so that slot 2 retains its number. Its
    // flag is false although the three sets had true there.
    EXPECT_EQ(mean.set[1], nullptr);
    EXPECT_FALSE(mean.set.isReference(1));
    const auto& m2 = dynamic_cast<const QuadMesh<T>&>(*mean.set[2]);
    EXPECT_TRUE(mean.set.isReference(2));
    // The quotient is formed in T, so that it carries the rounding of that type and can be
    // compared exactly; for float, 7 / 3 differs from the long double value.
    const long double expected = std::is_same_v<T, int> ? 2.0L : static_cast<long double>(T(7) / T(3));
    EXPECT_EQ(static_cast<long double>(m2[0][1][2]), expected);
    // The sources are untouched.
    EXPECT_EQ(static_cast<long double>((*second)[0][0][2]), 2);

    const ShapeSet<T> none = ShapeSet<T>::computeMean({});
    EXPECT_EQ(none.getName(), "mean");
    EXPECT_EQ(none.getSize(), 0);

    // Too few slots, and meshes that cannot be added.
    OwnedSet<T> shorter;
    // The count is measured against the first set of the list: three slots there, one here.
    shorter.set.addShape(meshOf<T>(2, 3, 0), true);
    expectError<SizeError>([&] { ShapeSet<T>::computeMean({&s1.set, &shorter.set}); },
                           "ShapeSet<T> ShapeSet<T>::computeMean(const std::vector<ShapeSet<T>*>&)",
                           "A shape set of the list has fewer slots than the first");
    OwnedSet<T> higher;
    // Both lists have a slot 0 with a mesh of width 3, so the heights 3 and 2 are the difference
    // that is refused.
    higher.set.addShape(meshOf<T>(3, 3, 0), true);
    try {
        ShapeSet<T>::computeMean({&higher.set, &s2.set});
        // Without this line the test would pass when nothing is thrown, since the checks stand in
        // the handler.
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.getWhat(), "Incompatible mesh heights");
        // The call stack is searched for one entry and may hold others; it is printed when the
        // entry is absent.
        EXPECT_NE(e.callStack().find("QuadMesh<T> QuadMesh<T>::mean(...)"), std::string::npos) << e.callStack();
    }
}

}  // namespace shapesetdistances_test
