#ifndef IMAGING_EXTREMUMFILTERPASSES_H
#define IMAGING_EXTREMUMFILTERPASSES_H

// The passes shared by the minimum and maximum filters, included by their sources
// only (the median filter uses the survey of clean samples as well). Better(s, m) is
// true when s is to replace the running value m (strictly smaller for the minimum,
// strictly greater for the maximum); Better::Pick gives the better of two samples
// and Better::neutral<T>() a value that every sample beats or equals.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <type_traits>
#include <vector>

#include "foundation/exception.h"
#include "imaging/pixelmatrix.h"
#include "imaging/voxelmatrix.h"

// The element-wise loops are built for AVX2 as well, chosen when the processor has
// it; comparisons and copies give the same results on either.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
#define IMAGING_EXTREMUM_LANES __attribute__((target_clones("avx2", "default")))
#else
#define IMAGING_EXTREMUM_LANES
#endif

namespace imaging::extremum {

// Columns (or depth lines) handled together: each strip is copied into lines,
// filtered and copied back, so that every row is read contiguously.
constexpr int stripWidth = 32;

// Clipped window of every position by a direct scan, for any line length.
template <class T, class Better>
void scan(const T* in, int n, int h, T* out, Better better)
{
    for (int i = 0; i < n; ++i) {
        const int lo = std::max(0, i - h);
        const int hi = std::min(n - 1, i + h);
        T m = in[lo];
        for (int j = lo + 1; j <= hi; ++j)
            if (better(in[j], m)) m = in[j];
        out[i] = m;
    }
}

// One sweep with a running value, rescanning the window only when its extreme
// leaves; lines of fewer than 2h + 1 samples and h < 1 take the direct scan.
template <class T, class Better>
void running(const T* in, int n, int h, T* out, Better better)
{
    if (h < 1 || n < 2 * h + 1) {
        if (h < 1)
            std::copy(in, in + std::max(n, 0), out);
        else
            scan(in, n, h, out, better);
        return;
    }
    T m = in[0];
    for (int i = 1; i < h; ++i)
        if (better(in[i], m)) m = in[i];
    for (int i = 0; i <= h; ++i) {
        if (better(in[i + h], m)) m = in[i + h];
        out[i] = m;
    }
    for (int k = 2 * h + 1; k < n; ++k) {
        if (better(in[k], m))
            m = in[k];
        else if (in[k - 2 * h - 1] == m) {
            m = in[k - 2 * h];
            for (int j = k - 2 * h + 1; j <= k; ++j)
                if (better(in[j], m)) m = in[j];
        }
        out[k - h] = m;
    }
    for (int i = n - h; i < n; ++i) {
        if (in[i - h - 1] == m) {
            m = in[i - h];
            for (int j = i - h + 1; j < n; ++j)
                if (better(in[j], m)) m = in[j];
        }
        out[i] = m;
    }
}

// Unset positions keep their value and take no part; h <= 0 copies.
template <class T, class Better>
void masked(const T* in, int n, int h, const T* mask, T* out, Better better)
{
    for (int i = 0; i < n; ++i) {
        if (!(mask[i] != T(0))) {
            out[i] = in[i];
            continue;
        }
        T m = in[i];
        for (int j = std::max(0, i - h); j <= std::min(n - 1, i + h); ++j)
            if (mask[j] != T(0) && better(in[j], m)) m = in[j];
        out[i] = m;
    }
}

// Filters, in place, the lines that run along the index of L rows, over the
// columns [j0, j1) from each row pointer (and the mask rows alike when given), by
// the running scan or the masked scan.
template <class T, class Better>
void exactAcross(T* const* rows, const T* const* maskRows, int L, int j0, int j1, int h, Better better)
{
    if (L <= 0 || j1 <= j0) return;
    const size_t l = static_cast<size_t>(L);
    std::vector<T> lines(l * stripWidth), maskLines(maskRows ? l * stripWidth : 0), out(l);
    for (int s0 = j0; s0 < j1; s0 += stripWidth) {
        const int w = std::min(stripWidth, j1 - s0);
        for (int i = 0; i < L; ++i) {
            const T* r = rows[i] + s0;
            for (int b = 0; b < w; ++b) lines[static_cast<size_t>(b) * l + static_cast<size_t>(i)] = r[b];
            if (maskRows) {
                const T* q = maskRows[i] + s0;
                for (int b = 0; b < w; ++b) maskLines[static_cast<size_t>(b) * l + static_cast<size_t>(i)] = q[b];
            }
        }
        for (int b = 0; b < w; ++b) {
            T* line = lines.data() + static_cast<size_t>(b) * l;
            if (maskRows)
                masked(line, L, h, maskLines.data() + static_cast<size_t>(b) * l, out.data(), better);
            else
                running(line, L, h, out.data(), better);
            std::copy(out.begin(), out.end(), line);
        }
        for (int i = 0; i < L; ++i) {
            T* r = rows[i] + s0;
            for (int b = 0; b < w; ++b) r[b] = lines[static_cast<size_t>(b) * l + static_cast<size_t>(i)];
        }
    }
}

// NaN (flags[0] not zero) and zeros of each sign (the sign bit of flags[1] for the
// negative, of flags[2] for the positive) among n floats or doubles, copied to copy
// when copying.
template <bool copying, class T, class U>
IMAGING_EXTREMUM_LANES void surveyBits(const T* p, int n, T* copy, U* flags)
{
    constexpr U sign = U(1) << (8 * sizeof(U) - 1);
    U a = 0, b = 0, c = 0;
    for (int i = 0; i < n; ++i) {
        const T x = p[i];
        if constexpr (copying) copy[i] = x;
        U u;
        std::memcpy(&u, &x, sizeof u);
        a |= x != x ? ~U(0) : U(0);
        if constexpr (sizeof(U) == 4) {
            b |= u == sign ? ~U(0) : U(0);
            c |= u == 0 ? ~U(0) : U(0);
        } else {
            // Zeros by their bits: the sign bit is set in b by a negative zero and in c
            // by a positive one.
            const U zero = x == T(0) ? ~U(0) : U(0);
            b |= u & zero;
            c |= ~u & zero;
        }
    }
    flags[0] |= a;
    flags[1] |= b;
    flags[2] |= c;
}

// Samples whose extreme does not depend on the order of comparison: every order of
// strict comparisons then picks a sample of the same bits as the running scan. That
// holds for the integers always, and for the reals on lines without NaN and without
// zeros of both signs (the only equal values of different bits).
template <class T>
struct Survey {
    bool nan = false;
    bool negativeZero = false;
    bool positiveZero = false;

