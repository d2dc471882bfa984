/*
 * Measures how far an observed point pattern departs from simulated ones. A descriptor turns each
 * pattern into a cumulative curve; the first simulated set gives the average curve, and a
 * pattern's statistic is its largest signed difference from that average. The rank counts the
 * patterns of the second set whose statistic is below the observed one, and with n patterns the
 * index is 1 - rank / (n + 1). SpatialModelEvaluatorBase takes both sets from the caller, while
 * SpatialModelEvaluator draws them from a model, so it needs a model, a descriptor and a sample
 * count before eval().
 */
#include "analysis/spatialmodelevaluator.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "analysis/spatialdescriptorfunctionf.h"
#include "analysis/spatialdescriptorfunctiong.h"
#include "analysis/spatialdescriptorfunctionh.h"
#include "analysis/spatialmodelcompleterandomness.h"
#include "analysistesting.h"
#include "foundation/exception.h"
#include "geometry/shapeset.h"
#include "numerics/dataset.h"
#include "tests/common/errors.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace spatialmodelevaluator_test {

namespace {

template <class T>
class SpatialModelEvaluatorTest : public testing::Test
{
};
TYPED_TEST_SUITE(SpatialModelEvaluatorTest, AnalysisTypes);

// Two points at distance d: the H descriptor gives the single value d.
template <class T>
Vertices<T> pair(double d)
{
    return pointsOf<T>({{0, 0}, {d, 0}});
}

// Holds one two-point pattern per distance and clears the set on leaving the scope, even when a
// failed ASSERT returns early from the test.
template <class T>
struct OwnedSet
{
    ShapeSet<T> set;
    explicit OwnedSet(const std::vector<double>& distances)
    {
        for (double d : distances) set.addShape(new Vertices<T>(pair<T>(d)), false);
    }
    ~OwnedSet() { set.clear(); }
};

// The curve of a single distance steps from 0 to 1 at that distance, so the average over these
// rises by 1 / 99 at each whole number, which is each abscissa at the default precision of 1.
std::vector<double> oneToNinetyNine()
{
    std::vector<double> d;
    for (int i = 1; i <= 99; ++i) d.push_back(i);
    return d;
}

// With the average of the distances 1 ... 99 (A at abscissa i is i / 99), the
// statistic of a single distance s falls strictly as s grows: 1 - s / 99 up to 50,
// -(s - 1) / 99 beyond. The rank counts the simulated distances above the observed.
TYPED_TEST(SpatialModelEvaluatorTest, RankAndIndexOfHandBuiltSets)
{
    using T = TypeParam;
    const OwnedSet<T> set1(oneToNinetyNine());
    SpatialDescriptorFunctionH<T> h;
    SpatialModelEvaluatorBase<T, T> evaluator;
    EXPECT_EQ(evaluator.getPrecision(), T(1));
    struct Case
    {
        double observed;
        std::vector<double> simulated;
        int rank;
    };
    std::vector<Case> cases;
    // Every simulated statistic larger, then every one smaller.
    cases.push_back({99, std::vector<double>(99, 98), 0});
    // The observed 1 gives 98 / 99 and each simulated 2 gives 97 / 99, so all 99 count and the
    // index is 1 - 99 / 100 = 0.01.
    cases.push_back({1, std::vector<double>(99, 2), 99});
    // k of them smaller, ties with the observed statistic not counted.
    for (int k : {1, 17, 50, 98}) {
        std::vector<double> s(static_cast<std::size_t>(k), 60.0);
        // The 60s give -59 / 99, below the 49 / 99 of the observed 50, and are counted. The rest
        // are 40 for odd k, with the larger 59 / 99, or 50 for even k, which ties; neither adds to
        // the rank. So k = 17 gives an index of 0.83.
        s.resize(99, k % 2 ? 40.0 : 50.0);
        cases.push_back({50, s, k});
    }
    for (const Case& c : cases) {
        const OwnedSet<T> set2(c.simulated);
        float sdi = -1;
        int rank = -1;
        evaluator.eval(pair<T>(c.observed), h, set1.set, set2.set, sdi, rank, nullptr);
        EXPECT_EQ(rank, c.rank) << c.observed;
        EXPECT_EQ(sdi, static_cast<float>(1.0 - c.rank / 100.0)) << c.observed;
    }
}

TYPED_TEST(SpatialModelEvaluatorTest, OneAbscissaBelowThePrecision)
{
    using T = TypeParam;
    // The distances are all positive and under the step of 1, so the only abscissa is 0, where
    // each curve is still 0. The statistics tie, which leaves rank 0 and index 1.
    const OwnedSet<T> set1({0.5, 0.25, 0.75});
    const OwnedSet<T> set2({0.5, 0.125, 0.875, 0.3});
    SpatialDescriptorFunctionH<T> h;
    SpatialModelEvaluatorBase<T, T> evaluator;
    float sdi = -1;
    int rank = -1;
    DataSet curves;
    evaluator.eval(pair<T>(0.6), h, set1.set, set2.set, sdi, rank, &curves);
    EXPECT_EQ(rank, 0);
    EXPECT_EQ(sdi, 1.0f);
    EXPECT_EQ(curves.numRows(), 1);
    EXPECT_EQ(curves.getValue<T>("x", 0), T(0));
}

TYPED_TEST(SpatialModelEvaluatorTest, AbscissaeReachTheLargestDistance)
{
    using T = TypeParam;
    const OwnedSet<T> set1({3, 4});
    const OwnedSet<T> set2({2, 5});
    SpatialDescriptorFunctionH<T> h;
    SpatialModelEvaluatorBase<T, T> evaluator;
    evaluator.setPrecision(T(0.5));
    float sdi;
    int rank;
    DataSet curves;
    // Abscissae 0, 0.5, ..., 10: twenty-one of them.
    evaluator.eval(pair<T>(10.25), h, set1.set, set2.set, sdi, rank, &curves);
    ASSERT_EQ(curves.numRows(), 21);
    EXPECT_EQ(curves.getValue<T>("x", 20), T(10));
    EXPECT_EQ(curves.getValue<T>("observed", 19), T(0));
    // Row 7 is x = 3.5, between the distances 3 and 4 of set1, so half of the curves have stepped.
    // At x = 4 both have: a distance equal to the abscissa counts.
    EXPECT_EQ(curves.getValue<T>("average", 7), T(0.5));
    EXPECT_EQ(curves.getValue<T>("average", 8), T(1));
    // The observed distance lies beyond the last abscissa, so the walk never reaches
    // its step: its statistic is -1, as is that of the simulated 5, and the 2 gives 1.
    EXPECT_EQ(rank, 0);
    EXPECT_EQ(sdi, 1.0f);
    expectError<ValueError>([&] { evaluator.setPrecision(T(0)); },
                            "void SpatialModelEvaluatorBase<T,T>::setPrecision(const T&)",
                            "The precision must be positive and finite");
    // The rejected value is not stored; the earlier precision stays.
    EXPECT_EQ(evaluator.getPrecision(), T(0.5));
}

// The fraction of the sorted values not greater than x.
template <class T>
T fraction(const Vector<T>& values, T x)
{
    // Relies on ascending order, since it stops at the first value above x, and needs at least one
    // value because the size divides. Values 3 and 4 with x = 3.5 give 1 / 2.
    int k = 0;
    while (k < values.getSize() && values[k] <= x) ++k;
    return T(k) / T(values.getSize());
}

TYPED_TEST(SpatialModelEvaluatorTest, CurvesAgainstABruteForceAccount)
{
    using T = TypeParam;
    const Curve<T> square = curveOf<T>({{0, 0}, {20, 0}, {20, 20}, {0, 20}});
    // One generator feeds both sets and the observed pattern in turn, so they are different
    // stretches of one repeatable sequence.
    auto g = seededGenerator(5);
    SpatialModelCompleteRandomness<T, T> model;
    model.setBoundary(square);
    model.setRandomGenerator(*g);
    model.initialize();
    ShapeSet<T> set1 = model.drawSamples(99, 12);
    ShapeSet<T> set2 = model.drawSamples(99, 12);
    const Vertices<T> observed = model.drawSample(12);
    SpatialDescriptorFunctionG<T> gd;
    SpatialDescriptorFunctionH<T> hd;
    SpatialModelEvaluatorBase<T, T> evaluator;
    evaluator.addDescriptor(gd);
    evaluator.addDescriptor(hd);
    // Five entries here and none in ranks: eval() must resize both to the two descriptors.
    std::vector<float> sdis(5, 7.0f);
    std::vector<int> ranks;
    DataSet curves;
    evaluator.eval(observed, set1, set2, sdis, ranks, &curves);
    ASSERT_EQ(sdis.size(), 2u);
    ASSERT_EQ(ranks.size(), 2u);
    const std::vector<std::string> names = {"x", "observed", "average", "lower", "upper"};
    EXPECT_EQ(curves.variableNames(), names);

    // Descriptor by descriptor, the same rank and index; only G's curves.
    SpatialDescriptor<T>* descriptors[] = {&gd, &hd};
    for (int i = 0; i < 2; ++i) {
        float sdi;
        int rank;
        evaluator.eval(observed, *descriptors[i], set1, set2, sdi, rank, nullptr);
        EXPECT_EQ(rank, ranks[static_cast<std::size_t>(i)]);
        EXPECT_EQ(sdi, sdis[static_cast<std::size_t>(i)]);
    }

    Vector<T> v, cdf;
    gd.eval(observed, v, cdf);
    std::vector<Vector<T>> rows1, rows2;
    // The descriptor's values ascend, so the last is the largest. The abscissae must reach the
    // maximum over the observed pattern and both sets.
    T largest = v[v.getSize() - 1];
    for (int p = 0; p < 99; ++p) {
        Vector<T> a, b;
        gd.eval(*dynamic_cast<Vertices<T>*>(set1[p]), a, cdf);
        gd.eval(*dynamic_cast<Vertices<T>*>(set2[p]), b, cdf);
        largest = std::max({largest, a[a.getSize() - 1], b[b.getSize() - 1]});
        rows1.push_back(a);
        rows2.push_back(b);
    }
    // With precision 1 the last abscissa is the whole part of the largest value: 7.8 would give 0
    // to 7, eight rows.
    const int h = static_cast<int>(largest);
    ASSERT_EQ(curves.numRows(), h + 1);
    for (int i = 0; i <= h; ++i) {
        const T x = T(i);
        EXPECT_EQ(curves.getValue<T>("x", i), x);
        EXPECT_EQ(curves.getValue<T>("observed", i), fraction(v, x));
        T sum = T(0);
        std::vector<T> f;
        for (int p = 0; p < 99; ++p) {
            sum += fraction(rows1[static_cast<std::size_t>(p)], x);
            f.push_back(fraction(rows2[static_cast<std::size_t>(p)], x));
        }
        // Sorting anew at each abscissa makes the limits pointwise, so neither limit need follow a
        // single pattern. Two values are left below the lower limit and two above the upper.
        std::sort(f.begin(), f.end());
        EXPECT_EQ(curves.getValue<T>("average", i), sum / T(99));
        // The 3rd and the 97th of the 99 values.
        EXPECT_EQ(curves.getValue<T>("lower", i), f[2]) << i;
        EXPECT_EQ(curves.getValue<T>("upper", i), f[96]) << i;
    }
    set1.clear();
    set2.clear();
}

TYPED_TEST(SpatialModelEvaluatorTest, DrawsBothSetsOncePerCall)
{
    using T = TypeParam;
    const Curve<T> square = curveOf<T>({{0, 0}, {8, 0}, {8, 8}, {0, 8}});
    // Reals inside the unit interval: every attempt is accepted.
    CountingGenerator g({0.1, 0.35, 0.8, 0.6, 0.45, 0.9, 0.2});
    SpatialModelCompleteRandomness<T, T> model;
    model.setBoundary(square);
    model.setRandomGenerator(g.generator);
    model.initialize();
    SpatialDescriptorFunctionF<T> f;
    f.setEvaluationPositions(pointsOf<T>({{1, 1}, {4, 4}, {7, 2}}));
    SpatialDescriptorFunctionG<T> gd;
    SpatialDescriptorFunctionH<T> hd;
    SpatialModelEvaluator<T, T> evaluator;
    evaluator.setModel(model);
    evaluator.setNumMonteCarloSamples(5);
    EXPECT_EQ(evaluator.getNumMonteCarloSamples(), 5);
    evaluator.addDescriptor(gd);
    evaluator.addDescriptor(hd);
    // Replaces the two descriptors just added instead of joining them, so one remains; the two
    // calls after it bring the count to three.
    evaluator.setDescriptor(f);
    EXPECT_EQ(evaluator.numDescriptors(), 1);
    evaluator.addDescriptor(gd);
    evaluator.addDescriptor(hd);
    const Vertices<T> observed = pointsOf<T>({{1, 2}, {3, 3}, {6, 5}, {2, 7}});
    std::vector<float> sdis;
    std::vector<int> ranks;
    evaluator.eval(observed, sdis, ranks, nullptr);
    // Two sets of 5 patterns with 4 points of 2 coordinates make 80 draws. The three descriptors
    // share the sets; drawing anew for each would take 240.
    EXPECT_EQ(g.draws, 2 * 5 * 4 * 2);
    ASSERT_EQ(sdis.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_GE(ranks[i], 0);
        EXPECT_LE(ranks[i], 5);
        EXPECT_EQ(sdis[i], static_cast<float>(1.0 - ranks[i] / 6.0));
    }
    DataSet curves;
    const float first = evaluator.eval(observed, &curves);
    EXPECT_EQ(g.draws, 2 * 2 * 5 * 4 * 2);
    // The rank is at most 5, so the index is at least 1 - 5 / 6, above zero.
    EXPECT_GT(first, 0.0f);
    EXPECT_GT(curves.numRows(), 0);
}

TYPED_TEST(SpatialModelEvaluatorTest, MisuseRaises)
{
    using T = TypeParam;
    SpatialDescriptorFunctionH<T> h;
    SpatialModelEvaluatorBase<T, T> base;
    const OwnedSet<T> some({1, 2});
    const ShapeSet<T> none;
    float sdi;
    int rank;
    const std::string where = "void SpatialModelEvaluatorBase<T,T>::eval(const Vertices<T>&, SpatialDescriptor<T>&, "
                              "const ShapeSet<T>&, const ShapeSet<T>&, float&, int&, DataSet*) const";
    // Both sets are needed: set1 gives the average, and set2 the patterns to rank against.
    expectError<UsageError>([&] { base.eval(pair<T>(1), h, some.set, none, sdi, rank, nullptr); }, where,
                            "No simulated pattern");
    expectError<UsageError>([&] { base.eval(pair<T>(1), h, none, some.set, sdi, rank, nullptr); }, where,
                            "No simulated pattern");

    SpatialModelEvaluator<T, T> evaluator;
    std::vector<float> sdis;
    std::vector<int> ranks;
    // Neither a model nor a descriptor is set yet. This overload reports the model, the next one
    // the descriptor.
    expectError<UsageError>([&] { evaluator.eval(pair<T>(1), sdis, ranks, nullptr); },
                            "void SpatialModelEvaluator<T,T>::eval(const Vertices<T>&, std::vector<float>&, "
                            "std::vector<int>&, DataSet*)",
                            "No model is set");
    expectError<UsageError>([&] { evaluator.eval(pair<T>(1), nullptr); },
                            "float SpatialModelEvaluator<T,T>::eval(const Vertices<T>&, DataSet*)",
                            "No descriptor is set");
    const Curve<T> square = curveOf<T>({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    CountingGenerator g;
    SpatialModelCompleteRandomness<T, T> model;
    model.setBoundary(square);
    model.setRandomGenerator(g.generator);
    evaluator.setModel(model);
    // The sample count is left at its initial value, which yields empty sets; the error then comes
    // from the base's eval(), as the expected text shows.
    evaluator.setDescriptor(h);
    // Without simulated patterns the test refuses.
    expectError<UsageError>([&] { evaluator.eval(pair<T>(1), nullptr); }, where, "No simulated pattern");
    // A pattern without distances passes the descriptor's error on, the drawn
    // patterns deleted.
    evaluator.setNumMonteCarloSamples(3);
    // A single point has no pairs, so H is left with an empty vector of distances. The vector's
    // own error reaches the caller unchanged.
    expectError<SizeError>([&] { evaluator.eval(pointsOf<T>({{0.5, 0.5}}), nullptr); },
                           "bool Vector<T>::isIncreasing() const", "This vector is empty.");
}

}  // namespace

}  // namespace spatialmodelevaluator_test
