#ifndef IMAGING_VOLUMERESIZE_H
#define IMAGING_VOLUMERESIZE_H

#include "imaging/imaginginstantiate.h"
#include "imaging/interpolationmode.h"
#include "imaging/voxelmatrixprocessing.h"
#include "linalg/vorlavector.h"

template <class T>
class VoxelMatrix;

// Resizes a voxel matrix in place to a target of (rows, columns, slices), separably:
// rows, then columns within each old slice, then across the slices. Target sample i
// of an axis of n old and m new samples sits at i n / m, except in a trilinear
// enlargement, at i (n - 1) / (m - 1); positions are single precision. A reduction
// first smooths, unless switched off, with the cube of half size floor(largest
// ratio) (a sum filter and a division by its volume). Enlargements and reductions
// report one step per old slice and per new row; a mixed resize reports nothing.
// A target dimension of 0 leaves an empty volume; a negative one, a target of other
// than three elements and a positive target for an empty volume raise SizeError, an
// unknown mode ValueError. The voxel calibration is kept. Exists for float, double
// and long double.
template <class T>
class VolumeResize : public virtual VoxelMatrixProcessing<T>
{
public:
    VolumeResize();
    // The settings; the copy has no monitors and no cancel request.
    VolumeResize(const VolumeResize<T>& other) = default;
    ~VolumeResize() override;

    void setSize(const Vector<int>& s) { size = s; }
    const Vector<int>& getSize() const { return size; }
    void setInterpolationMode(InterpolationMode m) { mode = m; }
    InterpolationMode getInterpolationMode() const { return mode; }
    void setLowPassFilteringEnabled(bool enabled) { lowPass = enabled; }
    bool isLowPassFilteringEnabled() const { return lowPass; }

    void apply(VoxelMatrix<T>& volume) override;

protected:
    void enlargement(VoxelMatrix<T>& volume, const Vector<int>& oldSize, const Vector<int>& newSize);
    void reduction(VoxelMatrix<T>& volume, const Vector<int>& oldSize, const Vector<int>& newSize);
    void mixedResize(VoxelMatrix<T>& volume, const Vector<int>& oldSize, const Vector<int>& newSize);
    void enlargementUsingNearestInterpolation(VoxelMatrix<T>& volume, const Vector<int>& oldSize,
                                              const Vector<int>& newSize);
    void enlargementUsingTrilinearInterpolation(VoxelMatrix<T>& volume, const Vector<int>& oldSize,
                                                const Vector<int>& newSize);
    void reductionUsingNearestInterpolation(VoxelMatrix<T>& volume, const Vector<int>& oldSize,
                                            const Vector<int>& newSize);
    void reductionUsingTrilinearInterpolation(VoxelMatrix<T>& volume, const Vector<int>& oldSize,
                                              const Vector<int>& newSize);

private:
    InterpolationMode mode;
    Vector<int> size;
    bool lowPass;
};

IMAGING_FOR_REAL_TYPES(extern template, VolumeResize)

#endif