    bool clean() const { return !nan && !(negativeZero && positiveZero); }

    Survey& operator|=(const Survey& o)
    {
        nan = nan || o.nan;
        negativeZero = negativeZero || o.negativeZero;
        positiveZero = positiveZero || o.positiveZero;
        return *this;
    }

    // Surveys n samples, copying them to copy when it is not null.
    void add(const T* p, int n, T* copy = nullptr)
    {
        if (copy)
            scan<true>(p, n, copy);
        else
            scan<false>(p, n, copy);
    }

private:
    template <bool copying>
    void scan(const T* p, int n, T* copy)
    {
        if constexpr (std::is_integral_v<T>) {
            if (copying) std::copy(p, p + n, copy);
        } else if constexpr (std::is_same_v<T, float> || std::is_same_v<T, double>) {
            using U = std::conditional_t<std::is_same_v<T, float>, std::uint32_t, std::uint64_t>;
            constexpr U sign = U(1) << (8 * sizeof(U) - 1);
            U flags[3] = {0, 0, 0};
            surveyBits<copying>(p, n, copy, flags);
            nan = nan || flags[0] != 0;
            negativeZero = negativeZero || (flags[1] & sign) != 0;
            positiveZero = positiveZero || (flags[2] & sign) != 0;
        } else {
            for (int i = 0; i < n; ++i) {
                const T x = p[i];
                if constexpr (copying) copy[i] = x;
                nan = nan || x != x;
                if (x == T(0)) (std::signbit(x) ? negativeZero : positiveZero) = true;
            }
        }
    }
};

// out[i] = pick(a[i], b[i]); out may be a.
template <class T, class Pick>
IMAGING_EXTREMUM_LANES void combine(T* out, const T* a, const T* b, int n, Pick pick)
{
    for (int i = 0; i < n; ++i) out[i] = pick(a[i], b[i]);
}

// out[i] = pick of a[i], b[i], c[i] and d[i].
template <class T, class Pick>
IMAGING_EXTREMUM_LANES void combine(T* out, const T* a, const T* b, const T* c, const T* d, int n, Pick pick)
{
    for (int i = 0; i < n; ++i) out[i] = pick(pick(a[i], b[i]), pick(c[i], d[i]));
}

// Doubling windows: after the level of span t, element q holds the extreme of the t
// samples from q on; two overlapping windows of span s (s <= w < 2s) cover a window
// of w, and the last level is folded into that final step. halfSpan(w) is s / 2.
inline int halfSpan(int w)
{
    int s = 1;
    while (2 * s <= w) s *= 2;
    return s / 2;
}

// The extreme of the clipped window of every position of a clean line, over the line
// padded with h neutral samples at each end (pad, n + 2h samples): about log2(2h + 1)
// vectorised passes; work holds n + 2h samples.
template <class T, class Better>
void doubling(const T* pad, int n, int h, T* out, T* work, Better)
{
    const auto pick = typename Better::Pick();
    const int w = 2 * h + 1;
    const int t = halfSpan(w);
    int span = 1, valid = n + 2 * h;
    const T* source = pad;
    while (span < t) {
        combine(work, source, source + span, valid - span, pick);
        valid -= span;
        source = work;
        span *= 2;
    }
    combine(out, source, source + t, source + (w - 2 * t), source + (w - t), n, pick);
}

// Columns of a strip (doubling across rows), sized so that a strip of a long line
// stays in the cache.
constexpr int stripBytes = 2048;

template <class T>
constexpr int laneCount()
{
    return std::max<int>(1, stripBytes / static_cast<int>(sizeof(T)));
}

// Doubling across L rows for the columns [j0, j0 + w) of a clean strip, in place;
// work holds (L + 2h - 1) * lanes samples, neutralRow at least w neutral samples.
template <class T, class Better>
void doublingAcross(T* const* rows, int L, int j0, int w, int h, T* work, const T* neutralRow, Better)
{
    const auto pick = typename Better::Pick();
    const size_t lanes = static_cast<size_t>(laneCount<T>());
    const int length = L + 2 * h;
    auto padded = [&](int q) -> const T* { return q < h || q >= L + h ? neutralRow : rows[q - h] + j0; };
    auto at = [&](int q) { return work + static_cast<size_t>(q) * lanes; };
    const int window = 2 * h + 1;
    const int t = halfSpan(window);
    // The rows are written last, so the first level is always stored apart.
    for (int q = 0; q + 1 < length; ++q) combine(at(q), padded(q), padded(q + 1), w, pick);
    int span = 2, valid = length - 1;
    if (t == 1) {
        // Windows of three: the stored level has span 2.
        for (int i = 0; i < L; ++i) combine(rows[i] + j0, at(i), at(i + 1), w, pick);
        return;
    }
    while (span < t) {
        for (int q = 0; q + span < valid; ++q) combine(at(q), at(q), at(q + span), w, pick);
        valid -= span;
        span *= 2;
    }
    for (int i = 0; i < L; ++i)
        combine(rows[i] + j0, at(i), at(i + t), at(i + window - 2 * t), at(i + window - t), w, pick);
}

// Filters, in place, the lines that run along the index of L rows, over W elements
// from each row pointer (and the mask rows alike when given). Unmasked strips of
// clean samples (all of them when knownClean) take the doubling windows, the others
// the running scan.
template <class T, class Better>
void across(T* const* rows, const T* const* maskRows, int L, int W, int h, Better better, bool knownClean)
{
    if (L <= 0 || W <= 0) return;
    // A window reaching past both ends of every line is the whole line.
    h = std::min(h, L - 1);
    if (maskRows || h < 1) {
        exactAcross(rows, maskRows, L, 0, W, h, better);
        return;
    }
    const int lanes = laneCount<T>();
    // Scratch only: left uninitialised.
    const std::unique_ptr<T[]> work(new T[static_cast<size_t>(L + 2 * h) * static_cast<size_t>(lanes)]);
    const std::vector<T> neutralRow(static_cast<size_t>(lanes), Better::template neutral<T>());
    for (int j0 = 0; j0 < W; j0 += lanes) {
        const int w = std::min(lanes, W - j0);
        Survey<T> survey;
        if (!knownClean)
            for (int i = 0; i < L; ++i) survey.add(rows[i] + j0, w);
        if (survey.clean())
            doublingAcross(rows, L, j0, w, h, work.get(), neutralRow.data(), better);
        else
            exactAcross(rows, maskRows, L, j0, j0 + w, h, better);
    }
}

template <class T>
void checkMask(const PixelMatrix<T>& m, const PixelMatrix<T>& mask, const char* where)
{
    if (mask.getSize1() != m.getSize1() || mask.getSize2() != m.getSize2())
        raise<SizeError>(where, "The mask and the matrix differ in size");
}

template <class T>
void checkMask(const VoxelMatrix<T>& v, const VoxelMatrix<T>& mask, const char* where)
{
    if (!v.sameSizeAs(mask)) raise<SizeError>(where, "The mask and the volume differ in size");
}

// Rows, then columns, of one matrix, masked when mask is not null. Returns the
// survey of the unmasked input, which also holds for its result.
template <class T, class Better>
Survey<T> filterMatrix(PixelMatrix<T>& m, const PixelMatrix<T>* mask, int h, Better better)
{
    Survey<T> all;
    const int R = std::max(m.getSize1(), 0);
    const int C = std::max(m.getSize2(), 0);
    if (R == 0 || C == 0) return all;
    // A window reaching past both ends of every row is the whole row.
    const int hr = std::min(h, C - 1);
    std::vector<T> line(static_cast<size_t>(C));
    std::vector<T> pad(mask || hr < 1 ? 0 : static_cast<size_t>(C + 2 * hr)), work(pad.size());
    if (!pad.empty()) {
        std::fill(pad.begin(), pad.begin() + hr, Better::template neutral<T>());
        std::fill(pad.end() - hr, pad.end(), Better::template neutral<T>());
    }
    for (int r = 0; r < R; ++r) {
        T* row = m[r].data();
        if (mask) {
            masked(row, C, hr, (*mask)[r].data(), line.data(), better);
        } else {
            Survey<T> survey;
            if (hr < 1) {
                survey.add(row, C);
                all |= survey;
                continue;
            }
            survey.add(row, C, pad.data() + hr);
            all |= survey;
            if (survey.clean()) {
                doubling(pad.data(), C, hr, row, work.data(), better);
                continue;
            }
            running(row, C, hr, line.data(), better);
        }
        std::copy(line.begin(), line.end(), row);
    }
    std::vector<T*> rows(static_cast<size_t>(R));
    std::vector<const T*> maskRows(mask ? static_cast<size_t>(R) : 0);
    for (int r = 0; r < R; ++r) {
        rows[static_cast<size_t>(r)] = m[r].data();
        if (mask) maskRows[static_cast<size_t>(r)] = (*mask)[r].data();
    }
    across(rows.data(), mask ? maskRows.data() : nullptr, R, C, h, better, !mask && all.clean());
    return all;
}

// Every slice, then across the slices, with the progress of the volume filters.
template <class T, class Better, class Subject>
void filterVolume(VoxelMatrix<T>& v, const VoxelMatrix<T>* mask, int h, Better better, Subject& subject)
{
    const int R = std::max(v.getSize1(), 0);
    const int C = std::max(v.getSize2(), 0);
    const int S = std::max(v.getSize3(), 0);
    const unsigned int total = static_cast<unsigned int>(R) + 2u * static_cast<unsigned int>(S);
    subject.notifyStarted("");
    Survey<T> all;
    for (int s = 0; s < S; ++s) {
        all |= filterMatrix(v[s], mask ? &(*mask)[s] : nullptr, h, better);
        subject.notifyProgressed(2u * static_cast<unsigned int>(s + 1), total);
    }
    std::vector<T*> rows(static_cast<size_t>(S));
    std::vector<const T*> maskRows(mask ? static_cast<size_t>(S) : 0);
    for (int r = 0; r < R; ++r) {
        for (int s = 0; s < S; ++s) {
            rows[static_cast<size_t>(s)] = v[s][r].data();
            if (mask) maskRows[static_cast<size_t>(s)] = (*mask)[s][r].data();
        }
        across(rows.data(), mask ? maskRows.data() : nullptr, S, C, h, better, !mask && all.clean());
        subject.notifyProgressed(2u * static_cast<unsigned int>(S) + static_cast<unsigned int>(r + 1), total);
    }
    subject.notifyFinished("");
}

}  // namespace imaging::extremum

#endif
