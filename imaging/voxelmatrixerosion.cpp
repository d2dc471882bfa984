/*
 * Performs grey-level erosion of a volume in place, through the same shared run as dilation but
 * with the Erode policy and the largest T as border. localMinimum reads the work volume that apply
 * passes to run.
 */
#include "imaging/voxelmatrixerosion.h"

#include <limits>

#include "imaging/morphologypasses.h"

template <class T>
VoxelMatrixErosion<T>::VoxelMatrixErosion()
    : borderValue(std::numeric_limits<T>::max()), workMatrix(std::make_unique<imaging::morphology::WorkVolume<T>>())
{
}

// Defined where WorkVolume is complete: the header only forward-declares it, and unique_ptr needs
// the full type to delete it.
template <class T>
VoxelMatrixErosion<T>::~VoxelMatrixErosion()
{
}

template <class T>
void VoxelMatrixErosion<T>::setStructElt(const VoxelMatrix<T>& element)
{
    imaging::morphology::checkElement(element, "void VoxelMatrixErosion<T>::setStructElt(...)");
    structElt = element;
}

template <class T>
void VoxelMatrixErosion<T>::apply(VoxelMatrix<T>& volume)
{
    imaging::morphology::run<imaging::morphology::Erode>(volume, structElt, *workMatrix, borderValue, *this,
                                                       "void VoxelMatrixErosion<T>::apply(VoxelMatrix<T>&)");
}

template <class T>
T VoxelMatrixErosion<T>::localMinimum(int i, int j, int k) const
{
    return imaging::morphology::localExtreme<imaging::morphology::Erode>(*workMatrix, structElt, borderValue, i, j, k);
}

IMAGING_FOR_FILTER_TYPES(template, VoxelMatrixErosion)
