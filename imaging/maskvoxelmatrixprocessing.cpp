/*
 * Provides the instantiations behind the extern template declarations of the header.
 */
#include "imaging/maskvoxelmatrixprocessing.h"

template <class T>
MaskVoxelMatrixProcessing<T>::~MaskVoxelMatrixProcessing() = default;

IMAGING_FOR_FILTER_TYPES(template, MaskVoxelMatrixProcessing)
