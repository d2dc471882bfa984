#include <cmath>

#include <gtest/gtest.h>

#include "foundation/exception.h"
#include "imaging/pixelcalibration.h"
#include "imaging/voxelcalibration.h"
#include "tests/common/errors.h"
#include "tests/common/vectors.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace calibration_test {

TEST(PixelCalibration, DefaultsAndComputeTable)
{
    PixelCalibration fresh;
    EXPECT_EQ(fresh.getPixelWidth(), 1.0f);
    EXPECT_EQ(fresh.getPixelHeight(), 1.0f);
    EXPECT_EQ(fresh.getAspectRatio(), 1.0f);
    EXPECT_EQ(fresh.getLengthUnit().getScale(), 0);
    EXPECT_FALSE(fresh.compute());
    EXPECT_EQ(fresh, PixelCalibration());

    struct Row {
        float width, height, ratio;  // NaN: not set
        bool stored;
        float eWidth, eHeight, eRatio;
    };
    const float u = NAN;
    const Row rows[] = {
        {2, 3, u, true, 2, 3, 1.5f},      // two lengths give the ratio
        {u, u, 2, true, 1, 2, 2},         // a ratio alone scales the default width
        {0.5f, u, u, true, 0.5f, 0.5f, 1},  // one length gives square pixels
        {u, 0.25f, u, true, 0.25f, 0.25f, 1},
        {u, 4, 0.5f, true, 8, 4, 0.5f},   // height and ratio give the width
        {3, u, 2, true, 3, 6, 2},         // width and ratio give the height
        {1, 5, 7, false, 1, 5, 7},        // all three, even inconsistent: nothing
    };
    for (const Row& r : rows) {
        PixelCalibration c;
        if (!std::isnan(r.width)) c.setPixelWidth(r.width);
        if (!std::isnan(r.height)) c.setPixelHeight(r.height);
        if (!std::isnan(r.ratio)) c.setAspectRatio(r.ratio);
        EXPECT_EQ(c.compute(), r.stored);
        EXPECT_EQ(c.getPixelWidth(), r.eWidth);
        EXPECT_EQ(c.getPixelHeight(), r.eHeight);
        EXPECT_EQ(c.getAspectRatio(), r.eRatio);
        // Derived values stay undefined: a second compute derives the same.
        PixelCalibration again = c;
        again.compute();
        EXPECT_EQ(again, c);
    }
}

TEST(PixelCalibration, ClearSizeDiagonalAndEquality)
{
    PixelCalibration c;
    c.setPixelWidth(2);
    c.setPixelHeight(3);
    LengthUnit micro;
    micro.setScale(-6);
    c.setLengthUnit(micro);
    const Vector<float> size = c.getPixelSize();
    ASSERT_EQ(size.getSize(), 2);
    EXPECT_EQ(size[0], 3.0f);
    EXPECT_EQ(size[1], 2.0f);
    EXPECT_FLOAT_EQ(c.pixelDiagonal(), std::sqrt(13.0f));

    PixelCalibration other;
    other.setPixelWidth(2);
    other.setPixelHeight(3);
    EXPECT_TRUE(c == other);  // the unit takes no part
    other.setPixelWidth(std::nextafter(2.0f, 3.0f));
    EXPECT_TRUE(c != other);

    c.clear();
    EXPECT_EQ(c.getLengthUnit().getScale(), 0);
    EXPECT_EQ(c.getPixelWidth(), 1.0f);
    EXPECT_FALSE(c.compute());
}

TEST(VoxelCalibration, SizesUnitAndRefusedVectors)
{
    VoxelCalibration c;
    EXPECT_EQ(c.getVoxelHeight(), 1.0f);
    EXPECT_EQ(c.getVoxelWidth(), 1.0f);
    EXPECT_EQ(c.getVoxelDepth(), 1.0f);
    EXPECT_EQ(c.getLengthUnit().getScale(), 0);

    c.setVoxelSize(vectorOf<float>({0.5, 0.25, 2}));
    EXPECT_EQ(c.getVoxelHeight(), 0.5f);
    EXPECT_EQ(c.getVoxelWidth(), 0.25f);
    EXPECT_EQ(c.getVoxelDepth(), 2.0f);
    c.setVoxelSize(c.getVoxelSize());
    EXPECT_EQ(c.getVoxelWidth(), 0.25f);

    for (int n : {2, 4}) {
        Vector<float> wrong(static_cast<unsigned int>(n));
        wrong.fill(9);
        expectError<SizeError>([&] { c.setVoxelSize(wrong); },
                               "void VoxelCalibration::setVoxelSize(const Vector<float>&)",
                               "Size vector does not contain three values as expected");
        EXPECT_EQ(c.getVoxelHeight(), 0.5f);
    }

    VoxelCalibration copy = c;
    copy.setVoxelDepth(7);
    EXPECT_EQ(c.getVoxelDepth(), 2.0f);
}

}  // namespace calibration_test
