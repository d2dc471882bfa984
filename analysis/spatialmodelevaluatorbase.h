#ifndef ANALYSIS_SPATIALMODELEVALUATORBASE_H
#define ANALYSIS_SPATIALMODELEVALUATORBASE_H

#include <vector>

class DataSet;
template <class T>
class SpatialDescriptor;
template <class T>
class Vertices;
template <class T>
class ShapeSet;

// The Monte Carlo test of an observed pattern against two sets of simulated ones,
// for each of a list of descriptors (not owned): the first set gives the average
// distribution, the second the rank, the envelopes and the count of the index
// 1 - rank / (N + 1). Exists for (float, float), (double, double) and
// (long double, long double).
template <class CoordType, class PixelType>
class SpatialModelEvaluatorBase
{
public:
    SpatialModelEvaluatorBase();
    ~SpatialModelEvaluatorBase();

    // The step between abscissae; ValueError unless positive and finite.
    void setPrecision(const CoordType& precision);
    const CoordType& getPrecision() const { return precision_; }

    void setDescriptor(SpatialDescriptor<CoordType>& descriptor);
    void addDescriptor(SpatialDescriptor<CoordType>& descriptor);
    int numDescriptors() const { return static_cast<int>(descriptors_.size()); }

    // One descriptor. With curves, its columns "x", "observed", "average", "lower"
    // and "upper" get one row per abscissa. UsageError when a set is empty.
    void eval(const Vertices<CoordType>& observed, SpatialDescriptor<CoordType>& descriptor,
              const ShapeSet<CoordType>& set1, const ShapeSet<CoordType>& set2, float& sdi, int& rank,
              DataSet* curves) const;
    // Every descriptor in list order, the curves for the first one only.
    void eval(const Vertices<CoordType>& observed, const ShapeSet<CoordType>& set1,
              const ShapeSet<CoordType>& set2, std::vector<float>& sdis, std::vector<int>& ranks,
              DataSet* curves) const;

private:
    std::vector<SpatialDescriptor<CoordType>*> descriptors_;
    CoordType precision_;
};

extern template class SpatialModelEvaluatorBase<float, float>;
extern template class SpatialModelEvaluatorBase<double, double>;
extern template class SpatialModelEvaluatorBase<long double, long double>;

#endif
