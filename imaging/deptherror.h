#ifndef IMAGING_DEPTHERROR_H
#define IMAGING_DEPTHERROR_H

#include "foundation/exception.h"

// An image of a depth the operation cannot take.
class DepthError : public Exception
{
public:
    DepthError();
    DepthError(const DepthError&) = default;
    DepthError& operator=(const DepthError&) = default;
    ~DepthError() override;
};

#endif
