/*
 * Tests sortRows of Matrix, over the whole matrix and over a range of rows, for each element type,
 * and the key record __SortRowData. A typical test fills a matrix, takes a Snapshot of its row
 * buffers, sorts, then checks two things apart: that the key column is in order, and through
 * rearranged that whole rows moved by exchanging buffers. The order of rows with equal keys is
 * left open. The snapshot has to follow the last write to the matrix, or its stored contents would
 * no longer match.
 */
#include <algorithm>
#include <climits>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <map>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include "linalg/sortrowdata.h"
#include "linalg/vorlamatrix.h"
#include "linalg/vorlavector.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace matrixsort_test {

namespace {

using ElementTypes = testing::Types<bool, char, unsigned char, short, unsigned short, int, unsigned int, float,
                                    double, long double>;
using NumericTypes =
    testing::Types<char, unsigned char, short, unsigned short, int, unsigned int, float, double, long double>;
using FloatingTypes = testing::Types<float, double, long double>;

template <class T>
Matrix<T> rowsOf(std::initializer_list<std::initializer_list<int>> rows)
{
    // The width is taken from the first row alone, so the other rows must have the same length. An
    // empty list gives a 0 x 0 matrix.
    const int p = rows.size() ? static_cast<int>(rows.begin()->size()) : 0;
    Matrix<T> m(static_cast<unsigned int>(rows.size()), static_cast<unsigned int>(p));
    int i = 0;
    for (const auto& row : rows) {
        int j = 0;
        for (int x : row) m(i, j++) = static_cast<T>(x);
        ++i;
    }
    return m;
}

// Distinct keys in increasing order of the element type's own order.
template <class T>
std::vector<T> increasingKeys()
{
    // The tests use these lists as expected results without sorting them, so they must stay
    // strictly increasing. The extremes expose wrong comparisons: 255 read as signed would come
    // before 1, and INT_MIN - 1 overflows if keys are compared by subtraction. The char list needs
    // a signed char, since -128 in braces does not compile otherwise. Among the floating keys
    // denorm_min ties with 0 if tiny values are flushed to zero.
    if constexpr (std::is_same_v<T, bool>)
        return {false, true};
    else if constexpr (std::is_same_v<T, char>)
        return {-128, -100, -1, 0, 1, 127};
    else if constexpr (std::is_same_v<T, unsigned char>)
        return {0, 1, 127, 128, 255};
    else if constexpr (std::is_same_v<T, short>)
        return {-32768, -1, 0, 1, 32767};
    else if constexpr (std::is_same_v<T, unsigned short>)
        return {0, 1, 32768, 65535};
    else if constexpr (std::is_same_v<T, int>)
        return {INT_MIN, -1, 0, 1, INT_MAX};
    else if constexpr (std::is_same_v<T, unsigned int>)
        return {0u, 1u, 2147483648u, UINT_MAX};
    else
        return {-std::numeric_limits<T>::infinity(), T(-1.5), T(0), std::numeric_limits<T>::denorm_min(), T(1),
                std::numeric_limits<T>::infinity()};
}

// Element by element, a NaN matching a NaN.
template <class T>
bool sameElement(T a, T b)
{
    if constexpr (std::is_floating_point_v<T>)
        if (std::isnan(a) && std::isnan(b)) return true;
    return a == b;
}

template <class T>
bool sameRow(const Vector<T>& a, const Vector<T>& b)
{
    if (a.getSize() != b.getSize()) return false;
    for (int j = 0; j < a.getSize(); ++j)
        if (!sameElement(a[j], b[j])) return false;
    return true;
}

template <class T>
testing::AssertionResult holds(const Matrix<T>& m, std::initializer_list<std::initializer_list<int>> rows)
{
    const Matrix<T> expected = rowsOf<T>(rows);
    if (m.getSize1() != expected.getSize1() || m.getSize2() != expected.getSize2())
        return testing::AssertionFailure() << "size " << m.getSize1() << " x " << m.getSize2();
    for (int i = 0; i < m.getSize1(); ++i)
        if (!sameRow(m[i], expected[i])) return testing::AssertionFailure() << "row " << i;
    return testing::AssertionSuccess();
}

// The rows' element buffers and contents before a sort, to check afterwards that
// whole rows moved (buffers exchanged, nothing copied) and none was lost or doubled.
template <class T>
struct Snapshot
{
    explicit Snapshot(const Matrix<T>& m)
    {
        // The buffer address serves as the identity of a row: buffers keeps the original order,
        // contents finds a row's elements from wherever its buffer ends up.
        for (int i = 0; i < m.getSize1(); ++i) {
            buffers.push_back(m[i].data());
            contents.emplace(m[i].data(), m[i]);
        }
    }
    std::vector<const T*> buffers;
    std::map<const T*, Vector<T>> contents;
};

// Rows outside [lo, hi] are where they were; the rows inside are a permutation of
// the rows that were there, each with its contents intact.
template <class T>
testing::AssertionResult rearranged(const Matrix<T>& m, const Snapshot<T>& before, int lo, int hi)
{
    const int n = m.getSize1();
    if (n != static_cast<int>(before.buffers.size())) return testing::AssertionFailure() << "row count changed";
    std::vector<const T*> was, is;
    for (int i = 0; i < n; ++i) {
        const T* buffer = m[i].data();
        // Bounds are inclusive, and an empty range such as (0, -1) makes this true for each row,
        // so that none may move.
        if (i < lo || i > hi) {
            if (buffer != before.buffers[i]) return testing::AssertionFailure() << "row " << i << " moved";
        } else {
            was.push_back(before.buffers[i]);
            is.push_back(buffer);
        }
        const auto found = before.contents.find(buffer);
        if (found == before.contents.end() || !sameRow(m[i], found->second))
            return testing::AssertionFailure() << "row " << i << " is not an intact row";
    }
    // Comparing the sorted address lists catches what the lookup above cannot: if rows p and q
    // became p and p, each would still be found intact, but {p, q} differs from {p, p}.
    std::sort(was.begin(), was.end());
    std::sort(is.begin(), is.end());
    if (was != is) return testing::AssertionFailure() << "rows lost or doubled";
    return testing::AssertionSuccess();
}

// Gives the column as a std::vector so that one EXPECT_EQ covers length and order. It does not
// suit keys with NaN, which never compare equal, so the NaN test goes row by row.
template <class T>
std::vector<T> column(const Matrix<T>& m, int j)
{
    std::vector<T> c;
    for (int i = 0; i < m.getSize1(); ++i) c.push_back(m(i, j));
    return c;
}

// Deterministic pseudo-random integers.
struct Lcg
{
    unsigned int state = 12345u;
    unsigned int next()
    {
        // Unsigned arithmetic wraps around, which the generator relies on. The low bits of such a
        // generator repeat quickly, the lowest just alternating, so next drops eight of them. Each
        // new Lcg starts from the same state and repeats the same sequence.
        state = state * 1103515245u + 12345u;
        return state >> 8;
    }
};

// ---------------------------------------------------------------------------

template <class T>
class MatrixSortTyped : public testing::Test
{
};
TYPED_TEST_SUITE(MatrixSortTyped, ElementTypes);

TYPED_TEST(MatrixSortTyped, OrdersKeysByTheElementTypesOrder)
{
    using T = TypeParam;
    const std::vector<T> keys = increasingKeys<T>();
    const int r = static_cast<int>(keys.size());
    // Reversed, then the first two exchanged: no row starts in its final place for r > 2.
    Matrix<T> m(static_cast<unsigned int>(r), 3u);
    // The outer columns hold other patterns than the key column, so a sort by the wrong column
    // would leave column 1 out of order. With four keys the rows start, after the exchange below,
    // with keys 2, 3, 1, 0 by rank.
    for (int i = 0; i < r; ++i) {
        m(i, 0) = static_cast<T>(i % 2);
        m(i, 1) = keys[r - 1 - i];
        m(i, 2) = static_cast<T>(i % 3 == 0);
    }
    m[0].swap(m[1]);
    const Snapshot<T> before(m);
    m.sortRows(1);
    EXPECT_EQ(column(m, 1), keys);
    EXPECT_TRUE(rearranged(m, before, 0, r - 1));
}

TYPED_TEST(MatrixSortTyped, TrivialRangesChangeNothing)
{
    using T = TypeParam;
    Matrix<T> none(0u, 2u);
    none.sortRows(0);
    EXPECT_EQ(none.getSize1(), 0);

    Matrix<T> one = rowsOf<T>({{1, 0}});
    const Snapshot<T> oneBefore(one);
    one.sortRows(1);
    EXPECT_TRUE(rearranged(one, oneBefore, 0, -1));

    Matrix<T> m = rowsOf<T>({{1, 0}, {0, 1}, {1, 1}});
    const Snapshot<T> before(m);
    // The key column reads 1, 0, 1, which is out of order. A sort that took the one-row range for
    // the whole matrix would therefore move rows and be caught by the empty range passed to
    // rearranged.
    m.sortRows(1, 1, 0);
    EXPECT_TRUE(rearranged(m, before, 0, -1));
}

TYPED_TEST(MatrixSortTyped, EqualKeysFormOneBlockOfEveryRow)
{
    using T = TypeParam;
    // 40 rows: keys alternate between the two smallest keys of the type, in runs.
    const std::vector<T> keys = increasingKeys<T>();
    Matrix<T> m(40u, 2u);
    int small = 0;
    // Runs of three start with the larger key: rows 0 to 2 high, 3 to 5 low, and so on, with row
    // 39 low. That makes small = 19, so after the sort rows 0 to 18 must hold keys[0] and rows 19
    // to 39 keys[1].
    for (int i = 0; i < 40; ++i) {
        const bool high = (i / 3) % 2 == 0;
        m(i, 0) = high ? keys[1] : keys[0];
        m(i, 1) = static_cast<T>(i % 2);
        if (!high) ++small;
    }
    const Snapshot<T> before(m);
    m.sortRows(0);
    EXPECT_TRUE(rearranged(m, before, 0, 39));
    for (int i = 0; i < 40; ++i) EXPECT_EQ(m(i, 0), i < small ? keys[0] : keys[1]) << "row " << i;
}

template <class T>
class MatrixSortNumeric : public testing::Test
{
};
TYPED_TEST_SUITE(MatrixSortNumeric, NumericTypes);

TYPED_TEST(MatrixSortNumeric, SortsByTheChosenColumn)
{
    using T = TypeParam;
    // The two columns run in opposite directions, so sorting by one gives the reverse of sorting
    // by the other and a mixed-up column index cannot pass.
    Matrix<T> m = rowsOf<T>({{3, 7}, {1, 9}, {2, 8}});
    m.sortRows(0);
    EXPECT_TRUE(holds(m, {{1, 9}, {2, 8}, {3, 7}}));

    Matrix<T> k = rowsOf<T>({{3, 7}, {1, 9}, {2, 8}});
    k.sortRows(1);
    EXPECT_TRUE(holds(k, {{3, 7}, {2, 8}, {1, 9}}));
}

TYPED_TEST(MatrixSortNumeric, RangeFormSortsOnlyItsRowsInEitherOrderOfBounds)
{
    using T = TypeParam;
    for (const bool reversed : {false, true}) {
        // The 9 on top and the 1 at the bottom would both move in a full sort. With bounds 1 and
        // 3, both included, just the keys 5, 3, 4 become 3, 4, 5.
        Matrix<T> m = rowsOf<T>({{9, 0}, {5, 1}, {3, 2}, {4, 3}, {1, 4}});
        const Snapshot<T> before(m);
        if (reversed)
            m.sortRows(3, 1, 0);
        else
            m.sortRows(1, 3, 0);
        EXPECT_TRUE(holds(m, {{9, 0}, {3, 2}, {4, 3}, {5, 1}, {1, 4}})) << "reversed " << reversed;
        EXPECT_TRUE(rearranged(m, before, 1, 3));
    }
}

TYPED_TEST(MatrixSortNumeric, ManyRowsWithRepeatedKeys)
{
    using T = TypeParam;
    // Enough rows for the sort's partitioning, keys from a small set with repeats.
    const int r = 300;
    Matrix<T> m(static_cast<unsigned int>(r), 2u);
    Lcg g;
    std::vector<T> keys;
    for (int i = 0; i < r; ++i) {
        // Both columns stay below 100 so that they fit in char. With 50 possible keys for 300
        // rows, repeats are certain.
        m(i, 0) = static_cast<T>(i % 100);
        m(i, 1) = static_cast<T>(g.next() % 50);
        keys.push_back(m(i, 1));
    }
    std::sort(keys.begin(), keys.end());
    const Snapshot<T> before(m);
    m.sortRows(1);
    EXPECT_EQ(column(m, 1), keys);
    EXPECT_TRUE(rearranged(m, before, 0, r - 1));
}

// ---------------------------------------------------------------------------
// Keys that are not numbers

template <class T>
class MatrixSortNaN : public testing::Test
{
};
TYPED_TEST_SUITE(MatrixSortNaN, FloatingTypes);

TYPED_TEST(MatrixSortNaN, EveryRowStaysExactlyOnceAndNumbersAreOrdered)
{
    using T = TypeParam;
    const T nan = std::numeric_limits<T>::quiet_NaN();
    const int r = 200;
    Lcg g;
    std::vector<int> patterns = {0, 1, 2};  // all keys NaN, every third key NaN, most keys NaN
    for (int pattern : patterns) {
        // Rows 0 and r + 1 lie outside the sorted range 1 to r and must not move, whatever their
        // keys; their numbers are therefore left out of the expected list.
        Matrix<T> m(static_cast<unsigned int>(r + 2), 2u);
        std::vector<T> numbers;
        for (int i = 0; i < r + 2; ++i) {
            const unsigned int u = g.next();
            const bool isNan = pattern == 0 || (pattern == 1 ? u % 3 == 0 : u % 8 != 0);
            // The cast to int comes before the subtraction because in unsigned arithmetic 5 - 30
            // would wrap to a huge value instead of -25. Keys run from -30 to 30.
            m(i, 0) = isNan ? nan : static_cast<T>(static_cast<int>(u % 61) - 30);
            m(i, 1) = static_cast<T>(i);
            if (!isNan && i >= 1 && i <= r) numbers.push_back(m(i, 0));
        }
        std::sort(numbers.begin(), numbers.end());
        const Snapshot<T> before(m);
        m.sortRows(r, 1, 0);
        EXPECT_TRUE(rearranged(m, before, 1, r)) << "pattern " << pattern;
        // The numbers in increasing order, then the NaNs.
        const int count = static_cast<int>(numbers.size());
        // Row 1 pairs with numbers[0], as the range starts at 1. In pattern 0 count is 0, so each
        // row in the range must hold a NaN.
        for (int i = 1; i <= r; ++i) {
            if (i <= count)
                EXPECT_EQ(m(i, 0), numbers[i - 1]) << "pattern " << pattern << " row " << i;
            else
                EXPECT_TRUE(std::isnan(m(i, 0))) << "pattern " << pattern << " row " << i;
        }
    }
}

// ---------------------------------------------------------------------------
// The row record compares keys only, in the element type's order

TEST(MatrixSortRecord, ComparesKeysByElementType)
{
    // The positions run against the keys, 1 for the smaller and 0 for the larger, so a comparison
    // that looked at positions would give the opposite answer.
    const char cm1 = -1, c1 = 1;
    EXPECT_TRUE(__SortRowData<char>(1, &cm1) < __SortRowData<char>(0, &c1));
    const unsigned char u255 = 255, u1 = 1;
    EXPECT_TRUE(__SortRowData<unsigned char>(0, &u1) < __SortRowData<unsigned char>(1, &u255));
    EXPECT_FALSE(__SortRowData<unsigned char>(1, &u255) < __SortRowData<unsigned char>(0, &u1));
    const bool f = false, t = true;
    EXPECT_TRUE(__SortRowData<bool>(0, &f) < __SortRowData<bool>(1, &t));
    EXPECT_FALSE(__SortRowData<bool>(0, &t) < __SortRowData<bool>(1, &t));

    // Positions take no part: equal keys are equal records.
    const int a = 4, b = 4;
    EXPECT_TRUE(__SortRowData<int>(0, &a) == __SortRowData<int>(7, &b));
    EXPECT_FALSE(__SortRowData<int>(0, &a) < __SortRowData<int>(7, &b));

    // A NaN key is neither less than nor equal to another key, itself included. This comparison
    // alone is no valid order for std::sort: NaN would count as equivalent to both 1 and 2
    // although 1 < 2. Placing NaNs last, as the test above demands, thus takes more than this
    // operator. The two zeros compare equal despite their signs.
    const double nan = std::numeric_limits<double>::quiet_NaN(), one = 1.0, zero = 0.0, negZero = -0.0;
    const __SortRowData<double> n(0, &nan), x(1, &one);
    EXPECT_FALSE(n < x);
    EXPECT_FALSE(x < n);
    EXPECT_FALSE(n == x);
    EXPECT_FALSE(n == n);
    EXPECT_TRUE(__SortRowData<double>(0, &zero) == __SortRowData<double>(1, &negZero));
}

}  // namespace

}  // namespace matrixsort_test
