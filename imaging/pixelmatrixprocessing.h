#ifndef IMAGING_PIXELMATRIXPROCESSING_H
#define IMAGING_PIXELMATRIXPROCESSING_H

#include "foundation/progresssubject.h"
#include "linalg/vorlainstantiate.h"

template <class T>
class PixelMatrix;

// Base of the in-place operators on pixel matrices. The progress subject is a
// virtual base, so an operator on both pixel and voxel matrices has one subject.
template <class T>
class PixelMatrixProcessing : public virtual ProgressSubject
{
public:
    PixelMatrixProcessing() = default;
    ~PixelMatrixProcessing() override;

    virtual void apply(PixelMatrix<T>& matrix) = 0;
};

VORLA_EXTERN_TEMPLATE(PixelMatrixProcessing)

#endif
