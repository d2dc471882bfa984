/*
 * Instantiates the maximum filter for its sample types, destructor included.
 */
#include "imaging/maxfilter.h"

template <class T>
MaxFilter<T>::~MaxFilter() = default;

IMAGING_FOR_FILTER_TYPES(template, MaxFilter)
