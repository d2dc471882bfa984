#ifndef IMAGING_IMAGEREADER_H
#define IMAGING_IMAGEREADER_H

#include <string>

#include "foundation/progresssubject.h"

class Image;
class ImageHeader;
class ImageMosaic;
class ImageSource;
class ImageSourceFile;
class ImageSourceFileMosaic;
class ImageSourceVoxelMatrixPlane;
struct tiff;
typedef struct tiff TIFF;

// Reads TIFF and raw 512 x 512 ".img" files, their headers alone or whole, and
// the pictures of image sources and mosaics. Files are untrusted: anything they
// cannot serve raises FileReadError or FileFormatError with the file name. Pixel
// reading reports progress, polls the cancel flag before each TIFF scanline and
// ends with a finished (or canceled) notification.
class ImageReader : public virtual ProgressSubject
{
public:
    ImageReader();
    ~ImageReader() override;

    void read(ImageHeader& header, const std::string& fileName);
    void read(Image& image, const std::string& fileName);

    void read(Image& image, const ImageSource& source);
    void read(Image& image, const ImageSourceFile& source);
    void read(Image& image, const ImageSourceFileMosaic& source);
    void read(Image& image, const ImageSourceVoxelMatrixPlane& source);
    void read(Image& image, const ImageMosaic& mosaic);

private:
    void recognise(ImageHeader& header, const std::string& fileName);
    void readTiffHeader(ImageHeader& header, TIFF* tif);
    void readTiffCalibration(ImageHeader& header, TIFF* tif);
    void readTiffColormap(ImageHeader& header, TIFF* tif);
    void readTiffPixels(Image& image, TIFF* tif);
    bool readImgPixels(Image& image, const std::string& fileName);
};

#endif
