#ifndef TESTS_COMMON_MATRICES_H
#define TESTS_COMMON_MATRICES_H

#include <initializer_list>
#include <random>

#include "linalg/vorlamatrix.h"

// A matrix of the listed rows, each value converted to T; the first row gives the column count.
template <class T>
Matrix<T> matrixOf(std::initializer_list<std::initializer_list<double>> rows)
{
    const int p = rows.size() ? static_cast<int>(rows.begin()->size()) : 0;
    Matrix<T> m(static_cast<unsigned int>(rows.size()), static_cast<unsigned int>(p));
    int i = 0;
    for (const auto& row : rows) {
        int j = 0;
        for (double x : row) m(i, j++) = static_cast<T>(x);
        ++i;
    }
    return m;
}

// Uniform in [-1, 1), the same on every platform.
template <class T>
Matrix<T> randomMatrix(int n, int p, std::mt19937& g)
{
    Matrix<T> m(static_cast<unsigned int>(n), static_cast<unsigned int>(p));
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < p; ++j) m(i, j) = static_cast<T>(double(g()) / 2147483648.0 - 1.0);
    return m;
}

// The product in extended precision, independent of the library's own products.
template <class A, class B>
Matrix<long double> referenceProduct(const Matrix<A>& a, const Matrix<B>& b)
{
    Matrix<long double> r(static_cast<unsigned int>(a.getSize1()), static_cast<unsigned int>(b.getSize2()));
    for (int i = 0; i < a.getSize1(); ++i)
        for (int j = 0; j < b.getSize2(); ++j) {
            long double s = 0;
            for (int k = 0; k < a.getSize2(); ++k) s += static_cast<long double>(a(i, k)) * static_cast<long double>(b(k, j));
            r(i, j) = s;
        }
    return r;
}

#endif
