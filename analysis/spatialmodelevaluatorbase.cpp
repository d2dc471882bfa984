/*
 * Compares an observed pattern with two simulated sets, one descriptor at a time. The descriptor
 * turns the patterns into values, whose overall maximum fixes a common grid of abscissae. On that
 * grid the first set gives the average, and the observed values are ranked among the second set
 * relative to it. The list overload repeats this for each registered descriptor, which must
 * outlive the evaluator's use of it.
 */
#include "analysis/spatialmodelevaluatorbase.h"

#include <climits>
#include <cmath>

#include "analysis/spatialdescriptor.h"
#include "foundation/exception.h"
#include "geometry/shapeset.h"
#include "geometry/vertices.h"
#include "linalg/vorlamatrix.h"
#include "linalg/vorlavector.h"
#include "numerics/cdftools.h"
#include "numerics/dataset.h"

namespace {

// Only ever raises m: an empty vector leaves it as it was, and NaN entries are skipped because
// their comparison is false.
template <class T>
void raiseMax(T& m, const Vector<T>& v)
{
    for (int i = 0; i < v.getSize(); ++i)
        if (v[i] > m) m = v[i];
}

}  // namespace

template <class C, class P>
SpatialModelEvaluatorBase<C, P>::SpatialModelEvaluatorBase() : precision_(C(1))
{
}

template <class C, class P>
SpatialModelEvaluatorBase<C, P>::~SpatialModelEvaluatorBase() = default;

template <class C, class P>
void SpatialModelEvaluatorBase<C, P>::setPrecision(const C& precision)
{
    // The negated comparison also refuses NaN. eval divides by the precision, so zero must not get
    // through.
    if (!(precision > C(0)) || !std::isfinite(precision))
        raise<ValueError>("void SpatialModelEvaluatorBase<T,T>::setPrecision(const T&)",
                          "The precision must be positive and finite");
    precision_ = precision;
}

template <class C, class P>
void SpatialModelEvaluatorBase<C, P>::setDescriptor(SpatialDescriptor<C>& descriptor)
{
    descriptors_.clear();
    descriptors_.push_back(&descriptor);
}

template <class C, class P>
void SpatialModelEvaluatorBase<C, P>::addDescriptor(SpatialDescriptor<C>& descriptor)
{
    descriptors_.push_back(&descriptor);
}

template <class C, class P>
void SpatialModelEvaluatorBase<C, P>::eval(const Vertices<C>& observed, SpatialDescriptor<C>& descriptor,
                                           const ShapeSet<C>& set1, const ShapeSet<C>& set2, float& sdi, int& rank,
                                           DataSet* curves) const
{
    const char* where = "void SpatialModelEvaluatorBase<T,T>::eval(const Vertices<T>&, SpatialDescriptor<T>&, "
                        "const ShapeSet<T>&, const ShapeSet<T>&, float&, int&, DataSet*) const";
    // N counts the second set alone, as the rank is taken there; the first set may differ in size.
    const int N = set2.getSize();
    if (N == 0 || set1.getSize() == 0) raise<UsageError>(where, "No simulated pattern");

    Matrix<C> m1;
    Matrix<C> m2;
    descriptor.eval(set1, m1);
    descriptor.eval(set2, m2);
    Vector<C> v;
    Vector<C> cdf;
    descriptor.eval(observed, v, cdf);

    // Starting at zero keeps the step count non-negative, so the grid has at least the abscissa 0.
    C largest = C(0);
    for (int r = 0; r < m1.getSize1(); ++r) raiseMax(largest, m1[r]);
    for (int r = 0; r < m2.getSize1(); ++r) raiseMax(largest, m2[r]);
    raiseMax(largest, v);
    // A largest value of 7.3 with precision 0.5 gives 14 steps, hence 15 abscissae from 0 to 7.
    const C steps = std::trunc(largest / precision_);
    // Being strictly below INT_MAX keeps the cast and the loop counter in range; an infinite
    // maximum is refused here too.
    if (!(steps < C(INT_MAX))) raise<SizeError>(where, "Too many abscissae");
    const int h = static_cast<int>(steps);
    Vector<C> x(static_cast<unsigned int>(h) + 1u);
    // Multiplying, rather than adding the step repeatedly, keeps rounding errors from building up.
    for (int i = 0; i <= h; ++i) x[i] = C(i) * precision_;

    const CDFTools<C> tools;
    const Vector<C> average = tools.average(m1, x);
    rank = tools.rank(v, m2, x, average);
    // With N = 99 and rank 5 the index is 1 - 5 / 100 = 0.95.
    sdi = static_cast<float>(1.0 - static_cast<double>(rank) / (static_cast<double>(N) + 1.0));

    // rank and sdi are already set; the percentiles are computed only when curves are wanted.
    if (!curves) return;
    Vector<float> percents(2u);
    percents[0] = 2.5f;
    percents[1] = 97.5f;
    // The rows follow the order of percents, so row 0 is the lower envelope and row 1 the upper.
    const Matrix<C> envelopes = tools.percentiles(m2, x, percents);
    curves->setValues("x", x);
    curves->setValues("observed", tools.cdf(v, x));
    curves->setValues("average", average);
    curves->setValues("lower", envelopes[0]);
    curves->setValues("upper", envelopes[1]);
}

template <class C, class P>
void SpatialModelEvaluatorBase<C, P>::eval(const Vertices<C>& observed, const ShapeSet<C>& set1,
                                           const ShapeSet<C>& set2, std::vector<float>& sdis, std::vector<int>& ranks,
                                           DataSet* curves) const
{
    sdis.resize(descriptors_.size(), 0.0f);
    ranks.resize(descriptors_.size(), 0);
    for (std::size_t i = 0; i < descriptors_.size(); ++i)
        eval(observed, *descriptors_[i], set1, set2, sdis[i], ranks[i], i == 0 ? curves : nullptr);
}

template class SpatialModelEvaluatorBase<float, float>;
template class SpatialModelEvaluatorBase<double, double>;
template class SpatialModelEvaluatorBase<long double, long double>;
