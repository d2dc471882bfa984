#ifndef ANALYSIS_SPATIALMODELCOMPLETERANDOMNESS_H
#define ANALYSIS_SPATIALMODELCOMPLETERANDOMNESS_H

#include "analysis/spatialmodel2d.h"

template <class CoordType, class PixelType>
class PixelSampler;

// Complete spatial randomness: independent points, uniform inside the boundary
// when one is set (by rejection in its box), else with a density proportional to
// the mask, through a pixel sampler that initialize builds.
// Exists for (float, float), (double, double) and (long double, long double).
template <class CoordType, class PixelType>
class SpatialModelCompleteRandomness : public SpatialModel2D<CoordType, PixelType>
{
public:
    // Attempts for one point inside the boundary before MathError.
    static const int maxAttempts = 1000000;

    SpatialModelCompleteRandomness();
    ~SpatialModelCompleteRandomness() override;

    void initialize() override;
    Vertices<CoordType> drawSample(int n) override;
    // Two uniform draws per attempt, x then y, until the boundary contains the point.
    Vertices<CoordType> drawSampleFromBoundary(int n);

private:
    PixelSampler<CoordType, PixelType>* sampler_;
    // Whether the sampler's weights were built.
    bool ready_;
};

extern template class SpatialModelCompleteRandomness<float, float>;
extern template class SpatialModelCompleteRandomness<double, double>;
extern template class SpatialModelCompleteRandomness<long double, long double>;

#endif
