/*
 * Checks the mean, spread, median, percentiles and histograms of Vector<T>. Floating types are
 * compared with closed forms, integer and bool types with values worked out under their wrapping
 * and truncation, and random integer histograms with a slow direct count. The availability test is
 * driven by tables: a matrix gives the outcome for each operation and element type, and two maps
 * hold the where texts of the expected exceptions. Those tables must change together, because the
 * number of refusals met is compared with the size of one map.
 */
#include <cmath>
#include <climits>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "tests/common/errors.h"

#include "tests/common/vectors.h"

#include "foundation/exception.h"
#include "linalg/vorlatypes.h"
#include "linalg/vorlavector.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace vectorstatistics_test {

namespace {

Vectorui counts(std::initializer_list<unsigned int> values)
{
    return vectorOf<unsigned int>(values);
}

// ---------------------------------------------------------------------------
// Closed forms on the floating types

template <class T>
class VectorStatisticsFloating : public testing::Test
{
};

using FloatingTypes = testing::Types<float, double, long double>;
TYPED_TEST_SUITE(VectorStatisticsFloating, FloatingTypes);

// The tolerance is relative: eight epsilons of T times the expected size, about 9.5e-7 of the
// value for float. An expected 0 leaves no tolerance at all.
template <class T>
void expectClose(T actual, long double expected)
{
    const long double tolerance = 8 * std::numeric_limits<T>::epsilon() * std::fabs(expected);
    EXPECT_NEAR(static_cast<long double>(actual), expected, tolerance);
}

TYPED_TEST(VectorStatisticsFloating, SmallSample)
{
    using T = TypeParam;
    // The squared deviations from 2.5 are 2.25, 2.25, 0.25 and 0.25. Their sum is 5, and dividing
    // by n = 4, not n - 1, gives 1.25. These values are exact in binary, which allows EXPECT_EQ.
    const Vector<T> v = vectorOf<T>({4, 1, 3, 2});
    EXPECT_EQ(v.mean(), T(2.5));
    EXPECT_EQ(v.sse(), T(5));
    EXPECT_EQ(v.var(), T(1.25));
    expectClose(v.std(), std::sqrt(1.25L));
    // The flag selects the unbiased form: sqrt(sse) / sqrt(n (n - 1)) when true, sqrt(sse) / n
    // when false.
    expectClose(v.sem(true), std::sqrt(5.0L) / (2 * std::sqrt(3.0L)));
    expectClose(v.sem(false), std::sqrt(5.0L) / 4);
    EXPECT_EQ(v.median(), T(2.5));
    EXPECT_EQ(v.mad(), T(1));
    // A median depends on the sorted order, but the vector itself must keep the order it was
    // given.
    EXPECT_EQ(v, (vectorOf<T>({4, 1, 3, 2})));

    const Vector<T> one = vectorOf<T>({7});
    EXPECT_EQ(one.mean(), T(7));
    EXPECT_EQ(one.var(), T(0));
    EXPECT_EQ(one.sem(false), T(0));
    EXPECT_EQ(one.median(), T(7));
    EXPECT_EQ(one.mad(), T(0));
}

// For the integers 1 … n in descending order: mean (n+1)/2, population variance
// (n^2-1)/12, unbiased standard error sqrt((n+1)/12), biased sqrt((n^2-1)/(12 n)).
TYPED_TEST(VectorStatisticsFloating, ArithmeticSequences)
{
    using T = TypeParam;
    // One even and one odd length, so both ways of taking a median are covered. The descending
    // fill lets the end of the loop see whether a call has sorted the vector in place.
    for (int n : {100, 101}) {
        Vector<T> v(static_cast<unsigned int>(n));
        for (int i = 0; i < n; ++i) v[i] = static_cast<T>(n - i);
        const long double ln = n;
        EXPECT_EQ(v.mean(), static_cast<T>((ln + 1) / 2));
        expectClose(v.sse(), ln * (ln * ln - 1) / 12);
        expectClose(v.var(), (ln * ln - 1) / 12);
        expectClose(v.std(), std::sqrt((ln * ln - 1) / 12));
        expectClose(v.sem(true), std::sqrt((ln + 1) / 12));
        expectClose(v.sem(false), std::sqrt((ln * ln - 1) / (12 * ln)));
        EXPECT_EQ(v.median(), static_cast<T>((ln + 1) / 2));
        // Deviations from the median: 0, 1, 1, 2, 2, … (odd n) or 0.5, 0.5, 1.5, … (even n).
        EXPECT_EQ(v.mad(), T(25));
        EXPECT_EQ(v[0], static_cast<T>(n));
        EXPECT_EQ(v[n - 1], T(1));
    }
}

// Unlike min() and max(), which pass over a later NaN, the mean and what is built on it must turn
// into NaN.
TYPED_TEST(VectorStatisticsFloating, NotANumberIsCarried)
{
    using T = TypeParam;
    const T nan = std::numeric_limits<T>::quiet_NaN();
    Vector<T> v = vectorOf<T>({1, 2, 3});
    v[1] = nan;
    EXPECT_TRUE(std::isnan(v.mean()));
    EXPECT_TRUE(std::isnan(v.var()));
    EXPECT_TRUE(std::isnan(v.sem(true)));
}

// For an even count the median is the sum of the two middle values divided by 2 in the type's
// arithmetic. Integer results truncate toward zero: (2 + 3) / 2 is 2, and (-3 + 0) / 2 is -1, not
// -2.
TEST(VectorStatistics, MedianAndMedianAbsoluteDeviationOfMixedTypes)
{
    EXPECT_EQ((vectorOf<int>({3, 1, 2}).median()), 2);
    EXPECT_EQ((vectorOf<int>({4, 1, 3, 2}).median()), 2);
    EXPECT_EQ((vectorOf<int>({-3, 0}).median()), -1);
    EXPECT_EQ((vectorOf<int>({-3, 0, 5, -8}).median()), -1);
    EXPECT_EQ((vectorOf<int>({5}).median()), 5);
    // Sums of narrow types are formed in int, 32-bit sums wrap.
    EXPECT_EQ((vectorOf<char>({100, 120}).median()), char(110));
    EXPECT_EQ((vectorOf<unsigned short>({65535, 65533}).median()), 65534);
    EXPECT_EQ((vectorOf<int>({INT_MAX, INT_MAX}).median()), -1);
    EXPECT_EQ((vectorOf<unsigned int>({4294967295u, 1u}).median()), 0u);
    // Order of the type: char signed, unsigned char unsigned.
    EXPECT_EQ((vectorOf<char>({-1, 5, 3}).median()), char(3));
    EXPECT_EQ((vectorOf<unsigned char>({250, 252, 10}).median()), 250);
    EXPECT_EQ((vectorOf<short>({-300, 200, -100, 7}).median()), short(-46));

    // Median 3, deviations 2, 1, 0, 1 and 97: the middle one in sorted order is 1, however far out
    // the 100 lies.
    EXPECT_EQ((vectorOf<int>({1, 2, 3, 4, 100}).mad()), 1);
    EXPECT_EQ((vectorOf<char>({1, 2, 3, 4, 100}).mad()), char(1));
    EXPECT_EQ((vectorOf<double>({1, 2, 3, 4, 100}).mad()), 1.0);
    EXPECT_EQ((vectorOf<int>({1, 2, 3, 4}).mad()), 1);
    // Median 100; the deviation 200 wraps to -56 in char, so the sorted deviations are
    // -56, 0, 10, 20, 100.
    EXPECT_EQ((vectorOf<char>({-100, 0, 100, 110, 120}).mad()), char(10));

    const Vector<int> v = vectorOf<int>({3, 1, 2});
    EXPECT_EQ(v.median(), 2);
    EXPECT_EQ(v, (vectorOf<int>({3, 1, 2})));

    // The last element lies outside the view. Including it would give (7 + 8) / 2 = 7, and sorting
    // in place would move the 9 in the caller's array.
    int memory[] = {9, 7, 8, 1};
    const Vector<int> view = Vector<int>::view(memory, 3);
    EXPECT_EQ(view.median(), 8);
    EXPECT_EQ(memory[0], 9);
}

// The expected values follow from bool arithmetic: a sum saturates at true, and a division
// truncates, so that 1 / 2 is false.
TEST(VectorStatistics, BooleanStatistics)
{
    EXPECT_TRUE((vectorOf<bool>({true}).mean()));
    EXPECT_FALSE((vectorOf<bool>({true, true}).mean()));
    EXPECT_FALSE((vectorOf<bool>({false}).mean()));
    EXPECT_TRUE((vectorOf<bool>({true, false}).sse()));
    EXPECT_FALSE((vectorOf<bool>({false, false}).sse()));
    // The sse is 0 for the single value and 1 for the other two vectors, where 1 / 2 and 1 / 3
    // truncate to 0, so the variance is false throughout.
    for (const Vector<bool>& v : {vectorOf<bool>({true}), vectorOf<bool>({true, false}), vectorOf<bool>({true, true, false})}) {
        EXPECT_FALSE(v.var());
        EXPECT_FALSE(v.std());
        EXPECT_FALSE(v.mad());
        EXPECT_EQ(v.sem(false), v.sse());
    }
    EXPECT_TRUE((vectorOf<bool>({true, false}).sem(true)));
    // The mean of {true, true} is false, so both deviations are true.
    EXPECT_TRUE((vectorOf<bool>({true, true}).sem(true)));
    EXPECT_FALSE((vectorOf<bool>({false, false}).sem(true)));
    EXPECT_TRUE((vectorOf<bool>({true, true, false}).median()));
    EXPECT_FALSE((vectorOf<bool>({true, false}).median()));
    EXPECT_FALSE((vectorOf<bool>({true, false, false, true}).median()));
    // The middle pair is summed in int here, so true and true give 2 / 2 = 1, unlike in the mean.
    EXPECT_TRUE((vectorOf<bool>({true, false, true, true}).median()));
}

// Some where texts name another method than the one called, which fixes the call path: std() fails
// inside var(), mad() inside median(), and percentile() inside isIncreasing().
TEST(VectorStatistics, EmptyAndSingleValueErrors)
{
    const Vector<double> empty;
    const std::string isEmpty = "This vector is empty.";
    expectError<SizeError>([&] { empty.mean(); }, "T Vector<T>::mean() const", isEmpty);
    expectError<SizeError>([&] { empty.median(); }, "T Vector<T>::median() const", isEmpty);
    expectError<SizeError>([&] { empty.sse(); }, "T Vector<T>::sse() const", isEmpty);
    expectError<SizeError>([&] { empty.var(); }, "T Vector<T>::var() const", isEmpty);
    expectError<SizeError>([&] { empty.std(); }, "T Vector<T>::var() const", isEmpty);
    expectError<SizeError>([&] { empty.sem(true); }, "T Vector<T>::sem(const bool) const", isEmpty);
    expectError<SizeError>([&] { empty.sem(false); }, "T Vector<T>::sem(const bool) const", isEmpty);
    expectError<SizeError>([&] { empty.mad(); }, "T Vector<T>::median() const", isEmpty);
    expectError<SizeError>([&] { empty.percentile(50); }, "bool Vector<T>::isIncreasing() const", isEmpty);

    Vector<float> negative;
    negative.setSize(-2);
    expectError<SizeError>([&] { negative.mean(); }, "T Vector<T>::mean() const", isEmpty);
    expectError<SizeError>([&] { negative.median(); }, "T Vector<T>::median() const", isEmpty);

    const std::string single = "This vector contains a single value.";
    expectError<SizeError>([] { vectorOf<float>({3}).sem(true); }, "T Vector<T>::sem(const bool) const", single);
    expectError<SizeError>([] { vectorOf<bool>({true}).sem(true); }, "T Vector<T>::sem(const bool) const", single);
    // char makes its own checks before it reaches the refusal of its mean.
    expectError<SizeError>([] { vectorOf<char>({3}).sem(true); }, "T Vector<T>::sem(const bool) const", single);
    // With the flag false a single value passes the size checks, so the call gets as far as the
    // mean, which char refuses.
    expectError<TypeError>([] { vectorOf<char>({3}).sem(false); }, "char Vector<char>::mean()",
                           "Method not available for type 'char'");
}

// ---------------------------------------------------------------------------
// Percentiles

template <class T>
class VectorPercentile : public testing::Test
{
};

using ElementTypes = VorlaElementTypes;
TYPED_TEST_SUITE(VectorPercentile, ElementTypes);

// The rank is p / 100 * (n - 1), rounded with halves going up. For five values 12.5 gives 0.5 and
// so index 1, while 12.4 gives 0.496 and index 0.
TYPED_TEST(VectorPercentile, NearestRankOfASortedVector)
{
    using T = TypeParam;
    const char* where = "T Vector::percentile(const float) const";
    // bool cannot hold five distinct values, so it gets three elements: 74.9 gives rank 1.498,
    // index 1, and 75 gives 1.5, index 2.
    if constexpr (vorla::isBool<T>) {
        const Vector<T> v = vectorOf<T>({false, false, true});
        EXPECT_FALSE(v.percentile(0));
        EXPECT_FALSE(v.percentile(74.9f));
        EXPECT_TRUE(v.percentile(75));
        EXPECT_TRUE(v.percentile(100));
        expectError<UsageError>([] { vectorOf<T>({true, false}).percentile(50); }, where,
                                "This vector is not sorted in increasing order");
    } else {
        const Vector<T> v = vectorOf<T>({10, 20, 30, 40, 50});
        const std::vector<std::pair<float, int>> cases = {{0, 10},    {25, 20}, {12.5f, 20}, {12.4f, 10},
                                                          {37.5f, 30}, {49, 30}, {50, 30},    {87.5f, 50},
                                                          {100, 50}};
        for (const auto& [p, expected] : cases) EXPECT_EQ(v.percentile(p), T(expected)) << p;
        EXPECT_EQ((vectorOf<T>({1, 1, 2}).percentile(50)), T(1));
        EXPECT_EQ((vectorOf<T>({7}).percentile(100)), T(7));
        expectError<UsageError>([] { vectorOf<T>({2, 1}).percentile(50); }, where,
                                "This vector is not sorted in increasing order");
        // The order test comes first.
        expectError<UsageError>([] { vectorOf<T>({2, 1}).percentile(-1); }, where,
                                "This vector is not sorted in increasing order");
        // -1e-6 would round to index 0, and NaN fails every ordered comparison, so the range check
        // must be written to refuse both.
        for (float p : {-1.0f, -1e-6f, 100.001f, std::numeric_limits<float>::infinity(),
                        std::numeric_limits<float>::quiet_NaN()})
            expectError<RangeError>([&] { v.percentile(p); }, where, "Percentage out of range");
    }
    expectError<SizeError>([] { Vector<T>().percentile(50); }, "bool Vector<T>::isIncreasing() const",
                           "This vector is empty.");
}

// ---------------------------------------------------------------------------
// Histograms

template <class T>
class VectorHistogram : public testing::Test
{
};

TYPED_TEST_SUITE(VectorHistogram, ElementTypes);

// The arguments are the first edge, the bin width and the number of bins, with an optional mask of
// the same length. Zero bins are accepted only when no element has to be counted; a negative
// number is refused in either case.
TYPED_TEST(VectorHistogram, CountsAndBinCounts)
{
    using T = TypeParam;
    const char* where = "Vectorui Vector<T>::histogram(...)";
    const Vector<T> empty;
    const Vector<T> v = vectorOf<T>({1, 0, 1, 1});

    const Vectorui one = v.histogram(T(0), T(1), 1);
    EXPECT_EQ(one, counts({4}));
    EXPECT_FALSE(one.isShallow());
    EXPECT_EQ(empty.histogram(T(0), T(1), 3), counts({0, 0, 0}));
    const Vectorui none = empty.histogram(T(0), T(1), 0);
    EXPECT_EQ(none.getSize(), 0);
    EXPECT_EQ(none.data(), nullptr);
    EXPECT_EQ(v.histogram(T(0), T(1), 2), counts({1, 3}));

    expectError<SizeError>([&] { v.histogram(T(0), T(1), 0); }, where, "Invalid number of bins");
    expectError<SizeError>([&] { v.histogram(T(0), T(1), -1); }, where, "Invalid number of bins");
    expectError<SizeError>([&] { empty.histogram(T(0), T(1), -1); }, where, "Invalid number of bins");

    // A nonzero mask element selects. The third value, a 1, drops out, so the second bin falls
    // from 3 to 2.
    const Vector<T> mask = vectorOf<T>({1, 1, 0, 1});
    EXPECT_EQ(v.histogram(T(0), T(1), 2, mask), counts({1, 2}));
    EXPECT_EQ(v.histogram(T(0), T(1), 1, mask), counts({3}));
    const Vector<T> nothing = vectorOf<T>({0, 0, 0, 0});
    EXPECT_EQ(v.histogram(T(0), T(1), 2, nothing), counts({0, 0}));
    EXPECT_EQ(v.histogram(T(0), T(1), 0, nothing).getSize(), 0);
    EXPECT_EQ(empty.histogram(T(0), T(1), 0, empty).getSize(), 0);
    expectError<SizeError>([&] { v.histogram(T(0), T(1), 0, mask); }, where, "Invalid number of bins");
    expectError<SizeError>([&] { v.histogram(T(0), T(1), -1, nothing); }, where, "Invalid number of bins");
    expectError<SizeError>([&] { v.histogram(T(0), T(1), 2, vectorOf<T>({1, 1, 1})); }, where,
                           "Incompatible mask size");
    // Both the mask size and the bin count are wrong; the mask is reported, so its check comes
    // first.
    expectError<SizeError>([&] { v.histogram(T(0), T(1), 0, empty); }, where, "Incompatible mask size");

    if constexpr (!vorla::isBool<T>) {
        // Clamping into the outer bins, searched over a number of bins that is no power of two.
        const Vector<T> w = vectorOf<T>({0, 2, 3, 4, 5, 9, 12, 13, 20, 24, 25, 100, 1});
        // The edges are 3, 6, 9, 12, 15, 18 and 21. The values 0, 1 and 2 lie below and join 3, 4
        // and 5 in bin 0; 24, 25 and 100 join the last bin.
        EXPECT_EQ(w.histogram(T(3), T(3), 7), counts({6, 0, 1, 2, 0, 1, 3}));
        EXPECT_EQ(w.histogram(T(3), T(3), 7, w), counts({5, 0, 1, 2, 0, 1, 3}));
    }
}

TEST(VectorHistogramValues, FloatingEdgesAndNotANumber)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Vector<float> v = vectorOf<float>({-5.0f, 0.0f, 0.5f, 1.0f, 2.5f, 9.0f, nan});
    // The edges are 0, 1 and 2. -5 is clamped into the first bin, 9 goes into the last, and the
    // NaN is counted in the last bin as well.
    EXPECT_EQ(v.histogram(0.0f, 1.0f, 3), counts({3, 1, 3}));
    // -0 does not select, NaN does.
    const Vector<float> mask = vectorOf<float>({1.0f, 0.0f, -0.0f, nan, 1.0f, 0.0f, 1.0f});
    EXPECT_EQ(v.histogram(0.0f, 1.0f, 3, mask), counts({1, 1, 2}));
    EXPECT_EQ(v.histogram(0.0f, 1.0f, 3, vectorOf<float>({0, 0, 0, 0, 0, 0, 0})), counts({0, 0, 0}));

