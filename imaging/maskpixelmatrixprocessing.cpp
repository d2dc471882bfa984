/*
 * Emits the explicit instantiations that the header declares as extern templates.
 */
#include "imaging/maskpixelmatrixprocessing.h"

template <class T>
MaskPixelMatrixProcessing<T>::~MaskPixelMatrixProcessing() = default;

IMAGING_FOR_FILTER_TYPES(template, MaskPixelMatrixProcessing)
