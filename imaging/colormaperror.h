/*
 * Declares an exception type that handlers can tell apart from others derived from Exception; it
 * adds no data.
 */
#ifndef IMAGING_COLORMAPERROR_H
#define IMAGING_COLORMAPERROR_H

#include "foundation/exception.h"

// Colormaps that do not agree.
class ColormapError : public Exception
{
public:
    ColormapError();
    ColormapError(const ColormapError&) = default;
    ColormapError& operator=(const ColormapError&) = default;
    ~ColormapError() override;
};

#endif
