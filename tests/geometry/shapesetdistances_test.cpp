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

namespace {

using Values = std::vector<long double>;
using Locators = std::vector<std::vector<long double>>;

// Owns the shapes of a set and clears it when the test ends.
template <class T>
struct OwnedSet {
    ShapeSet<T> set;
    OwnedSet() = default;
    explicit OwnedSet(ShapeSet<T>* s) : set(*s) { delete s; }
    OwnedSet(const OwnedSet&) = delete;
    ~OwnedSet() { set.clear(); }
};

template <class T>
VertexStack<T> stackOf(std::initializer_list<Vertices<T>> levels)
{
    VertexStack<T> s;
    for (const Vertices<T>& l : levels) s.append(l);
    return s;
}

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
TYPED_TEST_SUITE(ShapeSetDistancesTest, GeometryTypes);

using RealTypes = testing::Types<float, double, long double>;
template <class T>
class ShapeSetRmsTest : public testing::Test
{
};
TYPED_TEST_SUITE(ShapeSetRmsTest, RealTypes);

} // namespace

TYPED_TEST(ShapeSetDistancesTest, EmptySetsGiveEmptyResults)
{
    using T = TypeParam;
    const ShapeSet<T> a, b;
    EXPECT_TRUE(a.squareDistances(b).empty());
    EXPECT_EQ(a.rmsDistances(b).getSize(), 0);
    EXPECT_TRUE(a.nearestNeighbors(b).empty());
}

TYPED_TEST(ShapeSetDistancesTest, SquareDistancesPairVerticesByOrder)
{
    using T = TypeParam;
    OwnedSet<T> a, b;
    a.set.addShape(new Vertices<T>(pointsOf<T>(2, {{0, 0}, {3, 4}})), true);
    a.set.addShape(new VertexStack<T>(stackOf<T>({pointsOf<T>(3, {{1, 1, 1}}), pointsOf<T>(3, {{0, 0, 0}, {2, 0, 0}})})),
                   false);
    b.set.addShape(new Vertices<T>(pointsOf<T>(2, {{0, 0}, {0, 0}})), false);
    // Another kind of the same vertex count: the order alone pairs the vertices.
    b.set.addShape(new Vertices<T>(pointsOf<T>(3, {{1, 2, 3}, {0, 0, -1}, {2, 0, 0}})), false);
    // Slots past this set's are not looked at.
    b.set.addShape(nullptr, false);
    const std::vector<Vector<T>> d = a.set.squareDistances(b.set);
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(coords(d[0]), (Values{0, 25}));
    EXPECT_EQ(coords(d[1]), (Values{5, 1, 0}));

    // Against a clone of itself: zeros; against itself: refused.
    OwnedSet<T> copy(a.set.clone());
    const std::vector<Vector<T>> z = a.set.squareDistances(copy.set);
    EXPECT_EQ(coords(z[0]), (Values{0, 0}));
    EXPECT_EQ(coords(z[1]), (Values{0, 0, 0}));
    const char* where = "Vector<T> Shape<T>::squareDistances(const Shape<T>&) const";
    expectError<ValueError>([&] { a.set.squareDistances(a.set); }, where, "Argument shape is equal to this");
    expectError<ValueError>([&] { a.set.rmsDistances(a.set); }, where, "Argument shape is equal to this");

    // Different vertex counts.
    b.set[0]->detach();
    dynamic_cast<Vertices<T>&>(*b.set[0]).append(vectorOf<T>({1, 1}));
    expectError<SizeError>([&] { a.set.squareDistances(b.set); }, where, "The two shapes have distinct sizes");
    // Points of different dimensions.
    OwnedSet<T> flat;
    flat.set.addShape(new Vertices<T>(pointsOf<T>(3, {{0, 0, 0}, {0, 0, 0}})), false);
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

    b.set.addShape(nullptr, false);
    const char* where = "std::vector<Vector<T> > ShapeSet<T>::squareDistances(const ShapeSet<T>&) const";
    expectError<UsageError>([&] { a.set.squareDistances(b.set); }, where, "The other shape set has an empty slot");
    expectError<UsageError>([&] { b.set.squareDistances(a.set); }, where, "This shape set has an empty slot");
    // For int the mean of slot 0 fails first.
    if constexpr (!std::is_same_v<T, int>)
        expectError<UsageError>([&] { a.set.rmsDistances(b.set); },
                                "Vector<T> ShapeSet<T>::rmsDistances(const ShapeSet<T>&) const",
                                "The other shape set has an empty slot");
    // Correspondences take empty slots as empty lists.
    const auto pairs = a.set.nearestNeighbors(b.set);
    ASSERT_EQ(pairs.size(), 2u);
    EXPECT_EQ(locatorsOf(pairs[0]), (Locators{{0}}));
    EXPECT_TRUE(pairs[1].empty());
    EXPECT_TRUE(b.set.nearestNeighbors(a.set)[1].empty());
}

