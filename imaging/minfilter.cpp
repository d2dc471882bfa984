/*
 * Holds the destructor and the explicit instantiations of the minimum filter.
 */
#include "imaging/minfilter.h"

template <class T>
MinFilter<T>::~MinFilter() = default;

IMAGING_FOR_FILTER_TYPES(template, MinFilter)
