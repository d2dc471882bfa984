#ifndef IMAGING_GAUSSIANFILTER_H
#define IMAGING_GAUSSIANFILTER_H

#include "imaging/separablefilterbase.h"

// Separable smoothing with the sampled Gaussian of standard deviation sigma (in
// samples), truncated at ceil(2 sigma) and normalised, on every axis.
// Exists for float, double and long double.
template <class T>
class GaussianFilter : public SeparableFilterBase<T>
{
public:
    // ValueError for a sigma that gives no kernel (NaN, -0.5 or less, or too large).
    explicit GaussianFilter(T sigma);
    ~GaussianFilter() override;

    // Recomputes the kernel when the value differs from the stored one.
    void setSigma(T sigma);
    const T& getSigma() const { return sigma; }
    void computeKernel();

private:
    T sigma;
};

IMAGING_FOR_REAL_TYPES(extern template, GaussianFilter)

#endif
