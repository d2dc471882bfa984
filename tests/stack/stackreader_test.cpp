/*
 * Runs StackReader from raw text to a filled Stack and checks each stage: statements cut from a
 * stream, their tokens, parsed values, the current objects in a StackIOContext, and the objects
 * and log lines that a whole file yields. Most file tests share a fixture whose read() writes the
 * text to a temporary directory and reads it back. Failed statements show up in the log and in the
 * fatal error count, while the read itself still returns true. The last tests feed random text
 * with fixed seeds to the reader and to slow, plain versions of the same rules, and demand equal
 * results.
 */
#include <sys/stat.h>

#include <cfloat>
#include <climits>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/progressmonitor.h"
#include "imaging/image.h"
#include "imaging/imagesourcefile.h"
#include "imaging/imagesourcefilemosaic.h"
#include "imaging/imagesourcevoxelmatrixplane.h"
#include "imaging/imagewriter.h"
#include "imaging/voxelmatrix.h"
#include "stack/calibrationcurve.h"
#include "stack/model.h"
#include "stack/modelitem.h"
#include "stack/pose.h"
#include "stack/stack.h"
#include "stack/stackiocontext.h"
#include "stack/stackreader.h"
#include "stack/stackslice.h"
#include "stack/standardimage.h"
#include "stack/standardsample.h"
#include "tests/common/tempdir.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace stackreader_test {

