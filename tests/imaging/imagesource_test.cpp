/*
 * Tests the three kinds of image source, a single file, a mosaic of files and a plane of a voxel
 * matrix, together with ImageMosaic, and how ImageReader turns them into images. The fixture
 * writes tiles of one constant value, so a pixel read back tells which tile it came from. Tests
 * mostly set up a source, check its sizes and refusals, and then read it. Refusals are compared by
 * exception type, reported function and message, so these strings have to follow the library's
 * own. The tests of size limits use a TIFF with a huge height and a single data byte, as sizes are
 * known from the header alone.
 */
#include <climits>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/exception.h"
#include "geometry/boundingbox.h"
#include "imaging/colormaperror.h"
#include "imaging/deptherror.h"
#include "imaging/image.h"
#include "imaging/imagemosaic.h"
#include "imaging/imagemosaicitem.h"
#include "imaging/imagereader.h"
#include "imaging/imagesourcefile.h"
#include "imaging/imagesourcefilemosaic.h"
#include "imaging/imagesourcevoxelmatrixplane.h"
#include "imaging/imagewriter.h"
#include "imaging/voxelmatrix.h"
#include "tests/common/errors.h"
#include "tests/common/tempdir.h"
#include "tests/imaging/images.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace imagesource_test {

namespace {

// googletest makes a new fixture object for each test, so dir and the files named through it
// belong to one test.
class ImageSources : public testing::Test
{
protected:
    TempDir dir;

