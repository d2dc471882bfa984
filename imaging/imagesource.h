#ifndef IMAGING_IMAGESOURCE_H
#define IMAGING_IMAGESOURCE_H

#include "linalg/vorlavector.h"

class Colormap;

// Where the picture of a slice comes from, with its size, depth and colormap
// known without reading a pixel. Type codes: 0 file, 1 file mosaic, 2 plane of a
// voxel-matrix file. Sources are values: copies copy everything they own.
class ImageSource
{
public:
    ImageSource() = default;
    ImageSource(const ImageSource&) = default;
    ImageSource& operator=(const ImageSource&) = default;
    virtual ~ImageSource();

    virtual ImageSource* clone() const = 0;
    virtual int getType() const = 0;
    virtual bool isDefined() const = 0;
    // Rows (height) and columns (width) of the picture.
    virtual int getSize1() const = 0;
    virtual int getSize2() const = 0;
    virtual int getDepth() const = 0;
    virtual const Colormap* getColormap() const = 0;

    // (getSize1(), getSize2()).
    Vector<int> getSize() const;
};

#endif
