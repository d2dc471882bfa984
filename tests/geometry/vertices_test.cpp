/*
 * Checks Vertices, a list of indexes into a reference-counted VertexServer, and the iterators that
 * walk it. The tests rest on one split: reordering or removing edits only the list's own indexes,
 * while writing a coordinate changes the server and shows in each list that shares it until one
 * detaches. Most lists come from pointsOf, with chosen coordinates, or from withIndexes, with
 * chosen indexes over twelve known vertices. A separate fixture covers meanDirection for
 * floating-point types, with a plain test for int.
 */
#include "geometry/vertices.h"

#include <cmath>
#include <limits>
#include <memory>
#include <sstream>
#include <typeinfo>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/exception.h"
#include "geometry/concreteedgeiterator.h"
#include "geometry/constvertexiterator.h"
#include "geometry/vertexiterator.h"
#include "geometry/vertexstack.h"
#include "tests/common/errors.h"
#include "tests/geometry/shapes.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace vertices_test {

// An empty fixture that only passes the type parameter on to the tests.
template <class T>
class VerticesTest : public testing::Test {};
TYPED_TEST_SUITE(VerticesTest, GeometryTypes);

// Shows the index list itself, which is where reordering and removal leave their trace.
template <class T>
std::vector<int> indexesOf(const Vertices<T>& v)
{
    std::vector<int> r;
    for (int k = 0; k < v.getNumVertices(); ++k) r.push_back(v.getIndex(k));
    return r;
}

// Gives a list with exactly these indexes, which may repeat or skip vertices but must lie in 0 to
// 11. Vertex i is (i, -i), so its coordinates reveal its index.
template <class T>
Vertices<T> withIndexes(std::initializer_list<int> indexes)
{
    Vertices<T> v(2, 12, 0, 0);
    for (int i = 0; i < 12; ++i) v.getServer()->vertex(i) = vectorOf<T>({i, -i});
    // The size comes first because setIndex writes an entry that must already exist. Shrinking the
    // list leaves all 12 vertices in the server.
    v.setSize(static_cast<int>(indexes.size()), false);
    int k = 0;
    for (int i : indexes) v.setIndex(k++, i);
    return v;
}

