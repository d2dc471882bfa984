/*
 * Tests CurveStack<T> with every type in GeometryTypes. A sized stack keeps its vertices in one
 * shared server and its levels refer to them by index, so the checks compare server pointers and
 * index lists as well as coordinates. Closure is the other recurring theme: the stack's open or
 * closed state has to agree with that of its levels through construction, insertion, copying and
 * wrapping. Each test builds its own stacks and depends on no other test.
 */
#include "geometry/curvestack.h"

#include <cmath>
#include <limits>
#include <memory>
#include <typeinfo>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/exception.h"
#include "tests/common/errors.h"
#include "tests/geometry/shapes.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace curvestack_test {

template <class T>
class CurveStackTest : public testing::Test {};
TYPED_TEST_SUITE(CurveStackTest, GeometryTypes);

// Lists the server positions that a level refers to, in level order. Two levels share vertices
// only if these lists and their servers both agree, so the tests check the server separately.
template <class T>
std::vector<int> levelIndexes(const Vertices<T>& v)
{
    std::vector<int> r;
    for (int k = 0; k < v.getNumVertices(); ++k) r.push_back(v.getIndex(k));
    return r;
}

TYPED_TEST(CurveStackTest, SizedConstruction)
{
    using T = TypeParam;
    // The arguments are space, height, vertices per level, server capacity, server growth and
    // openness; 3 levels of 4 vertices give the 12 below.
    CurveStack<T> stack(3, 3, 4, 0, 0, true);
    EXPECT_EQ(stack.getShapeType(), 3);
    EXPECT_TRUE(stack.isOpen());
    EXPECT_EQ(stack.getSpace(), 3);
    EXPECT_EQ(stack.getHeight(), 3);
    EXPECT_EQ(stack.getNumVertices(), 12);
    ASSERT_NE(stack.getServer(), nullptr);
    EXPECT_EQ(stack.getServer()->getSize(), 12);
    // Four references: the stack's own and one for each of its three levels.
    EXPECT_EQ(stack.getServer()->getRefs(), 4);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(stack[i].isOpen());
        EXPECT_EQ(stack.level(i).getServer(), stack.getServer());
        // Levels take consecutive blocks of the server: level 2 refers to vertices 8 to 11.
        EXPECT_EQ(levelIndexes(stack[i]), (std::vector<int>{4 * i, 4 * i + 1, 4 * i + 2, 4 * i + 3}));
    }
    EXPECT_EQ(&stack.getFirstCurve(), &stack[0]);
    EXPECT_EQ(&stack.getLastCurve(), &stack[2]);

    CurveStack<T> closed(2, 2, 5, 20, 3, false);
    EXPECT_EQ(closed.getShapeType(), 2);
    EXPECT_TRUE(closed[1].isClosed());
    EXPECT_EQ(closed.getServer()->getCapacity(), 20);
    EXPECT_EQ(closed.getServer()->getGrowth(), 3);

    CurveStack<T> empty;
    EXPECT_FALSE(empty.isOpen());
    EXPECT_EQ(empty.getShapeType(), 2);
    EXPECT_EQ(empty.getHeight(), 0);
    // The const reference selects the const overload, whose error names a different signature.
    const CurveStack<T>& constEmpty = empty;
    expectError<SizeError>([&] { empty.getFirstCurve(); }, "Curve<T>& CurveStack<T>::getFirstCurve()",
                           "This curve stack is empty");
    expectError<SizeError>([&] { constEmpty.getLastCurve(); }, "const Curve<T>& CurveStack<T>::getLastCurve() const",
                           "This curve stack is empty");
}

