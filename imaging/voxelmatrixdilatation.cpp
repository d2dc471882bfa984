/*
 * Performs grey-level dilation of a volume in place. setStructElt checks and stores the element,
 * then apply hands it to the shared morphology run together with the work volume and border value.
 * localMaximum reads that same work volume.
 */
#include "imaging/voxelmatrixdilatation.h"

#include <limits>

#include "imaging/morphologypasses.h"

// lowest() rather than min(), because for the real types min() is the smallest positive value.
template <class T>
VoxelMatrixDilatation<T>::VoxelMatrixDilatation()
    : borderValue(std::numeric_limits<T>::lowest()), workMatrix(std::make_unique<imaging::morphology::WorkVolume<T>>())
{
}

template <class T>
VoxelMatrixDilatation<T>::~VoxelMatrixDilatation()
{
}

template <class T>
void VoxelMatrixDilatation<T>::setStructElt(const VoxelMatrix<T>& element)
{
    imaging::morphology::checkElement(element, "void VoxelMatrixDilatation<T>::setStructElt(...)");
    structElt = element;
}

template <class T>
void VoxelMatrixDilatation<T>::apply(VoxelMatrix<T>& volume)
{
    imaging::morphology::run<imaging::morphology::Dilate>(volume, structElt, *workMatrix, borderValue, *this,
                                                       "void VoxelMatrixDilatation<T>::apply(VoxelMatrix<T>&)");
}

template <class T>
T VoxelMatrixDilatation<T>::localMaximum(int i, int j, int k) const
{
    return imaging::morphology::localExtreme<imaging::morphology::Dilate>(*workMatrix, structElt, borderValue, i, j, k);
}

IMAGING_FOR_FILTER_TYPES(template, VoxelMatrixDilatation)
