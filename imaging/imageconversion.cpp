/*
 * Converts an indexed image to grey in two steps that must run in order: the colormap is made grey
 * first, then the indices may be replaced by its levels and the colormap dropped.
 */
#include "imaging/imageconversion.h"

#include <iostream>

#include "imaging/colormap.h"
#include "imaging/colormaptables.h"
#include "imaging/image.h"

ImageConversion::ImageConversion() : targetGrayscale(false), targetIndexed(false), targetDepth(8)
{
}

ImageConversion::~ImageConversion() = default;

void ImageConversion::apply(Image& image) const
{
    if (image.isIndexed() == targetIndexed && image.getDepth() == targetDepth &&
        image.isGrayscale() == targetGrayscale)
        return;
    // Only an indexed source with a grey target is handled; other requests print a message and
    // leave the image as it was.
    if (!targetGrayscale || !image.isIndexed()) {
        std::cerr << "RUSK Image Lib: Conversion not implemented" << std::endl;
        return;
    }
    indexedColor_to_indexedGray(image);
    if (!targetIndexed) indexedGray_to_plainGray(image);
}

void ImageConversion::apply(Image& destination, const Image& source) const
{
    destination = source;
    apply(destination);
}

void ImageConversion::indexedColor_to_indexedGray(Image& image) const
{
    if (Colormap* c = image.getColormap()) c->convertToGrayscale();
}

void ImageConversion::indexedGray_to_plainGray(Image& image) const
{
    if (!image.isIndexed()) return;
    // The levels are read out before setGrayscale(0) removes the colormap they come from.
    const ColormapTables t(*image.getColormap());
    unsigned char* p = image.getData();
    const int n = image.dataLength();
    // Red stands for all three components, which holds once the colormap is grey. With levels {0,
    // 128, 255}, index 1 becomes 128.
    for (int i = 0; i < n; ++i) p[i] = t.red[p[i]];
    image.setGrayscale(0);
}
