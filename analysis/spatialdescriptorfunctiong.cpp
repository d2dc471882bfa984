/*
 * Searches the pattern for each point's nearest neighbour and passes the squared distances on to
 * be rooted, sorted and accumulated.
 */
#include "analysis/spatialdescriptorfunctiong.h"

#include "analysis/pointgrid.h"
#include "geometry/vertices.h"
#include "linalg/vorlavector.h"

template <class T>
SpatialDescriptorFunctionG<T>::SpatialDescriptorFunctionG() = default;

template <class T>
SpatialDescriptorFunctionG<T>::~SpatialDescriptorFunctionG() = default;

template <class T>
void SpatialDescriptorFunctionG<T>::eval(const Vertices<T>& pattern, Vector<T>& values, Vector<T>& cdf) const
{
    // The form with one list leaves out the point itself, whose distance would be 0.
    this->finishSquared(PointGrid<T>::squareNearestNeighborDistances(pattern), values, cdf);
}

template class SpatialDescriptorFunctionG<float>;
template class SpatialDescriptorFunctionG<double>;
template class SpatialDescriptorFunctionG<long double>;
