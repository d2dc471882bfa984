/*
 * Checks nearest and k-nearest vertex searches of KDTree, which rank vertices by squared distance.
 * A tree is given a shape with setShape and then built, and the tests build again after each new
 * shape. Results refer to the shape's own vertices, as a reference or as indices into its vertex
 * server. Small hand-made shapes pin down who wins a tie, random clouds are compared with a
 * brute-force search, and the remaining tests start searches inside the tree, index vertex stacks
 * and provoke errors, looking at what state survives a refusal.
 */
#include "geometry/kdtree.h"

#include <algorithm>
#include <limits>
#include <random>
#include <set>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/exception.h"
#include "geometry/vertexstack.h"
#include "geometry/vertices.h"
#include "tests/common/errors.h"
#include "tests/geometry/shapes.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace kdtree_test {

template <class T>
class KDTreeTest : public testing::Test {};
TYPED_TEST_SUITE(KDTreeTest, GeometryTypes);

using Coords = std::vector<long double>;

template <class T>
Coords nearest(const KDTree<T>& tree, std::initializer_list<long double> p)
{
    return coords(tree.nearestVertex(vectorOf<T>(p)));
}

// Returns the neighbours' coordinates in the order the tree reports them, so a comparison checks
// the ranking and the order of ties as well as the set.
template <class T>
std::vector<Coords> kNearest(const KDTree<T>& tree, std::initializer_list<long double> p, int k)
{
    Vertices<T> out;
    tree.nearestVertices(out, vectorOf<T>(p), k);
    std::vector<Coords> r;
    for (int i = 0; i < out.getNumVertices(); ++i) r.push_back(coords(out[i]));
    return r;
}

TYPED_TEST(KDTreeTest, SmallTreesAndTheirTies)
{
    using T = TypeParam;
    KDTree<T> tree;
    EXPECT_EQ(tree.getShape(), nullptr);

    // With a single vertex every query has the same answer, however far away it lies.
    Vertices<T> one = pointsOf<T>(2, {{3, 4}});
    tree.setShape(one);
    EXPECT_EQ(tree.getShape(), &one);
    tree.build();
    EXPECT_EQ(nearest(tree, {-50, 7}), (Coords{3, 4}));
    EXPECT_EQ(kNearest(tree, {9, 9}, 1), (std::vector<Coords>{{3, 4}}));
    // Comparing addresses shows that the result is the shape's own vertex and not a copy with
    // equal coordinates.
    EXPECT_EQ(&tree.nearestVertex(vectorOf<T>({0, 0})), &one[0]);

    // (10, 9) is the root, (0, 0) its lower child; (10, -9) is on the root's side of the
    // split but nearer to (0, 0). Equidistant from both, the root wins.
    Vertices<T> two = pointsOf<T>(2, {{0, 0}, {10, 9}});
    tree.setShape(two);
    tree.build();
    // The squared distances are 18 * 18 = 324 to the root and 100 + 81 = 181 to (0, 0). A search
    // that stayed on the query's side of the split would wrongly return the root.
    EXPECT_EQ(nearest(tree, {10, -9}), (Coords{0, 0}));
    EXPECT_EQ(nearest(tree, {10, 0}), (Coords{10, 9}));
    // Queries between lattice points need fractions, which int coordinates cannot hold, so the
    // ties are tested for the other types only. Here both vertices are at squared distance 25 +
    // 20.25 = 45.25.
    if constexpr (!std::is_same_v<T, int>) {
        EXPECT_EQ(nearest(tree, {5, 4.5}), (Coords{10, 9}));
    }

    // On one axis, 0 1 2: 1 is the root and wins both ties.
    Vertices<T> three = pointsOf<T>(1, {{2}, {0}, {1}});
    tree.setShape(three);
    tree.build();
    if constexpr (!std::is_same_v<T, int>) {
        EXPECT_EQ(nearest(tree, {0.5}), (Coords{1}));
        EXPECT_EQ(nearest(tree, {1.5}), (Coords{1}));
    }
    // Queries beyond the end of the axis and exactly on a vertex have one nearest vertex, so they
    // hold for int as well.
    EXPECT_EQ(nearest(tree, {-4}), (Coords{0}));
    EXPECT_EQ(nearest(tree, {2}), (Coords{2}));

    // 0 1 2 3: 2 is the root (upper median), 1 its lower child with 0 below it. A tie
    // between 0 and 1 goes to 0, reached before 1's own vertex is tested.
    Vertices<T> four = pointsOf<T>(1, {{3}, {1}, {0}, {2}});
    tree.setShape(four);
    tree.build();
    if constexpr (!std::is_same_v<T, int>) {
        EXPECT_EQ(nearest(tree, {1.5}), (Coords{2}));
        EXPECT_EQ(nearest(tree, {0.5}), (Coords{0}));
        EXPECT_EQ(nearest(tree, {2.5}), (Coords{2}));
        // All four, nearest first; the tie 1 / 2 in the order found (2 after 1).
        EXPECT_EQ(kNearest(tree, {1.5}, 4), (std::vector<Coords>{{1}, {2}, {0}, {3}}));
    }
    // From 0 the squared distances are 0, 1, 4 and 9, all different, so this order does not depend
    // on how the tree is walked.
    EXPECT_EQ(kNearest(tree, {0}, 4), (std::vector<Coords>{{0}, {1}, {2}, {3}}));
    EXPECT_EQ(kNearest(tree, {3}, 2), (std::vector<Coords>{{3}, {2}}));
}