    Vector<double> d(1000);
    for (int i = 0; i < 1000; ++i) d[i] = i * 0.1;
    // The first edge lies half a step below 0, so each edge falls midway between two samples and
    // the rounding of i * 0.1 cannot change a bin. Bin 1 spans 9.95 to 19.95 and takes i = 100 to
    // 199.
    const Vectorui h = d.histogram(-0.05, 10.0, 10);
    unsigned int total = 0;
    for (int k = 0; k < 10; ++k) total += h[k];
    EXPECT_EQ(total, 1000u);
    EXPECT_EQ(h[1], 100u);
    EXPECT_EQ(h[9], 100u);
}

TEST(VectorHistogramValues, IntegerAndBooleanEdges)
{
    // A negative mask value selects like any other nonzero one, so 5 and 7 are counted.
    EXPECT_EQ((vectorOf<int>({5, 6, 7}).histogram(5, 1, 3, vectorOf<int>({1, 0, -2}))), counts({1, 0, 1}));
    EXPECT_EQ((vectorOf<int>({-10, 0, 4, 5, 9, 10, 100}).histogram(0, 5, 2)), counts({3, 4}));
    EXPECT_EQ((vectorOf<bool>({true, false, true, true}).histogram(false, true, 2)), counts({1, 3}));
    EXPECT_EQ((vectorOf<bool>({true, false, true}).histogram(false, true, 2, vectorOf<bool>({true, true, false}))),
              counts({1, 1}));
    // Edges wrap in the element type: 250 + 10 is 4 as unsigned char.
    EXPECT_EQ((vectorOf<unsigned char>({251, 3}).histogram(250, 10, 2)), counts({1, 1}));
    // Comparison in the element's own order: -1 lies below the edge 5 as char.
    EXPECT_EQ((vectorOf<char>({-1, 7}).histogram(0, 5, 2)), counts({1, 1}));
    EXPECT_EQ((vectorOf<unsigned int>({4294967295u, 7u}).histogram(0u, 5u, 2)), counts({0, 2}));
}

