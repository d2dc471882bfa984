/*
 * Copies, clears, swaps and compares image headers, whose one raw owning pointer is the colormap.
 * Copying goes through operator= and from there through setColormap(), which reads the depth, so
 * the depth has to be set before a colormap is offered. swap() trades the pointers, so no colormap
 * is copied.
 */
#include "imaging/imageheader.h"

#include <utility>

#include "imaging/colormap.h"

ImageHeader::ImageHeader() : imageFormat(IMAGE_FORMAT_NONE), height(0), width(0), depth(0), colormap(nullptr)
{
    pixelCalibration.clear();
}

// Delegating to the default constructor makes the colormap pointer null before the assignment
// runs, where setColormap() may delete it.
ImageHeader::ImageHeader(const ImageHeader& h) : ImageHeader()
{
    *this = h;
}

ImageHeader& ImageHeader::operator=(const ImageHeader& h)
{
    if (this == &h) return *this;
    imageFormat = h.imageFormat;
    height = h.height;
    width = h.width;
    depth = h.depth;
    pixelCalibration = h.pixelCalibration;
    if (h.colormap) setColormap(*h.colormap);
    return *this;
}

ImageHeader::~ImageHeader()
{
    delete colormap;
}

void ImageHeader::clear()
{
    imageFormat = IMAGE_FORMAT_NONE;
    height = 0;
    width = 0;
    depth = 0;
    deleteColormap();
    pixelCalibration.clear();
}

void ImageHeader::setColormap(const Colormap& c)
{
    if (depth != 8) return;
    if (colormap == &c) return;
    // The copy is made before the old colormap is deleted, so a failed allocation leaves the
    // header as it was.
    Colormap* copy = new Colormap(c);
    delete colormap;
    colormap = copy;
}

void ImageHeader::deleteColormap()
{
    delete colormap;
    colormap = nullptr;
}

void ImageHeader::swap(ImageHeader& h)
{
    std::swap(imageFormat, h.imageFormat);
    std::swap(height, h.height);
    std::swap(width, h.width);
    std::swap(depth, h.depth);
    std::swap(colormap, h.colormap);
    std::swap(pixelCalibration, h.pixelCalibration);
}

bool ImageHeader::operator==(const ImageHeader& h) const
{
    return width == h.width && height == h.height && depth == h.depth && pixelCalibration == h.pixelCalibration &&
           imageFormat == h.imageFormat;
}

bool ImageHeader::operator!=(const ImageHeader& h) const
{
    return !(*this == h);
}
