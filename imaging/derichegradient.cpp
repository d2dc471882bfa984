#include "imaging/derichegradient.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <type_traits>
#include <vector>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include "foundation/exception.h"
#include "imaging/pixelmatrix.h"

// The matrix passes give, bit for bit, recursiveFiltering1D of every line. Both run
// the recursion across many lines at once: down the columns a strip of columns is
// one set of lanes, along the rows a strip of rows is first gathered into a
// transposed block. Every lane computes the same expressions in the same order as
// the single line, so vectorising changes no rounding.

// The lane loops are built for AVX2 as well, chosen when the processor has it: the
// same single operations in the same order, so the same roundings (no contraction
// either way).
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
#define IMAGING_DERICHE_LANES __attribute__((target_clones("avx2", "default")))
#else
#define IMAGING_DERICHE_LANES
#endif

namespace {

template <class T>
struct LineFilter {
    T a0, a1, a2, a3, b1, b2, gain;
    // The derivative forms skip the multiplications by 0 and +-1.
    bool causalDerivative;
    bool anticausalDerivative;

    LineFilter(const T& a0_, const T& a1_, const T& a2_, const T& a3_, const T& b1_, const T& b2_, const T& gain_)
        : a0(a0_), a1(a1_), a2(a2_), a3(a3_), b1(b1_), b2(b2_), gain(gain_),
          causalDerivative(a0_ == 0 && a1_ == 1), anticausalDerivative(a3_ == 0 && a2_ == -1)
    {
    }
};

// Work rows of one lane pass: the causal outputs of every line, and rings of three
// saved inputs and three anticausal outputs.
template <class T>
struct LaneScratch {
    std::vector<T> causal;
    std::vector<T> saved;
    std::vector<T> anticausal;

