// Shape comparison: distances between corresponding vertices, exhaustive nearest-
// vertex searches (checked against an independent search with many ties) and the
// displacement table.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/exception.h"
#include "geometry/constvertexiterator.h"
#include "geometry/curvestack.h"
#include "geometry/shape.h"
#include "geometry/vertexstack.h"
#include "geometry/vertices.h"
#include "tests/common/errors.h"
#include "tests/common/tempdir.h"
#include "tests/geometry/shapes.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace shapecomparison_test {

namespace {

// Binary mode keeps the line ends as written, so the comparisons see the exact bytes. A file that
// cannot be opened yields an empty string, the same result as an empty file.
std::string contentOf(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Goes through long double so that one expected list serves int and the real types alike; the
// expected values are small whole numbers, which float holds exactly.
template <class T>
std::vector<long double> valuesOf(const Vector<T>& v)
{
    return coords(v);
}

// Nested standard vectors can be compared and printed by EXPECT_EQ. A locator of size 0 becomes an
// empty inner vector, which is how a vertex without a neighbour appears in the expected lists.
std::vector<std::vector<unsigned int>> plain(const std::vector<Vector<unsigned int>>& locators)
{
    std::vector<std::vector<unsigned int>> r;
    for (const Vector<unsigned int>& l : locators) {
        std::vector<unsigned int> e;
        for (int k = 0; k < l.getSize(); ++k) e.push_back(l[k]);
        r.push_back(e);
    }
    return r;
}

// Points on a small grid, so that many distances tie.
template <class T>
Vertices<T> gridPoints(std::mt19937& g, int n)
{
    // Seven values per axis leave 343 positions, and no squared distance exceeds 3 * 36 = 108. The
    // sums are therefore exact even in float, and ties are real ties rather than rounding effects.
    std::uniform_int_distribution<int> c(-3, 3);
    Vertices<T> list(3, 0, 0, 0);
    for (int i = 0; i < n; ++i) list.append(vectorOf<T>({c(g), c(g), c(g)}));
    return list;
}

// The same points spread over levels of 0 to 4 vertices.
template <class T>
VertexStack<T> stackFrom(const Vertices<T>& points, std::mt19937& g)
{
    std::uniform_int_distribution<int> size(0, 4);
    VertexStack<T> s(3, 0, 0, 0, 0);
    int i = 0;
    // Runs until the points are used up. A draw of 0 appends an empty level and consumes no point,
    // so the searches must step over levels without vertices. The last level may get fewer
    // vertices than drawn. The order of the points is kept, so walking the stack meets them as in
    // the list.
    while (i < points.getNumVertices()) {
        Vertices<T> level(3, 0, 0, 0);
        for (int k = size(g); k > 0 && i < points.getNumVertices(); --k) level.append(points[i++]);
        s.append(level);
    }
    return s;
}

// Independent search over coordinates in long double: the first nearest position,
// at a positive distance when `positive`; -1 when there is none.
std::vector<int> oracle(const std::vector<std::vector<long double>>& p, const std::vector<std::vector<long double>>& q,
                        bool positive)
{
    std::vector<int> r;
    for (const auto& a : p) {
        int best = -1;
        long double bestD = 0;
        for (std::size_t j = 0; j < q.size(); ++j) {
            long double d = 0;
            for (std::size_t k = 0; k < a.size(); ++k) d += (a[k] - q[j][k]) * (a[k] - q[j][k]);
            // Skips the point itself when a shape is compared with itself, and any other point at
            // the same place.
            if (positive && d == 0) continue;
            // The strict comparison keeps the earliest of several equally near positions, the same
            // tie rule the library is held to. The test on best lets the first candidate in
            // whatever its distance.
            if (best < 0 || d < bestD) {
                best = static_cast<int>(j);
                bestD = d;
            }
        }
        r.push_back(best);
    }
    return r;
}

// Coordinates and locators are gathered in one walk, so position i in the result and position i in
// locators belong to the same vertex. This is what lets an index from oracle be turned into the
// locator the library should return. A null locators asks for the coordinates alone.
template <class T>
std::vector<std::vector<long double>> walkedCoords(const Shape<T>& s, std::vector<std::vector<unsigned int>>* locators)
{
    std::vector<std::vector<long double>> r;
    for (ConstVertexIterator<T> it(s); it.current(); it++) {
        r.push_back(coords(*it.current()));
        if (locators) {
            std::vector<unsigned int> l;
            for (int k = 0; k < it.locator().getSize(); ++k) l.push_back(it.locator()[k]);
            locators->push_back(l);
        }
    }
    return r;
}

}  // namespace

template <class T>
class ShapeComparisonTest : public testing::Test {};
TYPED_TEST_SUITE(ShapeComparisonTest, GeometryTypes);

// Tests that need a square root run here, because the int instance raises a TypeError for those
// methods.
template <class T>
class RealShapeComparisonTest : public testing::Test {};
using RealTypes = testing::Types<float, double, long double>;
TYPED_TEST_SUITE(RealShapeComparisonTest, RealTypes);

TYPED_TEST(ShapeComparisonTest, SquareDistancesOfCorrespondingVertices)
{
    using T = TypeParam;
    const Vertices<T> a = pointsOf<T>(2, {{0, 0}, {0, 0}});
    const Vertices<T> b = pointsOf<T>(2, {{3, 4}, {0, 0}});
    // The first pair differs by (3, 4), which gives 9 + 16 = 25; the second pair coincides.
    EXPECT_EQ(valuesOf(a.squareDistances(b)), (std::vector<long double>{25, 0}));
    // A copy with equal vertices is a valid argument and gives zeros. What the method refuses
    // below is the very same object, not equal contents.
    const Vertices<T> copy(b);
    EXPECT_EQ(valuesOf(b.squareDistances(copy)), (std::vector<long double>{0, 0}));

    const char* where = "Vector<T> Shape<T>::squareDistances(const Shape<T>&) const";
    expectError<ValueError>([&] { a.squareDistances(a); }, where, "Argument shape is equal to this");
    const Vertices<T> three = pointsOf<T>(2, {{0, 0}, {1, 1}, {2, 2}});
    const Vertices<T> four = pointsOf<T>(2, {{0, 0}, {1, 1}, {2, 2}, {3, 3}});
    expectError<SizeError>([&] { three.squareDistances(four); }, where, "The two shapes have distinct sizes");
    // A nearest-vertex search pairs no positions, so 3 against 4 vertices is accepted and the
    // result has one entry per vertex of the calling shape.
    EXPECT_EQ(three.squareNearestNeighborDistances(four).getSize(), 3);

    // A point list and a stack of the same vertices correspond in walk order.
    VertexStack<T> stack(2, 0, 0, 0, 0);
    stack.append(pointsOf<T>(2, {{3, 4}}));
    stack.append(pointsOf<T>(2, {{1, 1}}));
    // The first vertex of a meets (3, 4) in level 0, and the second meets (1, 1) in level 1,
    // giving 25 and 1 + 1 = 2.
    EXPECT_EQ(valuesOf(a.squareDistances(stack)), (std::vector<long double>{25, 2}));

    // Vertices of another dimension fail in the distance.
    const Vertices<T> solid = pointsOf<T>(3, {{0, 0, 0}, {0, 0, 0}});
    // Both shapes have two vertices, so the check on the number of vertices passes and cannot be
    // the source of this error.
    EXPECT_THROW(a.squareDistances(solid), SizeError);
}

TYPED_TEST(RealShapeComparisonTest, RmsDistance)
{
    using T = TypeParam;
    const Vertices<T> a = pointsOf<T>(2, {{0, 0}, {0, 0}});
    const Vertices<T> b = pointsOf<T>(2, {{3, 4}, {0, 0}});
    // The squared distances 25 and 0 have the mean 12.5, and the root is taken of that mean. The
    // expected root is computed in T as well, so that both sides round alike.
    EXPECT_EQ(a.rmsDistance(b), static_cast<T>(std::sqrt(static_cast<T>(12.5))));
    const Vertices<T> empty(2, 0, 0, 0), other(2, 0, 0, 0);
    // Two separate empty lists are needed: passing the same object would raise the ValueError of
    // squareDistances before any mean is taken.
    expectError<SizeError>([&] { empty.rmsDistance(other); }, "T Vector<T>::mean() const", "This vector is empty.");
}

TEST(ShapeComparisonInt, RmsAndRootDistancesAreNotAvailable)
{
    const Vertices<int> a = pointsOf<int>(2, {{0, 0}, {0, 0}});
    const Vertices<int> b = pointsOf<int>(2, {{3, 4}, {0, 0}});
    try {
        // The shapes are distinct and of equal size, so the checks of squareDistances pass and the
        // call gets as far as the type error.
        a.rmsDistance(b);
        ADD_FAILURE() << "no error raised";
    } catch (const TypeError& e) {
        EXPECT_EQ(e.getWhat(), "Method not available for type 'int'");
    }
    // The checks of squareDistances come first.
    EXPECT_THROW(a.rmsDistance(a), ValueError);
    expectError<TypeError>([&] { a.nearestNeighborDistances(b); },
                           "Vector<int> Shape<int>::nearestNeighborDistances(const Shape&) const",
                           "Method not available for type 'int'");
    // Squared distances are integers.
    EXPECT_EQ(valuesOf(a.squareNearestNeighborDistances(b)), (std::vector<long double>{0, 0}));
}

TYPED_TEST(ShapeComparisonTest, NearestNeighbourDistancesWithinAShape)
{
    using T = TypeParam;
    EXPECT_EQ(Vertices<T>(2, 0, 0, 0).squareNearestNeighborDistances().getSize(), 0);
    // A lone vertex has no other position to be compared with and gets 0 instead of an error,
    // unlike a search in another shape that is empty.
    EXPECT_EQ(valuesOf(pointsOf<T>(2, {{5, 5}}).squareNearestNeighborDistances()), (std::vector<long double>{0}));
    // Positions are excluded, not values: a second vertex at the same place gives 0.
    EXPECT_EQ(valuesOf(pointsOf<T>(2, {{0, 0}, {0, 0}, {3, 4}}).squareNearestNeighborDistances()),
              (std::vector<long double>{0, 0, 25}));
    // On a line the neighbours are 0 and 2, at a squared distance of 4, and 7 and 10, at 9. The
    // vertex at 7 prefers 10 to 2, since 9 is less than 25.
    EXPECT_EQ(valuesOf(pointsOf<T>(1, {{0}, {2}, {7}, {10}}).squareNearestNeighborDistances()),
              (std::vector<long double>{4, 4, 9, 9}));
}

TYPED_TEST(ShapeComparisonTest, NearestNeighbourDistancesToAnotherShape)
{
    using T = TypeParam;
    const Vertices<T> p = pointsOf<T>(2, {{0, 0}, {10, 10}, {4, 0}});
    const Vertices<T> o = pointsOf<T>(2, {{3, 4}, {7, 10}, {4, 1}, {-1, 0}});
    // The nearest vertices are (-1, 0) for the origin, (7, 10) for (10, 10) and (4, 1) for (4, 0),
    // with squares 1, 9 and 1.
    EXPECT_EQ(valuesOf(p.squareNearestNeighborDistances(o)), (std::vector<long double>{1, 9, 1}));
    // The distances refuse the shape itself as argument, whereas nearestNeighbors accepts it, as
    // the locator test shows.
    expectError<ValueError>([&] { p.squareNearestNeighborDistances(p); },
                            "Vector<T> Shape<T>::squareNearestNeighborDistances(const Shape<T>&) const",
                            "Argument s is equal to this");
    // No vertex to compare with: the minimum of nothing.
    const Vertices<T> none(2, 0, 0, 0);
    expectError<SizeError>([&] { p.squareNearestNeighborDistances(none); }, "T Vector<T>::min() const",
                           "This vector is empty.");
    // With the roles reversed there is no vertex to start from, so no minimum is taken and the
    // result is merely empty.
    EXPECT_EQ(none.squareNearestNeighborDistances(p).getSize(), 0);
}

TYPED_TEST(RealShapeComparisonTest, NearestNeighbourDistancesAreRoots)
{
    using T = TypeParam;
    const Vertices<T> p = pointsOf<T>(2, {{0, 0}, {1, 1}});
    const Vertices<T> o = pointsOf<T>(2, {{3, 4}, {1, 3}});
    const Vector<T> d = p.nearestNeighborDistances(o);
    // From the origin, (1, 3) at 1 + 9 = 10 beats (3, 4) at 25. From (1, 1) the same vertex lies
    // at 4, whose root is 2.
    EXPECT_EQ(d[0], static_cast<T>(std::sqrt(static_cast<T>(10))));
    EXPECT_EQ(d[1], static_cast<T>(2));
}

TYPED_TEST(ShapeComparisonTest, NearestNeighbourLocators)
{
    using T = TypeParam;
    using L = std::vector<std::vector<unsigned int>>;
    const Vertices<T> p = pointsOf<T>(2, {{0, 0}, {0, 0}, {3, 4}});
    // The first two vertices coincide and pass over each other, so both name vertex 2. That vertex
    // is equally far from both and takes the first, 0.
    EXPECT_EQ(plain(p.nearestNeighbors()), (L{{2}, {2}, {0}}));
    // Only vertices at a positive distance count.
    EXPECT_EQ(plain(pointsOf<T>(2, {{1, 1}, {1, 1}, {1, 1}}).nearestNeighbors()), (L{{}, {}, {}}));
    EXPECT_TRUE(Vertices<T>(2, 0, 0, 0).nearestNeighbors().empty());

    // Ties keep the first vertex of the other shape; distance 0 is accepted.
    const Vertices<T> o = pointsOf<T>(2, {{0, 5}, {5, 0}, {0, -5}, {3, 4}});
    // The origin is 25 away from the four candidates, so index 0 wins the tie. The second point
    // lies on candidate 3.
    EXPECT_EQ(plain(pointsOf<T>(2, {{0, 0}, {3, 4}}).nearestNeighbors(o)), (L{{0}, {3}}));
    // A shape searched against itself finds each vertex itself.
    EXPECT_EQ(plain(p.nearestNeighbors(p)), (L{{0}, {0}, {2}}));
    // Without any vertex in the other shape no vertex is named.
    EXPECT_EQ(plain(p.nearestNeighbors(Vertices<T>(2, 0, 0, 0))), (L{{}, {}, {}}));

    // Stack locators are (level, position in the level).
    VertexStack<T> stack(2, 0, 0, 0, 0);
    stack.append(pointsOf<T>(2, {{9, 9}}));
    stack.append(Vertices<T>(2, 0, 0, 0));
    stack.append(pointsOf<T>(2, {{8, 8}, {0, 1}}));
    // The empty level still counts in the numbering: (0, 1) is found as position 1 of level 2, not
    // of level 1.
    EXPECT_EQ(plain(pointsOf<T>(2, {{0, 0}, {10, 10}}).nearestNeighbors(stack)), (L{{2, 1}, {0, 0}}));
    // (9, 9) and (8, 8) name each other. (0, 1) is 113 from (8, 8) and 145 from (9, 9), so it
    // names level 2, position 0.
    EXPECT_EQ(plain(stack.nearestNeighbors()), (L{{2, 0}, {0, 0}, {2, 0}}));
}

TYPED_TEST(ShapeComparisonTest, ExhaustiveSearchesMatchAnIndependentSearch)
{
    using T = TypeParam;
    // The fixed seed repeats the same points on each run with a given standard library. The
    // generator runs on through the four rounds, so each round gets new points.
    std::mt19937 g(1234);
    for (int round = 0; round < 4; ++round) {
        const Vertices<T> points = gridPoints<T>(g, 60);
        const Vertices<T> others = gridPoints<T>(g, 45);
        const VertexStack<T> stack = stackFrom(others, g);

        std::vector<std::vector<unsigned int>> pointLocators, stackLocators;
        const auto p = walkedCoords(points, &pointLocators);
        const auto q = walkedCoords(stack, &stackLocators);

        // The same list serves as both sides. Demanding a positive distance keeps a point from
        // finding itself, as the one-argument nearestNeighbors does.
        const std::vector<int> within = oracle(p, p, true);
        const auto found = plain(points.nearestNeighbors());
        const Vector<T> nearest = points.squareNearestNeighborDistances();
        for (std::size_t i = 0; i < p.size(); ++i) {
            // Must stop the test on failure, since -1 converted to std::size_t would index far
            // outside pointLocators. It would take 60 coinciding points to get -1.
            ASSERT_GE(within[i], 0);
            EXPECT_EQ(found[i], pointLocators[static_cast<std::size_t>(within[i])]) << i;
            // The nearest other position: 0 when another vertex coincides.
            long double d = -1;
            // The distance cannot be derived from within. When two vertices coincide, the locator
            // names a vertex at a positive distance, while the distance method excludes just the
            // own position and gives 0.
            for (std::size_t j = 0; j < p.size(); ++j) {
                if (j == i) continue;
                long double s = 0;
                for (int k = 0; k < 3; ++k) s += (p[i][k] - p[j][k]) * (p[i][k] - p[j][k]);
                if (d < 0 || s < d) d = s;
            }
            EXPECT_EQ(static_cast<long double>(nearest[static_cast<int>(i)]), d) << i;
        }

        // Here a coinciding vertex is a valid answer. The stack holds 45 vertices, so oracle finds
        // a position for each point and the indexes below need no check for -1.
        const std::vector<int> across = oracle(p, q, false);
        const auto foundAcross = plain(points.nearestNeighbors(stack));
        const Vector<T> distances = points.squareNearestNeighborDistances(stack);
        for (std::size_t i = 0; i < p.size(); ++i) {
            const auto& target = q[static_cast<std::size_t>(across[i])];
            EXPECT_EQ(foundAcross[i], stackLocators[static_cast<std::size_t>(across[i])]) << i;
            long double s = 0;
            for (int k = 0; k < 3; ++k) s += (p[i][k] - target[k]) * (p[i][k] - target[k]);
            EXPECT_EQ(static_cast<long double>(distances[static_cast<int>(i)]), s) << i;
        }
    }
}

// Displacement tables.

template <class T>
class DeformationTableTest : public testing::Test
{
protected:
    // GoogleTest builds a new fixture object for each test, so tests may reuse the same file
    // names.
    TempDir dir;
};
TYPED_TEST_SUITE(DeformationTableTest, GeometryTypes);

TYPED_TEST(DeformationTableTest, LinesOfCoordinatesAndDisplacements)
{
    using T = TypeParam;
    Vertices<T> a = pointsOf<T>(2, {{1, 2}, {-3, 40}});
    Vertices<T> b = pointsOf<T>(2, {{4, 2}, {-3, 35}});
    const std::string name = this->dir.file("moves.txt");
    a.saveDeformations(b, name, false);
    // The name is used as given, and neither shape changes.
    EXPECT_EQ(contentOf(name), "1\t2\t3\t0\t\n-3\t40\t0\t-5\t\n");
    EXPECT_EQ(coords(a[1]), (std::vector<long double>{-3, 40}));
    EXPECT_EQ(coords(b[0]), (std::vector<long double>{4, 2}));

    const char* where = "void Shape<T>::saveDeformations(const Shape&,const string&) const";
    try {
        a.saveDeformations(b, name, false);
        ADD_FAILURE() << "no error raised";
    } catch (const FileWriteError& e) {
        EXPECT_EQ(e.getWhere(), where);
        EXPECT_EQ(e.getWhat(), "File " + name + " already exists");
        // For this refusal the path is part of the message and the file field stays empty, unlike
        // the creation failure at the end of this test.
        EXPECT_EQ(e.getFile(), "");
    }
    // Swapping the shapes changes the leading coordinates and turns the signs of the
    // displacements.
    b.saveDeformations(a, name, true);
    EXPECT_EQ(contentOf(name), "4\t2\t-3\t0\t\n-3\t35\t0\t5\t\n");

    Vertices<T> solid = pointsOf<T>(3, {{1, 2, 3}, {4, 5, 6}});
    Vertices<T> one = pointsOf<T>(2, {{1, 2}});
    expectError<SizeError>([&] { a.saveDeformations(solid, name, true); }, where,
                           "Space or size mismatch between shapes");
    expectError<SizeError>([&] { a.saveDeformations(one, name, true); }, where,
                           "Space or size mismatch between shapes");
    // Overwriting was allowed in both refused calls, so the unchanged text shows that the shapes
    // are checked before the table is replaced.
    EXPECT_EQ(contentOf(name), "4\t2\t-3\t0\t\n-3\t35\t0\t5\t\n");

    // A table that cannot be created is reported, with the file's name.
    const std::string missing = this->dir.file("no-such-dir/moves.txt");
    try {
        a.saveDeformations(b, missing, true);
        ADD_FAILURE() << "no error raised";
    } catch (const FileWriteError& e) {
        EXPECT_EQ(e.getFile(), missing);
    }
}

TYPED_TEST(ShapeComparisonTest, DeformationsAreOpenTwoVertexCurves)
{
    using T = TypeParam;
    Vertices<T> a = pointsOf<T>(2, {{1, 2}, {-3, 40}, {0, 0}});
    Vertices<T> b = pointsOf<T>(2, {{4, 2}, {-3, 35}, {7, 7}});
    CurveStack<T> d = a.deformations(b);
    EXPECT_EQ(d.getShapeType(), 3);
    // One curve per pair of vertices. The test stops here on a mismatch, because the walk below
    // indexes six expected ends.
    ASSERT_EQ(d.getHeight(), 3);
    EXPECT_EQ(d.getSpace(), 2);
    // The ends alternate: a vertex of a, then the vertex of b at the same position.
    const std::vector<std::vector<long double>> ends = {{1, 2}, {4, 2}, {-3, 40}, {-3, 35}, {0, 0}, {7, 7}};
    int k = 0;
    // The index advances inside the comparison, so the number printed on a failure is one more
    // than the index of the expected end.
    for (ConstVertexIterator<T> it(d); it.current(); it++) EXPECT_EQ(coords(*it.current()), ends[k++]) << k;
    // Catches a walk that ends early, which the comparisons inside the loop could not notice.
    EXPECT_EQ(k, 6);
    // Neither shape changes: the curves own their coordinates.
    d.translate(vectorOf<T>({1, 1}));
    EXPECT_EQ(coords(a[0]), (std::vector<long double>{1, 2}));
    EXPECT_EQ(coords(b[0]), (std::vector<long double>{4, 2}));

    Vertices<T> none(2, 0, 0, 0);
    Vertices<T> none2(2, 0, 0, 0);
    // Two empty shapes match in space and size, so they give a stack without curves instead of an
    // error.
    EXPECT_EQ(none.deformations(none2).getHeight(), 0);
    const char* where = "CurveStack<T> Shape<T>::deformations(Shape<T>&)";
    Vertices<T> solid = pointsOf<T>(3, {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}});
    Vertices<T> one = pointsOf<T>(2, {{1, 2}});
    expectError<SizeError>([&] { a.deformations(solid); }, where, "Space or size mismatch between shapes");
    expectError<SizeError>([&] { a.deformations(one); }, where, "Space or size mismatch between shapes");
}

TYPED_TEST(RealShapeComparisonTest, DeformationTableNumberForm)
{
    using T = TypeParam;
    TempDir dir;
    Vertices<T> a = pointsOf<T>(2, {{1, 2}});
    Vertices<T> b = pointsOf<T>(2, {{1.5, 2}});
    a.saveDeformations(b, dir.file("d"), false);
    EXPECT_EQ(contentOf(dir.file("d")), "1\t2\t0.5\t0\t\n");

    Vertices<T> c = pointsOf<T>(1, {{0.1L}});
    Vertices<T> e = pointsOf<T>(1, {{1234567.0L}});
    c.saveDeformations(e, dir.file("e"), false);
    const std::string text = contentOf(dir.file("e"));
    EXPECT_EQ(text.substr(0, 4), "0.1\t");
    // The displacement 1234566.9 is written with six significant digits and so takes the exponent
    // form, while 0.1 stays plain. The text is split after the first tab, which is its fourth
    // character.
    EXPECT_EQ(text.substr(4), "1.23457e+06\t\n");
}

}  // namespace shapecomparison_test
