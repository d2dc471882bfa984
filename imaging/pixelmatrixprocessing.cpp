/*
 * Holds the destructor and explicit instantiations of the pixel operator base.
 */
#include "imaging/pixelmatrixprocessing.h"

template <class T>
PixelMatrixProcessing<T>::~PixelMatrixProcessing() = default;

VORLA_INSTANTIATE(PixelMatrixProcessing)
