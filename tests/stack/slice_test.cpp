/*
 * Checks that a slice reports sizes corrected for its pixel aspect ratio, loads an image of just
 * that size and owns a private copy of its image source. Size tests use a stub source that reads
 * nothing and counts its live copies, which also exposes leaked or shared sources. Copy and load
 * tests use a small TIFF in a temporary directory whose pixel values tell their own position.
 * Sizes, bounding box and loading all need a source, so it must be set before they are called.
 */
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "foundation/exception.h"
#include "foundation/lengthunit.h"
#include "geometry/boundingbox.h"
#include "imaging/image.h"
#include "imaging/imagesource.h"
#include "imaging/imagesourcefile.h"
#include "imaging/imagewriter.h"
#include "imaging/pixelcalibration.h"
#include "stack/slice.h"
#include "tests/common/errors.h"
#include "tests/common/tempdir.h"
#include "tests/common/vectors.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace slice_test {

namespace {

// A source of a given size that reads nothing; counts its live copies.
class SizedSource : public ImageSource
{
public:
    SizedSource(int rows, int columns, bool defined = true) : rows_(rows), columns_(columns), defined_(defined)
    {
        ++live;
    }
    // Written out because the implicit copy constructor would not count the new object, and the
    // destructor would then take the count below zero.
    SizedSource(const SizedSource& s) : ImageSource(s), rows_(s.rows_), columns_(s.columns_), defined_(s.defined_)
    {
        ++live;
    }
    ~SizedSource() override { --live; }
    // Goes through the counting copy constructor, so the copies a slice makes show up in the
    // count.
    SizedSource* clone() const override { return new SizedSource(*this); }
    int getType() const override { return 0; }
    // Makes a source that is present but names no image, which a slice reports as empty.
    bool isDefined() const override { return defined_; }
    // Size 1 is the rows, which a slice gives as its height; size 2 is the columns, its width.
    int getSize1() const override { return rows_; }
    int getSize2() const override { return columns_; }
    int getDepth() const override { return 8; }
    const Colormap* getColormap() const override { return nullptr; }

    // Shared by all tests of this source, so each must leave it at 0 for the next.
    static int live;

private:
    int rows_;
    int columns_;
    bool defined_;
};

int SizedSource::live = 0;

// A calibration with just the aspect ratio set; the other values keep their defaults.
PixelCalibration aspect(float a)
{
    PixelCalibration c;
    c.setAspectRatio(a);
    return c;
}

Slice sliceOf(int rows, int columns, float a = 1.0f)
{
    Slice s;
    // The temporary source is gone after this statement, so the slice depends on the copy it made.
    s.setImageSource(SizedSource(rows, columns));
    s.setPixelCalibration(aspect(a));
    return s;
}

// An 8-bit grey TIFF of the given size whose pixel (x, y) is 16 y + x.
std::string writeImage(const TempDir& dir, int width, int height)
{
    // Values stay distinct and fit a byte up to 16 x 16 pixels; the 6 x 4 image used below ends at
    // 16 * 3 + 5 = 53.
    Image image(width, height, 8);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image.getPixels()[y][x] = static_cast<unsigned char>(16 * y + x);
    const std::string path = dir.file("slice.tif");
    ImageWriter().write(image, path, true);
    return path;
}

// Sizes, box and loading all reach the source through this getter, so without a source they report
// its signature rather than their own.
const char* const noSourceWhere = "const ImageSource& Slice::getImageSource() const";
const char* const noSourceWhat = "This slice has no image source";

}  // namespace

TEST(Slice, NewSliceHasNoSource)
{
    Slice s;
    EXPECT_EQ(s.getName(), "<slice>");
    EXPECT_EQ(s.getAnnotation(), "");
    // Asking whether the slice is empty is allowed without a source, unlike the calls further
    // down.
    EXPECT_TRUE(s.isEmpty());
    const PixelCalibration& c = s.getPixelCalibration();
    EXPECT_EQ(c.getPixelWidth(), 1.0f);
    EXPECT_EQ(c.getPixelHeight(), 1.0f);
    EXPECT_EQ(c.getAspectRatio(), 1.0f);
    EXPECT_EQ(c.getLengthUnit().getScale(), 0);

    expectError<ProgramError>([&] { s.getImageSource(); }, noSourceWhere, noSourceWhat);
    expectError<ProgramError>([&] { s.width(); }, noSourceWhere, noSourceWhat);
    expectError<ProgramError>([&] { s.height(); }, noSourceWhere, noSourceWhat);
    expectError<ProgramError>([&] { s.boundingBox(); }, noSourceWhere, noSourceWhat);
    unsigned w = 10, h = 20;
    expectError<ProgramError>([&] { s.sizeForSize(w, h); }, noSourceWhere, noSourceWhat);
    // The failed call must leave both in-out arguments as they were.
    EXPECT_EQ(w, 10u);
    EXPECT_EQ(h, 20u);
    Image image;
    expectError<ProgramError>([&] { s.load(image); }, noSourceWhere, noSourceWhat);
}

