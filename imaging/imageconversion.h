#ifndef IMAGING_IMAGECONVERSION_H
#define IMAGING_IMAGECONVERSION_H

#include "imaging/imageprocessing.h"

// Turns an indexed colour image into an indexed grey one and, when no indexed
// result is wanted, into a plain grey one. The settings are assigned directly.
class ImageConversion : public ImageProcessing
{
public:
    ImageConversion();
    ~ImageConversion() override;

    void apply(Image& image) const override;
    // Assigns the source to the destination, then converts the destination.
    void apply(Image& destination, const Image& source) const override;

    void indexedColor_to_indexedGray(Image& image) const;
    void indexedGray_to_plainGray(Image& image) const;

    bool targetGrayscale;
    bool targetIndexed;
    int targetDepth;
};

#endif
