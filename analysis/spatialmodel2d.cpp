/*
 * Adds a bounding curve to the model and keeps its box beside it, so that derived models can read
 * both; asking for a curve before one is set raises an error.
 */
#include "analysis/spatialmodel2d.h"

#include "foundation/exception.h"
#include "geometry/curve.h"

template <class C, class P>
SpatialModel2D<C, P>::SpatialModel2D() : boundary_(nullptr)
{
}

template <class C, class P>
SpatialModel2D<C, P>::~SpatialModel2D() = default;

template <class C, class P>
void SpatialModel2D<C, P>::setBoundary(const Curve<C>& boundary)
{
    // The box comes first: if computing it raises an error, the earlier curve and box stay paired.
    box_ = boundary.boundingBox();
    boundary_ = &boundary;
}

template <class C, class P>
const Curve<C>& SpatialModel2D<C, P>::getBoundary() const
{
    if (!boundary_)
        raise<UsageError>("const Curve<CoordType>& SpatialModel2D<CoordType,PixelType>::getBoundary() const",
                          "There is currently no boundary set");
    return *boundary_;
}

template class SpatialModel2D<float, float>;
template class SpatialModel2D<double, double>;
template class SpatialModel2D<long double, long double>;
