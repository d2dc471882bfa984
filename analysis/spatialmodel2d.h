#ifndef ANALYSIS_SPATIALMODEL2D_H
#define ANALYSIS_SPATIALMODEL2D_H

#include "analysis/spatialmodel.h"
#include "geometry/boundingbox.h"

template <class T>
class Curve;

// A model in a plane region bounded by a curve that the caller owns and keeps
// unchanged; the box is the curve's, taken when the boundary is set.
// Exists for (float, float), (double, double) and (long double, long double).
template <class CoordType, class PixelType>
class SpatialModel2D : public SpatialModel<CoordType, PixelType>
{
public:
    SpatialModel2D();
    ~SpatialModel2D() override;

    void setBoundary(const Curve<CoordType>& boundary);
    // UsageError "There is currently no boundary set" when none is set.
    const Curve<CoordType>& getBoundary() const;
    bool hasBoundary() const { return boundary_ != nullptr; }
    const BoundingBox<CoordType>& getBoundingBox() const { return box_; }

private:
    const Curve<CoordType>* boundary_;
    BoundingBox<CoordType> box_;
};

extern template class SpatialModel2D<float, float>;
extern template class SpatialModel2D<double, double>;
extern template class SpatialModel2D<long double, long double>;

#endif