    // A TIFF of the given rows and columns whose pixels are all v.
    std::string tile(const std::string& name, int rows, int cols, int v, int depth = 8, const Colormap* map = nullptr)
    {
        // Rows come first in tile() but width comes first in makeImage, hence the swap. The
        // formula ignores its arguments, so at depth 24 the three bytes of a pixel are equal.
        Image image = makeImage(cols, rows, depth, [v](int, int, int) { return v; });
        if (map) image.setColormap(*map);
        ImageWriter().write(image, dir.file(name), true);
        return dir.file(name);
    }
};

TEST_F(ImageSources, FileSource)
{
    ImageSourceFile source;
    EXPECT_EQ(source.getType(), 0);
    EXPECT_FALSE(source.isDefined());
    EXPECT_EQ(source.getSize1() + source.getSize2() + source.getDepth(), 0);
    EXPECT_EQ(source.getColormap(), nullptr);
    const std::string missing = dir.file("missing.tif");
    // ADD_FAILURE is reached only if setFilename returns; an exception of another type would fail
    // the test as well.
    try {
        source.setFilename(missing);
        ADD_FAILURE();
    } catch (const FileReadError& e) {
        EXPECT_EQ(e.getWhat(), "Cannot open file for reading");
        EXPECT_EQ(e.getFile(), missing);
        EXPECT_NE(e.callStack().find("void ImageSourceFile::setFilename(const string&)"), std::string::npos);
    }
    // The failed open still leaves the source defined, though with a size of 0, so isDefined()
    // does not say that the file can be read.
    EXPECT_TRUE(source.isDefined());
    EXPECT_EQ(source.getSize1(), 0);

    Colormap map = Colormap::flag();
    source.setFilename(tile("a.tif", 30, 20, 1, 8, &map));
    // Size 1 counts rows and size 2 columns, and getSize() lists them in that order from index 0.
    EXPECT_EQ(source.getSize1(), 30);
    EXPECT_EQ(source.getSize2(), 20);
    EXPECT_EQ(source.getSize()[1], 20);
    ASSERT_NE(source.getColormap(), nullptr);
    std::unique_ptr<ImageSource> copy(source.clone());
    EXPECT_EQ(copy->getSize1(), 30);
    ASSERT_NE(copy->getColormap(), nullptr);
    // The clone has a colormap object of its own and does not point into the source's.
    EXPECT_NE(copy->getColormap(), source.getColormap());
    Image direct;
    Image dispatched;
    ImageReader reader;
    // The first call passes the concrete type, the second just an ImageSource, so the reader has
    // to find out the kind itself. Both must give the same pixels.
    reader.read(direct, source);
    reader.read(dispatched, *copy);
    EXPECT_EQ(dispatched.getWidth(), 20);
    EXPECT_TRUE(dispatched.isIndexed());
    EXPECT_EQ(dispatched.getPixels()[29][19], direct.getPixels()[29][19]);
}

TEST_F(ImageSources, MosaicSizesAndRefusals)
{
    const std::string a = tile("a.tif", 100, 80, 1);
    const std::string wide = tile("w.tif", 100, 90, 2);
    const std::string low = tile("l.tif", 60, 80, 3);
    const char* where = "void ImageSourceFileMosaic::setFilename(...)";
    ImageSourceFileMosaic m(2, 2);
    EXPECT_EQ(m.getType(), 1);
    EXPECT_FALSE(m.isDefined());
    EXPECT_EQ(m.getDepth(), 0);
    m.setFilename(0, 0, a);
    // Row 0 is 100 high because of a, and low has 60 rows.
    expectError<SizeError>([&] { m.setFilename(0, 1, low); }, where, "Incompatible image dimensions");
    // The refused tile has still set the width of column 1 to its own 80, although no filename was
    // stored. The 90 columns of wide would not match that, so the checks go on with a fresh
    // mosaic.
    EXPECT_EQ(m.colWidths()[1], 80);
    EXPECT_EQ(m.getFilename(0, 1), "");
    ImageSourceFileMosaic fresh(2, 2);
    fresh.setFilename(0, 0, a);
    fresh.setFilename(0, 1, wide);
    fresh.setFilename(1, 0, low);
    // Sizes are sums over the grid's rows and columns, 100 + 60 and 80 + 90, even with position
    // (1, 1) still unset.
    EXPECT_EQ(fresh.getSize1(), 160);
    EXPECT_EQ(fresh.getSize2(), 170);
    expectError<ValueError>([&] { fresh.setFilename(0, 0, a); }, where, "Mosaic position already set");
    // The tile is 60 by 90, just what row 1 and column 1 ask for, so the depth is all that can be
    // refused. The colormap check below uses the same size for the same reason.
    expectError<DepthError>([&] { fresh.setFilename(1, 1, tile("d.tif", 60, 90, 1, 16)); }, where,
                            "Incompatible image depths");
    Colormap map = Colormap::flag();
    expectError<ColormapError>([&] { fresh.setFilename(1, 1, tile("i.tif", 60, 90, 1, 8, &map)); }, where,
                               "Incompatible colormaps");
    expectError<RangeError>([&] { fresh.setFilename(2, 0, a); }, where, "Mosaic position outside the grid");
    expectError<RangeError>([&] { fresh.setFilename(0, -1, a); }, where, "Mosaic position outside the grid");
    // Asking for a name outside the grid gives an empty string, whereas setting one there throws.
    EXPECT_EQ(fresh.getFilename(5, 5), "");
    EXPECT_EQ(fresh.getFilename(-1, 0), "");
    EXPECT_EQ(fresh.getFilename(0, 1), wide);
    try {
        fresh.setFilename(1, 1, dir.file("missing.tif"));
        ADD_FAILURE();
    } catch (const FileReadError& e) {
        EXPECT_NE(e.callStack().find(where), std::string::npos);
    }

    ImageSourceFileMosaic indexed(1, 2);
    Colormap other = Colormap::flag();
    // One changed entry is enough to make two colormaps incompatible. A tile without a colormap is
    // refused in an indexed mosaic too, the reverse of the check above.
    other.getRed()[0] = 1;
    indexed.setFilename(0, 0, tile("i1.tif", 5, 5, 1, 8, &map));
    expectError<ColormapError>([&] { indexed.setFilename(0, 1, tile("i2.tif", 5, 5, 1, 8, &other)); }, where,
                               "Incompatible colormaps");
    expectError<ColormapError>([&] { indexed.setFilename(0, 1, tile("p.tif", 5, 5, 1)); }, where,
                               "Incompatible colormaps");
    expectError<ValueError>([] { ImageSourceFileMosaic(-1, 2); }, "ImageSourceFileMosaic::ImageSourceFileMosaic(int, int)",
                            "Negative mosaic dimensions");
    // Zero rows pass the constructor; the error comes later, from summing an empty vector of
    // heights.
    expectError<SizeError>([] { ImageSourceFileMosaic(0, 2).getSize1(); }, "T Vector<T>::sum() const",
                           "This vector is empty.");
    fresh.clear();
    EXPECT_FALSE(fresh.isDefined());
    // The size is 0 here rather than an error as for the mosaic without rows.
    EXPECT_EQ(fresh.getSize1(), 0);
}

TEST_F(ImageSources, MosaicReading)
{
    ImageSourceFileMosaic m(2, 2);
    m.setFilename(0, 0, tile("a.tif", 10, 8, 1));
    m.setFilename(0, 1, tile("b.tif", 10, 6, 2));
    m.setFilename(1, 1, tile("c.tif", 4, 6, 3));
    const ImageSourceFileMosaic copy(m);
    Image image;
    ImageReader reader;
    // The cast hides the mosaic's type, so this goes through the reader's choice by kind of
    // source.
    reader.read(image, static_cast<const ImageSource&>(copy));
    ASSERT_EQ(image.getWidth(), 14);
    ASSERT_EQ(image.getHeight(), 14);
    // Column 0 is 8 wide, so pixel 7 is the last of a.tif and pixel 8 the first of b.tif.
    EXPECT_EQ(image.getPixels()[0][7], 1);
    EXPECT_EQ(image.getPixels()[0][8], 2);
    // Position (1, 0) has no file; its area is part of the image and reads as 0.
    EXPECT_EQ(image.getPixels()[10][0], 0);
    EXPECT_EQ(image.getPixels()[13][13], 3);

    // Row 0 and column 0 hold no tile and count as size 0, so the one tile starts at pixel (0, 0)
    // and the image is no larger than it.
    ImageSourceFileMosaic corner(2, 2);
    corner.setFilename(1, 1, tile("d.tif", 5, 7, 9));
    reader.read(image, corner);
    EXPECT_EQ(image.getWidth(), 7);
    EXPECT_EQ(image.getHeight(), 5);
    EXPECT_EQ(image.getPixels()[0][0], 9);
    // Without tiles the mosaic's depth is 0, which Image::init refuses.
    expectError<DepthError>([&] { reader.read(image, ImageSourceFileMosaic(2, 2)); }, "void Image::init(...)",
                            "Invalid depth value");
}

TEST_F(ImageSources, VoxelMatrixPlanes)
{
    VoxelMatrix<float> volume(64, 32, 10);
    // The largest value is 63 + 31 + 90 + 0.5 = 184.5, so the volume fits 8-bit pixels. The added
    // half shows that reading cuts fractions off: 42.5 at (5, 7, 3) becomes 42.
    for (int k = 0; k < 10; ++k)
        for (int i = 0; i < 64; ++i)
            for (int j = 0; j < 32; ++j) volume(i, j, k) = static_cast<float>(i + j + 10 * k) + 0.5f;
    const std::string name = dir.file("v.vm");
    volume.save(name, false);
    ImageSourceVoxelMatrixPlane plane;
    EXPECT_EQ(plane.getType(), 2);
    EXPECT_EQ(plane.getSize1() + plane.getSize2(), 0);
    EXPECT_FALSE(plane.isDefined());
    EXPECT_EQ(plane.getColormap(), nullptr);
    plane.setVoxelMatrixFilename(name);
    EXPECT_EQ(plane.getSize1(), 64);
    EXPECT_EQ(plane.getSize2(), 32);
    // A filename alone is not enough: the source is defined once a plane is set as well.
    EXPECT_FALSE(plane.isDefined());
    plane.setPlane(3);
    EXPECT_TRUE(plane.isDefined());
    std::unique_ptr<ImageSource> copy(plane.clone());
    Image image;
    ImageReader reader;
    reader.read(image, *copy);
    ASSERT_EQ(image.getDepth(), 8);
    EXPECT_EQ(image.getHeight(), 64);
    EXPECT_EQ(image.getWidth(), 32);
    EXPECT_EQ(image.getPixels()[5][7], 5 + 7 + 30);
    // setPlane takes numbers outside the volume without complaint, and the range is checked on
    // reading. Ten planes allow 0 to 9.
    plane.setPlane(10);
    EXPECT_THROW(reader.read(image, plane), RangeError);
    plane.setPlane(-1);
    EXPECT_THROW(reader.read(image, plane), RangeError);

    VoxelMatrix<double> doubles(2, 2, 2);
    doubles.setZeros();
    doubles.save(dir.file("d.vm"), false);
    ImageSourceVoxelMatrixPlane other;
    // A matrix of doubles is refused, yet the filename stays in the source while its sizes remain
    // 0.
    EXPECT_THROW(other.setVoxelMatrixFilename(dir.file("d.vm")), TypeError);
    EXPECT_EQ(other.getVoxelMatrixFilename(), dir.file("d.vm"));
    EXPECT_EQ(other.getSize1(), 0);
}

TEST_F(ImageSources, ImageMosaics)
{
    std::filesystem::create_directory(dir.file("d"));
    // The trailing slash matters, since pixels are loaded from path and name joined with nothing
    // between them.
    const std::string path = dir.file("d") + "/";
    tile("d/a.tif", 100, 80, 1);
    tile("d/b.tif", 100, 60, 2);
    ImageMosaic m(1, 2);
    EXPECT_TRUE(m.isEmpty());
    EXPECT_EQ(m.getImageDirName(), "");
    m.setItemFilename(0, 0, "a.tif", path);
    m.setItemFilename(0, 1, "b.tif", path);
    EXPECT_EQ(m.getHeight(), 100);
    EXPECT_EQ(m.getWidth(), 140);
    const BoundingBox<int> box = m.boundingBox();
    EXPECT_EQ(box.getVertex1()[0], 0);
    EXPECT_EQ(box.getVertex1()[1], 0);
    // Vertices give x before y and belong to the box, so a width of 140 ends at 139 and a height
    // of 100 at 99.
    EXPECT_EQ(box.getVertex2()[0], 139);
    EXPECT_EQ(box.getVertex2()[1], 99);
    expectError<SizeError>([] { ImageMosaic(0, 2).boundingBox(); }, "T Vector<T>::sum() const",
                           "This vector is empty.");
    EXPECT_EQ(m.getImageDirName(), path);
    EXPECT_EQ(m.getItemFilename(-1, 0), "");
    EXPECT_EQ(m.getItemPathname(0, 1), path);
    const ImageMosaic copy = m;
    Image loaded;
    ImageMosaic(copy).load(loaded);
    ASSERT_EQ(loaded.getWidth(), 140);
    // The seam is at column 80, the width of a.tif.
    EXPECT_EQ(loaded.getPixels()[50][79], 1);
    EXPECT_EQ(loaded.getPixels()[50][80], 2);
    Image read;
    ImageReader().read(read, copy);
    EXPECT_EQ(read.getPixels()[99][139], 2);
    // The reported name is spelled with a capital N, unlike the method called here, and must stay
    // so to match.
    const char* where = "void ImageMosaic::setItemFileName(...)";
    expectError<ValueError>([&] { m.setItemFilename(0, 0, "a.tif", path); }, where, "Mosaic position already set");
    expectError<RangeError>([&] { m.setItemFilename(0, 2, "a.tif", path); }, where, "Mosaic position outside the grid");

    // The header comes from path + "/" + name, the pixels from path + name.
    ImageMosaicItem item;
    item.setFilename("a.tif", dir.file("d"));
    EXPECT_EQ(item.getWidth(), 80);
    // Without a slash the directory and name run together as "da.tif", which does not exist, so
    // load fails after the header was found.
    EXPECT_EQ(item.completeFileName(), dir.file("d") + "a.tif");
    Image image;
    EXPECT_THROW(item.load(image), FileReadError);
    ImageMosaic single(1, 1);
    // An unset tile is an error when an ImageMosaic is loaded, unlike in an ImageSourceFileMosaic,
    // where the reader leaves zeros.
    expectError<ProgramError>([&] { single.load(image); }, "void ImageMosaic::load(Image&)", "Mosaic tile not set");
    single.setItemFilename(0, 0, "a.tif", path);
    single.load(image);
    EXPECT_EQ(image.getHeight(), 100);
}

}  // namespace

