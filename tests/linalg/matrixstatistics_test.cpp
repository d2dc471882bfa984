/*
 * Checks the row-wise and whole-matrix statistics of Matrix<T>: extremes, sums, products, means,
 * variances, range, squared norm and histogram. Typed tests run one body per element type, with
 * branches where bool or the whole-matrix calls behave differently, while plain tests pin the
 * wrapping of char and int arithmetic and the histogram edges. Inputs come from rowsOf, and
 * results are compared exactly, without tolerance. Refused calls are handled as a table:
 * allRefusals gathers the entries, and a single test runs each call and compares the exception's
 * type and both of its texts.
 */
#include <cmath>
#include <functional>
#include <initializer_list>
#include <limits>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include <gtest/gtest.h>

#include "tests/common/vectors.h"

#include "foundation/exception.h"
#include "linalg/vorlamatrix.h"
#include "linalg/vorlavector.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace matrixstatistics_test {

namespace {

using ElementTypes = VorlaElementTypes;
using FloatingTypes = testing::Types<float, double, long double>;

// The first row fixes the column count, so later rows must not be longer. U is deduced once for
// all rows and each value is then cast to T, which lets one table of integer literals serve char,
// bool and double alike.
template <class T, class U>
Matrix<T> rowsOf(std::initializer_list<std::initializer_list<U>> rows)
{
    const int p = rows.size() ? static_cast<int>(rows.begin()->size()) : 0;
    Matrix<T> m(static_cast<unsigned int>(rows.size()), static_cast<unsigned int>(p));
    int i = 0;
    for (const auto& row : rows) {
        int j = 0;
        for (U x : row) m(i, j++) = static_cast<T>(x);
        ++i;
    }
    return m;
}

Vectorui counts(std::initializer_list<unsigned int> values)
{
    return vectorOf<unsigned int>(values);
}

// Types for which mean2, var2 and std2 give a result. The types listed in allRefusals raise
// TypeError instead, even for an empty matrix, so typed tests must guard these calls with this
// constant.
template <class T>
inline constexpr bool computesWhole = std::is_floating_point_v<T> || std::is_same_v<T, char> ||
                                      std::is_same_v<T, unsigned char>;

template <class T>
class MatrixStatisticsTyped : public testing::Test
{
};
TYPED_TEST_SUITE(MatrixStatisticsTyped, ElementTypes);

TYPED_TEST(MatrixStatisticsTyped, RowExtremesSumsAndProductsWrapInTheElementType)
{
    using T = TypeParam;
    // Expected values are the integer results taken modulo the width of T (for bool:
    // whether they are nonzero, i.e. OR of the terms for sums and AND for products).
    Matrix<T> m;
    // bool needs its own data, since 100 and 7 would both collapse to true. In the second row 1,
    // 0, 1 gives minimum 0, maximum 1, OR 1 and AND 0.
    if constexpr (std::is_same_v<T, bool>) {
        m = rowsOf<T>({{1, 1, 1}, {1, 0, 1}});
        EXPECT_EQ(m.min(), (vectorOf<T>({1, 0})));
        EXPECT_EQ(m.max(), (vectorOf<T>({1, 1})));
        EXPECT_EQ(m.sum(), (vectorOf<T>({3, 2})));
        EXPECT_EQ(m.prod(), (vectorOf<T>({1, 0})));
    } else {
        m = rowsOf<T>({{100, 100, 100}, {3, 0, 7}});
        EXPECT_EQ(m.min(), (vectorOf<T>({100, 0})));
        EXPECT_EQ(m.max(), (vectorOf<T>({100, 7})));
        // In an 8-bit type 300 becomes 300 - 256 = 44; wider types keep 300.
        EXPECT_EQ(m.sum(), (vectorOf<T>({300, 10})));
        // 100^3 = 1000000 leaves 64 in 8 bits and 16960 in 16 bits.
        EXPECT_EQ(m.prod(), (vectorOf<T>({1000000, 0})));
    }
}

TYPED_TEST(MatrixStatisticsTyped, RangeAndSquaredNorm)
{
    using T = TypeParam;
    // lowest() and not min(), because for floating types min() is the smallest positive normal
    // value.
    const T low = std::numeric_limits<T>::lowest();
    const T high = std::numeric_limits<T>::max();
    Matrix<T> extremes(2u, 2u);
    extremes(0, 0) = T(1);
    extremes(0, 1) = T(0);
    // The maximum stands before the minimum and both lie in the last row, so a scan that ends
    // early or starts from wrong bounds shows up. For bool, low is false and high is true.
    extremes(1, 0) = high;
    extremes(1, 1) = low;
    EXPECT_EQ(extremes.range(), (vectorOf<T>({low, high})));

    if constexpr (std::is_same_v<T, bool>) {
        EXPECT_EQ((rowsOf<T>({{0, 0}, {0, 1}}).snorm()), true);
        EXPECT_EQ((rowsOf<T>({{0, 0}, {0, 0}}).snorm()), false);
    } else {
        // The second row lowers the minimum and raises the maximum at once.
        const Matrix<T> m = rowsOf<T>({{1, 2}, {0, 5}});
        EXPECT_EQ(m.range(), (vectorOf<T>({0, 5})));
        // 1 + 4 + 0 + 25 = 30, which fits in 8 bits.
        EXPECT_EQ(m.snorm(), T(30));
    }
}

// The arguments are the start of the first bin, the bin width and the number of bins. In the
// numeric case 0, 1 and 2 fall in bin 0, 5 and 3 in bin 1, and 9 in the open last bin, summed over
// both rows.
TYPED_TEST(MatrixStatisticsTyped, HistogramAddsTheRowCounts)
{
    using T = TypeParam;
    if constexpr (std::is_same_v<T, bool>) {
        // Bins from false and from true.
        EXPECT_EQ((rowsOf<T>({{1, 0}, {1, 1}}).histogram(false, true, 2u)), counts({1, 3}));
    } else {
        // Bins [0, 3), [3, 6) and from 6 on.
        EXPECT_EQ((rowsOf<T>({{0, 1, 2}, {5, 9, 3}}).histogram(T(0), T(3), 3u)), counts({3, 2, 1}));
    }
}

TYPED_TEST(MatrixStatisticsTyped, MatricesWithoutElements)
{
    using T = TypeParam;
    // Without rows there is no row to refuse the call, so mean, var and std return an empty vector
    // even for int, where a single filled row raises TypeError.
    const Matrix<T> none;
    for (const Vector<T>& v : {none.min(), none.max(), none.sum(), none.prod(), none.mean(), none.var(), none.std()})
        EXPECT_EQ(v.getSize(), 0);
    EXPECT_EQ(none.snorm(), T(0));
    EXPECT_EQ(none.histogram(T(0), T(1), 3u), counts({0, 0, 0}));
    // Zero bins are accepted while there is nothing to count; with one element the same request
    // raises SizeError, as allRefusals expects.
    EXPECT_EQ(none.histogram(T(0), T(1), 0u).getSize(), 0);
    if constexpr (computesWhole<T>) {
        EXPECT_EQ(none.mean2(), T(0));
        EXPECT_EQ(none.var2(), T(0));
        EXPECT_EQ(none.std2(), T(0));
    }

    // Rows without columns.
    const Matrix<T> bare(3u, 0u);
    // Three empty rows act like an empty matrix for the whole-matrix calls here, whereas row-wise
    // calls such as min raise SizeError on them.
    EXPECT_EQ(bare.snorm(), T(0));
    EXPECT_EQ(bare.histogram(T(0), T(1), 2u), counts({0, 0}));
    EXPECT_EQ(bare.histogram(T(0), T(1), 0u).getSize(), 0);
    if constexpr (computesWhole<T>) {
        EXPECT_EQ(bare.mean2(), T(0));
    }
}

// ---------------------------------------------------------------------------

template <class T>
class MatrixStatisticsFloating : public testing::Test
{
};
TYPED_TEST_SUITE(MatrixStatisticsFloating, FloatingTypes);

TYPED_TEST(MatrixStatisticsFloating, RowAndWholeStatistics)
{
    using T = TypeParam;
    const Matrix<T> m = rowsOf<T>({{1, 2}, {0, 5}});
    EXPECT_EQ(m.min(), (vectorOf<T>({1, 0})));
    EXPECT_EQ(m.max(), (vectorOf<T>({2, 5})));
    EXPECT_EQ(m.sum(), (vectorOf<T>({3, 5})));
    EXPECT_EQ(m.mean(), (vectorOf<T>({1.5, 2.5})));
    // Row 0 has mean 1.5 and deviations of 0.5, giving 0.25; row 1 has mean 2.5 and deviations of
    // 2.5, giving 6.25. These values are exact in binary, so no tolerance is needed.
    EXPECT_EQ(m.var(), (vectorOf<T>({0.25, 6.25})));
    EXPECT_EQ(m.std(), (vectorOf<T>({0.5, 2.5})));
    EXPECT_EQ(m.mean2(), T(2));
    // Around the mean 2 the squared deviations are 1, 0, 4 and 9, and 14 / 4 = 3.5. Averaging the
    // two row variances would give 3.25 instead.
    EXPECT_EQ(m.var2(), T(3.5));
    EXPECT_EQ(m.std2(), std::sqrt(T(3.5)));
    EXPECT_EQ(m.snorm(), T(30));

    // Population variance: divided by the element count 4.
    const Matrix<T> twice = rowsOf<T>({{1, 3}, {1, 3}});
    EXPECT_EQ(twice.var2(), T(1));
    EXPECT_EQ(twice.std2(), T(1));
}

TYPED_TEST(MatrixStatisticsFloating, WholeMeanAccumulatesInTheElementType)
{
    using T = TypeParam;
    // 2^24 + 1 + 1: single precision loses both ones, the wider types keep them.
    const Matrix<T> m = rowsOf<T>({{16777216.0, 1.0}, {1.0, 0.0}});
    // In float 2^24 + 1 rounds back to 2^24, so the mean is 4194304, while double gives 4194304.5.
    // Summing in a type wider than T would break the float case.
    if constexpr (std::is_same_v<T, float>)
        EXPECT_EQ(m.mean2(), 16777216.0f / 4.0f);
    else
        EXPECT_EQ(m.mean2(), T(16777218) / T(4));
}

TEST(MatrixStatistics, CharWholeStatisticsUseIntegerArithmetic)
{
    // Totals wrap modulo 256; quotients truncate toward zero.
    EXPECT_EQ((rowsOf<char>({{100, 100, 100}}).mean2()), char(14));    // 300 -> 44, 44 / 3
    // The negative expectations in this test need plain char to be signed. Rounding down would
    // give -15 here, so truncation is pinned too.
    EXPECT_EQ((rowsOf<char>({{-100, -100, -100}}).mean2()), char(-14));  // -300 -> -44, -44 / 3
    EXPECT_EQ((rowsOf<unsigned char>({{100, 100, 100}}).mean2()), static_cast<unsigned char>(14));
    EXPECT_EQ((rowsOf<char>({{0, 3}}).var2()), char(2));  // mean 1, (1 + 4) / 2
    EXPECT_EQ((rowsOf<unsigned char>({{0, 3}}).var2()), static_cast<unsigned char>(2));
    EXPECT_EQ((rowsOf<char>({{0, 3}}).std2()), char(1));  // root of 2, truncated
    // 49 + 49 = 98 still fits in char, and 98 / 2 = 49 has the exact root 7.
    EXPECT_EQ((rowsOf<char>({{-7, 7}}).std2()), char(7));
    EXPECT_EQ((rowsOf<unsigned char>({{0, 4}, {4, 0}}).std2()), static_cast<unsigned char>(2));
    // Mean 11, 121 + 121 wraps to -14, divided by 2: a negative variance, whose root is taken as 0.
    EXPECT_EQ((rowsOf<char>({{0, 22}}).var2()), char(-7));
    // A floating root of -7 would be NaN, whose conversion to char is undefined, so the negative
    // case needs a result of its own.
    EXPECT_EQ((rowsOf<char>({{0, 22}}).std2()), char(0));
}

TEST(MatrixStatistics, SquaredNormWraps)
{
    // 65536^2 = 2^32 wraps to 0.
    EXPECT_EQ((rowsOf<int>({{65536, 3}}).snorm()), 9);
    EXPECT_EQ((rowsOf<unsigned int>({{65536u, 3u}}).snorm()), 9u);
    // 16^2 = 256 wraps to 0 and the 1 of the next row remains, so the total wraps across rows as
    // well.
    EXPECT_EQ((rowsOf<char>({{16}, {1}}).snorm()), char(1));
}

TEST(MatrixStatistics, HistogramBins)
{
    // Below the first bin counts in bin 0, at or above the last edge in the last bin.
    EXPECT_EQ((rowsOf<double>({{-5.0, 0.5, 1.5, 99.0}}).histogram(0.0, 1.0, 3u)), counts({2, 1, 1}));
    // The bins start at 0, 10 and 20: 9 and -4 go to bin 0, 10 opens bin 1, and 20, 35 and 1000
    // share the last.
    EXPECT_EQ((rowsOf<int>({{9, 10, 20}, {35, 1000, -4}}).histogram(0, 10, 3u)), counts({2, 1, 3}));
    // Width 0: below the edge in bin 0, everything else in the last bin.
    EXPECT_EQ((rowsOf<double>({{-1.0, 0.0, 5.0}, {0.0, -3.0, 2.0}}).histogram(0.0, 0.0, 3u)), counts({2, 0, 4}));
    // Bin 1 starts at 128. Its upper end, 256, is no unsigned char value, yet 128 and 255 must
    // both land there.
    EXPECT_EQ((rowsOf<unsigned char>({{255, 1}, {128, 0}}).histogram(0, 128, 2u)), counts({2, 2}));
}

// ---------------------------------------------------------------------------
// Every refusal, with its kind and texts

struct Refusal
{
    std::string name;
    // Captures copies of the matrices, because the locals they come from are gone by the time the
    // call runs.
    std::function<void()> call;
    // Points at the result of typeid, which lives until the program ends, so copied entries stay
    // valid.
    const std::type_info* kind;
    std::string where;
    std::string what;
};

// Builds the entries for the whole-matrix calls of one type. The empty matrix must be refused like
// the filled one, which shows that the type decides and not the content.
template <class T>
std::vector<Refusal> wholeRefusals()
{
    // The last branch catches whatever is left, so T must be one of the five types named here;
    // another type would be labelled "unsigned int".
    const std::string t = std::is_same_v<T, bool>             ? "bool"
                          : std::is_same_v<T, short>          ? "short"
                          : std::is_same_v<T, unsigned short> ? "unsigned short"
                          : std::is_same_v<T, int>            ? "int"
                                                              : "unsigned int";
    const std::string what = "Method not available for type '" + t + "'";
    const Matrix<T> empty;
    Matrix<T> full(2u, 2u);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) full(i, j) = T(1);
    return {
        {t + " mean2", [empty] { empty.mean2(); }, &typeid(TypeError), t + " Matrix<" + t + ">::mean2() const", what},
        {t + " var2", [empty] { empty.var2(); }, &typeid(TypeError), t + " Matrix<" + t + ">::var2() const", what},
        {t + " std2", [empty] { empty.std2(); }, &typeid(TypeError), t + " Matrix<" + t + ">::std2() const", what},
        {t + " mean2 full", [full] { full.mean2(); }, &typeid(TypeError), t + " Matrix<" + t + ">::mean2() const",
         what},
    };
}

