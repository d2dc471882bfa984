#include "linalg/vorlavector.h"
#include "linalg/vorlainstantiate.h"

#include <atomic>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>

#include "foundation/exception.h"
#include "numerics/randomgenerator.h"

// ---------------------------------------------------------------------------
// Storage, views and element access

template <class T>
Vector<T>::Vector() : size_(0), storage_(Storage::owning), data_(nullptr)
{
}

namespace {

// An element count given as unsigned; counts past the largest int (a negative int
// converted) are refused before anything is allocated.
int elementCount(unsigned int n)
{
    if (n > static_cast<unsigned int>(INT_MAX))
        raise<SizeError>("Vector<T>::Vector(unsigned int)", "Size exceeds the largest vector size");
    return static_cast<int>(n);
}

}  // namespace

template <class T>
Vector<T>::Vector(unsigned int n)
    : size_(elementCount(n)), storage_(Storage::owning), data_(n ? new T[n] : nullptr)
{
}

template <class T>
Vector<T>::Vector(const Vector<T>& v) : size_(v.size_), storage_(Storage::owning), data_(nullptr)
{
    if (size_ >= 1) {
        data_ = new T[size_];
        for (int i = 0; i < size_; ++i) data_[i] = v.data_[i];
    }
}

template <class T>
Vector<T>::~Vector()
{
    if (storage_ == Storage::owning) delete[] data_;
}

template <class T>
Vector<T> Vector<T>::view(T* elements, int n)
{
    return Vector<T>(elements, n, Storage::shallow);
}

namespace {

template <class T>
std::atomic<unsigned long long> departures{0};

}  // namespace

template <class T>
unsigned long long Vector<T>::poolDepartures()
{
    return departures<T>.load(std::memory_order_relaxed);
}

template <class T>
void Vector<T>::adopt(T* fresh, int n)
{
    if (storage_ == Storage::owning) delete[] data_;
    if (storage_ == Storage::pooled) departures<T>.fetch_add(1, std::memory_order_relaxed);
    data_ = fresh;
    size_ = n;
    storage_ = Storage::owning;
}

template <class T>
void Vector<T>::setSize(int n)
{
    if (n == size_) return;
    if (storage_ == Storage::shallow)
        raise<UsageError>("void Vector<T>::setSize(const int)", "This is a shallow vector (cannot be resized)");
    adopt(n >= 1 ? new T[n] : nullptr, n);
}

template <class T>
Vector<T>& Vector<T>::operator=(const Vector<T>& v)
{
    if (&v == this) return *this;
    if (v.size_ == size_) {
        // Equal sizes: an overlapping source starts at the same element or later.
        for (int i = 0; i < size_; ++i) data_[i] = v.data_[i];
        return *this;
    }
    if (storage_ == Storage::shallow)
        raise<UsageError>("void Vector<T>::setSize(const int)", "This is a shallow vector (cannot be resized)");
    // v may view this vector's own storage: copy before the old array goes.
    T* fresh = v.size_ >= 1 ? new T[v.size_] : nullptr;
    try {
        for (int i = 0; i < v.size_; ++i) fresh[i] = v.data_[i];
    } catch (...) {
        delete[] fresh;
        throw;
    }
    adopt(fresh, v.size_);
    return *this;
}

template <class T>
void Vector<T>::swap(Vector<T>& v)
{
    if (&v == this) return;
    if (storage_ == Storage::owning && v.storage_ == Storage::owning) {
        std::swap(size_, v.size_);
        std::swap(data_, v.data_);
        return;
    }
    if (size_ == v.size_) {
        for (int i = 0; i < size_; ++i) std::swap(data_[i], v.data_[i]);
        return;
    }
    if (storage_ == Storage::shallow || v.storage_ == Storage::shallow)
        raise<UsageError>("void Vector<T>::swap(Vector&)", "Vector size differ and at least one of them is shallow");
    // A pooled vector of another size: each side takes its own copy of the other's
    // elements, allocated before either changes.
    Vector<T> mine(*this);
    Vector<T> theirs(v);
    adopt(theirs.data_, theirs.size_);
    theirs.data_ = nullptr;
    v.adopt(mine.data_, mine.size_);
    mine.data_ = nullptr;
}

