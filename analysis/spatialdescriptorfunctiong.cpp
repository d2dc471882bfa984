#include "analysis/spatialdescriptorfunctiong.h"

#include <cmath>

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
    const Vector<T> d = PointGrid<T>::squareNearestNeighborDistances(pattern);
    const int m = d.getSize();
    values.setSize(m);
    bool finite = true;
    for (int k = 0; k < m; ++k) {
        values[k] = std::sqrt(d[k]);
        if (std::isnan(values[k])) finite = false;
    }
    this->finish(values, cdf, finite);
}

template class SpatialDescriptorFunctionG<float>;
template class SpatialDescriptorFunctionG<double>;
template class SpatialDescriptorFunctionG<long double>;
