#include "imaging/sumfilter.h"

#include <algorithm>
#include <vector>

#include "imaging/pixelmatrix.h"
#include "imaging/voxelmatrix.h"
#include "linalg/vorlaarithmetic.h"

// Every window sum is the running sum of the line after its entering value has been
// added and before its leaving value is subtracted, as along a single line; down the
// columns and across the slices whole strips of rows are summed at once, and the
// original rows already overwritten are kept in a ring of h + 1 rows.

// The element-wise loops are built for AVX2 as well, chosen when the processor has
// it: the same single operations in the same order, so the same results.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
#define IMAGING_SUM_LANES __attribute__((target_clones("avx2", "default")))
#else
#define IMAGING_SUM_LANES
#endif

namespace {

using vorla::add;
using vorla::mul;
using vorla::sub;

// Columns summed at once down a matrix (one progress step per column after each strip).
constexpr int stripWidth = 512;

template <class T>
void lineSum(const T* __restrict x, int L, int h, T* __restrict y)
{
    const T k = static_cast<T>(2 * h + 1);
    if (L <= 2 * h) {
        for (int i = 0; i < L; ++i) y[i] = mul(k, x[i]);
        return;
    }
    for (int i = 0; i < h; ++i) y[i] = mul(k, x[i]);
    T s = T(0);
    for (int i = 0; i < 2 * h; ++i) s = add(s, x[i]);
    for (int m = 0; m + 2 * h < L; ++m) {
        s = add(s, x[m + 2 * h]);
        y[m + h] = s;
        s = sub(s, x[m]);
    }
    for (int i = L - h; i < L; ++i) y[i] = mul(k, x[i]);
}

// Line sums along the index of L rows, over W elements from each row pointer.
template <class T>
IMAGING_SUM_LANES void sumAcross(T* const* rows, int L, int W, int h, std::vector<T>& ring, std::vector<T>& acc)
{
    if (L <= 0 || W <= 0) return;
    const T k = static_cast<T>(2 * h + 1);
    if (L <= 2 * h) {
        for (int i = 0; i < L; ++i) {
            T* __restrict r = rows[i];
            for (int j = 0; j < W; ++j) r[j] = mul(k, r[j]);
        }
        return;
    }
    const size_t w = static_cast<size_t>(W);
    ring.resize(static_cast<size_t>(h + 1) * w);
    acc.assign(w, T(0));
    T* __restrict s = acc.data();
    for (int i = 0; i < 2 * h; ++i) {
        const T* __restrict x = rows[i];
        for (int j = 0; j < W; ++j) s[j] = add(s[j], x[j]);
    }
    for (int m = 0; m + 2 * h < L; ++m) {
        const T* __restrict in = rows[m + 2 * h];
        for (int j = 0; j < W; ++j) s[j] = add(s[j], in[j]);
        T* __restrict out = rows[m + h];
        T* __restrict saved = ring.data() + static_cast<size_t>((m + h) % (h + 1)) * w;
        for (int j = 0; j < W; ++j) {
            saved[j] = out[j];
            out[j] = s[j];
        }
        const T* __restrict leaving = m < h ? rows[m] : ring.data() + static_cast<size_t>(m % (h + 1)) * w;
        for (int j = 0; j < W; ++j) s[j] = sub(s[j], leaving[j]);
    }
    for (int i = 0; i < h; ++i) {
        T* __restrict r = rows[i];
        for (int j = 0; j < W; ++j) r[j] = mul(k, r[j]);
    }
    for (int i = L - h; i < L; ++i) {
        T* __restrict r = rows[i];
        for (int j = 0; j < W; ++j) r[j] = mul(k, r[j]);
    }
}

// The square path on one matrix; progress(done) after every row and column.
template <class T, class Progress>
void squareSum(PixelMatrix<T>& m, int h, Progress progress)
{
    const int R = std::max(m.getSize1(), 0);
    const int C = std::max(m.getSize2(), 0);
    std::vector<T> line(static_cast<size_t>(C));
    for (int r = 0; r < R; ++r) {
        T* row = m[r].data();
        lineSum(row, C, h, line.data());
        std::copy(line.begin(), line.end(), row);
        progress(static_cast<unsigned int>(r + 1) * static_cast<unsigned int>(C));
    }
    std::vector<T*> rows(static_cast<size_t>(R));
    std::vector<T> ring, acc;
    const unsigned int base = static_cast<unsigned int>(R) * static_cast<unsigned int>(C);
    for (int j0 = 0; j0 < C; j0 += stripWidth) {
        const int w = std::min(stripWidth, C - j0);
        for (int r = 0; r < R; ++r) rows[static_cast<size_t>(r)] = m[r].data() + j0;
        sumAcross(rows.data(), R, w, h, ring, acc);
        for (int c = j0; c < j0 + w; ++c)
            progress(base + static_cast<unsigned int>(c + 1) * static_cast<unsigned int>(R));
    }
}

}  // namespace