    void reserve(int lines, int width)
    {
        const size_t w = static_cast<size_t>(width);
        causal.resize(static_cast<size_t>(lines) * w);
        saved.resize(3 * w);
        anticausal.resize(3 * w);
    }
};

#if defined(__GNUC__)
#define IMAGING_DERICHE_INLINE inline __attribute__((always_inline))
#else
#define IMAGING_DERICHE_INLINE inline
#endif

// One step of the anticausal pass over the lanes: the anticausal output z (0 at the
// last sample, a2 x[n+1] at the one before, then the derivative form or the general
// one) is kept in the ring beside the saved input, and the input becomes
// (y1 + z) * gain. Separate pointers, so that the lanes vectorise.
template <int Form, class T>
IMAGING_DERICHE_INLINE void anticausalStep(int width, T* __restrict xt, const T* __restrict yt, T* __restrict xs,
                                           T* __restrict zt, const T* __restrict x1, const T* __restrict x2,
                                           const T* __restrict z1, const T* __restrict z2, const LineFilter<T>& f)
{
    const T a2 = f.a2, a3 = f.a3, b1 = f.b1, b2 = f.b2, gain = f.gain;
    for (int k = 0; k < width; ++k) {
        T z;
        if constexpr (Form == 0)
            z = T(0);
        else if constexpr (Form == 1)
            z = a2 * x1[k];
        else if constexpr (Form == 2)
            z = (-x1[k] + b1 * z1[k]) + b2 * z2[k];
        else
            z = ((a2 * x1[k] + a3 * x2[k]) + b1 * z1[k]) + b2 * z2[k];
        zt[k] = z;
        const T x = xt[k];
        xs[k] = x;
        xt[k] = (yt[k] + z) * gain;
    }
}

// Filters, in place, `width` parallel lines of n samples: sample t of lane w is
// line[t][offset + w].
template <class T>
IMAGING_DERICHE_LANES void filterLanes(T* const* line, std::ptrdiff_t offset, int n, int width, const LineFilter<T>& f, LaneScratch<T>& s)
{
    if (n <= 0 || width <= 0) return;
    const size_t w = static_cast<size_t>(width);
    const T a0 = f.a0, a1 = f.a1, b1 = f.b1, b2 = f.b2;
    T* const y = s.causal.data();

    // Causal pass, first to last.
    {
        const T* __restrict x0 = line[0] + offset;
        T* __restrict y0 = y;
        for (int k = 0; k < width; ++k) y0[k] = a0 * x0[k];
    }
    if (n > 1) {
        const T* __restrict x1 = line[1] + offset;
        const T* __restrict x0 = line[0] + offset;
        const T* __restrict y0 = y;
        T* __restrict y1 = y + w;
        for (int k = 0; k < width; ++k) y1[k] = a0 * x1[k] + a1 * x0[k] + b1 * y0[k];
    }
    for (int t = 2; t < n; ++t) {
        const T* __restrict xt = line[t] + offset;
        const T* __restrict xp = line[t - 1] + offset;
        const T* __restrict yp = y + static_cast<size_t>(t - 1) * w;
        const T* __restrict ypp = y + static_cast<size_t>(t - 2) * w;
        T* __restrict yt = y + static_cast<size_t>(t) * w;
        if (f.causalDerivative) {
            for (int k = 0; k < width; ++k) yt[k] = xp[k] + b1 * yp[k] + b2 * ypp[k];
        } else {
            for (int k = 0; k < width; ++k) yt[k] = a0 * xt[k] + a1 * xp[k] + b1 * yp[k] + b2 * ypp[k];
        }
    }

    // Anticausal pass, last to first, writing (y1 + y2) * gain over each input once it
    // is saved in the ring. Multiplying by a gain of exactly 1 changes no value.
    T* const X[3] = {s.saved.data(), s.saved.data() + w, s.saved.data() + 2 * w};
    T* const Z[3] = {s.anticausal.data(), s.anticausal.data() + w, s.anticausal.data() + 2 * w};
    for (int t = n - 1; t >= 0; --t) {
        T* __restrict xt = line[t] + offset;
        const T* __restrict yt = y + static_cast<size_t>(t) * w;
        T* __restrict xs = X[t % 3];
        T* __restrict zt = Z[t % 3];
        const T* __restrict x1 = X[(t + 1) % 3];
        const T* __restrict x2 = X[(t + 2) % 3];
        const T* __restrict z1 = Z[(t + 1) % 3];
        const T* __restrict z2 = Z[(t + 2) % 3];
        // One loop per form: each output is stored once, beside the saved input.
        if (t == n - 1)
            anticausalStep<0>(width, xt, yt, xs, zt, x1, x2, z1, z2, f);
        else if (t == n - 2)
            anticausalStep<1>(width, xt, yt, xs, zt, x1, x2, z1, z2, f);
        else if (f.anticausalDerivative)
            anticausalStep<2>(width, xt, yt, xs, zt, x1, x2, z1, z2, f);
        else
            anticausalStep<3>(width, xt, yt, xs, zt, x1, x2, z1, z2, f);
    }
}

// Lanes per row block: four 32-byte vectors, enough to hide the recursion's latency
// while the block and its causal outputs stay in the second-level cache.
template <class T>
constexpr int rowLanes()
{
    return std::max<int>(1, static_cast<int>(128 / sizeof(T)));
}

// Transposes rows [r, r + 4) x columns [t, t + 4) of the row pointers `rows` into
// block[t' * width + r'] (gather), or back (scatter); 4 x 4 floats or 2 x 2 doubles
// per step in SSE registers. Moves only, so any element type may take the plain loop.
template <class T>
constexpr int tileSide()
{
#if defined(__SSE2__)
    if constexpr (std::is_same_v<T, float>) return 4;
    if constexpr (std::is_same_v<T, double>) return 2;
#endif
    return 1;
}

template <class T, bool gather>
inline void moveTile(T* const* rows, int r, int t, T* block, size_t width)
{
#if defined(__SSE2__)
    if constexpr (std::is_same_v<T, float>) {
        T* const b = block + static_cast<size_t>(t) * width + static_cast<size_t>(r);
        __m128 v0, v1, v2, v3;
        if constexpr (gather) {
            v0 = _mm_loadu_ps(rows[r] + t), v1 = _mm_loadu_ps(rows[r + 1] + t);
            v2 = _mm_loadu_ps(rows[r + 2] + t), v3 = _mm_loadu_ps(rows[r + 3] + t);
        } else {
            v0 = _mm_loadu_ps(b), v1 = _mm_loadu_ps(b + width);
            v2 = _mm_loadu_ps(b + 2 * width), v3 = _mm_loadu_ps(b + 3 * width);
        }
        _MM_TRANSPOSE4_PS(v0, v1, v2, v3);
        if constexpr (gather) {
            _mm_storeu_ps(b, v0), _mm_storeu_ps(b + width, v1);
            _mm_storeu_ps(b + 2 * width, v2), _mm_storeu_ps(b + 3 * width, v3);
        } else {
            _mm_storeu_ps(rows[r] + t, v0), _mm_storeu_ps(rows[r + 1] + t, v1);
            _mm_storeu_ps(rows[r + 2] + t, v2), _mm_storeu_ps(rows[r + 3] + t, v3);
        }
        return;
    } else if constexpr (std::is_same_v<T, double>) {
        T* const b = block + static_cast<size_t>(t) * width + static_cast<size_t>(r);
        __m128d v0, v1;
        if constexpr (gather) {
            v0 = _mm_loadu_pd(rows[r] + t), v1 = _mm_loadu_pd(rows[r + 1] + t);
        } else {
            v0 = _mm_loadu_pd(b), v1 = _mm_loadu_pd(b + width);
        }
        const __m128d w0 = _mm_unpacklo_pd(v0, v1), w1 = _mm_unpackhi_pd(v0, v1);
        if constexpr (gather) {
            _mm_storeu_pd(b, w0), _mm_storeu_pd(b + width, w1);
        } else {
            _mm_storeu_pd(rows[r] + t, w0), _mm_storeu_pd(rows[r + 1] + t, w1);
        }
        return;
    }
#endif
    if constexpr (gather)
        block[static_cast<size_t>(t) * width + static_cast<size_t>(r)] = rows[r][t];
    else
        rows[r][t] = block[static_cast<size_t>(t) * width + static_cast<size_t>(r)];
}

// Rows [0, width) of `rows`, columns [0, C), into or out of the transposed block, in
// bands of `band` columns so that the block's side stays in a few cache lines.
template <class T, bool gather>
void transposeRows(T* const* rows, int width, int C, T* block)
{
    constexpr int S = tileSide<T>();
    const size_t w = static_cast<size_t>(width);
    const int fullRows = width / S * S, fullColumns = C / S * S;
    constexpr int band = 64;
    for (int t0 = 0; t0 < fullColumns; t0 += band) {
        const int t1 = std::min(fullColumns, t0 + band);
        for (int r = 0; r < fullRows; r += S)
            for (int t = t0; t < t1; t += S) moveTile<T, gather>(rows, r, t, block, w);
    }
    // The rows and columns left over by whole tiles, one element at a time.
    for (int r = 0; r < width; ++r)
        for (int t = r < fullRows ? fullColumns : 0; t < C; ++t) {
            if constexpr (gather)
                block[static_cast<size_t>(t) * w + static_cast<size_t>(r)] = rows[r][t];
            else
                rows[r][t] = block[static_cast<size_t>(t) * w + static_cast<size_t>(r)];
        }
}

// Filters every row of m in place, a band of rows at a time gathered into a
// transposed block.
template <class T>
void filterRows(PixelMatrix<T>& m, const LineFilter<T>& f, LaneScratch<T>& s)
{
    const int R = m.getSize1(), C = m.getSize2();
    if (R <= 0 || C <= 0) return;
    const int L = rowLanes<T>();
    std::vector<T> block(static_cast<size_t>(C) * static_cast<size_t>(L));
    std::vector<T*> line(static_cast<size_t>(C));
    std::vector<T*> rows(static_cast<size_t>(L));
    s.reserve(C, L);
    for (int r0 = 0; r0 < R; r0 += L) {
        const int width = std::min(L, R - r0);
        for (int t = 0; t < C; ++t) line[static_cast<size_t>(t)] = block.data() + static_cast<size_t>(t) * width;
        for (int r = 0; r < width; ++r) rows[static_cast<size_t>(r)] = m[r0 + r].data();
        transposeRows<T, true>(rows.data(), width, C, block.data());
        filterLanes(line.data(), 0, C, width, f, s);
        transposeRows<T, false>(rows.data(), width, C, block.data());
    }
}

// Filters every column of m in place, a strip of columns at a time, the strip's
// causal outputs sized to stay in cache.
template <class T>
void filterColumns(PixelMatrix<T>& m, const LineFilter<T>& f, LaneScratch<T>& s)
{
    const int R = m.getSize1(), C = m.getSize2();
    if (R <= 0 || C <= 0) return;
    const int budget = static_cast<int>((1024 * 1024) / sizeof(T));
    const int W = std::min(C, std::max(16, (budget / R) / 16 * 16));
    std::vector<T*> line(static_cast<size_t>(R));
    for (int t = 0; t < R; ++t) line[static_cast<size_t>(t)] = m[t].data();
    s.reserve(R, W);
    for (int j0 = 0; j0 < C; j0 += W) filterLanes(line.data(), j0, R, std::min(W, C - j0), f, s);
}

}  // namespace

