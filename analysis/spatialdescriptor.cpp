/*
 * Turns the distances measured on a point pattern into a sorted list with its cumulative values. A
 * derived class measures one pattern and hands its distances to finish, or squared ones to
 * finishSquared, which takes the roots and then calls finish. The form for a set runs that
 * single-pattern evaluation once per pattern and stores the results as matrix rows, which
 * evalAverage then reduces to one mean curve.
 */
#include "analysis/spatialdescriptor.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "foundation/exception.h"
#include "geometry/shapeset.h"
#include "geometry/vertices.h"
#include "linalg/vorlamatrix.h"
#include "linalg/vorlavector.h"
#include "numerics/cdftools.h"

namespace {

template <class T>
const Vertices<T>& patternOf(const ShapeSet<T>& patterns, int i)
{
    const Shape<T>* s = patterns[i];
    if (!s)
        raise<UsageError>("void SpatialDescriptor<T>::eval(const ShapeSet<T>&, Matrix<T>&) const",
                          "The set has an empty slot");
    return dynamic_cast<const Vertices<T>&>(*s);
}

// Below this many values the comparison sort is as fast.
const int smallestRadixSorted = 256;

// Sorts non-negative values by their bit patterns, which order as the values do:
// least significant digit first, eleven bits a pass, passes in which every key has
// the same digit skipped. False, the values untouched, for a negative sign bit.
template <class T, class Key>
bool radixSort(T* values, int n)
{
    constexpr int bits = 11;
    // The division rounds up: 32-bit keys need (32 + 10) / 11 = 3 passes, 64-bit keys (64 + 10) /
    // 11 = 6.
    constexpr int passes = (8 * int(sizeof(Key)) + bits - 1) / bits;
    constexpr Key mask = (Key(1) << bits) - 1;
    std::unique_ptr<Key[]> keys(new Key[static_cast<std::size_t>(n)]);
    std::unique_ptr<Key[]> other(new Key[static_cast<std::size_t>(n)]);
    // One read of the input counts the digits of all passes, which stays valid because a pass
    // reorders the keys without changing them.
    std::vector<std::array<int, std::size_t(1) << bits>> counts(passes);
    for (auto& c : counts) c.fill(0);
    for (int i = 0; i < n; ++i) {
        Key k;
        std::memcpy(&k, &values[i], sizeof(Key));
        // Negative zero also has this bit set. Nothing has been written to the values yet, so the
        // caller can still sort them by comparison.
        if (k >> (8 * sizeof(Key) - 1)) return false;
        keys[static_cast<std::size_t>(i)] = k;
        for (int p = 0; p < passes; ++p) ++counts[static_cast<std::size_t>(p)][(k >> (p * bits)) & mask];
    }
    for (int p = 0; p < passes; ++p) {
        auto& c = counts[static_cast<std::size_t>(p)];
        if (c[(keys[0] >> (p * bits)) & mask] == n) continue;
        // Counts become the first output index of each digit: 2, 0, 3 turns into 0, 2, 2.
        int sum = 0;
        for (int& x : c) {
            const int here = x;
            x = sum;
            sum += here;
        }
        // The forward scan keeps keys with equal digits in their current order, without which the
        // work of the earlier passes would be lost.
        for (int i = 0; i < n; ++i) {
            const Key k = keys[static_cast<std::size_t>(i)];
            other[static_cast<std::size_t>(c[(k >> (p * bits)) & mask]++)] = k;
        }
        // After the swap keys holds the latest order again, so the final copy is right however
        // many passes were skipped.
        keys.swap(other);
    }
    for (int i = 0; i < n; ++i) std::memcpy(&values[i], &keys[static_cast<std::size_t>(i)], sizeof(Key));
    return true;
}

// Sorts values that hold no NaN.
template <class T>
void sortNumbers(T* values, int n)
{
    // The key type must have the size of the value; long double takes the comparison sort at every
    // length.
    if constexpr (std::is_same_v<T, float>) {
        if (n >= smallestRadixSorted && radixSort<T, std::uint32_t>(values, n)) return;
    } else if constexpr (std::is_same_v<T, double>) {
        if (n >= smallestRadixSorted && radixSort<T, std::uint64_t>(values, n)) return;
    }
    std::sort(values, values + n);
}

}  // namespace

template <class T>
SpatialDescriptor<T>::~SpatialDescriptor() = default;

template <class T>
void SpatialDescriptor<T>::finish(Vector<T>& values, Vector<T>& cdf, bool finite)
{
    // A NaN breaks the strict ordering that std::sort requires, so such values go to the vector's
    // own sort.
    if (finite)
        sortNumbers(values.data(), values.getSize());
    else
        values.sort();
    const Vector<T> c = CDFTools<T>().cdf(values);
    cdf.setSize(c.getSize());
    cdf = c;
}

template <class T>
void SpatialDescriptor<T>::finishSquared(const Vector<T>& squares, Vector<T>& values, Vector<T>& cdf)
{
    const int m = squares.getSize();
    values.setSize(m);
    bool finite = true;
    for (int k = 0; k < m; ++k) {
        values[k] = std::sqrt(squares[k]);
        // Only a NaN clears the flag; an infinite distance still orders correctly.
        if (std::isnan(values[k])) finite = false;
    }
    finish(values, cdf, finite);
}

template <class T>
void SpatialDescriptor<T>::eval(const ShapeSet<T>& patterns, Matrix<T>& m) const
{
    const int p = patterns.getSize();
    if (p == 0) {
        m.setSize(0, 0);
        return;
    }
    Vector<T> values;
    Vector<T> cdf;
    // The first pattern is evaluated apart because its number of values sets the column count. The
    // cumulative values are overwritten by each pattern and not kept.
    eval(patternOf(patterns, 0), values, cdf);
    m.setSize(p, values.getSize());
    m[0] = values;
    for (int i = 1; i < p; ++i) eval(patternOf(patterns, i), m[i], cdf);
}

template <class T>
void SpatialDescriptor<T>::evalAverage(const Matrix<T>& m, const Vector<T>& x, Vector<T>& y) const
{
    y = CDFTools<T>().average(m, x);
}

template <class T>
void SpatialDescriptor<T>::evalAverage(const ShapeSet<T>& patterns, const Vector<T>& x, Vector<T>& y) const
{
    Matrix<T> m;
    eval(patterns, m);
    evalAverage(m, x, y);
}

template class SpatialDescriptor<float>;
template class SpatialDescriptor<double>;
template class SpatialDescriptor<long double>;
