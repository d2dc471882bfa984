#ifndef LINALG_VORLAVECTOR_H
#define LINALG_VORLAVECTOR_H

#include <iosfwd>
#include <string>
#include <type_traits>

#include "linalg/vorlaarithmetic.h"
#include "linalg/vorlainstantiate.h"

template <class T>
class Matrix;
template <class T>
class Numbers;
class RandomGenerator;

// One-dimensional numeric array. An owning vector holds its own elements; a shallow
// vector (a view) refers to memory owned elsewhere and never changes its size; a
// pooled vector's elements lie in a pool's block that it never frees: resizing it gives
// it an array of its own and it becomes owning.
// Exists for bool, char, unsigned char, short, unsigned short, int, unsigned int,
// float, double and long double; long and std::string only as column storage
// (construction, size, element access, assignment, swap and paste).
template <class T>
class Vector
{
public:
    // Storage, views and element access.
    Vector();
    explicit Vector(unsigned int n);
    Vector(const Vector<T>& v);
    virtual ~Vector();

    // A view of n elements at the given memory, which stays owned by the caller.
    static Vector<T> view(T* elements, int n);
    // A pooled vector of n elements at the given memory, which the pool keeps and
    // frees; an empty one (n of 0 or below) is an ordinary empty vector.
    static Vector<T> pooled(T* elements, int n)
    {
        return n > 0 ? Vector<T>(elements, n, Storage::pooled) : Vector<T>(nullptr, n, Storage::owning);
    }

    // The number of pooled vectors of this element type that took an array of their
    // own, over every thread since the start: a pool that counts the same before and
    // after looking at its vectors knows that none of them has left it since.
    static unsigned long long poolDepartures();

    void setSize(int n);
    Vector<T>& operator=(const Vector<T>& v);
    void swap(Vector<T>& v);

    int getSize() const { return size_; }
    bool isShallow() const { return storage_ == Storage::shallow; }
    T* data() { return data_; }
    const T* data() const { return data_; }
    T& operator[](int i) { return data_[i]; }
    const T& operator[](int i) const { return data_[i]; }
    bool operator==(const Vector<T>& v) const;
    bool operator!=(const Vector<T>& v) const;

    // Filling, sequences and conversions.
    void fill(T x);
    void setZeros();
    void setZeros(int n);
    void setOnes();
    void setOnes(int n);
    void setSequence(T a);
    void setSequence(T a, T b);
    void setCanonical(int k);
    template <class U>
    Vector<U> toType() const;

    // Building, slicing and rearranging.
    Vector<T> copy(int i, int j) const;
    void paste(int p, const Vector<T>& v);
    void append(const Vector<T>& v);
    void prepend(const Vector<T>& v);
    void reverse();
    void sort();
    static int __compare(const void* a, const void* b);
    void shuffle(RandomGenerator& g);
    void shuffle(const Vector<int>& p);
    void unshuffle(const Vector<int>& p);

    // Element-wise arithmetic.
    Vector<T> operator+(const Vector<T>& v) const;
    Vector<T> operator-(const Vector<T>& v) const;
    Vector<T> operator/(const Vector<T>& v) const;
    Vector<T> pointwiseProduct(const Vector<T>& v) const;
    Vector<T> operator-() const;
    Vector<T> operator+(T x) const;
    Vector<T> operator-(T x) const;
    Vector<T> operator*(T x) const;
    Vector<T> operator/(T x) const;
    void operator+=(const Vector<T>& v);
    void operator-=(const Vector<T>& v);
    void operator/=(const Vector<T>& v);
    void operator+=(T x);
    void operator-=(T x);
    void operator*=(T x);
    void operator/=(T x);
    void apply(T (*f)(T));

    // Products, norms and distances.
    T scalarProduct(const Vector<T>& v) const;
    Vector<T> vectorProduct(const Vector<T>& v) const;
    Matrix<T> outerProduct(const Vector<T>& v) const;
    T snorm() const;
    T norm() const;
    // Divides every element by the norm when it is positive; returns the norm.
    T normalize();
    T sdistance(const Vector<T>& v) const;
    T distance(const Vector<T>& v) const;
    T angle(const Vector<T>& v) const;
    int closestAxis() const;

    // Householder vectors and element tolerance.
    void householderVector(T& beta);
    void householderVector(Vector<T>& target, T& beta) const;
    static T epsilon();

    // Reductions, extremes and order tests.
    T sum() const;
    T prod() const;
    Vector<T> csum() const;
    Vector<T> cprod() const;
    T min() const;
    T max() const;
    int minPos() const;
    int maxPos() const;
    Vector<T> range() const;
    int find(const T& value) const;
    bool isIncreasing() const;
    bool isDecreasing() const;
    bool isSymmetrical() const;
    bool isAntiSymmetrical() const;

    // Descriptive statistics and histograms.
    T mean() const;
    T median() const;
    T sse() const;
    T var() const;
    T std() const;
    T sem(const bool unbiased) const;
    T mad() const;
    T percentile(const float p) const;
    Vector<unsigned int> histogram(T min, T width, int bins) const;
    Vector<unsigned int> histogram(T min, T width, int bins, const Vector<T>& mask) const;

    // Correlation, convolution and differences.
    Vector<T> corr(const Vector<T>& kernel) const;
    Vector<T> corr(const Vector<T>& kernel, const Vector<T>& mask) const;
    Vector<T> conv(const Vector<T>& kernel) const;
    Vector<T> conv(const Vector<T>& kernel, const Vector<T>& mask) const;
    Vector<T> diff(const int k) const;

    // Text output under the print settings of Vorla.
    void print(const std::string& title, std::ostream& stream) const;

    // Summary statistics record.
    Numbers<T> numbers() const;

private:
    enum class Storage : unsigned char { owning, shallow, pooled };
    Vector(T* elements, int n, Storage storage) : size_(n), storage_(storage), data_(elements) {}
    // Gives the vector the array fresh of n elements, releasing its own array.
    void adopt(T* fresh, int n);

    // The tag beside the size, in the padding before the pointer: 24 bytes in all.
    int size_;
    Storage storage_;
    T* data_;
};

template <class T>
template <class U>
Vector<U> Vector<T>::toType() const
{
    static_assert((std::is_same_v<T, unsigned int> && (std::is_same_v<U, int> || std::is_floating_point_v<U>)) ||
                      (std::is_same_v<T, int> && std::is_floating_point_v<U>) ||
                      (std::is_floating_point_v<T> && (std::is_same_v<U, int> || std::is_floating_point_v<U>) &&
                       !std::is_same_v<T, U>),
                  "Vector<T>::toType: conversion not offered for this pair of element types");
    Vector<U> result(size_ > 0 ? static_cast<unsigned int>(size_) : 0u);
    for (int i = 0; i < size_; ++i) {
        if constexpr (std::is_floating_point_v<T> && std::is_same_v<U, int>)
            result[i] = vorla::truncToInt(data_[i]);
        else
            result[i] = static_cast<U>(data_[i]);
    }
    return result;
}

// Shorthand of the system's texts for the counter vectors of histograms.
using Vectorui = Vector<unsigned int>;

VORLA_EXTERN_TEMPLATE(Vector)

#endif
