/*
 * Runs the whole Monte Carlo test for one observed pattern: it has the model draw two sets of
 * patterns, then hands them to the base class, which computes indices, ranks and curves. The model
 * and the number of samples must be set first, and the sets live only for the duration of the
 * call.
 */
#include "analysis/spatialmodelevaluator.h"

#include "analysis/spatialmodel.h"
#include "foundation/exception.h"
#include "geometry/shapeset.h"
#include "geometry/vertices.h"

namespace {

// Deletes the drawn patterns however the evaluation ends.
template <class T>
struct DrawnSet
{
    ShapeSet<T> set;
    ~DrawnSet() { set.clear(); }
};

}  // namespace

template <class C, class P>
SpatialModelEvaluator<C, P>::SpatialModelEvaluator() : model_(nullptr), samples_(0)
{
}

template <class C, class P>
SpatialModelEvaluator<C, P>::~SpatialModelEvaluator() = default;

template <class C, class P>
void SpatialModelEvaluator<C, P>::eval(const Vertices<C>& observed, std::vector<float>& sdis, std::vector<int>& ranks,
                                       DataSet* curves)
{
    // Checked before the output vectors are touched.
    if (!model_)
        raise<UsageError>("void SpatialModelEvaluator<T,T>::eval(const Vertices<T>&, std::vector<float>&, "
                          "std::vector<int>&, DataSet*)",
                          "No model is set");
    const int n = observed.getNumVertices();
    const int count = this->numDescriptors();
    sdis.resize(static_cast<std::size_t>(count), 0.0f);
    ranks.resize(static_cast<std::size_t>(count), 0);
    // Both holders exist before the first draw, so a throw in the second draw or in the test still
    // clears the first set.
    DrawnSet<C> set1;
    DrawnSet<C> set2;
    set1.set = model_->drawSamples(samples_, n);
    set2.set = model_->drawSamples(samples_, n);
    this->eval(observed, set1.set, set2.set, sdis, ranks, curves);
}

template <class C, class P>
float SpatialModelEvaluator<C, P>::eval(const Vertices<C>& observed, DataSet* curves)
{
    // Without this check sdis would stay empty and sdis[0] below would be out of range.
    if (this->numDescriptors() == 0)
        raise<UsageError>("float SpatialModelEvaluator<T,T>::eval(const Vertices<T>&, DataSet*)",
                          "No descriptor is set");
    std::vector<float> sdis;
    std::vector<int> ranks;
    eval(observed, sdis, ranks, curves);
    return sdis[0];
}

template class SpatialModelEvaluator<float, float>;
template class SpatialModelEvaluator<double, double>;
template class SpatialModelEvaluator<long double, long double>;
