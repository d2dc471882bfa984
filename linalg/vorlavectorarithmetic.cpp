/*
 * Implements the arithmetic of Vector: element-wise operators, products, norms, distances, angle
 * and the search for the dominant axis. Element operations go through the vorla helpers, so the
 * loops here settle only sizes, order and storage. Operators returning a vector leave their
 * operands alone, while the compound ones write into the existing elements, which for a view is
 * the caller's memory. The geometric methods build on each other: scalarProduct feeds snorm, that
 * feeds norm, and normalize and angle start from norm. Element types without a meaningful root are
 * turned away at compile-time branches that raise a TypeError when called.
 */
#include <cmath>

#include "foundation/exception.h"
#include "linalg/vorlamatrix.h"
#include "linalg/vorlainstantiate.h"
#include "linalg/vorlatypes.h"
#include "linalg/vorlavector.h"

namespace {

// A stored size can be negative, since setSize and view keep the n they are given. Converted
// directly, -2 would become a count above INT_MAX, which the Vector constructor refuses with a
// SizeError; here it becomes 0 and the result is an ordinary empty vector.
unsigned int countOf(int size)
{
    return size > 0 ? static_cast<unsigned int>(size) : 0u;
}

}  // namespace

// ---------------------------------------------------------------------------
// Element-wise arithmetic

template <class T>
Vector<T> Vector<T>::operator+(const Vector<T>& v) const
{
    // Sizes are compared as stored, so -1 against 0 is refused although neither vector holds an
    // element.
    if (size_ != v.size_)
        raise<SizeError>("Vector Vector<T>::operator+(const Vector&) const",
                         "Incompatible vector dimensions");
    Vector<T> result(countOf(size_));
    for (int i = 0; i < size_; ++i) result.data_[i] = vorla::add(data_[i], v.data_[i]);
    return result;
}

template <class T>
Vector<T> Vector<T>::operator-(const Vector<T>& v) const
{
    if (size_ != v.size_)
        raise<SizeError>("Vector<T> Vector<T>::operator-(const Vector&) const", "Incompatible vector dimensions");
    Vector<T> result(countOf(size_));
    for (int i = 0; i < size_; ++i) result.data_[i] = vorla::sub(data_[i], v.data_[i]);
    return result;
}

template <class T>
Vector<T> Vector<T>::operator/(const Vector<T>& v) const
{
    if (size_ != v.size_)
        raise<SizeError>("Vector<T> Vector<T>::operator/(const Vector&) const", "Incompatible vector dimensions");
    Vector<T> result(countOf(size_));
    for (int i = 0; i < size_; ++i) result.data_[i] = vorla::div(data_[i], v.data_[i]);
    return result;
}

template <class T>
Vector<T> Vector<T>::pointwiseProduct(const Vector<T>& v) const
{
    if (size_ != v.size_)
        raise<SizeError>("Vector pointwiseProduct(const Vector&) const",
                         "The two vectors have different sizes");
    Vector<T> result(countOf(size_));
    for (int i = 0; i < size_; ++i) result.data_[i] = vorla::mul(data_[i], v.data_[i]);
    return result;
}

template <class T>
Vector<T> Vector<T>::operator-() const
{
    Vector<T> result(countOf(size_));
    for (int i = 0; i < size_; ++i) result.data_[i] = vorla::neg(data_[i]);
    return result;
}

template <class T>
Vector<T> Vector<T>::operator+(T x) const
{
    // The copy constructor allocates its own array even when this vector is a view or pooled, so
    // the compound operator below cannot write into the original elements.
    Vector<T> result(*this);
    result += x;
    return result;
}

template <class T>
Vector<T> Vector<T>::operator-(T x) const
{
    Vector<T> result(*this);
    result -= x;
    return result;
}

template <class T>
Vector<T> Vector<T>::operator*(T x) const
{
    Vector<T> result(*this);
    result *= x;
    return result;
}

template <class T>
Vector<T> Vector<T>::operator/(T x) const
{
    Vector<T> result(*this);
    result /= x;
    return result;
}

template <class T>
void Vector<T>::operator+=(const Vector<T>& v)
{
    if (size_ != v.size_)
        raise<SizeError>("void Vector<T>::operator+=(const Vector&)",
                         "Incompatible vector dimensions");
    // Both operands of an element are read before it is written, so v may be this very vector. A
    // view shifted against this storage is different: it would deliver elements already changed by
    // earlier steps.
    for (int i = 0; i < size_; ++i) data_[i] = vorla::add(data_[i], v.data_[i]);
}

template <class T>
void Vector<T>::operator-=(const Vector<T>& v)
{
    if (size_ != v.size_)
        raise<SizeError>("void Vector<T>::operator-=(const Vector&)",
                         "Incompatible vector dimensions");
    for (int i = 0; i < size_; ++i) data_[i] = vorla::sub(data_[i], v.data_[i]);
}