TYPED_TEST(KDTreeTest, MatchesBruteForceWithTies)
{
    using T = TypeParam;
    // Integer coordinates in a small cube: many equal distances and equal split keys.
    std::mt19937 g(5);
    // On one axis the 400 vertices share 9 possible positions and on two axes 81, so coincident
    // vertices are certain there.
    for (int d : {1, 2, 3, 4}) {
        const int n = 400;
        Vertices<T> cloud(d, n, 0, 0);
        for (int k = 0; k < n; ++k)
            for (int i = 0; i < d; ++i) cloud[k][i] = static_cast<T>(g() % 9);
        KDTree<T> tree;
        tree.setShape(cloud);
        tree.build();

        for (int q = 0; q < 200; ++q) {
            Vector<T> p(static_cast<unsigned int>(d));
            // The remainder is made an int before 2 is subtracted; in the generator's unsigned
            // type, 0 - 2 would wrap to a huge number. Queries run from -2 to 10 and the cloud
            // from 0 to 8, so some fall outside it.
            for (int i = 0; i < d; ++i) p[i] = static_cast<T>(static_cast<int>(g() % 13) - 2);
            // The reference is the sorted list of all distances. Distances are compared, not
            // vertices, because with ties several vertices are equally right answers.
            std::vector<T> sorted;
            for (int k = 0; k < n; ++k) sorted.push_back(cloud[k].sdistance(p));
            std::sort(sorted.begin(), sorted.end());

            EXPECT_EQ(tree.nearestVertex(p).sdistance(p), sorted[0]);
            // One neighbour, a few, and the whole cloud, where nothing may be pruned away.
            for (int k : {1, 8, n}) {
                Vertices<T> out;
                tree.nearestVertices(out, p, k);
                ASSERT_EQ(out.getNumVertices(), k);
                EXPECT_EQ(out.getServer(), cloud.getServer());
                // Equal distances alone would not reveal a vertex reported twice in place of a
                // coincident one; k different server indices do.
                std::set<int> seen;
                for (int i = 0; i < k; ++i) {
                    EXPECT_EQ(out[i].sdistance(p), sorted[static_cast<std::size_t>(i)]) << d << " " << k << " " << i;
                    seen.insert(out.getIndex(i));
                }
                EXPECT_EQ(static_cast<int>(seen.size()), k);
            }
        }
    }
}

TYPED_TEST(KDTreeTest, SearchStepsOnSubtrees)
{
    using T = TypeParam;
    // 0 1 2 3 on one axis: the root holds 2, position 1 holds 1 over 0, position 2 holds 3.
    Vertices<T> four = pointsOf<T>(1, {{3}, {1}, {0}, {2}});
    KDTree<T> tree;
    tree.setShape(four);
    tree.build();
    // The search only improves on the result passed in, so it starts with no index and the largest
    // distance, which the first vertex tested can beat.
    int best = -1;
    T bestDist = std::numeric_limits<T>::max();
    // Position 1 covers only the vertices 1 and 0, at squared distances 4 and 9 from the query 3.
    // The nearer 3 and 2 lie outside that subtree and must not be found.
    tree.nearestNeighbour(best, bestDist, 1, vectorOf<T>({3}));
    EXPECT_EQ(best, 1);
    EXPECT_EQ(bestDist, T(4));
    // Positions that hold nothing leave the result alone.
    for (int node : {-1, 4, 5, 100}) tree.nearestNeighbour(best, bestDist, node, vectorOf<T>({0}));
    EXPECT_EQ(best, 1);

    // The slots start as empty entries, index -1 at the largest distance, which found vertices
    // push out in ascending order of distance.
    Vector<int> idx(2);
    idx.fill(-1);
    Vector<T> dist(2);
    dist.fill(std::numeric_limits<T>::max());
    tree.kNearestNeighbours(idx, dist, 1, vectorOf<T>({3}), 2);
    EXPECT_EQ(coords(dist), (Coords{4, 9}));
    // The indices count vertices in the server, not positions in the tree, so they are resolved
    // through the server.
    EXPECT_EQ(four.getServer()->vertex(idx[0])[0], T(1));
    EXPECT_EQ(four.getServer()->vertex(idx[1])[0], T(0));
    // The lists have two slots and three neighbours are asked for; the size is checked before the
    // lists could be overrun.
    expectError<UsageError>([&] { tree.kNearestNeighbours(idx, dist, 0, vectorOf<T>({3}), 3); },
                            "void KDTree<T>::kNearestNeighbours(Vector<int>&, Vector<T>&, int, const Vector<T>&, int) const",
                            "The result lists have fewer than k slots");
    // The dimension of the query is not tested by the search itself: the error comes from the
    // first distance computed.
    expectError<SizeError>([&] { tree.nearestNeighbour(best, bestDist, 0, vectorOf<T>({3, 3})); },
                           "T Vector<T>::sdistance(const Vector&) const", "The two vectors have different sizes");
}

