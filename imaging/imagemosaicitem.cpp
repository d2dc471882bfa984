/*
 * Ties a file name to the header read from that file, so that a mosaic can check sizes, depth and
 * colormap without decoding pixels. setFilename() reads the header and the getters answer from it;
 * load() opens the file again for its pixels, which go into the caller's image and are not kept.
 */
#include "imaging/imagemosaicitem.h"

#include "foundation/exception.h"
#include "imaging/imageheader.h"
#include "imaging/imagereader.h"

ImageMosaicItem::ImageMosaicItem() = default;

// The copy gets a header of its own, duplicated in memory without reading the file again.
ImageMosaicItem::ImageMosaicItem(const ImageMosaicItem& item) : filename(item.filename), pathname(item.pathname)
{
    if (!filename.empty() && item.header) header = std::make_unique<ImageHeader>(*item.header);
}

ImageMosaicItem& ImageMosaicItem::operator=(const ImageMosaicItem& item)
{
    if (this == &item) return *this;
    filename = item.filename;
    pathname = item.pathname;
    if (!filename.empty() && item.header)
        header = std::make_unique<ImageHeader>(*item.header);
    else
        header.reset();
    return *this;
}

// Defined here, where ImageHeader is complete, as the unique_ptr needs that to delete the header.
ImageMosaicItem::~ImageMosaicItem() = default;

// Without a header the sizes and depth are 0 and the colormap is null.
int ImageMosaicItem::getWidth() const
{
    return header ? header->getWidth() : 0;
}

int ImageMosaicItem::getHeight() const
{
    return header ? header->getHeight() : 0;
}

int ImageMosaicItem::getDepth() const
{
    return header ? header->getDepth() : 0;
}

const Colormap* ImageMosaicItem::getColormap() const
{
    return header ? header->getColormap() : nullptr;
}

std::string ImageMosaicItem::completeFileName() const
{
    return pathname + filename;
}

void ImageMosaicItem::setFilename(const std::string& fileName, const std::string& pathName)
{
    header = std::make_unique<ImageHeader>();
    filename = fileName;
    pathname = pathName;
    try {
        ImageReader reader;
        reader.read(*header, pathName.empty() ? fileName : pathName + "/" + fileName);
    } catch (Exception& e) {
        e.addWhere("void ImageMosaicItem::setFilename(...)");
        throw;
    }
}

void ImageMosaicItem::load(Image& image)
{
    try {
        ImageReader reader;
        reader.read(image, completeFileName());
    } catch (Exception& e) {
        e.addWhere("void ImageMosaicItem::load(Image&)");
        throw;
    }
}
