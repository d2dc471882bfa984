/*
 * Instantiates the operator base, with its out-of-line destructor, for the filter types.
 */
#include "imaging/voxelmatrixprocessing.h"

template <class T>
VoxelMatrixProcessing<T>::~VoxelMatrixProcessing() = default;

IMAGING_FOR_FILTER_TYPES(template, VoxelMatrixProcessing)
