/*
 * Builds empirical cumulative distributions from sorted samples, combines several into pointwise
 * means or percentiles, and measures the largest gaps between two of them. Matrix forms treat each
 * row as a sample and pass on to the list or pooled forms; calls without abscissae use the sorted
 * pool of all sample values. Gaps are reported as two-element records holding a position and a
 * signed deviation, and the ranking method compares such deviations between an observed sample and
 * simulated ones. The methods shown hold no state, so their only order rule is that samples arrive
 * sorted.
 */
#include "numerics/cdftools.h"

#include <cmath>
#include <cstddef>

#include "foundation/exception.h"
#include "linalg/vorlamatrix.h"
#include "linalg/vorlavector.h"

namespace {

const char* const differencesWhere = "void CDFTools<T>::differences(...) const";
const char* const unorderedWhat = "Non-increasing number sequence passed as cdf";

// The order test of the deviation walks. A NaN passes the element-wise order test
// but compares with nothing, which would stall the walk; it is refused as unordered.
template <class T>
void requireOrdered(const Vector<T>& v)
{
    // An empty vector raises SizeError in here, so after this check both walks have at least one
    // element and never divide by a zero count.
    if (!v.isIncreasing()) raise<UsageError>(differencesWhere, unorderedWhat);
    for (int i = 0; i < v.getSize(); ++i)
        if (std::isnan(v[i])) raise<UsageError>(differencesWhere, unorderedWhat);
}

// Must run before the pointers are followed. T cannot be deduced from the nested list type, so
// callers name it explicitly.
template <class T>
void requireSamples(const typename CDFTools<T>::SampleList& samples, const char* where)
{
    for (const Vector<T>* s : samples)
        if (!s) raise<UsageError>(where, "Null pointer in the sample list");
}

template <class T>
typename CDFTools<T>::SampleList rowsOf(const Matrix<T>& m)
{
    typename CDFTools<T>::SampleList rows;
    rows.reserve(static_cast<std::size_t>(m.getSize1() > 0 ? m.getSize1() : 0));
    // The list borrows the rows without copying, so it is valid only while the matrix lives and
    // keeps its storage.
    for (int i = 0; i < m.getSize1(); ++i) rows.push_back(&m[i]);
    return rows;
}

// Repeated values stay in the pool, so the result has one entry per sample element, not per
// distinct value.
template <class T>
Vector<T> pooled(const typename CDFTools<T>::SampleList& samples)
{
    Vector<T> all;
    for (const Vector<T>* s : samples) all.append(*s);
    all.sort();
    return all;
}

template <class T>
Vector<T> pooled(const Matrix<T>& samples)
{
    Vector<T> all = samples.cat();
    all.sort();
    return all;
}

// The zeros mean that no deviation of this sign has been seen; updateRecords() depends on them as
// its starting bounds.
template <class T>
void resetRecord(Vector<T>& record)
{
    record.setSize(2);
    record[0] = T(0);
    record[1] = T(0);
}

// Keeps the first extreme: later equal deviations do not replace it.
template <class T>
void updateRecords(T position, T d, Vector<T>& positive, Vector<T>& negative)
{
    if (d > T(0) && d > positive[1]) {
        positive[0] = position;
        positive[1] = d;
    }
    if (d < T(0) && d < negative[1]) {
        negative[0] = position;
        negative[1] = d;
    }
}

template <class T>
void chooseLargest(const Vector<T>& positive, const Vector<T>& negative, Vector<T>& largest)
{
    // The negative record keeps its sign, so it is negated for the comparison. A tie goes to the
    // positive record, and the chosen deviation may be below zero.
    if (positive[1] >= -negative[1])
        largest = positive;
    else
        largest = negative;
}

}  // namespace

template <class T>
Vector<T> CDFTools<T>::cdf(const Vector<T>& sample) const
{
    if (!sample.isIncreasing())
        raise<UsageError>("Vector<T> CDFTools<T>::cdf(const Vector<T>&) const",
                          "The input vector is not sorted in increasing order");
    const int n = sample.getSize();
    Vector<T> r(static_cast<unsigned int>(n));
    // Repeated values get separate steps: (2, 2, 5) gives 1/3, 2/3 and 1.
    for (int k = 0; k < n; ++k) r[k] = T(k + 1) / T(n);
    return r;
}

