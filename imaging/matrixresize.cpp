/*
 * Resamples a matrix one axis at a time. apply() checks the settings, then chooses by comparing
 * old and new sizes: enlargement() spreads the values inside grown storage, reduction() gathers
 * them into a separate smaller block, and mixedResize() runs one after the other through two
 * copies of the operator. Index and weight tables are built once per axis and shared by the lines
 * of a pass. halve() stands apart: it uses none of the settings and averages 8-bit blocks
 * directly.
 */
#include "imaging/matrixresize.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "foundation/exception.h"
#include "imaging/pixelmatrix.h"
#include "imaging/resizeaxis.h"
#include "imaging/sumfilter.h"

using imaging::resize::AxisTable;
using imaging::resize::endpointRatio;
using imaging::resize::interpolate;
using imaging::resize::interpolateLines;
using imaging::resize::spacingRatio;

namespace {

// Columns of a pass across rows, rewritten together (one progress step per column).
constexpr int stripWidth = 256;

}  // namespace

// The default target is 0 x 0, so apply() without a preceding setSize() empties the matrix.
template <class T>
MatrixResize<T>::MatrixResize() : size(2), mode(NearestNeighbour), lowPass(false)
{
    size[0] = 0;
    size[1] = 0;
}

template <class T>
MatrixResize<T>::~MatrixResize() = default;

template <class T>
void MatrixResize<T>::apply(PixelMatrix<T>& matrix)
{
    const char* where = "void MatrixResize<T>::apply(PixelMatrix<T>&)";
    // The checks come before the first change to the matrix, so a rejected setting leaves it as it
    // was.
    if (size.getSize() != 2) raise<SizeError>(where, "The target size must have two elements");
    if (size[0] < 0 || size[1] < 0) raise<SizeError>(where, "Invalid target size");
    if (mode != NearestNeighbour && mode != Linear) raise<ValueError>(where, "Invalid interpolation mode");

    Vector<int> oldSize(2);
    oldSize[0] = matrix.getSize1();
    oldSize[1] = matrix.getSize2();
    const Vector<int> newSize(size);
    // Equal sizes return before the low-pass step: the values are not smoothed even when it is
    // enabled.
    if (newSize[0] == oldSize[0] && newSize[1] == oldSize[1]) return;
    // Nothing to sample into: an empty matrix of the target's sizes.
    if (newSize[0] == 0 || newSize[1] == 0) {
        matrix.setSize(newSize[0], newSize[1]);
        return;
    }
    // Tested after the zero target, so an empty matrix may still be given another empty shape.
    if (oldSize[0] <= 0 || oldSize[1] <= 0) raise<SizeError>(where, "Cannot resize an empty matrix");

    // An axis that keeps its size fits either branch: 4 x 4 to 4 x 8 is an enlargement, 4 x 4 to 4
    // x 2 a reduction. Only when one axis grows and the other shrinks, as in 4 x 8 to 8 x 4, is
    // the mixed path taken.
    if (newSize[0] >= oldSize[0] && newSize[1] >= oldSize[1])
        enlargement(matrix, oldSize, newSize);
    else if (newSize[0] <= oldSize[0] && newSize[1] <= oldSize[1])
        reduction(matrix, oldSize, newSize);
    else
        mixedResize(matrix, oldSize, newSize);
}

template <class T>
void MatrixResize<T>::enlargement(PixelMatrix<T>& matrix, const Vector<int>& oldSize, const Vector<int>& newSize)
{
    const int R = oldSize[0];
    const int C = oldSize[1];
    {
        // The old values in the top-left corner of the new storage.
        Matrix<T> grown(static_cast<unsigned int>(newSize[0]), static_cast<unsigned int>(newSize[1]));
        for (int i = 0; i < R; ++i) std::copy_n(matrix[i].data(), C, grown[i].data());
        // Swaps the element storage of the base class alone, which leaves what PixelMatrix adds,
        // such as the calibration, in place.
        matrix.Matrix<T>::swap(grown);
    }
    if (mode == NearestNeighbour)
        enlargementUsingNearestInterpolation(matrix, oldSize, newSize);
    else
        enlargementUsingBilinearInterpolation(matrix, oldSize, newSize);
}

