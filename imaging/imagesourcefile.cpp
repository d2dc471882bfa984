/*
 * Pairs a file name with that file's header, which setFilename reads through ImageReader, so the
 * getters answer from memory without reopening the file. With no header they give 0, null or a
 * default calibration.
 */
#include "imaging/imagesourcefile.h"

#include "foundation/exception.h"
#include "imaging/imageheader.h"
#include "imaging/imagereader.h"

ImageSourceFile::ImageSourceFile() = default;

ImageSourceFile::ImageSourceFile(const ImageSourceFile& s) : ImageSource(s), filename(s.filename)
{
    // The header is duplicated, not shared; a source with an empty name passes on no header.
    if (!filename.empty() && s.header) header = std::make_unique<ImageHeader>(*s.header);
}

ImageSourceFile& ImageSourceFile::operator=(const ImageSourceFile& s)
{
    if (this == &s) return *this;
    filename = s.filename;
    if (!filename.empty() && s.header)
        header = std::make_unique<ImageHeader>(*s.header);
    else
        header.reset();
    return *this;
}

ImageSourceFile::~ImageSourceFile() = default;

ImageSourceFile* ImageSourceFile::clone() const
{
    return new ImageSourceFile(*this);
}

int ImageSourceFile::getSize1() const
{
    return header ? header->getHeight() : 0;
}

int ImageSourceFile::getSize2() const
{
    return header ? header->getWidth() : 0;
}

int ImageSourceFile::getDepth() const
{
    return header ? header->getDepth() : 0;
}

const Colormap* ImageSourceFile::getColormap() const
{
    return header ? header->getColormap() : nullptr;
}

const PixelCalibration& ImageSourceFile::getPixelCalibration() const
{
    // Static because a reference to it is returned and must outlive the call.
    static const PixelCalibration none;
    return header ? header->getPixelCalibration() : none;
}

void ImageSourceFile::setFilename(const std::string& fileName)
{
    // Replaced before reading, so a failed read cannot leave the previous file's values beside the
    // new name, which stays set.
    header = std::make_unique<ImageHeader>();
    filename = fileName;
    try {
        ImageReader reader;
        reader.read(*header, fileName);
    } catch (Exception& e) {
        // The reader left the header with sizes and depth 0 and no colormap.
        e.addWhere("void ImageSourceFile::setFilename(const string&)");
        throw;
    }
}
