#ifndef LINALG_NUMBERS_H
#define LINALG_NUMBERS_H

#include <iosfwd>
#include <optional>

#include "linalg/vorlainstantiate.h"

template <class T>
class Numbers;

// Seven labelled lines; an unset statistic leaves its value empty.
std::ostream& operator<<(std::ostream& out, const Numbers<float>& n);

// Record of up to seven summary statistics of a series of numbers of type T. Each
// statistic is unset until its setter gives it a value; reading an unset statistic
// raises UsageError.
template <class T>
class Numbers
{
public:
    Numbers() = default;
    Numbers(const Numbers<T>& n) = default;
    Numbers<T>& operator=(const Numbers<T>& n);
    ~Numbers() = default;

    // Unsets all seven statistics.
    void clear();

    void setCount(unsigned int count) { count_ = count; }
    void setMinimum(T x) { minimum_ = x; }
    void setMaximum(T x) { maximum_ = x; }
    void setMedian(T x) { median_ = x; }
    void setSum(T x) { sum_ = x; }
    void setMean(T x) { mean_ = x; }
    void setStddev(T x) { stddev_ = x; }

    unsigned int getCount() const;
    T getMinimum() const;
    T getMaximum() const;
    T getMedian() const;
    T getSum() const;
    T getMean() const;
    T getStddev() const;

private:
    friend std::ostream& operator<<(std::ostream& out, const Numbers<float>& n);

    std::optional<unsigned int> count_;
    std::optional<T> minimum_;
    std::optional<T> maximum_;
    std::optional<T> median_;
    std::optional<T> sum_;
    std::optional<T> mean_;
    std::optional<T> stddev_;
};

VORLA_EXTERN_TEMPLATE(Numbers)

#endif
