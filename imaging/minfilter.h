#ifndef IMAGING_MINFILTER_H
#define IMAGING_MINFILTER_H

#include "imaging/extremumfilter.h"

// Flat grey-level erosion: every sample becomes the minimum of the square or cube
// of half size h around it, clipped to the data; rows, then columns, then slices.
// With a mask, unset samples keep their value and take no part. Exists for short,
// unsigned short, int, unsigned int and the three reals.
template <class T>
class MinFilter : public ExtremumFilter<T, MinimumOrder>
{
public:
    MinFilter() = default;
    ~MinFilter() override;
};

IMAGING_FOR_FILTER_TYPES(extern template, MinFilter)

#endif
