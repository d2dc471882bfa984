#ifndef TESTS_IMAGING_FILTERTESTING_H
#define TESTS_IMAGING_FILTERTESTING_H

#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include "imaging/pixelmatrix.h"
#include "imaging/voxelmatrix.h"

// The seven element types of the rank and sum filters, and the three reals.
using FilterElementTypes = testing::Types<short, unsigned short, int, unsigned int, float, double, long double>;
using RealElementTypes = testing::Types<float, double, long double>;

// Integers from lo to hi, drawn row by row.
template <class T>
PixelMatrix<T> randomPixels(int rows, int columns, int lo, int hi, std::mt19937& g)
{
    std::uniform_int_distribution<int> d(lo, hi);
    PixelMatrix<T> m(rows, columns);
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < columns; ++j) m[i][j] = static_cast<T>(d(g));
    return m;
}

template <class T>
VoxelMatrix<T> randomVoxels(int rows, int columns, int slices, int lo, int hi, std::mt19937& g)
{
    std::uniform_int_distribution<int> d(lo, hi);
    VoxelMatrix<T> v(rows, columns, slices);
    for (int k = 0; k < slices; ++k)
        for (int i = 0; i < rows; ++i)
            for (int j = 0; j < columns; ++j) v(i, j, k) = static_cast<T>(d(g));
    return v;
}

// Reals uniform in [-1, 1).
template <class T>
VoxelMatrix<T> randomReals(int rows, int columns, int slices, std::mt19937& g)
{
    std::uniform_real_distribution<double> d(-1.0, 1.0);
    VoxelMatrix<T> v(rows, columns, slices);
    for (int k = 0; k < slices; ++k)
        for (int i = 0; i < rows; ++i)
            for (int j = 0; j < columns; ++j) v(i, j, k) = static_cast<T>(d(g));
    return v;
}

template <class T>
PixelMatrix<T> filled(int rows, int columns, T value)
{
    PixelMatrix<T> m(rows, columns);
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < columns; ++j) m[i][j] = value;
    return m;
}

template <class T>
void expectSameMatrix(const PixelMatrix<T>& a, const PixelMatrix<T>& b, const std::string& what = "")
{
    ASSERT_EQ(a.getSize1(), b.getSize1()) << what;
    ASSERT_EQ(a.getSize2(), b.getSize2()) << what;
    for (int i = 0; i < a.getSize1(); ++i)
        for (int j = 0; j < a.getSize2(); ++j) ASSERT_EQ(a[i][j], b[i][j]) << what << " at " << i << ", " << j;
}

// The same bits, signed zeros and infinities included (long double by its ten value
// bytes); any NaN matches any NaN, as an operation on two NaNs may keep either one.
template <class T>
bool sameBits(T a, T b)
{
    if (a != a && b != b) return true;
    const std::size_t n = std::is_same_v<T, long double> ? 10 : sizeof(T);
    return std::memcmp(&a, &b, n) == 0;
}

template <class T>
void expectSameBits(const PixelMatrix<T>& a, const PixelMatrix<T>& b, const std::string& what = "")
{
    ASSERT_EQ(a.getSize1(), b.getSize1()) << what;
    ASSERT_EQ(a.getSize2(), b.getSize2()) << what;
    for (int i = 0; i < a.getSize1(); ++i)
        for (int j = 0; j < a.getSize2(); ++j)
            ASSERT_TRUE(sameBits(a[i][j], b[i][j])) << what << " at " << i << ", " << j << ": " << a[i][j] << " and "
                                                    << b[i][j];
}

// Values that every element-wise rewrite must carry like the plain form: signed
// zeros, infinities, NaN, the smallest subnormal and the extremes.
template <class T>
std::vector<T> specialReals()
{
    using L = std::numeric_limits<T>;
    return {T(0), -T(0), L::infinity(), -L::infinity(), L::quiet_NaN(), L::denorm_min(), L::max(), L::lowest()};
}

// A matrix of values from -1 to 1 with about one element in `every` taken from
// `special`.
template <class T>
PixelMatrix<T> sprinkledReals(int rows, int columns, int every, const std::vector<T>& special, std::mt19937& g)
{
    std::uniform_real_distribution<double> u(-1, 1);
    PixelMatrix<T> m(rows, columns);
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < columns; ++j)
            m[i][j] = g() % static_cast<unsigned>(every) == 0 ? special[g() % special.size()] : static_cast<T>(u(g));
    return m;
}

template <class T>
void expectSameVolume(const VoxelMatrix<T>& a, const VoxelMatrix<T>& b, const std::string& what = "")
{
    ASSERT_TRUE(a.sameSizeAs(b)) << what;
    for (int k = 0; k < a.getSize3(); ++k)
        for (int i = 0; i < a.getSize1(); ++i)
            for (int j = 0; j < a.getSize2(); ++j)
                ASSERT_EQ(a(i, j, k), b(i, j, k)) << what << " at " << i << ", " << j << ", " << k;
}

#endif