template <class T>
DericheGradient<T>::DericheGradient(T alpha)
{
    if (!(alpha > 0) || !std::isfinite(alpha))
        raise<ValueError>("DericheGradient<T>::DericheGradient(T)", "Alpha must be positive and finite");
    const T a = std::exp(-alpha);
    derivative[0] = 0;
    derivative[1] = 1;
    derivative[2] = -1;
    derivative[3] = 0;
    b1 = a + a;
    b2 = -a * a;
    derivativeGain = -(1 - a) * (1 - a);
    smoothingGain = 1;
    T k;
    if constexpr (std::is_same_v<T, float>) {
        const double numerator = derivativeGain * derivativeGain;
        k = static_cast<float>(numerator / (static_cast<double>(2 * alpha * a) + 1.0 + static_cast<double>(b2)));
    } else {
        k = (derivativeGain * derivativeGain) / (2 * alpha * a + 1 + b2);
    }
    smoothing[0] = k;
    smoothing[1] = (alpha - 1) * (a * k);
    smoothing[2] = (a * k) * (alpha + 1);
    smoothing[3] = k * b2;
}

template <class T>
DericheGradient<T>::~DericheGradient() = default;

template <class T>
void DericheGradient<T>::hGradient(PixelMatrix<T>& m)
{
    apply(m, derivative[0], derivative[1], derivative[2], derivative[3], smoothing[0], smoothing[1], smoothing[2],
          smoothing[3], b1, b2, derivativeGain, smoothingGain);
}

