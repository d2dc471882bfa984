#ifndef IMAGING_IMAGESOURCEVOXELMATRIXPLANE_H
#define IMAGING_IMAGESOURCEVOXELMATRIXPLANE_H

#include <string>

#include "imaging/imagesource.h"

// One plane of a float voxel-matrix file, read as an 8-bit image.
class ImageSourceVoxelMatrixPlane : public ImageSource
{
public:
    ImageSourceVoxelMatrixPlane();
    ImageSourceVoxelMatrixPlane(const ImageSourceVoxelMatrixPlane&) = default;
    ImageSourceVoxelMatrixPlane& operator=(const ImageSourceVoxelMatrixPlane&) = default;
    ~ImageSourceVoxelMatrixPlane() override;

    ImageSourceVoxelMatrixPlane* clone() const override;
    int getType() const override { return 2; }
    bool isDefined() const override { return !voxelMatrixFilename.empty() && plane >= 0; }
    int getSize1() const override { return size[0]; }
    int getSize2() const override { return size[1]; }
    // The depth of the picture as read: 8.
    int getDepth() const override { return 8; }
    const Colormap* getColormap() const override { return nullptr; }

    // Stores the name, then reads the file's header for the sizes (the reader's
    // error passes on, the sizes then stay as they were).
    void setVoxelMatrixFilename(const std::string& fileName);
    const std::string& getVoxelMatrixFilename() const { return voxelMatrixFilename; }
    void setPlane(int p) { plane = p; }
    int getPlane() const { return plane; }

private:
    std::string voxelMatrixFilename;
    // The file's rows, columns and slices once a file is set; (0, 0) before.
    Vector<int> size;
    int plane;
};

#endif
