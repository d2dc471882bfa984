/*
 * Checks a record of seven statistics in which a value that was never set is an error to read, not
 * a zero. The typed tests run over ten element types, first driving the setters, copying,
 * assignment and clear() by hand, then taking a record from Vector<T>::numbers(). Two float tests
 * then pin the exact values and the printed layout. Every test builds its own records and vectors,
 * so the tests share no state and can run in any order.
 */
#include "linalg/numbers.h"

#include <cstdio>
#include <iomanip>
#include <iostream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "foundation/exception.h"
#include "linalg/vorlatypes.h"
#include "linalg/vorlavector.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace numbers_test {

namespace {

template <class T>
class NumbersRecord : public testing::Test
{
};

using ElementTypes = testing::Types<bool, char, unsigned char, short, unsigned short, int, unsigned int, float,
                                    double, long double>;
TYPED_TEST_SUITE(NumbersRecord, ElementTypes);

// Non-fatal expectations are used, so one getter that fails to throw does not hide the state of
// the other six.
template <class T>
void expectUnset(const Numbers<T>& n)
{
    EXPECT_THROW(n.getCount(), UsageError);
    EXPECT_THROW(n.getMinimum(), UsageError);
    EXPECT_THROW(n.getMaximum(), UsageError);
    EXPECT_THROW(n.getMedian(), UsageError);
    EXPECT_THROW(n.getSum(), UsageError);
    EXPECT_THROW(n.getMean(), UsageError);
    EXPECT_THROW(n.getStddev(), UsageError);
}

TYPED_TEST(NumbersRecord, SettersGettersCopiesAndClear)
{
    using T = TypeParam;
    Numbers<T> fresh;
    expectUnset(fresh);
    Numbers<T> copyOfFresh(fresh);
    expectUnset(copyOfFresh);
    // The sum is set before the assignment, so the test fails if operator= copies values but
    // leaves the target's own statistics marked as set.
    Numbers<T> assigned;
    assigned.setSum(T(1));
    assigned = fresh;
    expectUnset(assigned);

    // Values stay at 0 and 1 because the same body also runs for bool. The second setMinimum()
    // must win although 0 is smaller: a setter overwrites and does not keep a running minimum.
    Numbers<T> n;
    n.setMinimum(T(0));
    n.setMinimum(T(1));
    EXPECT_EQ(n.getMinimum(), T(1));
    n.setCount(7u);
    n.setMaximum(T(1));
    n.setMedian(T(0));
    n.setSum(T(1));
    n.setMean(T(0));
    n.setStddev(T(1));
    EXPECT_EQ(n.getCount(), 7u);
    EXPECT_EQ(n.getMaximum(), T(1));
    EXPECT_EQ(n.getMedian(), T(0));
    EXPECT_EQ(n.getSum(), T(1));
    EXPECT_EQ(n.getMean(), T(0));
    EXPECT_EQ(n.getStddev(), T(1));
    n.clear();
    expectUnset(n);
    n.setMedian(T(1));
    EXPECT_EQ(n.getMedian(), T(1));

    Numbers<T> source;
    source.setCount(3u);
    source.setMean(T(1));
    Numbers<T> copy(source);
    EXPECT_EQ(copy.getCount(), 3u);
    EXPECT_EQ(copy.getMean(), T(1));
    EXPECT_THROW(copy.getMinimum(), UsageError);
    EXPECT_THROW(copy.getStddev(), UsageError);
    // Writing to the copy must leave the source alone, both for a statistic it already had and for
    // one it never had.
    copy.setMean(T(0));
    copy.setSum(T(1));
    EXPECT_EQ(source.getMean(), T(1));
    EXPECT_THROW(source.getSum(), UsageError);

    Numbers<T> target;
    target.setMinimum(T(1));
    target = source;
    EXPECT_THROW(target.getMinimum(), UsageError);
    EXPECT_EQ(target.getCount(), 3u);

    Numbers<T> self;
    self.setSum(T(1));
    // Self-assignment through a reference must not wipe the record before reading it.
    Numbers<T>& alias = self;
    self = alias;
    EXPECT_EQ(self.getSum(), T(1));
}

TYPED_TEST(NumbersRecord, FilledFromAVector)
{
    using T = TypeParam;
    Vector<T> empty;
    // A plain try block is needed because the texts in the exception are compared too; ADD_FAILURE
    // covers the case where nothing is thrown. The expected origin is min(), for integer element
    // types as well.
    try {
        empty.numbers();
        ADD_FAILURE() << "no error for an empty vector";
    } catch (const SizeError& e) {
        EXPECT_EQ(e.getWhere(), "T Vector<T>::min() const");
        EXPECT_EQ(e.getWhat(), "This vector is empty.");
    }

    Vector<T> v(3);
    v[0] = T(1);
    v[1] = T(0);
    v[2] = T(1);
    // For integer elements the error has to come from mean() and carry the type name, so the
    // expected text is built per type.
    if constexpr (vorla::isInteger<T>) {
        try {
            v.numbers();
            ADD_FAILURE() << "no error for an integer vector";
        } catch (const TypeError& e) {
            const std::string type = vorlaTypeName<T>();
            EXPECT_EQ(e.getWhere(), type + " Vector<" + type + ">::mean()");
            EXPECT_EQ(e.getWhat(), "Method not available for type '" + type + "'");
        }
    } else {
        const Numbers<T> n = v.numbers();
        EXPECT_EQ(n.getCount(), 3u);
        EXPECT_EQ(n.getMinimum(), T(0));
        EXPECT_EQ(n.getMaximum(), T(1));
        EXPECT_EQ(n.getMedian(), T(1));
        // The elements 1, 0, 1 add up to 2, but a bool sum can hold no more than true.
        EXPECT_EQ(n.getSum(), vorla::isBool<T> ? T(1) : T(2));
        // The bool mean of more than one element is false.
        EXPECT_EQ(n.getMean(), vorla::isBool<T> ? T(0) : T(2) / T(3));
        // numbers() leaves the standard deviation unset even when the other six are filled.
        EXPECT_THROW(n.getStddev(), UsageError);
    }
}

TEST(NumbersRecordValues, FloatVector)
{
    // The input is unsorted so that the median 2 cannot come from the sorted position by luck
    // alone at the ends; sum 6 and mean 6 / 3 = 2 are exact in float, which allows plain equality.
    Vector<float> v(3);
    v[0] = 3.0f;
    v[1] = 1.0f;
    v[2] = 2.0f;
    const Numbers<float> n = v.numbers();
    EXPECT_EQ(n.getCount(), 3u);
    EXPECT_EQ(n.getMinimum(), 1.0f);
    EXPECT_EQ(n.getMaximum(), 3.0f);
    EXPECT_EQ(n.getMedian(), 2.0f);
    EXPECT_EQ(n.getSum(), 6.0f);
    EXPECT_EQ(n.getMean(), 2.0f);
    try {
        n.getStddev();
        ADD_FAILURE() << "the standard deviation is set";
    } catch (const UsageError& e) {
        EXPECT_EQ(e.getWhere(), "T Numbers<T>::getStddev() const");
        EXPECT_EQ(e.getWhat(), "This statistic is not set");
    }
}

TEST(NumbersRecordValues, PrintsSevenLabelledLines)
{
    // The fractions are exact in binary, so the default format prints them without rounding
    // digits.
    Numbers<float> n;
    n.setCount(4u);
    n.setMinimum(-1.5f);
    n.setMaximum(8.0f);
    n.setMedian(2.25f);
    n.setSum(10.0f);
    n.setMean(2.5f);
    n.setStddev(0.125f);
    std::ostringstream out;
    std::ostream& result = out << n;
    EXPECT_EQ(&result, &out);
    EXPECT_EQ(out.str(),
              "Count:   4\nMinimum: -1.5\nMedian:  2.25\nMaximum: 8\nSum:     10\nMean:    2.5\nStdDev:  0.125\n");

    // The stream's own number format applies; unset statistics leave their value empty.
    Vector<float> v(3);
    v[0] = 3.0f;
    v[1] = 1.0f;
    v[2] = 2.0f;
    std::ostringstream fixed;
    fixed << std::fixed << std::setprecision(2) << v.numbers();
    EXPECT_EQ(fixed.str(),
              "Count:   3\nMinimum: 1.00\nMedian:  2.00\nMaximum: 3.00\nSum:     6.00\nMean:    2.00\nStdDev:  \n");

    std::ostringstream empty;
    empty << Numbers<float>();
    EXPECT_EQ(empty.str(), "Count:   \nMinimum: \nMedian:  \nMaximum: \nSum:     \nMean:    \nStdDev:  \n");

    // The first flush keeps earlier output out of the capture, the second pushes buffered text
    // into it before it is read.
    std::fflush(stdout);
    testing::internal::CaptureStdout();
    std::cout << n;
    std::fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), out.str());
}

}  // namespace

}  // namespace numbers_test
