#ifndef TESTS_COMMON_VECTORS_H
#define TESTS_COMMON_VECTORS_H

#include <initializer_list>

#include <gtest/gtest.h>

#include "linalg/vorlavector.h"

// The ten element types of vectors and matrices.
using VorlaElementTypes = testing::Types<bool, char, unsigned char, short, unsigned short, int, unsigned int, float,
                                         double, long double>;

// A vector of the listed values, each converted to T (for bool, non-zero is true).
template <class T, class U>
Vector<T> vectorOf(std::initializer_list<U> values)
{
    Vector<T> v(static_cast<unsigned int>(values.size()));
    int i = 0;
    for (const U& x : values) v[i++] = static_cast<T>(x);
    return v;
}

// The same for lists that mix integer and floating values.
template <class T>
Vector<T> vectorOf(std::initializer_list<long double> values)
{
    return vectorOf<T, long double>(values);
}

#endif
