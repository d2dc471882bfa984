#ifndef IMAGING_MAXFILTER_H
#define IMAGING_MAXFILTER_H

#include "imaging/imaginginstantiate.h"
#include "imaging/maskpixelmatrixprocessing.h"
#include "imaging/maskvoxelmatrixprocessing.h"
#include "imaging/neighbourhoodfilter.h"

template <class T>
class Vector;

// Flat grey-level dilatation: every sample becomes the maximum of the square or cube
// of half size h around it, clipped to the data; rows, then columns, then slices.
// With a mask, unset samples keep their value and take no part. Exists for short,
// unsigned short, int, unsigned int and the three reals.
template <class T>
class MaxFilter : public MaskPixelMatrixProcessing<T>, public MaskVoxelMatrixProcessing<T>, public NeighbourhoodFilter
{
public:
    MaxFilter() = default;
    ~MaxFilter() override;

    using MaskPixelMatrixProcessing<T>::setMask;
    using MaskVoxelMatrixProcessing<T>::setMask;

    // Nothing for h < 1; the masked form when the mask of the dimension is set.
    void apply(PixelMatrix<T>& matrix) override;
    void apply(VoxelMatrix<T>& volume) override;
    // SizeError when the mask and the data differ in size.
    void apply(PixelMatrix<T>& matrix, const PixelMatrix<T>& mask);
    void apply(VoxelMatrix<T>& volume, const VoxelMatrix<T>& mask);
    // One line into out, which must hold at least as many samples (SizeError).
    void apply(const Vector<T>& in, Vector<T>& out);
    void apply(const Vector<T>& in, Vector<T>& out, const Vector<T>& mask);
};

IMAGING_FOR_FILTER_TYPES(extern template, MaxFilter)

#endif
