/*
 * Saves stacks through StackWriter into a temporary directory and checks the text that results;
 * other tests load that text with StackReader and compare the two stacks. Small TIFF files and
 * voxel matrices are written first, because the slices refer to them and their sizes end up in the
 * saved text. The SmallStack fixture builds one stack whose complete text is spelled out by hand,
 * and its tests alter that stack before saving it. Stack defaults have to be set before slices are
 * added, since the slice helper takes over the default calibration at that moment. The failure
 * tests put known content in the target file first and check that it survives.
 */
#include <filesystem>
#include <fstream>
#include <sstream>
#include <set>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>

#include "foundation/exception.h"
#include "foundation/lengthunit.h"
#include "geometry/vertices.h"
#include "imaging/image.h"
#include "imaging/imagesourcefile.h"
#include "imaging/imagesourcefilemosaic.h"
#include "imaging/imagesourcevoxelmatrixplane.h"
#include "imaging/imagewriter.h"
#include "imaging/pixelcalibration.h"
#include "imaging/voxelmatrix.h"
#include "stack/model.h"
#include "stack/modelitem.h"
#include "stack/modelitemproperties.h"
#include "stack/modelproperties.h"
#include "stack/pose.h"
#include "stack/stack.h"
#include "stack/stackslice.h"
#include "stack/stackreader.h"
#include "stack/stackwriter.h"
#include "tests/common/errors.h"
#include "tests/common/filesizelimit.h"
#include "tests/common/tempdir.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace stackwriter_test {

namespace fs = std::filesystem;

namespace {

// An 8-bit grey TIFF of the given size.
void writeTiff(const std::string& path, int width, int height)
{
    // Width comes first here, while the stack file lists the height first: an 8 by 6 image is
    // written as SliceSize1 6 and SliceSize2 8. The pixels play no part in the checks.
    Image image(width, height, 8);
    image.clear();
    ImageWriter().write(image, path, true);
}

// Binary mode keeps line ends as they are in the file, so exact comparisons hold. A file that
// cannot be opened yields an empty string instead of an error, so a missing file shows up as a
// text mismatch.
std::string readText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Replaces whatever the file held. The stream is closed on return, so the content is complete
// before the writer under test meets the file.
void writeText(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// The working directory for the lifetime of the object.
class WorkingDirectory
{
public:
    // The old directory is recorded by the initializer before the body changes it. The working
    // directory belongs to the whole process, so without the restoring destructor later tests
    // would resolve relative names from here.
    explicit WorkingDirectory(const fs::path& path) : previous_(fs::current_path()) { fs::current_path(path); }
    ~WorkingDirectory() { fs::current_path(previous_); }

private:
    fs::path previous_;
};

// Gives the slice the stack's calibration as it is at the time of the call, so a default changed
// afterwards leaves the slice with a calibration of its own. The slice is created with new and
// handed to the stack; the tests do not delete it.
StackSlice* addFileSlice(Stack& stack, const std::string& name, const std::string& file)
{
    auto* slice = new StackSlice;
    ImageSourceFile source;
    source.setFilename(file);
    slice->setImageSource(source);
    slice->setName(name);
    slice->setPixelCalibration(stack.getDefaultPixelCalibration());
    slice->setStack(&stack);
    stack.addSlice(slice);
    return slice;
}

// Vertex k gets the coordinates 2k+1 and 2k+2, so 8 vertices run from 1,2 to 15,16 and a lost or
// swapped value is noticed. With 0 the item keeps an empty list. attach() takes no arguments and
// relies on the model and slice set before it.
ModelItem* addItem(Model& model, StackSlice& slice, int numVertices)
{
    auto* item = new ModelItem;
    item->setModel(&model);
    item->setSlice(&slice);
    Vertices<int> list(2, 0, 0, 0);
    for (int k = 0; k < numVertices; ++k) {
        Vector<int> v(2u);
        v[0] = 2 * k + 1;
        v[1] = 2 * k + 2;
        list.append(v);
    }
    item->setVertices(list);
    item->attach();
    return item;
}

// Leaves the aspect ratio undefined, so the PIXASPECT in the saved text has to be derived as
// height over width: 0.5 and 0.5 give 1.
PixelCalibration calibration(float width, float height)
{
    PixelCalibration c;
    c.setPixelWidth(width);
    c.setPixelHeight(height);
    return c;
}

}  // namespace

// Compares the complete text, which pins the order of the statements and the default values
// together. Empty names are still written, as a pair of quotes.
TEST(StackWriterTest, EmptyStackWritesTheVersionAndTheTenStackStatements)
{
    TempDir dir;
    Stack stack;
    StackWriter writer;
    const std::string file = dir.file("empty.sdf");
    ASSERT_TRUE(writer.write(stack, file));
    EXPECT_EQ(readText(file),
              "FileFormatVersion 1.03;\n"
              "STACK \"\";\n"
              "LengthUnitScale -6;\n"
              "PIXASPECT 1;\n"
              "PIXWIDTH 1;\n"
              "RELPOSITION 0;\n"
              "LASTSEGMENTEDSLICE \"\";\n"
              "LASTREGISTEREDSLICE \"\";\n"
              "Annotation \"\";\n"
              "AbsoluteImagesPathPolicy false;\n"
              "InvertZAxis false;\n");
    EXPECT_EQ(writer.getNumFatalErrors(), 0);
    // The name is used as given: no extension is added, no temporary file stays.
    ASSERT_TRUE(writer.write(stack, dir.file("plain")));
    EXPECT_TRUE(fs::exists(dir.file("plain")));
    // The two entries are empty.sdf and plain; a leftover temporary file would make it three.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);
}

// A stack of four slices (images in the stack's directory and in img/), two models
// and a pose, with the text of the format written out by hand.
class SmallStack : public testing::Test
{
protected:
    // The values are chosen so that some equal the stack's defaults, and are left out of the text,
    // while others differ and are written. The third slice's image lies in img/ between slices
    // from the top directory, which forces the image path to change and change back.
    void SetUp() override
    {
        fs::create_directory(dir.path() / "img");
        writeTiff(dir.file("a.tif"), 8, 6);
        writeTiff(dir.file("img/b.tif"), 4, 3);

        stack.setName("S");
        stack.setAnnotation("line1\nx;y");
        // Has to come before the slices are added: s1, s3 and s4 take over this calibration and
        // therefore write no PIXASPECT or PIXWIDTH of their own.
        stack.setDefaultPixelCalibration(calibration(0.5f, 0.5f));
        stack.setLengthUnit(micrometre());
        stack.setDefaultSliceSpacing(2.0f);
        stack.setLastSegmentedSlice("s3");
        stack.setInvertedZAxis(true);

        StackSlice* s1 = addFileSlice(stack, "s1", dir.file("a.tif"));
        // Equal to the default spacing of 2, so expected() has no RELPOSITION under s1, whereas
        // the 3 of s2 is written.
        s1->setRelativePosition(2.0f);
        StackSlice* s2 = addFileSlice(stack, "s2", dir.file("a.tif"));
        s2->setRelativePosition(3.0f);
        // Defines width and aspect ratio but no height, the other way round from calibration().
        // The width has seven digits and comes out rounded to six, as 0.123457.
        PixelCalibration c;
        c.setPixelWidth(0.1234567f);
        c.setAspectRatio(2.0f);
        s2->setPixelCalibration(c);
        StackSlice* s3 = addFileSlice(stack, "s3", dir.file("img/b.tif"));
        // Zero is a defined position and must be written as POSITION 0, not taken for a missing
        // value.
        s3->setAbsolutePosition(0.0f);
        // The two shifts come first and the angle last, while the text has ROTATE 1.5 ahead of
        // SHIFT 0 -4.
        s3->setRegistration(Registration(0, -4, 1.5f));
        StackSlice* s4 = addFileSlice(stack, "s4", dir.file("a.tif"));
        s4->setAnnotation("note");

        auto* m = new Model;
        m->setName("m");
        m->getItemProperties().setLineWidth(1.5f);
        // The begin cap stays undefined, so the text has an EndCap line and nothing for the begin
        // cap; undefined is not the same as false.
        m->getProperties().setEndCapFlag(true);
        // Eight vertices are one more than fits on a data line: seven pairs fill the first line
        // and 15,16 wraps to the second.
        addItem(*m, *s1, 8);
        // An item without vertices is still written, with a lone semicolon as its data. The colour
        // set below belongs to this item, so it appears under its MODELITEM and leaves the red of
        // the model alone.
        ModelItem* second = addItem(*m, *s3, 0);
        Vector<int> green(3u);
        green[0] = 0;
        green[1] = 255;
        green[2] = 0;
        second->getProperties().setColor(green);
        stack.addModel(m);

        // Nothing defined: nothing but the name is written.
        auto* e = new Model;
        e->setName("e");
        e->setProperties(ModelProperties());
        e->setItemProperties(ModelItemProperties());
        stack.addModel(e);

        auto* pose = new Pose;
        pose->setName("p");
        // Angles are cut towards zero when written: 12.9 becomes 12 and -3.7 becomes -3, where
        // rounding would give 13 and -4.
        Vector<float> rotation(3u);
        rotation[0] = 12.9f;
        rotation[1] = 0.0f;
        rotation[2] = -3.7f;
        pose->setRotation(rotation);
        pose->setXTranslation(10);
        pose->setYTranslation(20);
        pose->setAmbientLight(5);
        // The pose needs its stack before attach(), which takes no arguments. Zoom and the other
        // two lights are not set, so the text shows their defaults of 100, 0 and 0.
        pose->setStack(stack);
        pose->attach();
    }

