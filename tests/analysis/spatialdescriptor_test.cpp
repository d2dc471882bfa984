/*
 * Checks three distance functions of point patterns: G takes the distance from a point to its
 * nearest neighbour, F from given evaluation positions to the nearest pattern point, and H between
 * the points of a pair. Their eval writes the sorted distances and the matching cumulative steps
 * into two vectors. For a set of patterns, eval fills one matrix row per pattern, and evalAverage
 * averages the rows' step functions. F needs its evaluation positions before eval. Small patterns
 * are checked against numbers worked by hand, larger ones against lattice geometry and exhaustive
 * searches.
 */
#include "analysis/spatialdescriptorfunctionf.h"
#include "analysis/spatialdescriptorfunctiong.h"
#include "analysis/spatialdescriptorfunctionh.h"

#include <typeinfo>

#include <gtest/gtest.h>

#include "analysistesting.h"
#include "foundation/exception.h"
#include "geometry/shapeset.h"
#include "geometry/vertexstack.h"
#include "linalg/vorlamatrix.h"
#include "tests/common/errors.h"
#include "tests/common/vectors.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace spatialdescriptor_test {

namespace {

template <class T>
class SpatialDescriptorTest : public testing::Test
{
};
TYPED_TEST_SUITE(SpatialDescriptorTest, AnalysisTypes);

// Calls eval through the base class, so one check serves the three functions. The outputs start
// empty, which leaves their sizing to eval, and the comparison is exact.
template <class T>
void expectEval(const SpatialDescriptor<T>& d, const Vertices<T>& pattern, const Vector<T>& values,
                const Vector<T>& cdf)
{
    Vector<T> v;
    Vector<T> c;
    d.eval(pattern, v, c);
    EXPECT_EQ(v, values);
    EXPECT_EQ(c, cdf);
}

TYPED_TEST(SpatialDescriptorTest, DistancesOfSmallPatterns)
{
    using T = TypeParam;
    // The sides are 3, 4 and 5. The nearest neighbours lie at 3, 4 and 3, sorted 3, 3, 4 for G,
    // while H lists the three sides.
    const Vertices<T> triangle = pointsOf<T>({{0, 0}, {3, 4}, {3, 0}});
    const Vector<T> thirds = vectorOf<T>({T(1) / T(3), T(2) / T(3), T(1)});
    SpatialDescriptorFunctionG<T> g;
    SpatialDescriptorFunctionH<T> h;
    SpatialDescriptorFunctionF<T> f;
    expectEval<T>(g, triangle, vectorOf<T>({3, 3, 4}), thirds);
    expectEval<T>(h, triangle, vectorOf<T>({3, 4, 5}), thirds);
    // A lone point has no neighbour and is given the distance 0 with the full step 1.
    expectEval<T>(g, pointsOf<T>({{2, 2}}), vectorOf<T>({0}), vectorOf<T>({1}));
    // F returns one value per evaluation position, whatever the size of the pattern: from (1, 0)
    // the two positions are 1 and 9 away.
    f.setEvaluationPositions(pointsOf<T>({{0, 0}, {10, 0}}));
    EXPECT_EQ(f.getEvaluationPositions().getNumVertices(), 2);
    expectEval<T>(f, pointsOf<T>({{1, 0}}), vectorOf<T>({1, 9}), vectorOf<T>({0.5, 1}));
    // Ties keep their own steps.
    expectEval<T>(h, pointsOf<T>({{0, 0}, {1, 0}, {0.5, 0}}), vectorOf<T>({0.5, 0.5, 1}), thirds);
}

// A regular lattice with one duplicated point, large enough for the grid search.
template <class T>
Vertices<T> lattice(int side, double step)
{
    Vertices<T> v(2, side * side + 1, 0, 0);
    for (int k = 0; k < side * side; ++k) {
        v[k][0] = T(step * (k % side));
        v[k][1] = T(step * (k / side));
    }
    // The extra point, index 144 for a side of 12, copies point 0 and creates the one pair at
    // distance 0.
    v[side * side][0] = v[0][0];
    v[side * side][1] = v[0][1];
    return v;
}

TYPED_TEST(SpatialDescriptorTest, LargePatternsAgreeWithTheirGeometry)
{
    using T = TypeParam;
    const int side = 12;
    const int n = side * side + 1;
    const Vertices<T> grid = lattice<T>(side, 3);
    SpatialDescriptorFunctionG<T> g;
    Vector<T> v, c;
    g.eval(grid, v, c);
    ASSERT_EQ(v.getSize(), n);
    // The duplicate and its original are at distance 0, every other point at 3.
    EXPECT_EQ(v[0], T(0));
    EXPECT_EQ(v[1], T(0));
    EXPECT_EQ(v[2], T(3));
    EXPECT_EQ(v[n - 1], T(3));
    EXPECT_EQ(c[n - 1], T(1));
    // F at the cell centres of the lattice: half the diagonal, 1.5 * sqrt(2).
    Vertices<T> centres(2, (side - 1) * (side - 1), 0, 0);
    // The 11 * 11 = 121 centres run from (1.5, 1.5) to (31.5, 31.5), and the four corners of a
    // cell are equally far from its centre.
    for (int k = 0; k < centres.getNumVertices(); ++k) {
        centres[k][0] = T(1.5 + 3 * (k % (side - 1)));
        centres[k][1] = T(1.5 + 3 * (k / (side - 1)));
    }
    SpatialDescriptorFunctionF<T> f;
    f.setEvaluationPositions(centres);
    f.eval(grid, v, c);
    ASSERT_EQ(v.getSize(), centres.getNumVertices());
    const T expected = std::sqrt(T(1.5) * T(1.5) + T(1.5) * T(1.5));
    // The values are sorted, so a first and a last one equal to the expected distance leave no
    // other value in between.
    EXPECT_EQ(v[0], expected);
    EXPECT_EQ(v[v.getSize() - 1], expected);
    SpatialDescriptorFunctionH<T> h;
    h.eval(grid, v, c);
    // 145 points make 145 * 144 / 2 = 10440 pairs. The duplicate gives the single 0, the lattice
    // step the 3 after it, and opposite corners, 3 * 11 = 33 apart in both coordinates, the
    // largest.
    EXPECT_EQ(v.getSize(), n * (n - 1) / 2);
    EXPECT_EQ(v[0], T(0));
    EXPECT_EQ(v[1], T(3));
    EXPECT_EQ(v[v.getSize() - 1], std::sqrt(T(33) * T(33) + T(33) * T(33)));
}

// The definitions, computed the plain way: exhaustive distances, Vector<T>::sort.
template <class T>
Vector<T> sortedRoots(Vector<T> squares)
{
    // The argument is a copy, so the caller's squares stay as they are.
    for (int k = 0; k < squares.getSize(); ++k) squares[k] = std::sqrt(squares[k]);
    squares.sort();
    return squares;
}

TYPED_TEST(SpatialDescriptorTest, RandomPatternsMatchTheirDefinitions)
{
    using T = TypeParam;
    auto generator = seededGenerator(31);
    // The generator is captured by reference, so the second pattern continues the random sequence
    // and differs from the first.
    auto pattern = [&](int n) {
        Vertices<T> v(2, n, 0, 0);
        for (int k = 0; k < n; ++k) {
            // Some points repeated, some on a common line.
            v[k][0] = k % 7 == 0 && k > 0 ? v[k - 1][0] : T(generator->uniformLF(-50, 50));
            // Point 7 repeats point 6, and point 5 lies on the line at 3. At k = 35 both rules
            // apply and the repeat wins. The test k > 0 keeps point 0 from reading an element
            // before the first.
            v[k][1] = k % 7 == 0 && k > 0 ? v[k - 1][1] : (k % 5 ? T(generator->uniformLF(0, 80)) : T(3));
        }
        return v;
    };
    const Vertices<T> points = pattern(400);
    const Vertices<T> positions = pattern(300);
    Vector<T> v, c;
    SpatialDescriptorFunctionG<T> g;
    g.eval(points, v, c);
    EXPECT_EQ(v, sortedRoots(points.squareNearestNeighborDistances()));
    SpatialDescriptorFunctionF<T> f;
    f.setEvaluationPositions(positions);
    f.eval(points, v, c);
    EXPECT_EQ(v, sortedRoots(positions.squareNearestNeighborDistances(points)));
    SpatialDescriptorFunctionH<T> h;
    h.eval(points, v, c);
    Vector<T> pairs(400u * 399u / 2u);
    int m = 0;
    // Taking j above i visits a pair once, so m ends at 400 * 399 / 2 = 79800, the size of pairs.
    for (int i = 0; i < 399; ++i)
        for (int j = i + 1; j < 400; ++j) pairs[m++] = points[i].distance(points[j]);
    pairs.sort();
    EXPECT_EQ(v, pairs);
    EXPECT_EQ(c.getSize(), 400 * 399 / 2);
    EXPECT_EQ(c[0], T(1) / T(c.getSize()));
}

TYPED_TEST(SpatialDescriptorTest, SetsGiveRaggedRowsAndAverages)
{
    using T = TypeParam;
    // In a, two pairs lie 1 and 2 apart, giving 1, 1, 2, 2. In b, (0, 3) is 2 from its neighbour
    // and the other four points are 1 from theirs. The rectangle c has 3 as its shorter side, so
    // its corners give four times 3.
    Vertices<T>* a = new Vertices<T>(pointsOf<T>({{0, 0}, {1, 0}, {5, 0}, {5, 2}}));
    Vertices<T>* b = new Vertices<T>(pointsOf<T>({{0, 0}, {0, 1}, {0, 3}, {9, 9}, {9, 8}}));
    Vertices<T>* c = new Vertices<T>(pointsOf<T>({{0, 0}, {4, 0}, {4, 3}, {0, 3}}));
    ShapeSet<T> set;
    set.addShape(a, false);
    set.addShape(b, false);
    set.addShape(c, false);
    SpatialDescriptorFunctionG<T> g;
    Matrix<T> m;
    g.eval(set, m);
    ASSERT_EQ(m.getSize1(), 3);
    // The second size is 4 although row 1 holds five values, so code that walks a row must ask
    // that row for its size.
    EXPECT_EQ(m.getSize2(), 4);
    EXPECT_EQ(m[0], vectorOf<T>({1, 1, 2, 2}));
    EXPECT_EQ(m[1], vectorOf<T>({1, 1, 1, 1, 2}));
    EXPECT_EQ(m[2], vectorOf<T>({3, 3, 3, 3}));

    const Vector<T> x = vectorOf<T>({0, 1, 1.5, 2, 3});
    Vector<T> y;
    // The values 1 and 2 give 0 below 1, one half from 1 on and 1 from 2 on: a value equal to the
    // abscissa counts as reached.
    Matrix<T> one(1u, 2u);
    one[0] = vectorOf<T>({1, 2});
    g.evalAverage(one, x, y);
    EXPECT_EQ(y, vectorOf<T>({0, 0.5, 0.5, 1, 1}));
    // Over the set: rows of 4, 5 and 4 values at the abscissae 1, 2 and 3.
    g.evalAverage(set, vectorOf<T>({1, 2, 3}), y);
    ASSERT_EQ(y.getSize(), 3);
    // At 1 the rows have reached 2 of 4, 4 of 5 and 0 of 4 values. Rows weigh the same whatever
    // their length, giving 1.3 / 3, where pooling the values would give 6 / 13.
    EXPECT_EQ(y[0], (T(2) / T(4) + T(4) / T(5) + T(0)) / T(3));
    EXPECT_EQ(y[2], T(1));

    ShapeSet<T> empty;
    // The matrix still has three rows from the earlier call, and an empty set must bring it down
    // to none.
    g.eval(empty, m);
    EXPECT_EQ(m.getSize1(), 0);
    set.clear();
}

TYPED_TEST(SpatialDescriptorTest, ErrorsOfThePatterns)
{
    using T = TypeParam;
    const std::string emptyWhere = "bool Vector<T>::isIncreasing() const";
    const std::string emptyWhat = "This vector is empty.";
    SpatialDescriptorFunctionG<T> g;
    SpatialDescriptorFunctionH<T> h;
    SpatialDescriptorFunctionF<T> f;
    Vector<T> v, c;
    const Vertices<T> none(2, 0, 0, 0);
    const Vertices<T> single = pointsOf<T>({{1, 1}});
    // G has no points here, H no pair and F no evaluation positions. The three calls thus end with
    // an empty vector of distances, which isIncreasing refuses.
    expectError<SizeError>([&] { g.eval(none, v, c); }, emptyWhere, emptyWhat);
    expectError<SizeError>([&] { h.eval(single, v, c); }, emptyWhere, emptyWhat);
    expectError<SizeError>([&] { f.eval(single, v, c); }, emptyWhere, emptyWhat);
    f.setEvaluationPositions(pointsOf<T>({{0, 0}}));
    // Now there is a position but no point to measure to, so the search for the smallest distance
    // fails instead.
    expectError<SizeError>([&] { f.eval(none, v, c); }, "T Vector<T>::min() const", emptyWhat);
    expectError<ValueError>([&] { f.eval(f.getEvaluationPositions(), v, c); },
                            "Vector<T> Shape<T>::squareNearestNeighborDistances(const Shape<T>&) const",
                            "Argument s is equal to this");
    // Three points make three pairs, one more than this view holds.
    T elements[2] = {T(0), T(0)};
    Vector<T> shallow = Vector<T>::view(elements, 2);
    expectError<UsageError>([&] { h.eval(pointsOf<T>({{0, 0}, {1, 0}, {2, 0}}), shallow, c); },
                            "void Vector<T>::setSize(const int)", "This is a shallow vector (cannot be resized)");

    ShapeSet<T> set;
    VertexStack<T> stack;
    set.addShape(&stack, false);
    Matrix<T> m(1u, 1u);
    // The set accepts a shape of another kind, and the mismatch surfaces in eval as a failed cast.
    // An empty slot is reported differently, by an error of its own.
    EXPECT_THROW(g.eval(set, m), std::bad_cast);
    ShapeSet<T> holes;
    holes.addShape(nullptr, false);
    expectError<UsageError>([&] { g.eval(holes, m); },
                            "void SpatialDescriptor<T>::eval(const ShapeSet<T>&, Matrix<T>&) const",
                            "The set has an empty slot");
}

// The limit is 2 147 483 647 elements. 65 536 points would still fit with 2 147 450 880 pairs, so
// this is the smallest pattern beyond it.
TEST(SpatialDescriptorFunctionH, RefusesMorePairsThanAVectorHolds)
{
    // 65 537 points make 2 147 516 416 pairs, beyond the largest vector.
    const Vertices<float> many(2, 65537, 0, 0);
    SpatialDescriptorFunctionH<float> h;
    Vector<float> v, c;
    expectError<SizeError>(
        [&] { h.eval(many, v, c); },
        "void SpatialDescriptorFunctionH<T>::eval(const Vertices<T>&, Vector<T>&, Vector<T>&) const",
        "Too many point pairs for one vector");
    // The refusal comes before the output is sized, so v is still empty.
    EXPECT_EQ(v.getSize(), 0);
}

}  // namespace

}  // namespace spatialdescriptor_test
