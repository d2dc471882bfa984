#ifndef LINALG_VORLAMATRIX_H
#define LINALG_VORLAMATRIX_H

#include <iosfwd>
#include <string>

#include "linalg/vorlavector.h"
#include "linalg/vorlainstantiate.h"

template <class T>
class SquareMatrix;

// Dense matrix of n rows by p columns, held as n owned row vectors of p elements.
// Element (i, j) is element j of row i. No access checks its indexes.
// Exists for bool, char, unsigned char, short, unsigned short, int, unsigned int,
// float, double and long double.
template <class T>
class Matrix
{
public:
    // Storage and construction.
    Matrix();
    // The counts are taken as int; with n = 0 there are no rows and p is kept.
    Matrix(unsigned int n, unsigned int p);
    Matrix(const Matrix<T>& m);
    // A 1 x s matrix holding v as its row (asRow), or an s x 1 matrix holding v as its column.
    Matrix(const Vector<T>& v, bool asRow);
    virtual ~Matrix();

    // Rebuilds every row with p uninitialised elements unless both counts are unchanged.
    virtual void setSize(int n, int p);
    // Resizes through the virtual setSize to size[0] rows and size[1] columns.
    void setSize(const Vector<int>& size);

    void getSize(int& n, int& p) const
    {
        n = n_;
        p = p_;
    }
    // The row count for dimension 1, the column count for dimension 2, else 0.
    int getSize(int dimension) const { return dimension == 1 ? n_ : dimension == 2 ? p_ : 0; }
    int getSize1() const { return n_; }
    int getSize2() const { return p_; }
    Vector<int> getSize() const;

    Vector<T>& operator[](int i) { return rows_[i]; }
    const Vector<T>& operator[](int i) const { return rows_[i]; }
    T& operator()(int i, int j) { return rows_[i][j]; }
    const T& operator()(int i, int j) const { return rows_[i][j]; }
    T& operator()(const Vector<int>& index) { return rows_[index[0]][index[1]]; }
    const T& operator()(const Vector<int>& index) const { return rows_[index[0]][index[1]]; }

    // Resizes through the virtual setSize, then copies the rows.
    Matrix<T>& operator=(const Matrix<T>& m);
    // Exchanges the counts and the row arrays; nothing is copied or allocated.
    void swap(Matrix<T>& m);

    // Fills, element mapping, printing and type conversion.
    void fill(T x);
    void setZeros();
    void setOnes();
    void setZeros(int n, int p);
    void setOnes(int n, int p);
    void apply(T (*f)(T));
    void print(const std::string& title, std::ostream& stream) const;
    template <class U>
    Matrix<U> toType() const;

    // Rows, columns and blocks.
    Vector<T> getRow(int i) const;
    Vector<T> getColumn(int j) const;
    void getColumn(Vector<T>& v, int j) const;
    void setRow(int i, const Vector<T>& v);
    void setColumn(int j, const Vector<T>& v);
    void paste(int i, int j, const Matrix<T>& block);
    Matrix<T> copy(int r0, int r1, int c0, int c1) const;
    Vector<T> cat() const;
    Matrix<T> transpose() const;
    void swapRows(int i, int j);

    // Sums, differences, negation and comparison.
    Matrix<T> operator+(const Matrix<T>& m) const;
    Matrix<T> operator-(const Matrix<T>& m) const;
    Matrix<T> operator-() const;
    void operator+=(const Matrix<T>& m);
    void operator-=(const Matrix<T>& m);
    void operator+=(T x);
    void operator-=(T x);
    Matrix<T> operator+(T x) const;
    Matrix<T> operator-(T x) const;
    bool operator==(const Matrix<T>& m) const;
    bool operator!=(const Matrix<T>& m) const;

    // Products and quotients.
    Matrix<T> operator*(const Matrix<T>& m) const;
    Vector<T> operator*(const Vector<T>& v) const;
    Matrix<T> operator*(T x) const;
    Matrix<T> operator/(T x) const;
    void operator*=(const Matrix<T>& m);
    void operator*=(T x);
    void operator/=(T x);
    Matrix<T> pointwiseProduct(const Matrix<T>& m) const;

    // Row sorting by a key column.
    void sortRows(int column);
    void sortRows(int first, int last, int column);

    // Statistics of each row, of the whole matrix, and histogram.
    Vector<T> min() const;
    Vector<T> max() const;
    Vector<T> sum() const;
    Vector<T> prod() const;
    Vector<T> mean() const;
    Vector<T> var() const;
    Vector<T> std() const;
    T mean2() const;
    T var2() const;
    T std2() const;
    T snorm() const;
    Vector<T> range() const;
    Vector<unsigned int> histogram(T min, T width, unsigned int bins) const;

    // Householder reflections, Givens rotations and bidiagonalisation.
    void leftHouseholderTransform(const Vector<T>& v, T beta);
    void leftHouseholderTransform(const Vector<T>& v, T beta, int i1, int i2, int j1, int j2);
    void rightHouseholderTransform(const Vector<T>& v, T beta);
    void rightHouseholderTransform(const Vector<T>& v, T beta, int i1, int i2, int j1, int j2);
    static void givens(T& c, T& s, T a, T b);
    void leftGivensRotate(const T& c, const T& s, int i, int k);
    void rightGivensRotate(const T& c, const T& s, int i, int k);
    void householderBidiag(SquareMatrix<T>* U, SquareMatrix<T>* V);

    // Singular value decomposition: U·A·V is the diagonal of the returned values.
    Vector<T> svd(SquareMatrix<T>* U = nullptr, SquareMatrix<T>* V = nullptr) const;

    // Pseudo-inverse and least-squares solution.
    Matrix<T> pinverse() const;
    Vector<T> solve(const Vector<T>& b) const;

protected:
    int n_;
    int p_;
    Vector<T>* rows_;
};

// Conversion between int, float, double and long double: real values truncate
// toward zero to int, everything else converts by the rounding of the target type.
template <class T>
template <class U>
Matrix<U> Matrix<T>::toType() const
{
    constexpr bool fromOffered = std::is_same_v<T, int> || std::is_floating_point_v<T>;
    constexpr bool toOffered = std::is_same_v<U, int> || std::is_floating_point_v<U>;
    static_assert(fromOffered && toOffered && !std::is_same_v<T, U>,
                  "Matrix<T>::toType: conversion not offered for this pair of element types");
    Matrix<U> result;
    result.setSize(n_, p_);
    for (int i = 0; i < n_; ++i) {
        const Vector<T>& row = rows_[i];
        Vector<U>& target = result[i];
        for (int j = 0; j < p_; ++j) {
            if constexpr (std::is_floating_point_v<T> && std::is_same_v<U, int>)
                target[j] = vorla::truncToInt(row[j]);
            else
                target[j] = static_cast<U>(row[j]);
        }
    }
    return result;
}

VORLA_EXTERN_TEMPLATE(Matrix)

#endif