template <class T>
bool Vector<T>::operator==(const Vector<T>& v) const
{
    if (size_ != v.size_) return false;
    for (int i = 0; i < size_; ++i)
        if (!(data_[i] == v.data_[i])) return false;
    return true;
}

template <class T>
bool Vector<T>::operator!=(const Vector<T>& v) const
{
    return !(*this == v);
}

// ---------------------------------------------------------------------------
// Filling, sequences and conversions

template <class T>
void Vector<T>::fill(T x)
{
    for (int i = 0; i < size_; ++i) data_[i] = x;
}

template <class T>
void Vector<T>::setZeros()
{
    fill(T(0));
}

template <class T>
void Vector<T>::setZeros(int n)
{
    setSize(n);
    fill(T(0));
}

template <class T>
void Vector<T>::setOnes()
{
    fill(T(1));
}

template <class T>
void Vector<T>::setOnes(int n)
{
    setSize(n);
    fill(T(1));
}

// Integer sequences are formed in 32-bit unsigned arithmetic and narrowed modulo the
// element width, which gives the wrap-around of int arithmetic without signed
// overflow. For bool, a and b are 0 or 1 and the sum never wraps to 0.
template <class T>
void Vector<T>::setSequence(T a)
{
    for (int i = 0; i < size_; ++i) {
        if constexpr (vorla::isFloating<T>)
            data_[i] = static_cast<T>(i) * a;
        else
            data_[i] = static_cast<T>(static_cast<unsigned int>(i) * static_cast<unsigned int>(a));
    }
}

template <class T>
void Vector<T>::setSequence(T a, T b)
{
    for (int i = 0; i < size_; ++i) {
        if constexpr (vorla::isFloating<T>) {
            const T step = static_cast<T>(i) * b;
            data_[i] = step + a;
        } else {
            data_[i] = static_cast<T>(static_cast<unsigned int>(a) +
                                      static_cast<unsigned int>(i) * static_cast<unsigned int>(b));
        }
    }
}

template <class T>
void Vector<T>::setCanonical(int k)
{
    fill(T(0));
    data_[k] = T(1);
}

// ---------------------------------------------------------------------------
// Building, slicing and rearranging

template <class T>
Vector<T> Vector<T>::copy(int i, int j) const
{
    const long long n = static_cast<long long>(j) - i + 1;
    Vector<T> result(n > 0 ? static_cast<unsigned int>(n) : 0u);
    for (int k = 0; k < result.size_; ++k) result.data_[k] = data_[i + k];
    return result;
}

template <class T>
void Vector<T>::paste(int p, const Vector<T>& v)
{
    const int m = v.size_ > 0 ? v.size_ : 0;
    if (p < 0 || static_cast<long long>(p) + m > size_)
        raise<SizeError>("Vector Vector<T>::paste(...)", "Vector to large to be pasted at specified position");
    // A source viewing this vector's storage ahead of the target is copied from its end.
    if (m > 0 && std::less<const T*>()(v.data_, data_ + p)) {
        for (int k = m - 1; k >= 0; --k) data_[p + k] = v.data_[k];
    } else {
        for (int k = 0; k < m; ++k) data_[p + k] = v.data_[k];
    }
}

namespace {

// Combined size of two vectors; sizes of 0 or below count as empty.
int joinedSize(int n, int m, const char* where)
{
    const long long total = static_cast<long long>(n > 0 ? n : 0) + (m > 0 ? m : 0);
    if (total > INT_MAX) raise<SizeError>(where, "Combined size exceeds the largest vector size");
    return static_cast<int>(total);
}

}  // namespace

template <class T>
void Vector<T>::append(const Vector<T>& v)
{
    const char* where = "void Vector<T>::append(const Vector&)";
    if (storage_ == Storage::shallow) raise<UsageError>(where, "This is a shallow vector (cannot be resized)");
    Vector<T> t(static_cast<unsigned int>(joinedSize(size_, v.size_, where)));
    const int n = size_ > 0 ? size_ : 0;
    for (int k = 0; k < n; ++k) t.data_[k] = data_[k];
    t.paste(n, v);
    adopt(t.data_, t.size_);
    t.data_ = nullptr;
}