namespace {

// Turns each callback into one line of text in the order of the calls, so a test can compare a
// whole run of progress with a list of strings.
class Progress : public ProgressMonitor
{
public:
    void subjectStarted(const std::string& m) override { lines.push_back("started " + m); }
    void subjectFinished(const std::string& m) override { lines.push_back("finished " + m); }
    void subjectProgressed(unsigned int done, unsigned int total) override
    {
        lines.push_back(std::to_string(done) + "/" + std::to_string(total));
    }
    std::vector<std::string> lines;
};

void writeFile(const std::string& path, const std::string& text)
{
    // Binary mode keeps "\r\n" and single bytes as the test wrote them. The stream closes when the
    // function returns, so the text is on disk before a reader opens it.
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// An 8-bit grey TIFF of the given size.
void writeImage(const std::string& path, int width, int height)
{
    Image image(width, height, 8);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image.getPixels()[y][x] = static_cast<unsigned char>(x + y);
    ImageWriter().write(image, path, true);
}

// GoogleTest builds a new fixture for each test, so directory, stack and reader start fresh every
// time. Within one test they are shared: a second read() goes into the same stack.
class StackReaderFile : public ::testing::Test
{
protected:
    // Reads the text as dir/s.sdf into the stack; the reader's log is kept.
    bool read(const std::string& text)
    {
        writeFile(dir.file("s.sdf"), text);
        // The name is passed without its suffix, so each call also relies on the reader adding
        // ".sdf".
        return reader.read(stack, dir.file("s"));
    }
    std::string path(const std::string& name) const { return dir.file(name); }
    // Refers to the reader's own log, which the next read replaces; check it before reading again.
    const std::vector<std::string>& log() const { return reader.getLog(); }

    TempDir dir;
    Stack stack;
    StackReader reader;
};

// Takes the first statement of the text through both stages: readItemString joins the lines and
// drops the end mark, splitItemString cuts the result into tokens.
std::vector<std::string> tokensOf(const std::string& text)
{
    std::istringstream in(text);
    StackReader reader;
    StackReader::Tokens tokens;
    StackReader::splitItemString(tokens, reader.readItemString(in));
    return tokens;
}

using Strings = std::vector<std::string>;

}  // namespace

TEST(StackReaderLexing, StatementsAndTokens)
{
    struct Case {
        std::string text;
        Strings tokens;
    };
    // Blanks collapse before quotes are looked at, so "a  b" loses a blank even inside quotes, and
    // a quote followed by a blank becomes an empty token. Lines are joined without a separator:
    // "n" and "f" on two lines stay apart only if the second begins with a blank, otherwise they
    // merge into n""f. The last character goes whatever it is: "STACK a; x" loses the x and keeps
    // the semicolon.
    const Case cases[] = {
        {"STACK \"a\";\n", {"STACK", "a"}},
        {"STACK a;\n", {"STACK", "a"}},
        {"# whole line\nSTACK a; # comment\n", {"STACK", "a"}},
        {"  STACK \t  a  ;  \r\n", {"STACK", "a"}},
        {"STACK a;\r\n", {"STACK", "a"}},
        {"SLICE \"n\"\n \"f\";\n", {"SLICE", "n", "f"}},
        {"SLICE \"n\"\n\"f\";\n", {"SLICE", "n\"\"f"}},
        {"MODEL \"a;b\";\n", {"MODEL", "a;b"}},
        {"STACK \" a\";\n", {"STACK", "", "a\""}},
        {"STACK \"a \";\n", {"STACK", "a "}},
        {"STACK \"a  b\";\n", {"STACK", "a b"}},
        {"Annotation \"x\ty\";\n", {"Annotation", "x y"}},
        {"STACK \"a b;\n", {"STACK", "\"a b"}},
        {"STACK \";\n", {"STACK", ""}},
        {"STACK \"\";\n", {"STACK", ""}},
        {"STACK a\"b\"c;\n", {"STACK", "a\"b\"c"}},
        {"STACK a; x\n", {"STACK", "a;"}},
        {"MODELITEMDATA\n 1,2 3,4\n 5,6;\n", {"MODELITEMDATA", "1,2", "3,4", "5,6"}},
        {"STACK a;", {"STACK", "a"}},
    };
    for (const Case& c : cases) EXPECT_EQ(tokensOf(c.text), c.tokens) << c.text;
}

TEST(StackReaderLexing, EndsOfInput)
{
    StackReader reader;
    {
        std::istringstream in(";\nSTACK a;\n");
        // A lone end mark gives the same empty text as the end of the input, so a caller cannot
        // tell them apart and stops at either.
        EXPECT_EQ(reader.readItemString(in), "");
    }
    {
        // A statement without its end is dropped.
        std::istringstream in("STACK a;\nSTACK b\n");
        EXPECT_EQ(reader.readItemString(in), "STACK a");
        EXPECT_EQ(reader.readItemString(in), "");
    }
    {
        std::istringstream in("# only\n\n   \n# comments\n");
        EXPECT_EQ(reader.readItemString(in), "");
    }
}

TEST(StackReaderValues, IntegersSaturateRealsAreDecimal)
{
    // The longest integer prefix counts: "2.5" gives 2 and "7x" gives 7. Without a digit the
    // result is 0, and numbers beyond the int range stop at INT_MAX or INT_MIN rather than
    // wrapping.
    const std::pair<std::string, int> integers[] = {
        {"12", 12}, {"-3", -3}, {"+4", 4}, {"2.5", 2}, {"abc", 0}, {"", 0}, {"7x", 7}, {"-", 0},
        {"2147483647", INT_MAX}, {"-2147483648", INT_MIN}, {"2147483648", INT_MAX}, {"-2147483649", INT_MIN},
        {"99999999999999999999999999", INT_MAX}, {"-99999999999999999999999999", INT_MIN}, {"0012", 12},
    };
    for (const auto& [text, value] : integers) EXPECT_EQ(StackReader::parseInteger(text), value) << text;

    // strtod would accept nan, inf and hexadecimal forms; here they give 0, "0x1p3" because the
    // prefix ends at the x. An unfinished exponent is left out, so "1e" is 1, and overflow stops
    // at DBL_MAX, which keeps the results finite.
    const std::pair<std::string, double> reals[] = {
        {"1.5", 1.5}, {"-2e3", -2000}, {".5", 0.5}, {"+.5", 0.5}, {"5.", 5}, {"3abc", 3}, {"abc", 0},
        {"", 0}, {"nan", 0}, {"NAN", 0}, {"inf", 0}, {"-inf", 0}, {"infinity", 0}, {"0x1p3", 0}, {"-0x10", 0},
        {"1e999", DBL_MAX}, {"-1e999", -DBL_MAX}, {"1e-999", 0}, {"1e", 1}, {"+-1", 0}, {".", 0},
    };
    for (const auto& [text, value] : reals) EXPECT_EQ(StackReader::parseReal(text), value) << text;

    for (const char* t : {"1", "true"}) EXPECT_TRUE(StackReader::parseBoolean(t)) << t;
    // Matching is exact in case and length, and a text that is not a boolean counts as false
    // instead of being an error.
    for (const char* t : {"0", "false", "True", "yes", "TRUE", "", "2", "11", "truee"})
        EXPECT_FALSE(StackReader::parseBoolean(t)) << t;
}

TEST(StackIOContext, CurrentObjectRules)
{
    StackIOContext c;
    EXPECT_EQ(c.getStack(), nullptr);
    EXPECT_EQ(c.getModelProperties(), nullptr);
    EXPECT_EQ(c.getModelItemProperties(), nullptr);
    EXPECT_EQ(c.getImagesPath(), "");
    EXPECT_EQ(c.getStackFilename(), "");

    Stack stack;
    StackSlice slice;
    Model model;
    ModelItem item;
    Pose pose;
    StandardImage image;
    CalibrationCurve curve(image);
    StandardSample sample;

    // Setting one object can drop others, so the order of these calls decides what is left when
    // the checks start.
    auto setAll = [&] {
        c.setSample(&sample);
        c.setStandardImage(&image);
        c.setCalibrationCurve(&curve);
        c.setModel(&model);
        c.setItem(&item);
        c.setSlice(&slice);
        c.setPose(&pose);
    };
    // Each row: what is still current after making one object current over a
    // context where everything was set by hand.
    setAll();
    // Starting a slice leaves no model, item or sample current, while the calibration curve and
    // the pose stay.
    c.setSlice(&slice);
    EXPECT_EQ(c.getModel(), nullptr);
    EXPECT_EQ(c.getItem(), nullptr);
    EXPECT_EQ(c.getSample(), nullptr);
    EXPECT_EQ(c.getCalibrationCurve(), &curve);
    EXPECT_EQ(c.getPose(), &pose);

    // The item is set just before the model, so its loss shows that a new model ends the item in
    // progress.
    c.setItem(&item);
    c.setModel(&model);
    EXPECT_EQ(c.getSlice(), nullptr);
    EXPECT_EQ(c.getItem(), nullptr);
    // Addresses are compared: the context must hand out the model's own properties, not copies, or
    // statements would change nothing in the model. With no item current, the item properties are
    // the model's defaults.
    EXPECT_EQ(c.getModelProperties(), &model.getProperties());
    EXPECT_EQ(c.getModelItemProperties(), &model.getItemProperties());

    // An item in turn ends the slice and the model, and the item properties now belong to the item
    // itself. That is how one COLOR statement can serve model or item.
    c.setSlice(&slice);
    c.setItem(&item);
    EXPECT_EQ(c.getModel(), nullptr);
    EXPECT_EQ(c.getSlice(), nullptr);
    EXPECT_EQ(c.getModelProperties(), nullptr);
    EXPECT_EQ(c.getModelItemProperties(), &item.getProperties());

    // A standard image ends the curve set right before it, and slice, model and item are gone as
    // well.
    c.setSlice(&slice);
    c.setModel(&model);
    c.setItem(&item);
    c.setCalibrationCurve(&curve);
    c.setStandardImage(&image);
    EXPECT_EQ(c.getItem(), nullptr);
    EXPECT_EQ(c.getSlice(), nullptr);
    EXPECT_EQ(c.getModel(), nullptr);
    EXPECT_EQ(c.getCalibrationCurve(), nullptr);
    EXPECT_EQ(c.getStandardImage(), &image);

    // A curve replaces its standard image as the current object; a second CALIBRATIONCURVE
    // statement after it therefore finds no image.
    c.setSlice(&slice);
    c.setCalibrationCurve(&curve);
    EXPECT_EQ(c.getStandardImage(), nullptr);
    EXPECT_EQ(c.getSlice(), nullptr);

    // The curve has to survive a sample, since several samples may follow one curve. The pose set
    // at the start has outlived every change.
    c.setStandardImage(&image);
    c.setCalibrationCurve(&curve);
    c.setModel(&model);
    c.setSample(&sample);
    EXPECT_EQ(c.getModel(), nullptr);
    EXPECT_EQ(c.getStandardImage(), nullptr);
    EXPECT_EQ(c.getCalibrationCurve(), &curve);
    EXPECT_EQ(c.getSample(), &sample);
    EXPECT_EQ(c.getPose(), &pose);
}

TEST_F(StackReaderFile, MissingFileNamesAndSuffixes)
{
    // A file that cannot be found is reported by the return value alone: no log line, no fatal
    // error, and the stack stays as it was.
    EXPECT_FALSE(reader.read(stack, path("none")));
    EXPECT_TRUE(log().empty());
    EXPECT_EQ(reader.getNumFatalErrors(), 0);
    EXPECT_EQ(stack.getImagesPath(), "");
    EXPECT_EQ(stack.getName(), "");

    // The suffix test is case sensitive. "a.SDF" does not count as having one, so ".sdf" is added
    // and a.SDF.sdf is read; the file a.SDF itself must never be opened.
    writeFile(path("a.sdf"), "STACK a;\n");
    writeFile(path("a.SDF.sdf"), "STACK upper;\n");
    writeFile(path("a.SDF"), "STACK never;\n");
    EXPECT_TRUE(reader.read(stack, path("a")));
    EXPECT_EQ(stack.getName(), "a");
    EXPECT_TRUE(reader.read(stack, path("a.sdf")));
    EXPECT_EQ(stack.getName(), "a");
    EXPECT_TRUE(reader.read(stack, path("a.SDF")));
    EXPECT_EQ(stack.getName(), "upper");
}

TEST_F(StackReaderFile, CommentsOnly)
{
    Progress progress;
    reader.addMonitor(progress);
    ASSERT_TRUE(read("# nothing\n\n   \n# here\n"));
    EXPECT_TRUE(log().empty());
    EXPECT_EQ(stack.getNumSlices(), 0);
    // Without an ImagesPath statement the images path is the directory of the file read, with a
    // closing slash.
    EXPECT_EQ(stack.getImagesPath(), dir.path().string() + "/");
    // A file that states no version counts as 1.0, although a fresh StackIO object reports 1.03.
    EXPECT_EQ(reader.getFileFormatVersion(), 1.0f);
    const Strings expected = {"started Reading " + path("s.sdf") + "...", "0/100", "100/100", "finished "};
    EXPECT_EQ(progress.lines, expected);
}

TEST_F(StackReaderFile, ProgressAtMostOncePerPercent)
{
    std::string text = "# a long comment that the statements do not cover\n";
    // A thousand statements are far more than a hundred percent steps, so a report for each
    // statement would break the limit below.
    for (int i = 0; i < 1000; ++i) text += "STACK s" + std::to_string(i) + ";\n";
    Progress progress;
    reader.addMonitor(progress);
    ASSERT_TRUE(read(text));
    // Guards the index size() - 2 further down against a list that is too short.
    ASSERT_GE(progress.lines.size(), 4u);
    EXPECT_EQ(progress.lines[1], "0/100");
    EXPECT_EQ(progress.lines[progress.lines.size() - 2], "100/100");
    int last = -1;
    // The first and last lines are the started and finished messages, so the loop leaves them out.
    // std::stoi stops at the slash, reading "37/100" as 37, and the strict comparison rules out a
    // repeated percentage.
    for (std::size_t i = 1; i + 1 < progress.lines.size(); ++i) {
        const int done = std::stoi(progress.lines[i]);
        EXPECT_GT(done, last) << progress.lines[i];
        last = done;
    }
    // 101 values from 0 to 100 plus the started and finished lines make 103.
    EXPECT_LE(progress.lines.size(), 103u);
}

TEST_F(StackReaderFile, OneLineForEachKindOfFailure)
{
    writeImage(path("t.tif"), 4, 3);
    struct Case {
        std::string text;
        std::string line;
        int fatal;
    };
    // Only a failing image or tile counts as fatal in these rows; unknown keywords, wrong
    // arguments and wrong contexts are logged with a count of 0. The message repeats the spelling
    // found in the file, KRVCOLOR and not COLOR.
    const Case cases[] = {
        {"imagespath x;\n", "Error on imagespath: unknown keyword (ignored).", 0},
        {"STACK a b;\n", "Error on STACK: invalid number of arguments.", 0},
        {"BRILLIANCY 3;\n", "Error: BRILLIANCY is invalid in this context.", 0},
        {"KRVCOLOR 1 2 3;\n", "Error: KRVCOLOR is invalid in this context.", 0},
        {"MODEL m;\nPRIMITIVE Circle;\n", "Error on PRIMITIVE: invalid argument.", 0},
        {"SLICE s missing.tif;\n", "Error: " + path("") + "/missing.tif: Cannot open file for reading.", 1},
        {"STANDARDIMAGE a b;\nCALIBRATIONCURVE c;\nFIT Cubic;\n", "Error on FIT: Undocumented value error.", 0},
        {"SLICE m 1 1;\nIMAGE 1 1 t.tif;\nIMAGE 1 1 t.tif;\n", "Error on IMAGE: Mosaic position already set.", 1},
        {"SLICE m 1 1;\nIMAGE 1 1 none.tif;\n", "Error on IMAGE: Cannot open file for reading.", 1},
    };
    for (const Case& c : cases) {
        // The stack is new for each case but the reader is not, so the comparisons below also show
        // that log and fatal count start again with every read.
        Stack fresh;
        writeFile(path("s.sdf"), c.text);
        // The read succeeds in each case although a statement failed: a bad statement is logged
        // and reading goes on.
        ASSERT_TRUE(reader.read(fresh, path("s.sdf")));
        EXPECT_EQ(log(), Strings{c.line}) << c.text;
        EXPECT_EQ(reader.getNumFatalErrors(), c.fatal) << c.text;
    }
}

TEST_F(StackReaderFile, SlicesWithImages)
{
    writeImage(path("a.tif"), 5, 4);
    ::mkdir(path("img").c_str(), 0755);
    writeImage(path("img/b.tif"), 6, 2);
    // Statements before the first SLICE set defaults of the stack; the same keywords after a SLICE
    // change that slice alone. ImagesPath takes effect from its place in the file onwards, so
    // "gone" looks for a.tif under img/ and fails.
    ASSERT_TRUE(read("FileFormatVersion 1.03;\nPIXWIDTH 2;\nPIXASPECT 3;\nRELPOSITION 1.5;\n"
                     "SLICE \"one\" \"a.tif\";\nSliceSize1 4;\nSliceSize2 5;\nPOSITION 7.5;\nROTATE 12.5;\n"
                     "SHIFT 3 -4;\nAnnotation \"x__NL__y__SC__\";\n"
                     "ImagesPath \"img/\";\nSLICE \"two\" \"b.tif\";\nPIXWIDTH 0.5;\n"
                     "SLICE \"gone\" \"a.tif\";\nRELPOSITION 2;\n"));
    EXPECT_EQ(log(), Strings{"Error: " + path("img/") + "/a.tif: Cannot open file for reading."});
    ASSERT_EQ(stack.getNumSlices(), 3);
    const StackSlice& one = *stack.getSlice(0);
    EXPECT_EQ(one.getName(), "one");
    // Type 0 marks a source that is a single image file, which is what the cast on the next line
    // relies on.
    EXPECT_EQ(one.getImageSource().getType(), 0);
    EXPECT_EQ(static_cast<const ImageSourceFile&>(one.getImageSource()).getFilename(), path("") + "/a.tif");
    // The first size counts rows and the second columns: a.tif is 5 wide and 4 high, so the two
    // SliceSize statements agree with the image.
    EXPECT_EQ(one.getImageSource().getSize1(), 4);
    EXPECT_EQ(one.getImageSource().getSize2(), 5);
    // The slice would have taken the stack's relative position 1.5, but its own POSITION statement
    // switches it to an absolute one.
    EXPECT_FALSE(one.useRelativePosition());
    EXPECT_EQ(one.getAbsolutePosition(), 7.5f);
    EXPECT_EQ(one.getRegistration(), Registration(3, -4, 12.5f));
    EXPECT_EQ(one.getAnnotation(), "x\ny;");
    // The stack's calibration, copied when the slice was made, then completed.
    EXPECT_EQ(one.getPixelCalibration().getPixelWidth(), 2.0f);
    // The aspect ratio gives the height: width 2 times 3 is 6. Slice two keeps the ratio and
    // changes the width, so its height becomes 0.5 times 3, which is 1.5.
    EXPECT_EQ(one.getPixelCalibration().getPixelHeight(), 6.0f);
    const StackSlice& two = *stack.getSlice(1);
    EXPECT_EQ(static_cast<const ImageSourceFile&>(two.getImageSource()).getFilename(), path("img/") + "/b.tif");
    EXPECT_TRUE(two.useRelativePosition());
    EXPECT_EQ(two.getRelativePosition(), 1.5f);
    EXPECT_EQ(two.getPixelCalibration().getPixelWidth(), 0.5f);
    EXPECT_EQ(two.getPixelCalibration().getPixelHeight(), 1.5f);
    // A slice whose image failed stays current.
    EXPECT_EQ(stack.getSlice(2)->getRelativePosition(), 2.0f);
    // The PIXWIDTH given after slice two must not reach back into the stack's default.
    EXPECT_EQ(stack.getDefaultPixelCalibration().getPixelHeight(), 6.0f);
    EXPECT_EQ(reader.getNumFatalErrors(), 1);
}

TEST_F(StackReaderFile, ImageNamesOfOlderFiles)
{
    ::mkdir(path("img").c_str(), 0755);
    writeImage(path("img/b.tif"), 6, 2);
    // No version is stated, so the file counts as 1.0 and ImagesPath replaces the stack's images
    // path with the img directory.
    ASSERT_TRUE(read("ImagesPath img;\nSLICE \"two\" \"b.tif\";\nSLICE m 1 1;\nIMAGE 1 1 b.tif;\n"));
    // The streamed front() is evaluated only if the expectation fails, and then the log has a
    // first line.
    EXPECT_TRUE(log().empty()) << log().front();
    EXPECT_EQ(stack.getImagesPath(), path("img") + "/");
    EXPECT_FALSE(stack.getAbsoluteImagesPathPolicy());
    // The images path keeps its closing slash and another one is put before the name, hence the
    // double slash. The reader's own joining is compared here, so the expected text must not be
    // tidied.
    EXPECT_EQ(static_cast<const ImageSourceFile&>(stack.getSlice(0)->getImageSource()).getFilename(),
              path("img") + "//b.tif");
    const auto& mosaic = static_cast<const ImageSourceFileMosaic&>(stack.getSlice(1)->getImageSource());
    EXPECT_EQ(mosaic.getFilename(0, 0), path("img") + "//b.tif");

    Stack second;
    writeFile(path("abs.sdf"), "ImagesPath " + path("img") + ";\nSLICE s " + path("img/b.tif") + ";\n");
    ASSERT_TRUE(reader.read(second, path("abs.sdf")));
    EXPECT_TRUE(log().empty());
    // A relative argument left this policy off; an absolute one turns it on without a statement of
    // its own.
    EXPECT_TRUE(second.getAbsoluteImagesPathPolicy());
    EXPECT_EQ(second.getImagesPath(), path("img") + "/");
    // An image name that is already absolute is used as it stands, with no directory put before
    // it.
    EXPECT_EQ(static_cast<const ImageSourceFile&>(second.getSlice(0)->getImageSource()).getFilename(),
              path("img/b.tif"));
}

TEST_F(StackReaderFile, VersionToleranceDecidesTheImagePaths)
{
    ::mkdir(path("img").c_str(), 0755);
    writeImage(path("img/b.tif"), 6, 2);
    // At least 1.01: the path is the file's directory and the argument.
    ASSERT_TRUE(read("FileFormatVersion 1.009999;\nImagesPath img;\nSLICE s b.tif;\n"));
    EXPECT_TRUE(log().empty());
    // The stack keeps the file's directory as its images path, yet b.tif is found: under the newer
    // rule the argument steers the image lookup without changing the stack.
    EXPECT_EQ(stack.getImagesPath(), path(""));
    // Below it: the stack's own images path changes.
    Stack older;
    // 1.0099 lies 0.0001 below 1.01, beyond the tolerance, so the older rule applies to the same
    // statements.
    writeFile(path("o.sdf"), "FileFormatVersion 1.0099;\nImagesPath img;\nSLICE s b.tif;\n");
    ASSERT_TRUE(reader.read(older, path("o.sdf")));
    EXPECT_TRUE(log().empty());
    EXPECT_EQ(older.getImagesPath(), path("img") + "/");
}

TEST_F(StackReaderFile, Mosaics)
{
    writeImage(path("t.tif"), 4, 3);
    // Two numbers after the name make a mosaic, one file name a plain slice. Tile positions count
    // from 1, so in this 2 by 2 grid row 3 and column 0 are both refused. IMAGE after a plain
    // slice has no mosaic to fill, and the negative grid adds no slice.
    ASSERT_TRUE(read("FileFormatVersion 1.03;\nSLICE m 2 2;\nIMAGE 1 1 t.tif;\nIMAGE 2 2 t.tif;\nIMAGE 3 1 t.tif;\n"
                     "IMAGE 1 0 t.tif;\nSLICE single t.tif;\nIMAGE 1 1 t.tif;\nSLICE neg -1 2;\n"));
    const Strings expected = {"Error on IMAGE: invalid argument.", "Error on IMAGE: invalid argument.",
                              "Error: IMAGE is invalid in this context.", "Error on SLICE: invalid argument."};
    EXPECT_EQ(log(), expected);
    ASSERT_EQ(stack.getNumSlices(), 2);
    const auto& mosaic = static_cast<const ImageSourceFileMosaic&>(stack.getSlice(0)->getImageSource());
    EXPECT_EQ(mosaic.getRows(), 2);
    // IMAGE 2 2 ends up at row 1, column 1, counted from 0. A tile never named keeps an empty file
    // name.
    EXPECT_EQ(mosaic.getFilename(1, 1), path("") + "/t.tif");
    EXPECT_EQ(mosaic.getFilename(0, 1), "");
    // Tiles are 4 wide and 3 high. Both rows and both columns hold one tile, which makes 2 times 3
    // and 2 times 4.
    EXPECT_EQ(mosaic.getSize1(), 6);
    EXPECT_EQ(mosaic.getSize2(), 8);
    EXPECT_EQ(reader.getNumFatalErrors(), 0);
}

TEST_F(StackReaderFile, HostileMosaicsNumbersAndQuotes)
{
    // Grid 100 by 100 is taken and 101 by 100 refused. A product alone would not do as a test:
    // slices b and c have a zero side and no tile, yet their other side is huge.
    ASSERT_TRUE(read("SLICE a 100000 100000;\nSLICE b 1000000000 0;\nSLICE c 0 2147483647;\nSLICE d 101 100;\n"
                     "SLICE e 99999999999999999999 99999999999999999999;\nSLICE f 100 100;\n"
                     "PIXWIDTH 1e999;\nPIXASPECT -1e999;\nROTATE nan;\nPOSITION inf;\nSHIFT 99999999999 -99999999999;\n"
                     "STACK \"unclosed name;\nLengthUnitScale -99999999999;\n"));
    const std::string bad = "Error on SLICE: invalid argument.";
    EXPECT_EQ(log(), (Strings{bad, bad, bad, bad, bad}));
    ASSERT_EQ(stack.getNumSlices(), 1);
    const StackSlice& f = *stack.getSlice(0);
    const auto& mosaic = static_cast<const ImageSourceFileMosaic&>(f.getImageSource());
    EXPECT_EQ(mosaic.getRows() * mosaic.getCols(), 10000);
    // 1e999 is first held at DBL_MAX and would become infinite as a float, so it has to be limited
    // again to FLT_MAX.
    EXPECT_EQ(f.getPixelCalibration().getPixelWidth(), FLT_MAX);
    EXPECT_EQ(f.getPixelCalibration().getAspectRatio(), -FLT_MAX);
    // The shifts stop at the int limits, and nan as an angle reads as 0, like inf as the position
    // below.
    EXPECT_EQ(f.getRegistration(), Registration(INT_MAX, INT_MIN, 0.0f));
    EXPECT_EQ(f.getAbsolutePosition(), 0.0f);
    // A quote that is never closed is no quote at all: it stays as the first character of the
    // name.
    EXPECT_EQ(stack.getName(), "\"unclosed name");
    EXPECT_EQ(stack.getLengthUnit().getScale(), INT_MIN);
}

TEST_F(StackReaderFile, FifosAndDirectoriesAreNotOpened)
{
    // Opening a FIFO for reading waits until something writes to it, so a reader that opened one
    // would hang this test instead of failing it.
    ASSERT_EQ(::mkfifo(path("pipe.tif").c_str(), 0644), 0);
    ASSERT_EQ(::mkfifo(path("pipe.sdf").c_str(), 0644), 0);
    ::mkdir(path("dir.sdf").c_str(), 0755);
    EXPECT_FALSE(reader.read(stack, path("pipe.sdf")));
    EXPECT_FALSE(reader.read(stack, path("dir")));
    ASSERT_TRUE(read("FileFormatVersion 1.03;\nSLICE s pipe.tif;\nSLICE m 1 1;\nIMAGE 1 1 pipe.tif;\n"
                     "StackSlice v pipe.tif 0;\nSLICE d img;\n"));
    ::mkdir(path("img").c_str(), 0755);
    const Strings expected = {
        "Error: " + path("") + "/pipe.tif: Not a regular file.",
        "Error on IMAGE: Not a regular file.",
        "Error: " + path("") + "/pipe.tif: Not a regular file.",
        "Error: " + path("") + "/img: Cannot open file for reading.",
    };
    EXPECT_EQ(log(), expected);
    EXPECT_EQ(reader.getNumFatalErrors(), 4);
    // A slice stays in the stack even when its image could not be used, so four failures still
    // leave four slices.
    EXPECT_EQ(stack.getNumSlices(), 4);
}

TEST_F(StackReaderFile, VoxelMatrixPlaneSlicesReadBack)
{
    VoxelMatrix<float> volume;
    volume.setSize(3, 4, 2);
    volume.setZeros();
    volume.save(path("v.vm"), true);
    // A StackSlice needs a name, a file and a plane. The negative plane and the missing argument
    // are refused before a slice is made, while a file that cannot be read still leaves its slice
    // behind.
    ASSERT_TRUE(read("FileFormatVersion 1.03;\nSLICE \"first\" 1 1;\n"
                     "StackSlice \"plane\" \"v.vm\" 1;\nPOSITION 4;\nStackSlice n v.vm -1;\nStackSlice n v.vm;\n"
                     "StackSlice \"lost\" \"none.vm\" 0;\nROTATE 5;\n"));
    // The size is asserted first because the following lines index into the log.
    ASSERT_EQ(log().size(), 3u);
    EXPECT_EQ(log()[0], "Error on StackSlice: invalid argument.");
    EXPECT_EQ(log()[1], "Error on StackSlice: invalid number of arguments.");
    // rfind with position 0 asks whether the line starts with this text; the reason after the file
    // name is left open.
    EXPECT_EQ(log()[2].rfind("Error: " + path("") + "/none.vm: ", 0), 0u) << log()[2];
    EXPECT_EQ(reader.getNumFatalErrors(), 1);
    ASSERT_EQ(stack.getNumSlices(), 3);
    const StackSlice& plane = *stack.getSlice(1);
    EXPECT_EQ(plane.getName(), "plane");
    const auto& source = static_cast<const ImageSourceVoxelMatrixPlane&>(plane.getImageSource());
    // Type 2 stands for a plane of a voxel matrix, which is what the static_cast above takes for
    // granted.
    EXPECT_EQ(source.getType(), 2);
    EXPECT_EQ(source.getVoxelMatrixFilename(), path("") + "/v.vm");
    EXPECT_EQ(source.getPlane(), 1);
    // The slice sizes are the first two dimensions of the 3 by 4 by 2 matrix; the plane picks an
    // index in the third.
    EXPECT_EQ(source.getSize1(), 3);
    EXPECT_EQ(source.getSize2(), 4);
    EXPECT_EQ(plane.getAbsolutePosition(), 4.0f);
    // The slice statements after a plane land on it, never on the slice before.
    EXPECT_EQ(stack.getSlice(0)->getRegistration(), Registration());
    // ROTATE follows the slice whose matrix is missing and must still reach it.
    EXPECT_EQ(stack.getSlice(2)->getRegistration().getRotationAngle(), 5.0f);
}

TEST_F(StackReaderFile, ModelsItemsAndTheirContexts)
{
    // Item properties given after MODEL become defaults of the model, and after MODELITEM they
    // belong to that item. BRILLIANCY is a property of the model alone, so it is refused for an
    // item. After the failed MODELITEM for "nobody" no item or model is current, and the three
    // statements behind it are refused rather than applied to the item before.
    ASSERT_TRUE(read("SLICE s 0 0;\nSLICE s 0 0;\nMODEL \"m\";\nPRIMITIVE Polypoint;\nPOINTSIZE 2.5;\nCOLOR 300 -1 7;\nTHICKNESS x;\n"
                     "HIDDEN3D true;\nFILLEDIN 1;\nVERTEXSYMBOL Sphere;\nBRILLIANCY 12;\nTRANSPARENCY 128;\n"
                     "ECORENDERING true;\nRENDERINGMODE Wireframe;\nRESAMPLING 20 30;\nBeginCap true;\nEndCap 0;\n"
                     "MODELITEM m s;\nPOINTSIZE 4;\nBRILLIANCY 3;\nKRVDATA 1,2 3 4,-5;\n"
                     "MODELITEM nobody s;\nCOLOR 1 2 3;\nMODELITEMDATA 1,1;\nRESAMPLING -1 3;\n"
                     "MODEL m2;\nRESAMPLING -1 3;\nVERTEXSYMBOL Star;\nRENDERINGMODE Solid;\n"));
    const Strings expected = {
        "Error: BRILLIANCY is invalid in this context.",  "Error on MODELITEM: invalid argument.",
        "Error: COLOR is invalid in this context.",       "Error: MODELITEMDATA is invalid in this context.",
        "Error: RESAMPLING is invalid in this context.",  "Error on RESAMPLING: invalid argument.",
        "Error on VERTEXSYMBOL: invalid argument.",       "Error on RENDERINGMODE: invalid argument.",
    };
    EXPECT_EQ(log(), expected);
    ASSERT_EQ(stack.getNumModels(), 2);
    const Model& m = *stack.getModel(0);
    const ModelItemProperties& d = m.getItemProperties();
    // The point size is read as an integer, so 2.5 becomes 2.
    EXPECT_EQ(d.getPointSize(), 2.0f);
    // Color components keep their low eight bits: 300 minus 256 is 44, and -1 becomes 255.
    EXPECT_EQ(d.getColor()[0], 44);
    EXPECT_EQ(d.getColor()[1], 255);
    EXPECT_EQ(d.getColor()[2], 7);
    EXPECT_EQ(d.getLineWidth(), 0.0f);
    // HIDDEN3D is stored inverted: true makes the item invisible.
    EXPECT_FALSE(d.getRenderingVisibility());
    EXPECT_TRUE(d.getVertexSymbolFilling());
    EXPECT_EQ(d.getVertexSymbol(), SphereSymbol);
    const ModelProperties& p = m.getProperties();
    EXPECT_EQ(p.getSurfaceShininess(), 12.0f);
    EXPECT_EQ(p.getSurfaceOpacity(), 128.0f);
    EXPECT_TRUE(p.getEconomicRendering());
    EXPECT_EQ(p.getRenderingMode(), WireframeRendering);
    EXPECT_EQ(p.getQuadMeshWidth(), 20u);
    EXPECT_EQ(p.getQuadMeshHeight(), 30u);
    EXPECT_TRUE(p.getBeginCapFlag());
    EXPECT_FALSE(p.getEndCapFlag());
    ASSERT_EQ(m.getNumItems(), 1);
    const ModelItem& item = *m.getItem(0);
    EXPECT_EQ(item.getSlice(), stack.getSlice(0));
    // Two slices are named "s", and the item goes to the first of them.
    EXPECT_EQ(stack.getSlice(0)->getNumItems(), 1);
    EXPECT_EQ(stack.getSlice(1)->getNumItems(), 0);
    EXPECT_EQ(item.getProperties().getPointSize(), 4.0f);
    ASSERT_EQ(item.getSize(), 3);
    // A lone number serves as both coordinates, so "3" gives the vertex (3, 3).
    EXPECT_EQ(item.getVertices()[1][0], 3);
    EXPECT_EQ(item.getVertices()[1][1], 3);
    EXPECT_EQ(item.getVertices()[2][0], 4);
    EXPECT_EQ(item.getVertices()[2][1], -5);
}

TEST_F(StackReaderFile, PolygonsAreStoredCounterClockwise)
{
    const std::string square = " 0,0 10,0 10,10 0,10;\n";
    const std::string reversed = " 0,10 10,10 10,0 0,0;\n";
    // Model "closed" names no primitive and gets the default, a closed contour; Polyline makes
    // "open" an open one. Both receive the square in either direction.
    ASSERT_TRUE(read("SLICE s 0 0;\nMODEL closed;\nMODEL open;\nPRIMITIVE Polyline;\n"
                     "MODELITEM closed s;\nMODELITEMDATA" + square + "MODELITEM closed s;\nMODELITEMDATA" + reversed +
                     "MODELITEM open s;\nMODELITEMDATA" + square + "MODELITEM open s;\nMODELITEMDATA" + reversed));
    EXPECT_TRUE(log().empty());
    // Packs each vertex into one number, 100 times x plus y, so (10, 0) becomes 1000 and (10, 10)
    // becomes 1010. Coordinates from 0 to 10 cannot collide this way.
    auto xs = [](const ModelItem& item) {
        std::vector<int> v;
        for (int i = 0; i < item.getSize(); ++i) v.push_back(item.getVertices()[i][0] * 100 + item.getVertices()[i][1]);
        return v;
    };
    const std::vector<int> a = {0, 1000, 1010, 10};
    const std::vector<int> b = {10, 1010, 1000, 0};
    const Model& closed = *stack.getModel(0);
    const Model& open = *stack.getModel(1);
    // Both closed contours end with one orientation: one kept, the other reversed.
    EXPECT_FALSE(closed.getItem(0)->isClockwise());
    EXPECT_FALSE(closed.getItem(1)->isClockwise());
    const std::vector<int> first = xs(*closed.getItem(0));
    const std::vector<int> second = xs(*closed.getItem(1));
    // b backwards equals a, so both stored contours must be the same list. The test leaves open
    // which of the two directions counts as counterclockwise, but exactly one contour must have
    // been turned.
    EXPECT_TRUE((first == a && second == std::vector<int>(b.rbegin(), b.rend())) ||
                (first == std::vector<int>(a.rbegin(), a.rend()) && second == b));
    // In an open contour the order is part of the data, so both directions are stored as written.
    EXPECT_EQ(xs(*open.getItem(0)), a);
    EXPECT_EQ(xs(*open.getItem(1)), b);
}

TEST_F(StackReaderFile, StackStatementsBooleansAndTheEndMark)
{
    // The lone end mark near the end stops the reading, so the name "never" is not set. SliceSize1
    // also lacks its argument, but the error is about the context, which is checked first.
    // RELDEPTH works without a slice because the stack has a default relative position; DEPTH has
    // no such place to go.
    ASSERT_TRUE(read("STACK a;\nLengthUnitScale -6;\nLASTSEGMENTEDSLICE \"s 1\";\nLASTREGISTEREDSLICE r;\n"
                     "AbsoluteImagesPathPolicy 1;\nInvertZAxis True;\nRELDEPTH 2.5;\nDEPTH 3;\n"
                     "Annotation \"two  spaces\ta tab __NL__\";\nSliceSize1;\n;\nSTACK never;\n"));
    const Strings expected = {"Error: DEPTH is invalid in this context.",
                              "Error: SliceSize1 is invalid in this context."};
    EXPECT_EQ(log(), expected);
    EXPECT_EQ(stack.getName(), "a");
    EXPECT_EQ(stack.getLengthUnit().getScale(), -6);
    EXPECT_EQ(stack.getLastSegmentedSlice(), "s 1");
    EXPECT_EQ(stack.getLastRegisteredSlice(), "r");
    EXPECT_TRUE(stack.getAbsoluteImagesPathPolicy());
    // "True" is not the exact "true", so it counts as false without a log line.
    EXPECT_FALSE(stack.hasInvertedZAxis());
    EXPECT_EQ(stack.getDefaultRelativePosition(), 2.5f);
    // The double blank and the tab were collapsed by the lexing before the annotation was decoded;
    // the escaped line break came through intact.
    EXPECT_EQ(stack.getAnnotation(), "two spaces a tab \n");
}

TEST_F(StackReaderFile, EncodedTextsAreDecoded)
{
    // MODELITEM finds its model and slice by decoded names: "a __X20__b" has to match the stored
    // "a  b". Comparing the raw tokens with stored names would find neither.
    ASSERT_TRUE(read("STACK \"a__X23__b\";\nSLICE \"__X20__a\" 0 0;\nAnnotation \"x__X23__y__X09__z\";\n"
                     "MODEL \"a __X20__b\";\nMODELITEM \"a __X20__b\" \"__X20__a\";\nPOSE \"tab__X09__\";\n"
                     "SLICE \"__X5F___X41__\" 0 0;\n"));
    EXPECT_TRUE(log().empty()) << log().front();
    EXPECT_EQ(stack.getName(), "a#b");
    EXPECT_EQ(stack.getSlice(0)->getName(), " a");
    EXPECT_EQ(stack.getSlice(0)->getAnnotation(), "x#y\tz");
    EXPECT_EQ(stack.getModel(0)->getName(), "a  b");
    EXPECT_EQ(stack.getModel(0)->getNumItems(), 1);
    EXPECT_EQ(stack.getPose(0).getName(), "tab\t");
    // Decoding runs once. A second pass would turn the resulting "__X41__" into "A".
    EXPECT_EQ(stack.getSlice(1)->getName(), "__X41__");
}

TEST_F(StackReaderFile, PosesAndCalibrationCurves)
{
    // POSEZOOM and SAMPLE come once too early, before there is a pose or a curve to take them. The
    // last CALIBRATIONCURVE is refused because the first one ended the standard image, so curve
    // "c" stays in place.
    ASSERT_TRUE(read("POSEZOOM 3;\nPOSE \"front\";\nPOSEROTATION 1 2 3;\nPOSESHIFT 10 20;\nPOSEZOOM 150;\n"
                     "AMBIENTLIGHT 4;\nDIFFUSELIGHT 5;\nSPECULARLIGHT 6;\n"
                     "SAMPLE early;\nSTANDARDIMAGE \"std\" unused;\nCALIBRATIONCURVE \"c\";\nFIT Polynomial2;\n"
                     "SAMPLE \"s1\";\nSAMPLECOORDS 1 2 3 4;\nSAMPLEVALUE 2.5;\nCALIBRATIONCURVE again;\n"));
    const Strings expected = {"Error: POSEZOOM is invalid in this context.", "Error: SAMPLE is invalid in this context.",
                              "Error: CALIBRATIONCURVE is invalid in this context."};
    EXPECT_EQ(log(), expected);
    ASSERT_EQ(stack.getNumPoses(), 1);
    const Pose& pose = stack.getPose(0);
    EXPECT_EQ(pose.getName(), "front");
    // The pose must point back to the stack it was read into.
    EXPECT_EQ(pose.getStack(), &stack);
    EXPECT_EQ(pose.getXRotation(), 1);
    EXPECT_EQ(pose.getZRotation(), 3);
    EXPECT_EQ(pose.getXTranslation(), 10);
    EXPECT_EQ(pose.getYTranslation(), 20);
    EXPECT_EQ(pose.getZoom(), 150);
    EXPECT_EQ(pose.getAmbientLight(), 4);
    EXPECT_EQ(pose.getDiffuseLight(), 5);
    EXPECT_EQ(pose.getSpecularLight(), 6);
    ASSERT_EQ(stack.getNumCalibration(), 1);
    const StandardImage& image = *stack.getStandardImage(0);
    EXPECT_EQ(image.getName(), "std");
    // Asserted before the next line dereferences the pointer.
    ASSERT_NE(image.getCalibrationCurve(), nullptr);
    const CalibrationCurve& curve = *image.getCalibrationCurve();
    EXPECT_EQ(curve.getName(), "c");
    EXPECT_EQ(curve.getFitKind(), 1);
    ASSERT_EQ(curve.getSamples().size(), 1u);
    const StandardSample& s = *curve.getSamples()[0];
    EXPECT_EQ(s.name, "s1");
    EXPECT_EQ(s.value, 2.5);
    // No statement gave a gray level, so the sample keeps 0.
    EXPECT_EQ(s.grayLevel, 0.0);
    // The four coordinates fill the first vertex and then the second, so 1 is the start of one and
    // 4 the end of the other.
    EXPECT_EQ(s.coordinates.getVertex1()[0], 1);
    EXPECT_EQ(s.coordinates.getVertex2()[1], 4);
}

TEST_F(StackReaderFile, ResamplingSizesAreBounded)
{
    // Neither side may exceed 65536, nor the product 16777216. 65536 times 256 hits that number
    // exactly and is taken; 4096 times 4097 is 16781312 and is refused though both sides are
    // small.
    ASSERT_TRUE(read("MODEL a;\nRESAMPLING 65536 256;\nMODEL b;\nRESAMPLING 2147483647 1;\nRESAMPLING 65537 1;\n"
                     "RESAMPLING 1 65537;\nRESAMPLING 65536 257;\nRESAMPLING 4096 4097;\n"));
    const std::string bad = "Error on RESAMPLING: invalid argument.";
    EXPECT_EQ(log(), (Strings{bad, bad, bad, bad, bad}));
    ASSERT_EQ(stack.getNumModels(), 2);
    EXPECT_EQ(stack.getModel(0)->getProperties().getQuadMeshWidth(), 65536u);
    EXPECT_EQ(stack.getModel(0)->getProperties().getQuadMeshHeight(), 256u);
    // The refused statements leave the model's defaults.
    EXPECT_EQ(stack.getModel(1)->getProperties().getQuadMeshWidth(), 100u);
    EXPECT_EQ(stack.getModel(1)->getProperties().getQuadMeshHeight(), 100u);
}

TEST_F(StackReaderFile, MosaicsOutOfProportionToTheFileAreRefused)
{
    // Rows or columns beyond the bytes that follow cannot all be filled.
    const std::string rest(300, '#');
    // The filler is one comment line: it adds no statement, just bytes after the grids. 250 rows
    // fit within them, 10000 rows or columns do not.
    ASSERT_TRUE(read("SLICE a 10000 1;\nSLICE b 1 10000;\nSLICE c 250 2;\nSLICE d 16 16;\n" + rest + "\n"));
    const std::string bad = "Error on SLICE: invalid argument.";
    EXPECT_EQ(log(), (Strings{bad, bad}));
    ASSERT_EQ(stack.getNumSlices(), 2);
    EXPECT_EQ(stack.getSlice(0)->getName(), "c");
    // A small grid is taken even at the end of the file.
    ASSERT_TRUE(read("SLICE e 16 1;"));
    EXPECT_TRUE(log().empty());
}

TEST_F(StackReaderFile, TilesAreSetInTheSlicesOwnSource)
{
    writeImage(path("t.tif"), 4, 3);
    StackIOContext context;
    context.setStack(&stack);
    context.setImagesPath(path(""));
    // Called without read(), so the test itself sets what a file would have stated, and does so
    // before the first statement is parsed.
    reader.setFileFormatVersion(1.03f);
    // Makes the new slice current in the context, which is how the IMAGE statements below find
    // their mosaic.
    reader.parseTokens({"SLICE", "m", "2", "3"}, context);
    const ImageSource* source = &stack.getSlice(0)->getImageSource();
    reader.parseTokens({"IMAGE", "2", "3", "t.tif"}, context);
    // parseTokens throws where read() would write a log line. Row 3 does not exist in a grid of
    // two rows.
    EXPECT_THROW(reader.parseTokens({"IMAGE", "3", "1", "t.tif"}, context), StackReader::ArgValueError);
    // The address is the one taken before the tiles were set: a tile must go into the slice's
    // source in place, not into a replaced copy.
    EXPECT_EQ(&stack.getSlice(0)->getImageSource(), source);
    const auto& mosaic = static_cast<const ImageSourceFileMosaic&>(*source);
    EXPECT_EQ(mosaic.getFilename(1, 2), path("") + "/t.tif");
    // Rows and columns without a tile add nothing, so the 2 by 3 grid with a single tile is as
    // large as that tile.
    EXPECT_EQ(mosaic.getSize1(), 3);
    EXPECT_EQ(mosaic.getSize2(), 4);
}

TEST_F(StackReaderFile, ItemsGoToTheMostRecentModelOfTheirName)
{
    ASSERT_TRUE(read("SLICE s 0 0;\nMODEL m;\nMODELITEM m s;\nMODELITEMDATA 0,0 0,4 4,4 4,0;\nMODEL m;\n"
                     "PRIMITIVE Polyline;\nMODELITEM m s;\nMODELITEMDATA 0,0 0,4 4,4 4,0;\nMODEL other;\nMODELITEM m s;\n"));
    EXPECT_TRUE(log().empty());
    ASSERT_EQ(stack.getNumModels(), 3);
    EXPECT_EQ(stack.getModel(0)->getNumItems(), 1);
    // The third item comes after model "other" and still goes to the second "m", since the name
    // decides and not the position.
    ASSERT_EQ(stack.getModel(1)->getNumItems(), 2);
    // The open contour keeps its order; the closed one is turned counterclockwise.
    EXPECT_EQ(stack.getModel(1)->getItem(0)->getVertices().vertex(1)[0], 0);
    EXPECT_EQ(stack.getModel(0)->getItem(0)->getVertices().vertex(1)[0], 4);
}

// Slices named after earlier items are found as well, the first of a name each time.
TEST_F(StackReaderFile, ItemsFindSlicesDeclaredBetweenThem)
{
    // The first "MODELITEM m b" precedes slice b and fails; the same statement works once b is
    // declared. If the names were looked up in an index built at the first item, slice b would be
    // missed. The second slice "a" must not take over the name.
    ASSERT_TRUE(read("SLICE a 0 0;\nMODEL m;\nMODELITEM m a;\nMODELITEMDATA 1,1;\nMODELITEM m b;\n"
                     "SLICE b 0 0;\nSLICE a 0 0;\nMODELITEM m b;\nMODELITEMDATA 2,2;\nMODELITEM m a;\n"
                     "MODELITEMDATA 3,3;\n"));
    EXPECT_EQ(log(), Strings{"Error on MODELITEM: invalid argument."});
    ASSERT_EQ(stack.getNumSlices(), 3);
    EXPECT_EQ(stack.getSlice(0)->getNumItems(), 2);
    EXPECT_EQ(stack.getSlice(1)->getNumItems(), 1);
    EXPECT_EQ(stack.getSlice(2)->getNumItems(), 0);
}

namespace {

// The plain forms the reader must agree with: a decimal integer prefix accumulated
// digit by digit, saturated at the int limits; statements read line by line with
// getline, lines starting with "#" skipped, the rest of a line from a "#" dropped,
// lines joined until one holds ";", blanks collapsed and the end mark dropped.
int plainInteger(const std::string& token)
{
    std::size_t i = 0;
    bool negative = false;
    if (i < token.size() && (token[i] == '+' || token[i] == '-')) negative = token[i++] == '-';
    long long value = 0;
    for (; i < token.size() && token[i] >= '0' && token[i] <= '9'; ++i) {
        value = value * 10 + (token[i] - '0');
        // The cap keeps the product within 64 bits however many digits follow, and 2 to the 40th
        // still lies far beyond the int range, so the result saturates as it should.
        if (value > 1LL << 40) value = 1LL << 40;
    }
    if (negative) value = -value;
    return value > INT_MAX ? INT_MAX : (value < INT_MIN ? INT_MIN : static_cast<int>(value));
}

std::string plainStatement(std::istream& in)
{
    std::string result;
    std::string line;
    for (;;) {
        std::getline(in, line);
        // getline fails only when it gets nothing at all, so a last line without a line break is
        // still used.
        if (in.fail()) return "";
        const std::size_t hash = line.find('#');
        if (hash == 0) {
            if (!in.good()) return "";
            continue;
        }
        // The comment is cut before the search for the end mark, so a semicolon inside a comment
        // does not end the statement.
        if (hash != std::string::npos) line.resize(hash);
        result += line;
        if (line.find(';') != std::string::npos) break;
        if (!in.good()) return "";
    }
    std::string out;
    bool blank = false;
    for (char c : result) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f') {
            // A blank is noted here and written just before the next visible character. Runs thus
            // shrink to one space, and blanks at the start or end vanish.
            blank = !out.empty();
            continue;
        }
        if (blank) out += ' ';
        blank = false;
        out += c;
    }
    // Drops the last character without looking at it, as the reader does: usually the end mark,
    // but the x in "a; x".
    if (!out.empty()) out.pop_back();
    return out;
}

