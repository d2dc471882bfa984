/*
 * Resizes a volume one axis at a time, in place. apply checks the settings and picks one of three
 * routes: enlargement moves the data into the corner of a larger volume and spreads it out there,
 * reduction smooths, packs the samples towards the origin and cuts off the rest, and mixedResize
 * chains one reduction and one enlargement. grow and shrink make the passes for both interpolation
 * modes, chosen by their Linear parameter, and both need a volume that has the larger of the two
 * sizes on every axis.
 */
#include "imaging/volumeresize.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/exception.h"
#include "imaging/resizeaxis.h"
#include "imaging/sumfilter.h"
#include "imaging/voxelmatrix.h"

using imaging::resize::AxisTable;
using imaging::resize::endpointRatio;
using imaging::resize::growAcross;
using imaging::resize::growLine;
using imaging::resize::shrinkAcross;
using imaging::resize::shrinkLine;
using imaging::resize::spacingRatio;

namespace {

// The rows of slice k, the first `count` of them.
template <class T>
void sliceRows(VoxelMatrix<T>& v, int k, int count, std::vector<T*>& rows)
{
    rows.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) rows[i] = v[k][i].data();
}

// Row r of the first `count` slices: the lines across the slices, side by side.
template <class T>
void rowAcrossSlices(VoxelMatrix<T>& v, int r, int count, std::vector<T*>& rows)
{
    rows.resize(static_cast<std::size_t>(count));
    for (int k = 0; k < count; ++k) rows[k] = v[k][r].data();
}

// The passes of an enlargement in place: rows and columns of the S old slices, one
// progress step per slice, then the lines across the slices, one step per new row.
template <class T, bool Linear>
void grow(VoxelMatrix<T>& v, const Vector<int>& o, const Vector<int>& n, ProgressSubject& progress)
{
    // Plain letters are the old sizes, those with a 2 the new ones. The volume already has the new
    // sizes here, with the old data in its first R rows, C columns and S slices.
    const int R = o[0], C = o[1], S = o[2];
    const int R2 = n[0], C2 = n[1], S2 = n[2];
    auto ratio = [](int a, int b) { return Linear ? endpointRatio(a, b) : spacingRatio(a, b); };
    const AxisTable columns(C, C2, ratio(C, C2));
    const AxisTable rows(R, R2, ratio(R, R2));
    const AxisTable slices(S, S2, ratio(S, S2));
    // With 10 old slices and 40 new rows the total is 50: the first loop reports 1 to 10, the
    // second 11 to 50.
    const unsigned int total = static_cast<unsigned int>(S) + static_cast<unsigned int>(R2);
    std::vector<T*> lines;
    progress.notifyStarted("");
    for (int k = 0; k < S; ++k) {
        // Only the R old rows hold data; the rows up to R2 are produced by growAcross below, from
        // lines that are already C2 wide.
        for (int r = 0; r < R; ++r) growLine<T, Linear>(v[k][r].data(), columns, C, C2);
        sliceRows(v, k, R2, lines);
        growAcross<T, Linear>(lines.data(), rows, R, R2, C2);
        progress.notifyProgressed(static_cast<unsigned int>(k + 1), total);
    }
    // This pass must come last: it reads the S old slices at their full new height and width and
    // produces all S2 slices.
    for (int r = 0; r < R2; ++r) {
        rowAcrossSlices(v, r, S2, lines);
        growAcross<T, Linear>(lines.data(), slices, S, S2, C2);
        progress.notifyProgressed(static_cast<unsigned int>(S + r + 1), total);
    }
    progress.notifyFinished("");
}

