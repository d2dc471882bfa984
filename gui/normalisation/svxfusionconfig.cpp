/*
 * Holds the compiled copy of the settings template for each of three floating-point types.
 */
#include "gui/normalisation/svxfusionconfig.h"

template class SVXFusionConfig<float>;
template class SVXFusionConfig<double>;
template class SVXFusionConfig<long double>;
