#ifndef STACK_SLICE_H
#define STACK_SLICE_H

#include <memory>
#include <string>

#include "imaging/pixelcalibration.h"

template <class T>
class BoundingBox;
class Image;
class ImageSource;

// A named image with its pixel calibration, shown at a corrected size with square
// pixels: the aspect ratio a (pixel height over width) shrinks the columns by 1 / a
// when a > 1 and the rows by a when a < 1, never enlarging. An aspect ratio that is
// not a finite positive number leaves the source's size; a source with rows and
// columns never shrinks below one pixel. Owns a copy of its image source.
class Slice
{
public:
    Slice();
    Slice(const Slice& s);
    Slice& operator=(const Slice& s);
    virtual ~Slice();

    void setName(const std::string& name) { name_ = name; }
    const std::string& getName() const { return name_; }
    void setAnnotation(const std::string& annotation) { annotation_ = annotation; }
    const std::string& getAnnotation() const { return annotation_; }
    void setPixelCalibration(const PixelCalibration& calibration) { calibration_ = calibration; }
    const PixelCalibration& getPixelCalibration() const { return calibration_; }

    // Keeps a clone; the slice's own source may be given back.
    void setImageSource(const ImageSource& source);
    // Keeps the source itself, without a copy.
    void setImageSource(std::unique_ptr<ImageSource> source);
    // ProgramError without a source, as every operation that needs the source.
    const ImageSource& getImageSource() const;
    // The source itself, for a reader that completes it in place; null without one.
    ImageSource* getModifiableImageSource() { return source_.get(); }
    // No source, or one that designates no image.
    bool isEmpty() const;

    // The corrected size.
    int width() const;
    int height() const;
    // (0, 0) to (width - 1, height - 1), both inclusive.
    BoundingBox<int> boundingBox() const;
    // Shrinks the requested box to the slice's proportions, one side kept; nothing
    // changes when a corrected or requested side is 0.
    void sizeForSize(unsigned int& width, unsigned int& height) const;

    // The image read from the source at the corrected size (nearest neighbour).
    void load(Image& image) const;

private:
    std::string name_;
    std::string annotation_;
    std::unique_ptr<ImageSource> source_;
    PixelCalibration calibration_;
};

#endif
