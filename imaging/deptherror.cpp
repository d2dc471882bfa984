/*
 * Builds the depth exception, whose constructor sets a fixed message.
 */
#include "imaging/deptherror.h"

DepthError::DepthError()
{
    setWhat("Image depth error");
}

DepthError::~DepthError() = default;