    // The scale is the power of ten relative to the metre. An empty stack writes the same -6.
    static LengthUnit micrometre()
    {
        LengthUnit u;
        u.setScale(-6);
        return u;
    }

    // Contains no temporary directory name, because under the relative policy image paths are
    // given from the directory of the saved file. It is therefore valid just for a save placed
    // beside a.tif. ImagesPath appears where the directory changes: not before s1 and s2, then
    // img/ for s3 and an empty path to return for s4.
    static const char* expected()
    {
        return "FileFormatVersion 1.03;\n"
               "STACK \"S\";\n"
               "LengthUnitScale -6;\n"
               "PIXASPECT 1;\n"
               "PIXWIDTH 0.5;\n"
               "RELPOSITION 2;\n"
               "LASTSEGMENTEDSLICE \"s3\";\n"
               "LASTREGISTEREDSLICE \"\";\n"
               "Annotation \"line1__NL__x__SC__y\";\n"
               "AbsoluteImagesPathPolicy false;\n"
               "InvertZAxis true;\n"
               "\n"
               "SLICE \"s1\" \"a.tif\";\n"
               "SliceSize1 6;\n"
               "SliceSize2 8;\n"
               "\n"
               "SLICE \"s2\" \"a.tif\";\n"
               "SliceSize1 6;\n"
               "SliceSize2 8;\n"
               "RELPOSITION 3;\n"
               "PIXASPECT 2;\n"
               "PIXWIDTH 0.123457;\n"
               "\n"
               "ImagesPath \"img/\";\n"
               "\n"
               "SLICE \"s3\" \"b.tif\";\n"
               "SliceSize1 3;\n"
               "SliceSize2 4;\n"
               "POSITION 0;\n"
               "ROTATE 1.5;\n"
               "SHIFT 0 -4;\n"
               "\n"
               "ImagesPath \"\";\n"
               "\n"
               "SLICE \"s4\" \"a.tif\";\n"
               "SliceSize1 6;\n"
               "SliceSize2 8;\n"
               "Annotation \"note\";\n"
               "\n"
               "MODEL \"m\";\n"
               "BRILLIANCY 32;\n"
               "COLOR 255 0 0;\n"
               "ECORENDERING false;\n"
               "FILLEDIN true;\n"
               "HIDDEN3D false;\n"
               "POINTSIZE 3;\n"
               "PRIMITIVE \"Polygon\";\n"
               "RENDERINGMODE \"Surface\";\n"
               "RESAMPLING 100 100;\n"
               "THICKNESS 1.5;\n"
               "TRANSPARENCY 255;\n"
               "VERTEXSYMBOL \"Sphere\";\n"
               "EndCap true;\n"
               "\n"
               "MODELITEM \"m\" \"s1\";\n"
               "MODELITEMDATA\n"
               " 1,2 3,4 5,6 7,8 9,10 11,12 13,14\n"
               " 15,16;\n"
               "\n"
               "MODELITEM \"m\" \"s3\";\n"
               "COLOR 0 255 0;\n"
               "MODELITEMDATA\n"
               ";\n"
               "\n"
               "MODEL \"e\";\n"
               "\n"
               "POSE \"p\";\n"
               "POSEROTATION 12 0 -3;\n"
               "POSESHIFT 10 20;\n"
               "POSEZOOM 100;\n"
               "AMBIENTLIGHT 5;\n"
               "DIFFUSELIGHT 0;\n"
               "SPECULARLIGHT 0;\n";
    }

