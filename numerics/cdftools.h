#ifndef NUMERICS_CDFTOOLS_H
#define NUMERICS_CDFTOOLS_H

#include <vector>

template <class T>
class Vector;
template <class T>
class Matrix;

// Stateless operations on empirical cumulative distribution functions of sorted
// one-dimensional samples: CDFs at the sample values or at abscissae, averages and
// percentile envelopes of many CDFs, signed deviations between step functions and
// the Monte Carlo rank of an observed deviation. Samples and abscissae are in
// non-decreasing order. A sample list holds pointers to the caller's samples; the
// matrix forms take one sample per row. The pooled forms evaluate at all values of
// all samples, sorted. Percents run from 0 to 100.
// Exists for float, double and long double.
template <class T>
class CDFTools
{
public:
    typedef std::vector<const Vector<T>*> SampleList;

    CDFTools() {}
    ~CDFTools() {}

    // Element k is (k + 1) / n; equal values keep their own steps.
    Vector<T> cdf(const Vector<T>& sample) const;
    // The right-continuous CDF of the sample at each abscissa, by one merge pass.
    Vector<T> cdf(const Vector<T>& sample, const Vector<T>& abscissae) const;

    // The mean of the samples' CDFs; not-a-number everywhere for an empty list.
    Vector<T> average(const SampleList& samples, const Vector<T>& abscissae) const;
    Vector<T> average(const Matrix<T>& samples, const Vector<T>& abscissae) const;
    Vector<T> average(const SampleList& samples) const;
    Vector<T> average(const Matrix<T>& samples) const;

    // Row k, column i: the nearest-rank percentile percents[k] of the samples' CDF
    // values at abscissa i.
    Matrix<T> percentiles(const SampleList& samples, const Vector<T>& abscissae,
                          const Vector<float>& percents) const;
    Matrix<T> percentiles(const Matrix<T>& samples, const Vector<T>& abscissae,
                          const Vector<float>& percents) const;
    Vector<T> percentile(const SampleList& samples, const Vector<T>& abscissae, float percent) const;
    Vector<T> percentile(const Matrix<T>& samples, const Vector<T>& abscissae, float percent) const;
    Vector<T> percentile(const SampleList& samples, float percent) const;
    Vector<T> percentile(const Matrix<T>& samples, float percent) const;

    // Largest signed deviations of the first step function (value firstValues[i]
    // from firstAbscissae[i] on, 0 before) from the second. Each record is
    // (position, deviation): positive holds the largest positive one, negative the
    // most negative one, largest whichever has the greater magnitude (positive on
    // ties). The walk stops when either abscissa vector is exhausted.
    void differences(const Vector<T>& firstAbscissae, const Vector<T>& firstValues,
                     const Vector<T>& secondAbscissae, const Vector<T>& secondValues, Vector<T>& largest,
                     Vector<T>& positive, Vector<T>& negative) const;
    // The same for the CDFs of two samples (two-sample Kolmogorov-Smirnov).
    void differences(const Vector<T>& first, const Vector<T>& second, Vector<T>& largest, Vector<T>& positive,
                     Vector<T>& negative) const;
    void differences(const Vector<T>& first, const Vector<T>& second, Vector<T>& largest) const;

    // The number of simulated rows whose signed largest deviation from the values
    // at the abscissae is strictly smaller than that of the observed sample.
    int rank(const Vector<T>& observed, const Matrix<T>& simulated, const Vector<T>& abscissae,
             const Vector<T>& values) const;
};

extern template class CDFTools<float>;
extern template class CDFTools<double>;
extern template class CDFTools<long double>;

#endif