template <class T>
void Vector<T>::operator/=(const Vector<T>& v)
{
    if (size_ != v.size_)
        raise<SizeError>("void Vector<T>::operator/=(const Vector&)",
                         "Incompatible vector dimensions");
    for (int i = 0; i < size_; ++i) data_[i] = vorla::div(data_[i], v.data_[i]);
}

template <class T>
void Vector<T>::operator+=(T x)
{
    for (int i = 0; i < size_; ++i) data_[i] = vorla::add(data_[i], x);
}

template <class T>
void Vector<T>::operator-=(T x)
{
    for (int i = 0; i < size_; ++i) data_[i] = vorla::sub(data_[i], x);
}

template <class T>
void Vector<T>::operator*=(T x)
{
    // x is a copy, so it may come from this vector: with elements 2 and 3, v *= v[0] gives 4 and
    // 6, as the factor stays 2 after the first element has changed.
    for (int i = 0; i < size_; ++i) data_[i] = vorla::mul(data_[i], x);
}

template <class T>
void Vector<T>::operator/=(T x)
{
    for (int i = 0; i < size_; ++i) data_[i] = vorla::div(data_[i], x);
}

template <class T>
void Vector<T>::apply(T (*f)(T))
{
    // f is called once per element in index order and must not be null unless the vector is empty.
    for (int i = 0; i < size_; ++i) data_[i] = f(data_[i]);
}

// ---------------------------------------------------------------------------
// Products, norms and distances

template <class T>
T Vector<T>::scalarProduct(const Vector<T>& v) const
{
    if (size_ != v.size_)
        raise<SizeError>("T Vector<T>::scalarProduct(const Vector&) const", "The two vectors have different sizes");
    // The sum is kept in T itself, with no wider accumulator for narrow types. Empty vectors give
    // 0.
    T s = T(0);
    for (int i = 0; i < size_; ++i) s = vorla::add(s, vorla::mul(data_[i], v.data_[i]));
    return s;
}

template <class T>
Vector<T> Vector<T>::vectorProduct(const Vector<T>& v) const
{
    if (size_ != 3 || v.size_ != 3)
        raise<SizeError>("Vector vectorProduct(const Vector&) const",
                         "At least one vector have a size different from 3");
    // The result is a separate vector, so a and b stay intact while all three components are
    // formed, even if both are the same vector. For (1,0,0) and (0,1,0) only the last line is
    // non-zero: 1*1 - 0*0, giving (0,0,1).
    const T* a = data_;
    const T* b = v.data_;
    Vector<T> r(3);
    r.data_[0] = vorla::sub(vorla::mul(a[1], b[2]), vorla::mul(a[2], b[1]));
    r.data_[1] = vorla::sub(vorla::mul(a[2], b[0]), vorla::mul(a[0], b[2]));
    r.data_[2] = vorla::sub(vorla::mul(a[0], b[1]), vorla::mul(a[1], b[0]));
    return r;
}

template <class T>
Matrix<T> Vector<T>::outerProduct(const Vector<T>& v) const
{
    // The sizes need not match: this vector gives the rows and v the columns. For (2,3) and
    // (4,5,6), row 1 is 3 times v, that is 12, 15, 18.
    Matrix<T> result(static_cast<unsigned int>(size_), static_cast<unsigned int>(v.size_));
    for (int i = 0; i < size_; ++i) {
        Vector<T>& row = result[i];
        for (int j = 0; j < v.size_; ++j) row.data_[j] = vorla::mul(data_[i], v.data_[j]);
    }
    return result;
}

template <class T>
T Vector<T>::snorm() const
{
    return scalarProduct(*this);
}

template <class T>
T Vector<T>::norm() const
{
    // The branch is chosen per element type at compile time. Integer types need no return value
    // because vorlaRefuse never returns; for bool, 0 and 1 are their own roots; for the rest,
    // (3,4) gives the root of 25, which is 5.
    if constexpr (vorla::isInteger<T>)
        vorlaRefuse<T>("% Vector<%>::norm() const");
    else if constexpr (vorla::isBool<T>)
        return snorm();
    else
        return std::sqrt(snorm());
}

template <class T>
T Vector<T>::normalize()
{
    if constexpr (vorla::isInteger<T>) {
        vorlaRefuse<T>("void Vector<%>::normalize()");
    } else {
        // The norm is taken once before any element changes, so every element is divided by the
        // same value.
        const T n = norm();
        // A zero or NaN norm fails this test and leaves the elements as they were, so the caller
        // can tell from the returned value whether scaling took place.
        if (n > 0)
            for (int i = 0; i < size_; ++i) data_[i] = vorla::div(data_[i], n);
        return n;
    }
}

template <class T>
T Vector<T>::sdistance(const Vector<T>& v) const
{
    if (size_ != v.size_)
        raise<SizeError>("T Vector<T>::sdistance(const Vector&) const", "The two vectors have different sizes");
    T s = T(0);
    for (int i = 0; i < size_; ++i) {
        // The direction of the difference does not matter once it is squared: (1,2) and (4,6) give
        // 9 + 16 = 25.
        const T d = vorla::sub(v.data_[i], data_[i]);
        s = vorla::add(s, vorla::mul(d, d));
    }
    return s;
}

