#ifndef ANALYSIS_HISTOGRAMDENSITYESTIMATOR_H
#define ANALYSIS_HISTOGRAMDENSITYESTIMATOR_H

#include "analysis/densityestimator.h"

// The number of vertices of all listed shapes in each cell's span; a vertex on the
// upper face of the box counts in the last cell.
template <class T>
class HistogramDensityEstimator : public DensityEstimator<T>
{
public:
    HistogramDensityEstimator();
    ~HistogramDensityEstimator() override;

    void compute(VoxelMatrix<T>& map, const BoundingBox<T>& box) override;
};

extern template class HistogramDensityEstimator<float>;
extern template class HistogramDensityEstimator<double>;
extern template class HistogramDensityEstimator<long double>;

#endif