TEST(Slice, Accessors)
{
    Slice s;
    s.setName("S1");
    s.setAnnotation("first section");
    PixelCalibration c;
    c.setPixelWidth(0.5f);
    c.setPixelHeight(2.0f);
    LengthUnit micro;
    micro.setScale(-6);
    c.setLengthUnit(micro);
    s.setPixelCalibration(c);
    EXPECT_EQ(s.getName(), "S1");
    EXPECT_EQ(s.getAnnotation(), "first section");
    EXPECT_EQ(s.getPixelCalibration().getPixelWidth(), 0.5f);
    EXPECT_EQ(s.getPixelCalibration().getPixelHeight(), 2.0f);
    EXPECT_EQ(s.getPixelCalibration().getLengthUnit().getScale(), -6);
}

TEST(Slice, EmptyWhenTheSourceDesignatesNoImage)
{
    Slice s;
    s.setImageSource(SizedSource(0, 0, false));
    EXPECT_TRUE(s.isEmpty());
    // An undefined source is still a source: the width is its 0 columns, not an error.
    EXPECT_EQ(s.width(), 0);
    s.setImageSource(SizedSource(3, 4, true));
    EXPECT_FALSE(s.isEmpty());
    EXPECT_EQ(s.getImageSource().getSize1(), 3);
    EXPECT_EQ(s.getImageSource().getSize2(), 4);
}

// Corrected sizes: the columns divided by a when a > 1, the rows multiplied by a
// when a < 1, rounded half up; never enlarged, never below one pixel.
struct CorrectedCase {
    int rows, columns;
    float aspect;
    int width, height;
};

TEST(Slice, CorrectedSizes)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // For 512 rows by 100 columns at aspect 3, 100 / 3 = 33.33 gives width 33 and the height stays
    // 512. For 9 rows at 0.25, 9 * 0.25 = 2.25 gives height 2. The one-pixel minimum lifts 1 * 0.1
    // to 1 but does not apply to a side that is already 0.
    const CorrectedCase cases[] = {
        {512, 512, 2.0f, 256, 512},
        {512, 512, 0.5f, 512, 256},
        {512, 512, 1.0f, 512, 512},
        {512, 100, 3.0f, 33, 512},  // 33.33
        {7, 5, 2.0f, 3, 7},         // 2.5 goes up
        {5, 7, 0.5f, 7, 3},         // 2.5 goes up
        {10, 10, 4.0f, 3, 10},      // 2.5 goes up
        {10, 11, 4.0f, 3, 10},      // 2.75
        {9, 10, 0.25f, 10, 2},      // 2.25
        // At least one pixel.
        {1, 1, 3.0f, 1, 1},
        {1, 1, 0.1f, 1, 1},
        {4, 2, 1e30f, 1, 4},
        {2, 4, 1e-30f, 4, 1},
        // Nothing to correct.
        {0, 0, 2.0f, 0, 0},
        {0, 5, 0.5f, 5, 0},
        // An aspect ratio that is no finite positive number leaves the source's size.
        {30, 40, 0.0f, 40, 30},
        {30, 40, -2.0f, 40, 30},
        {30, 40, -0.5f, 40, 30},
        {30, 40, nan, 40, 30},
        {30, 40, inf, 40, 30},
        {30, 40, -inf, 40, 30},
    };
    for (const CorrectedCase& k : cases) {
        // Adds the case to each failure message, since the line number is the same for all rows.
        SCOPED_TRACE(testing::Message() << k.rows << " x " << k.columns << " aspect " << k.aspect);
        const Slice s = sliceOf(k.rows, k.columns, k.aspect);
        EXPECT_EQ(s.width(), k.width);
        EXPECT_EQ(s.height(), k.height);
    }
    // A calibration whose aspect ratio was never set corrects nothing.
    Slice s;
    s.setImageSource(SizedSource(30, 40));
    EXPECT_EQ(s.width(), 40);
    EXPECT_EQ(s.height(), 30);
}