// With edges min + k width that rise without wrapping, the bin of every integer
// element is the last bin whose edge is not above it, else bin 0: checked against
// that definition for narrow and wide bins, low and high first edges, and values on
// both sides of the range.
template <class T>
void expectBinsByDefinition()
{
    // The fixed seed makes a failure repeatable. The edges are computed in long long, where they
    // do not wrap for the element types tested.
    std::mt19937 random(3);
    const long long low = std::numeric_limits<T>::min(), high = std::numeric_limits<T>::max();
    std::uniform_int_distribution<long long> any(low, high);
    int checked = 0;
    for (int round = 0; round < 300; ++round) {
        const long long range = high - low;
        // Between 1 and 300 bins, fewer for the 8-bit types: their range of 255 allows at most 31.
        const int bins = 1 + static_cast<int>(random() % std::min(300ll, range / 8));
        const long long min = round % 5 == 0 ? any(random) : low + static_cast<long long>(random()) % (range / 4);
        // The usual width keeps (bins - 1) * width within half the range, which fits whenever min
        // lies in the lowest quarter. Every seventh round draws from the whole range and may be
        // negative or too wide.
        const long long width = round % 7 == 0 ? any(random) : 1 + static_cast<long long>(random()) % (range / (2 * bins));
        // Drops rounds whose width is not positive or whose last edge passes the type's maximum,
        // because the definition needs rising edges that do not wrap.
        if (width <= 0 || min + (bins - 1) * width > high) continue;
        // Samples reach 100 beyond both ends of the binned range, clamped to the type's limits so
        // that the cast to T below loses nothing.
        std::uniform_int_distribution<long long> near(std::max(low, min - 100), std::min(high, min + bins * width + 100));
        Vector<T> v(500);
        for (int i = 0; i < v.getSize(); ++i) v[i] = static_cast<T>(i % 7 == 0 ? any(random) : near(random));
        Vectorui expected(static_cast<unsigned int>(bins));
        expected.setZeros();
        for (int i = 0; i < v.getSize(); ++i) {
            // Walks down from the last bin to the first edge that is not above the value, stopping
            // at bin 0, which thus also takes what lies below min.
            int bin = bins - 1;
            while (bin > 0 && min + bin * width > static_cast<long long>(v[i])) --bin;
            ++expected[bin];
        }
        EXPECT_EQ(v.histogram(static_cast<T>(min), static_cast<T>(width), bins), expected) << round;
        ++checked;
    }
    // Keeps the test from passing with hardly any round compared. Only rounds divisible by 5 or 7
    // can be dropped, 94 of 300, so at least 206 remain.
    EXPECT_GT(checked, 100);
}

