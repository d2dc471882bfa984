// The fast passes of the rank and median filters against their plain forms, on data that holds
// NaN, zeros of both signs and infinities: the results must agree bit for bit.

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "imaging/maxfilter.h"
#include "imaging/medianfilter.h"
#include "imaging/minfilter.h"
#include "imaging/pixelmatrix.h"
#include "imaging/voxelmatrix.h"
#include "linalg/vorlavector.h"
#include "tests/imaging/filtertesting.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace fastfilter_test {

namespace {

// Equal bits (the ten significant bytes of the x87 long double).
template <class T>
bool sameBits(T a, T b)
{
    constexpr size_t n = std::is_same_v<T, long double> ? 10 : sizeof(T);
    return std::memcmp(&a, &b, n) == 0;
}

template <class T>
void expectSameBits(const VoxelMatrix<T>& a, const VoxelMatrix<T>& b, const std::string& what)
{
    ASSERT_TRUE(a.sameSizeAs(b)) << what;
    for (int k = 0; k < a.getSize3(); ++k)
        for (int i = 0; i < a.getSize1(); ++i)
            for (int j = 0; j < a.getSize2(); ++j)
                ASSERT_TRUE(sameBits(a(i, j, k), b(i, j, k)))
                    << what << " at " << i << ", " << j << ", " << k << ": " << a(i, j, k) << " and " << b(i, j, k);
}

// Kinds of data: plain values only, values with zeros of one sign and infinities
// (the fast paths apply), and values with NaN or zeros of both signs here and there.
enum class Mix { Plain, OneSignedZeros, Special };

template <class T>
VoxelMatrix<T> specialVoxels(int rows, int columns, int slices, Mix mix, std::mt19937& g)
{
    const T inf = std::numeric_limits<T>::infinity();
    const T nan = std::numeric_limits<T>::quiet_NaN();
    std::uniform_int_distribution<int> value(-4, 4), kind(0, 99);
    VoxelMatrix<T> v(rows, columns, slices);
    for (int k = 0; k < slices; ++k)
        for (int i = 0; i < rows; ++i)
            for (int j = 0; j < columns; ++j) {
                T x = static_cast<T>(value(g));
                const int c = kind(g);
                if (mix != Mix::Plain) {
                    if (c < 8) x = T(0);
                    else if (c < 10) x = inf;
                    else if (c < 12) x = -inf;
                }
                if (mix == Mix::Special) {
                    if (c < 4) x = -T(0);
                    else if (c == 12) x = nan;
                    else if (c == 13) x = -nan;
                }
                v(i, j, k) = x;
            }
    return v;
}

// The plain form: rows, then columns, then slices, each line by the filter's own
// one-dimensional running scan.
template <class T, class Filter>
void plainFilter(VoxelMatrix<T>& v, Filter& f)
{
    const int R = v.getSize1(), C = v.getSize2(), S = v.getSize3();
    Vector<T> rowOut(static_cast<unsigned int>(C)), colIn(static_cast<unsigned int>(R)),
        colOut(static_cast<unsigned int>(R)), depthIn(static_cast<unsigned int>(S)),
        depthOut(static_cast<unsigned int>(S));
    for (int k = 0; k < S; ++k) {
        for (int i = 0; i < R; ++i) {
            f.apply(v[k][i], rowOut);
            v[k][i] = rowOut;
        }
        for (int j = 0; j < C; ++j) {
            for (int i = 0; i < R; ++i) colIn[i] = v(i, j, k);
            f.apply(colIn, colOut);
            for (int i = 0; i < R; ++i) v(i, j, k) = colOut[i];
        }
    }
    for (int i = 0; i < R; ++i)
        for (int j = 0; j < C; ++j) {
            for (int k = 0; k < S; ++k) depthIn[k] = v(i, j, k);
            f.apply(depthIn, depthOut);
            for (int k = 0; k < S; ++k) v(i, j, k) = depthOut[k];
        }
}

template <class T, class Filter>
void checkAgainstPlain(Mix mix, const char* name)
{
    std::mt19937 g(97);
    // Rows, columns, slices, half size: lines longer than a strip of columns, thin
    // volumes with large windows, single rows and columns.
    const int cases[][4] = {{23, 600, 1, 1}, {40, 37, 6, 2},  {9, 70, 3, 3},  {64, 5, 2, 15}, {3, 3, 3, 15},
                            {1, 90, 1, 4},   {90, 1, 1, 4},   {17, 19, 9, 7}, {33, 8, 2, 1},  {12, 300, 4, 6}};
    for (const auto& c : cases) {
        const VoxelMatrix<T> v = specialVoxels<T>(c[0], c[1], c[2], mix, g);
        Filter f;
        f.setHalfSize(c[3]);
        VoxelMatrix<T> fast = v, plain = v;
        f.apply(fast);
        plainFilter(plain, f);
        const std::string what = std::string(name) + " " + std::to_string(c[0]) + "x" + std::to_string(c[1]) + "x" +
                                 std::to_string(c[2]) + " h " + std::to_string(c[3]);
        expectSameBits(fast, plain, what);
        // The same data as a matrix: its first slice.
        PixelMatrix<T> m = v[0];
        f.apply(m);
        VoxelMatrix<T> one(c[0], c[1], 1);
        one[0] = v[0];
        plainFilter(one, f);
        VoxelMatrix<T> fastOne(c[0], c[1], 1);
        fastOne[0] = m;
        expectSameBits(fastOne, one, what + " 2-D");
    }
}

// The median by the sliding sorted table, step by step: insertion moves between
// infinite sentinels, every output row afresh, items in the column ring.
template <class T>
VoxelMatrix<T> tableMedian(const VoxelMatrix<T>& v, int h, bool volume)
{
    VoxelMatrix<T> out = v;
    const int R = v.getSize1(), C = v.getSize2(), S = v.getSize3();
    const int w = 2 * h + 1, hk = volume ? h : 0;
    const int n = volume ? w * w * w : w * w;
    if (R < w || C < w || S < 2 * hk + 1) return out;
    std::vector<T> value(static_cast<size_t>(n + 2));
    std::vector<int> item(static_cast<size_t>(n + 2)), at(static_cast<size_t>(n + 2));
    auto replace = [&](int k, T x) {
        int p = at[k];
        bool moved = false;
        while (x > value[p + 1]) {
            value[p] = value[p + 1];
            item[p] = item[p + 1];
            at[item[p]] = p;
            ++p;
            moved = true;
        }
        if (!moved)
            while (value[p - 1] > x) {
                value[p] = value[p - 1];
                item[p] = item[p - 1];
                at[item[p]] = p;
                --p;
            }
        value[p] = x;
        item[p] = k;
        at[k] = p;
    };
    for (int s = hk; s < S - hk; ++s)
        for (int r = h; r < R - h; ++r) {
            value[0] = -std::numeric_limits<T>::infinity();
            for (int p = 1; p <= n + 1; ++p) value[p] = std::numeric_limits<T>::infinity();
            for (int k = 0; k <= n + 1; ++k) item[k] = 0, at[k] = k;
            int j = 0;
            for (int i = h; i < C - h; ++i) {
                if (j == n) j = 0;
                for (int c = i == h ? 0 : i + h; c <= i + h; ++c)
                    for (int e = s - hk; e <= s + hk; ++e)
                        for (int d = r - h; d <= r + h; ++d) replace(++j, v(d, c, e));
                out(r, i, s) = value[(n + 1) / 2];
            }
        }
    return out;
}

}  // namespace

