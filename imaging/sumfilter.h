#ifndef IMAGING_SUMFILTER_H
#define IMAGING_SUMFILTER_H

#include "imaging/imaginginstantiate.h"
#include "imaging/neighbourhoodfilter.h"
#include "imaging/pixelmatrixprocessing.h"
#include "imaging/voxelmatrixprocessing.h"

template <class T>
class PixelMatrix;
template <class T>
class VoxelMatrix;

// In-place sums over the square or cube of side 2h + 1 (running sums; the first and
// last h positions of a line take 2h + 1 times their own value, as does every
// position of a line of at most 2h elements), or in ball mode over the disc or ball
// of radius h (positions outside are skipped). Sums are computed in T: integer sums
// wrap. Exists for short, unsigned short, int, unsigned int and the three reals.
template <class T>
class SumFilter : public NeighbourhoodFilter, public PixelMatrixProcessing<T>, public VoxelMatrixProcessing<T>
{
public:
    SumFilter();
    ~SumFilter() override;

    void apply(PixelMatrix<T>& m) override;
    void apply(VoxelMatrix<T>& v) override;

    void applySquareCase(PixelMatrix<T>& m);
    void applyCircularCase(PixelMatrix<T>& m);
    void applyCubicCase(VoxelMatrix<T>& v);
    void applySphericalCase(VoxelMatrix<T>& v);
};

IMAGING_FOR_FILTER_TYPES(extern template, SumFilter)

#endif
