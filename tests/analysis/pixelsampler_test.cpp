/*
 * Checks a sampler that draws planar points at random from a matrix of pixel weights. A test
 * usually gives the sampler a generator and weights, asks for one point or a list, and compares
 * coordinates, shares or the number of reals spent. Generator and weights must both be set before
 * a draw, while pixel size and hard-core distance may be left at their defaults. The typed tests
 * use one type for both coordinates and weights, and a separate long double test covers a rounding
 * case at the upper end of the tables.
 */
#include "analysis/pixelsampler.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "analysistesting.h"
#include "foundation/exception.h"
#include "imaging/pixelmatrix.h"
#include "tests/common/errors.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace pixelsampler_test {

namespace {

template <class T>
PixelMatrix<T> weightsOf(std::initializer_list<std::initializer_list<double>> rows)
{
    // The first row fixes the width, so the outer list must not be empty and no later row may be
    // longer, or the writes below run past the row. {{1, 0, 2}, {0, 0, 3}} gives 2 rows and 3
    // columns.
    const int columns = static_cast<int>(rows.begin()->size());
    PixelMatrix<T> m(static_cast<int>(rows.size()), columns);
    int r = 0;
    for (const auto& row : rows) {
        int c = 0;
        for (double w : row) m[r][c++] = static_cast<T>(w);
        ++r;
    }
    return m;
}

// The first element scales the row direction and the second the column direction, matching the
// order of a point's coordinates.
template <class T>
Vector<T> pixelSize(double sx, double sy)
{
    Vector<T> s(2u);
    s[0] = static_cast<T>(sx);
    s[1] = static_cast<T>(sy);
    return s;
}

template <class T>
class PixelSamplerTest : public testing::Test
{
};
TYPED_TEST_SUITE(PixelSamplerTest, AnalysisTypes);

// Each point costs the reals u, a and b: weight u times the total, row offset
// a - 1/2, column offset b - 1/2; the pixel is the first with cumulative weight
// (column after column) not below the drawn weight.
TYPED_TEST(PixelSamplerTest, PlacesPointsInTheChosenPixelSquare)
{
    using T = TypeParam;
    // Cumulative weights, column-major: 1, 1 | 1, 1 | 3, 6; total 6.
    const PixelMatrix<T> w = weightsOf<T>({{1, 0, 2}, {0, 0, 3}});
    // The reals u, a and b are the script for one point; row and column name the pixel they must
    // select.
    struct Case
    {
        double u, a, b;
        int row, column;
    };
    // u = 0.25 draws the weight 0.25 * 6 = 1.5, and the first cumulative weight not below it is 3,
    // at row 0, column 2. u = 0.5 draws exactly 3 and still stays there, while 0.5 + 1e-6 moves on
    // to row 1. Pixels of weight 0 repeat the cumulative weight before them, so the search stops
    // ahead of them.
    const Case cases[] = {
        {0.0, 0.5, 0.5, 0, 0},    {0.125, 0.0, 1.0, 0, 0}, {1.0 / 6.0 - 1e-9, 1.0, 0.0, 0, 0},
        {0.25, 0.5, 0.5, 0, 2},   {0.5, 0.0, 0.0, 0, 2},   {0.5 + 1e-6, 1.0, 1.0, 1, 2},
        {1.0, 0.25, 0.75, 1, 2},
    };
    // Unequal sizes expose swapped axes: row 0, column 2 with centred offsets must give (0, 4).
    const double sx = 0.5;
    const double sy = 2.0;
    for (const Case& c : cases) {
        // A new generator per case starts the script at u again and the count at 0.
        CountingGenerator g({c.u, c.a, c.b});
        PixelSampler<T, T> s;
        s.setRandomGenerator(g.generator);
        s.setPixelSize(pixelSize<T>(sx, sy));
        s.setPixelMatrix(w);
        Vector<T> v(2u);
        s.generateVertex(v);
        EXPECT_EQ(g.draws, 3);
        // The first coordinate follows the row, the second the column.
        EXPECT_EQ(v[0], static_cast<T>((c.row + c.a - 0.5) * sx)) << c.u;
        EXPECT_EQ(v[1], static_cast<T>((c.column + c.b - 0.5) * sy)) << c.u;
    }
}

// The pixel at index (0, 0) reaches half a size to either side of the origin: 3.0 gives -1.5 to
// 1.5, and 0.5 gives -0.25 to 0.25. The bounds are inclusive because offsets drawn as 0 or 1 land
// on the edge.
TYPED_TEST(PixelSamplerTest, SinglePixelCoversTheSquareAroundTheOrigin)
{
    using T = TypeParam;
    CountingGenerator g;
    PixelSampler<T, T> s;
    s.setRandomGenerator(g.generator);
    s.setPixelSize(pixelSize<T>(3.0, 0.5));
    s.setPixelMatrix(weightsOf<T>({{2.5}}));
    const Vertices<T> v = s.generateVertices(500);
    ASSERT_EQ(v.getNumVertices(), 500);
    for (int k = 0; k < 500; ++k) {
        EXPECT_GE(v[k][0], T(-1.5));
        EXPECT_LE(v[k][0], T(1.5));
        EXPECT_GE(v[k][1], T(-0.25));
        EXPECT_LE(v[k][1], T(0.25));
    }
}

TYPED_TEST(PixelSamplerTest, DrawsThreeRealsPerPointWithoutHardcore)
{
    using T = TypeParam;
    CountingGenerator g;
    PixelSampler<T, T> s;
    s.setRandomGenerator(g.generator);
    s.setPixelMatrix(weightsOf<T>({{1, 2}, {3, 4}}));
    // Generator and weights are in place here, so the count of 0 alone explains why nothing is
    // drawn. The counter keeps running, and the later 3 * 17 = 51 therefore belongs to the second
    // call.
    const Vertices<T> none = s.generateVertices(0);
    EXPECT_EQ(none.getNumVertices(), 0);
    EXPECT_EQ(g.draws, 0);
    const Vertices<T> v = s.generateVertices(17);
    EXPECT_EQ(v.getNumVertices(), 17);
    EXPECT_EQ(v[0].getSize(), 2);
    EXPECT_EQ(g.draws, 3 * 17);
}

TYPED_TEST(PixelSamplerTest, FollowsTheWeights)
{
    using T = TypeParam;
    auto g = seededGenerator(2024);
    PixelSampler<T, T> s;
    s.setRandomGenerator(*g);
    s.setPixelMatrix(weightsOf<T>({{1, 3}}));
    // The share of one column has a standard deviation of sqrt(0.75 * 0.25 / 20000), about 0.0031,
    // which is the basis of the tolerance 0.015.
    const int n = 20000;
    const Vertices<T> v = s.generateVertices(n);
    // With the default pixel size of 1, column 0 covers -0.5 to 0.5 in the second coordinate and
    // column 1 covers 0.5 to 1.5, so 0.5 separates them.
    int above = 0;
    for (int k = 0; k < n; ++k) above += v[k][1] > T(0.5) ? 1 : 0;
    // Column 1 holds three quarters of the weight; five standard deviations.
    EXPECT_NEAR(above / double(n), 0.75, 0.015);
}

TYPED_TEST(PixelSamplerTest, HardcoreDistanceKeepsAPointAtExactlyThatDistance)
{
    using T = TypeParam;
    // Point A at (0, 0), then point B at (0, 1), over two pixels of weight 1.
    const std::vector<double> reals = {0.25, 0.5, 0.5, 0.75, 0.5, 0.5};
    {
        // The total is 2, so u = 0.25 draws 0.5 and selects column 0, and u = 0.75 draws 1.5 and
        // selects column 1. Six reals for two points mean that B was accepted at its first try.
        CountingGenerator g(reals);
        PixelSampler<T, T> s;
        s.setRandomGenerator(g.generator);
        s.setPixelMatrix(weightsOf<T>({{1, 1}}));
        s.setHardcoreDistance(T(1));
        EXPECT_EQ(s.getHardcoreDistance(), T(1));
        const Vertices<T> v = s.generateVertices(2);
        EXPECT_EQ(g.draws, 6);
        EXPECT_EQ(v[1][0], T(0));
        EXPECT_EQ(v[1][1], T(1));
        EXPECT_TRUE(s.hardcoreConditionSatisfied(v));
    }
    {
        // At a larger distance no draw of the cycle fits: the bound ends the redraws.
        CountingGenerator g(reals);
        PixelSampler<T, T> s;
        s.setRandomGenerator(g.generator);
        s.setPixelMatrix(weightsOf<T>({{1, 1}}));
        // The repeated reals put a candidate on A or on B, at distance 0 or 1 from A, both short
        // of 1.5.
        s.setHardcoreDistance(T(1.5));
        expectError<MathError>([&] { s.generateVertices(2); },
                               "void PixelSampler<CoordType,PixelType>::generateVertices(Vertices<CoordType>&) const",
                               "No room left for a point at the hard-core distance");
        // Point A costs 3 reals, and the second point uses up maxAttempts tries of 3 reals each
        // before the error.
        EXPECT_EQ(g.draws, 3 + 3L * (PixelSampler<T, T>::maxAttempts));
    }
}

TYPED_TEST(PixelSamplerTest, HardcoreTests)
{
    using T = TypeParam;
    PixelSampler<T, T> s;
    const Vertices<T> v = pointsOf<T>({{0, 0}, {3, 4}, {3, 10}});
    const Vertices<T> one = pointsOf<T>({{7, 7}});
    // Without a distance everything holds.
    EXPECT_TRUE(s.hardcoreConditionSatisfied(pointsOf<T>({{1, 1}, {1, 1}})));
    s.setHardcoreDistance(T(5));
    EXPECT_TRUE(s.hardcoreConditionSatisfied(v, 0));
    EXPECT_TRUE(s.hardcoreConditionSatisfied(v, 1));
    EXPECT_TRUE(s.hardcoreConditionSatisfied(v, 2));
    EXPECT_TRUE(s.hardcoreConditionSatisfied(v));
    EXPECT_TRUE(s.hardcoreConditionSatisfied(one));
    s.setHardcoreDistance(T(5.5));
    // The indexed form compares a point with those before it. Point 0 passes although point 1 is 5
    // away, point 1 fails against point 0, and point 2 passes with distances of about 10.4 and 6.
    EXPECT_TRUE(s.hardcoreConditionSatisfied(v, 0));
    EXPECT_FALSE(s.hardcoreConditionSatisfied(v, 1));
    EXPECT_TRUE(s.hardcoreConditionSatisfied(v, 2));
    EXPECT_FALSE(s.hardcoreConditionSatisfied(v));
    // A large list takes the whole-list test through the grid.
    Vertices<T> lattice(2, 100, 0, 0);
    // Ten by ten points, 3 apart in the first coordinate and 4 in the second, make 3 the smallest
    // distance. A limit of 3 is met exactly, and 3.0001 just fails.
    for (int k = 0; k < 100; ++k) {
        lattice[k][0] = T(3 * (k % 10));
        lattice[k][1] = T(4 * (k / 10));
    }
    s.setHardcoreDistance(T(3));
    EXPECT_TRUE(s.hardcoreConditionSatisfied(lattice));
    s.setHardcoreDistance(T(3.0001));
    EXPECT_FALSE(s.hardcoreConditionSatisfied(lattice));
}

TYPED_TEST(PixelSamplerTest, WritesIntoTheGivenVector)
{
    using T = TypeParam;
    CountingGenerator g;
    PixelSampler<T, T> s;
    s.setRandomGenerator(g.generator);
    s.setPixelMatrix(weightsOf<T>({{1}}));
    Vector<T> v(2u);
    // Taken before the draw, this address shows that a vector of the right size keeps its storage.
    const T* storage = v.data();
    s.generateVertex(v);
    EXPECT_EQ(v.data(), storage);
    Vector<T> grown;
    s.generateVertex(grown);
    EXPECT_EQ(grown.getSize(), 2);
    // Three elements force a resize to two, which a view on foreign storage refuses.
    T elements[3] = {T(0), T(0), T(0)};
    Vector<T> shallow = Vector<T>::view(elements, 3);
    expectError<UsageError>([&] { s.generateVertex(shallow); }, "void Vector<T>::setSize(const int)",
                            "This is a shallow vector (cannot be resized)");
}

TYPED_TEST(PixelSamplerTest, RefusesUnusableWeightsAndMissingInputs)
{
    using T = TypeParam;
    const std::string where = "void PixelSampler<CoordType,PixelType>::setPixelMatrix(const PixelMatrix<PixelType>&)";
    const T nan = std::numeric_limits<T>::quiet_NaN();
    const T inf = std::numeric_limits<T>::infinity();
    // Both weights are finite and pass the test of single weights, but their sum exceeds the range
    // of T.
    PixelMatrix<T> huge(1, 2);
    huge[0][0] = huge[0][1] = std::numeric_limits<T>::max();
    struct Case
    {
        PixelMatrix<T> weights;
        const char* what;
    };
    const Case cases[] = {
        {PixelMatrix<T>(), "The weight matrix has no pixels"},
        {PixelMatrix<T>(3, 0), "The weight matrix has no pixels"},
        {weightsOf<T>({{1, -1}}), "A weight is negative or not finite"},
        {weightsOf<T>({{1, double(nan)}}), "A weight is negative or not finite"},
        {weightsOf<T>({{double(inf)}}), "A weight is negative or not finite"},
        {weightsOf<T>({{0, 0}, {0, 0}}), "The weights do not sum to a positive finite total"},
        {huge, "The weights do not sum to a positive finite total"},
    };
    for (const Case& c : cases) {
        PixelSampler<T, T> s;
        expectError<ValueError>([&] { s.setPixelMatrix(c.weights); }, where, c.what);
    }

    const std::string draw = "void PixelSampler<CoordType,PixelType>::generateVertex(Vector<CoordType>&) const";
    CountingGenerator g;
    PixelSampler<T, T> s;
    Vector<T> v(2u);
    // This sampler has weights and no generator, the next one a generator and no weights, so
    // either error has a single cause.
    s.setPixelMatrix(weightsOf<T>({{1}}));
    expectError<UsageError>([&] { s.generateVertex(v); }, draw, "No random generator is set");
    PixelSampler<T, T> empty;
    empty.setRandomGenerator(g.generator);
    expectError<UsageError>([&] { empty.generateVertices(1); }, draw, "No weights are set");
    // A refused matrix leaves the former tables.
    s.setRandomGenerator(g.generator);
    expectError<ValueError>([&] { s.setPixelMatrix(weightsOf<T>({{-1}})); }, where,
                            "A weight is negative or not finite");
    // The same generator served the sampler without weights, so a count of 3 also shows that its
    // failed call drew nothing.
    s.generateVertex(v);
    EXPECT_EQ(g.draws, 3);
    expectError<SizeError>([&] { s.setPixelSize(Vector<T>(3u)); },
                           "void PixelSampler<CoordType,PixelType>::setPixelSize(const Vector<CoordType>&)",
                           "The pixel size needs two elements");
}

}  // namespace

namespace {

// With u = 1 the weight drawn is 1, above the sole cumulative weight, so a search for the first
// entry not below it finds none. The single pixel must be chosen all the same, with both offsets
// 0.5 - 0.5 = 0.
TEST(PixelSamplerLongDouble, DrawRoundedAboveTheTotalStaysInTheTables)
{
    // The total 1 - 2^-60 becomes 1 in double: the weight drawn may exceed it.
    PixelMatrix<long double> w(1, 1);
    w[0][0] = 1.0L - std::ldexp(1.0L, -60);
    CountingGenerator g({1.0, 0.5, 0.5});
    PixelSampler<long double, long double> s;
    s.setRandomGenerator(g.generator);
    s.setPixelMatrix(w);
    Vector<long double> v(2u);
    s.generateVertex(v);
    EXPECT_EQ(v[0], 0.0L);
    EXPECT_EQ(v[1], 0.0L);
}

}  // namespace

}  // namespace pixelsampler_test