namespace {

// A deflated 8-bit TIFF of one column and the given rows whose header alone is
// sound: one byte of pixel data, so only its header can be read.
std::string tallTiff(const std::string& name, std::uint32_t rows)
{
    std::string b = "II";
    auto u16 = [&b](unsigned v) { b += static_cast<char>(v & 255); b += static_cast<char>((v >> 8) & 255); };
    auto u32 = [&](std::uint32_t v) { u16(v & 0xffff); u16(v >> 16); };
    u16(42);
    u32(8);
    const unsigned entries = 9;
    u16(entries);
    auto entry = [&](unsigned tag, unsigned type, std::uint32_t value) {
        u16(tag);
        u16(type);
        u32(1);
        if (type == 3) {
            u16(value);
            u16(0);
        } else {
            u32(value);
        }
    };
    // Offset 122, where the directory ends and the single data byte is put.
    const std::uint32_t data = 8 + 2 + entries * 12 + 4;
    entry(256, 4, 1);
    entry(257, 4, rows);
    entry(258, 3, 8);
    entry(259, 3, 8);
    entry(262, 3, 1);
    entry(273, 4, data);
    entry(277, 3, 1);
    // One strip holds the full height, so one offset and one count fit in their entries and no
    // table grows with rows.
    entry(278, 4, rows);
    entry(279, 4, 1);
    u32(0);
    b += '\0';
    // The temporary stream is closed at the end of this statement, so the file is complete when
    // its name is returned.
    std::ofstream(name, std::ios::binary) << b;
    return name;
}

}  // namespace

