/*
 * Computes location, spread, rank and histogram statistics of a vector, choosing the arithmetic
 * for each element type at compile time. The spread measures form a chain: the mean feeds the sum
 * of squared errors, which feeds the variance and the standard error, and the variance feeds the
 * standard deviation. A type without a mean therefore has none of these, while the median and the
 * median deviation stand apart and rest on sorting. Both histogram forms check their arguments and
 * then share one counting routine.
 */
#include <cmath>
#include <limits>

#include "foundation/exception.h"
#include "linalg/maths.h"
#include "linalg/vorlainstantiate.h"
#include "linalg/numbers.h"
#include "linalg/vorlatypes.h"
#include "linalg/vorlavector.h"

namespace {

// Types that refuse the mean: every integer type.
template <class T>
inline constexpr bool refusesMean = vorla::isInteger<T>;

// Types that refuse sse, var, std and sem: the integer types but char, which
// reaches the refusal of its mean instead.
template <class T>
inline constexpr bool refusesSpread = vorla::isInteger<T> && !std::is_same_v<T, char>;

// Shorter than the list for the spread measures: int and char are absent, because mad() needs the
// median and not the mean.
template <class T>
inline constexpr bool refusesMad = std::is_same_v<T, unsigned char> || std::is_same_v<T, short> ||
                                   std::is_same_v<T, unsigned short> || std::is_same_v<T, unsigned int>;

// (a + b) / 2 in the arithmetic of T.
template <class T>
T average(T a, T b)
{
    // Narrow integers add as int, so unsigned char 200 and 100 give 150 rather than a wrapped sum.
    // Halving truncates towards zero: -3 and 0 give -1. For bool, only true with true reaches 1
    // after halving, hence the and.
    if constexpr (vorla::isFloating<T>)
        return (a + b) * static_cast<T>(0.5);
    else if constexpr (vorla::isBool<T>)
        return a && b;
    else if constexpr (sizeof(T) < sizeof(int))
        return static_cast<T>((static_cast<int>(a) + static_cast<int>(b)) / 2);
    else
        return static_cast<T>(vorla::add(a, b) / T(2));
}

// Square root in T; bool and char go through double.
template <class T>
T root(T x)
{
    if constexpr (vorla::isFloating<T>)
        return std::sqrt(x);
    else
        return vorla::truncTo<T>(std::sqrt(static_cast<double>(x)));
}

// Lower edge of bin k: min + k * width in T (integer types wrap in 32 bits).
template <class T>
T binEdge(T min, T width, int k)
{
    // Multiplying by k, instead of adding width k times, keeps rounding errors from building up
    // along the edges.
    if constexpr (vorla::isFloating<T>) {
        const T step = static_cast<T>(k) * width;
        return step + min;
    } else {
        // Unsigned arithmetic has defined wrapping where int overflow would not. Negative minima
        // still work: -5 with width 10 gives 5 at k = 1.
        const unsigned int e = static_cast<unsigned int>(min) +
                               static_cast<unsigned int>(k) * static_cast<unsigned int>(width);
        if constexpr (vorla::isBool<T>)
            return e != 0u;
        else
            return static_cast<T>(e);
    }
}

// Counts the selected elements into bins counters (bins >= 1 whenever one is selected).
template <class T, class Selected>
Vectorui countBins(const T* x, int n, T min, T width, int bins, Selected selected)
{
    Vectorui counts(static_cast<unsigned int>(bins));
    for (int k = 0; k < bins; ++k) counts[k] = 0u;
    if constexpr (vorla::isInteger<T>) {
        // When no edge wraps they rise by width from min: the bin the search below
        // finds (the last edge not above the value, else bin 0) is then a quotient.
        const long long first = static_cast<long long>(min);
        const long long w = static_cast<long long>(width);
        // Both conditions are needed: a positive width makes the edges rise, and a last edge
        // within the range of T means no earlier edge wrapped. Otherwise the search below handles
        // the bins.
        if (bins >= 1 && w > 0 &&
            first + static_cast<long long>(bins - 1) * w <= static_cast<long long>(std::numeric_limits<T>::max())) {
            const long long top = bins - 1;
            for (int i = 0; i < n; ++i) {
                if (!selected(i)) continue;
                const long long v = static_cast<long long>(x[i]);
                // With min 10, width 5 and 3 bins, 17 gives 7 / 5 = 1. The test against first
                // keeps a low value such as 3 from producing index -1; a high value such as 99
                // gives 17 and is cut to the last bin, 2.
                long long k = v < first ? 0 : w == 1 ? v - first : (v - first) / w;
                if (k > top) k = top;
                ++counts[static_cast<int>(k)];
            }
            return counts;
        }
    }
    for (int i = 0; i < n; ++i) {
        if (!selected(i)) continue;
        int lo = 0;
        int hi = bins;
        // Bin lo is 0 or has an edge not above the value; hi is bins or has an edge above it.
        // Edges 0, 1, 2, 3 and value 2.5: mid 2 raises lo to 2, mid 3 lowers hi to 3, and bin 2 is
        // counted. Edge 0 is never tested, so values below min land in bin 0; a floating NaN
        // always moves lo up and ends in the last bin.
        while (lo + 1 < hi) {
            const int mid = (lo + hi) / 2;
            if (binEdge(min, width, mid) > x[i])
                hi = mid;
            else
                lo = mid;
        }
        ++counts[lo];
    }
    return counts;
}

}  // namespace

