#ifndef IMAGING_VOLUMEHISTOGRAMEXPANSION_H
#define IMAGING_VOLUMEHISTOGRAMEXPANSION_H

#include "imaging/voxelmatrixprocessing.h"

// Stretches a volume linearly, in place, so that its smallest value becomes the
// minimum and its largest the maximum (default 0 and 255), in T's arithmetic.
// A volume of one value (span 0) gets the minimum everywhere.
template <class T>
class VolumeHistogramExpansion : public VoxelMatrixProcessing<T>
{
public:
    VolumeHistogramExpansion();
    ~VolumeHistogramExpansion() override;

    void setMinMax(T minimum, T maximum);
    void apply(VoxelMatrix<T>& volume) override;

private:
    T maximum;
    T minimum;
};

IMAGING_FOR_FILTER_TYPES(extern template, VolumeHistogramExpansion)

#endif
