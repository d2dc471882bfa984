#ifndef IMAGING_IMAGEWRITER_H
#define IMAGING_IMAGEWRITER_H

#include <string>

class Image;
class ImageHeader;
struct tiff;
typedef struct tiff TIFF;

// Writes images as uncompressed TIFF files: 8 bits per sample (palette, grey, RGB
// or four samples), or one 16-bit sample. An existing file is replaced only once
// the new one is complete.
class ImageWriter
{
public:
    ImageWriter();
    ~ImageWriter();

    void write(const Image& image, const std::string& fileName, bool overwrite);

private:
    void writeTIFF(const Image& image, TIFF* tif);
    void writeTIFFHeader(const ImageHeader& header, TIFF* tif);
    void writeTIFFPixels(const Image& image, TIFF* tif);
    void writeTIFFColormap(const ImageHeader& header, TIFF* tif);
};

#endif
