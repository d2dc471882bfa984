#ifndef IMAGING_EXTREMUMFILTERPASSES_H
#define IMAGING_EXTREMUMFILTERPASSES_H

// The passes shared by the minimum and maximum filters, included by their sources
// only. Better(s, m) is true when s is to replace the running value m (strictly
// smaller for the minimum, strictly greater for the maximum).

#include <algorithm>
#include <vector>

#include "foundation/exception.h"
#include "imaging/pixelmatrix.h"
#include "imaging/voxelmatrix.h"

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

// Filters, in place, the lines that run along the index of L rows, over W
// elements from each row pointer (and the mask rows alike when given).
template <class T, class Better>
void across(T* const* rows, const T* const* maskRows, int L, int W, int h, Better better)
{
    if (L <= 0 || W <= 0) return;
    const size_t l = static_cast<size_t>(L);
    std::vector<T> lines(l * stripWidth), maskLines(maskRows ? l * stripWidth : 0), out(l);
    for (int j0 = 0; j0 < W; j0 += stripWidth) {
        const int w = std::min(stripWidth, W - j0);
        for (int i = 0; i < L; ++i) {
            const T* r = rows[i] + j0;
            for (int b = 0; b < w; ++b) lines[static_cast<size_t>(b) * l + static_cast<size_t>(i)] = r[b];
            if (maskRows) {
                const T* q = maskRows[i] + j0;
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
            T* r = rows[i] + j0;
            for (int b = 0; b < w; ++b) r[b] = lines[static_cast<size_t>(b) * l + static_cast<size_t>(i)];
        }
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

// Rows, then columns, of one matrix, masked when mask is not null.
template <class T, class Better>
void filterMatrix(PixelMatrix<T>& m, const PixelMatrix<T>* mask, int h, Better better)
{
    const int R = std::max(m.getSize1(), 0);
    const int C = std::max(m.getSize2(), 0);
    if (R == 0 || C == 0) return;
    std::vector<T> line(static_cast<size_t>(C));
    for (int r = 0; r < R; ++r) {
        T* row = m[r].data();
        if (mask)
            masked(row, C, h, (*mask)[r].data(), line.data(), better);
        else
            running(row, C, h, line.data(), better);
        std::copy(line.begin(), line.end(), row);
    }
    std::vector<T*> rows(static_cast<size_t>(R));
    std::vector<const T*> maskRows(mask ? static_cast<size_t>(R) : 0);
    for (int r = 0; r < R; ++r) {
        rows[static_cast<size_t>(r)] = m[r].data();
        if (mask) maskRows[static_cast<size_t>(r)] = (*mask)[r].data();
    }
    across(rows.data(), mask ? maskRows.data() : nullptr, R, C, h, better);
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
    for (int s = 0; s < S; ++s) {
        filterMatrix(v[s], mask ? &(*mask)[s] : nullptr, h, better);
        subject.notifyProgressed(2u * static_cast<unsigned int>(s + 1), total);
    }
    std::vector<T*> rows(static_cast<size_t>(S));
    std::vector<const T*> maskRows(mask ? static_cast<size_t>(S) : 0);
    for (int r = 0; r < R; ++r) {
        for (int s = 0; s < S; ++s) {
            rows[static_cast<size_t>(s)] = v[s][r].data();
            if (mask) maskRows[static_cast<size_t>(s)] = (*mask)[s][r].data();
        }
        across(rows.data(), mask ? maskRows.data() : nullptr, S, C, h, better);
        subject.notifyProgressed(2u * static_cast<unsigned int>(S) + static_cast<unsigned int>(r + 1), total);
    }
    subject.notifyFinished("");
}

}  // namespace imaging::extremum

#endif
