/*
 * Checks how a VertexStack, a list of Vertices levels, shares, reorders and walks its vertices.
 * Helpers turn shapes into plain vectors: indexesOf gives a level's indexes into its server,
 * walked the coordinates in walk order, locators the level and position pairs. Several tests start
 * from sizedStack, whose coordinates reveal which vertex was moved or copied. Much of the checked
 * state is the reference count of the VertexServer: a stack and its levels each hold one
 * reference, copies use the same server, and detach moves to a new one when an outsider shares it.
 * Order matters within a test, as later counts depend on earlier sharing.
 */
#include "geometry/vertexstack.h"

#include <cmath>
#include <limits>
#include <memory>
#include <sstream>
#include <typeinfo>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/exception.h"
#include "geometry/concreteedgeiterator.h"
#include "geometry/constvertexiterator.h"
#include "geometry/vertexiterator.h"
#include "tests/common/errors.h"
#include "tests/geometry/shapes.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace vertexstack_test {

// Holds no state: the fixture only carries the type parameter that TYPED_TEST needs.
template <class T>
class VertexStackTest : public testing::Test {};
TYPED_TEST_SUITE(VertexStackTest, GeometryTypes);

// Reads the indexes, not the coordinates, so a test can tell a renumbered level from one whose
// vertices merely have equal values.
template <class T>
std::vector<int> indexesOf(const Vertices<T>& v)
{
    std::vector<int> r;
    for (int k = 0; k < v.getNumVertices(); ++k) r.push_back(v.getIndex(k));
    return r;
}

// The coordinates met by a walk, vertex after vertex.
template <class T>
std::vector<std::vector<long double>> walked(const Shape<T>& s)
{
    std::vector<std::vector<long double>> r;
    for (ConstVertexIterator<T> it(s); it.current(); it++) r.push_back(coords(*it.current()));
    return r;
}

// Besides collecting the pairs, it checks at each step that the locator has two entries and leads
// back to the very vertex the walk stands on, by address. A stack that is walked here thus gets
// both checks for free.
template <class T>
std::vector<std::pair<unsigned int, unsigned int>> locators(const Shape<T>& s)
{
    std::vector<std::pair<unsigned int, unsigned int>> r;
    for (ConstVertexIterator<T> it(s); it.current(); it++) {
        EXPECT_EQ(it.locator().getSize(), 2);
        EXPECT_EQ(&s[it.locator()], it.current());
        r.emplace_back(it.locator()[0], it.locator()[1]);
    }
    return r;
}

// A stack of 2 levels of 4 three-dimensional vertices; vertex n is (n, 10n, 100n).
template <class T>
VertexStack<T> sizedStack()
{
    // Space 3, then 2 levels of 4 vertices. The server numbers them straight through, so position
    // p of level i is vertex 4i + p.
    VertexStack<T> s(3, 2, 4, 0, 0);
    for (int n = 0; n < 8; ++n) s.getServer()->vertex(n) = vectorOf<T>({n, 10 * n, 100 * n});
    return s;
}