std::vector<Refusal> allRefusals()
{
    std::vector<Refusal> table;
    // The entries are kept in one vector so that a single test can walk through them; the parts
    // are copied in.
    for (auto part : {wholeRefusals<bool>(), wholeRefusals<short>(), wholeRefusals<unsigned short>(),
                      wholeRefusals<int>(), wholeRefusals<unsigned int>()})
        table.insert(table.end(), part.begin(), part.end());

    const Matrix<int> ints = rowsOf<int>({{1, 2}});
    const Matrix<unsigned char> uchars = rowsOf<unsigned char>({{1}});
    const Matrix<short> shorts = rowsOf<short>({{1}});
    const Matrix<char> chars = rowsOf<char>({{1, 2}});
    const Matrix<char> charRowsBare(2u, 0u);
    const Matrix<double> doubleRowsBare(3u, 0u);
    const Matrix<double> doubleNone;
    const Matrix<double> doubleColumnsOnly(0u, 3u);
    const Matrix<int> intRowsBare(3u, 0u);
    const Matrix<int> intOne = rowsOf<int>({{1}});
    const Matrix<float> floatRowsBare(1u, 0u);
    const std::string emptyVector = "This vector is empty.";
    const std::string emptyMatrix = "This matrix is empty.";
    const std::string range = "Vector<T> Matrix<T>::range() const";
    const std::string histogram = "Vectorui Matrix<T>::histogram(...) const";
    // The expected origin shows which check fires first. For char, var and std report mean, which
    // they reach before anything fails, while unsigned char and short report the called method
    // itself. On bare char rows var raises SizeError, so emptiness is checked before the type. The
    // last entry asks for 2^31 bins, one more than an int can hold.
    const std::vector<Refusal> more = {
        {"int mean", [ints] { ints.mean(); }, &typeid(TypeError), "int Vector<int>::mean()",
         "Method not available for type 'int'"},
        {"unsigned char var", [uchars] { uchars.var(); }, &typeid(TypeError),
         "unsigned char Vector<unsigned char>::var() const", "Method not available for type 'unsigned char'"},
        {"short std", [shorts] { shorts.std(); }, &typeid(TypeError), "short Vector<short>::std() const",
         "Method not available for type 'short'"},
        {"char var", [chars] { chars.var(); }, &typeid(TypeError), "char Vector<char>::mean()",
         "Method not available for type 'char'"},
        {"char std", [chars] { chars.std(); }, &typeid(TypeError), "char Vector<char>::mean()",
         "Method not available for type 'char'"},
        {"char var of bare rows", [charRowsBare] { charRowsBare.var(); }, &typeid(SizeError),
         "T Vector<T>::var() const", emptyVector},
        {"double min of bare rows", [doubleRowsBare] { doubleRowsBare.min(); }, &typeid(SizeError),
         "T Vector<T>::min() const", emptyVector},
        {"float mean of bare rows", [floatRowsBare] { floatRowsBare.mean(); }, &typeid(SizeError),
         "T Vector<T>::mean() const", emptyVector},
        {"double range 0 x 0", [doubleNone] { doubleNone.range(); }, &typeid(SizeError), range, emptyMatrix},
        {"double range 3 x 0", [doubleRowsBare] { doubleRowsBare.range(); }, &typeid(SizeError), range,
         emptyMatrix},
        {"double range 0 x 3", [doubleColumnsOnly] { doubleColumnsOnly.range(); }, &typeid(SizeError), range,
         emptyMatrix},
        {"int range 3 x 0", [intRowsBare] { intRowsBare.range(); }, &typeid(SizeError), range, emptyMatrix},
        {"histogram without bins", [intOne] { intOne.histogram(0, 1, 0u); }, &typeid(SizeError), histogram,
         "Invalid number of bins"},
        {"histogram beyond int bins", [intOne] { intOne.histogram(0, 1, 2147483648u); }, &typeid(SizeError),
         histogram, "Invalid number of bins"},
    };
    table.insert(table.end(), more.begin(), more.end());
    return table;
}

TEST(MatrixStatistics, RefusalsRaiseTheirKindAndTexts)
{
    // The returned table is a temporary that the range-for keeps alive for the whole loop.
    for (const Refusal& r : allRefusals()) {
        try {
            r.call();
            ADD_FAILURE() << r.name << ": no error";
        } catch (const Exception& e) {
            // typeid on the reference gives the dynamic type, so the kind must match exactly; an
            // exception merely derived from it would fail.
            EXPECT_TRUE(typeid(e) == *r.kind) << r.name << ": " << typeid(e).name();
            EXPECT_EQ(e.getWhere(), r.where) << r.name;
            EXPECT_EQ(e.getWhat(), r.what) << r.name;
        }
    }
}

}  // namespace

}  // namespace matrixstatistics_test
