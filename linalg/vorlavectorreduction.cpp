/*
 * Folds a vector into a single value, a running vector, an extreme or a yes/no answer by one pass
 * over its elements. Most folds start from the first element, so an empty vector has no result and
 * raises SizeError; the running sums and products return an empty vector instead, and the two
 * symmetry tests answer by length. The methods keep no state between calls and leave the vector
 * unchanged.
 */
#include "linalg/vorlavector.h"
#include "linalg/vorlainstantiate.h"

#include "foundation/exception.h"

// Reductions, extremes and order tests. Arithmetic stays in the element type
// (vorla::add / vorla::mul); ordering is the element type's own.

namespace {

const char* const emptyWhat = "This vector is empty.";

// x == -y as the antisymmetry test defines it: types narrower than int negate as
// int (so a non-zero unsigned value never pairs), int and unsigned int modulo
// 2^32, floating types by their own negation and equality.
template <class T>
bool isNegationOf(T x, T y)
{
    // Examples: unsigned char 200 and 56 do not pair, as 200 is not -56, while unsigned int 1 and
    // 4294967295 do.
    if constexpr (vorla::isFloating<T>)
        return x == -y;
    else if constexpr (sizeof(T) < sizeof(int))
        return static_cast<int>(x) == -static_cast<int>(y);
    else
        return x == vorla::neg(y);
}

}  // namespace

// For unsigned char, 200 and 100 sum to 44, because the total wraps at 256.
template <class T>
T Vector<T>::sum() const
{
    if (size_ <= 0) raise<SizeError>("T Vector<T>::sum() const", emptyWhat);
    T s = data_[0];
    for (int i = 1; i < size_; ++i) s = vorla::add(s, data_[i]);
    return s;
}

template <class T>
T Vector<T>::prod() const
{
    if (size_ <= 0) raise<SizeError>("T Vector<T>::prod() const", emptyWhat);
    T p = data_[0];
    for (int i = 1; i < size_; ++i) p = vorla::mul(p, data_[i]);
    return p;
}

// Each entry builds on the one before, in the same order as sum(), so the last entry equals sum().
// (1, 2, 3) gives (1, 3, 6).
template <class T>
Vector<T> Vector<T>::csum() const
{
    Vector<T> result(size_ > 0 ? static_cast<unsigned int>(size_) : 0u);
    if (size_ <= 0) return result;
    result.data_[0] = data_[0];
    for (int i = 1; i < size_; ++i) result.data_[i] = vorla::add(result.data_[i - 1], data_[i]);
    return result;
}

template <class T>
Vector<T> Vector<T>::cprod() const
{
    Vector<T> result(size_ > 0 ? static_cast<unsigned int>(size_) : 0u);
    if (size_ <= 0) return result;
    result.data_[0] = data_[0];
    for (int i = 1; i < size_; ++i) result.data_[i] = vorla::mul(result.data_[i - 1], data_[i]);
    return result;
}

// A floating NaN compares false: in first place it stays the result, further on it is skipped.
// max() behaves alike.
template <class T>
T Vector<T>::min() const
{
    if (size_ <= 0) raise<SizeError>("T Vector<T>::min() const", emptyWhat);
    T m = data_[0];
    for (int i = 1; i < size_; ++i)
        if (data_[i] < m) m = data_[i];
    return m;
}

template <class T>
T Vector<T>::max() const
{
    if (size_ <= 0) raise<SizeError>("T Vector<T>::max() const", emptyWhat);
    T m = data_[0];
    for (int i = 1; i < size_; ++i)
        if (data_[i] > m) m = data_[i];
    return m;
}

// The strict comparison keeps the first of equal minima: (4, 1, 1) gives 1. maxPos() settles ties
// the same way.
template <class T>
int Vector<T>::minPos() const
{
    if (size_ <= 0) raise<SizeError>("int Vector<T>::minPos() const", emptyWhat);
    int best = 0;
    for (int i = 1; i < size_; ++i)
        if (data_[i] < data_[best]) best = i;
    return best;
}

