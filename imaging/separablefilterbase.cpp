/*
 * Convolves images and volumes in place with one odd-length kernel per axis. Both public entry
 * points first look for a mask. Without one, each slice is filtered along its rows and then down
 * its columns, a volume also across its slices, and the result is scaled by the factor. With one,
 * the lines go one at a time through Vector's masked conv. Kernel lengths, and the mask's size
 * where there is one, are checked before the first write, so a call rejected by these checks
 * leaves the data unchanged.
 */
#include "imaging/separablefilterbase.h"

#include <algorithm>
#include <vector>

#include "foundation/exception.h"
#include "imaging/pixelmatrix.h"
#include "imaging/voxelmatrix.h"
#include "linalg/vorlamatrix.h"

// The unmasked passes give, bit for bit, Vector<T>::conv of every line: each output
// starts from its centre term and adds the pairs of taps in increasing distance, a
// tap without its partner alone. Along a row the distances are the outer loop and the
// positions the inner one; down the columns and across the slices whole rows are
// accumulated at once, and the original rows already overwritten are kept in a ring.

// The element-wise loops are built for AVX2 as well, chosen when the processor has
// it: the same single operations in the same order, so the same roundings (no
// contraction either way).
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
#define IMAGING_SEPARABLE_LANES __attribute__((target_clones("avx2", "default")))
#else
#define IMAGING_SEPARABLE_LANES
#endif

namespace {

// Raised by the masked paths ahead of any filtering, under the name of a Vector method instead of
// their own.
const char* const maskWhere = "Vector<T> Vector<T>::corr(const Vector&, const Vector&) const";
const char* const maskWhat = "The mask is not the same length as this vector";

// Centre of the reversed kernel: c[d] weighs x[k + d], c[-d] weighs x[k - d].
template <class T>
struct Taps {
    std::vector<T> reversed;
    // Points into reversed, so pass a Taps by reference: a copy would still hold the address of
    // the first object's buffer.
    const T* c;
    int h;

    explicit Taps(const Vector<T>& kernel)
    {
        const int n = kernel.getSize();
        reversed.resize(static_cast<size_t>(n));
        // Reversal makes the sums a convolution. Kernel {1, 2, 3} is stored as {3, 2, 1} with h =
        // 1, so output k is 3 x[k - 1] + 2 x[k] + 1 x[k + 1].
        for (int i = 0; i < n; ++i) reversed[static_cast<size_t>(i)] = kernel[n - 1 - i];
        h = n / 2;
        c = reversed.data() + h;
    }
};

template <class T>
void checkKernel(const Vector<T>& kernel, const char* where)
{
    if (kernel.getSize() % 2 != 1)
        raise<SizeError>(where, "The kernel must have an odd number of elements");
}

// One position, taps missing on either side left out.
template <class T>
inline T convAt(const T* x, int n, const T* c, int h, int k)
{
    T s = x[k] * c[0];
    // lo and hi count the neighbours present on the left and right. With n = 5, h = 2, k = 1 they
    // are 1 and 2: distance 1 adds a pair, distance 2 adds x[3] alone. The remaining weights are
    // not renormalised at the borders.
    const int lo = std::min(h, k);
    const int hi = std::min(h, n - 1 - k);
    const int reach = std::max(lo, hi);
    for (int d = 1; d <= reach; ++d) {
        if (d <= lo && d <= hi)
            s = s + (x[k + d] * c[d] + c[-d] * x[k - d]);
        else if (d <= hi)
            s = s + x[k + d] * c[d];
        else
            s = s + x[k - d] * c[-d];
    }
    return s;
}

// The output must not overlap the input: x is still read after y has been written, and both are
// declared __restrict.
template <class T>
IMAGING_SEPARABLE_LANES void convLine(const T* __restrict x, int n, const Taps<T>& t, T* __restrict y)
{
    const T* c = t.c;
    const int h = t.h;
    // Positions a to b - 1 have all their taps and take the fast loops. For n = 10, h = 2 that is
    // 2 to 7; for n = 3, h = 2 both bounds are 2, the range is empty and convAt handles every
    // position.
    const int a = std::min(h, n);
    const int b = std::max(n - h, a);
    for (int k = 0; k < a; ++k) y[k] = convAt(x, n, c, h, k);
    const T c0 = c[0];
    for (int k = a; k < b; ++k) y[k] = x[k] * c0;
    // Distances must stay in increasing order with each pair summed before it is added, as in
    // convAt; regrouping the terms would change the floating-point rounding.
    for (int d = 1; d <= h && a < b; ++d) {
        const T cr = c[d];
        const T cl = c[-d];
        for (int k = a; k < b; ++k) y[k] = y[k] + (x[k + d] * cr + cl * x[k - d]);
    }
    for (int k = b; k < n; ++k) y[k] = convAt(x, n, c, h, k);
}

// Convolves along the index of L rows of W elements each, in place.
template <class T>
IMAGING_SEPARABLE_LANES void convAcross(T* const* rows, int L, int W, const Taps<T>& t)
{
    if (L <= 0 || W <= 0) return;
    const T* c = t.c;
    const int h = t.h;
    // Holds the h most recent original rows, row i in slot i % h. Row k looks back no further than
    // k - h, so the rows it needs occupy distinct slots.
    std::vector<T> ring(static_cast<size_t>(h) * static_cast<size_t>(W));
    std::vector<T> acc(static_cast<size_t>(W));
    T* __restrict s = acc.data();
    for (int k = 0; k < L; ++k) {
        // Rows before k already hold results, so their original values come from the ring; later
        // rows are still untouched and are read directly.
        auto original = [&](int i) -> const T* {
            return i < k ? ring.data() + static_cast<size_t>(i % h) * static_cast<size_t>(W) : rows[i];
        };
        const T* __restrict x0 = rows[k];
        const T c0 = c[0];
        for (int j = 0; j < W; ++j) s[j] = x0[j] * c0;
        const int lo = std::min(h, k);
        const int hi = std::min(h, L - 1 - k);
        const int reach = std::max(lo, hi);
        for (int d = 1; d <= reach; ++d) {
            const T cr = c[d];
            const T cl = c[-d];
            if (d <= lo && d <= hi) {
                const T* __restrict xr = original(k + d);
                const T* __restrict xl = original(k - d);
                for (int j = 0; j < W; ++j) s[j] = s[j] + (xr[j] * cr + cl * xl[j]);
            } else if (d <= hi) {
                const T* __restrict xr = original(k + d);
                for (int j = 0; j < W; ++j) s[j] = s[j] + xr[j] * cr;
            } else {
                const T* __restrict xl = original(k - d);
                for (int j = 0; j < W; ++j) s[j] = s[j] + xl[j] * cl;
            }
        }
        // Save the original before the result replaces it. With h = 2, row 5 goes into slot 1 over
        // row 3, which row 6 no longer needs. A one-tap kernel has h = 0, no ring and no valid
        // modulus.
        if (h > 0) std::copy(rows[k], rows[k] + W, ring.data() + static_cast<size_t>(k % h) * static_cast<size_t>(W));
        std::copy(s, s + W, rows[k]);
    }
}

// Division is kept as such because a reciprocal is itself rounded: in double, 3.0 / 10 and 3.0 *
// 0.1 differ in the last bit.
template <class T>
void scale(T* row, int n, T factor, bool divide)
{
    if (divide)
        for (int j = 0; j < n; ++j) row[j] = row[j] / factor;
    else
        for (int j = 0; j < n; ++j) row[j] = row[j] * factor;
}

}  // namespace

