#ifndef IMAGING_MASKPIXELMATRIXPROCESSING_H
#define IMAGING_MASKPIXELMATRIXPROCESSING_H

#include "imaging/imaginginstantiate.h"
#include "imaging/pixelmatrixprocessing.h"

// A pixel-matrix operator that may consult a mask. The mask is referred to, not
// copied or owned, and not validated: the caller keeps it alive while it is set.
template <class T>
class MaskPixelMatrixProcessing : public virtual PixelMatrixProcessing<T>
{
public:
    MaskPixelMatrixProcessing() : mask(nullptr) {}
    ~MaskPixelMatrixProcessing() override;

    virtual void setMask(const PixelMatrix<T>& m) { mask = &m; }
    // The mask last set; ask hasMask() first.
    virtual const PixelMatrix<T>& getMask() const { return *mask; }
    virtual void unsetMask() { mask = nullptr; }
    bool hasMask() const { return mask != nullptr; }

private:
    const PixelMatrix<T>* mask;
};

IMAGING_FOR_FILTER_TYPES(extern template, MaskPixelMatrixProcessing)

#endif
