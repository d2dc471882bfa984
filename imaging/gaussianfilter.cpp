/*
 * Builds one normalised, truncated Gaussian weight vector and hands it to the base class as both
 * masks and all three kernels. The constructor and setSigma check sigma before computeKernel
 * derives the length and the weights from it, so the stored sigma and the kernel agree.
 */
#include "imaging/gaussianfilter.h"

#include <cmath>
#include <type_traits>

#include "foundation/exception.h"

namespace {

// The half length ceil(2 sigma), in double (long double for long double); -1 when
// there is none.
template <class T>
long long halfLength(T sigma)
{
    using C = std::conditional_t<std::is_same_v<T, long double>, long double, double>;
    const C two = C(2) * C(sigma);
    // The negated comparison refuses NaN as well; a sigma in (-0.5, 0] rounds up to a half length
    // of 0.
    if (!(two > C(-1))) return -1;
    const C h = std::ceil(two);
    if (h > C(1 << 28)) return -1;
    return static_cast<long long>(h);
}

template <class T>
void checkSigma(T sigma, const char* where)
{
    if (halfLength(sigma) < 0)
        raise<ValueError>(where, "The standard deviation must be greater than -0.5 and give a kernel that fits in memory");
}

}  // namespace

template <class T>
GaussianFilter<T>::GaussianFilter(T s) : sigma(s)
{
    checkSigma(s, "GaussianFilter<T>::GaussianFilter(T)");
    computeKernel();
}

template <class T>
GaussianFilter<T>::~GaussianFilter() = default;

template <class T>
void GaussianFilter<T>::setSigma(T s)
{
    if (s == sigma) return;
    // Checked before the assignment, so a refused value leaves sigma and the kernel as they were.
    checkSigma(s, "void GaussianFilter<T>::setSigma(T)");
    sigma = s;
    computeKernel();
}

template <class T>
void GaussianFilter<T>::computeKernel()
{
    checkSigma(sigma, "void GaussianFilter<T>::computeKernel()");
    const int h = static_cast<int>(halfLength(sigma));
    Vector<T> w(static_cast<unsigned int>(2 * h + 1));
    w[h] = T(1);
    T s = T(0);
    // Skipped for h = 0, where sigma may be zero and must not divide. Sigma 1 gives h = 2, side
    // weights 0.607 and 0.135, total 2.484 and final weights 0.403, 0.244 and 0.054.
    if (h > 0) {
        const T c = T(-0.5) / (sigma * sigma);
        for (int k = 1; k <= h; ++k) {
            const T kk = T(k) * T(k);
            w[h + k] = w[h - k] = std::exp(kk * c);
            s += w[h + k];
        }
    }
    // For float the total is formed in double and rounded.
    const T total = h > 0 ? static_cast<T>(1.0 + 2.0 * s) : T(1);
    for (int i = 0; i <= 2 * h; ++i) w[i] = w[i] / total;
    this->setHMask(w);
    this->setVMask(w);
    this->setKernel1(w);
    this->setKernel2(w);
    this->setKernel3(w);
}

IMAGING_FOR_REAL_TYPES(template, GaussianFilter)
