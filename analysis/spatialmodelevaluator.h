#ifndef ANALYSIS_SPATIALMODELEVALUATOR_H
#define ANALYSIS_SPATIALMODELEVALUATOR_H

#include "analysis/spatialmodelevaluatorbase.h"

template <class CoordType, class PixelType>
class SpatialModel;

// The Monte Carlo test against a model (not owned) that draws the two sets of N
// patterns, as many points each as the observed pattern, once per call.
template <class CoordType, class PixelType>
class SpatialModelEvaluator : public SpatialModelEvaluatorBase<CoordType, PixelType>
{
public:
    SpatialModelEvaluator();
    ~SpatialModelEvaluator();

    void setModel(SpatialModel<CoordType, PixelType>& model) { model_ = &model; }
    void setNumMonteCarloSamples(int N) { samples_ = N; }
    int getNumMonteCarloSamples() const { return samples_; }

    using SpatialModelEvaluatorBase<CoordType, PixelType>::eval;
    // UsageError without a model.
    void eval(const Vertices<CoordType>& observed, std::vector<float>& sdis, std::vector<int>& ranks,
              DataSet* curves);
    // The first descriptor's index; UsageError without a descriptor.
    float eval(const Vertices<CoordType>& observed, DataSet* curves);

private:
    SpatialModel<CoordType, PixelType>* model_;
    int samples_;
};

extern template class SpatialModelEvaluator<float, float>;
extern template class SpatialModelEvaluator<double, double>;
extern template class SpatialModelEvaluator<long double, long double>;

#endif
