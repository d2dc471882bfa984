#ifndef IMAGING_IMAGESOURCEFILE_H
#define IMAGING_IMAGESOURCEFILE_H

#include <memory>
#include <string>

#include "imaging/imagesource.h"

class ImageHeader;
class PixelCalibration;

// One image file, whose header is read when the name is set.
class ImageSourceFile : public ImageSource
{
public:
    ImageSourceFile();
    ImageSourceFile(const ImageSourceFile& s);
    ImageSourceFile& operator=(const ImageSourceFile& s);
    ~ImageSourceFile() override;

    ImageSourceFile* clone() const override;
    int getType() const override { return 0; }
    bool isDefined() const override { return !filename.empty(); }
    int getSize1() const override;
    int getSize2() const override;
    int getDepth() const override;
    const Colormap* getColormap() const override;

    const std::string& getFilename() const { return filename; }
    // The calibration read from the file (the default one before a name is set).
    const PixelCalibration& getPixelCalibration() const;
    // Stores the name and reads the header; on a failure the name stays with an
    // empty header and the reader's error passes on.
    void setFilename(const std::string& fileName);

private:
    std::string filename;
    std::unique_ptr<ImageHeader> header;
};

#endif