// A data token of every shape the reader meets: plain pairs, signs, leading zeros,
// numbers at and beyond the int limits, lone numbers, junk around and between.
std::string randomToken(std::mt19937& g)
{
    auto number = [&g] {
        static const char* const edges[] = {"2147483647", "2147483648", "-2147483648", "-2147483649",
                                            "999999999",  "1000000000", "0000000002147483648", "-0",
                                            "+",          "-",          "99999999999999999999"};
        // The modulus must match the number of entries in the table above.
        if (g() % 6 == 0) return std::string(edges[g() % 11]);
        std::string s;
        const int sign = static_cast<int>(g() % 4);
        if (sign == 1) s += '-';
        if (sign == 2) s += '+';
        // One number in five may have up to 21 digits, enough to overflow 64 bits; the others have
        // at most 4. Zero digits are possible, which leaves a lone sign or nothing.
        const int digits = static_cast<int>(g() % 5 == 0 ? g() % 22 : g() % 5);
        for (int i = 0; i < digits; ++i) s += static_cast<char>('0' + g() % 10);
        return s;
    };
    std::string t = number();
    // Half of the tokens are plain pairs; the rest are lone numbers, trailing junk, three numbers,
    // or a fraction and an exponent that integer parsing must stop at.
    switch (g() % 8) {
    case 0: break;
    case 1: t += 'x'; break;
    case 2: t += "," + number() + "," + number(); break;
    case 3: t += ".5," + number() + "e3"; break;
    default: t += "," + number(); break;
    }
    // An empty token would disappear between two blanks, so it is replaced by a letter.
    if (t.empty()) t = "z";
    return t;
}

} // namespace