TEST(VectorHistogramValues, IntegerBinsFollowTheirEdges)
{
    expectBinsByDefinition<char>();
    expectBinsByDefinition<unsigned char>();
    expectBinsByDefinition<short>();
    expectBinsByDefinition<unsigned short>();
    expectBinsByDefinition<int>();
    expectBinsByDefinition<unsigned int>();
}

// ---------------------------------------------------------------------------
// Availability by element type

enum Cell { yes, refused, meansRefusal };

// Operations with the same pattern of outcomes share a row. A cell says yes for a result, refused
// for a TypeError raised even on an empty vector, and meansRefusal for one that appears only when
// a non-empty vector reaches mean().
struct AvailabilityRow {
    std::vector<std::string> operations;
    // bool, char, unsigned char, short, unsigned short, int, unsigned int, floating types
    Cell cells[8];
};

// The cells are indexed by the column number passed to checkAvailability, so their order must
// match the calls in ByElementType. The three floating types share column 7.
const std::vector<AvailabilityRow> availability = {
    {{"mean"}, {yes, refused, refused, refused, refused, refused, refused, yes}},
    {{"sse", "var", "std", "sem"}, {yes, meansRefusal, refused, refused, refused, refused, refused, yes}},
    {{"mad"}, {yes, yes, refused, refused, refused, yes, refused, yes}},
    {{"median", "percentile", "histogram", "masked histogram"}, {yes, yes, yes, yes, yes, yes, yes, yes}},
};