template <class T>
void Vector<T>::prepend(const Vector<T>& v)
{
    const char* where = "void Vector<T>::prepend(const Vector&)";
    if (storage_ == Storage::shallow) raise<UsageError>(where, "This is a shallow vector (cannot be resized)");
    Vector<T> t(static_cast<unsigned int>(joinedSize(size_, v.size_, where)));
    const int m = v.size_ > 0 ? v.size_ : 0;
    t.paste(0, v);
    for (int k = 0; k < t.size_ - m; ++k) t.data_[m + k] = data_[k];
    adopt(t.data_, t.size_);
    t.data_ = nullptr;
}

template <class T>
void Vector<T>::reverse()
{
    if (size_ < 2) return;
    for (int i = 0, j = size_ - 1; i < j; ++i, --j) std::swap(data_[i], data_[j]);
}

// The comparison ranks NaN neither below nor equal to anything, which is no order
// at all; NaNs are therefore gathered at the end first and the rest is sorted, so
// the library sort only ever sees a consistent order.
template <class T>
void Vector<T>::sort()
{
    int n = size_;
    if (n < 2) return;
    if constexpr (vorla::isFloating<T>) {
        int kept = 0;
        for (int i = 0; i < n; ++i)
            if (!std::isnan(data_[i])) std::swap(data_[kept++], data_[i]);
        n = kept;
    }
    std::qsort(data_, static_cast<std::size_t>(n), sizeof(T), &Vector<T>::__compare);
}

template <class T>
int Vector<T>::__compare(const void* a, const void* b)
{
    const T x = *static_cast<const T*>(a);
    const T y = *static_cast<const T*>(b);
    if (x == y) return 0;
    if (x < y) return -1;
    return 1;
}

template <class T>
void Vector<T>::shuffle(RandomGenerator& g)
{
    const int n = size_;
    for (int k = 0; k < n; ++k) {
        const int a = static_cast<int>(g.uniformL(n));
        const int b = static_cast<int>(g.uniformL(n));
        if (a != b) std::swap(data_[a], data_[b]);
    }
}

template <class T>
void Vector<T>::shuffle(const Vector<int>& p)
{
    if (p.getSize() != size_)
        raise<SizeError>("void Vector<T>::shuffle(const Vector<int>&)",
                         "Permutation size differs from number of elements");
    if (size_ <= 0) return;
    const Vector<T> x(*this);
    for (int i = 0; i < size_; ++i) data_[i] = x.data_[p[i]];
}

template <class T>
void Vector<T>::unshuffle(const Vector<int>& p)
{
    if (p.getSize() != size_)
        raise<SizeError>("void Vector<T>::unshuffle(const Vector<int>&)",
                         "Permutation size differs from number of elements");
    if (size_ <= 0) return;
    const Vector<T> x(*this);
    if constexpr (std::is_same_v<T, int>) {
        if (p.data() == data_) {
            // The permutation is this vector itself: its entries are read from the copy.
            for (int i = 0; i < size_; ++i) data_[x.data_[i]] = x.data_[i];
            return;
        }
    }
    for (int i = 0; i < size_; ++i) data_[p[i]] = x.data_[i];
}

// ---------------------------------------------------------------------------

VORLA_INSTANTIATE(Vector)

// Column storage of data tables: only storage, access, swap and paste.
#define VORLA_STORAGE_ONLY(T)                                   \
    template Vector<T>::Vector();                               \
    template Vector<T>::Vector(unsigned int);                   \
    template Vector<T>::Vector(const Vector<T>&);               \
    template Vector<T>::~Vector();                              \
    template Vector<T> Vector<T>::view(T*, int);                \
    template void Vector<T>::setSize(int);                      \
    template Vector<T>& Vector<T>::operator=(const Vector<T>&); \
    template void Vector<T>::swap(Vector<T>&);                  \
    template void Vector<T>::paste(int, const Vector<T>&);

VORLA_STORAGE_ONLY(long)
VORLA_STORAGE_ONLY(std::string)