TEST(StackReaderValues, IntegersAgreeWithThePlainDigitLoop)
{
    // With a fixed seed the same tokens come up on every run, so a failure can be repeated.
    std::mt19937 g(41);
    for (int i = 0; i < 20000; ++i) {
        const std::string t = randomToken(g);
        ASSERT_EQ(StackReader::parseInteger(t), plainInteger(t)) << t;
        const std::size_t comma = t.find(',');
        if (comma != std::string::npos) {
            // The rest may hold a second comma or "e3"; both parsers have to stop there.
            const std::string after = t.substr(comma + 1);
            ASSERT_EQ(StackReader::parseInteger(after), plainInteger(after)) << t;
        }
    }
}

TEST(StackReaderLexing, StatementsAgreeWithThePlainLineReader)
{
    std::mt19937 g(43);
    const char* const pieces[] = {" ", "  ", "\t", "\n", "\r\n", "\n# whole line; with an end\n", " # to the end;\n",
                                  ";", "\"", "a", "\v\f", "#\n", "MODEL x", " ;"};
    for (int round = 0; round < 300; ++round) {
        std::string text;
        const int n = static_cast<int>(g() % 40);
        for (int i = 0; i < n; ++i) text += g() % 3 ? randomToken(g) : std::string(pieces[g() % 14]);
        // Each side needs its own stream, because reading a statement moves the position in it.
        std::istringstream plain(text);
        std::istringstream in(text);
        StackReader reader;
        for (;;) {
            const std::string want = plainStatement(plain);
            ASSERT_EQ(reader.readItemString(in), want) << text;
            // An empty statement means the end of the text or a lone end mark; the round stops at
            // either, as the reader does.
            if (want.empty()) break;
        }
    }
}

