/*
 * Defines the destructor out of line and explicitly instantiates the class template.
 */
#include "imaging/separablefilter.h"

template <class T>
SeparableFilter<T>::~SeparableFilter() = default;

IMAGING_FOR_REAL_TYPES(template, SeparableFilter)
