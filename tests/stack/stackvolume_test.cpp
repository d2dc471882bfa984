/*
 * Checks the way from a stack of image files to a voxel matrix and back. In one direction
 * stackToVolume and Stack::toVoxelMatrix read each slice's image into a plane; in the other
 * saveVolumeAsStack and StackWriter::saveAsStack write each plane as a numbered TIFF image and
 * then a stack file that lists them. Images and stack files go to a temporary directory that each
 * test makes for itself, and the last test joins both directions in a round trip.
 */
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <type_traits>

#include <gtest/gtest.h>

#include "foundation/exception.h"
#include "foundation/lengthunit.h"
#include "imaging/image.h"
#include "imaging/imagesourcefile.h"
#include "imaging/imagewriter.h"
#include "imaging/pixelcalibration.h"
#include "imaging/voxelmatrix.h"
#include "stack/stack.h"
#include "stack/stackreader.h"
#include "stack/stackslice.h"
#include "stack/stackvolume.h"
#include "stack/stackwriter.h"
#include "tests/common/errors.h"
#include "tests/common/tempdir.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace stackvolume_test {

namespace fs = std::filesystem;

namespace {

// The scale is a power of ten of the metre, so -6 stands for micrometres.
LengthUnit micrometre()
{
    LengthUnit u;
    u.setScale(-6);
    return u;
}

PixelCalibration calibration(float width, float height)
{
    PixelCalibration c;
    c.setPixelWidth(width);
    c.setPixelHeight(height);
    c.setLengthUnit(micrometre());
    return c;
}

// Grey value of pixel (x, y) of slice k in the grey test images.
int grey(int x, int y, int k)
{
    // The weights differ for x and y, so swapped axes show up: (1, 0) gives 1 but (0, 1) gives 3.
    // The remainder keeps the value within 8 bits, as for pixel (99, 79) of slice 2: 99 + 237 +
    // 100 = 436 becomes 180.
    return (x + 3 * y + 50 * k) % 256;
}

// Returns the full path, ready to be a slice's image source.
std::string writeGrey(const TempDir& dir, const std::string& name, int width, int height, int k)
{
    Image image(width, height, 8);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image.getPixels()[y][x] = static_cast<unsigned char>(grey(x, y, k));
    const std::string path = dir.file(name);
    ImageWriter().write(image, path, true);
    return path;
}

StackSlice* addSlice(Stack& stack, const std::string& file, const PixelCalibration& c)
{
    auto* slice = new StackSlice;
    ImageSourceFile source;
    source.setFilename(file);
    slice->setImageSource(source);
    // The name is the index the slice is about to get, as the count is read before the slice is
    // added.
    slice->setName(std::to_string(stack.getNumSlices()));
    slice->setPixelCalibration(c);
    slice->setStack(&stack);
    stack.addSlice(slice);
    return slice;
}

// Three grey slices of width 100 and height 80, 0.5 x 0.5 micrometre pixels and a
// default spacing of 2.
void buildGreyStack(const TempDir& dir, Stack& stack)
{
    // Set before the slices are made, because each of them is given the calibration read back from
    // the stack.
    stack.setDefaultPixelCalibration(calibration(0.5f, 0.5f));
    stack.setDefaultSliceSpacing(2.0f);
    for (int k = 0; k < 3; ++k)
        addSlice(stack, writeGrey(dir, "g" + std::to_string(k) + ".tif", 100, 80, k),
                 stack.getDefaultPixelCalibration());
}

// Binary mode keeps line ends as they were written, so the text can be compared exactly. A file
// that cannot be opened gives an empty string.
std::string readText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Holds no state; it is there to run the tests once for each element type.
template <class T>
class StackToVolumeTest : public testing::Test
{
};

using VolumeTypes = testing::Types<int, float, double, long double>;
TYPED_TEST_SUITE(StackToVolumeTest, VolumeTypes);

}  // namespace