// Gives the share of sample values at or below each abscissa. The abscissae must ascend, because b
// only moves forward while the sample is walked once.
template <class T>
Vector<T> CDFTools<T>::cdf(const Vector<T>& sample, const Vector<T>& abscissae) const
{
    if (!sample.isIncreasing())
        raise<UsageError>("Vector<T> CDFTools<T>::cdf(const Vector<T>&, const Vector<T>&) const",
                          "The input vector is not sorted in increasing order");
    const int n = sample.getSize();
    const int m = abscissae.getSize();
    Vector<T> r(static_cast<unsigned int>(m > 0 ? m : 0));
    int b = 0;
    for (int k = 0; k < n; ++k) {
        // At this point exactly k sample values are not above abscissa b. Sample (1, 3, 3, 8) at
        // (0, 1, 3, 9) gives 0, 1/4 and 3/4 here, and the loop below gives 1 to the abscissa 9.
        while (b < m && abscissae[b] < sample[k]) {
            r[b] = T(k) / T(n);
            ++b;
        }
    }
    for (; b < m; ++b) r[b] = T(1);
    return r;
}

template <class T>
Vector<T> CDFTools<T>::average(const SampleList& samples, const Vector<T>& abscissae) const
{
    requireSamples<T>(samples,
                      "Vector<T> CDFTools<T>::average(const std::vector<const Vector<T>*>&, const Vector<T>&) const");
    const int m = abscissae.getSize();
    Vector<T> r(static_cast<unsigned int>(m > 0 ? m : 0));
    for (int b = 0; b < m; ++b) r[b] = T(0);
    for (const Vector<T>* s : samples) {
        const Vector<T> c = cdf(*s, abscissae);
        // Each sample adds its own distribution, so a long sample weighs no more than a short one.
        for (int b = 0; b < m; ++b) r[b] += c[b];
    }
    const T count = T(samples.size());
    for (int b = 0; b < m; ++b) r[b] /= count;
    return r;
}

template <class T>
Vector<T> CDFTools<T>::average(const Matrix<T>& samples, const Vector<T>& abscissae) const
{
    return average(rowsOf(samples), abscissae);
}

template <class T>
Vector<T> CDFTools<T>::average(const SampleList& samples) const
{
    // Checked here as well as in the call below, since pooling already follows the pointers.
    requireSamples<T>(samples, "Vector<T> CDFTools<T>::average(const std::vector<const Vector<T>*>&) const");
    return average(samples, pooled<T>(samples));
}

template <class T>
Vector<T> CDFTools<T>::average(const Matrix<T>& samples) const
{
    return average(samples, pooled(samples));
}

// The result has one row per requested percentage and one column per abscissa.
template <class T>
Matrix<T> CDFTools<T>::percentiles(const SampleList& samples, const Vector<T>& abscissae,
                                   const Vector<float>& percents) const
{
    requireSamples<T>(samples, "Matrix<T> CDFTools<T>::percentiles(const std::vector<const Vector<T>*>&, "
                               "const Vector<T>&, const Vector<float>&) const");
    const int m = abscissae.getSize() > 0 ? abscissae.getSize() : 0;
    const int q = percents.getSize() > 0 ? percents.getSize() : 0;
    const int count = static_cast<int>(samples.size());
    // One row per abscissa, one column per sample.
    Matrix<T> work(static_cast<unsigned int>(m), static_cast<unsigned int>(count));
    for (int j = 0; j < count; ++j) {
        const Vector<T> c = cdf(*samples[static_cast<std::size_t>(j)], abscissae);
        for (int i = 0; i < m; ++i) work[i][j] = c[i];
    }
    Matrix<T> result(static_cast<unsigned int>(q), static_cast<unsigned int>(m));
    for (int i = 0; i < m; ++i) {
        Vector<T>& row = work[i];
        // percentile() demands increasing order. Sorting mixes up which column belongs to which
        // sample, so it has to wait until every column is filled.
        row.sort();
        for (int k = 0; k < q; ++k) result[k][i] = row.percentile(percents[k]);
    }
    return result;
}

template <class T>
Matrix<T> CDFTools<T>::percentiles(const Matrix<T>& samples, const Vector<T>& abscissae,
                                   const Vector<float>& percents) const
{
    return percentiles(rowsOf(samples), abscissae, percents);
}

template <class T>
Vector<T> CDFTools<T>::percentile(const SampleList& samples, const Vector<T>& abscissae, float percent) const
{
    Vector<float> percents(1);
    percents[0] = percent;
    // Row 0 belongs to the single percentage requested.
    return percentiles(samples, abscissae, percents)[0];
}

template <class T>
Vector<T> CDFTools<T>::percentile(const Matrix<T>& samples, const Vector<T>& abscissae, float percent) const
{
    return percentile(rowsOf(samples), abscissae, percent);
}

template <class T>
Vector<T> CDFTools<T>::percentile(const SampleList& samples, float percent) const
{
    requireSamples<T>(samples, "Vector<T> CDFTools<T>::percentile(const std::vector<const Vector<T>*>&, "
                               "const float) const");
    return percentile(samples, pooled<T>(samples), percent);
}

