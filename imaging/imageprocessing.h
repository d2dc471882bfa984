#ifndef IMAGING_IMAGEPROCESSING_H
#define IMAGING_IMAGEPROCESSING_H

class Image;

// Base of the operators on whole images, in place or from a source into a
// destination. Applying never changes the operator.
class ImageProcessing
{
public:
    ImageProcessing() = default;
    ImageProcessing(const ImageProcessing&) = default;
    ImageProcessing& operator=(const ImageProcessing&) = default;
    virtual ~ImageProcessing();

    virtual void apply(Image& image) const = 0;
    virtual void apply(Image& destination, const Image& source) const = 0;
};

#endif
