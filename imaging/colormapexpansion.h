#ifndef IMAGING_COLORMAPEXPANSION_H
#define IMAGING_COLORMAPEXPANSION_H

#include "imaging/imageprocessing.h"

// Replaces an indexed image by the colours of its colormap at depth 8 (the red
// value, only for grey colormaps), 24 or 32.
class ColormapExpansion : public ImageProcessing
{
public:
    ColormapExpansion();
    ~ColormapExpansion() override;

    void setTargetDepth(unsigned int depth) { targetDepth = depth; }
    unsigned int getTargetDepth() const { return targetDepth; }

    void apply(Image& image) const override;
    void apply(Image& destination, const Image& source) const override;
    // The pixel loop: target of the source's sizes, source indexed.
    void expand(Image& target, const Image& source) const;

private:
    unsigned int targetDepth;
};

#endif
