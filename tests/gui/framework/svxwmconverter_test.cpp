/*
 * Checks the mapping of points, lengths and rectangles between a world and a model pixel
 * rectangle, in both directions. Each test sets the two rectangles first, since the conversions
 * depend on both, and then compares results with hand-computed values. Points map first pixel to
 * first and last to last, so their factor comes from width minus one, while lengths use the widths
 * themselves. The last test compares printed text, taking the base class's own output as the
 * reference.
 */
#include <string>

#include <gtest/gtest.h>

#include <QtCore/QPoint>
#include <QtCore/QRect>

#include "gui/framework/svxwmconverter.h"
#include "tests/common/capture.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace svxwmconverter_test {

namespace {

// A QRect from its two corners, both included.
QRect corners(int left, int top, int right, int bottom) { return QRect(QPoint(left, top), QPoint(right, bottom)); }

SVXWMConverter converter(const QRect& world, const QRect& model)
{
    SVXWMConverter c;
    c.setWorld(world);
    c.setModel(model);
    return c;
}

} // namespace

TEST(SVXWMConverter, RectanglesAreTakenWithInclusiveCorners)
{
    SVXWMConverter c;
    c.setWorld(corners(0, 0, 511, 511));
    EXPECT_EQ(c.getWorldX(), 0u);
    EXPECT_EQ(c.getWorldY(), 0u);
    EXPECT_EQ(c.getWorldWidth(), 512u);
    EXPECT_EQ(c.getWorldHeight(), 512u);
    EXPECT_EQ(c.getWorld(), corners(0, 0, 511, 511));

    c.setModel(corners(10, 20, 109, 69));
    EXPECT_EQ(c.getModelX(), 10u);
    EXPECT_EQ(c.getModelY(), 20u);
    EXPECT_EQ(c.getModelWidth(), 100u);
    EXPECT_EQ(c.getModelHeight(), 50u);
    EXPECT_EQ(c.getModel(), corners(10, 20, 109, 69));

    // The base setters are still offered.
    c.setModel(1, 2, 3, 4);
    // The four-number setter takes x, y, width and height: the right edge is 1 + 3 - 1 = 3 and the
    // bottom 2 + 4 - 1 = 5.
    EXPECT_EQ(c.getModel(), corners(1, 2, 3, 5));
    // A default converter has an empty world: zero width at 0 puts the inclusive right edge at -1.
    EXPECT_EQ(SVXWMConverter().getWorld(), QRect(QPoint(0, 0), QPoint(-1, -1)));
}

TEST(SVXWMConverter, CornersMapOntoCorners)
{
    const struct {
        QRect world;
        QRect model;
    } cases[] = {
        {corners(0, 0, 511, 511), corners(0, 0, 255, 255)},
        {corners(0, 0, 511, 511), corners(10, 20, 265, 275)},
        {corners(5, 7, 104, 56), corners(0, 0, 999, 499)},
        {corners(3, 4, 1026, 771), corners(100, 50, 612, 433)},
    };
    for (const auto& k : cases) {
        const SVXWMConverter c = converter(k.world, k.model);
        // In the last case the far x is 100 + (1026 - 3) * 512 / 1023 = 612, exact with no
        // rounding.
        EXPECT_EQ(c.toModel(c.getWorld()), k.model);
        EXPECT_EQ(c.toWorld(c.getModel()), k.world);
        EXPECT_EQ(c.toModel(k.world.topLeft()), k.model.topLeft());
        EXPECT_EQ(c.toModel(k.world.bottomRight()), k.model.bottomRight());
        EXPECT_EQ(c.toWorld(k.model.bottomRight()), k.world.bottomRight());
    }
}

TEST(SVXWMConverter, PointsScaleBetweenFirstAndLastPixelsAndRound)
{
    // 11 world pixels onto 101 model pixels: a factor of 10.
    SVXWMConverter c = converter(corners(0, 0, 10, 10), corners(0, 0, 100, 100));
    EXPECT_EQ(c.toModel(QPoint(5, 3)), QPoint(50, 30));
    EXPECT_EQ(c.toWorld(QPoint(50, 34)), QPoint(5, 3));
    // 55 * 10 / 100 = 5.5 rounds up to 6, and 3.6 to 4; the 3.4 above went down to 3.
    EXPECT_EQ(c.toWorld(QPoint(55, 36)), QPoint(6, 4));

    // 3 pixels onto 4: 1 * 3 / 2 = 1.5 rounds up, 1 * 2 / 3 and 2 * 2 / 3 round to 1.
    c = converter(corners(0, 0, 2, 2), corners(0, 0, 3, 3));
    EXPECT_EQ(c.toModel(QPoint(1, 2)), QPoint(2, 3));
    EXPECT_EQ(c.toWorld(QPoint(1, 2)), QPoint(1, 1));

    // Lengths scale by the widths.
    c = converter(corners(0, 0, 511, 511), corners(0, 0, 255, 255));
    // 9 * 256 / 512 = 4.5 gives 4: a half is not rounded up here as it is for points.
    EXPECT_EQ(c.lengthToModel(9), 4);
    EXPECT_EQ(c.lengthToWorld(9), 18);
}

TEST(SVXWMConverter, ReversedRectanglesConvertCornerByCorner)
{
    const SVXWMConverter c = converter(corners(0, 0, 100, 100), corners(0, 0, 200, 200));
    // Left exceeds right and top exceeds bottom, so width and height are negative; the corners
    // must come back unswapped.
    const QRect reversed(QPoint(100, 50), QPoint(0, 10));
    const QRect converted = c.toModel(reversed);
    EXPECT_EQ(converted.topLeft(), QPoint(200, 100));
    EXPECT_EQ(converted.bottomRight(), QPoint(0, 20));
    const QRect back = c.toWorld(converted);
    EXPECT_EQ(back.topLeft(), QPoint(100, 50));
    EXPECT_EQ(back.bottomRight(), QPoint(0, 10));
}

TEST(SVXWMConverter, PrintsTitleRectanglesAndConvertedRectangles)
{
    const SVXWMConverter c = converter(corners(0, 0, 511, 511), corners(10, 20, 265, 275));
    // The base reference selects the base's print by static type. Were print virtual, this text
    // would already hold the converted lines and the comparisons below would fail.
    const std::string base = capturedStdout([&] { static_cast<const WMConverter&>(c).print(""); });
    const std::string converted = "converted world 10 20 256 256\nconverted model 0 0 512 512\n";

    EXPECT_EQ(capturedStdout([&] { c.print("Slice 3"); }), "Slice 3\n" + base + converted);
    // An empty title adds no line at all, not even a blank one.
    EXPECT_EQ(capturedStdout([&] { c.print(""); }), base + converted);
    // The base lines hold both rectangles.
    EXPECT_NE(base.find("512"), std::string::npos);
    EXPECT_NE(base.find("256"), std::string::npos);
    EXPECT_EQ(base.find("Slice"), std::string::npos);
}

}  // namespace svxwmconverter_test