TEST_F(ImageSources, MosaicsStayWithinTheBoundOfOneImage)
{
    // 120 million rows of one byte, with their row pointers, fit one image; twice
    // as many do not, although their pixels alone would.
    const std::uint32_t rows = 120000000;
    const std::string tall = tallTiff(dir.file("tall.tif"), rows);
    // At 9 bytes a row this takes 1,080,000,000 bytes, below INT_MAX; doubled it is 2,160,000,000,
    // above it.
    EXPECT_TRUE(Image::holds(1, rows, 8));
    EXPECT_FALSE(Image::holds(1, 2LL * rows, 8));
    // Each 8-bit row of one pixel costs its byte and its pointer.
    EXPECT_TRUE(Image::holds(1, INT_MAX / 9, 8));
    // INT_MAX / 9 is 238,609,294 rows, or 2,147,483,646 bytes; one more row passes INT_MAX.
    EXPECT_FALSE(Image::holds(1, INT_MAX / 9 + 1, 8));
    EXPECT_FALSE(Image::holds(-1, 1, 8));
    Image image;
    expectError<SizeError>([&] { image.init(1, 2 * static_cast<int>(rows), 8); }, "void Image::init(...)",
                           "Invalid image size");

    ImageSourceFileMosaic m(2, 1);
    m.setFilename(0, 0, tall);
    m.setFilename(1, 0, tall);
    // The mosaic itself accepts the height, as 240 million fits an int. The refusal comes when the
    // reader sets up the image.
    EXPECT_EQ(m.getSize1(), 2 * static_cast<int>(rows));
    ImageReader reader;
    expectError<SizeError>([&] { reader.read(image, m); }, "void Image::init(...)", "Invalid image size");

    // The heights of a grid's rows add up to an int count at most.
    ImageSourceFileMosaic many(20, 1);
    // 17 heights add up to 2,040,000,000; an eighteenth would make 2,160,000,000, more than an int
    // holds. The refused tile must change neither sum nor names.
    for (int r = 0; r < 17; ++r) many.setFilename(r, 0, tall);
    expectError<SizeError>([&] { many.setFilename(17, 0, tall); }, "void ImageSourceFileMosaic::setFilename(...)",
                           "Mosaic size out of range");
    EXPECT_EQ(many.getSize1(), 17 * static_cast<int>(rows));
    EXPECT_EQ(many.getFilename(17, 0), "");
}