// The passes of a reduction in place, over the same lines with the same steps; an
// axis whose ratio is 1 is left untouched.
template <class T, bool Linear>
void shrink(VoxelMatrix<T>& v, const Vector<int>& o, const Vector<int>& n, ProgressSubject& progress)
{
    const int R = o[0], C = o[1], S = o[2];
    const int R2 = n[0], C2 = n[1], S2 = n[2];
    const bool alongColumns = spacingRatio(C, C2) != 1.0f;
    const bool alongRows = spacingRatio(R, R2) != 1.0f;
    const bool alongSlices = spacingRatio(S, S2) != 1.0f;
    // The tables depend only on the sizes of an axis, so one per axis serves all lines of the
    // volume.
    const AxisTable columns(C, C2, spacingRatio(C, C2));
    const AxisTable rows(R, R2, spacingRatio(R, R2));
    const AxisTable slices(S, S2, spacingRatio(S, S2));
    const unsigned int total = static_cast<unsigned int>(S) + static_cast<unsigned int>(R2);
    std::vector<T*> lines;
    progress.notifyStarted("");
    for (int k = 0; k < S; ++k) {
        if (alongColumns)
            for (int r = 0; r < R; ++r) shrinkLine<T, Linear>(v[k][r].data(), columns, C2);
        // After the column pass only the first C2 elements of a row matter, so the later passes
        // are limited to that width. All R old rows are handed over as sources, though only R2
        // result rows remain.
        if (alongRows) {
            sliceRows(v, k, R, lines);
            shrinkAcross<T, Linear>(lines.data(), rows, R2, C2);
        }
        progress.notifyProgressed(static_cast<unsigned int>(k + 1), total);
    }
    // Rows from R2 on are cut off by reduction afterwards and need no pass across the slices.
    for (int r = 0; r < R2; ++r) {
        if (alongSlices) {
            rowAcrossSlices(v, r, S, lines);
            shrinkAcross<T, Linear>(lines.data(), slices, S2, C2);
        }
        // Reported even when the slice axis is skipped, so that the count still reaches total.
        progress.notifyProgressed(static_cast<unsigned int>(S + r + 1), total);
    }
    progress.notifyFinished("");
}

}  // namespace

template <class T>
VolumeResize<T>::VolumeResize() : mode(NearestNeighbour), size(3), lowPass(true)
{
    // Until setSize is called the target is 0 x 0 x 0, and apply then turns any volume into an
    // empty one.
    size.setZeros();
}

template <class T>
VolumeResize<T>::~VolumeResize() = default;

template <class T>
void VolumeResize<T>::apply(VoxelMatrix<T>& volume)
{
    const char* where = "void VolumeResize<T>::apply(VoxelMatrix<T>&)";
    // setSize and setInterpolationMode store whatever they are given, so the checks are made here,
    // before the volume is touched.
    if (size.getSize() != 3) raise<SizeError>(where, "The target size must have three elements");
    if (size[0] < 0 || size[1] < 0 || size[2] < 0) raise<SizeError>(where, "Invalid target size");
    if (mode != NearestNeighbour && mode != Linear) raise<ValueError>(where, "Invalid interpolation mode");

    const Vector<int> oldSize = volume.getSize();
    const Vector<int> newSize(size);
    // Equal sizes return before any smoothing, even with the low-pass filter enabled.
    if (newSize[0] == oldSize[0] && newSize[1] == oldSize[1] && newSize[2] == oldSize[2]) return;
    // Nothing to sample into: an empty volume of the target's sizes.
    if (newSize[0] == 0 || newSize[1] == 0 || newSize[2] == 0) {
        volume.setSize(newSize);
        return;
    }
    // Tested after the zero target, so an empty volume can still be resized to another empty size.
    if (oldSize[0] <= 0 || oldSize[1] <= 0 || oldSize[2] <= 0) raise<SizeError>(where, "Cannot resize an empty volume");

    // Equal axes fit either direction: 100 x 100 x 20 to 200 x 200 x 20 is an enlargement, to 50 x
    // 50 x 20 a reduction, and to 200 x 50 x 20 a mixed resize.
    if (newSize[0] >= oldSize[0] && newSize[1] >= oldSize[1] && newSize[2] >= oldSize[2])
        enlargement(volume, oldSize, newSize);
    else if (newSize[0] <= oldSize[0] && newSize[1] <= oldSize[1] && newSize[2] <= oldSize[2])
        reduction(volume, oldSize, newSize);
    else
        mixedResize(volume, oldSize, newSize);
}

template <class T>
void VolumeResize<T>::enlargement(VoxelMatrix<T>& volume, const Vector<int>& oldSize, const Vector<int>& newSize)
{
    {
        // The inner block ends the life of the old storage, which grown holds after the swap,
        // before the interpolation starts. The calibration is set first because swap exchanges
        // that as well.
        VoxelMatrix<T> grown(newSize[0], newSize[1], newSize[2]);
        grown.paste(0, 0, 0, volume);
        grown.setVoxelCalibration(volume.getVoxelCalibration());
        volume.swap(grown);
    }
    if (mode == NearestNeighbour)
        enlargementUsingNearestInterpolation(volume, oldSize, newSize);
    else
        enlargementUsingTrilinearInterpolation(volume, oldSize, newSize);
}