TYPED_TEST(StackToVolumeTest, GreySlicesBecomePlanesCalibratedFromTheStackDefaults)
{
    TempDir dir;
    Stack stack;
    buildGreyStack(dir, stack);
    // The slices' own depths play no part in the voxel depth.
    for (int k = 0; k < 3; ++k) stack.getSlice(k)->setRelativePosition(5.0f);
    // Rows come first in the matrix: an image of width 100 and height 80 gives size 80 x 100, and
    // v(i, j, k) is the pixel x = j, y = i of slice k.
    const VoxelMatrix<TypeParam> v = stack.toVoxelMatrix<TypeParam>(COLOR_CONTENT_GRAY);
    ASSERT_EQ(v.getSize1(), 80);
    ASSERT_EQ(v.getSize2(), 100);
    ASSERT_EQ(v.getSize3(), 3);
    EXPECT_EQ(v.getVoxelCalibration().getVoxelWidth(), 0.5f);
    EXPECT_EQ(v.getVoxelCalibration().getVoxelHeight(), 0.5f);
    EXPECT_EQ(v.getVoxelCalibration().getVoxelDepth(), 2.0f);
    EXPECT_EQ(v.getVoxelCalibration().getLengthUnit().getScale(), -6);
    // Counts the mismatches among the 24000 voxels, so that a broken conversion gives one failure
    // and not thousands.
    int wrong = 0;
    for (int k = 0; k < 3; ++k)
        for (int i = 0; i < 80; ++i)
            for (int j = 0; j < 100; ++j)
                if (v(i, j, k) != static_cast<TypeParam>(grey(j, i, k))) ++wrong;
    EXPECT_EQ(wrong, 0);
}

TEST(StackVolumeTest, VoxelHeightIsTheOneTheDefaultsDetermine)
{
    TempDir dir;
    Stack stack;
    buildGreyStack(dir, stack);
    PixelCalibration c;
    c.setPixelWidth(0.5f);
    // Only width and aspect ratio are set, so the height has to be derived: 0.5 * 3 = 1.5. The
    // slices keep their own 0.5 x 0.5 calibration, which shows that the voxel size comes from the
    // stack's defaults.
    c.setAspectRatio(3.0f);
    stack.setDefaultPixelCalibration(c);
    const VoxelMatrix<float> v = stack.toVoxelMatrix<float>(COLOR_CONTENT_GRAY);
    EXPECT_EQ(v.getVoxelCalibration().getVoxelWidth(), 0.5f);
    EXPECT_EQ(v.getVoxelCalibration().getVoxelHeight(), 1.5f);
}

TEST(StackVolumeTest, PlanesHaveTheCorrectedSize)
{
    TempDir dir;
    Stack stack;
    PixelCalibration c;
    // The slice's own aspect ratio of 2 halves the columns, 100 / 2 = 50, and leaves the 100 rows
    // alone.
    c.setAspectRatio(2.0f);
    addSlice(stack, writeGrey(dir, "sq.tif", 100, 100, 0), c);
    VoxelMatrix<double> v;
    stackToVolume(stack, v, COLOR_CONTENT_GRAY);
    EXPECT_EQ(v.getSize1(), 100);
    EXPECT_EQ(v.getSize2(), 50);
    EXPECT_EQ(v.getSize3(), 1);
}

