#ifndef IMAGING_IMAGE_H
#define IMAGING_IMAGE_H

#include <string>

#include "imaging/imageheader.h"
#include "imaging/imagetypes.h"
#include "linalg/vorlavector.h"

template <class T>
class BoundingBox;

class Colormap;
template <class T>
class PixelMatrix;

// Raster image of depth 8 (grey levels or colormap indices), 16 (native-order
// unsigned samples), 24 (red, green, blue) or 32 (red, green, blue, fourth byte):
// a header and one block of pixel bytes, rows one after another without gaps,
// with a table of row starts.
class Image
{
public:
    Image();
    Image(int width, int height, int depth);
    // Reads directory + fileName (joined without a separator).
    Image(const std::string& fileName, const std::string& directory);
    // Size, depth, pixels and (indexed source) colormap; format and calibration
    // are not taken. An image without pixels cannot be copied (DepthError).
    Image(const Image& source);
    Image& operator=(const Image& source);
    virtual ~Image();

    // Keeps everything when the image already holds data of these sizes and depth;
    // otherwise releases, clears the header and allocates unset pixels. Depths other
    // than 8, 16, 24 and 32 raise DepthError, sizes that the image cannot hold
    // (holds) raise SizeError; the image is then empty.
    void init(int width, int height, int depth);
    // Whether an image of these sizes and depth can be allocated: sizes not
    // negative, and its pixels and row pointers together within an int count of bytes.
    static bool holds(long long width, long long height, int depth);
    void allocatePixels();
    // Every pixel byte to 0.
    void clear();
    void reset();
    void destroy();

    ImageHeader& getHeader() { return header; }
    const ImageHeader& getHeader() const { return header; }
    int getWidth() const { return header.getWidth(); }
    int getHeight() const { return header.getHeight(); }
    int getDepth() const { return header.getDepth(); }
    unsigned char* getData() { return data; }
    const unsigned char* getData() const { return data; }
    unsigned char** getPixels() { return pixels; }
    unsigned char* const* getPixels() const { return pixels; }

    int bytesPerPixel() const;
    int bytesPerLine() const;
    int dataLength() const;
    // (height, width).
    Vector<int> getSize() const;
    // The pixel box: (0, 0) to (width - 1, height - 1), as (x, y) corners.
    BoundingBox<int> boundingBox() const;

    // Assigns the header when it differs; the pixel storage is not touched.
    void setHeader(const ImageHeader& h);
    bool isIndexed() const { return header.getDepth() == 8 && header.hasColormap(); }
    void setColormap(const Colormap& c) { header.setColormap(c); }
    Colormap* getColormap() { return header.getColormap(); }
    const Colormap* getColormap() const { return header.getColormap(); }
    void swap(Image& image);

    // Copies the image with its top-left pixel at column x, row y.
    void paste(const Image& image, int x, int y);

    ImageColorContent colorContent() const;
    ImageColorContent colorContent(unsigned char r, unsigned char g, unsigned char b) const;
    bool isGrayscale() const;
    bool isRedOnly() const;
    bool isGreenOnly() const;
    bool isBlueOnly() const;

    // Depth 8 only: n <= 0 removes the colormap, n > 0 sets a grey ramp of n cells.
    void setGrayscale(int n);
    void make8bitsGrayscale();
    void make24bits();
    void make32bits();
    // A new plain 8-bit image of one channel.
    Image channel(ImageChannel c) const;
    void setChannel(ImageChannel c, const PixelMatrix<unsigned char>& matrix);

    void print(const std::string& title, bool hideData) const;

    void readFile(const std::string& fileName, const std::string& directory);
    // directory + "/" + fileName, or fileName alone for an empty directory.
    void writeFile(const std::string& fileName, const std::string& directory, bool overwrite) const;

private:
    ImageHeader header;
    unsigned char* data;
    unsigned char** pixels;
};

#endif