template <class T>
void MatrixResize<T>::enlargementUsingNearestInterpolation(PixelMatrix<T>& matrix, const Vector<int>& oldSize,
                                                           const Vector<int>& newSize)
{
    const int R = oldSize[0];
    const int C = oldSize[1];
    const int R2 = newSize[0];
    const int C2 = newSize[1];
    const AxisTable columns(C, C2, endpointRatio(C, C2));
    const AxisTable rows(R, R2, endpointRatio(R, R2));
    const unsigned int total = static_cast<unsigned int>(R + C2);
    this->notifyStarted("");
    // From the last index down: every source index is at most the target index.
    for (int r = 0; r < R; ++r) {
        T* row = matrix[r].data();
        // Only the lower index of the table is used; the fractions play no part in this mode.
        for (int i = C2 - 1; i >= 0; --i) row[i] = row[columns.lower[i]];
        this->notifyProgressed(static_cast<unsigned int>(r + 1), total);
    }
    for (int k0 = 0; k0 < C2; k0 += stripWidth) {
        const int n = std::min(stripWidth, C2 - k0);
        for (int i = R2 - 1; i >= 0; --i) {
            const int j = rows.lower[i];
            // Row i may be its own source, and memcpy must not be given overlapping ranges.
            if (j != i) std::memcpy(matrix[i].data() + k0, matrix[j].data() + k0, sizeof(T) * static_cast<std::size_t>(n));
        }
        // The columns of a strip are finished together, so their steps are reported in one burst;
        // the last one reaches total.
        for (int k = k0; k < k0 + n; ++k) this->notifyProgressed(static_cast<unsigned int>(R + k + 1), total);
    }
    this->notifyFinished("");
}

template <class T>
void MatrixResize<T>::enlargementUsingBilinearInterpolation(PixelMatrix<T>& matrix, const Vector<int>& oldSize,
                                                            const Vector<int>& newSize)
{
    const int R = oldSize[0];
    const int C = oldSize[1];
    const int R2 = newSize[0];
    const int C2 = newSize[1];
    const AxisTable columns(C, C2, endpointRatio(C, C2));
    const AxisTable rows(R, R2, endpointRatio(R, R2));
    const unsigned int total = static_cast<unsigned int>(R + C2);
    this->notifyStarted("");
    // The last sample takes the last old one, then from the last index down: the
    // samples read are old ones (where the fraction is 0 only the lower one is read).
    for (int r = 0; r < R; ++r) {
        T* row = matrix[r].data();
        // Copied rather than interpolated, so the end value is exact whatever the rounding of
        // positions. With 3 old and 5 new samples, (0, 10, 20) first puts 20 at index 4, then 15,
        // 10, 5 and 0 at indexes 3 down to 0, each computed before its sources are overwritten.
        row[C2 - 1] = row[C - 1];
        for (int i = C2 - 2; i >= 0; --i)
            row[i] = interpolate(row[columns.lower[i]], row[columns.upper[i]], columns.fraction[i],
                                 columns.complement[i]);
        this->notifyProgressed(static_cast<unsigned int>(r + 1), total);
    }
    for (int k0 = 0; k0 < C2; k0 += stripWidth) {
        const int n = std::min(stripWidth, C2 - k0);
        // With an unchanged row count the last row is already in place, and copying it onto itself
        // would be an overlapping memcpy.
        if (R2 - 1 != R - 1)
            std::memcpy(matrix[R2 - 1].data() + k0, matrix[R - 1].data() + k0, sizeof(T) * static_cast<std::size_t>(n));
        for (int i = R2 - 2; i >= 0; --i)
            interpolateLines(matrix[rows.lower[i]].data() + k0, matrix[rows.upper[i]].data() + k0, rows.fraction[i],
                             rows.complement[i], n, matrix[i].data() + k0);
        for (int k = k0; k < k0 + n; ++k) this->notifyProgressed(static_cast<unsigned int>(R + k + 1), total);
    }
    this->notifyFinished("");
}

