#ifndef IMAGING_EXTREMUMFILTER_H
#define IMAGING_EXTREMUMFILTER_H

#include "imaging/imaginginstantiate.h"
#include "imaging/maskpixelmatrixprocessing.h"
#include "imaging/maskvoxelmatrixprocessing.h"
#include "imaging/neighbourhoodfilter.h"

template <class T>
class Vector;

// The orders of the minimum and the maximum filters: which of two samples wins, the
// value every sample beats or equals, and the where texts of the filter's errors.
struct MinimumOrder;
struct MaximumOrder;

// Flat grey-level erosion or dilatation under Order: every sample becomes the
// extreme of the square or cube of half size h around it, clipped to the data; rows,
// then columns, then slices. With a mask, unset samples keep their value and take no
// part. Exists for short, unsigned short, int, unsigned int and the three reals.
template <class T, class Order>
class ExtremumFilter : public MaskPixelMatrixProcessing<T>,
                       public MaskVoxelMatrixProcessing<T>,
                       public NeighbourhoodFilter
{
public:
    ~ExtremumFilter() override;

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

protected:
    ExtremumFilter() = default;
};

#define IMAGING_EXTREMUM_FILTER(prefix, T)              \
    prefix class ExtremumFilter<T, MinimumOrder>;       \
    prefix class ExtremumFilter<T, MaximumOrder>;
IMAGING_EXTREMUM_FILTER(extern template, short)
IMAGING_EXTREMUM_FILTER(extern template, unsigned short)
IMAGING_EXTREMUM_FILTER(extern template, int)
IMAGING_EXTREMUM_FILTER(extern template, unsigned int)
IMAGING_EXTREMUM_FILTER(extern template, float)
IMAGING_EXTREMUM_FILTER(extern template, double)
IMAGING_EXTREMUM_FILTER(extern template, long double)

#endif