template <class T>
class FastMedianFilter : public testing::Test
{
};
TYPED_TEST_SUITE(FastMedianFilter, RealElementTypes);

TYPED_TEST(FastMedianFilter, AgreesWithTheSortedTableBitForBit)
{
    using T = TypeParam;
    std::mt19937 g(31);
    // Rows, columns, slices, half size: widths around the vector lanes, windows as
    // wide as the matrix, volumes of exactly 2h + 1 slices.
    const int cases[][4] = {{9, 70, 1, 1}, {12, 41, 1, 2}, {3, 3, 1, 1},  {5, 5, 1, 2},  {6, 17, 4, 1},
                            {3, 40, 3, 1}, {7, 9, 5, 2},   {4, 2, 1, 1},  {11, 37, 3, 1}, {8, 8, 8, 3}};
    for (Mix mix : {Mix::Plain, Mix::OneSignedZeros, Mix::Special})
        for (const auto& c : cases) {
            const VoxelMatrix<T> v = specialVoxels<T>(c[0], c[1], c[2], mix, g);
            MedianFilter<T> f;
            f.setHalfSize(c[3]);
            const std::string what = std::to_string(c[0]) + "x" + std::to_string(c[1]) + "x" +
                                     std::to_string(c[2]) + " h " + std::to_string(c[3]);
            VoxelMatrix<T> fast = v;
            f.apply(fast);
            expectSameBits(fast, tableMedian(v, c[3], true), what);
            PixelMatrix<T> m = v[0];
            f.apply(m);
            VoxelMatrix<T> fastOne(c[0], c[1], 1), one(c[0], c[1], 1);
            fastOne[0] = m;
            one[0] = v[0];
            expectSameBits(fastOne, tableMedian(one, c[3], false), what + " 2-D");
        }
}