template <class T>
T Vector<T>::distance(const Vector<T>& v) const
{
    // char must be tested before the general integer branch, which would refuse it. Its root loses
    // the fraction: a sum of 8 gives 2.
    if constexpr (std::is_same_v<T, char>) {
        // A negative 8-bit sum of squares has no root and gives 0.
        return static_cast<char>(vorla::truncToInt(std::sqrt(static_cast<double>(sdistance(v)))));
    } else if constexpr (vorla::isInteger<T>) {
        vorlaRefuse<T>("% Vector<%>::distance(const Vector&) const");
    } else if constexpr (vorla::isBool<T>) {
        return sdistance(v);
    } else {
        return std::sqrt(sdistance(v));
    }
}

template <class T>
T Vector<T>::angle(const Vector<T>& v) const
{
    // Calling norm first means an integer vector raises norm's TypeError, with norm's where text,
    // before scalarProduct gets to compare the sizes.
    const T na = norm();
    const T nb = v.norm();
    const T c = scalarProduct(v);
    // The angle is reduced to whether it differs from zero: a quotient of 1 has arc cosine 0 and
    // gives false, a quotient of 0 gives about 1.57 and so true.
    if constexpr (vorla::isBool<T>) {
        // Integer quotient of truth values; without a true element in both it is taken as 0.
        return std::acos(static_cast<double>(vorla::div(c, vorla::mul(na, nb)))) != 0.0;
    } else if constexpr (vorla::isFloating<T>) {
        // Rounding may push the quotient of parallel vectors just beyond +-1; NaN stays NaN.
        T q = c / (na * nb);
        // Without this clamp, a quotient just above 1 would make acos return NaN instead of 0.
        if (q > T(1))
            q = T(1);
        else if (q < T(-1))
            q = T(-1);
        // The result is in radians, from 0 to pi. A zero vector has no direction: its quotient is
        // 0/0, so NaN is returned.
        return std::acos(q);
    } else {
        return T(0);  // not reached: norm() refuses the integer types
    }
}

template <class T>
int Vector<T>::closestAxis() const
{
    // An empty vector also answers 0, so callers that need a real index must check the size
    // themselves.
    if (size_ < 1) return 0;
    T best = vorla::magnitude(data_[0]);
    int k = 0;
    for (int i = 1; i < size_; ++i) {
        const T a = vorla::magnitude(data_[i]);
        // The strict comparison keeps the first of equal magnitudes: -3, 3, 1 gives index 0.
        // Comparisons with NaN are false, so a NaN magnitude is passed over later on but stays the
        // winner at index 0.
        if (a > best) {
            best = a;
            k = i;
        }
    }
    return k;
}

// ---------------------------------------------------------------------------

#define VECTOR_ARITHMETIC_MEMBERS(T) \
    template Vector<T> Vector<T>::operator+(const Vector<T>& v) const; \
    template Vector<T> Vector<T>::operator-(const Vector<T>& v) const; \
    template Vector<T> Vector<T>::operator/(const Vector<T>& v) const; \
    template Vector<T> Vector<T>::pointwiseProduct(const Vector<T>& v) const; \
    template Vector<T> Vector<T>::operator-() const; \
    template Vector<T> Vector<T>::operator+(T x) const; \
    template Vector<T> Vector<T>::operator-(T x) const; \
    template Vector<T> Vector<T>::operator*(T x) const; \
    template Vector<T> Vector<T>::operator/(T x) const; \
    template void Vector<T>::operator+=(const Vector<T>& v); \
    template void Vector<T>::operator-=(const Vector<T>& v); \
    template void Vector<T>::operator/=(const Vector<T>& v); \
    template void Vector<T>::operator+=(T x); \
    template void Vector<T>::operator-=(T x); \
    template void Vector<T>::operator*=(T x); \
    template void Vector<T>::operator/=(T x); \
    template void Vector<T>::apply(T (*f)(T)); \
    template T Vector<T>::scalarProduct(const Vector<T>& v) const; \
    template Vector<T> Vector<T>::vectorProduct(const Vector<T>& v) const; \
    template Matrix<T> Vector<T>::outerProduct(const Vector<T>& v) const; \
    template T Vector<T>::snorm() const; \
    template T Vector<T>::norm() const; \
    template T Vector<T>::normalize(); \
    template T Vector<T>::sdistance(const Vector<T>& v) const; \
    template T Vector<T>::distance(const Vector<T>& v) const; \
    template T Vector<T>::angle(const Vector<T>& v) const; \
    template int Vector<T>::closestAxis() const;

// The member bodies are defined in this source file, so other sources link against the
// instantiations made here. A member added above needs its own line in the list.
VORLA_FOR_EACH_TYPE(VECTOR_ARITHMETIC_MEMBERS)

#undef VECTOR_ARITHMETIC_MEMBERS
