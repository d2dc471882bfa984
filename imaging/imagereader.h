#ifndef IMAGING_IMAGEREADER_H
#define IMAGING_IMAGEREADER_H

#include <memory>
#include <string>
#include <vector>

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

    // With halving on, a read of a plain 8- or 16-bit TIFF file (one without colormap)
    // also makes the image's halvings, as ResizeXForm::halve repeated while both sides
    // of the last exceed 63 pixels, each row from the two rows above it as soon as they
    // are read. takeHalvings() hands them over, largest first: none after a read that
    // was cancelled or failed, nor after any other read.
    void setHalving(bool on) { halving_ = on; }
    bool isHalving() const { return halving_; }
    std::vector<std::unique_ptr<Image>> takeHalvings();

private:
    void readFile(Image& image, const std::string& fileName, bool halve);
    void recognise(ImageHeader& header, const std::string& fileName);
    void readTiffHeader(ImageHeader& header, TIFF* tif);
    void readTiffCalibration(ImageHeader& header, TIFF* tif);
    void readTiffColormap(ImageHeader& header, TIFF* tif);
    // With halvings, the image's halvings once every row is read.
    void readTiffPixels(Image& image, TIFF* tif, std::vector<std::unique_ptr<Image>>* halvings = nullptr);
    bool readImgPixels(Image& image, const std::string& fileName);

    bool halving_ = false;
    std::vector<std::unique_ptr<Image>> halvings_;
};

#endif
