/*
 * Gives the exception its fixed text through the base's setWhat.
 */
#include "imaging/colormaperror.h"

ColormapError::ColormapError()
{
    setWhat("Colormap error");
}

ColormapError::~ColormapError() = default;