TYPED_TEST(CurveStackTest, InsertionChecksTheClosure)
{
    using T = TypeParam;
    CurveStack<T> stack;
    // A default stack is closed and would refuse the open curves below, so the state is set before
    // anything is inserted.
    stack.setOpen(true);
    EXPECT_TRUE(stack.isOpen());

    Curve<T> a(pointsOf<T>(2, {{0, 0}, {1, 0}}), true);
    Curve<T> b(pointsOf<T>(2, {{5, 5}}), true);
    // An empty, serverless stack adopts the curve's server.
    stack.append(a);
    EXPECT_EQ(stack.getServer(), a.getServer());
    // Only the first insertion sets the stack's server. Afterwards a level may sit on a server
    // other than the stack's, as b's does here at level 0.
    stack.prepend(b);
    EXPECT_EQ(stack.getServer(), a.getServer());
    ASSERT_EQ(stack.getHeight(), 2);
    EXPECT_EQ(stack[0].getServer(), b.getServer());
    EXPECT_EQ(stack[1].getServer(), a.getServer());
    EXPECT_NE(&stack[1], &a);
    // The given curves are not changed and share their servers with the copies.
    EXPECT_EQ(a.getNumVertices(), 2);
    // The prepended b has moved the copy of a to level 1, so this write lands in a's second vertex
    // through the shared server.
    stack[1][1][0] = 9;
    EXPECT_EQ(a[1][0], T(9));
    stack.insert(1, a);
    EXPECT_EQ(stack.getHeight(), 3);
    EXPECT_EQ(stack[1].getServer(), a.getServer());

    Curve<T> closed(pointsOf<T>(2, {{0, 0}}), false);
    // Both append and prepend report insert's signature, as the closure check lies there. A
    // refused curve leaves the height at 3.
    expectError<TypeError>([&] { stack.append(closed); }, "void CurveStack<T>::insert(...)", "Closure mismatch");
    expectError<TypeError>([&] { stack.prepend(closed); }, "void CurveStack<T>::insert(...)", "Closure mismatch");
    EXPECT_EQ(stack.getHeight(), 3);

    const Vertices<T> points = pointsOf<T>(2, {{0, 0}});
    // Plain vertices are accepted at compile time but are not a curve at run time, so the failure
    // is a bad cast rather than a closure mismatch.
    EXPECT_THROW(stack.append(points), std::bad_cast);
    EXPECT_EQ(stack.getHeight(), 3);

    // Whole stacks go level by level through the same check.
    CurveStack<T> other;
    other.setOpen(true);
    other.append(stack);
    EXPECT_EQ(other.getHeight(), 3);
    CurveStack<T> closedStack;
    // The open levels are refused by the closed stack and none of them is left behind.
    EXPECT_THROW(closedStack.append(stack), TypeError);
    EXPECT_EQ(closedStack.getHeight(), 0);
}

TYPED_TEST(CurveStackTest, SetOpenReachesEveryLevel)
{
    using T = TypeParam;
    CurveStack<T> stack(2, 3, 2, 0, 0, true);
    stack.setOpen(false);
    EXPECT_EQ(stack.getShapeType(), 2);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(stack[i].isClosed());
    // The caller owns the new level. It takes over the stack's current closure but neither its
    // server nor any vertices.
    std::unique_ptr<Curve<T>> level(stack.newLevel());
    EXPECT_TRUE(level->isClosed());
    EXPECT_EQ(level->getServer(), nullptr);
    EXPECT_EQ(level->getNumVertices(), 0);
}