template <class T>
SeparableFilterBase<T>::SeparableFilterBase() : factor(T(1)), divideByFactor(false)
{
}

template <class T>
SeparableFilterBase<T>::~SeparableFilterBase() = default;

// The factor is not included in the returned matrix.
template <class T>
Matrix<T> SeparableFilterBase<T>::kernel2D() const
{
    return verticalKernel.outerProduct(horizontalKernel);
}

// Expects kernels already checked for odd length. The row pass goes through a spare line because
// convLine cannot work in place; the column pass then reads the finished rows through their
// pointers.
template <class T>
void SeparableFilterBase<T>::filterSlice(PixelMatrix<T>& m) const
{
    const int R = m.getSize1();
    const int C = m.getSize2();
    if (R <= 0 || C <= 0) return;
    const Taps<T> t2(horizontalKernel);
    std::vector<T> line(static_cast<size_t>(C));
    for (int r = 0; r < R; ++r) {
        T* row = m[r].data();
        convLine(row, C, t2, line.data());
        std::copy(line.begin(), line.end(), row);
    }
    const Taps<T> t1(verticalKernel);
    std::vector<T*> rows(static_cast<size_t>(R));
    for (int r = 0; r < R; ++r) rows[static_cast<size_t>(r)] = m[r].data();
    convAcross(rows.data(), R, C, t1);
}

template <class T>
void SeparableFilterBase<T>::apply(PixelMatrix<T>& m)
{
    if (MaskPixelMatrixProcessing<T>::hasMask()) {
        maskedApply(m);
        return;
    }
    const char* where = "void SeparableFilterBase<T>::apply(PixelMatrix<T>&)";
    checkKernel(horizontalKernel, where);
    checkKernel(verticalKernel, where);
    filterSlice(m);
    // Scaling follows both passes, and a factor of one skips it whether it is set to multiply or
    // divide.
    if (factor != T(1))
        for (int r = 0; r < m.getSize1(); ++r) scale(m[r].data(), m.getSize2(), factor, divideByFactor);
}

