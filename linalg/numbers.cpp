/*
 * Stores, copies and prints a set of statistics in which each value may be absent. The getters
 * share one checked read that raises on an absent value, while printing looks at the cells
 * directly and so accepts a partly filled record.
 */
#include "linalg/numbers.h"
#include "linalg/vorlainstantiate.h"

#include <ostream>
#include <string>

#include "foundation/exception.h"

namespace {

template <class V>
V valueOf(const std::optional<V>& cell, const char* where)
{
    // The test is for presence, not for value, so a stored zero is returned like any other number.
    if (!cell) raise<UsageError>(where, "This statistic is not set");
    return *cell;
}

template <class V>
void writeLine(std::ostream& out, const char* label, const std::optional<V>& cell)
{
    out << label;
    // The label and line end are written either way, which keeps the output at seven lines.
    if (cell) out << *cell;
    out << std::endl;
}

}  // namespace

template <class T>
Numbers<T>& Numbers<T>::operator=(const Numbers<T>& n)
{
    // Without this return, clear() would wipe the source of a self-assignment before it is copied.
    if (&n == this) return *this;
    clear();
    // Copying the optional itself carries the unset state over as well.
    count_ = n.count_;
    minimum_ = n.minimum_;
    maximum_ = n.maximum_;
    median_ = n.median_;
    sum_ = n.sum_;
    mean_ = n.mean_;
    stddev_ = n.stddev_;
    return *this;
}

template <class T>
void Numbers<T>::clear()
{
    count_.reset();
    minimum_.reset();
    maximum_.reset();
    median_.reset();
    sum_.reset();
    mean_.reset();
    stddev_.reset();
}

template <class T>
unsigned int Numbers<T>::getCount() const
{
    return valueOf(count_, "unsigned int Numbers<T>::getCount() const");
}

template <class T>
T Numbers<T>::getMinimum() const
{
    return valueOf(minimum_, "T Numbers<T>::getMinimum() const");
}

template <class T>
T Numbers<T>::getMaximum() const
{
    return valueOf(maximum_, "T Numbers<T>::getMaximum() const");
}

template <class T>
T Numbers<T>::getMedian() const
{
    return valueOf(median_, "T Numbers<T>::getMedian() const");
}

template <class T>
T Numbers<T>::getSum() const
{
    return valueOf(sum_, "T Numbers<T>::getSum() const");
}

template <class T>
T Numbers<T>::getMean() const
{
    return valueOf(mean_, "T Numbers<T>::getMean() const");
}

template <class T>
T Numbers<T>::getStddev() const
{
    return valueOf(stddev_, "T Numbers<T>::getStddev() const");
}

std::ostream& operator<<(std::ostream& out, const Numbers<float>& n)
{
    writeLine(out, "Count:   ", n.count_);
    writeLine(out, "Minimum: ", n.minimum_);
    writeLine(out, "Median:  ", n.median_);
    writeLine(out, "Maximum: ", n.maximum_);
    writeLine(out, "Sum:     ", n.sum_);
    writeLine(out, "Mean:    ", n.mean_);
    writeLine(out, "StdDev:  ", n.stddev_);
    return out;
}

// The member definitions are visible only in this source file, so the ten element types are
// instantiated here to match the extern declarations in the header.
VORLA_INSTANTIATE(Numbers)
