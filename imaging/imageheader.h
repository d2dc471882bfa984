#ifndef IMAGING_IMAGEHEADER_H
#define IMAGING_IMAGEHEADER_H

#include "imaging/imagetypes.h"
#include "imaging/pixelcalibration.h"

class Colormap;

// What an image file tells without its pixels: format code, sizes, depth, the
// owned colormap (depth 8 only) and the pixel calibration.
class ImageHeader
{
public:
    ImageHeader();
    ImageHeader(const ImageHeader& h);
    ImageHeader& operator=(const ImageHeader& h);
    ~ImageHeader();

    // Sizes and depth 0, cleared calibration, no colormap, IMAGE_FORMAT_NONE.
    void clear();

    void setImageFormat(ImageFormat format) { imageFormat = format; }
    void setHeight(int h) { height = h; }
    void setWidth(int w) { width = w; }
    void setDepth(int d) { depth = d; }
    void setPixelCalibration(const PixelCalibration& c) { pixelCalibration = c; }
    ImageFormat getImageFormat() const { return static_cast<ImageFormat>(imageFormat); }
    int getWidth() const { return width; }
    int getHeight() const { return height; }
    int getDepth() const { return depth; }
    const PixelCalibration& getPixelCalibration() const { return pixelCalibration; }

    // Keeps a copy at depth 8 only; at any other depth nothing happens.
    void setColormap(const Colormap& c);
    Colormap* getColormap() { return colormap; }
    const Colormap* getColormap() const { return colormap; }
    bool hasColormap() const { return colormap != nullptr; }
    void deleteColormap();

    void swap(ImageHeader& h);

    // Sizes, depth, calibration and format; colormaps are not compared.
    bool operator==(const ImageHeader& h) const;
    bool operator!=(const ImageHeader& h) const;

private:
    int imageFormat;
    int height;
    int width;
    int depth;
    Colormap* colormap;
    PixelCalibration pixelCalibration;
};

#endif
