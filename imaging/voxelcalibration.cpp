/*
 * Holds the physical voxel size and its length unit for a volume. A new calibration has size 1 on
 * all three axes, and setVoxelSize rejects vectors of another length, so indices 0 to 2 stay valid
 * for the accessors.
 */
#include "imaging/voxelcalibration.h"

#include "foundation/exception.h"

VoxelCalibration::VoxelCalibration() : voxelSize(3u)
{
    voxelSize.fill(1.0f);
}

VoxelCalibration::VoxelCalibration(const VoxelCalibration& c) : lengthUnit(c.lengthUnit), voxelSize(c.voxelSize)
{
}

VoxelCalibration& VoxelCalibration::operator=(const VoxelCalibration& c)
{
    lengthUnit = c.lengthUnit;
    voxelSize = c.voxelSize;
    return *this;
}

VoxelCalibration::~VoxelCalibration() = default;

void VoxelCalibration::setVoxelSize(const Vector<float>& size)
{
    if (size.getSize() != 3)
        raise<SizeError>("void VoxelCalibration::setVoxelSize(const Vector<float>&)",
                         "Size vector does not contain three values as expected");
    if (&size == &voxelSize) return;
    for (int i = 0; i < 3; ++i) voxelSize[i] = size[i];
}

// Takes over only the scale of the unit, whereas copying a calibration copies the whole
// LengthUnit.
void VoxelCalibration::setLengthUnit(const LengthUnit& unit)
{
    lengthUnit.setScale(unit.getScale());
}