template <class T>
SumFilter<T>::SumFilter()
{
    setAcceptBallMode(true);
}

template <class T>
SumFilter<T>::~SumFilter() = default;

template <class T>
void SumFilter<T>::apply(PixelMatrix<T>& m)
{
    if (ballMode())
        applyCircularCase(m);
    else
        applySquareCase(m);
}

template <class T>
void SumFilter<T>::apply(VoxelMatrix<T>& v)
{
    if (ballMode())
        applySphericalCase(v);
    else
        applyCubicCase(v);
}

template <class T>
void SumFilter<T>::applySquareCase(PixelMatrix<T>& m)
{
    const int h = getHalfSize();
    if (h <= 0) return;
    const unsigned int total = 2u * static_cast<unsigned int>(std::max(m.getSize1(), 0)) *
                               static_cast<unsigned int>(std::max(m.getSize2(), 0));
    this->notifyStarted("");
    squareSum(m, h, [this, total](unsigned int done) { this->notifyProgressed(done, total); });
    this->notifyFinished("");
}

template <class T>
void SumFilter<T>::applyCubicCase(VoxelMatrix<T>& v)
{
    const int h = getHalfSize();
    if (h <= 0) return;
    const int R = std::max(v.getSize1(), 0);
    const int C = std::max(v.getSize2(), 0);
    const int N = std::max(v.getSize3(), 0);
    const unsigned int total = static_cast<unsigned int>(R) + 2u * static_cast<unsigned int>(N);
    this->notifyStarted("");
    for (int s = 0; s < N; ++s) {
        squareSum(v[s], h, [](unsigned int) {});
        this->notifyProgressed(2u * static_cast<unsigned int>(s + 1), total);
    }
    std::vector<T*> rows(static_cast<size_t>(N));
    std::vector<T> ring, acc;
    for (int r = 0; r < R; ++r) {
        for (int s = 0; s < N; ++s) rows[static_cast<size_t>(s)] = v[s][r].data();
        sumAcross(rows.data(), N, C, h, ring, acc);
        this->notifyProgressed(2u * static_cast<unsigned int>(N) + static_cast<unsigned int>(r + 1), total);
    }
    this->notifyFinished("");
}

template <class T>
void SumFilter<T>::applyCircularCase(PixelMatrix<T>& m)
{
    Vector<int> a, b;
    initCircularNeighborhood(getHalfSize(), a, b);
    const int R = m.getSize1();
    const int C = m.getSize2();
    PixelMatrix<T> result(R, C);
    const int n = a.getSize();
    for (int r = 0; r < R; ++r)
        for (int c = 0; c < C; ++c) {
            T sum = T(0);
            for (int i = 0; i < n; ++i)
                if (m.contains(r + a[i], c + b[i])) sum = add(sum, m[r + a[i]][c + b[i]]);
            result[r][c] = sum;
        }
    m.Matrix<T>::swap(result);
}

template <class T>
void SumFilter<T>::applySphericalCase(VoxelMatrix<T>& v)
{
    Vector<int> a, b, c;
    initSphericalNeighborhood(getHalfSize(), a, b, c);
    const int R = v.getSize1();
    const int C = v.getSize2();
    const int N = v.getSize3();
    VoxelMatrix<T> result(R, C, N);
    // The filtered volume keeps its own calibration.
    result.setVoxelCalibration(v.getVoxelCalibration());
    const int n = a.getSize();
    for (int r = 0; r < R; ++r)
        for (int col = 0; col < C; ++col)
            for (int s = 0; s < N; ++s) {
                T sum = T(0);
                for (int i = 0; i < n; ++i)
                    if (v.contains(r + a[i], col + b[i], s + c[i])) sum = add(sum, v(r + a[i], col + b[i], s + c[i]));
                result(r, col, s) = sum;
            }
    v.swap(result);
}

IMAGING_FOR_FILTER_TYPES(template, SumFilter)
