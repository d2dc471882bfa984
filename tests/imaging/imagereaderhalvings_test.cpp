// The halvings a reader makes while it reads a plain 8- or 16-bit TIFF file, row by
// row, against the repeated halving of the image it read.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <tiffio.h>

#include "imaging/image.h"
#include "imaging/imagereader.h"
#include "imaging/imagesourcefile.h"
#include "imaging/interpolationmode.h"
#include "imaging/resizexform.h"
#include "tests/common/tempdir.h"
#include "tests/imaging/images.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace imagereaderhalvings_test {

namespace {

struct TiffLayout
{
    int width;
    int height;
    int bits;
    int samples = 1;
    int compression = COMPRESSION_NONE;
    bool bigEndian = false;
    int rowsPerStrip = 0;  // the library's default when 0
    bool palette = false;
};

// Random samples, the first two rows at their largest so that the sums of the first
// blocks reach their top.
bool writeRandomTiff(const std::string& name, const TiffLayout& t, unsigned seed)
{
    TIFF* tif = TIFFOpen(name.c_str(), t.bigEndian ? "wb" : "wl");
    if (!tif) return false;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, t.width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, t.height);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, t.bits);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, t.samples);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC,
                 t.palette ? PHOTOMETRIC_PALETTE : (t.samples == 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK));
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, t.compression);
    if (t.rowsPerStrip > 0) TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, t.rowsPerStrip);
    std::vector<std::uint16_t> map(3 * 256);
    for (int i = 0; i < 256; ++i) map[i] = map[256 + i] = map[512 + i] = static_cast<std::uint16_t>(257 * (255 - i));
    if (t.palette) TIFFSetField(tif, TIFFTAG_COLORMAP, map.data(), map.data() + 256, map.data() + 512);
    std::mt19937 random(seed);
    std::vector<unsigned char> line(static_cast<std::size_t>(t.width) * t.samples * (t.bits / 8));
    bool ok = true;
    for (int r = 0; r < t.height && ok; ++r) {
        if (t.bits == 16) {
            for (std::size_t i = 0; i < line.size() / 2; ++i) {
                const auto v = static_cast<std::uint16_t>(r < 2 ? 0xffff : random());
                std::memcpy(line.data() + 2 * i, &v, 2);
            }
        } else {
            for (unsigned char& b : line) b = static_cast<unsigned char>(r < 2 ? 0xff : random());
        }
        ok = TIFFWriteScanline(tif, line.data(), static_cast<uint32_t>(r), 0) >= 0;
    }
    TIFFClose(tif);
    return ok;
}

// ResizeXForm::halve while both sides exceed 63 pixels.
std::vector<Image> repeatedHalvings(const Image& image)
{
    std::vector<Image> levels;
    const Image* current = &image;
    while (current->getWidth() > 63 && current->getHeight() > 63) {
        Image next;
        ResizeXForm(NearestNeighbour).halve(next, *current);
        levels.push_back(next);
        current = &levels.back();
        if (levels.size() > 40) break;
    }
    return levels;
}

bool samePixels(const Image& a, const Image& b)
{
    return a.getWidth() == b.getWidth() && a.getHeight() == b.getHeight() && a.getDepth() == b.getDepth() &&
           a.isIndexed() == b.isIndexed() && std::memcmp(a.getData(), b.getData(), a.dataLength()) == 0;
}