// Holds one entry per refused cell, and the type part of the key must equal the text of
// vorlaTypeName. The entry for the mean of char also serves the meansRefusal cells. The mean texts
// carry no const, unlike the others.
const std::map<std::pair<std::string, std::string>, std::string> refusalWhere = {
    {{"mean", "char"}, "char Vector<char>::mean()"},
    {{"mean", "unsigned char"}, "unsigned char Vector<unsigned char>::mean()"},
    {{"mean", "short"}, "short Vector<short>::mean()"},
    {{"mean", "unsigned short"}, "unsigned short Vector<unsigned short>::mean()"},
    {{"mean", "int"}, "int Vector<int>::mean()"},
    {{"mean", "unsigned int"}, "unsigned int Vector<unsigned int>::mean()"},
    {{"sse", "unsigned char"}, "unsigned char Vector<unsigned char>::sse() const"},
    {{"sse", "short"}, "short Vector<short>::sse() const"},
    {{"sse", "unsigned short"}, "unsigned short Vector<unsigned short>::sse() const"},
    {{"sse", "int"}, "int Vector<int>::sse() const"},
    {{"sse", "unsigned int"}, "unsigned int Vector<unsigned int>::sse() const"},
    {{"var", "unsigned char"}, "unsigned char Vector<unsigned char>::var() const"},
    {{"var", "short"}, "short Vector<short>::var() const"},
    {{"var", "unsigned short"}, "unsigned short Vector<unsigned short>::var() const"},
    {{"var", "int"}, "int Vector<int>::var() const"},
    {{"var", "unsigned int"}, "unsigned int Vector<unsigned int>::var() const"},
    {{"std", "unsigned char"}, "unsigned char Vector<unsigned char>::std() const"},
    {{"std", "short"}, "short Vector<short>::std() const"},
    {{"std", "unsigned short"}, "unsigned short Vector<unsigned short>::std() const"},
    {{"std", "int"}, "int Vector<int>::std() const"},
    {{"std", "unsigned int"}, "unsigned int Vector<unsigned int>::std() const"},
    {{"mad", "unsigned char"}, "unsigned char Vector<unsigned char>::mad() const"},
    {{"mad", "short"}, "short Vector<short>::mad() const"},
    {{"mad", "unsigned short"}, "unsigned short Vector<unsigned short>::mad() const"},
    {{"mad", "unsigned int"}, "unsigned int Vector<unsigned int>::mad() const"},
    {{"sem", "unsigned char"}, "unsigned char Vector<unsigned char>::sem(const bool) const"},
    {{"sem", "short"}, "short Vector<short>::sem(const bool) const"},
    {{"sem", "unsigned short"}, "unsigned short Vector<unsigned short>::sem(const bool) const"},
    {{"sem", "int"}, "int Vector<int>::sem(const bool) const"},
    {{"sem", "unsigned int"}, "unsigned int Vector<unsigned int>::sem(const bool) const"},
};