template <class T>
Vector<T> CDFTools<T>::percentile(const Matrix<T>& samples, float percent) const
{
    return percentile(samples, pooled(samples), percent);
}

// Merges two step functions given as abscissae and heights. a and c hold the current heights, 0
// before the first step. With (1, 3) against (2, 4) and heights (0.5, 1) for both, the first step
// records 0.5 at position 1.5; the equal gap at 3.5 does not replace it.
template <class T>
void CDFTools<T>::differences(const Vector<T>& firstAbscissae, const Vector<T>& firstValues,
                              const Vector<T>& secondAbscissae, const Vector<T>& secondValues, Vector<T>& largest,
                              Vector<T>& positive, Vector<T>& negative) const
{
    requireOrdered(firstAbscissae);
    requireOrdered(secondAbscissae);
    const int n = firstAbscissae.getSize();
    const int m = secondAbscissae.getSize();
    if (firstValues.getSize() < n || secondValues.getSize() < m)
        raise<SizeError>(differencesWhere, "Fewer values than abscissae");
    // The records are cleared after the checks, so refused input leaves the caller's vectors
    // untouched.
    resetRecord(largest);
    resetRecord(positive);
    resetRecord(negative);
    int i = 0;
    int j = 0;
    T a = T(0);
    T c = T(0);
    while (i < n && j < m) {
        const T u = firstAbscissae[i];
        const T v = secondAbscissae[j];
        if (u < v) {
            a = firstValues[i];
            ++i;
        } else if (u > v) {
            c = secondValues[j];
            ++j;
        } else {
            // Equal abscissae step together; moving one side first would record a gap that does
            // not exist.
            a = firstValues[i];
            c = secondValues[j];
            ++i;
            ++j;
        }
        updateRecords((u + v) / T(2), a - c, positive, negative);
    }
    chooseLargest(positive, negative, largest);
}

template <class T>
void CDFTools<T>::differences(const Vector<T>& first, const Vector<T>& second, Vector<T>& largest,
                              Vector<T>& positive, Vector<T>& negative) const
{
    requireOrdered(first);
    requireOrdered(second);
    resetRecord(largest);
    resetRecord(positive);
    resetRecord(negative);
    const int n = first.getSize();
    const int m = second.getSize();
    int i = 0;
    int j = 0;
    // When one sample runs out its distribution is at 1, and the other can only climb towards it,
    // so the remaining values cannot widen the gap.
    while (j < m && i < n) {
        const T u = first[i];
        const T v = second[j];
        // Whole runs of equal values are passed before the gap is taken, on both sides when u
        // equals v. For (1, 2, 2) against (2, 3) the gaps are 1/3 at 1.5 and then 1 - 1/2 = 0.5 at
        // 2. At least one index advances per round.
        if (u <= v)
            while (i < n && first[i] == u) ++i;
        if (v <= u)
            while (j < m && second[j] == v) ++j;
        updateRecords((u + v) / T(2), T(i) / T(n) - T(j) / T(m), positive, negative);
    }
    chooseLargest(positive, negative, largest);
}

template <class T>
void CDFTools<T>::differences(const Vector<T>& first, const Vector<T>& second, Vector<T>& largest) const
{
    Vector<T> positive;
    Vector<T> negative;
    differences(first, second, largest, positive, negative);
}

// Returns how many simulated deviations are strictly below the observed one, from 0 to the number
// of rows. The observed sample and each row must be sorted, as cdf() requires.
template <class T>
int CDFTools<T>::rank(const Vector<T>& observed, const Matrix<T>& simulated, const Vector<T>& abscissae,
                      const Vector<T>& values) const
{
    const int rows = simulated.getSize1() > 0 ? simulated.getSize1() : 0;
    Vector<T> statistics(static_cast<unsigned int>(rows + 1));
    Vector<T> largest;
    Vector<T> positive;
    Vector<T> negative;
    differences(observed, cdf(observed), abscissae, values, largest, positive, negative);
    statistics[0] = largest[1];
    for (int r = 0; r < rows; ++r) {
        differences(simulated[r], cdf(simulated[r]), abscissae, values, largest, positive, negative);
        statistics[r + 1] = largest[1];
    }
    // Saved before sorting moves it out of slot 0.
    const T o = statistics[0];
    statistics.sort();
    // The first match gives ties the lowest rank: observed 0.3 among 0.1, 0.3 and 0.5 gives 1.
    int k = 0;
    while (statistics[k] != o) ++k;
    return k;
}

// Only floating types are instantiated; the quotients k / n would truncate to 0 in integer
// arithmetic.
template class CDFTools<float>;
template class CDFTools<double>;
template class CDFTools<long double>;