template <class T>
void SeparableFilterBase<T>::apply(VoxelMatrix<T>& v)
{
    if (MaskVoxelMatrixProcessing<T>::hasMask()) {
        maskedApply(v);
        return;
    }
    const char* where = "void SeparableFilterBase<T>::apply(VoxelMatrix<T>&)";
    checkKernel(horizontalKernel, where);
    checkKernel(verticalKernel, where);
    checkKernel(depthKernel, where);
    // Negative sizes are clamped to zero, since the casts to unsigned types below would turn them
    // into huge counts.
    const int R = std::max(v.getSize1(), 0);
    const int C = std::max(v.getSize2(), 0);
    const int S = std::max(v.getSize3(), 0);
    // Equals S (R + C) for the slice passes plus R C for the depth pass. With R = 4, C = 5, S = 3,
    // the slices bring progress to 27 and the four depth steps of 5 to 47, the total.
    const unsigned int total = static_cast<unsigned int>(R) * static_cast<unsigned int>(C + S) +
                               static_cast<unsigned int>(C) * static_cast<unsigned int>(S);
    this->notifyStarted("");
    for (int k = 0; k < S; ++k) {
        filterSlice(v[k]);
        this->notifyProgressed(static_cast<unsigned int>(k + 1) * static_cast<unsigned int>(R + C), total);
    }
    const Taps<T> t3(depthKernel);
    std::vector<T*> rows(static_cast<size_t>(S));
    for (int i = 0; i < R; ++i) {
        // Gathers row i of every slice, so that one convAcross call filters the depth lines of all
        // C columns together.
        for (int k = 0; k < S; ++k) rows[static_cast<size_t>(k)] = v[k][i].data();
        convAcross(rows.data(), S, C, t3);
        this->notifyProgressed(static_cast<unsigned int>(S) * static_cast<unsigned int>(R + C) +
                                   static_cast<unsigned int>(i + 1) * static_cast<unsigned int>(C),
                               total);
    }
    if (factor != T(1)) {
        if (divideByFactor)
            v /= factor;
        else
            v *= factor;
    }
    this->notifyFinished("");
}

// The column pass reads the results of the row pass, with the same mask applied in both. Each conv
// returns a separate vector, so a line is fully read before it is overwritten.
template <class T>
void SeparableFilterBase<T>::maskedFilterSlice(PixelMatrix<T>& m, const PixelMatrix<T>& mask) const
{
    const int R = m.getSize1();
    const int C = m.getSize2();
    for (int r = 0; r < R; ++r) {
        Vector<T> y = m[r].conv(horizontalKernel, mask[r]);
        std::copy(y.data(), y.data() + C, m[r].data());
    }
    for (int c = 0; c < C; ++c) m.setColumn(c, m.getColumn(c).conv(verticalKernel, mask.getColumn(c)));
}

template <class T>
void SeparableFilterBase<T>::maskedApply(PixelMatrix<T>& m)
{
    const PixelMatrix<T>& mask = MaskPixelMatrixProcessing<T>::getMask();
    const char* where = "void SeparableFilterBase<T>::maskedApply(PixelMatrix<T>&)";
    checkKernel(horizontalKernel, where);
    checkKernel(verticalKernel, where);
    // Checked before any pass, so that a mismatch leaves the matrix as it was.
    if (m.getSize1() > 0 && m.getSize2() > 0 && (mask.getSize1() != m.getSize1() || mask.getSize2() != m.getSize2()))
        raise<SizeError>(maskWhere, maskWhat);
    maskedFilterSlice(m, mask);
}

template <class T>
void SeparableFilterBase<T>::maskedApply(VoxelMatrix<T>& v)
{
    const VoxelMatrix<T>& q = MaskVoxelMatrixProcessing<T>::getMask();
    const char* where = "void SeparableFilterBase<T>::maskedApply(VoxelMatrix<T>&)";
    checkKernel(horizontalKernel, where);
    checkKernel(verticalKernel, where);
    checkKernel(depthKernel, where);
    const int R = std::max(v.getSize1(), 0);
    const int C = std::max(v.getSize2(), 0);
    const int S = std::max(v.getSize3(), 0);
    if (R > 0 && C > 0 && S > 0 && !v.sameSizeAs(q)) raise<SizeError>(maskWhere, maskWhat);
    for (int k = 0; k < S; ++k) maskedFilterSlice(v[k], q[k]);
    // Both buffers are refilled for each (i, j); the depth values are not contiguous in one row,
    // so they are gathered here, filtered and written back.
    Vector<T> line(static_cast<unsigned int>(S));
    Vector<T> maskLine(static_cast<unsigned int>(S));
    for (int i = 0; i < R; ++i)
        for (int j = 0; j < C; ++j) {
            for (int k = 0; k < S; ++k) {
                line[k] = v(i, j, k);
                maskLine[k] = q(i, j, k);
            }
            const Vector<T> y = line.conv(depthKernel, maskLine);
            for (int k = 0; k < S; ++k) v(i, j, k) = y[k];
        }
}

// Must stay below the member definitions: an explicit instantiation covers only the members
// defined by that point.
IMAGING_FOR_REAL_TYPES(template, SeparableFilterBase)
