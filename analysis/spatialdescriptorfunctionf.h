#ifndef ANALYSIS_SPATIALDESCRIPTORFUNCTIONF_H
#define ANALYSIS_SPATIALDESCRIPTORFUNCTIONF_H

#include "analysis/spatialdescriptor.h"
#include "geometry/vertices.h"

// The empty-space function: the distance from each evaluation position to the
// nearest point of the pattern.
template <class T>
class SpatialDescriptorFunctionF : public SpatialDescriptor<T>
{
public:
    SpatialDescriptorFunctionF();
    ~SpatialDescriptorFunctionF() override;

    using SpatialDescriptor<T>::eval;
    void eval(const Vertices<T>& pattern, Vector<T>& values, Vector<T>& cdf) const override;

    // Shares the list's vertex storage, copied on write.
    void setEvaluationPositions(const Vertices<T>& positions) { positions_ = positions; }
    const Vertices<T>& getEvaluationPositions() const { return positions_; }

private:
    Vertices<T> positions_;
};

extern template class SpatialDescriptorFunctionF<float>;
extern template class SpatialDescriptorFunctionF<double>;
extern template class SpatialDescriptorFunctionF<long double>;

#endif