template <class T>
void MatrixResize<T>::reduction(PixelMatrix<T>& matrix, const Vector<int>& oldSize, const Vector<int>& newSize)
{
    const int R = oldSize[0];
    const int C = oldSize[1];
    const int R2 = newSize[0];
    const int C2 = newSize[1];
    long long divisor = 1;
    if (lowPass) {
        // The larger ratio sets a square box for both axes, so an axis that keeps its size is
        // smoothed too. For 8 x 8 to 8 x 4 the ratio is 2, h is 2 and the divisor 5 * 5 = 25. A
        // reduction has a ratio of at least 1, hence h is at least 1.
        const float ratio = std::max(static_cast<float>(R) / static_cast<float>(R2),
                                     static_cast<float>(C) / static_cast<float>(C2));
        const int h = static_cast<int>(std::floor(ratio));
        SumFilter<T> box;
        box.setHalfSize(h);
        box.apply(matrix);
        divisor = static_cast<long long>(2 * h + 1) * (2 * h + 1);
    }
    if (mode == NearestNeighbour)
        reductionUsingNearestInterpolation(matrix, oldSize, newSize);
    else
        reductionUsingBilinearInterpolation(matrix, oldSize, newSize);
    // The resamplers only select or blend linearly, so the division can wait until fewer elements
    // are left; the result differs by rounding at most.
    if (lowPass) matrix /= static_cast<T>(divisor);
}

// The reduction resamplers write the kept samples straight into the cropped block:
// the same values as rewriting every line in place from index 0 up and cutting the
// top-left block afterwards, without the in-place passes over the samples dropped.
template <class T>
void MatrixResize<T>::reductionUsingNearestInterpolation(PixelMatrix<T>& matrix, const Vector<int>& oldSize,
                                                         const Vector<int>& newSize)
{
    const int R = oldSize[0];
    const int C = oldSize[1];
    const int R2 = newSize[0];
    const int C2 = newSize[1];
    const AxisTable columns(C, C2, spacingRatio(C, C2));
    const AxisTable rows(R, R2, spacingRatio(R, R2));
    Matrix<T> block(static_cast<unsigned int>(R2), static_cast<unsigned int>(C2));
    // The block is separate storage from the matrix, which is what the __restrict promises here
    // rely on.
    const int* __restrict index = columns.lower.data();
    for (int i = 0; i < R2; ++i) {
        const T* __restrict source = matrix[rows.lower[i]].data();
        T* __restrict out = block[i].data();
        if (C2 == C)
            std::copy_n(source, C2, out);
        else
            for (int l = 0; l < C2; ++l) out[l] = source[index[l]];
    }
    matrix.Matrix<T>::swap(block);
}