TEST(StackVolumeTest, ContentsSelectGreyValuesOrOneChannel)
{
    TempDir dir;
    // A 16-bit slice whose largest value is 1000 and a 24-bit colour slice.
    Image deep(3, 1, 16);
    const std::uint16_t values[] = {0, 200, 1000};
    // getPixels gives rows of bytes; the cast makes x count 16-bit samples.
    for (int x = 0; x < 3; ++x) reinterpret_cast<std::uint16_t*>(deep.getPixels()[0])[x] = values[x];
    ImageWriter().write(deep, dir.file("deep.tif"), true);
    Image colour(3, 1, 24);
    // The three bytes of a pixel are red, green and blue in this order, with a different ten for
    // each, so that a mixed-up channel cannot pass.
    for (int x = 0; x < 3; ++x) {
        colour.getPixels()[0][3 * x] = static_cast<unsigned char>(10 + x);
        colour.getPixels()[0][3 * x + 1] = static_cast<unsigned char>(20 + x);
        colour.getPixels()[0][3 * x + 2] = static_cast<unsigned char>(30 + x);
    }
    ImageWriter().write(colour, dir.file("colour.tif"), true);

    Stack stack;
    addSlice(stack, dir.file("deep.tif"), PixelCalibration());
    VoxelMatrix<float> v;
    // Grey content of a 16-bit image is stretched so that its largest value, 1000, becomes 255.
    stackToVolume(stack, v, COLOR_CONTENT_GRAY);
    EXPECT_EQ(v(0, 0, 0), 0.0f);
    EXPECT_EQ(v(0, 1, 0), 51.0f);  // 200 * 255 / 1000
    EXPECT_EQ(v(0, 2, 0), 255.0f);
    // A channel of a 16-bit image is its plain values.
    stackToVolume(stack, v, COLOR_CONTENT_RED);
    EXPECT_EQ(v(0, 1, 0), 200.0f);
    EXPECT_EQ(v(0, 2, 0), 1000.0f);

    Stack colours;
    addSlice(colours, dir.file("colour.tif"), PixelCalibration());
    struct Row {
        ImageColorContent content;
        float first;
    };
    const Row rows[] = {{COLOR_CONTENT_RED, 10.0f}, {COLOR_CONTENT_GREEN, 20.0f}, {COLOR_CONTENT_BLUE, 30.0f}};
    for (const Row& row : rows) {
        VoxelMatrix<double> c;
        stackToVolume(colours, c, row.content);
        // For green at x = 2 this expects 20 + 2 = 22.
        for (int x = 0; x < 3; ++x) EXPECT_EQ(c(0, x, 0), row.first + x) << row.content;
    }
    // Any other content leaves the plane zero.
    VoxelMatrix<double> other;
    stackToVolume(colours, other, COLOR_CONTENT_COLOR);
    for (int x = 0; x < 3; ++x) EXPECT_EQ(other(0, x, 0), 0.0);
}

TEST(StackVolumeTest, EmptyStacksAndDifferingSlicesAreSizeErrors)
{
    TempDir dir;
    Stack empty;
    // An empty stack is refused by toVoxelMatrix under its own name, while differing sizes are
    // reported under the name of stackToVolume.
    expectError<SizeError>([&] { empty.toVoxelMatrix<int>(COLOR_CONTENT_GRAY); },
                           "VoxelMatrix<T> Stack::toVoxelMatrix(ImageColorContent) const", "The stack has no slices");
    Stack mixed;
    addSlice(mixed, writeGrey(dir, "a.tif", 10, 8, 0), PixelCalibration());
    // One row more than the first slice is enough for the error.
    addSlice(mixed, writeGrey(dir, "b.tif", 10, 9, 1), PixelCalibration());
    VoxelMatrix<float> v;
    expectError<SizeError>([&] { stackToVolume(mixed, v, COLOR_CONTENT_GRAY); },
                           "void stackToVolume(const Stack&, VoxelMatrix<T>&, ImageColorContent)",
                           "The slices differ in size");
    // A slice without an image: the slice's own error.
    Stack bare;
    auto* slice = new StackSlice;
    slice->setStack(&bare);
    bare.addSlice(slice);
    // The error passes through the conversion unchanged, still naming the slice's function as its
    // place.
    expectError<ProgramError>([&] { bare.toVoxelMatrix<double>(COLOR_CONTENT_GRAY); },
                              "const ImageSource& Slice::getImageSource() const", "This slice has no image source");
}