TYPED_TEST(CurveStackTest, CopiesAndAssignment)
{
    using T = TypeParam;
    CurveStack<T> stack(2, 2, 3, 0, 0, true);
    for (int i = 0; i < 6; ++i) stack.getServer()->vertex(i) = vectorOf<T>({i, 10 * i});
    stack.setName("stack");

    CurveStack<T> copy(stack);
    EXPECT_EQ(copy.getName(), "");
    EXPECT_TRUE(copy.isOpen());
    EXPECT_EQ(copy.getServer(), stack.getServer());
    ASSERT_EQ(copy.getHeight(), 2);
    EXPECT_NE(&copy[0], &stack[0]);
    EXPECT_TRUE(copy[1].isOpen());
    EXPECT_EQ(levelIndexes(copy[1]), levelIndexes(stack[1]));
    // Level 1 starts at server vertex 3, so the 70 written through the copy appears in the
    // original; after detach() the 71 does not.
    copy[1][0][0] = 70;
    EXPECT_EQ(stack[1][0][0], T(70));
    copy.detach();
    copy[1][0][0] = 71;
    EXPECT_EQ(stack[1][0][0], T(70));

    std::unique_ptr<CurveStack<T>> clone(stack.clone());
    EXPECT_EQ(clone->getShapeType(), 3);
    EXPECT_EQ(clone->getServer(), stack.getServer());

    CurveStack<T> target;
    target.setName("target");
    // The target starts closed, so assignment has to carry over the closure as well as the levels,
    // while the target keeps its own name.
    target = stack;
    EXPECT_EQ(target.getName(), "target");
    EXPECT_TRUE(target.isOpen());
    EXPECT_TRUE(target[0].isOpen());
    EXPECT_EQ(target.getServer(), stack.getServer());
    EXPECT_EQ(levelIndexes(target[0]), levelIndexes(stack[0]));

    // Self-assignment must not drop the levels before reading them: level 1 still refers to
    // vertices 3, 4 and 5.
    target = target;
    EXPECT_EQ(target.getHeight(), 2);
    EXPECT_EQ(levelIndexes(target[1]), (std::vector<int>{3, 4, 5}));

    VertexStack<T> plain(2, 1, 2, 0, 0);
    // Going through the base reference lets any shape compile as the source, so the type is
    // checked at run time. The failed assignment leaves both levels in place.
    Shape<T>& shape = target;
    EXPECT_THROW(shape = plain, std::bad_cast);
    EXPECT_EQ(target.getHeight(), 2);
}

TYPED_TEST(CurveStackTest, WrappingAVertexStack)
{
    using T = TypeParam;
    VertexStack<T> plain(2, 2, 3, 0, 0);
    // A vertex stack has no closure of its own, hence the flag. The levels become curves over the
    // same server, without copying vertices.
    const CurveStack<T> wrapped(plain, true);
    EXPECT_EQ(wrapped.getServer(), plain.getServer());
    ASSERT_EQ(wrapped.getHeight(), 2);
    EXPECT_TRUE(wrapped.isOpen());
    EXPECT_TRUE(wrapped[1].isOpen());
    EXPECT_EQ(levelIndexes(wrapped[1]), (std::vector<int>{3, 4, 5}));
    EXPECT_EQ(wrapped[1].getServer(), plain.getServer());

    // A level that is not a curve is a bad cast.
    CurveStack<T> stack(2, 1, 2, 0, 0, false);
    // The cast reaches the base class's insertion, which lets plain vertices in. The original
    // curve moves up to level 1 and remains accessible.
    static_cast<VertexStack<T>&>(stack).insert(0u, pointsOf<T>(2, {{1, 1}}));
    EXPECT_THROW(stack.level(0), std::bad_cast);
    EXPECT_NO_THROW(stack.level(1));
}