template <class T>
int Vector<T>::maxPos() const
{
    if (size_ <= 0) raise<SizeError>("int Vector<T>::maxPos() const", emptyWhat);
    int best = 0;
    for (int i = 1; i < size_; ++i)
        if (data_[i] > data_[best]) best = i;
    return best;
}

// Returns (minimum, maximum).
template <class T>
Vector<T> Vector<T>::range() const
{
    if (size_ <= 0) raise<SizeError>("Vector<T> Vector<T>::range() const", emptyWhat);
    Vector<T> r(2u);
    r.data_[0] = data_[0];
    r.data_[1] = data_[0];
    for (int i = 1; i < size_; ++i) {
        const T v = data_[i];
        // The else is sound because the minimum never exceeds the maximum: a value above the
        // maximum cannot also be a new minimum.
        if (v > r.data_[1])
            r.data_[1] = v;
        else if (v < r.data_[0])
            r.data_[0] = v;
    }
    return r;
}

// Gives the first match, or -1 when there is none. A NaN is never found, since it equals nothing.
template <class T>
int Vector<T>::find(const T& value) const
{
    if (size_ <= 0) raise<SizeError>("int Vector<T>::find(const T&) const", emptyWhat);
    for (int i = 0; i < size_; ++i)
        if (data_[i] == value) return i;
    return -1;
}

// Equal neighbours are allowed, and a NaN passes because no comparison with it is true; callers
// that need strict order or no NaN must test for that themselves.
template <class T>
bool Vector<T>::isIncreasing() const
{
    if (size_ <= 0) raise<SizeError>("bool Vector<T>::isIncreasing() const", emptyWhat);
    for (int i = 0; i + 1 < size_; ++i)
        if (data_[i] > data_[i + 1]) return false;
    return true;
}

template <class T>
bool Vector<T>::isDecreasing() const
{
    if (size_ <= 0) raise<SizeError>("bool Vector<T>::isDecreasing() const", emptyWhat);
    // A single element counts as increasing but not as decreasing.
    if (size_ == 1) return false;
    for (int i = 0; i + 1 < size_; ++i)
        if (data_[i] < data_[i + 1]) return false;
    return true;
}

template <class T>
bool Vector<T>::isSymmetrical() const
{
    if (size_ < 2) return true;
    // Stops before the middle, so each pair is compared once: for five elements i takes 0 and 1.
    // Writing the test as a negated equality makes a NaN pair fail.
    for (int i = 0; i < size_ - 1 - i; ++i)
        if (!(data_[i] == data_[size_ - 1 - i])) return false;
    return true;
}

template <class T>
bool Vector<T>::isAntiSymmetrical() const
{
    // Too short to hold a pair: the answer is false here, but true in isSymmetrical().
    if (size_ < 2) return false;
    for (int i = 0; i < size_ - 1 - i; ++i)
        if (!isNegationOf(data_[i], data_[size_ - 1 - i])) return false;
    return true;
}

#define VECTOR_REDUCTION_MEMBERS(T) \
    template T Vector<T>::sum() const; \
    template T Vector<T>::prod() const; \
    template Vector<T> Vector<T>::csum() const; \
    template Vector<T> Vector<T>::cprod() const; \
    template T Vector<T>::min() const; \
    template T Vector<T>::max() const; \
    template int Vector<T>::minPos() const; \
    template int Vector<T>::maxPos() const; \
    template Vector<T> Vector<T>::range() const; \
    template int Vector<T>::find(const T& value) const; \
    template bool Vector<T>::isIncreasing() const; \
    template bool Vector<T>::isDecreasing() const; \
    template bool Vector<T>::isSymmetrical() const; \
    template bool Vector<T>::isAntiSymmetrical() const;

// The definitions live in this source file, so a new method needs an entry in the list above
// before other sources can link to it.
VORLA_FOR_EACH_TYPE(VECTOR_REDUCTION_MEMBERS)

#undef VECTOR_REDUCTION_MEMBERS