TYPED_TEST(FastMedianFilter, ZerosOfBothSignsFollowTheSortedTable)
{
    using T = TypeParam;
    std::mt19937 g(8);
    std::bernoulli_distribution negative(0.5);
    VoxelMatrix<T> v(9, 21, 5);
    for (int k = 0; k < 5; ++k)
        for (int i = 0; i < 9; ++i)
            for (int j = 0; j < 21; ++j) v(i, j, k) = negative(g) ? -T(0) : T(0);
    for (int h : {1, 2}) {
        MedianFilter<T> f;
        f.setHalfSize(h);
        VoxelMatrix<T> a = v;
        f.apply(a);
        expectSameBits(a, tableMedian(v, h, true), "volume h " + std::to_string(h));
        PixelMatrix<T> m = v[2];
        f.apply(m);
        VoxelMatrix<T> fastOne(9, 21, 1), one(9, 21, 1);
        fastOne[0] = m;
        one[0] = v[2];
        expectSameBits(fastOne, tableMedian(one, h, false), "matrix h " + std::to_string(h));
    }
}

template <class T>
class FastExtremumFilter : public testing::Test
{
};
TYPED_TEST_SUITE(FastExtremumFilter, RealElementTypes);

TYPED_TEST(FastExtremumFilter, AgreesWithTheRunningScanBitForBit)
{
    using T = TypeParam;
    for (Mix mix : {Mix::Plain, Mix::OneSignedZeros, Mix::Special}) {
        checkAgainstPlain<T, MinFilter<T>>(mix, "min");
        checkAgainstPlain<T, MaxFilter<T>>(mix, "max");
    }
}

TYPED_TEST(FastExtremumFilter, ZerosOfBothSignsFollowTheRunningScan)
{
    using T = TypeParam;
    // Every sample a zero, the signs at random: the running scan decides which zero
    // each window yields, and a leading NaN stays for the whole line.
    std::mt19937 g(5);
    std::bernoulli_distribution negative(0.5);
    VoxelMatrix<T> v(11, 13, 4);
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i < 11; ++i)
            for (int j = 0; j < 13; ++j) v(i, j, k) = negative(g) ? -T(0) : T(0);
    v(3, 0, 1) = std::numeric_limits<T>::quiet_NaN();
    MinFilter<T> lo;
    MaxFilter<T> hi;
    for (int h : {1, 2, 5}) {
        lo.setHalfSize(h);
        hi.setHalfSize(h);
        VoxelMatrix<T> a = v, b = v, c = v, d = v;
        lo.apply(a);
        plainFilter(b, lo);
        expectSameBits(a, b, "min h " + std::to_string(h));
        hi.apply(c);
        plainFilter(d, hi);
        expectSameBits(c, d, "max h " + std::to_string(h));
    }
}

}  // namespace fastfilter_test