TYPED_TEST(ShapeSetRmsTest, RmsDistanceIsTheRootOfTheMeanSquare)
{
    using T = TypeParam;
    OwnedSet<T> a, b;
    a.set.addShape(new Vertices<T>(pointsOf<T>(2, {{0, 0}, {3, 4}})), true);
    a.set.addShape(new Vertices<T>(pointsOf<T>(2, {{1, 1}})), true);
    b.set.addShape(new Vertices<T>(pointsOf<T>(2, {{0, 0}, {0, 0}})), true);
    b.set.addShape(new Vertices<T>(pointsOf<T>(2, {{4, 5}})), true);
    const Vector<T> r = a.set.rmsDistances(b.set);
    ASSERT_EQ(r.getSize(), 2);
    EXPECT_EQ(r[0], static_cast<T>(std::sqrt(static_cast<T>(12.5))));
    EXPECT_EQ(r[1], T(5));

    // A shape without vertices has no mean.
    OwnedSet<T> none, none2;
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
    expectError<TypeError>([&] { a.set.rmsDistances(b.set); }, "int Vector<int>::mean()",
                           "Method not available for type 'int'");
    EXPECT_EQ(ShapeSet<int>().rmsDistances(b.set).getSize(), 0);
}

TYPED_TEST(ShapeSetDistancesTest, NearestNeighborsKeepTheFirstOfEquals)
{
    using T = TypeParam;
    OwnedSet<T> a, b;
    a.set.addShape(new Vertices<T>(pointsOf<T>(2, {{0, 0}, {5, 5}, {9, 0}})), true);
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
    auto* m = new QuadMesh<T>(3, height, width, 0, 0, false);
    for (int j = 0; j < height; ++j)
        for (int k = 0; k < width; ++k) (*m)[j][k] = vectorOf<T>({static_cast<long double>(k), static_cast<long double>(j), z});
    return m;
}

} // namespace

TYPED_TEST(ShapeSetDistancesTest, SurfaceDistanceMatricesPerQuadMeshSlot)
{
    using T = TypeParam;
    OwnedSet<T> a, b;
    a.set.addShape(meshOf<T>(3, 8, 0), true);
    a.set.addShape(meshOf<T>(2, 4, 0), true);
    a.set.addShape(nullptr, false);
    a.set.addShape(new Vertices<T>(pointsOf<T>(3, {{0, 0, 0}})), false);
    QuadMesh<T>* moved = meshOf<T>(3, 8, 2);
    (*moved)[1][5][0] = T(8);
    b.set.addShape(moved, true);
    // A curve stack on the other side: no matrix.
    const std::unique_ptr<QuadMesh<T>> surface(meshOf<T>(2, 4, 0));
    b.set.addShape(new CurveStack<T>(*surface), true);
    b.set.addShape(meshOf<T>(2, 4, 0), false);
    b.set.addShape(new Vertices<T>(pointsOf<T>(3, {{0, 0, 0}})), false);
    const std::vector<Matrix<T>> d = a.set.sdistance(b.set);
    ASSERT_EQ(d.size(), 4u);
    ASSERT_EQ(d[0].getSize1(), 3);
    ASSERT_EQ(d[0].getSize2(), 8);
    for (int j = 0; j < 3; ++j)
        for (int k = 0; k < 8; ++k) EXPECT_EQ(d[0][j][k], T(j == 1 && k == 5 ? 13 : 4)) << j << "," << k;
    for (std::size_t i = 1; i < 4; ++i) {
        EXPECT_EQ(d[i].getSize1(), 0) << i;
        EXPECT_EQ(d[i].getSize2(), 0) << i;
    }
    EXPECT_TRUE(ShapeSet<T>().sdistance(b.set).empty());

    // The other mesh must have as many levels and points.
    OwnedSet<T> lower;
    lower.set.addShape(meshOf<T>(2, 8, 0), true);
    const char* where = "std::vector<Matrix<T> > ShapeSet<T>::sdistance(const ShapeSet<T>&) const";
    expectError<SizeError>([&] { a.set.sdistance(lower.set); }, where,
                           "The other shape set has fewer slots than this set");
    OwnedSet<T> one;
    one.set.addShape(a.set[0]->clone(), true);
    expectError<SizeError>([&] { one.set.sdistance(lower.set); }, where, "The other mesh has fewer levels than this mesh");
    OwnedSet<T> narrow;
    narrow.set.addShape(meshOf<T>(3, 6, 0), true);
    expectError<SizeError>([&] { one.set.sdistance(narrow.set); }, where,
                           "A level of the meshes has fewer vertices than this mesh's width");
}
