/*
 * Checks the Image class on small pictures whose every byte is known, together with
 * ColormapExpansion and ImageConversion, the two classes that turn indexed images into plain ones.
 * Most tests build an image with makeImage, whose function gets row, column and byte within the
 * pixel, then change it and read the result back through getPixels, the header and the colormap.
 * Failing calls go through expectError, which is given the error type, the method text and the
 * message, so rewording a message in the library breaks tests here. The tests share no state
 * except someCalibration, which builds a new value at each call.
 */
#include <gtest/gtest.h>

#include "foundation/exception.h"
#include "geometry/boundingbox.h"
#include "imaging/colormap.h"
#include "imaging/colormaperror.h"
#include "imaging/colormapexpansion.h"
#include "imaging/deptherror.h"
#include "imaging/image.h"
#include "imaging/imageconversion.h"
#include "imaging/pixelmatrix.h"
#include "tests/common/capture.h"
#include "tests/common/errors.h"
#include "tests/common/vectors.h"
#include "tests/imaging/images.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace image_test {

namespace {

// Differs from a default PixelCalibration, so a test can tell a calibration that was kept from one
// that was reset.
PixelCalibration someCalibration()
{
    PixelCalibration c;
    c.setPixelWidth(0.5f);
    c.setPixelHeight(0.25f);
    c.compute();
    return c;
}

TEST(Image, InitKeepsEverythingOnlyForTheSameSizeAndDepth)
{
    Image image = makeImage(3, 2, 8, [](int r, int c, int) { return r * 3 + c; });
    image.getHeader().setImageFormat(IMAGE_FORMAT_TIFF);
    image.getHeader().setPixelCalibration(someCalibration());
    image.setColormap(Colormap::flag());
    // Same width, height and depth as before: pixels, format, colormap and calibration must all
    // survive.
    image.init(3, 2, 8);
    EXPECT_EQ(image.getPixels()[1][2], 5);
    EXPECT_EQ(image.getHeader().getImageFormat(), IMAGE_FORMAT_TIFF);
    EXPECT_TRUE(image.isIndexed());
    EXPECT_TRUE(image.getHeader().getPixelCalibration() == someCalibration());
    // One more column is enough to drop the format and the colormap. The length is then 4 * 2 * 1
    // = 8 bytes.
    image.init(4, 2, 8);
    EXPECT_EQ(image.getHeader().getImageFormat(), IMAGE_FORMAT_NONE);
    EXPECT_FALSE(image.isIndexed());
    EXPECT_EQ(image.dataLength(), 8);
    // getSize gives rows first and columns second, the reverse of the width and height order taken
    // by init.
    EXPECT_EQ(image.getSize()[0], 2);
    EXPECT_EQ(image.getSize()[1], 4);
}

TEST(Image, BadDepthsAndSizesLeaveAnEmptyImage)
{
    Image image(2, 2, 8);
    // The image held valid 2 x 2 data before this call. The failed init must not keep it: the data
    // pointer becomes null and the depth 0.
    expectError<DepthError>([&] { image.init(2, 2, 12); }, "void Image::init(...)", "Invalid depth value");
    EXPECT_EQ(image.getData(), nullptr);
    EXPECT_EQ(image.getDepth(), 0);
    // The image now has depth 0, and copying it passes that depth to init, which refuses it like
    // any other invalid depth.
    expectError<DepthError>([&] { Image copy(image); }, "void Image::init(...)", "Invalid depth value");
    expectError<SizeError>([&] { image.init(-1, 2, 8); }, "void Image::init(...)", "Invalid image size");
    // 50000 * 50000 is 2,500,000,000 bytes, above the 2,147,483,647 that a 32-bit signed int can
    // hold, although each side alone is acceptable as an int.
    expectError<SizeError>([&] { image.init(50000, 50000, 8); }, "void Image::init(...)", "Invalid image size");
    EXPECT_EQ(image.getData(), nullptr);
}

TEST(Image, BoundingBoxSpansThePixels)
{
    // Corners (x, y): (0, 0) and (width - 1, height - 1).
    const BoundingBox<int> box = Image(5, 3, 8).boundingBox();
    ASSERT_TRUE(box.isValid());
    EXPECT_EQ(box.getVertex1()[0], 0);
    EXPECT_EQ(box.getVertex1()[1], 0);
    EXPECT_EQ(box.getVertex2()[0], 4);
    EXPECT_EQ(box.getVertex2()[1], 2);
    EXPECT_TRUE(box.contains(vectorOf<int>({4, 2})));
    // y = 3 equals the height, one past the last row, so it lies outside although x is in range.
    EXPECT_FALSE(box.contains(vectorOf<int>({2, 3})));
    // The width of the box is the difference of its corners, 4 - 0, and so one less than the 5
    // pixel columns.
    EXPECT_EQ(box.width(0), 4);
    // With no pixels the same rule, size minus 1, gives -1 for the second corner.
    const BoundingBox<int> none = Image().boundingBox();
    EXPECT_EQ(none.getVertex2()[0], -1);
    EXPECT_EQ(none.getVertex2()[1], -1);
}

TEST(Image, StorageLayout)
{
    struct Row
    {
        int depth, bpp;
    } rows[] = {{8, 1}, {16, 2}, {24, 3}, {32, 4}};
    for (const Row& row : rows) {
        Image image(5, 3, row.depth);
        EXPECT_EQ(image.bytesPerPixel(), row.bpp);
        EXPECT_EQ(image.bytesPerLine(), 5 * row.bpp);
        EXPECT_EQ(image.dataLength(), 15 * row.bpp);
        // Rows follow each other without padding. At depth 24, row 2 starts 2 * 5 * 3 = 30 bytes
        // after the data pointer.
        EXPECT_EQ(image.getPixels()[2], image.getData() + 2 * 5 * row.bpp);
    }
    EXPECT_EQ(Image().bytesPerPixel(), 0);
}

TEST(Image, CopiesTakePixelsAndColormapButNotFormatOrCalibration)
{
    Image image = makeImage(2, 2, 8, [](int r, int c, int) { return 10 * r + c; });
    image.getHeader().setImageFormat(IMAGE_FORMAT_TIFF);
    image.getHeader().setPixelCalibration(someCalibration());
    image.setColormap(Colormap::flag());
    Image copy(image);
    // The pixel at row 1, column 1 is 10 * 1 + 1 = 11. Format and calibration are back at their
    // defaults in the copy, while the colormap comes along.
    EXPECT_EQ(copy.getPixels()[1][1], 11);
    EXPECT_EQ(copy.getHeader().getImageFormat(), IMAGE_FORMAT_NONE);
    EXPECT_TRUE(copy.getHeader().getPixelCalibration() == PixelCalibration());
    ASSERT_TRUE(copy.isIndexed());
    EXPECT_TRUE(*copy.getColormap() == Colormap::flag());
    // The target starts with another size and depth, so assignment has to replace its storage and
    // not just overwrite bytes.
    Image target(7, 7, 24);
    target = image;
    EXPECT_EQ(target.getDepth(), 8);
    EXPECT_EQ(target.getPixels()[1][0], 10);
}

TEST(Image, HeaderColormapOnlyAtDepth8)
{
    Image image(2, 2, 16);
    // At depth 16 the call raises no error, but the header ends up without a colormap.
    image.setColormap(Colormap::flag());
    EXPECT_FALSE(image.getHeader().hasColormap());
    Image indexed = makeImage(2, 1, 8, [](int, int c, int) { return c; });
    indexed.setColormap(Colormap::flag());
    // Zero cells removes the colormap. The pixel values stay as they were, so former indices now
    // read as grey levels.
    indexed.setGrayscale(0);
    EXPECT_FALSE(indexed.isIndexed());
    EXPECT_EQ(indexed.getPixels()[0][1], 1);
    // Sixteen grey cells spread evenly over 0 to 255 lie 255 / 15 = 17 apart, hence 17 in cell 1.
    indexed.setGrayscale(16);
    ASSERT_TRUE(indexed.isIndexed());
    EXPECT_EQ(indexed.getColormap()->getRed()[1], 17);
}

TEST(Image, Paste)
{
    Image big(100, 100, 8);
    big.clear();
    Image small = makeImage(10, 10, 8, [](int r, int c, int) { return 1 + r + c; });
    // The tightest fit: 90 + 10 = 100 reaches the last row and column exactly. The far corner gets
    // 1 + 9 + 9 = 19, and row 89 just above the pasted area stays 0.
    big.paste(small, 90, 90);
    EXPECT_EQ(big.getPixels()[90][90], 1);
    EXPECT_EQ(big.getPixels()[99][99], 19);
    EXPECT_EQ(big.getPixels()[89][90], 0);
    const char* where = "void Image::paste(...)";
    // Each position is off by one in a single coordinate, so each of the four bounds is tested by
    // itself.
    for (auto xy : {std::pair{91, 90}, std::pair{90, 91}, std::pair{-1, 0}, std::pair{0, -1}})
        expectError<SizeError>([&] { big.paste(small, xy.first, xy.second); }, where, "Incompatible size and position");
    expectError<DepthError>([&] { big.paste(Image(2, 2, 24), 0, 0); }, where, "Incompatible image depths");

    // An indexed source may go into a target without a colormap. The raw index 7 is copied, not
    // the colour it stands for.
    Image indexed = makeImage(2, 2, 8, [](int, int, int) { return 7; });
    indexed.setColormap(Colormap::flag());
    big.paste(indexed, 0, 0);
    EXPECT_EQ(big.getPixels()[1][1], 7);
    Image indexedTarget(4, 4, 8);
    indexedTarget.setColormap(Colormap::flag());
    // The reverse is refused: the target has a colormap and the source has none.
    expectError<ColormapError>([&] { indexedTarget.paste(small.channel(CHANNEL_RED), 0, 0); }, where,
                               "Incompatible image colormaps");
    // Both images are indexed here, but a 256-cell grey map is not equal to the flag map, so
    // having a colormap on both sides is not enough.
    Image otherMap = indexed;
    otherMap.setGrayscale(256);
    expectError<ColormapError>([&] { indexedTarget.paste(otherMap, 0, 0); }, where, "Incompatible image colormaps");
    indexedTarget.paste(indexed, 2, 2);
    EXPECT_EQ(indexedTarget.getPixels()[3][3], 7);
}

TEST(Image, ColourContent)
{
    // The pixels are (200, 0, 0) and black. Red beside black counts as mixed colour for
    // colorContent, while isRedOnly accepts the black pixel.
    Image redBlack = makeImage(2, 1, 24, [](int, int c, int b) { return c == 0 && b == 0 ? 200 : 0; });
    EXPECT_EQ(redBlack.colorContent(), COLOR_CONTENT_COLOR);
    EXPECT_TRUE(redBlack.isRedOnly());
    // The fourth byte is 9 in each pixel and must not count: only the first three decide the
    // content.
    Image green = makeImage(3, 2, 32, [](int, int, int b) { return b == 1 ? 50 : b == 3 ? 9 : 0; });
    EXPECT_EQ(green.colorContent(), COLOR_CONTENT_GREEN);
    EXPECT_TRUE(green.isGreenOnly());
    EXPECT_FALSE(green.isGrayscale());
    Image grey = makeImage(2, 2, 24, [](int r, int, int) { return 30 * r; });
    EXPECT_EQ(grey.colorContent(), COLOR_CONTENT_GRAY);
    EXPECT_TRUE(grey.isGrayscale());
    EXPECT_EQ(Image(2, 2, 16).colorContent(), COLOR_CONTENT_GRAY);
    EXPECT_FALSE(Image(2, 2, 8).isRedOnly());
    // With a depth but no pixels there is nothing coloured to find, and the answer is gray.
    EXPECT_EQ(Image(0, 0, 24).colorContent(), COLOR_CONTENT_GRAY);
    EXPECT_EQ(Image().colorContent(), COLOR_CONTENT_GRAY);

    // Cell 0 is black and cell 1 is (0, 0, 90). The black cell does not turn the result into mixed
    // colour, unlike the black pixel of redBlack.
    Image indexed(1, 1, 8);
    Colormap blue(2);
    blue.getRed()[0] = blue.getGreen()[0] = 0;
    blue.getRed()[1] = blue.getGreen()[1] = 0;
    blue.getBlue()[0] = 0;
    blue.getBlue()[1] = 90;
    indexed.setColormap(blue);
    EXPECT_EQ(indexed.colorContent(), COLOR_CONTENT_BLUE);
    EXPECT_TRUE(indexed.isBlueOnly());

    // This overload judges the three values it is given, so an empty image will do. Three equal
    // values are gray, a single nonzero one names its channel, and other mixes such as (5, 1, 0)
    // are colour.
    const Image any;
    struct Row
    {
        int r, g, b;
        ImageColorContent content;
    } rows[] = {{5, 5, 5, COLOR_CONTENT_GRAY},  {5, 0, 0, COLOR_CONTENT_RED},   {5, 1, 0, COLOR_CONTENT_COLOR},
                {0, 0, 5, COLOR_CONTENT_BLUE},  {0, 5, 0, COLOR_CONTENT_GREEN}, {0, 5, 5, COLOR_CONTENT_COLOR},
                {0, 0, 0, COLOR_CONTENT_GRAY}};
    for (const Row& row : rows)
        EXPECT_EQ(any.colorContent(static_cast<unsigned char>(row.r), static_cast<unsigned char>(row.g),
                                   static_cast<unsigned char>(row.b)),
                  row.content);
}

TEST(Image, ConversionToEightBitGrey)
{
    // The largest sample, 1000, does not fit in a byte, so all samples are scaled by 255 / 1000.
    Image wide = makeImage(3, 1, 16, [](int, int c, int) { return c == 0 ? 1000 : c == 1 ? 500 : 0; });
    wide.getHeader().setPixelCalibration(someCalibration());
    wide.make8bitsGrayscale();
    ASSERT_EQ(wide.getDepth(), 8);
    EXPECT_EQ(wide.getPixels()[0][0], 255);
    EXPECT_EQ(wide.getPixels()[0][1], 128);  // 500 * 0.255 = 127.5 rounds up
    EXPECT_EQ(wide.getPixels()[0][2], 0);
    EXPECT_TRUE(wide.getHeader().getPixelCalibration() == PixelCalibration());
    // The largest sample, 200, already fits in a byte, so the values are kept and not stretched to
    // 255.
    Image narrow = makeImage(2, 1, 16, [](int, int c, int) { return c == 0 ? 200 : 17; });
    narrow.make8bitsGrayscale();
    EXPECT_EQ(narrow.getPixels()[0][0], 200);
    EXPECT_EQ(narrow.getPixels()[0][1], 17);
    // Grey is the plain mean of the first three bytes: (10 + 20 + 31) / 3 = 20.33, stored as 20.
    // Including the fourth byte, 255, would give 79.
    Image colour = makeImage(1, 1, 32, [](int, int, int b) { return b == 0 ? 10 : b == 1 ? 20 : b == 2 ? 31 : 255; });
    colour.make8bitsGrayscale();
    EXPECT_EQ(colour.getPixels()[0][0], 20);
    Image indexed = makeImage(1, 1, 8, [](int, int, int) { return 0; });
    Colormap c(1);
    c.getRed()[0] = 10;
    c.getGreen()[0] = 20;
    c.getBlue()[0] = 31;
    indexed.setColormap(c);
    // For an indexed image the colormap cells turn grey and the pixels keep their indices, so the
    // image stays indexed.
    indexed.make8bitsGrayscale();
    ASSERT_TRUE(indexed.isIndexed());
    EXPECT_EQ(indexed.getColormap()->getBlue()[0], 20);
    EXPECT_EQ(indexed.getPixels()[0][0], 0);
}

TEST(Image, ConversionsTo24And32Bits)
{
    Image indexed = makeImage(2, 1, 8, [](int, int c, int) { return c == 0 ? 2 : 200; });
    indexed.setColormap(Colormap::flag());
    indexed.make24bits();
    ASSERT_EQ(indexed.getDepth(), 24);
    EXPECT_FALSE(indexed.getHeader().hasColormap());
    const unsigned char* p = indexed.getPixels()[0];
    EXPECT_EQ(p[0], 255);
    EXPECT_EQ(p[1], 0);
    EXPECT_EQ(p[2], 0);
    // Index 200 is past the 16 cells: cell 0 (black) instead of past the table.
    EXPECT_EQ(p[3] + p[4] + p[5], 0);
    Image plain = makeImage(1, 1, 8, [](int, int, int) { return 77; });
    plain.make24bits();
    EXPECT_EQ(plain.getPixels()[0][2], 77);
    // The image is at depth 24 by now. Each pixel gains a fourth byte, which is set to 0.
    plain.make32bits();
    ASSERT_EQ(plain.getDepth(), 32);
    EXPECT_EQ(plain.getPixels()[0][1], 77);
    EXPECT_EQ(plain.getPixels()[0][3], 0);
    Image sixteen = makeImage(1, 1, 16, [](int, int, int) { return 4; });
    expectError<DepthError>([&] { sixteen.make24bits(); }, "void Image::make24bits()", "Cannot convert non-8 bits images");
    EXPECT_EQ(sixteen.getDepth(), 16);
    // make32bits leaves an 8-bit image as it is and raises no error, whereas make24bits throws for
    // a depth it cannot convert.
    Image eight(1, 1, 8);
    eight.make32bits();
    EXPECT_EQ(eight.getDepth(), 8);
}

TEST(Image, Channels)
{
    Image colour = makeImage(2, 2, 32, [](int r, int c, int b) { return 10 * b + r + c; });
    EXPECT_EQ(colour.channel(CHANNEL_GREEN).getPixels()[1][1], 12);
    EXPECT_EQ(colour.channel(CHANNEL_FOURTH).getPixels()[0][1], 31);
    Image plain = makeImage(2, 2, 8, [](int r, int c, int) { return 1 + r + c; });
    // Without a colormap a colour channel is the pixel value itself, 1 + 1 + 1 = 3 here, and the
    // fourth channel reads as 0.
    const Image green = plain.channel(CHANNEL_GREEN);
    EXPECT_EQ(green.getDepth(), 8);
    EXPECT_EQ(green.getPixels()[1][1], 3);
    EXPECT_EQ(plain.channel(CHANNEL_FOURTH).getPixels()[1][1], 0);
    Image indexed = plain;
    indexed.setColormap(Colormap::flag());
    const Image blue = indexed.channel(CHANNEL_BLUE);
    EXPECT_FALSE(blue.isIndexed());
    EXPECT_EQ(blue.getPixels()[0][0], 255);  // cell 1 is white
    EXPECT_EQ(blue.getPixels()[1][1], 255);  // cell 3 is (85, 0, 255)

    PixelMatrix<unsigned char> m(2, 2);
    m.fill(9);
    colour.setChannel(CHANNEL_BLUE, m);
    // Pixels take 4 bytes, so column 1 starts at byte 4 and its blue is byte 6. The green beside
    // it must keep 10 + 1 + 1 = 12.
    EXPECT_EQ(colour.getPixels()[1][1 * 4 + 2], 9);
    EXPECT_EQ(colour.getPixels()[1][1 * 4 + 1], 12);
    Image rgb(2, 2, 24);
    expectError<ValueError>([&] { rgb.setChannel(CHANNEL_FOURTH, m); }, "void Image::setChannel(...)",
                            "Invalid channel for this image depth");
    // The image has 3 rows of 2 columns and the matrix 2 rows of 3. Both hold 6 values, so
    // comparing the counts alone would let this through.
    Image tall(2, 3, 8);
    PixelMatrix<unsigned char> wrong(2, 3);
    expectError<SizeError>([&] { tall.setChannel(CHANNEL_RED, wrong); }, "void Image::setChannel(...)",
                           "This image and pixelMatrix have different sizes");
}

TEST(Image, Print)
{
    Image image = makeImage(2, 1, 8, [](int, int c, int) { return 5 + c; });
    // The second argument set to true hides the pixel values and leaves the header lines in place.
    EXPECT_EQ(capturedStdout([&] { image.print("Title", true); }),
              "Title\nRows:     1\nCols:     2\nDepth:    8\nColormap:  none\nSize:     2 octets\nFormat:   None\n"
              "Pixel width:  1\nPixel height: 1\nLength unit:  meter\nData: (not shown).\n");
    // At depth 8 the values are padded to four characters, while the 16-bit samples below are
    // separated by single spaces.
    const std::string shown = capturedStdout([&] { image.print("", false); });
    EXPECT_NE(shown.find("Length unit:  meter\n   5   6\n"), std::string::npos) << shown;
    Image wide = makeImage(2, 2, 16, [](int r, int c, int) { return 1000 * r + c; });
    const std::string samples = capturedStdout([&] { wide.print("", false); });
    EXPECT_NE(samples.find("meter\n\n0 1\n1000 1001\n"), std::string::npos) << samples;
    EXPECT_NE(capturedStdout([&] { Image().print("", false); }).find("[No data allocated yet.]\n"), std::string::npos);
    image.setColormap(Colormap::flag());
    EXPECT_NE(capturedStdout([&] { image.print("", false); }).find("Colormap: 16 cells\n"), std::string::npos);
}

TEST(ColormapExpansion, ExpandsIndexedImagesOnly)
{
    ColormapExpansion expansion;
    Image plain = makeImage(1, 1, 8, [](int, int, int) { return 1; });
    expansion.apply(plain);
    EXPECT_EQ(plain.getDepth(), 8);
    Image indexed = plain;
    indexed.setColormap(Colormap::flag());
    Image out;
    expansion.apply(out, indexed);
    ASSERT_EQ(out.getDepth(), 24);
    EXPECT_EQ(out.getPixels()[0][0], 255);
    expansion.apply(indexed);
    ASSERT_EQ(indexed.getDepth(), 24);
    EXPECT_FALSE(indexed.getHeader().hasColormap());

    Image greyIndexed = makeImage(2, 1, 8, [](int, int c, int) { return c; });
    Colormap greys(2);
    for (int i = 0; i < 2; ++i) greys.getRed()[i] = greys.getGreen()[i] = greys.getBlue()[i] = 90 * i;
    greyIndexed.setColormap(greys);
    // At target depth 8 an indexed image is expanded only if its colormap is grey, as one byte
    // cannot hold a colour. The flag image therefore stays indexed, and index 1 of the grey one
    // becomes its level, 90.
    expansion.setTargetDepth(8);
    Image colourIndexed = greyIndexed;
    colourIndexed.setColormap(Colormap::flag());
    expansion.apply(colourIndexed);
    EXPECT_TRUE(colourIndexed.isIndexed());
    expansion.apply(greyIndexed);
    EXPECT_FALSE(greyIndexed.isIndexed());
    EXPECT_EQ(greyIndexed.getPixels()[0][1], 90);

    expansion.setTargetDepth(32);
    Image four = makeImage(1, 1, 8, [](int, int, int) { return 2; });
    four.setColormap(Colormap::flag());
    expansion.apply(four);
    ASSERT_EQ(four.getDepth(), 32);
    EXPECT_EQ(four.getPixels()[0][0], 255);
    EXPECT_EQ(four.getPixels()[0][3], 0);
    // The setter takes the invalid depth without complaint. The error appears in apply, and the
    // image must still have its colormap afterwards.
    expansion.setTargetDepth(12);
    Image kept = makeImage(1, 1, 8, [](int, int, int) { return 2; });
    kept.setColormap(Colormap::flag());
    expectError<DepthError>([&] { expansion.apply(kept); }, "void Image::init(...)", "Invalid depth value");
    EXPECT_TRUE(kept.isIndexed());
}

TEST(ImageConversion, IndexedImagesToGrey)
{
    ImageConversion conversion;
    conversion.targetGrayscale = true;
    Image indexed = makeImage(1, 1, 8, [](int, int, int) { return 5; });
    Colormap c(6);
    for (int i = 0; i < 6; ++i) c.getRed()[i] = c.getGreen()[i] = c.getBlue()[i] = 0;
    c.getRed()[5] = 10;
    c.getGreen()[5] = 20;
    c.getBlue()[5] = 31;
    indexed.setColormap(c);
    // Copied before the conversion, which works in place, so that the second mode starts from the
    // same indexed image.
    Image keep = indexed;
    conversion.apply(indexed);
    EXPECT_FALSE(indexed.isIndexed());
    EXPECT_EQ(indexed.getPixels()[0][0], 20);

    // With both targets set the pixel keeps index 5, and cell 5 takes the mean of 10, 20 and 31,
    // which is 20.
    conversion.targetIndexed = true;
    conversion.apply(keep);
    ASSERT_TRUE(keep.isIndexed());
    EXPECT_EQ(keep.getPixels()[0][0], 5);
    EXPECT_EQ(keep.getColormap()->getRed()[5], 20);

    ImageConversion defaults;
    Image plain(1, 1, 8);
    plain.getPixels()[0][0] = 3;
    // Capturing has to start before apply, or the message would go to the real stderr. With no
    // target chosen, apply reports this and leaves the pixel at 3.
    testing::internal::CaptureStderr();
    defaults.apply(plain);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "RUSK Image Lib: Conversion not implemented\n");
    EXPECT_EQ(plain.getPixels()[0][0], 3);
}

}  // namespace

}  // namespace image_test
