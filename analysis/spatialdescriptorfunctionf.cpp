/*
 * Searches the pattern for the point nearest to each stored evaluation position and passes the
 * squared distances on to be rooted, sorted and accumulated.
 */
#include "analysis/spatialdescriptorfunctionf.h"

#include "analysis/pointgrid.h"
#include "linalg/vorlavector.h"

template <class T>
SpatialDescriptorFunctionF<T>::SpatialDescriptorFunctionF() = default;

template <class T>
SpatialDescriptorFunctionF<T>::~SpatialDescriptorFunctionF() = default;

template <class T>
void SpatialDescriptorFunctionF<T>::eval(const Vertices<T>& pattern, Vector<T>& values, Vector<T>& cdf) const
{
    // The number of values follows the positions, not the pattern.
    this->finishSquared(PointGrid<T>::squareNearestNeighborDistances(positions_, pattern), values, cdf);
}

template class SpatialDescriptorFunctionF<float>;
template class SpatialDescriptorFunctionF<double>;
template class SpatialDescriptorFunctionF<long double>;