TYPED_TEST(VerticesTest, ConstructionAndAnswers)
{
    Vertices<TypeParam> empty;
    EXPECT_EQ(empty.getServer(), nullptr);
    EXPECT_EQ(empty.getNumVertices(), 0);
    EXPECT_EQ(empty.getSpace(), 0);

    Vertices<TypeParam> v(3, 4, 0, 100);
    EXPECT_EQ(indexesOf(v), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(v.getShapeType(), 6);
    EXPECT_FALSE(v.isComposite());
    EXPECT_EQ(v.getSpace(), 3);
    // The last constructor argument is passed on to the server as its growth.
    EXPECT_EQ(v.getServer()->getGrowth(), 100);
    // Comparing addresses shows that the list hands out the server's own vertex, not a copy.
    EXPECT_EQ(&v[2], &v.getServer()->vertex(2));
    EXPECT_EQ(&v[locatorOf({2})], &v.vertex(2));
}

TYPED_TEST(VerticesTest, CopiesShareTheServerAndCopyTheIndexes)
{
    Vertices<TypeParam> a = pointsOf<TypeParam>(2, {{1, 2}, {3, 4}});
    a.setName("a");
    Vertices<TypeParam> b(a);
    EXPECT_EQ(b.getServer(), a.getServer());
    // One reference per list, since a point list has no levels that would add more.
    EXPECT_EQ(a.getServer()->getRefs(), 2);
    EXPECT_EQ(b.getName(), "");
    // Only b's indexes change places; a, with its own index list, keeps its order.
    b.reverse();
    EXPECT_EQ(indexesOf(a), (std::vector<int>{0, 1}));
    EXPECT_EQ(indexesOf(b), (std::vector<int>{1, 0}));

    // A write through one shape is seen by the other until one detaches.
    b[0][0] = 30;
    // b is reversed, so its vertex 0 is server vertex 1, which a reaches at position 1.
    EXPECT_EQ(a[1][0], TypeParam(30));
    // From here b has a server of its own. It keeps its order, so b[1] is still (1, 2), and the
    // later write of 31 does not reach a.
    b.detach();
    EXPECT_EQ(a.getServer()->getRefs(), 1);
    b[0][0] = 31;
    EXPECT_EQ(a[1][0], TypeParam(30));
    EXPECT_EQ(coords(b[1]), (std::vector<long double>{1, 2}));

    std::unique_ptr<Shape<TypeParam>> c(a.clone());
    EXPECT_EQ(c->getServer(), a.getServer());
    EXPECT_EQ(c->getNumVertices(), 2);

    Vertices<TypeParam> d;
    d.setName("d");
    // The server and indexes are taken over, but the target keeps its own name.
    d = a;
    EXPECT_EQ(d.getName(), "d");
    EXPECT_EQ(d.getServer(), a.getServer());
    EXPECT_EQ(indexesOf(d), indexesOf(a));
    // Self-assignment must leave the indexes intact.
    d = d;
    EXPECT_EQ(indexesOf(d), indexesOf(a));
}

TYPED_TEST(VerticesTest, AssignFromAnotherKindIsABadCast)
{
    Vertices<TypeParam> a = pointsOf<TypeParam>(2, {{1, 2}});
    VertexStack<TypeParam> s;
    // The base reference leaves the check of the two kinds to run time. The failed assignment must
    // change neither the vertices nor the reference count.
    Shape<TypeParam>& target = a;
    EXPECT_THROW(target = s, std::bad_cast);
    EXPECT_EQ(a.getNumVertices(), 1);
    EXPECT_EQ(a.getServer()->getRefs(), 1);
}

TYPED_TEST(VerticesTest, AppendingGrowsASharedServerInPlace)
{
    Vertices<TypeParam> a(3, 0, 0, 0);
    a.append(vectorOf<TypeParam>({1, 2, 3}));
    Vertices<TypeParam> b(a);
    // Kept across 100 appends to check that growth does not move existing vertices: b and this
    // pointer must still reach the same one.
    const Vector<TypeParam>* early = &a[0];
    for (int i = 0; i < 100; ++i) a.append(vectorOf<TypeParam>({i, i, i}));
    // The server is shared, but the new indexes are added to a alone.
    EXPECT_EQ(b.getNumVertices(), 1);
    EXPECT_EQ(a.getNumVertices(), 101);
    EXPECT_EQ(a.getServer()->getSize(), 101);
    EXPECT_EQ(&a[0], early);
    EXPECT_EQ(&b[0], early);
    EXPECT_EQ(coords(*early), (std::vector<long double>{1, 2, 3}));

    b.prepend(vectorOf<TypeParam>({7, 7, 7}));
    b.insert(1, vectorOf<TypeParam>({8, 8, 8}));
    // New vertices go to the end of the server whatever their place in the list: slots 101 and 102
    // are named first, and old vertex 0 moves to the back. The server then has 103 vertices, of
    // which a still names 101.
    EXPECT_EQ(indexesOf(b), (std::vector<int>{101, 102, 0}));
    EXPECT_EQ(a.getServer()->getSize(), 103);
    EXPECT_EQ(a.getNumVertices(), 101);
}

TYPED_TEST(VerticesTest, AppendingAnotherList)
{
    Vertices<TypeParam> a = pointsOf<TypeParam>(2, {{1, 1}, {2, 2}});
    Vertices<TypeParam> same(a);
    same.reverse();
    // Both lists use one server, so only the indexes 1, 0 are added and no vertex is copied.
    a.append(same);
    EXPECT_EQ(indexesOf(a), (std::vector<int>{0, 1, 1, 0}));
    EXPECT_EQ(a.getServer()->getSize(), 2);

    Vertices<TypeParam> other = pointsOf<TypeParam>(2, {{5, 6}, {7, 8}});
    // A list on another server has its vertices copied to slots 2 and 3 behind the existing two,
    // and the indexes are adjusted to match.
    a.append(other);
    EXPECT_EQ(indexesOf(a), (std::vector<int>{0, 1, 1, 0, 2, 3}));
    EXPECT_EQ(coords(a[5]), (std::vector<long double>{7, 8}));
    EXPECT_NE(&a[5], &other[1]);
}

TYPED_TEST(VerticesTest, IndexListEditing)
{
    Vertices<TypeParam> v = withIndexes<TypeParam>({4, 7});
    // Growing with true counts on from the last index, here 7, to 8, 9, 10. With false, the new
    // entries are all 0. An empty list has no last index and starts at 0.
    v.setSize(5, true);
    EXPECT_EQ(indexesOf(v), (std::vector<int>{4, 7, 8, 9, 10}));
    v = withIndexes<TypeParam>({4, 7});
    v.setSize(5, false);
    EXPECT_EQ(indexesOf(v), (std::vector<int>{4, 7, 0, 0, 0}));
    // When shrinking, the flag has no new entries to fill; the front of the list remains.
    v.setSize(1, true);
    EXPECT_EQ(indexesOf(v), (std::vector<int>{4}));
    Vertices<TypeParam> e = withIndexes<TypeParam>({});
    e.setSize(3, true);
    EXPECT_EQ(indexesOf(e), (std::vector<int>{0, 1, 2}));

    struct Origin {
        int o;
        std::vector<int> expected;
    };
    // Origin 1 turns 0, 1, 2 into 1, 2, 0. Origins 3 and -2 lie outside the valid positions 0 to 2
    // and leave the list as it is, rather than wrapping round.
    for (const Origin& c : std::vector<Origin>{{1, {1, 2, 0}}, {0, {0, 1, 2}}, {3, {0, 1, 2}}, {-2, {0, 1, 2}}, {2, {2, 0, 1}}}) {
        Vertices<TypeParam> r = withIndexes<TypeParam>({0, 1, 2});
        r.setOrigin(c.o);
        EXPECT_EQ(indexesOf(r), c.expected) << "origin " << c.o;
    }

    Vertices<TypeParam> r = withIndexes<TypeParam>({0, 1, 2, 3, 4, 5});
    // Both ends of the range are included, so remove(2, 2) takes out one entry. These are
    // positions, not indexes: remove(1, 2) on 1, 3, 4, 5 drops 3 and 4.
    r.remove(2, 2);
    EXPECT_EQ(indexesOf(r), (std::vector<int>{0, 1, 3, 4, 5}));
    r.remove(0);
    EXPECT_EQ(indexesOf(r), (std::vector<int>{1, 3, 4, 5}));
    r.remove(1, 2);
    EXPECT_EQ(indexesOf(r), (std::vector<int>{1, 5}));

    Vertices<TypeParam> o = withIndexes<TypeParam>({0, 1, 2, 3, 4, 5});
    // A range whose start lies after its end is ignored instead of emptying the list.
    o.removeOutside(3, 1);
    EXPECT_EQ(o.getNumVertices(), 6);
    o.removeOutside(1, 3);
    EXPECT_EQ(indexesOf(o), (std::vector<int>{1, 2, 3}));
    o.removeOutside(0, 2);
    EXPECT_EQ(indexesOf(o), (std::vector<int>{1, 2, 3}));
    // Removal only shortens the index list; the server still has its 12 vertices.
    EXPECT_EQ(o.getServer()->getSize(), 12);
}

TYPED_TEST(VerticesTest, ExtremesAndClosestPoints)
{
    // The lowest and highest values occur more than once, so the answers also fix the rule for
    // ties: the first position wins.
    Vertices<TypeParam> v = pointsOf<TypeParam>(2, {{3, 1}, {0, 5}, {9, 0}, {0, 5}, {9, 2}});
    EXPECT_EQ(v.findMin(0), 1);
    EXPECT_EQ(v.findMax(0), 2);
    EXPECT_EQ(v.findMin(1), 2);
    EXPECT_EQ(v.findMax(1), 1);
    Vertices<TypeParam> one = pointsOf<TypeParam>(2, {{4, 4}});
    EXPECT_EQ(one.findMin(0), 0);
    // An empty list also answers 0, so a caller must check the size before using the result as a
    // position.
    EXPECT_EQ(withIndexes<TypeParam>({}).findMax(0), 0);

    Vertices<TypeParam> w = pointsOf<TypeParam>(2, {{10, 10}, {9, 3}, {1, 5}});
    // The starting values are no valid positions, so the checks fail if the call does not set
    // them.
    int p = -1, q = -1;
    v.closestPoints(w, p, q);
    EXPECT_EQ(p, 1);  // (0,5)-(1,5) at squared distance 1; (9,2)-(9,3) is 1 too but later
    EXPECT_EQ(q, 2);
    Vector<int> map = v.closestPointMap(w);
    ASSERT_EQ(map.getSize(), 5);
    // For (3, 1) the squared distances are 20 to (1, 5) and 40 to (9, 3), which gives position 2.
    EXPECT_EQ(coords(map), (std::vector<long double>{2, 2, 1, 2, 1}));
    EXPECT_EQ(withIndexes<TypeParam>({}).closestPointMap(w).getSize(), 0);
}

TYPED_TEST(VerticesTest, FindMatchAlignsCyclicShifts)
{
    Vertices<TypeParam> a = pointsOf<TypeParam>(2, {{1, 0}, {0, 1}, {-1, 0}, {0, -1}});
    Vertices<TypeParam> b(a);
    b.setOrigin(1);  // b's vertex k is a's vertex k + 1
    Vertices<TypeParam> c(a);
    c.setOrigin(3);
    EXPECT_EQ(a.findMatch(a), 0);
    // c has the indexes 3, 0, 1, 2. Making position 1 its origin gives 0, 1, 2, 3, the order of a,
    // and match then performs exactly that shift.
    EXPECT_EQ(c.findMatch(a), 1);  // c's vertex k+1 is a's vertex k
    c.match(a);
    EXPECT_EQ(indexesOf(c), indexesOf(a));
    EXPECT_EQ(a.findMatch(b), 1);
    EXPECT_EQ(withIndexes<TypeParam>({}).findMatch(withIndexes<TypeParam>({})), 0);
    // With a single vertex there is only one possible shift, so the answer is 0 however far apart
    // the points are.
    EXPECT_EQ(withIndexes<TypeParam>({3}).findMatch(withIndexes<TypeParam>({5})), 0);
    Vertices<TypeParam> three = withIndexes<TypeParam>({1, 2, 3});
    expectError<SizeError>([&] { three.findMatch(a); }, "int Vertices<T>::findMatch(const Vertices&) const",
                           "Size mismatch");
    // The error names findMatch because match calls it first. It is raised before any index moves,
    // so the list stays as it was.
    expectError<SizeError>([&] { three.match(a); }, "int Vertices<T>::findMatch(const Vertices&) const",
                           "Size mismatch");
    EXPECT_EQ(indexesOf(three), (std::vector<int>{1, 2, 3}));
}

TYPED_TEST(VerticesTest, PrintListsIndexes)
{
    Vertices<TypeParam> v = withIndexes<TypeParam>({4, 2});
    std::ostringstream os;
    v.print("", os);
    const std::string text = os.str();
    EXPECT_EQ(text.rfind("Shape: \n Server:\n", 0), 0u);
    // The server part reports all 12 vertices, while the list part below it reports only the 2 it
    // names.
    EXPECT_NE(text.find("  size     = 12\n"), std::string::npos);
    const std::string tail = " Size = 2\n Indexes = \n   4\n   2\n";
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
}

template <class T>
class MeanDirectionTest : public testing::Test {};
using RealTypes = testing::Types<float, double, long double>;
TYPED_TEST_SUITE(MeanDirectionTest, RealTypes);

TYPED_TEST(MeanDirectionTest, AxialMeans)
{
    using T = TypeParam;
    // Wide enough for float, the least precise of the tested types.
    const T tol = static_cast<T>(1e-5);
    const Vector<T> origin = vectorOf<T>({0, 0});
    // Opposite points lie on one axis and must reinforce each other, where a plain mean of the
    // directions would be zero.
    Vector<T> d = pointsOf<T>(2, {{1, 0}, {-1, 0}}).meanDirection(origin, false);
    ASSERT_EQ(d.getSize(), 2);
    EXPECT_NEAR(d[0], 1, tol);
    EXPECT_NEAR(d[1], 0, tol);
    d = pointsOf<T>(2, {{1, 0}, {0, 1}}).meanDirection(origin, false);
    // Perpendicular axes cancel: doubled, the angles 0 and 90 degrees become 0 and 180, whose unit
    // vectors add up to zero.
    EXPECT_NEAR(d.norm(), 0, tol);
    // Both along the diagonal: the axis at 45 degrees, full agreement.
    d = pointsOf<T>(2, {{2, 2}, {-1, -1}}).meanDirection(origin, true);
    EXPECT_NEAR(d[0], std::sqrt(T(0.5)), tol);
    EXPECT_NEAR(d[1], std::sqrt(T(0.5)), tol);
    // About the centre of gravity (1, 0): the points lie on the vertical axis.
    d = pointsOf<T>(2, {{1, 1}, {1, -1}}).meanDirection(false);
    // An axis has no sign, so (0, 1) and (0, -1) are equally right; hence the absolute values.
    EXPECT_NEAR(std::fabs(d[0]), 0, tol);
    EXPECT_NEAR(std::fabs(d[1]), 1, tol);

    Vertices<T> empty(2, 0, 0, 0);
    // With the origin given, an empty list yields NaN and no error. Without it, the centre of
    // gravity is needed first, and that throws.
    d = empty.meanDirection(origin, false);
    EXPECT_TRUE(std::isnan(d[0]) && std::isnan(d[1]));
    expectError<SizeError>([&] { empty.meanDirection(false); }, "Vector<T> Shape<T>::cog() const",
                           "This shape contains no vertex");
    Vertices<T> three = pointsOf<T>(3, {{1, 2, 3}});
    // The origin does not fit these points either, yet the error is about the space, so that check
    // comes before the subtraction.
    expectError<ProgramError>([&] { three.meanDirection(origin, false); },
                              "Vector<T> Vertices<T>::meanDirectionVector(...) const", "Space dimension is not 2");
    Vertices<T> planar = pointsOf<T>(2, {{1, 2}});
    expectError<SizeError>([&] { planar.meanDirection(vectorOf<T>({0, 0, 0}), false); },
                           "Vector<T> Vector<T>::operator-(const Vector&) const", "Incompatible vector dimensions");
}

// For int there is no direction to return, only a vector of size 0. The form without an origin
// still asks for the centre of gravity, so an empty list throws here too.
TEST(MeanDirectionInt, ReturnsEmpty)
{
    Vertices<int> v = pointsOf<int>(2, {{1, 0}, {-1, 0}});
    EXPECT_EQ(v.meanDirection(vectorOf<int>({0, 0}), false).getSize(), 0);
    EXPECT_EQ(v.meanDirection(true).getSize(), 0);
    Vertices<int> empty(2, 0, 0, 0);
    expectError<SizeError>([&] { empty.meanDirection(true); }, "Vector<T> Shape<T>::cog() const",
                           "This shape contains no vertex");
}

// Walks over point lists.

TYPED_TEST(VerticesTest, WalkFollowsTheIndexList)
{
    // Vertex 4 is named twice, which separates the two numbers an iterator gives: the index in the
    // server (4, 2, 4) and the position in the list (0, 1, 2).
    Vertices<TypeParam> v = withIndexes<TypeParam>({4, 2, 4});
    std::vector<int> server, located;
    std::vector<const Vector<TypeParam>*> seen;
    for (ConstVertexIterator<TypeParam> it(v); it.current(); it++) {
        server.push_back(it.currentServerIndex());
        located.push_back(static_cast<int>(it.locator()[0]));
        EXPECT_EQ(it.locator().getSize(), 1);
        EXPECT_EQ(&v[it.locator()], it.current());
        seen.push_back(it.current());
    }
    EXPECT_EQ(server, (std::vector<int>{4, 2, 4}));
    EXPECT_EQ(located, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(seen[0], seen[2]);
    EXPECT_EQ(seen[0], &v.getServer()->vertex(4));
}

TYPED_TEST(VerticesTest, WalkEndsAndRewinds)
{
    Vertices<TypeParam> v = withIndexes<TypeParam>({0, 1, 2, 3, 4});
    ConstVertexIterator<TypeParam> it(v);
    it++;
    ++it;
    EXPECT_EQ(it.locator()[0], 2u);
    EXPECT_EQ(it.currentServerIndex(), 2);
    // Two steps were taken already, so these three lead just past the fifth and last vertex. A
    // further step must stay there.
    for (int i = 0; i < 3; ++i) it++;
    EXPECT_EQ(it.current(), nullptr);
    EXPECT_EQ(it.currentServerIndex(), -1);
    it++;
    EXPECT_EQ(it.current(), nullptr);
    it.rewind();
    EXPECT_EQ(it.current(), &v[0]);

    Vertices<TypeParam> empty(2, 0, 0, 0);
    ConstVertexIterator<TypeParam> e(empty);
    EXPECT_EQ(e.current(), nullptr);
    EXPECT_EQ(e.currentServerIndex(), -1);
    // The locator can still be read when there is no vertex; its position is then 0.
    EXPECT_EQ(e.locator()[0], 0u);
    e.rewind();
    EXPECT_EQ(e.current(), nullptr);
}

TYPED_TEST(VerticesTest, WalkClonesAdvanceIndependently)
{
    Vertices<TypeParam> v = withIndexes<TypeParam>({5, 6, 7});
    ConstVertexIterator<TypeParam> it(v);
    it++;
    ConstVertexIterator<TypeParam> copy(it);
    EXPECT_EQ(copy.current(), &v[1]);
    copy++;
    EXPECT_EQ(copy.currentServerIndex(), 7);
    EXPECT_EQ(it.currentServerIndex(), 6);
    EXPECT_EQ(it.locator()[0], 1u);
    EXPECT_EQ(copy.locator()[0], 2u);
    // Asked again after the copy's locator was read, to show that the two iterators do not share a
    // locator.
    EXPECT_EQ(it.locator()[0], 1u);
    // Self-assignment keeps the position, and assigning from another iterator takes over its
    // position without linking the two.
    it = it;
    EXPECT_EQ(it.current(), &v[1]);
    it = copy;
    EXPECT_EQ(it.current(), &v[2]);
    it++;
    EXPECT_EQ(it.current(), nullptr);
    EXPECT_EQ(copy.current(), &v[2]);
}

TYPED_TEST(VerticesTest, ModifyingWalkWritesSharedStorage)
{
    Vertices<TypeParam> a = pointsOf<TypeParam>(2, {{1, 2}, {3, 4}});
    Vertices<TypeParam> b(a);
    // Sets the second coordinate through b; since the walk does not detach, a sees the zeros.
    for (VertexIterator<TypeParam> it(b); it.current(); it++) (*it.current())[1] = 0;
    EXPECT_EQ(coords(a[0]), (std::vector<long double>{1, 0}));
    EXPECT_EQ(coords(a[1]), (std::vector<long double>{3, 0}));
    EXPECT_EQ(a.getServer()->getRefs(), 2);  // the walk did not detach
}

TYPED_TEST(VerticesTest, WalkReachesVerticesAppendedDuringIt)
{
    Vertices<TypeParam> v = pointsOf<TypeParam>(1, {{1}});
    int steps = 0;
    // The end is checked against the current length at each step, not a length noted at the start.
    // One vertex plus the two appended in the first two steps makes three steps.
    for (ConstVertexIterator<TypeParam> it(v); it.current(); it++)
        if (++steps < 3) v.append(vectorOf<TypeParam>({steps + 1}));
    EXPECT_EQ(steps, 3);
}

TYPED_TEST(VerticesTest, PointListHasNoEdges)
{
    Vertices<TypeParam> v = pointsOf<TypeParam>(2, {{1, 2}, {3, 4}});
    // The caller owns the returned iterator, which is at its end from the start.
    std::unique_ptr<ConcreteEdgeIterator<TypeParam>> edges(v.edgeIterator());
    EXPECT_EQ(edges->current(), nullptr);
}

// An appended vector is copied into the new slot whatever it is: one of the list's own
// vertices (the server grows under it), a view of other storage, or a vector of another
// dimension, which the slot takes as its own array.
TYPED_TEST(VerticesTest, AppendCopiesTheGivenVectorWhateverItsDimension)
{
    using T = TypeParam;
    Vertices<T> list(3, 0, 0, 1);
    // Many appends with a growth of 1 make the server grow often before the cases begin.
    for (int k = 0; k < 70; ++k) list.append(vectorOf<T>({k, -k, 2 * k}));
    T outside[3] = {T(7), T(8), T(9)};
    // The first two entries are views that own no storage, so list and outside must outlive this
    // table.
    const struct {
        const char* name;
        Vector<T> given;
        bool inPlace;
    } cases[] = {
        {"own vertex", Vector<T>::view(list[69].data(), 3), true},
        {"view", Vector<T>::view(outside, 3), true},
        {"other dimension", vectorOf<T>({1, 2, 3, 4}), false},
        {"empty", Vector<T>(), false},
    };
    for (const auto& c : cases) {
        Vertices<T> copy(list);
        // Each case gets a server of its own, so an odd vector appended in one case cannot affect
        // the next.
        copy.detach();
        const std::vector<long double> expected = coords(c.given);
        // For the first case the view into list is swapped for the same vertex of copy, so that
        // the source lies in the very server that grows during the append.
        copy.append(c.given.data() == list[69].data() ? copy[69] : c.given);
        EXPECT_EQ(copy.getNumVertices(), 71) << c.name;
        EXPECT_EQ(coords(copy[70]), expected) << c.name;
        // One vertex of another dimension, be it 4 or 0, is enough to make the whole server answer
        // false.
        EXPECT_EQ(copy.getServer()->inPlace(), c.inPlace) << c.name;
        EXPECT_EQ(coords(copy[69]), (std::vector<long double>{69, -69, 138})) << c.name;
    }
}

}  // namespace vertices_test