TYPED_TEST(KDTreeTest, StacksIndexTheServerOfTheirLevels)
{
    using T = TypeParam;
    // A stack whose own server holds nothing: its level keeps the server of the list.
    VertexStack<T> s(2, 0, 0, 0, 0);
    const Vertices<T> a = pointsOf<T>(2, {{0, 0}, {5, 5}, {9, 1}});
    s.append(a);
    // The checks below mean something only if the two servers differ; otherwise an index into the
    // wrong one would go unnoticed.
    ASSERT_NE(s.getServer(), a.getServer());
    KDTree<T> tree;
    tree.setShape(s);
    tree.build();
    // The squared distance from (8, 2) is 2 to (9, 1) and 18 to (5, 5).
    EXPECT_EQ(&tree.nearestVertex(vectorOf<T>({8, 2})), &a[2]);
    Vertices<T> out;
    tree.nearestVertices(out, vectorOf<T>({1, 1}), 3);
    EXPECT_EQ(out.getServer(), a.getServer());
    EXPECT_EQ(coords(out[0]), (Coords{0, 0}));
    EXPECT_EQ(coords(out[2]), (Coords{9, 1}));

    // Levels on two servers are refused until detach gathers them.
    VertexStack<T> two;
    two.append(pointsOf<T>(2, {{0, 0}}));
    two.append(pointsOf<T>(2, {{4, 4}, {6, 6}}));
    expectError<UsageError>([&] { tree.setShape(two); }, "void KDTree<T>::setShape(Shape<T>&)",
                            "The shape is indexed on several servers");
    // The refusal comes before the tree lets go of its earlier shape.
    EXPECT_EQ(tree.getShape(), &s);
    two.detach();
    tree.setShape(two);
    tree.build();
    EXPECT_EQ(coords(tree.nearestVertex(vectorOf<T>({5, 4}))), (Coords{4, 4}));
    // From (7, 7) the squared distances are 2, 18 and 98, and the neighbours now come from both
    // former levels.
    EXPECT_EQ(kNearest(tree, {7, 7}, 3), (std::vector<Coords>{{6, 6}, {4, 4}, {0, 0}}));
}

TYPED_TEST(KDTreeTest, Failures)
{
    using T = TypeParam;
    KDTree<T> tree;
    expectError<UsageError>([&] { tree.build(); }, "void KDTree<T>::build()", "The tree has no shape");
    // Without a build there is no vertex to return a reference to, so the search throws.
    expectError<UsageError>([&] { tree.nearestVertex(vectorOf<T>({0, 0})); },
                            "const Vector<T>& KDTree<T>::nearestVertex(const Vector<T>&) const", "The tree is empty");
    Vertices<T> empty(2, 0, 0, 0);
    expectError<UsageError>([&] { tree.setShape(empty); }, "void KDTree<T>::setShape(Shape<T>&)", "The shape is empty");
    EXPECT_EQ(tree.getShape(), nullptr);

    Vertices<T> v = pointsOf<T>(2, {{0, 0}, {1, 1}, {2, 0}});
    tree.setShape(v);
    // A refused shape must not displace the one already set.
    expectError<UsageError>([&] { tree.setShape(empty); }, "void KDTree<T>::setShape(Shape<T>&)", "The shape is empty");
    EXPECT_EQ(tree.getShape(), &v);
    tree.build();
    expectError<SizeError>([&] { tree.nearestVertex(vectorOf<T>({0, 0, 0})); },
                           "T Vector<T>::sdistance(const Vector&) const", "The two vectors have different sizes");
    Vertices<T> out;
    const char* where = "void KDTree<T>::nearestVertices(Vertices<T>&, const Vector<T>&, int) const";
    expectError<SizeError>([&] { tree.nearestVertices(out, vectorOf<T>({0}), 1); },
                           "T Vector<T>::sdistance(const Vector&) const", "The two vectors have different sizes");
    // With three vertices k may be 1 to 3; the values are just below, negative and just above that
    // range. The output list stays empty after each refusal.
    for (int k : {0, -1, 4})
        expectError<UsageError>([&] { tree.nearestVertices(out, vectorOf<T>({0, 0}), k); }, where,
                                "The number of neighbours is out of range");
    EXPECT_EQ(out.getNumVertices(), 0);

    // A shape that lost its vertices cannot be rebuilt; the old tree stays usable.
    v.setSize(0, false);
    expectError<UsageError>([&] { tree.build(); }, "void KDTree<T>::build()", "The shape is empty");
    // The tree still answers from its earlier build: (2, 0) is at squared distance 1, the other
    // two at 5.
    EXPECT_EQ(coords(tree.nearestVertex(vectorOf<T>({2, -1}))), (Coords{2, 0}));
    // (1, 1) is the root: it wins its tie with (2, 0).
    EXPECT_EQ(coords(tree.nearestVertex(vectorOf<T>({2, 1}))), (Coords{1, 1}));
}

}  // namespace kdtree_test
