#ifndef ANALYSIS_SPATIALDESCRIPTORFUNCTIONH_H
#define ANALYSIS_SPATIALDESCRIPTORFUNCTIONH_H

#include "analysis/spatialdescriptor.h"

// The inter-point distance function: the distance between every two points of the
// pattern, n (n - 1) / 2 values. SizeError when they would not fit one vector.
template <class T>
class SpatialDescriptorFunctionH : public SpatialDescriptor<T>
{
public:
    SpatialDescriptorFunctionH();
    ~SpatialDescriptorFunctionH() override;

    using SpatialDescriptor<T>::eval;
    void eval(const Vertices<T>& pattern, Vector<T>& values, Vector<T>& cdf) const override;
};

extern template class SpatialDescriptorFunctionH<float>;
extern template class SpatialDescriptorFunctionH<double>;
extern template class SpatialDescriptorFunctionH<long double>;

#endif