// The second vertex is the last pixel, not one past it: 33 x 512 ends at (32, 511), and a single
// pixel has both vertices at (0, 0).
TEST(Slice, BoundingBoxCoversTheCorrectedSize)
{
    const BoundingBox<int> b = sliceOf(512, 100, 3.0f).boundingBox();
    EXPECT_EQ(b.getVertex1(), vectorOf<int>({0, 0}));
    EXPECT_EQ(b.getVertex2(), vectorOf<int>({32, 511}));
    const BoundingBox<int> one = sliceOf(1, 1).boundingBox();
    EXPECT_EQ(one.getVertex1(), vectorOf<int>({0, 0}));
    EXPECT_EQ(one.getVertex2(), vectorOf<int>({0, 0}));
}

// The requested box shrunk to the slice's proportions, one side kept.
struct ProportionCase {
    int rows, columns;
    float aspect;
    unsigned w, h;
    unsigned expectedW, expectedH;
};

TEST(Slice, SizeForSize)
{
    // 100 rows by 200 columns is twice as wide as high. In a box of 50 x 400 the width limits: 50
    // is kept and the height is 50 * 100 / 200 = 25. In 400 x 50 the height limits: 50 is kept and
    // the width is 50 * 200 / 100 = 100.
    const ProportionCase cases[] = {
        {100, 200, 1.0f, 100, 100, 100, 50},
        {200, 100, 1.0f, 100, 100, 50, 100},
        {100, 200, 1.0f, 200, 100, 200, 100},
        {100, 200, 1.0f, 50, 400, 50, 25},
        {100, 200, 1.0f, 400, 50, 100, 50},
        // Rounded half up: 200 * 100 / 300 = 66.67, 300 * 50 / 200 = 75, 3 * 5 / 2 = 7.5.
        {200, 300, 1.0f, 100, 100, 100, 67},
        {200, 300, 1.0f, 100, 50, 75, 50},
        {3, 2, 1.0f, 5, 10, 5, 8},
        // The corrected size counts: 512 x 512 at aspect 2 shows as 256 wide, 512 high.
        {512, 512, 2.0f, 100, 100, 50, 100},
        // Zero sides leave the box as it is.
        {100, 200, 1.0f, 0, 100, 0, 100},
        {100, 200, 1.0f, 100, 0, 100, 0},
        {0, 200, 1.0f, 100, 100, 100, 100},
        {100, 0, 1.0f, 100, 100, 100, 100},
        {0, 0, 1.0f, 7, 9, 7, 9},
    };
    for (const ProportionCase& k : cases) {
        SCOPED_TRACE(testing::Message() << k.rows << " x " << k.columns << " in " << k.w << " x " << k.h);
        unsigned w = k.w, h = k.h;
        sliceOf(k.rows, k.columns, k.aspect).sizeForSize(w, h);
        EXPECT_EQ(w, k.expectedW);
        EXPECT_EQ(h, k.expectedH);
    }
}

TEST(Slice, KeepsItsOwnCopyOfTheSource)
{
    // The counts below are absolute, so a copy left over from elsewhere would make them
    // meaningless; the test stops here in that case.
    ASSERT_EQ(SizedSource::live, 0);
    {
        Slice s;
        {
            SizedSource given(3, 4);
            s.setImageSource(given);
            EXPECT_NE(&s.getImageSource(), &given);
            // One is the local source, the other the slice's copy.
            EXPECT_EQ(SizedSource::live, 2);
        }
        // The local source is gone by now, so this reads from the slice's copy.
        EXPECT_EQ(s.width(), 4);
        // Given back its own source, the slice keeps an equal one.
        s.setImageSource(s.getImageSource());
        // The argument refers to the very source being replaced, so it has to be copied before the
        // old one is destroyed; the other order would read freed memory. A count of 1 shows that
        // the old one did go.
        EXPECT_EQ(SizedSource::live, 1);
        EXPECT_EQ(s.width(), 4);
        EXPECT_EQ(s.height(), 3);
        // A new source replaces the old, which is destroyed.
        s.setImageSource(SizedSource(5, 6));
        EXPECT_EQ(SizedSource::live, 1);
        EXPECT_EQ(s.width(), 6);
    }
    EXPECT_EQ(SizedSource::live, 0);
}

