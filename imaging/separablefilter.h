/*
 * Turns the separable filter base into a class callers can configure, by re-exporting its kernel
 * and factor setters; the filtering itself is inherited unchanged.
 */
#ifndef IMAGING_SEPARABLEFILTER_H
#define IMAGING_SEPARABLEFILTER_H

#include "imaging/separablefilterbase.h"

// The separable filter whose kernels and factor the caller sets.
template <class T>
class SeparableFilter : public SeparableFilterBase<T>
{
public:
    SeparableFilter() = default;
    ~SeparableFilter() override;

    using SeparableFilterBase<T>::setHMask;
    using SeparableFilterBase<T>::setVMask;
    using SeparableFilterBase<T>::setKernel1;
    using SeparableFilterBase<T>::setKernel2;
    using SeparableFilterBase<T>::setKernel3;
    using SeparableFilterBase<T>::setDivideBy;
    using SeparableFilterBase<T>::setMultiplyBy;
};

// Keeps including files from instantiating the class implicitly; they link to the instantiation in
// the source file.
IMAGING_FOR_REAL_TYPES(extern template, SeparableFilter)

#endif
