#ifndef IMAGING_VOXELMATRIXEROSION_H
#define IMAGING_VOXELMATRIXEROSION_H

#include <memory>

#include "imaging/imaginginstantiate.h"
#include "imaging/voxelmatrix.h"
#include "imaging/voxelmatrixprocessing.h"

namespace imaging::morphology {
template <class T>
struct WorkVolume;
}

// Grey-level erosion by a non-flat structuring element: every voxel becomes the
// minimum over the element of the neighbouring value minus the element value
// (the element voxel at offset o meets the volume voxel at offset +o; the volume
// is surrounded by the border value). Integer values wrap in T. Exists for short,
// unsigned short, int, unsigned int and the three reals.
template <class T>
class VoxelMatrixErosion : public VoxelMatrixProcessing<T>
{
public:
    VoxelMatrixErosion();
    ~VoxelMatrixErosion() override;

    // Stores a copy of the element; SizeError when it is empty or has an even size.
    void setStructElt(const VoxelMatrix<T>& element);
    const VoxelMatrix<T>& getStructElt() const { return structElt; }

    // In place; ProgramError before an element is set.
    void apply(VoxelMatrix<T>& volume) override;

    // The new value of voxel (i, j, k); only while apply has its work volume.
    T localMinimum(int i, int j, int k) const;

private:
    T borderValue;
    VoxelMatrix<T> structElt;
    std::unique_ptr<imaging::morphology::WorkVolume<T>> workMatrix;
};

IMAGING_FOR_FILTER_TYPES(extern template, VoxelMatrixErosion)

#endif
