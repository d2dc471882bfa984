/*
 * Checks colour tables cell by cell: sizing, grey ramps and conversion, kind tests, equality, the
 * two built-in palettes and printing. Small tables are written as lists of red, green, blue
 * triples, which cells turns into a Colormap and expectCells compares against a result. Both work
 * through the three separate channel arrays, so a table must have its size before a channel is
 * written. Expected values are literal numbers, worked out apart from the code under test.
 */
#include <array>
#include <initializer_list>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/exception.h"
#include "imaging/colormap.h"
#include "tests/common/capture.h"
#include "tests/common/errors.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace colormap_test {

namespace {

// The size is fixed by the constructor before the channel arrays are filled, one array per colour.
// Values are narrowed to a byte, so the triples should stay within 0 to 255; 256 would become 0.
Colormap cells(std::initializer_list<std::array<int, 3>> list)
{
    Colormap c(static_cast<int>(list.size()));
    int i = 0;
    for (const auto& cell : list) {
        c.getRed()[i] = static_cast<unsigned char>(cell[0]);
        c.getGreen()[i] = static_cast<unsigned char>(cell[1]);
        c.getBlue()[i] = static_cast<unsigned char>(cell[2]);
        ++i;
    }
    return c;
}

void expectCells(const Colormap& c, const std::vector<std::array<int, 3>>& expected)
{
    // A size mismatch ends this helper before the loop could index past the expected list. It ends
    // only the helper: the calling test goes on with its next line.
    ASSERT_EQ(c.getSize(), static_cast<int>(expected.size()));
    for (int i = 0; i < c.getSize(); ++i) {
        EXPECT_EQ(c.getRed()[i], expected[i][0]) << "cell " << i;
        EXPECT_EQ(c.getGreen()[i], expected[i][1]) << "cell " << i;
        EXPECT_EQ(c.getBlue()[i], expected[i][2]) << "cell " << i;
    }
}

TEST(Colormap, EmptyColormapsPassEveryTestAndAreEqual)
{
    Colormap a;
    Colormap b(0);
    EXPECT_EQ(a.getSize(), 0);
    // With no cells there is no counterexample, so even tests that exclude each other, such as red
    // only and blue only, hold at once.
    EXPECT_TRUE(a.isIdentity() && a.isGrayscale() && a.isRedOnly() && a.isGreenOnly() && a.isBlueOnly());
    EXPECT_TRUE(a == b);
    // A negative size is taken as zero and raises no error.
    EXPECT_EQ(Colormap(-3).getSize(), 0);
}

TEST(Colormap, SetSizeKeepsCellsOnlyForTheSameSize)
{
    Colormap c = cells({{1, 2, 3}, {4, 5, 6}});
    c.setSize(2);
    expectCells(c, {{1, 2, 3}, {4, 5, 6}});
    // After a change of size only the size is checked, since the old cells can't be relied on.
    c.setSize(5);
    EXPECT_EQ(c.getSize(), 5);
    c.clear();
    EXPECT_EQ(c.getSize(), 0);
}

TEST(Colormap, GreyRamps)
{
    Colormap c256(256);
    c256.makeGrayscale();
    EXPECT_TRUE(c256.isIdentity());
    Colormap c16(16);
    c16.makeGrayscale();
    // Sixteen cells span 0 to 255 in steps of 255 / 15 = 17, so cell 1 holds 17 rather than 1 and
    // the ramp is grey without being the identity.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(c16.getRed()[i], 17 * i);
    EXPECT_FALSE(c16.isIdentity());
    EXPECT_TRUE(c16.isGrayscale());
    // A single cell has no second end to ramp to; dividing by size - 1 would divide by zero here,
    // and black is expected.
    Colormap c1(1);
    c1.makeGrayscale();
    expectCells(c1, {{0, 0, 0}});
    // More cells than byte values: the ramp has to repeat some greys, so it can't be the identity.
    Colormap c300(300);
    c300.makeGrayscale();
    EXPECT_TRUE(c300.isGrayscale());
    EXPECT_FALSE(c300.isIdentity());
}

TEST(Colormap, GreyConversionAndKindTests)
{
    // The mean is (10 + 20 + 31) / 3 = 20.33, stored as 20 in all three channels.
    Colormap c = cells({{10, 20, 31}, {0, 0, 0}});
    c.convertToGrayscale();
    expectCells(c, {{20, 20, 20}, {0, 0, 0}});
    EXPECT_TRUE(cells({{9, 0, 0}, {0, 0, 0}}).isRedOnly());
    EXPECT_FALSE(cells({{9, 0, 0}, {0, 1, 0}}).isRedOnly());
    EXPECT_TRUE(cells({{0, 9, 0}}).isGreenOnly());
    EXPECT_TRUE(cells({{0, 0, 9}}).isBlueOnly());
    EXPECT_FALSE(cells({{0, 0, 9}}).isGreenOnly());
}

TEST(Colormap, EqualityNeedsEqualSizesAndCells)
{
    Colormap a = cells({{1, 2, 3}});
    Colormap b = cells({{1, 2, 3}, {0, 0, 0}});
    b.setSize(2);
    EXPECT_TRUE(a != cells({{1, 2, 4}}));
    EXPECT_TRUE(a == cells({{1, 2, 3}}));
    Colormap c = a;
    // The tables now differ in size, one cell against two, so they are unequal whatever cell 0
    // holds after the resize.
    c.setSize(2);
    c.getRed()[1] = c.getGreen()[1] = c.getBlue()[1] = 0;
    EXPECT_TRUE(a != c);
    Colormap d;
    d = a;
    EXPECT_TRUE(d == a);
}

TEST(Colormap, FlagTable)
{
    expectCells(Colormap::flag(), {{0, 0, 0},
                                   {255, 255, 255},
                                   {255, 0, 0},
                                   {85, 0, 255},
                                   {0, 170, 0},
                                   {255, 170, 0},
                                   {170, 255, 127},
                                   {170, 170, 0},
                                   {0, 170, 255},
                                   {255, 170, 255},
                                   {170, 0, 255},
                                   {170, 170, 255},
                                   {255, 255, 0},
                                   {170, 85, 0},
                                   {0, 255, 255},
                                   {255, 0, 255}});
}

TEST(Colormap, ColdToHotScales)
{
    // Each quarter of the table moves one channel: green rises in cells 0 to 3, blue falls in 4 to
    // 7, red rises in 8 to 11 and green falls in 12 to 15.
    expectCells(Colormap::cold2Hot(16), {{0, 0, 255},
                                         {0, 0, 255},
                                         {0, 127, 255},
                                         {0, 202, 255},
                                         {0, 255, 255},
                                         {0, 255, 202},
                                         {0, 255, 127},
                                         {0, 255, 0},
                                         {109, 255, 0},
                                         {174, 255, 0},
                                         {219, 255, 0},
                                         {254, 255, 0},
                                         {255, 219, 0},
                                         {255, 174, 0},
                                         {255, 109, 0},
                                         {255, 0, 0}});
    // With one cell per quarter only the last colour of each is left. Zero counts as a multiple of
    // 4 and gives an empty table, while 6 leaves a remainder of 2 and raises the error.
    expectCells(Colormap::cold2Hot(4), {{0, 0, 255}, {0, 255, 0}, {255, 255, 0}, {255, 0, 0}});
    EXPECT_EQ(Colormap::cold2Hot(0).getSize(), 0);
    expectError<SizeError>([] { Colormap::cold2Hot(6); }, "Colormap Colormap::cold2Hot(const unsigned int)",
                           "Colormap dimension is not a multiple of 4");
}

TEST(Colormap, PrintsOneLinePerCell)
{
    const Colormap c = cells({{1, 2, 3}, {40, 50, 60}});
    EXPECT_EQ(capturedStdout([&] { c.print("Map"); }), "Map\n0 = 1 2 3\n1 = 40 50 60\n");
    // An empty title prints no line at all, not a blank one.
    EXPECT_EQ(capturedStdout([&] { c.print(""); }), "0 = 1 2 3\n1 = 40 50 60\n");
}

}  // namespace

}  // namespace colormap_test
