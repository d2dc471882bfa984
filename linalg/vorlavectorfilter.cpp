#include "linalg/vorlavector.h"
#include "linalg/vorlainstantiate.h"

#include <algorithm>

#include "foundation/exception.h"

// ---------------------------------------------------------------------------
// Correlation, convolution and differences
//
// The running sum of each output element stays in the element type, so integer
// results wrap to its width. Terms are added in increasing distance from the
// centre; the fast paths split the positions into two borders and an interior so
// that the inner loops carry no bounds tests, and vectors too short for that split
// take a bounds-checked path that adds the same terms in the same order.

namespace {

using vorla::add;
using vorla::mul;

// A kernel of odd length as given, or a zero-padded odd copy of an even (or empty)
// one, whose centre is then at n / 2.
template <class T>
const Vector<T>& oddKernel(const Vector<T>& kernel, Vector<T>& padded)
{
    const int n = std::max(kernel.getSize(), 0);
    if (n % 2 == 1) return kernel;
    padded.setSize(n + 1);
    for (int i = 0; i < n; ++i) padded[i] = kernel[i];
    padded[n] = T(0);
    return padded;
}

// c points at the centre weight: c[-d] weighs x[k - d], c[d] weighs x[k + d].
template <class T>
void corrPlain(const T* x, int n, const T* c, int h, T* r)
{
    if (n >= 2 * h) {
        for (int k = 0; k < h; ++k) {
            T s = mul(x[k], c[0]);
            for (int d = 1; d <= k; ++d) s = add(s, add(mul(x[k + d], c[d]), mul(c[-d], x[k - d])));
            for (int d = k + 1; d <= h; ++d) s = add(s, mul(x[k + d], c[d]));
            r[k] = s;
        }
        for (int k = h; k < n - h; ++k) {
            T s = mul(x[k], c[0]);
            for (int d = 1; d <= h; ++d) s = add(s, add(mul(x[k + d], c[d]), mul(c[-d], x[k - d])));
            r[k] = s;
        }
        for (int k = std::max(n - h, h); k < n; ++k) {
            T s = mul(x[k], c[0]);
            for (int d = 1; d <= n - 1 - k; ++d) s = add(s, add(mul(x[k + d], c[d]), mul(c[-d], x[k - d])));
            for (int d = n - k; d <= h; ++d) s = add(s, mul(x[k - d], c[-d]));
            r[k] = s;
        }
        return;
    }
    // Short vector: neighbours may be missing on both sides.
    for (int k = 0; k < n; ++k) {
        T s = mul(x[k], c[0]);
        const int reach = std::min(h, std::max(k, n - 1 - k));
        for (int d = 1; d <= reach; ++d) {
            const bool left = d <= k;
            const bool right = d < n - k;
            if (left && right)
                s = add(s, add(mul(x[k + d], c[d]), mul(c[-d], x[k - d])));
            else if (right)
                s = add(s, mul(x[k + d], c[d]));
            else
                s = add(s, mul(x[k - d], c[-d]));
        }
        r[k] = s;
    }
}

// Adds the pair at distance d when both neighbours lie within the vector: a
// neighbour outside the mask takes the value of its mirror neighbour.
template <class T>
inline T addMaskedPair(T s, const T* x, const T* m, const T* c, int k, int d)
{
    const bool left = m[k - d] != T(0);
    const bool right = m[k + d] != T(0);
    if (left || right) {
        s = add(s, mul(left ? x[k - d] : x[k + d], c[-d]));
        s = add(s, mul(right ? x[k + d] : x[k - d], c[d]));
    }
    return s;
}

template <class T>
void corrMasked(const T* x, const T* m, int n, const T* c, int h, T* r)
{
    if (n >= 2 * h) {
        for (int k = 0; k < h; ++k) {
            r[k] = x[k];
            if (m[k] == T(0)) continue;
            T s = mul(x[k], c[0]);
            for (int d = 1; d <= k; ++d) s = addMaskedPair(s, x, m, c, k, d);
            for (int d = k + 1; d <= h; ++d)
                if (m[k + d] != T(0)) s = add(s, mul(add(c[-d], c[d]), x[k + d]));
            r[k] = s;
        }
        for (int k = h; k < n - h; ++k) {
            r[k] = x[k];
            if (m[k] == T(0)) continue;
            T s = mul(x[k], c[0]);
            for (int d = 1; d <= h; ++d) s = addMaskedPair(s, x, m, c, k, d);
            r[k] = s;
        }
        for (int k = std::max(n - h, h); k < n; ++k) {
            r[k] = x[k];
            if (m[k] == T(0)) continue;
            T s = mul(x[k], c[0]);
            for (int d = 1; d <= n - 1 - k; ++d) s = addMaskedPair(s, x, m, c, k, d);
            for (int d = n - k; d <= h; ++d)
                if (m[k - d] != T(0)) s = add(s, mul(add(c[-d], c[d]), x[k - d]));
            r[k] = s;
        }
        return;
    }
    // Short vector: neighbours may be missing on both sides.
    for (int k = 0; k < n; ++k) {
        r[k] = x[k];
        if (m[k] == T(0)) continue;
        T s = mul(x[k], c[0]);
        const int reach = std::min(h, std::max(k, n - 1 - k));
        for (int d = 1; d <= reach; ++d) {
            const bool hasLeft = d <= k;
            const bool hasRight = d < n - k;
            if (hasLeft && hasRight)
                s = addMaskedPair(s, x, m, c, k, d);
            else if (hasRight) {
                if (m[k + d] != T(0)) s = add(s, mul(add(c[-d], c[d]), x[k + d]));
            } else {
                if (m[k - d] != T(0)) s = add(s, mul(add(c[-d], c[d]), x[k - d]));
            }
        }
        r[k] = s;
    }
}

}  // namespace