unsigned int sampleAt(const Image& image, int y, int x)
{
    const unsigned char* p = image.getPixels()[y] + static_cast<std::size_t>(x) * image.bytesPerPixel();
    if (image.getDepth() == 8) return p[0];
    std::uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

TEST(ImageReaderHalvings, EqualTheRepeatedHalvingOfTheImageRead)
{
    TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    const TiffLayout cases[] = {
        {64, 64, 8},
        {65, 64, 8},
        {129, 131, 8},
        {1000, 777, 8, 1, COMPRESSION_LZW},
        {517, 260, 8, 1, COMPRESSION_NONE, false, 7},
        {130, 70, 16},
        {255, 257, 16, 1, COMPRESSION_NONE, true},
        {1031, 130, 16, 1, COMPRESSION_ADOBE_DEFLATE, false, 5},
        {2051, 515, 16},
        {63, 1000, 8},
        {1000, 63, 16},
        // Plain rows that fill several reads.
        {2049, 1031, 16},
        {2300, 1001, 16, 1, COMPRESSION_NONE, true, 3},
        // Images of 4 MB and more, whose runs of rows are read on several threads.
        {2049, 2051, 8},
        {1500, 1501, 16, 1, COMPRESSION_NONE, true, 3},
        {300, 201, 8, 1, COMPRESSION_ZSTD, false, 16},
        {257, 300, 16, 1, COMPRESSION_LZMA},
    };
    unsigned seed = 1;
    for (const TiffLayout& c : cases) {
        if (!TIFFIsCODECConfigured(static_cast<uint16_t>(c.compression))) continue;
        const std::string name = dir.file("h" + std::to_string(seed) + ".tif");
        ASSERT_TRUE(writeRandomTiff(name, c, seed++));
        ImageReader reader;
        reader.setHalving(true);
        EXPECT_TRUE(reader.isHalving());
        Image image;
        reader.read(image, name);
        ASSERT_EQ(image.getWidth(), c.width);
        const std::vector<std::unique_ptr<Image>> made = reader.takeHalvings();
        const std::vector<Image> expected = repeatedHalvings(image);
        ASSERT_EQ(made.size(), expected.size()) << c.width << " x " << c.height << " x " << c.bits;
        for (std::size_t i = 0; i < made.size(); ++i)
            ASSERT_TRUE(samePixels(*made[i], expected[i])) << c.width << " x " << c.height << " level " << i;
        // The first level holds the truncated means of the image's 2 x 2 blocks.
        if (!made.empty()) {
            const Image& half = *made.front();
            for (int y = 0; y < half.getHeight(); ++y)
                for (int x = 0; x < half.getWidth(); ++x) {
                    const unsigned int sum = sampleAt(image, 2 * y, 2 * x) + sampleAt(image, 2 * y, 2 * x + 1) +
                                             sampleAt(image, 2 * y + 1, 2 * x) + sampleAt(image, 2 * y + 1, 2 * x + 1);
                    ASSERT_EQ(sampleAt(half, y, x), sum / 4) << c.width << " x " << c.height << " at " << x << ", " << y;
                }
        }
        EXPECT_TRUE(reader.takeHalvings().empty());
    }
}

TEST(ImageReaderHalvings, OnlyAfterACompleteReadOfAPlainFileWithHalvingOn)
{
    TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    const std::string grey = dir.file("grey.tif");
    const std::string palette = dir.file("palette.tif");
    const std::string colour = dir.file("colour.tif");
    const std::string small = dir.file("small.tif");
    ASSERT_TRUE(writeRandomTiff(grey, {200, 150, 8}, 1));
    ASSERT_TRUE(writeRandomTiff(palette, {200, 150, 8, 1, COMPRESSION_NONE, false, 0, true}, 2));
    ASSERT_TRUE(writeRandomTiff(colour, {200, 150, 8, 3}, 3));
    ASSERT_TRUE(writeRandomTiff(small, {40, 40, 16}, 4));
    Image image;

    ImageReader off;
    EXPECT_FALSE(off.isHalving());
    off.read(image, grey);
    EXPECT_TRUE(off.takeHalvings().empty());

    ImageReader on;
    on.setHalving(true);
    // Through an image source, as the image server reads.
    ImageSourceFile source;
    source.setFilename(grey);
    on.read(image, static_cast<const ImageSource&>(source));
    EXPECT_EQ(on.takeHalvings().size(), 2u);  // 100 x 75, 50 x 37
    // An indexed image and a colour image are halved otherwise: none made.
    on.read(image, palette);
    EXPECT_TRUE(image.isIndexed());
    EXPECT_TRUE(on.takeHalvings().empty());
    on.read(image, colour);
    EXPECT_EQ(image.getDepth(), 24);
    EXPECT_TRUE(on.takeHalvings().empty());
    // A read leaves no halvings of an earlier one.
    on.read(image, grey);
    on.read(image, small);
    EXPECT_TRUE(on.takeHalvings().empty());
    on.read(image, grey);
    std::ofstream(dir.file("bad.tif")) << "not a TIFF";
    EXPECT_ANY_THROW(on.read(image, dir.file("bad.tif")));
    EXPECT_TRUE(on.takeHalvings().empty());

    // A cancelled read makes none, cancelled within the first rows read at once or
    // past them, or at the last row; the rows from the cancelled one on are cleared,
    // though read. Plain rows read in place or on several threads, and LZW rows.
    const std::string large = dir.file("large.tif");
    ASSERT_TRUE(writeRandomTiff(large, {2500, 1800, 8}, 5));
    const std::string lzw = dir.file("lzw.tif");
    ASSERT_TRUE(writeRandomTiff(lzw, {200, 150, 8, 1, COMPRESSION_LZW}, 6));
    for (const auto& [name, row] : {std::pair{grey, 10u}, std::pair{large, 10u}, std::pair{large, 1500u},
                                    std::pair{grey, 150u}, std::pair{large, 1800u}, std::pair{lzw, 10u},
                                    std::pair{lzw, 150u}}) {
        ImageReader cancelled;
        cancelled.setHalving(true);
        CancelAtRow canceller(cancelled, row);
        cancelled.addMonitor(canceller);
        cancelled.read(image, name);
        EXPECT_TRUE(cancelled.isCanceled());
        EXPECT_TRUE(cancelled.takeHalvings().empty());
        const std::size_t line = static_cast<std::size_t>(image.bytesPerLine());
        const unsigned char* last = image.getPixels()[row - 1];
        EXPECT_NE(std::count(last, last + line, 0), static_cast<std::ptrdiff_t>(line)) << name << " " << row;
        if (row == static_cast<unsigned int>(image.getHeight())) continue;
        const unsigned char* rest = image.getPixels()[row];
        const std::size_t cleared = line * static_cast<std::size_t>(image.getHeight() - static_cast<int>(row));
        EXPECT_EQ(std::count(rest, rest + cleared, 0), static_cast<std::ptrdiff_t>(cleared)) << name << " " << row;
    }
}

}  // namespace

}  // namespace imagereaderhalvings_test