template <class T>
T Vector<T>::mean() const
{
    if constexpr (refusesMean<T>) {
        vorlaRefuse<T>("% Vector<%>::mean()");
    } else {
        if (size_ <= 0) raise<SizeError>("T Vector<T>::mean() const", "This vector is empty.");
        const T s = sum();
        // The bool sum is at most 1 as an int, so the integer quotient is non-zero only for a
        // single true element.
        if constexpr (vorla::isBool<T>)
            return (static_cast<int>(s) / size_) != 0;
        else
            return s / static_cast<T>(size_);
    }
}

template <class T>
T Vector<T>::median() const
{
    if (size_ == 1) return data_[0];
    if (size_ == 2) return average(data_[0], data_[1]);
    if (size_ <= 0) raise<SizeError>("T Vector<T>::median() const", "This vector is empty.");
    // The working copy goes through sort(), which keeps the library sort away from NaN.
    Vector<T> sorted(*this);
    // Sorting a copy leaves this vector's order alone. For (9, 1, 7, 3) the middle pair is 3 and
    // 7, and the result is 5.
    sorted.sort();
    const int m = size_ / 2;
    if (size_ % 2 == 1) return sorted[m];
    return average(sorted[m - 1], sorted[m]);
}

// Sum of squared distances from the mean: (1, 3, 5, 7) has mean 4 and gives 9 + 1 + 1 + 9 = 20.
template <class T>
T Vector<T>::sse() const
{
    if constexpr (refusesSpread<T>) {
        vorlaRefuse<T>("% Vector<%>::sse() const");
    } else {
        if (size_ <= 0) raise<SizeError>("T Vector<T>::sse() const", "This vector is empty.");
        const T m = mean();
        T s = T(0);
        for (int i = 0; i < size_; ++i) {
            const T d = vorla::sub(data_[i], m);
            s = vorla::add(s, vorla::mul(d, d));
        }
        return s;
    }
}

// Divides by the element count, not by one less: the 20 of (1, 3, 5, 7) becomes 5.
template <class T>
T Vector<T>::var() const
{
    if constexpr (refusesSpread<T>) {
        vorlaRefuse<T>("% Vector<%>::var() const");
    } else {
        if (size_ <= 0) raise<SizeError>("T Vector<T>::var() const", "This vector is empty.");
        const T s = sse();
        if constexpr (vorla::isFloating<T>)
            return s / static_cast<T>(size_);
        else
            return static_cast<T>(static_cast<int>(s) / size_);
    }
}

template <class T>
T Vector<T>::std() const
{
    if constexpr (refusesSpread<T>)
        vorlaRefuse<T>("% Vector<%>::std() const");
    else
        return root(var());
}

// The unbiased form is sqrt(sse / (n * (n - 1))), the other sqrt(sse) / n. For (1, 3, 5, 7) they
// give about 1.29 and 1.12.
template <class T>
T Vector<T>::sem(const bool unbiased) const
{
    if constexpr (refusesSpread<T>) {
        vorlaRefuse<T>("% Vector<%>::sem(const bool) const");
    } else {
        const char* where = "T Vector<T>::sem(const bool) const";
        if (size_ <= 0) raise<SizeError>(where, "This vector is empty.");
        // With one element the divisor n - 1 would be zero.
        if (unbiased && size_ == 1) raise<SizeError>(where, "This vector contains a single value.");
        const T s = sse();
        if constexpr (vorla::isBool<T>) {
            return s;
        } else if (unbiased) {
            const T r = root(s);
            // Two roots in double avoid the int product n * (n - 1), which would overflow from n =
            // 46342.
            const double d = std::sqrt(static_cast<double>(size_)) * std::sqrt(static_cast<double>(size_ - 1));
            if constexpr (std::is_same_v<T, float>)
                return static_cast<float>(static_cast<double>(r) / d);
            else if constexpr (std::is_same_v<T, long double>)
                return r / static_cast<long double>(d);
            else if constexpr (std::is_same_v<T, double>)
                return r / d;
            else
                return vorla::truncTo<T>(static_cast<double>(r) / d);
        } else {
            const T r = root(s);
            if constexpr (vorla::isFloating<T>)
                return r / static_cast<T>(size_);
            else
                return static_cast<T>(static_cast<int>(r) / size_);
        }
    }
}