// Item data read from files in pieces of every size, with and without double quotes,
// statements across lines and lines longer than any read ahead, against the plain
// line reader, tokens and the plain digit loop.
TEST_F(StackReaderFile, ItemDataAgreesWithThePlainForm)
{
    for (unsigned seed : {5u, 6u, 7u, 8u}) {
        std::mt19937 g(seed);
        // Polyline keeps the vertices in the order of the file. A closed contour could be turned
        // round, and the comparison in order would fail.
        std::string text = "SLICE s 0 0;\nMODEL m;\nPRIMITIVE Polyline;\n";
        for (int s = 0; s < 60; ++s) {
            // One time in six no new item is started, so a data statement may follow another one
            // for the same item. Without the line break, the data shares its line with MODELITEM.
            if (g() % 6) text += g() % 2 ? "MODELITEM m s;\n" : "MODELITEM m s;";
            text += g() % 2 ? "MODELITEMDATA" : "KRVDATA";
            // Some statements on one line of hundreds of kilobytes.
            const int words = g() % 10 == 0 ? 60000 : static_cast<int>(g() % 40);
            for (int w = 0; w < words; ++w) {
                const unsigned r = g() % 100;
                // Some separators are line breaks, tabs or a comment with an end mark inside,
                // which must not end the statement.
                text += r < 3 ? "\n" : (r < 5 ? "\t" : (r < 6 ? " # dropped ; \n" : " "));
                if (r == 7 && seed % 2) text += '"';
                text += randomToken(g);
            }
            text += g() % 4 ? ";\n" : " ;";
        }
        // The final data has no end mark, so neither side may use its vertices.
        if (seed == 8u) text += "MODELITEM m s;\nMODELITEMDATA 1,2";
        writeFile(path("items.sdf"), text);
        Stack stack;
        ASSERT_TRUE(StackReader().read(stack, path("items.sdf")));

        // The plain form: statements, tokens, and the items they make.
        std::vector<std::vector<std::pair<int, int>>> items;
        bool current = false;
        std::istringstream in(text);
        StackReader::Tokens tokens;
        // Stops at the first empty statement, the same rule by which the reader ends a file.
        for (std::string st = plainStatement(in); !st.empty(); st = plainStatement(in)) {
            StackReader::splitItemString(tokens, st);
            const StackIO::Keyword k = StackIO::getKeyword(tokens.front());
            if (k == StackIO::KeywordModelItem) {
                // Without a line break after "s;", the third token reads "s;MODELITEMDATA" and the
                // statement names no known slice. No item is then current, so the following data
                // must be ignored.
                current = tokens.size() == 3 && tokens[1] == "m" && tokens[2] == "s";
                if (current) items.emplace_back();
            } else if (k == StackIO::KeywordModelItemData && current && tokens.size() > 1) {
                std::vector<std::pair<int, int>>& v = items.back();
                // Later data replaces earlier data of the same item instead of adding to it.
                v.clear();
                for (std::size_t i = 1; i < tokens.size(); ++i) {
                    const std::size_t comma = tokens[i].find(',');
                    const int x = plainInteger(tokens[i]);
                    // The second coordinate starts behind the first comma; a token without a comma
                    // uses its number twice.
                    v.emplace_back(x, comma == std::string::npos ? x : plainInteger(tokens[i].substr(comma + 1)));
                }
            }
        }
        const Model& m = *stack.getModel(0);
        ASSERT_EQ(m.getNumItems(), static_cast<int>(items.size())) << seed;
        for (int i = 0; i < m.getNumItems(); ++i) {
            const Vertices<int>& got = m.getItem(i)->getVertices();
            const auto& want = items[static_cast<std::size_t>(i)];
            // The counts must agree before the loop, which indexes both lists by the same k.
            ASSERT_EQ(got.getNumVertices(), static_cast<int>(want.size())) << seed << " item " << i;
            for (int k = 0; k < got.getNumVertices(); ++k) {
                ASSERT_EQ(got.vertex(k)[0], want[static_cast<std::size_t>(k)].first) << seed << " item " << i;
                ASSERT_EQ(got.vertex(k)[1], want[static_cast<std::size_t>(k)].second) << seed << " item " << i;
            }
        }
    }
}

}  // namespace stackreader_test