    // Declared before the stack so that it is destroyed after it: the image files outlast the
    // slices that refer to them.
    TempDir dir;
    Stack stack;
};

TEST_F(SmallStack, WritesEveryBlockInTheFormatsText)
{
    StackWriter writer;
    ASSERT_TRUE(writer.write(stack, dir.file("small.sdf")));
    EXPECT_EQ(readText(dir.file("small.sdf")), expected());
}

// With this policy even the directory of the saved file is spelled out, so s1 gets an ImagesPath
// that the relative form leaves out, and the return before s4 names the root instead of an empty
// path.
TEST_F(SmallStack, AbsolutePolicyNamesEveryImageDirectoryInFull)
{
    stack.setAbsoluteImagesPathPolicy(true);
    ASSERT_TRUE(StackWriter().write(stack, dir.file("abs.sdf")));
    const std::string text = readText(dir.file("abs.sdf"));
    const std::string root = dir.path().string() + "/";
    // The searched text runs on to the SLICE line, so the path must stand directly before the
    // slice it applies to, not just somewhere in the file.
    EXPECT_NE(text.find("AbsoluteImagesPathPolicy true;\nInvertZAxis true;\n\nImagesPath \"" + root + "\";\n\nSLICE \"s1\""),
              std::string::npos);
    EXPECT_NE(text.find("\nImagesPath \"" + root + "img/\";\n\nSLICE \"s3\""), std::string::npos);
    EXPECT_NE(text.find("\nImagesPath \"" + root + "\";\n\nSLICE \"s4\""), std::string::npos);
}

// The images are unchanged and the saved file moves one level down, so the same two directories
// now become ../ and ../img/. The out directory has to be made first, because the writer does not
// create missing directories.
TEST_F(SmallStack, ImagesBesideAnotherDirectoryClimbWithDotDot)
{
    fs::create_directory(dir.path() / "out");
    ASSERT_TRUE(StackWriter().write(stack, dir.file("out/up.sdf")));
    const std::string text = readText(dir.file("out/up.sdf"));
    EXPECT_NE(text.find("\nImagesPath \"../\";\n\nSLICE \"s1\""), std::string::npos);
    EXPECT_NE(text.find("\nImagesPath \"../img/\";\n\nSLICE \"s3\""), std::string::npos);
}

TEST_F(SmallStack, RelativeNamesAreResolvedFromTheWorkingDirectory)
{
    // The stack is saved as "data/s.sdf" and its images were opened as "data/..."
    // and "img/...": the file records them from data/, not as given.
    fs::create_directory(dir.path() / "data");
    writeTiff(dir.file("data/c.tif"), 2, 2);
    // Declared after the images are written and destroyed before the fixture's directory is
    // removed, so the process does not stay in a deleted directory.
    WorkingDirectory cwd(dir.path());
    Stack relative;
    addFileSlice(relative, "c", "data/c.tif");
    addFileSlice(relative, "b", "img/b.tif");
    // Another spelling of the directory of the first slice. It has to resolve to the directory of
    // the file itself, hence the empty ImagesPath checked below.
    addFileSlice(relative, "c2", "./data/c.tif");
    ASSERT_TRUE(StackWriter().write(relative, "data/s.sdf"));
    const std::string text = readText(dir.file("data/s.sdf"));
    // A path starting with data would be looked up from data/ on reading and lead to data/data/.
    EXPECT_EQ(text.find("ImagesPath \"data"), std::string::npos);
    EXPECT_NE(text.find("InvertZAxis false;\n\nSLICE \"c\" \"c.tif\""), std::string::npos);
    EXPECT_NE(text.find("\nImagesPath \"../img/\";\n\nSLICE \"b\""), std::string::npos);
    EXPECT_NE(text.find("\nImagesPath \"\";\n\nSLICE \"c2\""), std::string::npos);
}

// The directory goes after the slices were set up. The size of s3 is still expected in the text
// although b.tif can no longer be opened, so the writer must manage without reading the image at
// that point.
TEST_F(SmallStack, AVanishedImageDirectoryIsWrittenAbsolute)
{
    fs::remove_all(dir.path() / "img");
    ASSERT_TRUE(StackWriter().write(stack, dir.file("gone.sdf")));
    const std::string text = readText(dir.file("gone.sdf"));
    EXPECT_NE(text.find("\nImagesPath \"" + dir.path().string() + "/img/\";\n\nSLICE \"s3\" \"b.tif\";\n"
                        "SliceSize1 3;\n"),
              std::string::npos);
}

TEST_F(SmallStack, AFailingSaveKeepsThePreviousFile)
{
    const std::string file = dir.file("keep.sdf");
    writeText(file, "previous");

    // A getter that raises (a slice without an image source).
    auto* bare = new StackSlice;
    bare->setName("bare");
    bare->setStack(&stack);
    stack.addSlice(bare);
    StackWriter writer;
    // The error raised by the slice ends as a false result, not as an exception reaching the
    // caller, and the old content must not have been touched by then.
    EXPECT_FALSE(writer.write(stack, file));
    EXPECT_EQ(readText(file), "previous");

    // No directory to write into, and a directory in the file's place.
    Stack empty;
    // An empty stack is used from here on, so that the failures can come from the target path
    // alone and not from the slice without an image.
    EXPECT_FALSE(writer.write(empty, dir.file("missing/s.sdf")));
    EXPECT_FALSE(fs::exists(dir.file("missing")));
    fs::create_directory(dir.path() / "taken.sdf");
    EXPECT_FALSE(writer.write(empty, dir.file("taken.sdf")));
    EXPECT_TRUE(fs::is_directory(dir.path() / "taken.sdf"));

    // Nothing but the files of the test is left behind.
    for (const auto& entry : fs::directory_iterator(dir.path()))
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
}

TEST_F(SmallStack, ASaveCutShortKeepsThePreviousFile)
{
    const std::string file = dir.file("keep.sdf");
    writeText(file, "previous");
    // The listing is taken after keep.sdf exists, so equality afterwards means that nothing was
    // added and nothing removed.
    const std::set<std::string> before = namesIn(dir.path());
    // The text of the small stack is about 1.3 kB.
    const LimitedCall call = callUnderFileSizeLimit(512, [&] { return StackWriter().write(stack, file); });
    EXPECT_TRUE(call.returned);
    EXPECT_EQ(call.outcome, "false");
    EXPECT_EQ(readText(file), "previous");
    EXPECT_EQ(namesIn(dir.path()), before);
}

TEST(StackWriterTest, RealsHaveSixSignificantDigitsAndCalibrationsTheirDerivedValues)
{
    TempDir dir;
    struct Row {
        float width;
        float value;
        const char* aspect;
        const char* written;
    };
    // The default calibration defines only the width and the height: the aspect
    // ratio written is the derived one (height 3 over width 1.5).
    const Row rows[] = {{1.5f, 0.1234567f, "2", "0.123457"},
                        {1.5f, 1e-05f, "2", "1e-05"},
                        {1.5f, 1234567.0f, "2", "1.23457e+06"},
                        {1.5f, -2.5f, "2", "-2.5"}};
    // A fresh stack per row keeps values from leaking between rows, while r.sdf is overwritten
    // each time. The check has PIXWIDTH 1.5 built in, so a row with another width would need that
    // text changed too.
    for (const Row& row : rows) {
        Stack stack;
        stack.setDefaultPixelCalibration(calibration(row.width, 2.0f * row.width));
        stack.setDefaultRelativePosition(row.value);
        ASSERT_TRUE(StackWriter().write(stack, dir.file("r.sdf")));
        const std::string text = readText(dir.file("r.sdf"));
        EXPECT_NE(text.find(std::string("PIXASPECT ") + row.aspect + ";\nPIXWIDTH 1.5;\n"), std::string::npos)
            << text;
        EXPECT_NE(text.find(std::string("RELPOSITION ") + row.written + ";\n"), std::string::npos) << text;
    }
}

TEST(StackWriterTest, MosaicTilesCarryTheirDirectoriesAndQuotedNames)
{
    TempDir dir;
    fs::create_directory(dir.path() / "tiles");
    writeTiff(dir.file("t11.tif"), 4, 3);
    writeTiff(dir.file("tiles/t 12.tif"), 5, 3);
    writeTiff(dir.file("tiles/t21.tif"), 4, 2);
    Stack stack;
    auto* slice = new StackSlice;
    ImageSourceFileMosaic mosaic(2, 2);
    // Rows and columns count from 0 here and from 1 in the file, so (0, 1) becomes IMAGE 1 2. Tile
    // (1, 1) is left without a file and must produce no IMAGE line.
    mosaic.setFilename(0, 0, dir.file("t11.tif"));
    mosaic.setFilename(0, 1, dir.file("tiles/t 12.tif"));
    mosaic.setFilename(1, 0, dir.file("tiles/t21.tif"));
    slice->setImageSource(mosaic);
    slice->setName("mos");
    slice->setStack(&stack);
    stack.addSlice(slice);
    // An empty grid has no size.
    auto* none = new StackSlice;
    none->setImageSource(ImageSourceFileMosaic(0, 0));
    none->setName("none");
    none->setStack(&stack);
    stack.addSlice(none);

    ASSERT_TRUE(StackWriter().write(stack, dir.file("m.sdf")));
    const std::string text = readText(dir.file("m.sdf"));
    // The directory changes in the middle of the slice, so ImagesPath stands between the IMAGE
    // lines, and the second tile from tiles/ does not repeat it. The sizes are sums over the grid:
    // 3 + 2 rows of pixels give 5, and 4 + 5 columns give 9.
    EXPECT_NE(text.find("\n\nSLICE \"mos\" 2 2;\n"
                        "IMAGE 1 1 \"t11.tif\";\n"
                        "ImagesPath \"tiles/\";\n"
                        "IMAGE 1 2 \"t 12.tif\";\n"
                        "IMAGE 2 1 \"t21.tif\";\n"
                        "SliceSize1 5;\n"
                        "SliceSize2 9;\n"
                        "\n"
                        "SLICE \"none\" 0 0;\n"
                        "SliceSize1 0;\n"
                        "SliceSize2 0;\n"),
              std::string::npos)
        << text;
}

TEST(StackWriterTest, VoxelMatrixPlanesAreWrittenAsStackSlices)
{
    TempDir dir;
    fs::create_directory(dir.path() / "vm");
    // The first two extents are those of a plane and become SliceSize1 3 and SliceSize2 4; the
    // third is the number of planes.
    VoxelMatrix<float> volume(3, 4, 2);
    volume.setZeros();
    volume.save(dir.file("vm/v.vm"), true);
    Stack stack;
    auto* slice = new StackSlice;
    ImageSourceVoxelMatrixPlane plane;
    plane.setVoxelMatrixFilename(dir.file("vm/v.vm"));
    // The plane number is written as it stands, unlike the tile indices of a mosaic, which are
    // raised by one.
    plane.setPlane(1);
    slice->setImageSource(plane);
    slice->setName("p1");
    slice->setStack(&stack);
    stack.addSlice(slice);

    ASSERT_TRUE(StackWriter().write(stack, dir.file("v.sdf")));
    EXPECT_NE(readText(dir.file("v.sdf"))
                  .find("\n\nImagesPath \"vm/\";\n\nStackSlice \"p1\" \"v.vm\" 1;\nSliceSize1 3;\nSliceSize2 4;\n"),
              std::string::npos)
        << readText(dir.file("v.sdf"));
}

// Each text holds something that would be altered on reading: a comment sign, a leading blank, a
// double blank, a tab and quotes. The searches can cover the complete file because the statements
// of an empty stack contain none of these themselves.
TEST(StackWriterTest, TextsTheLexingWouldSpoilAreEncoded)
{
    TempDir dir;
    Stack stack;
    stack.setName("a#b");
    stack.setLastSegmentedSlice(" a");
    stack.setLastRegisteredSlice("a  b");
    stack.setAnnotation("tab\there # \"q\"");
    ASSERT_TRUE(StackWriter().write(stack, dir.file("t.sdf")));
    const std::string text = readText(dir.file("t.sdf"));
    // No comment starts, no blank run or tab remains.
    EXPECT_EQ(text.find('#'), std::string::npos) << text;
    EXPECT_EQ(text.find('\t'), std::string::npos) << text;
    EXPECT_EQ(text.find("  "), std::string::npos) << text;
    // 23 is the hexadecimal code of the # character.
    EXPECT_NE(text.find("STACK \"a__X23__b\";\n"), std::string::npos) << text;
}

TEST(StackWriterTest, WritesTheBodyPartsToAnyStream)
{
    Stack stack;
    auto* m = new Model;
    m->setName("only");
    m->setProperties(ModelProperties());
    m->setItemProperties(ModelItemProperties());
    // Sets the width without a height, so the model block must stay without a quad-mesh line.
    m->getProperties().setQuadMeshWidth(7);
    stack.addModel(m);
    StackWriter writer;
    std::ostringstream models;
    writer.writeModels(stack, models);
    // A quad-mesh size needs both its values.
    EXPECT_EQ(models.str(), "\nMODEL \"only\";\n");
    std::ostringstream poses;
    writer.writePoses(stack, poses);
    EXPECT_EQ(poses.str(), "");
}

namespace {

// Reads the file into the stack; the log lines joined for messages.
std::string readStack(Stack& stack, const std::string& file, StackReader& reader)
{
    // Reading can succeed although single statements failed, so callers have to check the returned
    // log as well. This is an EXPECT because the ASSERT macros return without a value and cannot
    // be used in a function that returns a string.
    EXPECT_TRUE(reader.read(stack, file));
    std::string log;
    for (const std::string& line : reader.getLog()) log += line + "\n";
    return log;
}

}  // namespace

TEST_F(SmallStack, ReadsBackAndSavesAgainToTheSameText)
{
    stack.deleteModel(1);  // a model without attributes reads back with the defaults
    ASSERT_TRUE(StackWriter().write(stack, dir.file("first.sdf")));

    Stack back;
    StackReader reader;
    const std::string log = readStack(back, dir.file("first.sdf"), reader);
    // Only the item without vertices fails, on its argument count.
    EXPECT_EQ(log, "Error on MODELITEMDATA: invalid number of arguments.\n");
    EXPECT_EQ(reader.getNumFatalErrors(), 0);

    EXPECT_EQ(back.getName(), "S");
    EXPECT_EQ(back.getAnnotation(), "line1\nx;y");
    EXPECT_TRUE(back.hasInvertedZAxis());
    ASSERT_EQ(back.getNumSlices(), 4);
    const char* const images[] = {"a.tif", "a.tif", "img/b.tif", "a.tif"};
    for (int i = 0; i < 4; ++i) {
        const StackSlice& s = *back.getSlice(i);
        EXPECT_EQ(s.getName(), stack.getSlice(i)->getName());
        const auto& source = dynamic_cast<const ImageSourceFile&>(s.getImageSource());
        // Compares the files and not the names, since the reader may spell the path differently
        // from the test.
        EXPECT_TRUE(fs::equivalent(source.getFilename(), dir.file(images[i]))) << source.getFilename();
        // s1 was saved without a position because it equals the default spacing, so this also
        // checks that the reader applies that default.
        EXPECT_EQ(s.getAbsolutePosition(), stack.getSlice(i)->getAbsolutePosition()) << i;
        EXPECT_EQ(s.getRegistration(), stack.getSlice(i)->getRegistration()) << i;
        EXPECT_EQ(s.getAnnotation(), stack.getSlice(i)->getAnnotation()) << i;
    }
    // Six significant digits are written.
    EXPECT_EQ(back.getSlice(1)->getPixelCalibration().getPixelWidth(), 0.123457f);
    ASSERT_EQ(back.getNumModels(), 1);
    const Model& m = *back.getModel(0);
    EXPECT_EQ(m.getItemProperties().getLineWidth(), 1.0f);  // THICKNESS is read as an integer
    EXPECT_TRUE(m.getProperties().getEndCapFlag());
    EXPECT_FALSE(m.getProperties().hasBeginCapFlag());
    // The second item exists although its data statement failed: the MODELITEM line alone is
    // enough to create it, and its colour is kept.
    ASSERT_EQ(m.getNumItems(), 2);
    EXPECT_EQ(m.getItem(0)->getSize(), 8);
    // The last vertex, 2 * 7 + 1 = 15, stands on the wrapped second data line.
    EXPECT_EQ(m.getItem(0)->getVertices().vertex(7)[0], 15);
    EXPECT_EQ(m.getItem(0)->getSlice(), back.getSlice(0));
    EXPECT_EQ(m.getItem(1)->getProperties().getColor()[1], 255);
    ASSERT_EQ(back.getNumPoses(), 1);
    EXPECT_EQ(back.getPose(0).getXRotation(), 12);
    EXPECT_EQ(back.getPose(0).getYTranslation(), 20);

    // The line width aside, saving what was read gives the same file.
    back.getModel(0)->getItemProperties().setLineWidth(1.5f);
    // Saved into the same directory as the first file; elsewhere the relative image paths would
    // differ and the texts could not match.
    ASSERT_TRUE(StackWriter().write(back, dir.file("second.sdf")));
    EXPECT_EQ(readText(dir.file("second.sdf")), readText(dir.file("first.sdf")));
}

TEST_F(SmallStack, HostileTextsReadBackEqual)
{
    // Includes a text that already looks like an encoded character: "__X23__" must come back as it
    // is and not turn into "#". Others end in a blank or a quote, where the closing quote of the
    // statement could be misplaced.
    const std::string texts[] = {"a#b", " a", "a  b", "a\tb", "a\" b", "__X23__", "q\"", "end "};
    // The fixture's models hold an item without vertices, which would add a line to the log that
    // is expected to be empty below.
    stack.deleteAllModels();
    for (const std::string& text : texts) {
        stack.setName(text);
        stack.setAnnotation(text + ";\n" + text);
        stack.setLastRegisteredSlice(text);
        stack.getSlice(0)->setName(text);
        stack.getSlice(1)->setAnnotation(text);
        auto* m = new Model;
        m->setName(text);
        // The item refers to its model and slice by name in the file, so it finds its slice again
        // just when both places encode the text alike.
        addItem(*m, *stack.getSlice(0), 3);
        stack.addModel(m);
        ASSERT_TRUE(StackWriter().write(stack, dir.file("hostile.sdf")));

        Stack back;
        StackReader reader;
        EXPECT_EQ(readStack(back, dir.file("hostile.sdf"), reader), "") << text;
        EXPECT_EQ(back.getName(), text);
        EXPECT_EQ(back.getAnnotation(), text + ";\n" + text);
        EXPECT_EQ(back.getLastRegisteredSlice(), text);
        ASSERT_EQ(back.getNumSlices(), 4) << text;
        EXPECT_EQ(back.getSlice(0)->getName(), text);
        EXPECT_EQ(back.getSlice(1)->getAnnotation(), text);
        // A text that broke out of its quotes could swallow the statements after it, so a slice
        // behind the altered ones is checked too.
        EXPECT_EQ(back.getSlice(2)->getName(), "s3");
        ASSERT_EQ(back.getNumModels(), 1) << text;
        EXPECT_EQ(back.getModel(0)->getName(), text);
        ASSERT_EQ(back.getModel(0)->getNumItems(), 1) << text;
        EXPECT_EQ(back.getModel(0)->getItem(0)->getSlice(), back.getSlice(0));
        // The next round expects exactly one model.
        stack.deleteAllModels();
    }
}

TEST(StackWriterTest, AStackOpenedByARelativePathSavesAndReadsBack)
{
    TempDir dir;
    fs::create_directory(dir.path() / "data");
    fs::create_directory(dir.path() / "data/img");
    writeTiff(dir.file("data/c.tif"), 2, 2);
    writeTiff(dir.file("data/img/d.tif"), 3, 2);
    {
        // The block ends the stay in this directory, so the last read below runs from the previous
        // working directory and has to succeed without its help.
        WorkingDirectory cwd(dir.path());
        Stack stack;
        addFileSlice(stack, "c", "data/c.tif");
        addFileSlice(stack, "d", "data/img/d.tif");
        ASSERT_TRUE(StackWriter().write(stack, "data/s.sdf"));

        // Opened by its relative name, saved again under it, read again.
        Stack opened;
        StackReader reader;
        EXPECT_EQ(readStack(opened, "data/s.sdf", reader), "");
        // Saving what was just read shows whether the reader resolved the image names properly: a
        // wrong base directory would now go into the file and make the next read miss the images.
        ASSERT_TRUE(StackWriter().write(opened, "data/s.sdf"));
        Stack again;
        EXPECT_EQ(readStack(again, "data/s.sdf", reader), "");
        EXPECT_EQ(reader.getNumFatalErrors(), 0);
        ASSERT_EQ(again.getNumSlices(), 2);
        // 3 is the width of d.tif, the image in the subdirectory.
        EXPECT_EQ(again.getSlice(1)->getImageSource().getSize2(), 3);
    }
    // From another working directory, by its absolute name.
    Stack elsewhere;
    StackReader reader;
    EXPECT_EQ(readStack(elsewhere, dir.file("data/s.sdf"), reader), "");
    ASSERT_EQ(elsewhere.getNumSlices(), 2);
    EXPECT_TRUE(fs::equivalent(dynamic_cast<const ImageSourceFile&>(elsewhere.getSlice(1)->getImageSource())
                                   .getFilename(),
                               dir.file("data/img/d.tif")));
}

// The second tile and the voxel matrix share the tiles/ directory, so the path switched to inside
// the mosaic also matters for the slice that follows it. An empty log shows that the blank in the
// tile's name did not split its statement.
TEST(StackWriterTest, MosaicsAndVoxelMatrixPlanesReadBack)
{
    TempDir dir;
    fs::create_directory(dir.path() / "tiles");
    writeTiff(dir.file("t11.tif"), 4, 3);
    writeTiff(dir.file("tiles/t 12.tif"), 5, 3);
    VoxelMatrix<float> volume(3, 4, 2);
    volume.setZeros();
    volume.save(dir.file("tiles/v.vm"), true);
    Stack stack;
    auto* slice = new StackSlice;
    ImageSourceFileMosaic mosaic(1, 2);
    mosaic.setFilename(0, 0, dir.file("t11.tif"));
    mosaic.setFilename(0, 1, dir.file("tiles/t 12.tif"));
    slice->setImageSource(mosaic);
    slice->setName("mos");
    slice->setStack(&stack);
    stack.addSlice(slice);
    auto* planeSlice = new StackSlice;
    ImageSourceVoxelMatrixPlane plane;
    plane.setVoxelMatrixFilename(dir.file("tiles/v.vm"));
    plane.setPlane(1);
    planeSlice->setImageSource(plane);
    planeSlice->setName("p1");
    planeSlice->setStack(&stack);
    stack.addSlice(planeSlice);
    ASSERT_TRUE(StackWriter().write(stack, dir.file("m.sdf")));

    Stack back;
    StackReader reader;
    EXPECT_EQ(readStack(back, dir.file("m.sdf"), reader), "");
    ASSERT_EQ(back.getNumSlices(), 2);
    EXPECT_EQ(back.getSlice(0)->getImageSource().getSize2(), 9);
    const auto& tiles = dynamic_cast<const ImageSourceFileMosaic&>(back.getSlice(0)->getImageSource());
    EXPECT_TRUE(fs::equivalent(tiles.getFilename(0, 1), dir.file("tiles/t 12.tif")));
    const auto& p = dynamic_cast<const ImageSourceVoxelMatrixPlane&>(back.getSlice(1)->getImageSource());
    EXPECT_EQ(p.getPlane(), 1);
    EXPECT_TRUE(fs::equivalent(p.getVoxelMatrixFilename(), dir.file("tiles/v.vm")));
}

namespace {

// Every attribute of both sets, from one seed; integral values read back exactly.
void setEverything(Model& model, MPrimitive geometry, int seed)
{
    // Odd and even seeds give opposite flags and different modes, so neighbouring models cannot be
    // mistaken for each other. With the seeds 1 to 4 used here, visibility is false for 3 alone.
    // Both quad-mesh values are set because one of them alone is not written.
    ModelProperties& p = model.getProperties();
    p.setGeometry(geometry);
    p.setRenderingMode(seed % 2 ? WireframeRendering : CurveRendering);
    p.setSurfaceOpacity(static_cast<float>(100 + seed));
    p.setSurfaceShininess(static_cast<float>(10 + seed));
    p.setQuadMeshWidth(static_cast<unsigned int>(20 + seed));
    p.setQuadMeshHeight(static_cast<unsigned int>(30 + seed));
    p.setEconomicRendering(seed % 2 == 0);
    p.setBeginCapFlag(seed % 2 == 1);
    p.setEndCapFlag(true);
    ModelItemProperties& d = model.getItemProperties();
    Vector<int> color(3u);
    color[0] = seed;
    color[1] = 2 * seed;
    color[2] = 255 - seed;
    d.setColor(color);
    // Kept integral because THICKNESS is read as an integer.
    d.setLineWidth(static_cast<float>(1 + seed));
    d.setPointSize(static_cast<float>(2 + seed));
    d.setVertexSymbol(seed % 2 ? DiamondSymbol : TetrahedronSymbol);
    d.setVertexSymbolFilling(seed % 2 == 0);
    d.setRenderingVisibility(seed % 3 != 0);
}

}  // namespace

TEST_F(SmallStack, EveryItemReadsBackOnItsOwnModelAndSlice)
{
    stack.deleteAllModels();
    // A mosaic slice with tiles in a subdirectory and empty rows and columns, and
    // names the file format cannot carry as they are.
    writeTiff(dir.file("img/t1.tif"), 4, 3);
    writeTiff(dir.file("img/t 2.tif"), 5, 3);
    auto* mosaicSlice = new StackSlice;
    // Two tiles at opposite corners of the grid: the empty row and columns between them count as
    // nothing, so the sizes come to 3 + 3 = 6 and 4 + 5 = 9.
    ImageSourceFileMosaic mosaic(3, 40);
    mosaic.setFilename(0, 0, dir.file("img/t1.tif"));
    mosaic.setFilename(2, 39, dir.file("img/t 2.tif"));
    mosaicSlice->setImageSource(mosaic);
    mosaicSlice->setName("mosaic #1");
    // Inserted at position 1, so s2, s3 and s4 move up by one and the loops below run over five
    // slices.
    stack.addSlice(mosaicSlice, 1);
    stack.getSlice(0)->setName(" a\tb;");
    // Models of one name, the default one, with different geometries, and one more.
    const MPrimitive geometries[] = {Polygon, Polyline, Polypoint, Polyline};
    // Three models share a name, so the reader cannot assign an item by model name alone without
    // mixing them up.
    const char* const names[] = {"<model>", "<model>", "q\" b#", "<model>"};
    for (int m = 0; m < 4; ++m) {
        auto* model = new Model;
        model->setName(names[m]);
        setEverything(*model, geometries[m], m + 1);
        for (int k = 0; k < stack.getNumSlices(); ++k) {
            // Leaves a different set of slices empty from one model to the next: model 0 skips
            // slices 0 and 3, model 1 skips 2, model 2 skips 1 and 4. An item put on the wrong
            // model then changes the counts.
            if ((k + m) % 3 == 0) continue;
            // At least two vertices, so no item fails on empty data, and the number varies with
            // slice and model.
            ModelItem* item = addItem(*model, *stack.getSlice(k), 2 + k + m);
            // Items on odd slices keep no attributes of their own, so the comparison below also
            // catches model attributes copied into items on reading.
            if (k % 2 == 0) {
                Vector<int> color(3u);
                color[0] = k;
                color[1] = m;
                color[2] = 7;
                item->getProperties().setColor(color);
                item->getProperties().setPointSize(static_cast<float>(k + 4));
                item->getProperties().setLineWidth(2.0f);
                item->getProperties().setVertexSymbol(CubeSymbol);
                item->getProperties().setVertexSymbolFilling(false);
                item->getProperties().setRenderingVisibility(false);
            }
        }
        stack.addModel(model);
    }
    ASSERT_TRUE(StackWriter().write(stack, dir.file("all.sdf")));

    Stack back;
    StackReader reader;
    EXPECT_EQ(readStack(back, dir.file("all.sdf"), reader), "");
    ASSERT_EQ(back.getNumSlices(), stack.getNumSlices());
    for (int k = 0; k < stack.getNumSlices(); ++k) EXPECT_EQ(back.getSlice(k)->getName(), stack.getSlice(k)->getName());
    const auto& tiles = dynamic_cast<const ImageSourceFileMosaic&>(back.getSlice(1)->getImageSource());
    EXPECT_EQ(tiles.getRows(), 3);
    EXPECT_EQ(tiles.getCols(), 40);
    EXPECT_TRUE(fs::equivalent(tiles.getFilename(2, 39), dir.file("img/t 2.tif")));
    EXPECT_EQ(tiles.getSize1(), 6);
    EXPECT_EQ(tiles.getSize2(), 9);
    ASSERT_EQ(back.getNumModels(), 4);
    for (int m = 0; m < 4; ++m) {
        SCOPED_TRACE(m);
        const Model& original = *stack.getModel(m);
        const Model& read = *back.getModel(m);
        EXPECT_EQ(read.getName(), original.getName());
        EXPECT_TRUE(read.getProperties() == original.getProperties());
        EXPECT_TRUE(read.getItemProperties() == original.getItemProperties());
        ASSERT_EQ(read.getNumItems(), original.getNumItems());
        for (int i = 0; i < original.getNumItems(); ++i) {
            const ModelItem& a = *original.getItem(i);
            const ModelItem& b = *read.getItem(i);
            EXPECT_EQ(b.getModel(), &read);
            // The two stacks hold different slice objects, so positions are compared instead of
            // pointers.
            EXPECT_EQ(back.findSlice(b.getSlice()), stack.findSlice(a.getSlice())) << i;
            EXPECT_TRUE(b.getProperties() == a.getProperties()) << i;
            // Stops here on a mismatch, since the loop below indexes both vertex lists with the
            // same count.
            ASSERT_EQ(b.getSize(), a.getSize()) << i;
            for (int v = 0; v < a.getSize(); ++v) {
                EXPECT_EQ(b.getVertices().vertex(v)[0], a.getVertices().vertex(v)[0]);
                EXPECT_EQ(b.getVertices().vertex(v)[1], a.getVertices().vertex(v)[1]);
            }
        }
    }
}

TEST_F(SmallStack, SlicesHoldingItemsMustHaveNamesOfTheirOwn)
{
    ASSERT_TRUE(StackWriter().write(stack, dir.file("keep.sdf")));
    const std::string before = readText(dir.file("keep.sdf"));
    // s1 holds an item: another slice of that name would take it when read back. The
    // refusal gives the positions of every slice of the name.
    const struct {
        // Zero-based slice indices, whereas the message counts from 1. The first case names the
        // same slice twice to fill the array.
        int renamed[2];
        const char* what;
    } cases[] = {
        {{3, 3}, "Slice names must be unique: s1 (slices 1 and 4)"},
        {{1, 3}, "Slice names must be unique: s1 (slices 1, 2 and 4)"},
    };
    for (const auto& c : cases) {
        for (int i : c.renamed) stack.getSlice(i)->setName("s1");
        // A clash of names is a UsageError and not a false result, unlike the failures that occur
        // while saving. The second case builds on the first, as slice 3 keeps the name s1 between
        // them.
        expectError<UsageError>([&] { StackWriter().write(stack, dir.file("keep.sdf")); },
                                "bool StackWriter::write(const Stack&, const std::string&)", c.what);
        EXPECT_EQ(readText(dir.file("keep.sdf")), before);
    }
    // Undoes the renaming, so that s1 is unique again; the next rename then makes two slices
    // called s2, neither of which holds an item.
    stack.getSlice(1)->setName("s2");
    // Slices without items may share a name.
    stack.getSlice(3)->setName("s2");
    EXPECT_TRUE(StackWriter().write(stack, dir.file("keep.sdf")));
}

// The backups move only for a write that replaces the file: a refused or failed write
// leaves the file and its backup as they were.
TEST_F(SmallStack, BackupsMoveOnlyForAWriteThatReplaces)
{
    const std::string name = dir.file("kept.sdf");
    writeText(name, "previous");
    // ~1 is the newest backup and higher numbers are older.
    writeText(name + "~1", "older");
    StackWriter writer;
    writer.setBackups(2);
    // Refused by the writer's checks.
    stack.getSlice(3)->setName("s1");
    EXPECT_THROW(writer.write(stack, name), UsageError);
    // Puts the unique name back, so that the next attempt passes the checks and fails in the
    // writing itself.
    stack.getSlice(3)->setName("s4");
    // Failed while the file was written (the text is about 1.3 kB).
    const LimitedCall failed = callUnderFileSizeLimit(512, [&] { return writer.write(stack, name); });
    EXPECT_TRUE(failed.returned);
    EXPECT_EQ(failed.outcome, "false");
    EXPECT_EQ(readText(name), "previous");
    EXPECT_EQ(readText(name + "~1"), "older");
    // With two backups allowed, moving them before the new text was complete would have pushed the
    // older one to ~2 by now.
    EXPECT_FALSE(std::filesystem::exists(name + "~2"));
    // Written.
    ASSERT_TRUE(writer.write(stack, name));
    // One successful write shifts the chain by a single step: the old file becomes ~1 and the
    // former ~1 becomes ~2. The two unsuccessful attempts before it must not have counted.
    EXPECT_EQ(readText(name + "~1"), "previous");
    EXPECT_EQ(readText(name + "~2"), "older");
    EXPECT_NE(readText(name), "previous");
}

}  // namespace stackwriter_test