// Where text of the SizeError of an empty vector; none for the histograms.
const std::map<std::string, std::string> emptyWhere = {
    {"mean", "T Vector<T>::mean() const"},
    {"sse", "T Vector<T>::sse() const"},
    {"var", "T Vector<T>::var() const"},
    {"std", "T Vector<T>::var() const"},
    {"sem", "T Vector<T>::sem(const bool) const"},
    {"mad", "T Vector<T>::median() const"},
    {"median", "T Vector<T>::median() const"},
    {"percentile", "bool Vector<T>::isIncreasing() const"},
};

// Results are dropped, since only the exceptions matter. A name without a branch fails the test
// instead of passing silently. The masked histogram uses v as its own mask, so the sizes agree for
// an empty vector too.
template <class T>
void call(const std::string& operation, const Vector<T>& v)
{
    if (operation == "mean") v.mean();
    else if (operation == "sse") v.sse();
    else if (operation == "var") v.var();
    else if (operation == "std") v.std();
    else if (operation == "sem") v.sem(false);
    else if (operation == "mad") v.mad();
    else if (operation == "median") v.median();
    else if (operation == "percentile") v.percentile(50);
    else if (operation == "histogram") v.histogram(T(0), T(1), 2);
    else if (operation == "masked histogram") v.histogram(T(0), T(1), 2, v);
    else ADD_FAILURE() << "unknown operation " << operation;
}

