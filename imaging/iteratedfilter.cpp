/*
 * Gives the virtual destructor one out-of-line home, anchoring the class's vtable.
 */
#include "imaging/iteratedfilter.h"

IteratedFilter::~IteratedFilter() = default;
