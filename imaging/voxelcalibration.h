#ifndef IMAGING_VOXELCALIBRATION_H
#define IMAGING_VOXELCALIBRATION_H

#include "foundation/lengthunit.h"
#include "linalg/vorlavector.h"

// Physical size of one voxel of a volume: height (across rows), width (across
// columns) and depth (across slices), in the index order of a voxel matrix.
class VoxelCalibration
{
public:
    VoxelCalibration();
    VoxelCalibration(const VoxelCalibration& c);
    VoxelCalibration& operator=(const VoxelCalibration& c);
    ~VoxelCalibration();

    // Takes the three sizes (height, width, depth); SizeError for any other length.
    void setVoxelSize(const Vector<float>& size);
    const Vector<float>& getVoxelSize() const { return voxelSize; }

    void setVoxelHeight(float height) { voxelSize[0] = height; }
    void setVoxelWidth(float width) { voxelSize[1] = width; }
    void setVoxelDepth(float depth) { voxelSize[2] = depth; }
    float getVoxelHeight() const { return voxelSize[0]; }
    float getVoxelWidth() const { return voxelSize[1]; }
    float getVoxelDepth() const { return voxelSize[2]; }

    void setLengthUnit(const LengthUnit& unit);
    const LengthUnit& getLengthUnit() const { return lengthUnit; }

private:
    LengthUnit lengthUnit;
    Vector<float> voxelSize;
};

#endif