TEST(Slice, CopiesHaveTheirOwnSource)
{
    TempDir dir;
    const std::string path = writeImage(dir, 6, 4);
    ImageSourceFile file;
    file.setFilename(path);

    // On the heap so that it can be destroyed before its copies are examined.
    auto original = std::make_unique<Slice>();
    original->setName("A");
    original->setAnnotation("note");
    original->setImageSource(file);
    PixelCalibration c = aspect(2.0f);
    LengthUnit milli;
    milli.setScale(-3);
    c.setLengthUnit(milli);
    original->setPixelCalibration(c);

    Slice copy(*original);
    Slice assigned;
    // Gives the target a counted source first, so that the zero below proves the assignment
    // destroyed it.
    assigned.setImageSource(SizedSource(1, 1));
    assigned = *original;
    EXPECT_EQ(SizedSource::live, 0);
    EXPECT_NE(&copy.getImageSource(), &original->getImageSource());
    EXPECT_NE(&assigned.getImageSource(), &original->getImageSource());
    // From here on, anything the copies still shared with the original would be a dangling
    // pointer.
    original.reset();

    for (const Slice* s : {&copy, &assigned}) {
        EXPECT_EQ(s->getName(), "A");
        EXPECT_EQ(s->getAnnotation(), "note");
        EXPECT_EQ(s->getPixelCalibration().getAspectRatio(), 2.0f);
        EXPECT_EQ(s->getPixelCalibration().getLengthUnit().getScale(), -3);
        EXPECT_EQ(s->width(), 3);
        EXPECT_EQ(s->height(), 4);
        // The cast throws unless the copy kept the concrete type of the source, not just its base
        // part.
        EXPECT_EQ(dynamic_cast<const ImageSourceFile&>(s->getImageSource()).getFilename(), path);
        Image image;
        s->load(image);
        EXPECT_EQ(image.getWidth(), 3);
        EXPECT_EQ(image.getHeight(), 4);
    }

    // Copying a slice without a source gives one without a source.
    Slice none;
    Slice noneCopy(none);
    EXPECT_TRUE(noneCopy.isEmpty());
    // Assignment from a slice without a source must also drop the one the target had.
    assigned = none;
    expectError<ProgramError>([&] { assigned.width(); }, noSourceWhere, noSourceWhat);
    Slice& self = copy;
    // Self-assignment: the source must not be deleted before it has been copied.
    copy = self;
    EXPECT_EQ(copy.width(), 3);
}

TEST(Slice, LoadDeliversTheCorrectedSize)
{
    TempDir dir;
    const std::string path = writeImage(dir, 6, 4);
    ImageSourceFile file;
    file.setFilename(path);

    // Aspect 1: the image as read.
    Slice s;
    s.setImageSource(file);
    // The same image object serves all three loads, so each load must also set its size anew, from
    // 6 x 4 to 3 x 4 to 6 x 2.
    Image image;
    s.load(image);
    ASSERT_EQ(image.getWidth(), 6);
    ASSERT_EQ(image.getHeight(), 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) EXPECT_EQ(image.getPixels()[y][x], 16 * y + x);

    // Aspect 2: half the columns, nearest neighbour (source column 2 x).
    s.setPixelCalibration(aspect(2.0f));
    s.load(image);
    ASSERT_EQ(image.getWidth(), 3);
    ASSERT_EQ(image.getHeight(), 4);
    // Each value names the source pixel it came from: output (2, 3) must be 16 * 3 + 4 = 52, the
    // pixel at column 4 of row 3. An average of neighbours would give other numbers.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(image.getPixels()[y][x], 16 * y + 2 * x);

    // Aspect 0.5: half the rows (source row 2 y).
    s.setPixelCalibration(aspect(0.5f));
    s.load(image);
    ASSERT_EQ(image.getWidth(), 6);
    ASSERT_EQ(image.getHeight(), 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 6; ++x) EXPECT_EQ(image.getPixels()[y][x], 32 * y + x);
}

TEST(Slice, LoadPassesReadErrorsOn)
{
    TempDir dir;
    const std::string path = writeImage(dir, 6, 4);
    ImageSourceFile file;
    file.setFilename(path);
    Slice s;
    s.setImageSource(file);
    // The file goes after its header was read.
    std::remove(path.c_str());
    Image image;
    // Setting the source did not fetch the pixels, so the missing file is noticed at loading, and
    // the slice must let the error through.
    EXPECT_THROW(s.load(image), FileError);
}

}  // namespace slice_test
