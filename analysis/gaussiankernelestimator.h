#ifndef ANALYSIS_GAUSSIANKERNELESTIMATOR_H
#define ANALYSIS_GAUSSIANKERNELESTIMATOR_H

#include "analysis/kerneldensityestimator.h"

// The three-dimensional standard normal density, cut off at 4 bandwidths.
template <class T>
class GaussianKernelEstimator : public KernelDensityEstimator<T>
{
public:
    GaussianKernelEstimator();
    ~GaussianKernelEstimator() override;

    T diameter() const override { return cutoff; }
    // exp(-s / 2) / (2 pi)^(3/2) where s = u.u < 16, else 0.
    T eval(const Vector<T>& u) const override;

protected:
    // The values of eval, the exponential taken only inside the cut-off.
    void addWindow(VoxelMatrix<T>& map, const typename KernelDensityEstimator<T>::Window& window) const override;

private:
    T value(T s) const;

    T cutoff;
};

extern template class GaussianKernelEstimator<float>;
extern template class GaussianKernelEstimator<double>;
extern template class GaussianKernelEstimator<long double>;

#endif