// Checks every operation for one element type; returns the number of refusals.
template <class T>
int checkAvailability(int column)
{
    const std::string type = vorlaTypeName<T>();
    const std::string refusal = "Method not available for type '" + type + "'";
    const Vector<T> empty;
    // Two values in increasing order, so that neither the order test of percentile() nor a size
    // check gets in the way.
    const Vector<T> sample = vectorOf<T>({0, 1});
    int checked = 0;
    for (const AvailabilityRow& row : availability) {
        for (const std::string& op : row.operations) {
            SCOPED_TRACE(op + " of " + type);
            const Cell cell = row.cells[column];
            if (cell == refused) {
                const auto found = refusalWhere.find({op, type});
                if (found == refusalWhere.end()) {
                    ADD_FAILURE() << "no where text for the refusal";
                    continue;
                }
                ++checked;
                // The empty vector must get the TypeError too, which shows that the refusal comes
                // before the size check.
                expectError<TypeError>([&] { call(op, empty); }, found->second, refusal);
                expectError<TypeError>([&] { call(op, sample); }, found->second, refusal);
                continue;
            }
            const auto own = emptyWhere.find(op);
            // Only the histograms have no entry: an empty vector gives them zero counts, not an
            // error.
            if (own == emptyWhere.end())
                EXPECT_NO_THROW(call(op, empty));
            else
                expectError<SizeError>([&] { call(op, empty); }, own->second, "This vector is empty.");
            if (cell == meansRefusal)
                expectError<TypeError>([&] { call(op, sample); }, refusalWhere.at({"mean", type}), refusal);
            else
                EXPECT_NO_THROW(call(op, sample));
        }
    }
    return checked;
}

