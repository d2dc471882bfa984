/*
 * Computes statistics of a matrix at two levels, without changing it. The row functions, stamped
 * out by one macro, ask each row vector for the statistic of the same name and gather one value
 * per row, while the others reduce all elements to a single result. The whole-matrix functions
 * build on each other: std2 takes the root of var2, which measures deviations from mean2, which
 * adds up the row sums. For element types listed in refusesWhole these three are replaced at
 * compile time by a refusal. The range and the histogram are merged from the results of the rows.
 */
#include <climits>
#include <cmath>
#include <type_traits>

#include "foundation/exception.h"
#include "linalg/vorlamatrix.h"
#include "linalg/vorlainstantiate.h"
#include "linalg/vorlatypes.h"
#include "linalg/vorlavector.h"

namespace {

// Types whose whole-matrix mean, variance and standard deviation are refused.
template <class T>
inline constexpr bool refusesWhole = vorla::isBool<T> || std::is_same_v<T, short> ||
                                     std::is_same_v<T, unsigned short> || std::is_same_v<T, int> ||
                                     std::is_same_v<T, unsigned int>;

// x / count in T: a floating quotient, or an integer division truncating toward zero.
template <class T>
T divideByCount(T x, int count)
{
    if constexpr (vorla::isFloating<T>)
        return x / static_cast<T>(count);
    else
        return static_cast<T>(vorla::div<int>(static_cast<int>(x), count));
}

}  // namespace

// ---------------------------------------------------------------------------
// Statistics of each row

#define VORLA_ROW_STATISTIC(name)                                                  \
    template <class T>                                                             \
    Vector<T> Matrix<T>::name() const                                              \
    {                                                                              \
        Vector<T> result(n_ > 0 ? static_cast<unsigned int>(n_) : 0u);            \
        for (int i = 0; i < n_; ++i) result[i] = rows_[i].name();                  \
        return result;                                                             \
    }

// Each expansion defines one member with n_ results, so a matrix without rows gives an empty
// vector. What a row without elements yields is decided by the vector's own function.
VORLA_ROW_STATISTIC(min)
VORLA_ROW_STATISTIC(max)
VORLA_ROW_STATISTIC(sum)
VORLA_ROW_STATISTIC(prod)
VORLA_ROW_STATISTIC(mean)
VORLA_ROW_STATISTIC(var)
VORLA_ROW_STATISTIC(std)

#undef VORLA_ROW_STATISTIC

// ---------------------------------------------------------------------------
// Statistics of all elements as one sample

template <class T>
T Matrix<T>::mean2() const
{
    // The refusing branch has no return statement, so it relies on vorlaRefuse not returning.
    if constexpr (refusesWhole<T>) {
        vorlaRefuse<T>("% Matrix<%>::mean2() const");
    } else {
        // An empty matrix has mean 0; going on would divide by a count of 0.
        if (n_ <= 0 || p_ <= 0) return T(0);
        // Rows (1, 2) and (3, 6) have sums 3 and 9, so the total is 12 and the mean 12 / 4 = 3.
        const T total = sum().sum();
        return divideByCount(total, vorla::mul<int>(n_, p_));
    }
}

// Variance with the divisor n * p, not n * p - 1. The elements 1, 2, 3 and 6 have mean 3 and
// squared deviations 4, 1, 0 and 9, which gives 14 / 4 = 3.5 in a floating type.
template <class T>
T Matrix<T>::var2() const
{
    if constexpr (refusesWhole<T>) {
        vorlaRefuse<T>("% Matrix<%>::var2() const");
    } else {
        if (n_ <= 0 || p_ <= 0) return T(0);
        // For an integer T this mean is already truncated, so the deviations are taken from the
        // truncated value.
        const T m = mean2();
        T s = T(0);
        for (int i = 0; i < n_; ++i) {
            const Vector<T>& row = rows_[i];
            for (int j = 0; j < p_; ++j) {
                const T d = vorla::sub(row[j], m);
                s = vorla::add(s, vorla::mul(d, d));
            }
        }
        return divideByCount(s, vorla::mul<int>(n_, p_));
    }
}

template <class T>
T Matrix<T>::std2() const
{
    if constexpr (refusesWhole<T>) {
        vorlaRefuse<T>("% Matrix<%>::std2() const");
    } else {
        // An empty matrix gives 0 here, because var2 does.
        const T v = var2();
        if constexpr (vorla::isFloating<T>)
            return std::sqrt(v);
        else
            // A variance that wrapped below zero has no root: truncTo gives it 0.
            return vorla::truncTo<T>(std::sqrt(static_cast<double>(v)));
    }
}

// Sum of the squares of all elements, each row multiplied with itself. No root is taken: a single
// row (3, 4) gives 25, and an empty matrix gives 0.
template <class T>
T Matrix<T>::snorm() const
{
    T s = T(0);
    for (int i = 0; i < n_; ++i) s = vorla::add(s, rows_[i].scalarProduct(rows_[i]));
    return s;
}

template <class T>
Vector<T> Matrix<T>::range() const
{
    // The merge below starts from row 0, so there must be at least one row with an element.
    if (n_ <= 0 || p_ <= 0) raise<SizeError>("Vector<T> Matrix<T>::range() const", "This matrix is empty.");
    Vector<T> result = rows_[0].range();
    for (int i = 1; i < n_; ++i) {
        const Vector<T> r = rows_[i].range();
        // Element 0 is the lowest value and element 1 the highest: (2, 5) merged with (1, 4)
        // becomes (1, 5).
        if (r[1] > result[1]) result[1] = r[1];
        if (r[0] < result[0]) result[0] = r[0];
    }
    return result;
}

// ---------------------------------------------------------------------------
// Histogram of all elements

template <class T>
Vector<unsigned int> Matrix<T>::histogram(T min, T width, unsigned int bins) const
{
    // The row histograms take the count of bins as an int.
    const bool hasElements = n_ > 0 && p_ > 0;
    // Zero bins are accepted only for an empty matrix, which then gets an empty histogram. The
    // upper limit must be checked before the cast to int below.
    if (bins > static_cast<unsigned int>(INT_MAX) || (bins < 1 && hasElements))
        raise<SizeError>("Vectorui Matrix<T>::histogram(...) const", "Invalid number of bins");
    const int b = static_cast<int>(bins);
    Vector<unsigned int> counts(bins);
    // The row histograms are added onto these counters, so they have to start at 0.
    counts.setZeros();
    for (int i = 0; i < n_; ++i) counts += rows_[i].histogram(min, width, b);
    return counts;
}

// ---------------------------------------------------------------------------

#define MATRIX_STATISTICS_MEMBERS(T) \
    template Vector<T> Matrix<T>::min() const; \
    template Vector<T> Matrix<T>::max() const; \
    template Vector<T> Matrix<T>::sum() const; \
    template Vector<T> Matrix<T>::prod() const; \
    template Vector<T> Matrix<T>::mean() const; \
    template Vector<T> Matrix<T>::var() const; \
    template Vector<T> Matrix<T>::std() const; \
    template T Matrix<T>::mean2() const; \
    template T Matrix<T>::var2() const; \
    template T Matrix<T>::std2() const; \
    template T Matrix<T>::snorm() const; \
    template Vector<T> Matrix<T>::range() const; \
    template Vector<unsigned int> Matrix<T>::histogram(T min, T width, unsigned int bins) const;

// A new member defined above also needs a line in the macro, or it is not instantiated for the
// element types.
VORLA_FOR_EACH_TYPE(MATRIX_STATISTICS_MEMBERS)

#undef MATRIX_STATISTICS_MEMBERS