template <class T>
Vector<T> Vector<T>::corr(const Vector<T>& kernel) const
{
    Vector<T> padded;
    const Vector<T>& kern = oddKernel(kernel, padded);
    const int n = std::max(size_, 0);
    const int h = kern.size_ / 2;
    Vector<T> result(static_cast<unsigned int>(n));
    corrPlain(data_, n, kern.data_ + h, h, result.data_);
    return result;
}

template <class T>
Vector<T> Vector<T>::corr(const Vector<T>& kernel, const Vector<T>& mask) const
{
    if (mask.size_ != size_)
        raise<SizeError>("Vector<T> Vector<T>::corr(const Vector&, const Vector&) const",
                         "The mask is not the same length as this vector");
    Vector<T> padded;
    const Vector<T>& kern = oddKernel(kernel, padded);
    const int n = std::max(size_, 0);
    const int h = kern.size_ / 2;
    Vector<T> result(static_cast<unsigned int>(n));
    corrMasked(data_, mask.data_, n, kern.data_ + h, h, result.data_);
    return result;
}

template <class T>
Vector<T> Vector<T>::conv(const Vector<T>& kernel) const
{
    Vector<T> reversed(kernel);
    reversed.reverse();
    return corr(reversed);
}

template <class T>
Vector<T> Vector<T>::conv(const Vector<T>& kernel, const Vector<T>& mask) const
{
    Vector<T> reversed(kernel);
    reversed.reverse();
    return corr(reversed, mask);
}

template <class T>
Vector<T> Vector<T>::diff(const int k) const
{
    if (k >= size_)
        raise<SizeError>("Vector<T> Vector<T>::diff(const int) const", "This vector does not contain enough elements");
    const int n = std::max(size_, 0);
    Vector<T> result(static_cast<unsigned int>(n));
    // Elements whose partner at lag k lies outside the vector are zero (the last k,
    // or for a negative lag the first -k).
    for (int i = 0; i < n; ++i) {
        const long long j = static_cast<long long>(i) + k;
        result.data_[i] = j >= 0 && j < n ? vorla::sub(data_[j], data_[i]) : T(0);
    }
    return result;
}

// ---------------------------------------------------------------------------

#define VECTOR_FILTER_MEMBERS(T) \
    template Vector<T> Vector<T>::corr(const Vector<T>& kernel) const; \
    template Vector<T> Vector<T>::corr(const Vector<T>& kernel, const Vector<T>& mask) const; \
    template Vector<T> Vector<T>::conv(const Vector<T>& kernel) const; \
    template Vector<T> Vector<T>::conv(const Vector<T>& kernel, const Vector<T>& mask) const; \
    template Vector<T> Vector<T>::diff(const int k) const;

VORLA_FOR_EACH_TYPE(VECTOR_FILTER_MEMBERS)

#undef VECTOR_FILTER_MEMBERS