template <class T>
void VolumeResize<T>::enlargementUsingNearestInterpolation(VoxelMatrix<T>& volume, const Vector<int>& oldSize,
                                                           const Vector<int>& newSize)
{
    grow<T, false>(volume, oldSize, newSize, *this);
}

template <class T>
void VolumeResize<T>::enlargementUsingTrilinearInterpolation(VoxelMatrix<T>& volume, const Vector<int>& oldSize,
                                                             const Vector<int>& newSize)
{
    grow<T, true>(volume, oldSize, newSize, *this);
}

template <class T>
void VolumeResize<T>::reduction(VoxelMatrix<T>& volume, const Vector<int>& oldSize, const Vector<int>& newSize)
{
    // Stands for the number of voxels summed by the box. Going from 100 x 100 x 40 to 50 x 40 x 40
    // gives the ratios 2, 2.5 and 1, so h = 2 and divisor = 5 * 5 * 5 = 125. The one half size
    // applies to all axes, including an axis that keeps its size.
    long long divisor = 1;
    if (lowPass) {
        Vector<float> ratios(3);
        for (int a = 0; a < 3; ++a) ratios[a] = spacingRatio(oldSize[a], newSize[a]);
        const int h = static_cast<int>(std::floor(ratios.max()));
        SumFilter<T> box;
        box.setHalfSize(h);
        box.apply(volume);
        // The cast on the first factor makes the whole product long long; with h = 1000 it is
        // about 8 * 10^9, more than an int holds.
        divisor = static_cast<long long>(2 * h + 1) * (2 * h + 1) * (2 * h + 1);
    }
    if (mode == NearestNeighbour)
        reductionUsingNearestInterpolation(volume, oldSize, newSize);
    else
        reductionUsingTrilinearInterpolation(volume, oldSize, newSize);
    // The bounds are the first and last index kept, hence the - 1: a new size of 50 keeps 0 to 49.
    VoxelMatrix<T> block = volume.copy(0, newSize[0] - 1, 0, newSize[1] - 1, 0, newSize[2] - 1);
    volume.swap(block);
    // Until here the voxels are sums, not means. Sampling and linear interpolation carry the
    // common factor through unchanged, so dividing after the cut gives the means, up to rounding,
    // and touches only the voxels that remain.
    if (lowPass) volume /= static_cast<T>(divisor);
}

template <class T>
void VolumeResize<T>::reductionUsingNearestInterpolation(VoxelMatrix<T>& volume, const Vector<int>& oldSize,
                                                         const Vector<int>& newSize)
{
    shrink<T, false>(volume, oldSize, newSize, *this);
}

template <class T>
void VolumeResize<T>::reductionUsingTrilinearInterpolation(VoxelMatrix<T>& volume, const Vector<int>& oldSize,
                                                           const Vector<int>& newSize)
{
    shrink<T, true>(volume, oldSize, newSize, *this);
}

// Reduces to the smaller size on each axis, then enlarges to the target, so the enlargement starts
// from as few voxels as possible. For 100 x 100 x 20 to 200 x 50 x 20 the intermediate size is 100
// x 50 x 20. The first apply can only take the reduction route and the second only the enlargement
// route, so the calls do not recurse further. Both steps are copies that keep the mode and the
// low-pass setting, and this object's own target stays unchanged.
template <class T>
void VolumeResize<T>::mixedResize(VoxelMatrix<T>& volume, const Vector<int>& oldSize, const Vector<int>& newSize)
{
    Vector<int> intermediate(3);
    for (int a = 0; a < 3; ++a) intermediate[a] = std::min(oldSize[a], newSize[a]);
    VolumeResize<T> shrinkStep(*this);
    shrinkStep.setSize(intermediate);
    shrinkStep.apply(volume);
    VolumeResize<T> growStep(*this);
    growStep.setSize(newSize);
    growStep.apply(volume);
}

IMAGING_FOR_REAL_TYPES(template, VolumeResize)