TYPED_TEST(VertexStackTest, SizingConstructorNumbersLevelsConsecutively)
{
    VertexStack<TypeParam> s = sizedStack<TypeParam>();
    EXPECT_EQ(s.getServer()->getSize(), 8);
    EXPECT_EQ(s.getServer()->getCapacity(), 8);
    EXPECT_EQ(s.getServer()->getSpace(), 3);
    EXPECT_EQ(s.getHeight(), 2);
    EXPECT_EQ(s.getNumVertices(), 8);
    EXPECT_EQ(indexesOf(s[0]), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(indexesOf(s[1]), (std::vector<int>{4, 5, 6, 7}));
    EXPECT_EQ(s[1].getServer(), s.getServer());
    // One reference from the stack itself and one from each of its two levels.
    EXPECT_EQ(s.getServer()->getRefs(), 3);
    EXPECT_EQ(s.getShapeType(), 7);
    EXPECT_TRUE(s.isComposite());
    const VertexServer<TypeParam>* server = s.getServer();
    // All three references belong to this stack, so detach has nobody to separate from and must
    // keep the server and the indexes.
    s.detach();
    EXPECT_EQ(s.getServer(), server);
    EXPECT_EQ(indexesOf(s[1]), (std::vector<int>{4, 5, 6, 7}));

    VertexStack<TypeParam> empty;
    EXPECT_EQ(empty.getSpace(), 0);
    EXPECT_EQ(empty.getNumVertices(), 0);
    // A default stack has no server at all; detach must accept that and not create one.
    empty.detach();
    EXPECT_EQ(empty.getServer(), nullptr);
}

TYPED_TEST(VertexStackTest, CopySharesAndDetachSeparates)
{
    VertexStack<TypeParam> a = sizedStack<TypeParam>();
    a.setName("a");
    VertexServer<TypeParam>* server = a.getServer();
    {
        // The inner block ends b's life before the last count, so that references left behind by
        // its destructor would show up. A copy takes the server and the levels but not the name.
        VertexStack<TypeParam> b(a);
        EXPECT_EQ(b.getName(), "");
        EXPECT_EQ(b.getServer(), server);
        EXPECT_EQ(b[0].getServer(), server);
        // Three references from a and three from b. The levels themselves are separate objects, as
        // the next check shows, although they name the same vertices.
        EXPECT_EQ(server->getRefs(), 6);
        EXPECT_NE(&b[0], &a[0]);
        // A write through the copy is seen by the original.
        b[locatorOf({1, 2})][0] = 99;
        // Locator {1, 2} is position 2 of level 1, hence server vertex 4 + 2 = 6, which both
        // stacks name.
        EXPECT_EQ(a[1][2][0], TypeParam(99));
        b.detach();
        EXPECT_EQ(server->getRefs(), 3);
        ASSERT_NE(b.getServer(), server);
        EXPECT_EQ(b.getServer()->getSize(), 8);
        EXPECT_EQ(b.getServer()->getRefs(), 3);
        EXPECT_EQ(b[1].getServer(), b.getServer());
        b[locatorOf({0, 0})][0] = 55;
        EXPECT_EQ(a[0][0][0], TypeParam(0));
        // The 99 was written before the detach, so it went along into b's new server; walk
        // position 6 is again level 1, position 2.
        EXPECT_EQ(walked(b)[6], (std::vector<long double>{99, 60, 600}));
    }
    EXPECT_EQ(server->getRefs(), 3);
    a.detach();
    EXPECT_EQ(a.getServer(), server);

    // The clone comes back as a base pointer that the caller must delete. It shares like a copy: 3
    // + 3 references.
    std::unique_ptr<Shape<TypeParam>> c(a.clone());
    EXPECT_EQ(c->getNumVertices(), 8);
    EXPECT_EQ(server->getRefs(), 6);
}

TYPED_TEST(VertexStackTest, AssignmentRebuildsLevels)
{
    VertexStack<TypeParam> a = sizedStack<TypeParam>();
    // Starts with another height, level size and server, so the assignment has to replace all of
    // them and not just overwrite matching levels.
    VertexStack<TypeParam> b(3, 1, 2, 0, 0);
    b.setName("b");
    b = a;
    EXPECT_EQ(b.getName(), "b");
    EXPECT_EQ(b.getHeight(), 2);
    EXPECT_EQ(b.getServer(), a.getServer());
    EXPECT_EQ(indexesOf(b[1]), indexesOf(a[1]));
    EXPECT_EQ(a.getServer()->getRefs(), 6);
    // Self-assignment must not drop the levels before reading them.
    b = b;
    EXPECT_EQ(b.getHeight(), 2);
    Vertices<TypeParam> list = pointsOf<TypeParam>(3, {{1, 2, 3}});
    // Assigning through the base reference defers the check of the two kinds to run time. The
    // failed attempt must leave the old levels in place.
    Shape<TypeParam>& target = b;
    EXPECT_THROW(target = list, std::bad_cast);
    EXPECT_EQ(b.getHeight(), 2);
}

TYPED_TEST(VertexStackTest, RemovingAndInsertingThenCompacting)
{
    VertexStack<TypeParam> s = sizedStack<TypeParam>();
    VertexServer<TypeParam>* server = s.getServer();
    // Only the level goes; vertices 0 to 3 stay in the server without a name.
    s.remove(0);
    EXPECT_EQ(s.getHeight(), 1);
    s.detach();  // the unnamed vertices stay: nobody else shares the server
    EXPECT_EQ(s.getServer(), server);
    EXPECT_EQ(server->getSize(), 8);

    Vertices<TypeParam> other = pointsOf<TypeParam>(3, {{-1, -2, -3}, {-4, -5, -6}});
    // After reversing, the indexes are 1, 0, while the storage order is unchanged. This lets the
    // test tell a copy in walk order from a copy in storage order.
    other.reverse();
    s.prepend(other);
    // Prepending does not copy vertices: the new level refers to the server of the given list, so
    // the stack now spans two servers until it detaches.
    EXPECT_EQ(s[0].getServer(), other.getServer());
    EXPECT_EQ(other.getServer()->getRefs(), 2);
    s.detach();
    ASSERT_NE(s.getServer(), server);
    // Only named vertices are copied: 2 from the prepended level and 4 from the remaining one. The
    // unnamed vertices 0 to 3 are left behind, and the indexes are renumbered from 0 in walk
    // order.
    EXPECT_EQ(s.getServer()->getSize(), 6);
    EXPECT_EQ(s.getServer()->getRefs(), 3);
    EXPECT_EQ(indexesOf(s[0]), (std::vector<int>{0, 1}));
    EXPECT_EQ(indexesOf(s[1]), (std::vector<int>{2, 3, 4, 5}));
    EXPECT_EQ(other.getServer()->getRefs(), 1);
    EXPECT_EQ(walked(s), (std::vector<std::vector<long double>>{
                             {-4, -5, -6}, {-1, -2, -3}, {4, 40, 400}, {5, 50, 500}, {6, 60, 600}, {7, 70, 700}}));
    EXPECT_EQ(coords(other[0]), (std::vector<long double>{-4, -5, -6}));
}

TYPED_TEST(VertexStackTest, DetachSplitsAVertexNamedTwice)
{
    Vertices<TypeParam> list = pointsOf<TypeParam>(2, {{1, 1}, {2, 2}});
    // Growing with false fills the new entry with index 0, so the first vertex is named twice.
    list.setSize(3, false);  // entries 0, 1, 0
    VertexStack<TypeParam> s;
    s.append(list);
    EXPECT_EQ(s.getServer(), list.getServer());
    EXPECT_EQ(s.getSpace(), 2);
    s.detach();
    EXPECT_EQ(s.getServer()->getSize(), 3);
    EXPECT_EQ(indexesOf(s[0]), (std::vector<int>{0, 1, 2}));
    // Before the detach, positions 0 and 2 were one vertex and this write would have changed both.
    // Now each has its own slot, and the list keeps the old server untouched.
    s[0][2][0] = 7;
    EXPECT_EQ(s[0][0][0], TypeParam(1));
    EXPECT_EQ(list[0][0], TypeParam(1));
}

TYPED_TEST(VertexStackTest, LevelEditingOrder)
{
    // Levels tell themselves apart by their first vertex's coordinate.
    auto level = [](int key) { return pointsOf<TypeParam>(1, {{static_cast<long double>(key)}}); };
    // Reads the keys in level order, which makes each editing step comparable with a plain list.
    auto keys = [](const VertexStack<TypeParam>& s) {
        std::vector<long double> r;
        for (int i = 0; i < s.getHeight(); ++i) r.push_back(static_cast<long double>(s[i][0][0]));
        return r;
    };
    VertexStack<TypeParam> ab, c;
    ab.append(level(1));
    ab.append(level(2));
    c.append(level(3));
    // Works on copies of c, so that prepend and append both start from the single key 3. A
    // prepended stack keeps its own order: 1, 2 before 3, not 2, 1.
    VertexStack<TypeParam> pre(c);
    pre.prepend(ab);
    EXPECT_EQ(keys(pre), (std::vector<long double>{1, 2, 3}));
    VertexStack<TypeParam> app(c);
    app.append(ab);
    EXPECT_EQ(keys(app), (std::vector<long double>{3, 1, 2}));
    // Source and target are the same object, so the levels to add must be fixed before the stack
    // grows. The result is exactly doubled.
    app.append(app);
    EXPECT_EQ(keys(app), (std::vector<long double>{3, 1, 2, 3, 1, 2}));
    pre.prepend(pre);
    EXPECT_EQ(keys(pre), (std::vector<long double>{1, 2, 3, 1, 2, 3}));
    // The new level takes position 2 and pushes the former occupant, key 3, one place back. After
    // the reversal it stands at position 4, which is why remove(4) takes out the 9.
    pre.insert(2, level(9));
    EXPECT_EQ(keys(pre), (std::vector<long double>{1, 2, 9, 3, 1, 2, 3}));
    pre.reverse();
    EXPECT_EQ(keys(pre), (std::vector<long double>{3, 2, 1, 3, 9, 2, 1}));
    pre.remove(4);
    EXPECT_EQ(keys(pre), (std::vector<long double>{3, 2, 1, 3, 2, 1}));

    VertexStack<TypeParam> unsorted;
    // Coordinate 0 is the same in all levels, so only a sort that really uses coordinate 1 gives
    // 1, 3, 5.
    for (int k : {5, 1, 3}) unsorted.append(pointsOf<TypeParam>(2, {{0, static_cast<long double>(k)}}));
    unsorted.sort(1);
    std::vector<long double> second;
    for (int i = 0; i < 3; ++i) second.push_back(static_cast<long double>(unsorted[i][0][1]));
    EXPECT_EQ(second, (std::vector<long double>{1, 3, 5}));

    // Selection sort exchanges: keys 2, 2', 1 end as 1, 2', 2.
    VertexStack<TypeParam> ties;
    // The second coordinate marks which of the two equal keys is which. Exchanging the first and
    // last levels puts (2, 0) behind (2, 1), so the sort is not stable.
    ties.append(pointsOf<TypeParam>(2, {{2, 0}}));
    ties.append(pointsOf<TypeParam>(2, {{2, 1}}));
    ties.append(pointsOf<TypeParam>(2, {{1, 0}}));
    ties.sort(0);
    EXPECT_EQ(coords(ties[0][0]), (std::vector<long double>{1, 0}));
    EXPECT_EQ(coords(ties[1][0]), (std::vector<long double>{2, 1}));
    EXPECT_EQ(coords(ties[2][0]), (std::vector<long double>{2, 0}));
}

// Files allow empty levels: they have no key and go after the others.
TYPED_TEST(VertexStackTest, SortPutsEmptyLevelsLast)
{
    using T = TypeParam;
    VertexStack<T> s;
    // Two-dimensional but without vertices: it has a space, yet no first vertex to read a key
    // from.
    const Vertices<T> empty(2, 0, 0, 0);
    s.append(empty);
    for (int k : {5, 1}) s.append(pointsOf<T>(2, {{0, static_cast<long double>(k)}}));
    s.append(empty);
    s.append(pointsOf<T>(2, {{0, 3}}));
    s.sort(1);
    ASSERT_EQ(s.getHeight(), 5);
    std::vector<long double> keys;
    for (int i = 0; i < 3; ++i) keys.push_back(static_cast<long double>(s[i][0][1]));
    EXPECT_EQ(keys, (std::vector<long double>{1, 3, 5}));
    EXPECT_EQ(s[3].getNumVertices(), 0);
    EXPECT_EQ(s[4].getNumVertices(), 0);
    // Only empty levels, or none: nothing to compare.
    VertexStack<T> blank;
    blank.append(empty);
    blank.append(empty);
    blank.sort(0);
    // The valid coordinates are 0 and 1 here, so 2 is just past the end and -1 just before the
    // start.
    EXPECT_EQ(blank.getHeight(), 2);
    // A coordinate the first vertices do not have.
    for (int c : {2, -1})
        expectError<SizeError>([&] { s.sort(c); }, "void VertexStack<T>::sort(int)",
                               "No such coordinate in the first vertex of a level");
}

TYPED_TEST(VertexStackTest, WalkPassesOverEmptyLevels)
{
    VertexStack<TypeParam> s;
    s.append(pointsOf<TypeParam>(1, {{1}, {2}}));
    s.append(Vertices<TypeParam>(1, 0, 0, 0));
    s.append(pointsOf<TypeParam>(1, {{3}, {4}, {5}}));
    using L = std::vector<std::pair<unsigned int, unsigned int>>;
    // Level 1 is empty and yields no step, but it still counts in the numbering: the walk goes
    // from {0, 1} to {2, 0}.
    EXPECT_EQ(locators(s), (L{{0, 0}, {0, 1}, {2, 0}, {2, 1}, {2, 2}}));
    EXPECT_EQ(walked(s), (std::vector<std::vector<long double>>{{1}, {2}, {3}, {4}, {5}}));

    ConstVertexIterator<TypeParam> it(s);
    it++;
    ++it;
    EXPECT_EQ(it.locator()[0], 2u);
    EXPECT_EQ(it.currentServerIndex(), 0);  // index in that level's own server
    // The copied iterator has a position of its own; advancing it must not move the one it came
    // from.
    ConstVertexIterator<TypeParam> copy(it);
    copy++;
    EXPECT_EQ(copy.locator()[1], 1u);
    EXPECT_EQ(it.locator()[1], 0u);
    it++;
    it++;
    it++;
    EXPECT_EQ(it.current(), nullptr);
    EXPECT_EQ(it.currentServerIndex(), -1);
    // Stepping past the end is allowed and stays at the end, and rewind still brings the walk back
    // to the start.
    it++;
    EXPECT_EQ(it.current(), nullptr);
    it.rewind();
    EXPECT_EQ(it.current(), &s[0][0]);
    EXPECT_EQ(copy.current(), &s[2][1]);

    VertexStack<TypeParam> none;
    EXPECT_TRUE(walked(none).empty());
    // With only empty levels, the walk must end at once instead of stopping on a level without
    // vertices.
    VertexStack<TypeParam> hollow;
    hollow.append(Vertices<TypeParam>(2, 0, 0, 0));
    hollow.append(Vertices<TypeParam>(2, 0, 0, 0));
    EXPECT_TRUE(walked(hollow).empty());
    std::unique_ptr<ConcreteEdgeIterator<TypeParam>> edges(s.edgeIterator());
    EXPECT_EQ(edges->current(), nullptr);
}

TYPED_TEST(VertexStackTest, ModifyingWalkOverSharedLevels)
{
    VertexStack<TypeParam> a = sizedStack<TypeParam>();
    VertexStack<TypeParam> b(a);
    int steps = 0;
    // The iterator writes straight into the server and does not detach, so the change made through
    // b appears in a.
    for (VertexIterator<TypeParam> it(b); it.current(); it++, ++steps) (*it.current())[2] = 1;
    EXPECT_EQ(steps, 8);
    EXPECT_EQ(a[1][3][2], TypeParam(1));
}

TYPED_TEST(VertexStackTest, CatCopiesInWalkOrder)
{
    VertexStack<TypeParam> s;
    s.append(pointsOf<TypeParam>(2, {{1, 2}, {3, 4}}));
    s.append(pointsOf<TypeParam>(2, {{5, 6}}));
    // The levels come from two servers; cat copies them into a third one that only the result
    // refers to.
    Vertices<TypeParam> all = s.cat();
    EXPECT_EQ(all.getNumVertices(), 3);
    EXPECT_NE(all.getServer(), s.getServer());
    EXPECT_NE(all.getServer(), s[1].getServer());
    EXPECT_EQ(all.getServer()->getRefs(), 1);
    EXPECT_EQ(indexesOf(all), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(walked(all), (std::vector<std::vector<long double>>{{1, 2}, {3, 4}, {5, 6}}));
}

TYPED_TEST(VertexStackTest, ClosestPointMap)
{
    VertexStack<TypeParam> a;
    a.append(pointsOf<TypeParam>(2, {{0, 0}, {5, 5}}));
    a.append(pointsOf<TypeParam>(2, {{9, 9}, {0, 0}}));
    // Each result vertex is a locator, level then position, of the closest vertex in the argument.
    // The result has the same levels as a, with indexes running on across them.
    VertexStack<int> self = a.closestPointMap(a);
    ASSERT_EQ(self.getHeight(), 2);
    EXPECT_EQ(self.getSpace(), 2);
    EXPECT_EQ(self.getServer()->getSize(), 4);
    EXPECT_EQ(indexesOf(self[1]), (std::vector<int>{2, 3}));
    EXPECT_EQ(coords(self[0][0]), (std::vector<long double>{0, 0}));
    EXPECT_EQ(coords(self[0][1]), (std::vector<long double>{0, 1}));
    EXPECT_EQ(coords(self[1][0]), (std::vector<long double>{1, 0}));
    EXPECT_EQ(coords(self[1][1]), (std::vector<long double>{0, 0}));  // the earliest vertex at (0,0)

    VertexStack<TypeParam> b;
    b.append(pointsOf<TypeParam>(2, {{8, 8}}));
    b.append(pointsOf<TypeParam>(2, {{1, 0}, {4, 6}}));
    // For (5, 5) the squared distances are 18 to (8, 8), 41 to (1, 0) and 2 to (4, 6), which gives
    // locator {1, 1}.
    VertexStack<int> map = a.closestPointMap(b);
    EXPECT_EQ(walked(map), (std::vector<std::vector<long double>>{{1, 0}, {1, 1}, {0, 0}, {1, 0}}));

    VertexStack<TypeParam> wide;
    wide.append(pointsOf<TypeParam>(3, {{0, 0, 0}}));
    expectError<SizeError>([&] { a.closestPointMap(wide); }, "Vector<T> Vector<T>::operator-(const Vector&) const",
                           "Incompatible vector dimensions");
}

TYPED_TEST(VertexStackTest, PrintWritesHeightAndLevels)
{
    VertexStack<TypeParam> s = sizedStack<TypeParam>();
    std::ostringstream os;
    s.print("", os);
    const std::string text = os.str();
    // Searching backwards from position 0 can only match at the start, so this tests a prefix.
    EXPECT_EQ(text.rfind("Shape: \n Server:\n", 0), 0u);
    EXPECT_NE(text.find("\n Height: 2\nShape: \n Server:\n"), std::string::npos);
    const std::string tail = " Size = 4\n Indexes = \n   4\n   5\n   6\n   7\n";
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
    std::size_t levels = 0;
    for (std::size_t p = text.find(" Size = 4\n"); p != std::string::npos; p = text.find(" Size = 4\n", p + 1)) ++levels;
    EXPECT_EQ(levels, 2u);
}

// Uses double directly because a type such as int has no NaN. The keys 3, NaN, 1 end as 1, NaN, 3:
// the outer two change places and the NaN stays in the middle.
TEST(VertexStackNaN, ANaNKeyIsNeverTheMinimum)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    VertexStack<double> s;
    s.append(pointsOf<double>(1, {{3}}));
    s.append(pointsOf<double>(1, {{nan}}));
    s.append(pointsOf<double>(1, {{1}}));
    s.sort(0);
    EXPECT_EQ(s[0][0][0], 1.0);
    EXPECT_EQ(s[2][0][0], 3.0);
    // A NaN is unequal to itself, so an equality check could not confirm it.
    EXPECT_TRUE(std::isnan(s[1][0][0]));
}

}  // namespace vertexstack_test
