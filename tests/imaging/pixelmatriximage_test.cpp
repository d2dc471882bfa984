/*
 * Checks the conversions between images and pixel matrices in both directions, for many element
 * types. Samples read from an image are reduced as a cast to the element type would do. On the way
 * back to 8-bit samples there are three forms: a plain conversion that keeps the low byte, a
 * mapping of the matrix's own range, and a mapping of a given window with clamping. The tests also
 * fix which parts of an image's header survive, and that saving refuses an existing file.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "foundation/exception.h"
#include "imaging/image.h"
#include "imaging/imagereader.h"
#include "imaging/pixelmatrix.h"
#include "tests/common/errors.h"
#include "tests/common/tempdir.h"
#include "tests/imaging/images.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace pixelmatriximage_test {

namespace {

template <class T>
class PixelMatrixImageTyped : public testing::Test
{
};
using ElementTypes =
    testing::Types<bool, char, unsigned char, short, unsigned short, int, unsigned int, float, double, long double>;
TYPED_TEST_SUITE(PixelMatrixImageTyped, ElementTypes);

TYPED_TEST(PixelMatrixImageTyped, SamplesBecomeElementsAndBackToBytes)
{
    using T = TypeParam;
    // The image is 3 wide and 2 high, so the matrix has 2 rows and 3 columns and the samples run
    // from 0 to 5 row by row.
    Image image = makeImage(3, 2, 8, [](int r, int c, int) { return r * 3 + c; });
    PixelCalibration cal;
    cal.setPixelWidth(2.0f);
    cal.compute();
    image.getHeader().setPixelCalibration(cal);
    const PixelMatrix<T> m(image);
    ASSERT_EQ(m.getSize1(), 2);
    ASSERT_EQ(m.getSize2(), 3);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_EQ(m[i][j], static_cast<T>(i * 3 + j));
    EXPECT_TRUE(m.getPixelCalibration() == cal);
    Image back;
    m.convertToImage(back);
    ASSERT_EQ(back.getDepth(), 8);
    EXPECT_EQ(back.getWidth(), 3);
    // The last sample is 5. As bool it became true, so it returns as 1.
    EXPECT_EQ(back.getPixels()[1][2], (std::is_same_v<T, bool> ? 1 : 5));
    // The matrix has the calibration of its source, but the plain conversion does not pass it on
    // to a new image.
    EXPECT_TRUE(back.getHeader().getPixelCalibration() == PixelCalibration());

    // 16-bit samples: the element type's own reduction.
    Image wide = makeImage(1, 1, 16, [](int, int, int) { return 40000; });
    const PixelMatrix<T> w(wide);
    EXPECT_EQ(w[0][0], static_cast<T>(40000));

    // Colour channels and indexed images.
    Image colour = makeImage(2, 1, 32, [](int, int c, int b) { return 10 * b + c; });
    PixelMatrix<T> green;
    green.convertFromImage(colour, CHANNEL_GREEN);
    EXPECT_EQ(green[0][1], static_cast<T>(11));
    green.convertFromImage(colour, CHANNEL_FOURTH);
    EXPECT_EQ(green[0][1], static_cast<T>(31));
    // The samples are the indices 2 and 3. Asking for a channel looks them up in the colormap,
    // while a conversion without a channel returns the index itself, as the 3 below shows.
    Image indexed = makeImage(2, 1, 8, [](int, int c, int) { return 2 + c; });
    indexed.setColormap(Colormap::flag());
    PixelMatrix<T> g;
    g.convertFromImage(indexed, CHANNEL_GREEN);
    EXPECT_EQ(g[0][0], static_cast<T>(0));
    EXPECT_EQ(g[0][1], static_cast<T>(0));
    g.convertFromImage(indexed, CHANNEL_BLUE);
    EXPECT_EQ(g[0][1], static_cast<T>(255));
    g.convertFromImage(indexed);
    EXPECT_EQ(g[0][1], static_cast<T>(3));
    PixelMatrix<T> blue;
    // For a grey image without a colormap the channel makes no difference.
    blue.convertFromImage(image, CHANNEL_BLUE);
    EXPECT_EQ(blue, PixelMatrix<T>(image));
}

TEST(PixelMatrixImage, SixteenBitSamplesPerType)
{
    Image wide = makeImage(1, 1, 16, [](int, int, int) { return 40000; });
    EXPECT_EQ(PixelMatrix<int>(wide)[0][0], 40000);
    // 40000 - 65536 = -25536 in a short, and 40000 modulo 256 is 64 in a byte. For bool any
    // non-zero sample is true.
    EXPECT_EQ(PixelMatrix<short>(wide)[0][0], -25536);
    EXPECT_EQ(PixelMatrix<unsigned char>(wide)[0][0], 64);
    EXPECT_EQ(PixelMatrix<bool>(wide)[0][0], true);
    Image low = makeImage(1, 1, 16, [](int, int, int) { return 300; });
    EXPECT_EQ(PixelMatrix<unsigned char>(low)[0][0], 44);
    Image byte = makeImage(1, 1, 8, [](int, int, int) { return 200; });
    EXPECT_EQ(PixelMatrix<char>(byte)[0][0], -56);
}

TEST(PixelMatrixImage, PlainConversionKeepsTheLowBits)
{
    PixelMatrix<float> m(1, 6);
    // The fraction is cut off first, then the low byte is kept: 1.9 gives 1, -1 gives 255, 256
    // gives 0 and 300.5 gives 300 - 256 = 44.
    const float values[] = {0.0f, 1.9f, -1.0f, 255.0f, 256.0f, 300.5f};
    const int bytes[] = {0, 1, 255, 255, 0, 44};
    for (int j = 0; j < 6; ++j) m[0][j] = values[j];
    Image image;
    m.convertToImage(image);
    for (int j = 0; j < 6; ++j) EXPECT_EQ(image.getPixels()[0][j], bytes[j]) << values[j];
    // NaN has no integer value, so the expected sample 0 is a fixed choice of the conversion.
    m[0][0] = std::numeric_limits<float>::quiet_NaN();
    m.convertToImage(image);
    EXPECT_EQ(image.getPixels()[0][0], 0);
}

TEST(PixelMatrixImage, RangeAndWindowMappings)
{
    PixelMatrix<float> f(1, 3);
    f[0][0] = 10;
    f[0][1] = 20;
    f[0][2] = 30;
    Image image;
    // The smallest element goes to 0 and the largest to 255. The middle one lands on 127.5, which
    // is cut to 127.
    f.convertToImage(image, 0, 255);
    EXPECT_EQ(image.getPixels()[0][0], 0);
    EXPECT_EQ(image.getPixels()[0][1], 127);
    EXPECT_EQ(image.getPixels()[0][2], 255);
    PixelMatrix<int> i(1, 3);
    i[0][0] = 0;
    i[0][1] = 5;
    i[0][2] = 10;
    // For int elements the scale is a whole number: 255 / 10 is cut to 25, so 5 gives 125 and the
    // maximum reaches only 250.
    i.convertToImage(image, 0, 255);
    EXPECT_EQ(image.getPixels()[0][1], 125);
    EXPECT_EQ(image.getPixels()[0][2], 250);
    // With a range of 1000 the whole-number scale 255 / 1000 is 0, so even the maximum maps to the
    // lower bound.
    i[0][2] = 1000;
    i.convertToImage(image, 0, 255);
    EXPECT_EQ(image.getPixels()[0][2], 0);
    PixelMatrix<int> constant(2, 2);
    // A constant matrix has a range of zero; its elements go to the lower bound, here 3.
    constant.fill(7);
    constant.convertToImage(image, 3, 255);
    EXPECT_EQ(image.getPixels()[1][1], 3);
    PixelMatrix<bool> flags(1, 2);
    flags[0][0] = false;
    flags[0][1] = true;
    // For bool the result is 10 + 1 = 11 for true, not the upper bound 20.
    flags.convertToImage(image, 10, 20);
    EXPECT_EQ(image.getPixels()[0][0], 10);
    EXPECT_EQ(image.getPixels()[0][1], 11);
    Image untouched(1, 1, 24);
    // The range of an empty matrix raises the error before the image is touched, so its depth
    // remains 24.
    expectError<SizeError>([&] { PixelMatrix<float>().convertToImage(untouched, 0, 255); },
                           "Vector<T> Matrix<T>::range() const", "This matrix is empty.");
    EXPECT_EQ(untouched.getDepth(), 24);

    PixelMatrix<float> w(1, 6);
    // The window from 100 to 200 is stretched over 0 to 255 and values beyond it are clamped: 150
    // gives 127.5, cut to 127. NaN goes to the lower bound.
    const float values[] = {50, 100, 150, 200, 250, std::numeric_limits<float>::quiet_NaN()};
    const int bytes[] = {0, 0, 127, 255, 255, 0};
    for (int j = 0; j < 6; ++j) w[0][j] = values[j];
    w.convertToImage(image, 100.0f, 200.0f, 0, 255);
    for (int j = 0; j < 6; ++j) EXPECT_EQ(image.getPixels()[0][j], bytes[j]) << values[j];
    // A window of zero width acts as a threshold: 50 lies below it and gives 5, 250 lies above it
    // and gives 9.
    w.convertToImage(image, 100.0f, 100.0f, 5, 9);
    EXPECT_EQ(image.getPixels()[0][0], 5);
    EXPECT_EQ(image.getPixels()[0][4], 9);
}

TEST(PixelMatrixImage, ConversionIntoAnImageKeepsItsHeaderOnlyForTheSameSize)
{
    PixelMatrix<int> m(2, 3);
    m.fill(4);
    // An image that already is 3 wide and 2 high keeps its colormap and format, and only its
    // samples are replaced. The 4 x 2 image below does not fit, so it loses its colormap and takes
    // the new width.
    Image same(3, 2, 8);
    same.setColormap(Colormap::flag());
    same.getHeader().setImageFormat(IMAGE_FORMAT_TIFF);
    m.convertToImage(same);
    EXPECT_TRUE(same.isIndexed());
    EXPECT_EQ(same.getHeader().getImageFormat(), IMAGE_FORMAT_TIFF);
    Image other(4, 2, 8);
    other.setColormap(Colormap::flag());
    m.convertToImage(other);
    EXPECT_FALSE(other.isIndexed());
    EXPECT_EQ(other.getWidth(), 3);
}

TEST(PixelMatrixImage, SaveAsImage)
{
    TempDir dir;
    PixelMatrix<double> m(2, 3);
    m.fill(300.0);
    const std::string name = dir.file("m.tif");
    // The false forbids overwriting: the first save creates the file and the repeated one below
    // must fail. The 300 is stored as its low byte, 44, as in the plain conversion.
    m.saveAsImage(name, false);
    Image back;
    ImageReader().read(back, name);
    EXPECT_EQ(back.getDepth(), 8);
    EXPECT_EQ(back.getPixels()[1][2], 44);
    expectError<FileWriteError>([&] { m.saveAsImage(name, false); }, "void ImageWriter::write(...)",
                                "File already exists");
}

}  // namespace

}  // namespace pixelmatriximage_test
