/*
 * Compiles the template for the three types that the header declares extern.
 */
#include "gui/normalisation/svxfusionsurfacestructure.h"

template class SVXFusionSurfaceStructure<float>;
template class SVXFusionSurfaceStructure<double>;
template class SVXFusionSurfaceStructure<long double>;