template <class T>
void MatrixResize<T>::reductionUsingBilinearInterpolation(PixelMatrix<T>& matrix, const Vector<int>& oldSize,
                                                          const Vector<int>& newSize)
{
    const int R = oldSize[0];
    const int C = oldSize[1];
    const int R2 = newSize[0];
    const int C2 = newSize[1];
    // With unchanged columns the old rows serve as they are, and resampled() returns pointers
    // straight into the matrix, which stays unmodified until the final swap.
    const bool alongColumns = spacingRatio(C, C2) > 1.0f;
    const AxisTable columns(C, C2, spacingRatio(C, C2));
    const AxisTable rows(R, R2, spacingRatio(R, R2));
    Matrix<T> block(static_cast<unsigned int>(R2), static_cast<unsigned int>(C2));

    // The old rows resampled along the columns, the last two kept (the rows read
    // only move down).
    std::vector<T> first(static_cast<std::size_t>(C2)), second(static_cast<std::size_t>(C2));
    // -1 marks a buffer that holds no row yet.
    int firstRow = -1;
    int secondRow = -1;
    // Returns old row j resampled along the columns, computing it only if neither buffer holds it.
    // On a miss it overwrites a buffer other than the one holding row keep. With row pairs (0, 1)
    // then (1, 2), row 0 goes to second and row 1 to first; next, row 1 is found in first, and row
    // 2 replaces row 0 in second.
    auto resampled = [&](int j, int keep) -> const T* {
        if (!alongColumns) return matrix[j].data();
        if (j == firstRow) return first.data();
        if (j == secondRow) return second.data();
        const bool useSecond = firstRow == keep;
        std::vector<T>& buffer = useSecond ? second : first;
        (useSecond ? secondRow : firstRow) = j;
        const T* __restrict source = matrix[j].data();
        T* __restrict out = buffer.data();
        for (int l = 0; l < C2; ++l)
            out[l] = interpolate(source[columns.lower[l]], source[columns.upper[l]], columns.fraction[l],
                                 columns.complement[l]);
        return out;
    };
    for (int i = 0; i < R2; ++i) {
        const int lower = rows.lower[i];
        const T* a = resampled(lower, -1);
        // The lower row is fetched first and then named as the one to keep; otherwise this call
        // could overwrite the buffer that a points to.
        const T* b = resampled(rows.upper[i], lower);
        interpolateLines(a, b, rows.fraction[i], rows.complement[i], C2, block[i].data());
    }
    matrix.Matrix<T>::swap(block);
}

template <class T>
void MatrixResize<T>::mixedResize(PixelMatrix<T>& matrix, const Vector<int>& oldSize, const Vector<int>& newSize)
{
    Vector<int> intermediate(2);
    // The smaller size on each axis: 4 x 8 to 8 x 4 passes through 4 x 4. The first step then only
    // shrinks and the second only grows, so neither comes back to this method. Shrinking first
    // also keeps the intermediate matrix small.
    intermediate[0] = std::min(oldSize[0], newSize[0]);
    intermediate[1] = std::min(oldSize[1], newSize[1]);
    // The copies take over the mode and the low-pass flag, but not the monitors, so a mixed resize
    // reports no progress.
    MatrixResize<T> shrink(*this);
    shrink.setSize(intermediate);
    shrink.apply(matrix);
    MatrixResize<T> grow(*this);
    grow.setSize(newSize);
    grow.apply(matrix);
}

template <class T>
void MatrixResize<T>::halve(PixelMatrix<unsigned char>& matrix)
{
    // A negative size is clamped before the conversion to unsigned, where it would become a huge
    // dimension.
    const int R2 = std::max(matrix.getSize1(), 0) / 2;
    const int C2 = std::max(matrix.getSize2(), 0) / 2;
    this->notifyStarted("");
    Matrix<unsigned char> half(static_cast<unsigned int>(R2), static_cast<unsigned int>(C2));
    int k = 0;
    for (; k < R2; ++k) {
        if (this->isCanceled()) break;
        const unsigned char* __restrict a = matrix[2 * k].data();
        const unsigned char* __restrict b = matrix[2 * k + 1].data();
        unsigned char* __restrict out = half[k].data();
        // Four bytes sum to at most 1020, so the sum cannot overflow before the shift; 1, 2, 2 and
        // 2 give 7 >> 2 = 1. Since l stays below C2, index 2 * l + 1 stays inside the row even for
        // an odd width.
        for (int l = 0; l < C2; ++l)
            out[l] = static_cast<unsigned char>(
                (static_cast<unsigned int>(a[2 * l]) + a[2 * l + 1] + b[2 * l] + b[2 * l + 1]) >> 2);
    }
    // Rows not reached keep the first values of the input row of the same index.
    for (int r = k; r < R2; ++r) std::copy_n(matrix[r].data(), C2, half[r].data());
    matrix.Matrix<unsigned char>::swap(half);
    // The flag is read again, so a request arriving after the last row is reported as canceled
    // although every row was averaged.
    if (this->isCanceled())
        this->notifyCanceled("");
    else
        this->notifyFinished("");
}

// The member definitions live in this source file, so other element types have no instantiation to
// link against.
IMAGING_FOR_REAL_TYPES(template, MatrixResize)