namespace {

template <class T>
class SaveVolumeTest : public testing::Test
{
};

using SaveTypes = testing::Types<int, float, double, long double>;
// The typed tests run in suites named SaveVolumeTest/0 and so on, apart from the plain tests
// declared below under SaveVolumeTest.
TYPED_TEST_SUITE(SaveVolumeTest, SaveTypes);

// saveVolumeAsStack where it exists (float, double), else the writer's.
template <class T>
void save(const VoxelMatrix<T>& v, const std::string& name, const std::string& images, const std::string& stack,
          const PixelCalibration& c, float spacing)
{
    // The condition has to be constexpr: with a plain if, both calls would be instantiated for int
    // and long double too, where saveVolumeAsStack does not exist.
    if constexpr (std::is_same_v<T, float> || std::is_same_v<T, double>)
        saveVolumeAsStack<T>(v, name, images, stack, c, spacing);
    else
        StackWriter().saveAsStack<T>(v, name, images, stack, c, spacing);
}

// The number is both the slice's name and the end of its image's name, so "000" gives "V_000.tif".
// The prefix is fixed, which makes this fit only volumes saved under the name V. SliceSize1 holds
// the rows and SliceSize2 the columns.
std::string sliceBlock(const std::string& number, int rows, int cols)
{
    return "\nSLICE \"" + number + "\" \"V_" + number + ".tif\";\nSliceSize1 " + std::to_string(rows) +
           ";\nSliceSize2 " + std::to_string(cols) + ";\n";
}

// Fits only a volume saved as V with calibration(0.5f, 0.5f) and spacing 2: the aspect is 0.5 /
// 0.5 = 1 and RELPOSITION is the spacing. The ImagesPath line is left out, as it appears only when
// the images lie in another directory.
const char* const stackHeader = "FileFormatVersion 1.03;\n"
                                "STACK \"V\";\n"
                                "LengthUnitScale -6;\n"
                                "PIXASPECT 1;\n"
                                "PIXWIDTH 0.5;\n"
                                "RELPOSITION 2;\n"
                                "LASTSEGMENTEDSLICE \"\";\n"
                                "LASTREGISTEREDSLICE \"\";\n"
                                "Annotation \"\";\n"
                                "AbsoluteImagesPathPolicy false;\n"
                                "InvertZAxis false;\n";

}  // namespace

TYPED_TEST(SaveVolumeTest, PlanesBecomeNumberedImagesListedByAStackFile)
{
    TempDir dir;
    fs::create_directory(dir.path() / "A");
    fs::create_directory(dir.path() / "B");
    VoxelMatrix<TypeParam> v(2, 3, 3);
    for (int k = 0; k < 3; ++k)
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 3; ++j) v(i, j, k) = static_cast<TypeParam>(10 * k + 3 * i + j);
    // Values outside 0 to 255 keep their low eight bits, reals truncated first.
    v(0, 0, 1) = static_cast<TypeParam>(300.7);
    v(0, 1, 1) = static_cast<TypeParam>(-1.2);
    // An existing file of the same name is replaced.
    std::ofstream(dir.file("A/V_002.tif")) << "junk";

    const std::string images = dir.path().string() + "/A/";
    const std::string stacks = dir.path().string() + "/B/";
    save(v, "V", images, stacks, calibration(0.5f, 0.5f), 2.0f);

    // The path to the images is written relative to the stack file's directory, so it leads from B
    // up and down into A.
    EXPECT_EQ(readText(dir.file("B/V.sdf")), std::string(stackHeader) + "\nImagesPath \"../A/\";\n" +
                                                 sliceBlock("000", 2, 3) + sliceBlock("001", 2, 3) +
                                                 sliceBlock("002", 2, 3));
    for (int k = 0; k < 3; ++k) {
        // Reading V_002.tif as an image also shows that the junk put there earlier is gone.
        Image image(dir.file("A/V_00" + std::to_string(k) + ".tif"), "");
        ASSERT_EQ(image.getWidth(), 3);
        ASSERT_EQ(image.getHeight(), 2);
        ASSERT_EQ(image.getDepth(), 8);
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 3; ++j) {
                int expected = 10 * k + 3 * i + j;
                // 300.7 is cut to 300, and 300 - 256 = 44.
                if (k == 1 && i == 0 && j == 0) expected = 44;
                // -1.2 is cut to -1, whose low eight bits are 255.
                if (k == 1 && i == 0 && j == 1) expected = 255;
                EXPECT_EQ(image.getPixels()[i][j], expected) << k << " " << i << " " << j;
            }
    }
}

