#include "analysis/spatialdescriptorfunctionf.h"

#include <cmath>

#include "analysis/pointgrid.h"
#include "linalg/vorlavector.h"

template <class T>
SpatialDescriptorFunctionF<T>::SpatialDescriptorFunctionF() = default;

template <class T>
SpatialDescriptorFunctionF<T>::~SpatialDescriptorFunctionF() = default;

template <class T>
void SpatialDescriptorFunctionF<T>::eval(const Vertices<T>& pattern, Vector<T>& values, Vector<T>& cdf) const
{
    const Vector<T> d = PointGrid<T>::squareNearestNeighborDistances(positions_, pattern);
    const int m = d.getSize();
    values.setSize(m);
    bool finite = true;
    for (int k = 0; k < m; ++k) {
        values[k] = std::sqrt(d[k]);
        if (std::isnan(values[k])) finite = false;
    }
    this->finish(values, cdf, finite);
}

template class SpatialDescriptorFunctionF<float>;
template class SpatialDescriptorFunctionF<double>;
template class SpatialDescriptorFunctionF<long double>;