TEST_F(ImageSources, MosaicsKeepOnlyTheirTiles)
{
    ImageSourceFileMosaic m(100, 100);
    EXPECT_TRUE(m.tilePositions().empty());
    // Tiles are set out of order on purpose: tilePositions() must list them by row, then by
    // column.
    m.setFilename(99, 0, tile("a.tif", 4, 3, 1));
    m.setFilename(0, 99, tile("b.tif", 5, 2, 1));
    m.setFilename(0, 0, tile("c.tif", 5, 3, 1));
    const std::vector<std::pair<int, int>> order = {{0, 0}, {0, 99}, {99, 0}};
    EXPECT_EQ(m.tilePositions(), order);
    const ImageSourceFileMosaic copy(m);
    EXPECT_EQ(copy.tilePositions(), order);
    EXPECT_EQ(copy.getRows(), 100);
    const Vector<int> heights = copy.rowHeights();
    ASSERT_EQ(heights.getSize(), 100);
    // Row 0 is shared by the two tiles of height 5, and rows without tiles count 0. The sums are 5
    // + 4 = 9 rows and 3 + 2 = 5 columns.
    EXPECT_EQ(heights[0], 5);
    EXPECT_EQ(heights[1], 0);
    EXPECT_EQ(heights[99], 4);
    EXPECT_EQ(copy.colWidths()[99], 2);
    EXPECT_EQ(copy.getSize1(), 9);
    EXPECT_EQ(copy.getSize2(), 5);
    Image image;
    ImageReader().read(image, copy);
    EXPECT_EQ(image.getHeight(), 9);
    EXPECT_EQ(image.getWidth(), 5);
}

}  // namespace imagesource_test
