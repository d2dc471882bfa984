#ifndef IMAGING_VOXELMATRIXPROCESSING_H
#define IMAGING_VOXELMATRIXPROCESSING_H

#include "foundation/progresssubject.h"
#include "imaging/imaginginstantiate.h"

template <class T>
class VoxelMatrix;

// Base of the in-place operators on voxel matrices, with the progress subject as
// a virtual base (see PixelMatrixProcessing).
template <class T>
class VoxelMatrixProcessing : public virtual ProgressSubject
{
public:
    VoxelMatrixProcessing() = default;
    ~VoxelMatrixProcessing() override;

    virtual void apply(VoxelMatrix<T>& matrix) = 0;
};

IMAGING_FOR_FILTER_TYPES(extern template, VoxelMatrixProcessing)

#endif
