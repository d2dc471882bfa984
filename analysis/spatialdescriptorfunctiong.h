#ifndef ANALYSIS_SPATIALDESCRIPTORFUNCTIONG_H
#define ANALYSIS_SPATIALDESCRIPTORFUNCTIONG_H

#include "analysis/spatialdescriptor.h"

// The nearest-neighbour function: the distance from each point of the pattern to
// its nearest other point (0 for a pattern of one point).
template <class T>
class SpatialDescriptorFunctionG : public SpatialDescriptor<T>
{
public:
    SpatialDescriptorFunctionG();
    ~SpatialDescriptorFunctionG() override;

    using SpatialDescriptor<T>::eval;
    void eval(const Vertices<T>& pattern, Vector<T>& values, Vector<T>& cdf) const override;
};

extern template class SpatialDescriptorFunctionG<float>;
extern template class SpatialDescriptorFunctionG<double>;
extern template class SpatialDescriptorFunctionG<long double>;

#endif
