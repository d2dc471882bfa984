#ifndef IMAGING_IMAGEMOSAICITEM_H
#define IMAGING_IMAGEMOSAICITEM_H

#include <memory>
#include <string>

class Colormap;
class Image;
class ImageHeader;

// One tile of an image mosaic: a file name and the directory given with it.
class ImageMosaicItem
{
public:
    ImageMosaicItem();
    ImageMosaicItem(const ImageMosaicItem& item);
    ImageMosaicItem& operator=(const ImageMosaicItem& item);
    ~ImageMosaicItem();

    const std::string& getFilename() const { return filename; }
    const std::string& getPathname() const { return pathname; }
    int getWidth() const;
    int getHeight() const;
    int getDepth() const;
    const Colormap* getColormap() const;
    // The path name followed directly by the file name.
    std::string completeFileName() const;

    // Stores both names and reads the header from pathName + "/" + fileName (the
    // file name alone for an empty path name).
    void setFilename(const std::string& fileName, const std::string& pathName);
    void load(Image& image);

private:
    std::string filename;
    std::string pathname;
    std::unique_ptr<ImageHeader> header;
};

#endif