template <class T>
void DericheGradient<T>::gradient2(PixelMatrix<T>& m)
{
    hGradient(m);
}

template <class T>
void DericheGradient<T>::vGradient(PixelMatrix<T>& m)
{
    apply(m, smoothing[0], smoothing[1], smoothing[2], smoothing[3], derivative[0], derivative[1], derivative[2],
          derivative[3], b1, b2, smoothingGain, derivativeGain);
}

template <class T>
void DericheGradient<T>::gradient1(PixelMatrix<T>& m)
{
    vGradient(m);
}

template <class T>
void DericheGradient<T>::gradient1(VoxelMatrix<T>&)
{
    raise<ProgramError>("void DericheGradient<T>::gradient1(VolumeMatrix<T>&)", "Method not available yet");
}

template <class T>
void DericheGradient<T>::gradient2(VoxelMatrix<T>&)
{
    raise<ProgramError>("void DericheGradient<T>::gradient2(VolumeMatrix<T>&)", "Method not available yet");
}

template <class T>
void DericheGradient<T>::gradient3(VoxelMatrix<T>&)
{
    raise<ProgramError>("void DericheGradient<T>::gradient3(VolumeMatrix<T>&)", "Method not available yet");
}

template <class T>
void DericheGradient<T>::apply(PixelMatrix<T>& m, const T& r0, const T& r1, const T& r2, const T& r3, const T& c0,
                               const T& c1, const T& c2, const T& c3, const T& b1_, const T& b2_, const T& rowGain,
                               const T& colGain) const
{
    LaneScratch<T> scratch;
    filterRows(m, LineFilter<T>(r0, r1, r2, r3, b1_, b2_, rowGain), scratch);
    filterColumns(m, LineFilter<T>(c0, c1, c2, c3, b1_, b2_, colGain), scratch);
}

template <class T>
void DericheGradient<T>::recursiveFiltering1D(Vector<T>& x, const T& a0, const T& a1, const T& a2, const T& a3,
                                              const T& b1_, const T& b2_, const T& gain) const
{
    const int N = x.getSize();
    if (N <= 0) return;
    causal.setSize(N);
    anticausal.setSize(N);
    const LineFilter<T> f(a0, a1, a2, a3, b1_, b2_, gain);
    const T* in = x.data();
    T* y1 = causal.data();
    T* y2 = anticausal.data();

    y1[0] = a0 * in[0];
    if (N > 1) y1[1] = a0 * in[1] + a1 * in[0] + b1_ * y1[0];
    for (int n = 2; n < N; ++n)
        y1[n] = f.causalDerivative ? in[n - 1] + b1_ * y1[n - 1] + b2_ * y1[n - 2]
                                   : a0 * in[n] + a1 * in[n - 1] + b1_ * y1[n - 1] + b2_ * y1[n - 2];

    y2[N - 1] = 0;
    if (N > 1) y2[N - 2] = a2 * in[N - 1];
    for (int n = N - 3; n >= 0; --n)
        y2[n] = f.anticausalDerivative ? -in[n + 1] + b1_ * y2[n + 1] + b2_ * y2[n + 2]
                                       : a2 * in[n + 1] + a3 * in[n + 2] + b1_ * y2[n + 1] + b2_ * y2[n + 2];

    x.swap(causal);
    x += anticausal;
    if (gain != 1)
        for (int n = 0; n < N; ++n) x[n] = x[n] * gain;
    causal.setSize(0);
    anticausal.setSize(0);
}

IMAGING_FOR_REAL_TYPES(template, DericheGradient)
