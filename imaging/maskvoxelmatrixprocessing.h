#ifndef IMAGING_MASKVOXELMATRIXPROCESSING_H
#define IMAGING_MASKVOXELMATRIXPROCESSING_H

#include "imaging/voxelmatrixprocessing.h"

// A voxel-matrix operator that may consult a mask volume, referred to and not
// owned (see MaskPixelMatrixProcessing).
template <class T>
class MaskVoxelMatrixProcessing : public virtual VoxelMatrixProcessing<T>
{
public:
    MaskVoxelMatrixProcessing() : mask(nullptr) {}
    ~MaskVoxelMatrixProcessing() override;

    virtual void setMask(const VoxelMatrix<T>& m) { mask = &m; }
    // The mask last set; ask hasMask() first.
    virtual const VoxelMatrix<T>& getMask() const { return *mask; }
    // Forgets the mask, as the pixel variant does; the mask pointer is the
    // operator's setting, not part of its observable constant state.
    virtual void unsetMask() const { mask = nullptr; }
    bool hasMask() const { return mask != nullptr; }

private:
    mutable const VoxelMatrix<T>* mask;
};

IMAGING_FOR_FILTER_TYPES(extern template, MaskVoxelMatrixProcessing)

#endif