TEST(SaveVolumeTest, ImagesInTheStackDirectoryNeedNoImagesPath)
{
    TempDir dir;
    // A volume without planes still gets a stack file, made of the header alone.
    VoxelMatrix<double> none;
    const std::string here = dir.path().string() + "/";
    saveVolumeAsStack(none, "V", here, here, calibration(0.5f, 0.5f), 2.0f);
    EXPECT_EQ(readText(dir.file("V.sdf")), stackHeader);

    VoxelMatrix<float> one(1, 2, 1);
    one.setZeros();
    // Saved under the same name, so this also checks that an existing stack file is replaced.
    saveVolumeAsStack(one, "V", here, here, calibration(0.5f, 0.5f), 2.0f);
    EXPECT_EQ(readText(dir.file("V.sdf")), std::string(stackHeader) + sliceBlock("000", 1, 2));
}

TEST(SaveVolumeTest, NumbersHaveAtLeastThreeDigits)
{
    // Every image write is synced to the disk: the thousand files go to memory
    // where the machine offers it.
    const char* previous = std::getenv("TMPDIR");
    // Copied at once, because setenv may invalidate the pointer that getenv returned.
    const std::string kept = previous ? previous : "";
    std::error_code ec;
    if (fs::is_directory("/dev/shm", ec)) ::setenv("TMPDIR", "/dev/shm", 1);
    // Has to be created while TMPDIR points to memory; the variable is put back directly
    // afterwards so that later tests see the old environment.
    TempDir dir;
    if (previous)
        ::setenv("TMPDIR", kept.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
    // Stands after the restoring, since a failed ASSERT leaves the test and would otherwise leave
    // TMPDIR changed.
    ASSERT_FALSE(dir.path().empty());
    // 1001 planes are numbered 000 to 1000, so the last one is the first to need a fourth digit.
    // The others are not padded to match it, hence no V_0999.tif.
    VoxelMatrix<float> v(1, 1, 1001);
    v.setZeros();
    const std::string here = dir.path().string() + "/";
    saveVolumeAsStack(v, "V", here, here, calibration(1.0f, 1.0f), 1.0f);
    EXPECT_TRUE(fs::exists(dir.file("V_999.tif")));
    EXPECT_TRUE(fs::exists(dir.file("V_1000.tif")));
    EXPECT_FALSE(fs::exists(dir.file("V_0999.tif")));
    const std::string text = readText(dir.file("V.sdf"));
    EXPECT_NE(text.find("\nSLICE \"1000\" \"V_1000.tif\";\n"), std::string::npos);
}

TEST(SaveVolumeTest, FailuresRaiseFileWriteErrors)
{
    TempDir dir;
    VoxelMatrix<float> v(1, 1, 2);
    v.setZeros();
    const std::string here = dir.path().string() + "/";

    // The stack file cannot be written: the images stay.
    try {
        // The directory "missing" is never created, so opening a file in it fails. The images are
        // written before the stack file and are not taken back when that fails.
        saveVolumeAsStack(v, "V", here, here + "missing/", calibration(1.0f, 1.0f), 1.0f);
        // Reached only if nothing was thrown, which would otherwise pass unnoticed.
        ADD_FAILURE() << "no error";
    } catch (const FileWriteError& e) {
        EXPECT_EQ(e.getWhat(), "Cannot open file for writing");
        EXPECT_EQ(e.getFile(), here + "missing/V.sdf");
        EXPECT_EQ(e.getWhere(), "void saveVolumeAsStack(const VoxelMatrix<T>&, const std::string&, const "
                                "std::string&, const std::string&, const PixelCalibration&, float)");
    }
    EXPECT_TRUE(fs::exists(dir.file("V_000.tif")));
    EXPECT_TRUE(fs::exists(dir.file("V_001.tif")));

    // An image cannot be written: no stack file.
    EXPECT_THROW(saveVolumeAsStack(v, "W", here + "missing/", here, calibration(1.0f, 1.0f), 1.0f), FileWriteError);
    EXPECT_FALSE(fs::exists(dir.file("W.sdf")));

    try {
        // An empty volume has no images to write, so the error can come only from the stack file.
        // Its place must name the writer's method and not the free function.
        StackWriter().saveAsStack(VoxelMatrix<int>(), "V", here, here + "missing/", calibration(1.0f, 1.0f), 1.0f);
        ADD_FAILURE() << "no error";
    } catch (const FileWriteError& e) {
        EXPECT_EQ(e.getWhere(), "void StackWriter::saveAsStack(const VoxelMatrix<T>&, const std::string&, const "
                                "std::string&, const std::string&, const PixelCalibration&, float) const");
    }
}

TEST(SaveVolumeTest, NamesCannotLeadOutOfTheDirectories)
{
    TempDir dir;
    fs::create_directory(dir.path() / "in");
    VoxelMatrix<double> v(1, 1, 1);
    v.setZeros();
    const std::string in = dir.path().string() + "/in/";
    // Each of the three characters in "../" becomes an underscore, which gives "___x" for both the
    // images and the stack file.
    saveVolumeAsStack(v, "../x", in, in, calibration(1.0f, 1.0f), 1.0f);
    EXPECT_TRUE(fs::exists(dir.file("in/___x_000.tif")));
    EXPECT_TRUE(fs::exists(dir.file("in/___x.sdf")));
    // This is where the stack file would land if the name were used as a path from "in".
    EXPECT_FALSE(fs::exists(dir.file("x.sdf")));
    // The stack keeps its name.
    EXPECT_NE(readText(dir.file("in/___x.sdf")).find("STACK \"../x\";"), std::string::npos);
    // Names are made safe as everywhere else: the characters file systems refuse,
    // and an empty name.
    saveVolumeAsStack(v, "a:b?", in, in, calibration(1.0f, 1.0f), 1.0f);
    // Both ":" and "?" are replaced, and the number follows after its own underscore: "a_b_" +
    // "_000.tif".
    EXPECT_TRUE(fs::exists(dir.file("in/a_b__000.tif")));
    EXPECT_TRUE(fs::exists(dir.file("in/a_b_.sdf")));
    saveVolumeAsStack(v, "", in, in, calibration(1.0f, 1.0f), 1.0f);
    // An empty name becomes "_", so two underscores stand before the number.
    EXPECT_TRUE(fs::exists(dir.file("in/__000.tif")));
    EXPECT_TRUE(fs::exists(dir.file("in/_.sdf")));
}

TEST(SaveVolumeTest, ASavedVolumeReadsBackAsTheSameVolume)
{
    TempDir dir;
    fs::create_directory(dir.path() / "A");
    fs::create_directory(dir.path() / "B");
    // The largest value is 4 + 9 + 100 = 113, so nothing is lost in the 8-bit images and the
    // volumes can be compared for equality. The sides 4 and 5 differ, which would reveal swapped
    // rows and columns.
    VoxelMatrix<float> v(4, 5, 3);
    for (int k = 0; k < 3; ++k)
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 5; ++j) v(i, j, k) = static_cast<float>(grey(j, i, k));
    saveVolumeAsStack(v, "V", dir.path().string() + "/A/", dir.path().string() + "/B/", calibration(0.5f, 0.5f),
                      3.0f);

    Stack stack;
    StackReader reader;
    // An ASSERT, because the checks below make no sense on a stack that was not read.
    ASSERT_TRUE(reader.read(stack, dir.file("B/V.sdf")));
    EXPECT_TRUE(reader.getLog().empty());
    ASSERT_EQ(stack.getNumSlices(), 3);
    EXPECT_EQ(stack.getSlice(2)->getName(), "002");
    // The spacing given on saving comes back as each slice's offset, and below as the voxel depth.
    EXPECT_EQ(stack.getSlice(2)->getRelativePosition(), 3.0f);
    const VoxelMatrix<float> back = stack.toVoxelMatrix<float>(COLOR_CONTENT_GRAY);
    EXPECT_TRUE(back == v);
    EXPECT_EQ(back.getVoxelCalibration().getVoxelWidth(), 0.5f);
    EXPECT_EQ(back.getVoxelCalibration().getVoxelHeight(), 0.5f);
    EXPECT_EQ(back.getVoxelCalibration().getVoxelDepth(), 3.0f);
}

}  // namespace stackvolume_test
