/*
 * Checks the empirical distribution functions built by CDFTools and the statistics derived from
 * them: averages and percentiles over several samples, deviations between two step functions, and
 * the rank of an observed deviation among simulated ones. Small helpers turn literal values into
 * vectors, matrices and lists of sample pointers, and results are compared element by element. The
 * comparison is exact, so expected thirds are written as quotients such as T(1) / T(3). The tests
 * run for float, double and long double. The last one walks a table of failing calls and checks
 * the kind, place and text of each error.
 */
#include "numerics/cdftools.h"

#include <cmath>
#include <functional>
#include <initializer_list>
#include <limits>
#include <string>
#include <typeinfo>
#include <vector>

#include <gtest/gtest.h>

#include "tests/common/vectors.h"

#include "foundation/exception.h"
#include "linalg/vorlamatrix.h"
#include "linalg/vorlavector.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace cdftools_test {

namespace {

// Each row of the literal is assigned to the matrix row with the same index, and vectorOf converts
// its long double values to T. The column count is passed separately and must match the length of
// every row.
template <class T>
Matrix<T> mat(std::initializer_list<std::initializer_list<long double>> rows, unsigned int columns)
{
    Matrix<T> m(static_cast<unsigned int>(rows.size()), columns);
    int i = 0;
    for (const auto& row : rows) m[i++] = vectorOf<T>(row);
    return m;
}

template <class T>
void expectVector(const Vector<T>& actual, const std::vector<T>& expected, const std::string& label = "")
{
    // The fatal check leaves this helper at once, so the loop never reads past the shorter of the
    // two. It does not end the calling test, which goes on with its next statement.
    ASSERT_EQ(actual.getSize(), static_cast<int>(expected.size())) << label;
    for (int i = 0; i < actual.getSize(); ++i)
        EXPECT_EQ(actual[i], expected[static_cast<std::size_t>(i)]) << label << " element " << i;
}

// A deviation record is a vector of exactly two elements: the position at which the deviation
// occurs, then its signed value.
template <class T>
void expectRecord(const Vector<T>& record, T position, T deviation, const std::string& label)
{
    expectVector<T>(record, {position, deviation}, label);
}

// The list holds pointers into samples and owns nothing. It is valid only while that vector lives
// and is not resized, which is why the tests keep their samples in named variables instead of
// passing a temporary.
template <class T>
std::vector<const Vector<T>*> listOf(const std::vector<Vector<T>>& samples)
{
    std::vector<const Vector<T>*> list;
    for (const Vector<T>& s : samples) list.push_back(&s);
    return list;
}

template <class T>
class CDFToolsTest : public testing::Test
{
protected:
    CDFTools<T> tools;
};

using RealTypes = testing::Types<float, double, long double>;
TYPED_TEST_SUITE(CDFToolsTest, RealTypes);

// Without abscissae, the value at index i gets (i + 1) / n, even when it repeats its neighbour:
// (1, 1, 2) gives 1/3, 2/3, 1. The step function itself would give 2/3 for both ones.
TYPED_TEST(CDFToolsTest, CdfOfSampleGivesEveryValueItsOwnStep)
{
    using T = TypeParam;
    expectVector<T>(this->tools.cdf(vectorOf<T>({1, 1, 2})), {T(1) / T(3), T(2) / T(3), T(1)}, "ties");
    expectVector<T>(this->tools.cdf(vectorOf<T>({1, 1})), {T(0.5), T(1)}, "equal pair");
    expectVector<T>(this->tools.cdf(vectorOf<T>({5})), {T(1)}, "one value");
}

// With abscissae, each entry is the share of sample values not greater than that abscissa, so a
// step already counts at its own position. The pass only moves forward: for the sample (2) and the
// abscissae (3, 1), the value 2 has been counted at 3 and stays counted at 1, which gives 1 there
// instead of 0.
TYPED_TEST(CDFToolsTest, CdfAtAbscissaeIsTheRightContinuousStepFunction)
{
    using T = TypeParam;
    const T third = T(1) / T(3);
    expectVector<T>(this->tools.cdf(vectorOf<T>({1, 2, 3}), vectorOf<T>({0, 1, 1.5, 3, 4})), {T(0), third, third, T(1), T(1)},
                    "distinct values");
    // An abscissa on a repeated value counts the whole run.
    expectVector<T>(this->tools.cdf(vectorOf<T>({1, 2, 2, 3}), vectorOf<T>({1.5, 2, 2.5, 2.99})),
                    {T(1) / T(4), T(3) / T(4), T(3) / T(4), T(3) / T(4)}, "run");
    // Abscissae out of order run through the same single pass.
    expectVector<T>(this->tools.cdf(vectorOf<T>({2}), vectorOf<T>({3, 1})), {T(1), T(1)}, "unordered abscissae");
    expectVector<T>(this->tools.cdf(vectorOf<T>({1, 2}), Vector<T>()), {}, "no abscissae");
}

TYPED_TEST(CDFToolsTest, AverageIsTheMeanOfTheSampleCdfs)
{
    using T = TypeParam;
    const Vector<T> x = vectorOf<T>({0, 1, 2});
    const std::vector<Vector<T>> one = {vectorOf<T>({1, 2})};
    expectVector<T>(this->tools.average(listOf(one), x), {T(0), T(0.5), T(1)}, "one sample");
    const std::vector<Vector<T>> two = {vectorOf<T>({1}), vectorOf<T>({2})};
    expectVector<T>(this->tools.average(listOf(two), x), {T(0), T(0.5), T(1)}, "two samples");
    expectVector<T>(this->tools.average(mat<T>({{1}, {2}}, 1), x), {T(0), T(0.5), T(1)}, "matrix rows");

    // Samples of different sizes: (1, 3) and (2) at (1, 2.5, 3) have CDFs (1/2, 1/2, 1) and (0, 1, 1).
    const std::vector<Vector<T>> mixed = {vectorOf<T>({1, 3}), vectorOf<T>({2})};
    expectVector<T>(this->tools.average(listOf(mixed), vectorOf<T>({1, 2.5, 3})), {T(0.25), T(0.75), T(1)}, "mixed sizes");

    const std::vector<const Vector<T>*> none;
    // The result keeps one entry per abscissa even without samples, and each entry is NaN because
    // there is nothing to average.
    const Vector<T> empty = this->tools.average(none, x);
    ASSERT_EQ(empty.getSize(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(std::isnan(empty[i]));
    EXPECT_EQ(this->tools.average(none, Vector<T>()).getSize(), 0);
}

// Without abscissae, the sorted values of all samples together take their place. The result holds
// averages only, in that order: for the rows (2, 4) and (1, 3), entry 0 belongs to the abscissa 1
// and is (0 + 1/2) / 2 = 1/4.
TYPED_TEST(CDFToolsTest, PooledAverageEvaluatesAtAllSampleValues)
{
    using T = TypeParam;
    // Pooled (1, 2, 3): (1, 3) gives (1/2, 1/2, 1), (2) gives (0, 1, 1).
    const std::vector<Vector<T>> mixed = {vectorOf<T>({1, 3}), vectorOf<T>({2})};
    expectVector<T>(this->tools.average(listOf(mixed)), {T(0.25), T(0.75), T(1)}, "list");
    // Pooled (1, 2, 3, 4): (2, 4) and (1, 3) give (0, 1/2, 1/2, 1) and (1/2, 1/2, 1, 1).
    expectVector<T>(this->tools.average(mat<T>({{2, 4}, {1, 3}}, 2)), {T(0.25), T(0.5), T(0.75), T(1)}, "matrix");
    EXPECT_EQ(this->tools.average(Matrix<T>()).getSize(), 0);
}

TYPED_TEST(CDFToolsTest, PercentilesTakeTheNearestRankOfEachAbscissa)
{
    using T = TypeParam;
    // At 2.5 the CDFs are 1, 1/2, 0, 1, 0 (sorted 0, 0, 1/2, 1, 1); at 5 they are 1, 1, 1, 1, 1/2.
    const std::vector<Vector<T>> samples = {vectorOf<T>({1, 2}), vectorOf<T>({1, 5}), vectorOf<T>({4, 5}), vectorOf<T>({0, 0.5}),
                                            vectorOf<T>({3, 6})};
    const Vector<T> x = vectorOf<T>({2.5, 5});
    // Indexes floor(4 p / 100 + 0.5): 0, 1, 2, 3, 4.
    Vector<float> percents(5);
    // 37.4 and 37.5 sit on either side of a rounding step: 4 * 0.374 + 0.5 = 1.996 gives index 1,
    // while 4 * 0.375 + 0.5 = 2 gives index 2. 62.5 lands exactly on 3 in the same way, and 100
    // gives floor(4.5) = 4, the last index.
    percents[0] = 0.0f;
    percents[1] = 37.4f;
    percents[2] = 37.5f;
    percents[3] = 62.5f;
    percents[4] = 100.0f;
    const std::vector<std::vector<T>> expected = {
        {T(0), T(0.5)}, {T(0), T(1)}, {T(0.5), T(1)}, {T(1), T(1)}, {T(1), T(1)}};
    const Matrix<T> fromList = this->tools.percentiles(listOf(samples), x, percents);
    const Matrix<T> fromMatrix =
        this->tools.percentiles(mat<T>({{1, 2}, {1, 5}, {4, 5}, {0, 0.5}, {3, 6}}, 2), x, percents);
    ASSERT_EQ(fromList.getSize1(), 5);
    ASSERT_EQ(fromMatrix.getSize1(), 5);
    for (int k = 0; k < 5; ++k) {
        expectVector<T>(fromList[k], expected[static_cast<std::size_t>(k)], "list row " + std::to_string(k));
        expectVector<T>(fromMatrix[k], expected[static_cast<std::size_t>(k)], "matrix row " + std::to_string(k));
    }
    // The inputs are left as they were.
    expectVector<T>(samples[1], {T(1), T(5)}, "sample");
}

TYPED_TEST(CDFToolsTest, EnvelopesOfNinetyNineSamples)
{
    using T = TypeParam;
    // Sample v is (v); at abscissa x exactly x of the 99 CDFs are 1. The 2.5 and 97.5
    // envelopes are the values at indexes 2 and 96 of the sorted 99.
    std::vector<Vector<T>> samples;
    for (int v = 1; v <= 99; ++v) samples.push_back(vectorOf<T>({static_cast<long double>(v)}));
    Vector<float> percents(2);
    percents[0] = 2.5f;
    percents[1] = 97.5f;
    // The abscissae surround the two changes. At 2 the sorted values hold 97 zeros, so index 96 is
    // still 0; at 3 they hold 96 zeros and index 96 is the first 1. At 96 there are 3 zeros, so
    // index 2 is 0; at 97 there are 2 and index 2 is 1.
    const Matrix<T> e = this->tools.percentiles(listOf(samples), vectorOf<T>({2, 3, 96, 97}), percents);
    ASSERT_EQ(e.getSize1(), 2);
    expectVector<T>(e[0], {T(0), T(0), T(0), T(1)}, "lower");
    expectVector<T>(e[1], {T(0), T(1), T(1), T(1)}, "upper");
}

TYPED_TEST(CDFToolsTest, PercentileEdgeCases)
{
    using T = TypeParam;
    const std::vector<Vector<T>> one = {vectorOf<T>({1, 2})};
    const Vector<T> x = vectorOf<T>({0, 1, 2});
    Vector<float> percents(3);
    percents[0] = 0.0f;
    percents[1] = 50.0f;
    percents[2] = 100.0f;
    // With a single sample the index is floor(0 * p / 100 + 0.5) = 0 for every percent, so each
    // row repeats the CDF of that sample.
    const Matrix<T> single = this->tools.percentiles(listOf(one), x, percents);
    ASSERT_EQ(single.getSize1(), 3);
    for (int k = 0; k < 3; ++k) expectVector<T>(single[k], {T(0), T(0.5), T(1)}, "one sample");

    const Matrix<T> noRows = this->tools.percentiles(listOf(one), x, Vector<float>());
    EXPECT_EQ(noRows.getSize1(), 0);
    // The number of rows follows the percents and the number of columns the abscissae, so missing
    // abscissae still leave three rows, each of width 0.
    const Matrix<T> noColumns = this->tools.percentiles(listOf(one), Vector<T>(), percents);
    EXPECT_EQ(noColumns.getSize1(), 3);
    EXPECT_EQ(noColumns.getSize2(), 0);
    // Without samples nothing is indexed when there is no abscissa or no percent.
    const std::vector<const Vector<T>*> none;
    EXPECT_EQ(this->tools.percentiles(none, x, Vector<float>()).getSize1(), 0);
    EXPECT_EQ(this->tools.percentiles(none, Vector<T>(), percents).getSize1(), 3);

    // Sorted values (0, 1) at 1.5: 50 gives index floor(0.5 + 0.5) = 1, 49 gives 0.
    const std::vector<Vector<T>> two = {vectorOf<T>({1}), vectorOf<T>({2})};
    expectVector<T>(this->tools.percentile(listOf(two), vectorOf<T>({1.5}), 50.0f), {T(1)}, "50");
    expectVector<T>(this->tools.percentile(listOf(two), vectorOf<T>({1.5}), 49.0f), {T(0)}, "49");
    expectVector<T>(this->tools.percentile(mat<T>({{1}, {2}}, 1), vectorOf<T>({1.5}), 50.0f), {T(1)}, "matrix 50");
    expectVector<T>(this->tools.percentile(listOf(two), Vector<T>(), 50.0f), {}, "no abscissae");

    // Pooled (1, 2): at 1 the sorted values are (0, 1), at 2 they are (1, 1).
    expectVector<T>(this->tools.percentile(listOf(two), 0.0f), {T(0), T(1)}, "pooled 0");
    expectVector<T>(this->tools.percentile(listOf(two), 50.0f), {T(1), T(1)}, "pooled 50");
    expectVector<T>(this->tools.percentile(mat<T>({{1}, {2}}, 1), 0.0f), {T(0), T(1)}, "pooled matrix 0");
}

// The walk goes through both abscissa vectors together and ends when either is used up. At each
// step it takes the smaller current abscissa, updates that function's value (0 before its first
// step) and measures first minus second. The recorded position is the mean of the two abscissae
// current at that moment: with (1, 2, 3) against (1.5), the first step compares 1 with 1.5 and
// records 1.25, and the second compares 2 with 1.5 and records 1.75.
TYPED_TEST(CDFToolsTest, StepFunctionDeviations)
{
    using T = TypeParam;
    Vector<T> largest(5), positive, negative(1);
    // The abscissa 3 is never visited: the second vector ends after two steps.
    this->tools.differences(vectorOf<T>({1, 2, 3}), vectorOf<T>({0.2, 0.5, 1}), vectorOf<T>({1.5}), vectorOf<T>({0.9}), largest,
                            positive, negative);
    expectRecord<T>(positive, T(1.25), T(0.2), "positive");
    expectRecord<T>(negative, T(1.75), T(0.2) - T(0.9), "negative");
    expectRecord<T>(largest, T(1.75), T(0.2) - T(0.9), "largest");

    // Deviations 1/4 then -1/4; the tie in magnitude goes to the positive record, and the
    // first abscissa 5 (where the deviation would reach 1/2) lies past the end of the walk.
    this->tools.differences(vectorOf<T>({1, 5}), vectorOf<T>({0.25, 1}), vectorOf<T>({2}), vectorOf<T>({0.5}), largest, positive,
                            negative);
    expectRecord<T>(positive, T(1.5), T(0.25), "tie positive");
    expectRecord<T>(negative, T(3.5), T(-0.25), "tie negative");
    expectRecord<T>(largest, T(1.5), T(0.25), "tie largest");

    // Equal abscissae advance both functions; a later equal extreme does not replace the first.
    this->tools.differences(vectorOf<T>({1, 2, 3}), vectorOf<T>({0.25, 0.25, 1}), vectorOf<T>({1, 2, 3}), vectorOf<T>({0.75, 0.75, 1}),
                            largest, positive, negative);
    // Records are reset by each call: positive held (1.5, 0.25) from the call above and comes back
    // as (0, 0), because no deviation exceeded 0.
    expectRecord<T>(positive, T(0), T(0), "no positive");
    expectRecord<T>(negative, T(1), T(-0.5), "first of equal extremes");
    expectRecord<T>(largest, T(1), T(-0.5), "negative largest");

    this->tools.differences(vectorOf<T>({1, 2}), vectorOf<T>({0.5, 0.5}), vectorOf<T>({3}), vectorOf<T>({0}), largest, positive,
                            negative);
    // The deviation is 1/2 at both steps. Only a strictly larger one replaces the record, so the
    // position stays (1 + 3) / 2 = 2 and does not become (2 + 3) / 2.
    expectRecord<T>(positive, T(2), T(0.5), "first of equal positive extremes");

    // Equal abscissae inside one vector are taken one at a time.
    this->tools.differences(vectorOf<T>({1, 1}), vectorOf<T>({0.25, 0.5}), vectorOf<T>({2}), vectorOf<T>({1}), largest, positive,
                            negative);
    expectRecord<T>(positive, T(1.5), T(0.5), "run");

    // A shallow record of the right size is written in place.
    T store[2] = {T(9), T(9)};
    Vector<T> view = Vector<T>::view(store, 2);
    this->tools.differences(vectorOf<T>({1}), vectorOf<T>({1}), vectorOf<T>({2}), vectorOf<T>({1}), view, positive, negative);
    EXPECT_EQ(store[0], T(1.5));
    EXPECT_EQ(store[1], T(1));
}

// This form takes two sorted samples and builds both CDFs itself. It moves past a whole run of
// equal values before measuring, unlike the form with given steps, which measures after each entry
// of a run.
TYPED_TEST(CDFToolsTest, TwoSampleDeviations)
{
    using T = TypeParam;
    Vector<T> largest, positive, negative;
    this->tools.differences(vectorOf<T>({1, 2}), vectorOf<T>({3, 4}), largest, positive, negative);
    expectRecord<T>(positive, T(2.5), T(1), "apart positive");
    expectRecord<T>(negative, T(0), T(0), "apart negative");
    expectRecord<T>(largest, T(2.5), T(1), "apart largest");

    this->tools.differences(vectorOf<T>({1, 2, 2}), vectorOf<T>({1, 2, 2}), largest, positive, negative);
    expectRecord<T>(positive, T(0), T(0), "equal positive");
    expectRecord<T>(negative, T(0), T(0), "equal negative");
    expectRecord<T>(largest, T(0), T(0), "equal largest");

    // Runs are passed whole: after the tie at 1 the CDFs are 2/3 and 1/2.
    this->tools.differences(vectorOf<T>({1, 1, 2}), vectorOf<T>({1, 3}), largest, positive, negative);
    expectRecord<T>(positive, T(2.5), T(1) - T(1) / T(2), "runs positive");
    expectRecord<T>(negative, T(0), T(0), "runs negative");

    // The second CDF jumps to 2/3 first; later the first leads by 1/3.
    this->tools.differences(vectorOf<T>({2, 3}), vectorOf<T>({1, 1, 4}), largest, positive, negative);
    // Against (1, 1, 4), the sample (2, 3) has no value yet when both ones are passed, so the
    // deviation is 0 - 2/3 at (2 + 1) / 2 = 1.5. It is written as a difference of quotients to
    // match exactly.
    const T most = T(0) / T(2) - T(2) / T(3);
    expectRecord<T>(positive, T(3.5), T(2) / T(2) - T(2) / T(3), "below positive");
    expectRecord<T>(negative, T(1.5), most, "below negative");
    expectRecord<T>(largest, T(1.5), most, "below largest");

    Vector<T> only;
    this->tools.differences(vectorOf<T>({2, 3}), vectorOf<T>({1, 1, 4}), only);
    expectRecord<T>(only, T(1.5), most, "largest only");
}

// The rank is the number of rows whose largest deviation from g is strictly smaller than that of
// the observed sample, with the sign taken into account. Row (2, 3) depends on the tie rule of the
// walk: its deviations from g are -1/4, 0 and 1/4, and the tie in magnitude goes to the positive
// one, so it counts as 1/4.
TYPED_TEST(CDFToolsTest, RankCountsSmallerSignedDeviations)
{
    using T = TypeParam;
    const Vector<T> x = vectorOf<T>({1, 2, 3, 4});
    const Vector<T> g = vectorOf<T>({0.25, 0.5, 0.75, 1});
    // Largest deviations from g: (1, 2) 1/2, (3, 4) -1/2, (1, 1) 3/4, (2, 3) 1/4.
    EXPECT_EQ(this->tools.rank(vectorOf<T>({1, 2}), mat<T>({{3, 4}, {1, 1}, {2, 3}, {1, 2}}, 2), x, g), 2);
    EXPECT_EQ(this->tools.rank(vectorOf<T>({1, 2}), mat<T>({{3, 4}, {2, 3}}, 2), x, g), 2);
    EXPECT_EQ(this->tools.rank(vectorOf<T>({1, 2}), mat<T>({{1, 2}, {1, 2}}, 2), x, g), 0);
    EXPECT_EQ(this->tools.rank(vectorOf<T>({1, 2}), Matrix<T>(), x, g), 0);
    // Signs count, not magnitudes: -1/2 lies below 1/4.
    EXPECT_EQ(this->tools.rank(vectorOf<T>({3, 4}), mat<T>({{2, 3}, {1, 1}}, 2), x, g), 0);
    // Rows may differ in size from the observed sample, whose deviation 3/4 ties with
    // that of (1, 1): a tie is not smaller.
    EXPECT_EQ(this->tools.rank(vectorOf<T>({1, 1, 1}), mat<T>({{3, 4}, {1, 1}}, 2), x, g), 1);
}

TYPED_TEST(CDFToolsTest, FailedOrderTestLeavesRecordsUntouched)
{
    using T = TypeParam;
    // The 7s serve as markers: both order checks must come before the records are reset or
    // resized, even when only the second input is out of order.
    Vector<T> largest = vectorOf<T>({7, 7}), positive = vectorOf<T>({7, 7}), negative = vectorOf<T>({7, 7});
    EXPECT_THROW(this->tools.differences(vectorOf<T>({1, 2}), vectorOf<T>({0.5, 1}), vectorOf<T>({2, 1}), vectorOf<T>({0.5, 1}), largest,
                                         positive, negative),
                 UsageError);
    EXPECT_THROW(this->tools.differences(vectorOf<T>({1, 2}), vectorOf<T>({2, 1}), largest, positive, negative), UsageError);
    expectRecord<T>(largest, T(7), T(7), "largest");
    expectRecord<T>(positive, T(7), T(7), "positive");
    expectRecord<T>(negative, T(7), T(7), "negative");
}

// One row of the failure table: a call and the error it must raise. The calls capture variables of
// the test by reference, so a row must not be used after that test returns.
struct Failure
{
    std::string name;
    std::function<void()> call;
    const std::type_info* kind;
    std::string where;
    std::string what;
};

TYPED_TEST(CDFToolsTest, FailuresRaiseTheirKindAndTexts)
{
    using T = TypeParam;
    const CDFTools<T> t;
    const std::string cdf1 = "Vector<T> CDFTools<T>::cdf(const Vector<T>&) const";
    const std::string cdf2 = "Vector<T> CDFTools<T>::cdf(const Vector<T>&, const Vector<T>&) const";
    const std::string unsorted = "The input vector is not sorted in increasing order";
    const std::string diff = "void CDFTools<T>::differences(...) const";
    const std::string nonIncreasing = "Non-increasing number sequence passed as cdf";
    // An empty input is reported by the order test of Vector, under its own signature, and not by
    // the CDFTools method that was called.
    const std::string order = "bool Vector<T>::isIncreasing() const";
    const std::string empty = "This vector is empty.";
    const T nan = std::numeric_limits<T>::quiet_NaN();

    const Vector<T> down = vectorOf<T>({3, 1});
    const Vector<T> up = vectorOf<T>({1, 3});
    const Vector<T> one = vectorOf<T>({1});
    const Vector<T> withNan = vectorOf<T>({1, 2});
    Vector<T> nanSample = withNan;
    // A NaN makes the order test fail, so it ends in the same error as a descending sequence.
    nanSample[1] = nan;
    const std::vector<const Vector<T>*> badList = {&up, &down};
    const std::vector<const Vector<T>*> none;
    const std::vector<const Vector<T>*> withNull = {&up, nullptr};
    Vector<float> fifty(1);
    fifty[0] = 50.0f;
    Vector<float> beyond(1);
    beyond[0] = 101.0f;
    const Matrix<T> sim = mat<T>({{1, 2}, {2, 1}}, 2);
    const std::string nullWhat = "Null pointer in the sample list";

    // The expected places show which method detects each problem. average, its matrix form and
    // percentiles leave the order check to cdf at abscissae; rank leaves samples to cdf and the
    // abscissae to differences, which is reached even with an empty matrix because the observed
    // sample is handled in any case. percentile with abscissae passes a null pointer on to
    // percentiles, while the pooled form finds it itself. Moving a check between methods therefore
    // changes these texts.
    const std::vector<Failure> table = {
        {"cdf unsorted", [&] { t.cdf(down); }, &typeid(UsageError), cdf1, unsorted},
        {"cdf empty", [&] { t.cdf(Vector<T>()); }, &typeid(SizeError), order, empty},
        {"cdf at abscissae unsorted", [&] { t.cdf(down, up); }, &typeid(UsageError), cdf2, unsorted},
        {"cdf at abscissae empty", [&] { t.cdf(Vector<T>(), up); }, &typeid(SizeError), order, empty},
        {"average unsorted sample", [&] { t.average(badList, up); }, &typeid(UsageError), cdf2, unsorted},
        {"average matrix unsorted row", [&] { t.average(sim, up); }, &typeid(UsageError), cdf2, unsorted},
        {"percentiles unsorted sample", [&] { t.percentiles(badList, up, fifty); }, &typeid(UsageError), cdf2,
         unsorted},
        {"percentiles without samples", [&] { t.percentiles(none, up, fifty); }, &typeid(SizeError), order, empty},
        {"percentile without samples", [&] { t.percentile(none, up, 50.0f); }, &typeid(SizeError), order, empty},
        {"percent beyond 100", [&] { t.percentiles(std::vector<const Vector<T>*>{&up}, up, beyond); },
         &typeid(RangeError), "T Vector::percentile(const float) const", "Percentage out of range"},
        {"steps first unsorted", [&] { Vector<T> a, b, c; t.differences(down, up, up, up, a, b, c); },
         &typeid(UsageError), diff, nonIncreasing},
        {"steps second unsorted", [&] { Vector<T> a, b, c; t.differences(up, up, down, up, a, b, c); },
         &typeid(UsageError), diff, nonIncreasing},
        {"steps first empty", [&] { Vector<T> a, b, c; t.differences(Vector<T>(), up, up, up, a, b, c); },
         &typeid(SizeError), order, empty},
        {"steps NaN abscissa", [&] { Vector<T> a, b, c; t.differences(up, up, nanSample, up, a, b, c); },
         &typeid(UsageError), diff, nonIncreasing},
        {"steps short values", [&] { Vector<T> a, b, c; t.differences(up, one, up, up, a, b, c); },
         &typeid(SizeError), diff, "Fewer values than abscissae"},
        {"two samples second unsorted", [&] { Vector<T> a; t.differences(up, down, a); }, &typeid(UsageError), diff,
         nonIncreasing},
        {"two samples NaN", [&] { Vector<T> a; t.differences(nanSample, up, a); }, &typeid(UsageError), diff,
         nonIncreasing},
        {"two samples empty", [&] { Vector<T> a; t.differences(up, Vector<T>(), a); }, &typeid(SizeError), order,
         empty},
        {"shallow record of another size",
         [&] {
             // A record needs two elements, so a view of three forces a resize, which a view
             // refuses.
             T store[3] = {};
             Vector<T> view = Vector<T>::view(store, 3);
             Vector<T> b, c;
             t.differences(up, up, view, b, c);
         },
         &typeid(UsageError), "void Vector<T>::setSize(const int)", "This is a shallow vector (cannot be resized)"},
        {"rank unsorted observed", [&] { t.rank(down, Matrix<T>(), up, up); }, &typeid(UsageError), cdf1, unsorted},
        {"rank unsorted row", [&] { t.rank(up, sim, up, up); }, &typeid(UsageError), cdf1, unsorted},
        {"rank unsorted abscissae", [&] { t.rank(up, Matrix<T>(), down, up); }, &typeid(UsageError), diff,
         nonIncreasing},
        {"average null sample", [&] { t.average(withNull, up); }, &typeid(UsageError),
         "Vector<T> CDFTools<T>::average(const std::vector<const Vector<T>*>&, const Vector<T>&) const", nullWhat},
        {"pooled average null sample", [&] { t.average(withNull); }, &typeid(UsageError),
         "Vector<T> CDFTools<T>::average(const std::vector<const Vector<T>*>&) const", nullWhat},
        {"percentiles null sample", [&] { t.percentile(withNull, up, 50.0f); }, &typeid(UsageError),
         "Matrix<T> CDFTools<T>::percentiles(const std::vector<const Vector<T>*>&, const Vector<T>&, "
         "const Vector<float>&) const",
         nullWhat},
        {"pooled percentile null sample", [&] { t.percentile(withNull, 50.0f); }, &typeid(UsageError),
         "Vector<T> CDFTools<T>::percentile(const std::vector<const Vector<T>*>&, const float) const", nullWhat},
    };
    for (const Failure& f : table) {
        try {
            f.call();
            ADD_FAILURE() << f.name << ": no error";
        } catch (const Exception& e) {
            // Applied to a reference, typeid gives the class that was thrown. The comparison is
            // exact: a class derived from the expected one would fail.
            EXPECT_TRUE(typeid(e) == *f.kind) << f.name << ": " << typeid(e).name();
            EXPECT_EQ(e.getWhere(), f.where) << f.name;
            EXPECT_EQ(e.getWhat(), f.what) << f.name;
        }
    }
}

}  // namespace

}  // namespace cdftools_test
