#ifndef TESTS_IMAGING_VOXELTYPES_H
#define TESTS_IMAGING_VOXELTYPES_H

#include <gtest/gtest.h>

#include "imaging/voxelmatrix.h"

// The nine element types of voxel matrices.
using VoxelElementTypes =
    testing::Types<char, unsigned char, short, unsigned short, int, unsigned int, float, double, long double>;

// A volume whose element (i, j, k) is i + 2 j + 4 k, converted to T.
template <class T>
VoxelMatrix<T> rampVolume(int s1, int s2, int s3)
{
    VoxelMatrix<T> v(s1, s2, s3);
    for (int k = 0; k < s3; ++k)
        for (int i = 0; i < s1; ++i)
            for (int j = 0; j < s2; ++j) v(i, j, k) = static_cast<T>(i + 2 * j + 4 * k);
    return v;
}

inline VoxelCalibration calibration(float h, float w, float d, int scale)
{
    VoxelCalibration c;
    c.setVoxelHeight(h);
    c.setVoxelWidth(w);
    c.setVoxelDepth(d);
    LengthUnit u;
    u.setScale(scale);
    c.setLengthUnit(u);
    return c;
}

#endif