TYPED_TEST(CurveStackTest, Branching)
{
    using T = TypeParam;
    // Builds one level per height, with that height only in the level's first vertex. The second
    // vertex has z equal to the level's index, so a result that depended on it would differ: {4,
    // 4} has second heights 0 and 1 and still branches.
    auto stackAt = [](const std::vector<T>& heights) {
        CurveStack<T> stack(3, static_cast<int>(heights.size()), 2, 0, 0, false);
        for (std::size_t i = 0; i < heights.size(); ++i) {
            stack[static_cast<int>(i)][0] = vectorOf<T>({1, 1, 0});
            stack[static_cast<int>(i)][0][2] = heights[i];
            stack[static_cast<int>(i)][1] = vectorOf<T>({0, 0, static_cast<long double>(i)});
        }
        return stack;
    };
    EXPECT_TRUE(stackAt({0, 1, 1, 2}).isBranching());
    EXPECT_FALSE(stackAt({0, 1, 2, 3}).isBranching());
    // Equal heights count only between neighbouring levels; here 0 and 1 both recur, but never
    // side by side.
    EXPECT_FALSE(stackAt({0, 1, 0, 1}).isBranching());
    EXPECT_FALSE(stackAt({5}).isBranching());
    EXPECT_FALSE(CurveStack<T>().isBranching());
    // Heights are compared exactly: even the next representable value above 1 is a different
    // height. An int has no such value between 1 and 2.
    if constexpr (!std::is_same_v<T, int>) {
        const T one = 1;
        EXPECT_FALSE(stackAt({0, one, std::nextafter(one, T(2)), 2}).isBranching());
    }

    // Levels without vertices or without a third coordinate are passed over.
    CurveStack<T> mixed = stackAt({0, 1});
    mixed.insert(1, Curve<T>(pointsOf<T>(2, {{1, 1}}), false));
    mixed.insert(1, Curve<T>());
    EXPECT_FALSE(mixed.isBranching());
    CurveStack<T> same = stackAt({4, 4});
    // The two-coordinate level in between does not separate its neighbours: the heights 4 and 4
    // are still compared with each other.
    same.insert(1, Curve<T>(pointsOf<T>(2, {{1, 1}}), false));
    EXPECT_TRUE(same.isBranching());
    CurveStack<T> flat;
    flat.append(Curve<T>(pointsOf<T>(2, {{1, 1}}), false));
    flat.append(Curve<T>(pointsOf<T>(2, {{1, 1}}), false));
    EXPECT_FALSE(flat.isBranching());
}

TYPED_TEST(CurveStackTest, ClosestPointMap)
{
    using T = TypeParam;
    CurveStack<T> stack;
    stack.setOpen(true);
    Curve<T> five(2, 5, 0, 0, true);
    Curve<T> seven(2, 7, 0, 0, true);
    for (int k = 0; k < 5; ++k) five[k] = vectorOf<T>({k, 0});
    for (int k = 0; k < 7; ++k) seven[k] = vectorOf<T>({k, 10});
    stack.append(five);
    stack.append(seven);

    CurveStack<T> other(2, 2, 2, 0, 0, false);
    other[0][0] = vectorOf<T>({0, 0});
    other[0][1] = vectorOf<T>({4, 0});
    other[1][0] = vectorOf<T>({0, 11});
    other[1][1] = vectorOf<T>({6, 11});

    // Each map vertex holds (level, vertex) of the nearest vertex in other. The map has the
    // stack's heights and vertex counts, but is closed although the stack is open.
    const CurveStack<int> map = stack.closestPointMap(other);
    EXPECT_FALSE(map.isOpen());
    EXPECT_EQ(map.getShapeType(), 2);
    EXPECT_EQ(map.getSpace(), 2);
    ASSERT_EQ(map.getHeight(), 2);
    ASSERT_EQ(map[0].getNumVertices(), 5);
    ASSERT_EQ(map[1].getNumVertices(), 7);
    EXPECT_TRUE(map[1].isClosed());
    // Ties go to the first nearest: (2, 0) is as near to (0, 0) as to (4, 0).
    const std::vector<std::vector<long double>> first = {{0, 0}, {0, 0}, {0, 0}, {0, 1}, {0, 1}};
    for (int k = 0; k < 5; ++k) EXPECT_EQ(coords(map[0][k]), first[static_cast<std::size_t>(k)]);
    // (0, 10) is 1 away from (0, 11), which is vertex 0 of level 1; (6, 10) is likewise nearest to
    // vertex 1, (6, 11).
    EXPECT_EQ(coords(map[1][0]), (std::vector<long double>{1, 0}));
    EXPECT_EQ(coords(map[1][6]), (std::vector<long double>{1, 1}));
}

}  // namespace curvestack_test
