#ifndef TESTS_COMMON_MATRICES_H
#define TESTS_COMMON_MATRICES_H

#include <initializer_list>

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

#endif