// Median of the distances from the median: (1, 2, 9) has median 2 and distances 1, 0, 7, so the
// result is 1. An empty vector raises inside median().
template <class T>
T Vector<T>::mad() const
{
    if constexpr (refusesMad<T>) {
        vorlaRefuse<T>("% Vector<%>::mad() const");
    } else {
        Vector<T> d(size_ > 0 ? static_cast<unsigned int>(size_) : 0u);
        const T m = median();
        for (int i = 0; i < size_; ++i) {
            if constexpr (vorla::isFloating<T>)
                d[i] = std::fabs(data_[i] - m);
            else if constexpr (vorla::isBool<T>)
                d[i] = data_[i] != m;
            else if constexpr (std::is_same_v<T, char>)
                d[i] = static_cast<char>(std::abs(static_cast<int>(data_[i]) - static_cast<int>(m)));
            else
                d[i] = vorla::magnitude(vorla::sub(data_[i], m));
        }
        return d.median();
    }
}

template <class T>
T Vector<T>::percentile(const float p) const
{
    const char* where = "T Vector::percentile(const float) const";
    // This also turns away an empty vector, through the SizeError of isIncreasing(), so an element
    // exists to be indexed below.
    if (!isIncreasing()) raise<UsageError>(where, "This vector is not sorted in increasing order");
    // Written as a negated range test so that a NaN percentage is refused too.
    if (!(p >= 0.0f && p <= 100.0f)) raise<RangeError>(where, "Percentage out of range");
    // Maps 0 to the first index and 100 to the last; 50 with five elements gives index 2. One
    // stored element is returned, without interpolation.
    const double v = (static_cast<double>(size_) - 1.0) * static_cast<double>(p) / 100.0;
    return data_[Maths::fround<double>(v)];
}

template <class T>
Vector<unsigned int> Vector<T>::histogram(T min, T width, int bins) const
{
    const int n = size_ > 0 ? size_ : 0;
    // Zero bins are accepted when there is nothing to count, and the result then has no counters.
    if (bins < 0 || (bins < 1 && n > 0))
        raise<SizeError>("Vectorui Vector<T>::histogram(...)", "Invalid number of bins");
    return countBins(data_, n, min, width, bins, [](int) { return true; });
}

template <class T>
Vector<unsigned int> Vector<T>::histogram(T min, T width, int bins, const Vector<T>& mask) const
{
    const char* where = "Vectorui Vector<T>::histogram(...)";
    if (mask.size_ != size_) raise<SizeError>(where, "Incompatible mask size");
    const int n = size_ > 0 ? size_ : 0;
    auto selected = [&mask](int i) { return mask.data_[i] != T(0); };
    bool anySelected = false;
    // Scans the mask only when bins is below 1, to learn whether any element would need a counter;
    // a mask that selects nothing may go with zero bins.
    for (int i = 0; i < n && bins < 1 && !anySelected; ++i) anySelected = selected(i);
    if (bins < 0 || (bins < 1 && anySelected)) raise<SizeError>(where, "Invalid number of bins");
    return countBins(data_, n, min, width, bins, selected);
}

// An empty vector raises in min(). Integer types are refused by mean(), the last step, so they get
// no record.
template <class T>
Numbers<T> Vector<T>::numbers() const
{
    Numbers<T> record;
    record.setCount(static_cast<unsigned int>(size_));
    record.setMinimum(min());
    record.setMaximum(max());
    record.setMedian(median());
    record.setSum(sum());
    record.setMean(mean());
    return record;
}

#define VECTOR_STATISTICS_MEMBERS(T) \
    template T Vector<T>::mean() const; \
    template T Vector<T>::median() const; \
    template T Vector<T>::sse() const; \
    template T Vector<T>::var() const; \
    template T Vector<T>::std() const; \
    template T Vector<T>::sem(const bool unbiased) const; \
    template T Vector<T>::mad() const; \
    template T Vector<T>::percentile(const float p) const; \
    template Vector<unsigned int> Vector<T>::histogram(T min, T width, int bins) const; \
    template Vector<unsigned int> Vector<T>::histogram(T min, T width, int bins, const Vector<T>& mask) const; \
    template Numbers<T> Vector<T>::numbers() const;

VORLA_FOR_EACH_TYPE(VECTOR_STATISTICS_MEMBERS)

#undef VECTOR_STATISTICS_MEMBERS
