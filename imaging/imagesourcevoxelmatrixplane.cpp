/*
 * Describes one plane of a voxel-matrix file from the file's header; a name and a plane of at
 * least 0 must both be set before it counts as defined.
 */
#include "imaging/imagesourcevoxelmatrixplane.h"

#include "imaging/voxelmatrix.h"

ImageSourceVoxelMatrixPlane::ImageSourceVoxelMatrixPlane() : plane(-1)
{
    // The size getters index elements 0 and 1, so both must exist before a file is set.
    size.setZeros(2);
}

ImageSourceVoxelMatrixPlane::~ImageSourceVoxelMatrixPlane() = default;

ImageSourceVoxelMatrixPlane* ImageSourceVoxelMatrixPlane::clone() const
{
    return new ImageSourceVoxelMatrixPlane(*this);
}

void ImageSourceVoxelMatrixPlane::setVoxelMatrixFilename(const std::string& fileName)
{
    voxelMatrixFilename = fileName;
    VoxelMatrix<float> volume;
    volume.loadHeader(fileName);
    size = volume.getSize();
}
