#ifndef IMAGING_MAXFILTER_H
#define IMAGING_MAXFILTER_H

#include "imaging/extremumfilter.h"

// Flat grey-level dilatation: every sample becomes the maximum of the square or cube
// of half size h around it, clipped to the data; rows, then columns, then slices.
// With a mask, unset samples keep their value and take no part. Exists for short,
// unsigned short, int, unsigned int and the three reals.
template <class T>
class MaxFilter : public ExtremumFilter<T, MaximumOrder>
{
public:
    MaxFilter() = default;
    ~MaxFilter() override;
};

IMAGING_FOR_FILTER_TYPES(extern template, MaxFilter)

#endif