// Each refused cell adds one, so equality with the map's size also exposes an entry in
// refusalWhere that no cell uses.
TEST(VectorStatisticsAvailability, ByElementType)
{
    const int refusals = checkAvailability<bool>(0) + checkAvailability<char>(1) +
                         checkAvailability<unsigned char>(2) + checkAvailability<short>(3) +
                         checkAvailability<unsigned short>(4) + checkAvailability<int>(5) +
                         checkAvailability<unsigned int>(6) + checkAvailability<float>(7) +
                         checkAvailability<double>(7) + checkAvailability<long double>(7);
    EXPECT_EQ(refusals, static_cast<int>(refusalWhere.size()));
}

}  // namespace

namespace {

// The unbiased float sem divides in double: for (0, 3/7, 12/7) the quotient rounded
// once differs from the float quotient by the float denominator.
TEST(VectorStatisticsRounding, FloatSemQuotientInDouble)
{
    Vector<float> v(3);
    for (int i = 0; i < 3; ++i) v[i] = static_cast<float>(i * i) * 3 / 7.0f;
    const float r = std::sqrt(v.sse());
    // The denominator sqrt(n) * sqrt(n - 1) for n = 3, kept in double.
    const double d = std::sqrt(3.0) * std::sqrt(2.0);
    const float wide = static_cast<float>(static_cast<double>(r) / d);
    // If both quotients rounded to the same float, the last check could not tell them apart, so
    // the test stops here.
    ASSERT_NE(wide, r / static_cast<float>(d));
    EXPECT_EQ(v.sem(true), wide);
}

}  // namespace

}  // namespace vectorstatistics_test
