#ifndef IMAGING_IMAGEMOSAIC_H
#define IMAGING_IMAGEMOSAIC_H

#include <string>
#include <vector>

#include "linalg/vorlavector.h"

template <class T>
class BoundingBox;

class Colormap;
class Image;
class ImageMosaicItem;

// A stand-alone grid of image files laid edge to edge, under the rules of the
// file-mosaic image source: one depth and one colormap for all tiles, one height
// per grid row and one width per grid column.
class ImageMosaic
{
public:
    // Negative counts raise ValueError.
    ImageMosaic(int rows, int cols);
    ImageMosaic(const ImageMosaic& m);
    ImageMosaic& operator=(const ImageMosaic& m);
    ~ImageMosaic();

    void clear();
    // Positions outside the grid raise RangeError.
    void setItemFilename(int row, int col, const std::string& fileName, const std::string& pathName);
    std::string getItemFilename(int row, int col) const;
    std::string getItemPathname(int row, int col) const;
    bool isEmpty() const;
    int getRows() const { return heights.getSize(); }
    int getCols() const { return widths.getSize(); }
    int getHeight() const;
    int getWidth() const;
    // The picture's pixel box: (0, 0) to (width - 1, height - 1), as (x, y) corners.
    BoundingBox<int> boundingBox() const;
    Vector<int> rowHeights() const { return heights; }
    Vector<int> colWidths() const { return widths; }
    int getDepth() const;
    const Colormap* getColormap() const;
    std::string getImageDirName() const;

    void load(Image& image);

private:
    const ImageMosaicItem* firstItem() const;
    const ImageMosaicItem* item(int row, int col) const;

    std::vector<std::vector<ImageMosaicItem*>> items;
    Vector<int> heights;
    Vector<int> widths;
};

#endif
