/*
 * Checks resizing and halving of images of 8, 16, 24 and 32 bits per pixel. Resizing picks one
 * source pixel per output pixel by rounding down, while halving takes truncated means of 2 x 2
 * blocks. Expected bytes are recomputed from synthetic patterns or from the source image, and for
 * colour halving also from a reference that halves one byte channel at a time. Recording monitors,
 * some of which cancel the subject that notifies them, pin the order of notifications and the
 * pixels a canceled run leaves behind. Colormaps, calibration, empty images and in-place calls are
 * covered as well.
 */
#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/exception.h"
#include "imaging/colormap.h"
#include "imaging/image.h"
#include "imaging/matrixresize.h"
#include "imaging/pixelmatrix.h"
#include "imaging/resizexform.h"
#include "tests/common/errors.h"
#include "tests/foundation/progressrecorder.h"
#include "tests/imaging/images.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace resizexform_test {

namespace {

// Byte b of pixel (r, c): distinct for every pixel and byte of a small image.
int pattern(int r, int c, int b) { return (r * 31 + c * 7 + b * 101) % 256; }

// The bytes of pixel (r, c).
std::vector<unsigned char> pixel(const Image& image, int r, int c)
{
    const int n = image.bytesPerPixel();
    // Starts from the row pointer, so nothing is assumed about the distance between rows; the
    // column offset is in bytes.
    const unsigned char* p = image.getPixels()[r] + static_cast<std::size_t>(c) * n;
    return std::vector<unsigned char>(p, p + n);
}

// The defaults give a nearest-neighbour resize that stretches to exactly width x height, ignoring
// proportions.
ResizeXForm resizer(int width, int height, bool aspect = false, InterpolationMode mode = NearestNeighbour)
{
    ResizeXForm r(mode);
    r.setSize(width, height);
    r.setAspectFriendly(aspect);
    return r;
}

TEST(ResizeXFormTest, OutputSizes)
{
    // Source size, target box, proportion flag, then the expected size.
    struct Case { int sw, sh, W, H; bool aspect; int w, h; };
    // With proportions kept, the tighter side decides: 1000 x 500 into 200 x 200 scales by 0.2 to
    // 200 x 100. Without them the box is returned as it is. A source of zero width gives width 0
    // and the full box height.
    const Case cases[] = {
        {1000, 500, 200, 200, true, 200, 100}, {500, 1000, 200, 200, true, 100, 200},
        {300, 300, 200, 100, true, 100, 100},  {3, 2, 4, 4, true, 4, 3},  // 2.67 rounds to 3
        {2, 1, 5, 3, true, 5, 2},                                            // 2.5 rounds to even
        {640, 480, 320, 240, true, 320, 240},  {1000, 500, 30, 70, false, 30, 70},
        {0, 0, 10, 10, true, 0, 10},           {0, 5, 10, 10, true, 0, 10},
    };
    for (const Case& c : cases) {
        const ResizeXForm r = resizer(c.W, c.H, c.aspect);
        // convertSize overwrites its arguments, so it works on copies and the messages can still
        // print the source size.
        int w = c.sw, h = c.sh;
        r.convertSize(w, h);
        EXPECT_EQ(w, c.w) << c.sw << "x" << c.sh << " into " << c.W << "x" << c.H;
        EXPECT_EQ(h, c.h) << c.sw << "x" << c.sh << " into " << c.W << "x" << c.H;
    }
    EXPECT_FALSE(ResizeXForm(NearestNeighbour).isAspectFriendly());
}

TEST(ResizeXFormTest, ColumnTablesRoundDown)
{
    // Output column x reads source column floor(2x / 5): 0, 0, 0, 1, 1 for the five columns. Going
    // from four columns to two below, floor(4x / 2) gives 0 and 2, so the result is 10, 12.
    const Image two = makeImage(2, 1, 8, [](int, int c, int) { return 10 + c; });
    Image out;
    resizer(5, 1).apply(out, two);
    EXPECT_EQ(std::vector<unsigned char>(out.getData(), out.getData() + 5), (std::vector<unsigned char>{10, 10, 10, 11, 11}));
    const Image four = makeImage(4, 1, 8, [](int, int c, int) { return 10 + c; });
    resizer(2, 1).apply(out, four);
    EXPECT_EQ(std::vector<unsigned char>(out.getData(), out.getData() + 2), (std::vector<unsigned char>{10, 12}));
}

// Every output pixel is the source pixel at (floor(y sh / h), floor(x sw / w)), whatever the depth.
TEST(ResizeXFormTest, NearestResizeWritesEveryPixelOfEveryDepth)
{
    struct Size { int w, h; };
    // From a 9 x 5 source, 13 x 7 enlarges both sides, 4 x 3 reduces both, and 29 x 2 enlarges one
    // while reducing the other.
    for (int depth : {8, 16, 24, 32})
        for (const Size s : {Size{13, 7}, Size{4, 3}, Size{29, 2}}) {
            const Image in = makeImage(9, 5, depth, [](int r, int c, int b) { return r * 3001 + c * 257 + b * 101; });
            Image out;
            resizer(s.w, s.h).apply(out, in);
            ASSERT_EQ(out.getWidth(), s.w);
            ASSERT_EQ(out.getHeight(), s.h);
            ASSERT_EQ(out.getDepth(), depth);
            for (int y = 0; y < s.h; ++y)
                for (int x = 0; x < s.w; ++x) {
                    // For height 7, y = 6 gives floor(30 / 7) = 4, the last source row; for width
                    // 13, x = 12 gives floor(108 / 13) = 8, the last source column.
                    const int sy = static_cast<int>(std::floor(double(y * 5) / double(s.h)));
                    const int sx = static_cast<int>(std::floor(float(x * 9) / float(s.w)));
                    ASSERT_EQ(pixel(out, y, x), pixel(in, sy, sx)) << depth << " bits at " << y << ", " << x;
                }
        }
}

TEST(ResizeXFormTest, LinearModeSamplesLikeTheNearestMode)
{
    const Image in = makeImage(9, 5, 24, pattern);
    Image nearest, linear;
    resizer(14, 3).apply(nearest, in);
    resizer(14, 3, false, Linear).apply(linear, in);
    ASSERT_EQ(linear.getWidth(), 14);
    EXPECT_EQ(0, std::memcmp(nearest.getData(), linear.getData(), static_cast<std::size_t>(nearest.dataLength())));
    // The in-place overload overwrites its argument, so it gets a copy and must end with the same
    // bytes as the two-image call.
    Image inPlace(in);
    resizer(14, 3, false, Linear).apply(inPlace);
    EXPECT_EQ(0, std::memcmp(nearest.getData(), inPlace.getData(), static_cast<std::size_t>(nearest.dataLength())));
}

TEST(ResizeXFormTest, SameSizeCopiesOrLeavesAlone)
{
    Image in = makeImage(6, 4, 8, pattern);
    in.setColormap(rampColormap(256, 1, 2, 3));
    // Starts with another size and depth and no colormap, so that whatever matches afterwards must
    // have come from the source.
    Image out = makeImage(2, 2, 32, pattern);
    const ResizeXForm r = resizer(6, 4);
    r.apply(out, in);
    ASSERT_EQ(out.getDepth(), 8);
    ASSERT_TRUE(out.isIndexed());
    EXPECT_TRUE(*out.getColormap() == *in.getColormap());
    EXPECT_EQ(0, std::memcmp(out.getData(), in.getData(), 24));

    // An unchanged data pointer shows that an in-place resize to the current size does not
    // reallocate the pixels.
    const unsigned char* data = in.getData();
    r.apply(in);
    EXPECT_EQ(in.getData(), data);
    EXPECT_TRUE(in.isIndexed());
}

TEST(ResizeXFormTest, ColormapsFollowTheSource)
{
    Image indexed = makeImage(6, 4, 8, pattern);
    indexed.setColormap(rampColormap(256, 1, 2, 3));
    Image out;
    resizer(3, 2).apply(out, indexed);
    ASSERT_TRUE(out.isIndexed());
    EXPECT_TRUE(*out.getColormap() == *indexed.getColormap());

    // A destination reused at the same size does not keep a colormap of its own.
    const Image plain = makeImage(6, 4, 8, pattern);
    // out still holds the colormap from the previous call and already has the right size, so the
    // colormap must be removed explicitly.
    resizer(3, 2).apply(out, plain);
    EXPECT_FALSE(out.isIndexed());
    // The same rule on the equal-size path, where the image is copied instead of resampled.
    Image same = makeImage(6, 4, 8, pattern);
    same.setColormap(rampColormap(256, 3, 2, 1));
    resizer(6, 4).apply(same, plain);
    EXPECT_FALSE(same.isIndexed());
}

TEST(ResizeXFormTest, InPlaceResizeClearsTheCalibration)
{
    Image image = makeImage(8, 6, 24, pattern);
    PixelCalibration c;
    // Differs from the 1.0 expected after the resize, so the check can detect that the value was
    // reset.
    c.setPixelWidth(0.25f);
    image.getHeader().setPixelCalibration(c);
    // Kept because the in-place resize destroys the source pixels that the expected values are
    // read from.
    const Image original(image);
    const ResizeXForm r = resizer(4, 3);
    r.apply(image);
    ASSERT_EQ(image.getWidth(), 4);
    ASSERT_EQ(image.getHeight(), 3);
    EXPECT_EQ(image.getHeader().getPixelCalibration().getPixelWidth(), 1.0f);
    // From 8 x 6 to 4 x 3 the factor is 2 on both sides, so output (y, x) is source (2y, 2x), with
    // no averaging as in halving.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(pixel(image, y, x), pixel(original, 2 * y, 2 * x));
}

TEST(ResizeXFormTest, EmptySourceCannotBeResized)
{
    // One zero side is enough to count as empty, even with a height of 3.
    Image empty(0, 3, 8);
    Image out;
    expectError<SizeError>([&] { resizer(4, 4).apply(out, empty); },
                           "void ResizeXForm::nearestResize(Image&, const Image&) const", "Cannot resize an empty image");
    // A zero target gives an empty image.
    const Image in = makeImage(5, 5, 8, pattern);
    resizer(0, 0).apply(out, in);
    EXPECT_EQ(out.getWidth(), 0);
    EXPECT_EQ(out.getHeight(), 0);
}

TEST(ResizeXFormTest, HalvingGreyImagesIsExact)
{
    ResizeXForm r(NearestNeighbour);
    r.setSize(100, 100);  // ignored by halving
    ProgressRecorder rec;
    r.addMonitor(rec);
    // Odd sides round down: of 5 x 3 pixels the last column and the last row enter no block.
    const Image in = makeImage(5, 3, 8, pattern);
    Image out;
    r.halve(out, in);
    ASSERT_EQ(out.getWidth(), 2);
    ASSERT_EQ(out.getHeight(), 1);
    ASSERT_EQ(out.getDepth(), 8);
    // For x = 0 the block holds 0, 7, 31 and 38, so the mean is 76 / 4 = 19.
    for (int x = 0; x < 2; ++x)
        EXPECT_EQ(out.getPixels()[0][x],
                  (pattern(0, 2 * x, 0) + pattern(0, 2 * x + 1, 0) + pattern(1, 2 * x, 0) + pattern(1, 2 * x + 1, 0)) / 4);
    // Grey halving sends no notifications, although a monitor is attached.
    EXPECT_TRUE(rec.lines.empty());

    // Identity-indexed images become plain grey.
    Image indexed = makeImage(4, 4, 8, pattern);
    indexed.setColormap(rampColormap(256, 1, 1, 1));
    r.halve(out, indexed);
    EXPECT_FALSE(out.isIndexed());
    EXPECT_EQ(out.getDepth(), 8);
    EXPECT_EQ(out.getPixels()[1][1], (pattern(2, 2, 0) + pattern(2, 3, 0) + pattern(3, 2, 0) + pattern(3, 3, 0)) / 4);

    // A single column halves to width 0.
    const Image column = makeImage(1, 6, 8, pattern);
    r.halve(out, column);
    EXPECT_EQ(out.getWidth(), 0);
    EXPECT_EQ(out.getHeight(), 3);

    // An image can be halved into itself.
    Image self = makeImage(4, 2, 8, pattern);
    // Source and destination are the same object, so no result may overwrite pixels still to be
    // read. The expected value comes from the pattern because the original pixels are gone.
    r.halve(self, self);
    ASSERT_EQ(self.getWidth(), 2);
    EXPECT_EQ(self.getPixels()[0][0], (pattern(0, 0, 0) + pattern(0, 1, 0) + pattern(1, 0, 0) + pattern(1, 1, 0)) / 4);
}

TEST(ResizeXFormTest, HalvingColourImagesRelaysTheHalver)
{
    for (int depth : {24, 32}) {
        ResizeXForm r(NearestNeighbour);
        ProgressRecorder rec;
        r.addMonitor(rec);
        const Image in = makeImage(7, 5, depth, pattern);
        Image out;
        r.halve(out, in);
        ASSERT_EQ(out.getWidth(), 3);
        ASSERT_EQ(out.getHeight(), 2);
        ASSERT_EQ(out.getDepth(), depth);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                for (int b = 0; b < depth / 8; ++b)
                    EXPECT_EQ(pixel(out, y, x)[b], (pattern(2 * y, 2 * x, b) + pattern(2 * y, 2 * x + 1, b) +
                                                    pattern(2 * y + 1, 2 * x, b) + pattern(2 * y + 1, 2 * x + 1, b)) /
                                                       4);
        // One matrix halving runs for each byte of a pixel, so 24 bits give three started/finished
        // pairs and 32 bits four, with no progress lines between them.
        std::vector<std::string> expected;
        for (int c = 0; c < depth / 8; ++c) {
            expected.push_back("started ");
            expected.push_back("finished ");
        }
        EXPECT_EQ(rec.lines, expected);
    }
}

TEST(ResizeXFormTest, HalvingIndexedColourGivesTrueColour)
{
    Image indexed = makeImage(4, 2, 8, pattern);
    const Colormap map = rampColormap(256, 1, 2, 3);
    indexed.setColormap(map);
    ResizeXForm r(NearestNeighbour);
    Image out;
    r.halve(out, indexed);
    ASSERT_EQ(out.getDepth(), 24);
    ASSERT_EQ(out.getWidth(), 2);
    // Output bytes 0, 1 and 2 are red, green and blue. The colours are looked up before averaging:
    // a mean of the indexes would pick an unrelated table entry whenever the table is not linear.
    const unsigned char* tables[3] = {map.getRed(), map.getGreen(), map.getBlue()};
    for (int x = 0; x < 2; ++x)
        for (int b = 0; b < 3; ++b) {
            const unsigned char* t = tables[b];
            const int sum = t[pattern(0, 2 * x, 0)] + t[pattern(0, 2 * x + 1, 0)] + t[pattern(1, 2 * x, 0)] +
                            t[pattern(1, 2 * x + 1, 0)];
            EXPECT_EQ(pixel(out, 0, x)[b], sum / 4);
        }
}

TEST(ResizeXFormTest, HalvingSixteenBitImagesWritesEveryPixel)
{
    // Row 3 goes past the 16-bit range (27000 + 65000 = 92000), so the expected means use the
    // samples as stored instead of repeating this formula.
    const Image in = makeImage(5, 4, 16, [](int r, int c, int) { return 9000 * r + 1000 * c + 65000 * (r == 3); });
    ResizeXForm r(NearestNeighbour);
    Image out;
    r.halve(out, in);
    ASSERT_EQ(out.getDepth(), 16);
    ASSERT_EQ(out.getWidth(), 2);
    ASSERT_EQ(out.getHeight(), 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) {
            // Four samples can add up to 4 * 65535 = 262140, which needs more than 16 bits.
            const unsigned int sum = sample16(in, 2 * y, 2 * x) + sample16(in, 2 * y, 2 * x + 1) +
                                     sample16(in, 2 * y + 1, 2 * x) + sample16(in, 2 * y + 1, 2 * x + 1);
            EXPECT_EQ(sample16(out, y, x), sum / 4);
        }
    // An empty source leaves the destination alone.
    Image untouched = makeImage(3, 3, 8, pattern);
    // Unlike resizing, halving an empty image raises no error.
    r.halve(untouched, Image());
    EXPECT_EQ(untouched.getWidth(), 3);
}

// Wide grey and 16-bit images of odd and even sides, long enough for every lane width
// of the row loops, against the truncated means of their 2 x 2 blocks.
TEST(ResizeXFormTest, HalvingWideImagesGivesTheBlockMeans)
{
    // Widths just below, at and above 64 leave different numbers of pixels over after whole
    // groups. Width 1 gives an output without columns, where the size checks are all that remains.
    const struct {
        int width;
        int height;
        int depth;
    } cases[] = {
        {1, 2, 8},    {2, 2, 8},    {63, 5, 8},    {64, 4, 8},   {65, 7, 8},   {97, 3, 8},
        {130, 6, 8},  {4099, 5, 8}, {1, 2, 16},    {2, 3, 16},   {31, 4, 16},  {33, 5, 16},
        {64, 2, 16},  {67, 7, 16},  {81, 3, 16},   {130, 3, 16}, {2051, 4, 16},
    };
    // A fixed seed keeps the pixel values the same from run to run.
    std::mt19937 random(7);
    for (const auto& c : cases) {
        Image in(c.width, c.height, c.depth);
        for (int i = 0; i < in.dataLength(); ++i) in.getData()[i] = static_cast<unsigned char>(random());
        // Extremes in the first block, so that the sums reach their largest values.
        const int bytes = c.depth / 8;
        // The minimum keeps the fill inside the row when the image is one pixel wide. With 16 bits
        // the block sums to 262140 and its mean must still be 65535.
        for (int r = 0; r < 2; ++r)
            std::memset(in.getPixels()[r], 0xff, static_cast<std::size_t>(std::min(c.width, 2) * bytes));
        ResizeXForm r(NearestNeighbour);
        Image out;
        r.halve(out, in);
        ASSERT_EQ(out.getWidth(), c.width / 2);
        ASSERT_EQ(out.getHeight(), c.height / 2);
        ASSERT_EQ(out.getDepth(), c.depth);
        // Joins the two bytes of a 16-bit sample with the low byte first; 8-bit samples are read
        // as they are.
        auto at = [bytes](const Image& image, int y, int x) {
            const unsigned char* p = image.getPixels()[y] + static_cast<std::size_t>(x) * bytes;
            return bytes == 1 ? static_cast<unsigned int>(p[0]) : static_cast<unsigned int>(p[0] | (p[1] << 8));
        };
        for (int y = 0; y < out.getHeight(); ++y)
            for (int x = 0; x < out.getWidth(); ++x) {
                const unsigned int sum =
                    at(in, 2 * y, 2 * x) + at(in, 2 * y, 2 * x + 1) + at(in, 2 * y + 1, 2 * x) + at(in, 2 * y + 1, 2 * x + 1);
                ASSERT_EQ(at(out, y, x), sum / 4) << c.width << " x " << c.height << " x " << c.depth << " at " << x
                                                  << ", " << y;
            }
    }
}

// Cancels the reporting subject when it starts.
class CancelOnStart : public ProgressRecorder
{
public:
    void subjectStarted(const std::string& m) override
    {
        // Recorded before canceling, so that the started line precedes whatever the cancel leads
        // to.
        ProgressRecorder::subjectStarted(m);
        if (hasSubject()) currentSubject()->cancel();
    }
};

TEST(ResizeXFormTest, CancelReachesTheHalverOfEveryChannel)
{
    ResizeXForm r(NearestNeighbour);
    CancelOnStart rec;
    r.addMonitor(rec);
    const Image in = makeImage(6, 4, 24, pattern);
    Image out;
    r.halve(out, in);
    EXPECT_TRUE(r.isCanceled());
    // A cancel in one channel does not skip the following ones: all three still start, and each is
    // canceled in turn.
    EXPECT_EQ(rec.lines, (std::vector<std::string>{"started ", "canceled ", "started ", "canceled ", "started ",
                                                   "canceled "}));
    // Every row stopped before it was averaged: the first values of the source rows.
    ASSERT_EQ(out.getWidth(), 3);
    // Output (1, 2) is therefore source (1, 2), not the mean of source rows 2 and 3 and columns 4
    // and 5.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(pixel(out, y, x), pixel(in, y, x));
}

// Records every notification and cancels the reporting subject at the n-th one
// (counted from 0; never for a negative n).
class CancelAt : public ProgressRecorder
{
public:
    explicit CancelAt(int n) : n_(n) {}
    // The comma operator records the line first and counts second, so the cancel comes after its
    // trigger has been recorded.
    void subjectStarted(const std::string& m) override { ProgressRecorder::subjectStarted(m), count(); }
    void subjectFinished(const std::string& m) override { ProgressRecorder::subjectFinished(m), count(); }
    void subjectCanceled(const std::string& m) override { ProgressRecorder::subjectCanceled(m), count(); }

private:
    void count()
    {
        // The counter moves on before cancel is called, so a notification raised from inside
        // cancel would count as the next one and could not trigger a second cancel.
        if (seen_++ == n_ && hasSubject()) currentSubject()->cancel();
    }
    // Index of the started, finished or canceled notification to cancel at; progress steps are not
    // counted.
    int n_;
    int seen_ = 0;
};

// The plain halving: each byte of the pixels in turn taken into a matrix of the
// source's size, halved by one matrix halver and written back.
Image channelByChannel(const Image& in, CancelAt& monitor)
{
    const int n = in.bytesPerPixel();
    Image out(in.getWidth() / 2, in.getHeight() / 2, in.getDepth());
    // One halver serves all channels, so a cancel state it keeps from one channel is still there
    // for the next. Creating it inside the loop could change the canceled results.
    MatrixResize<float> halver;
    halver.addMonitor(monitor);
    for (int c = 0; c < n; ++c) {
        PixelMatrix<unsigned char> m(in.getHeight(), in.getWidth());
        for (int r = 0; r < in.getHeight(); ++r)
            for (int x = 0; x < in.getWidth(); ++x) m[r][x] = in.getPixels()[r][n * x + c];
        // Halves in place: m shrinks to the output size, and the loops below read it with output
        // indexes.
        halver.halve(m);
        for (int r = 0; r < out.getHeight(); ++r)
            for (int x = 0; x < out.getWidth(); ++x) out.getPixels()[r][n * x + c] = m[r][x];
    }
    return out;
}

bool sameBytes(const Image& a, const Image& b)
{
    if (a.getWidth() != b.getWidth() || a.getHeight() != b.getHeight() || a.getDepth() != b.getDepth()) return false;
    // Only the pixel bytes of each row are compared, so padding at the row ends cannot cause a
    // mismatch.
    const std::size_t line = static_cast<std::size_t>(a.getWidth()) * a.bytesPerPixel();
    // Rows of zero length are skipped, since memcmp needs valid pointers even for a length of
    // zero.
    for (int r = 0; r < a.getHeight(); ++r)
        if (line > 0 && std::memcmp(a.getPixels()[r], b.getPixels()[r], line) != 0) return false;
    return true;
}

TEST(ResizeXFormTest, HalvingGivesTheChannelByChannelPassBitForBit)
{
    std::mt19937 g(23);
    // Includes 1 x 1, which halves to an empty image, and sizes with one or both sides odd.
    const int sizes[][2] = {{1, 1}, {2, 2}, {3, 5}, {7, 4}, {17, 9}, {33, 3}, {64, 6}, {2, 7}};
    for (int depth : {8, 16, 24, 32})
        for (const auto& size : sizes) {
            const Image in = makeImage(size[0], size[1], depth, [&](int, int, int) { return int(g() % 256); });
            const int channels = depth / 8;
            // No cancel, then a cancel at each started and each finished notification.
            for (int cancel = -1; cancel < 2 * channels; ++cancel) {
                // Two monitors, because each counts its own notifications and the two passes must
                // be canceled at the same point.
                CancelAt plainMonitor(cancel), monitor(cancel);
                const Image expected = channelByChannel(in, plainMonitor);
                ResizeXForm r(NearestNeighbour);
                r.addMonitor(monitor);
                Image out;
                // The colour routine is called directly and treats the two bytes of a 16-bit pixel
                // as separate channels, unlike halve. Samples 255, 256, 255, 256 have a mean of
                // 255 as whole values, but bytewise the low bytes average 127 and the high bytes
                // 0, giving 127.
                if (depth == 8)
                    r.halveGrayscaleImage(out, in);
                else
                    r.halveTrueColorImage(out, in);
                EXPECT_TRUE(sameBytes(out, expected)) << depth << " bits " << size[0] << "x" << size[1] << " cancel "
                                                      << cancel;
                // Grey halving reports nothing; colour halving relays the halver.
                if (depth == 8)
                    EXPECT_TRUE(monitor.lines.empty());
                else
                    EXPECT_EQ(monitor.lines, plainMonitor.lines) << depth << " bits, cancel " << cancel;
                // Grey halving sends no notifications to cancel at, so further rounds would repeat
                // the first one, while the reference pass would be canceled and differ.
                if (depth == 8) break;
            }
        }
}

}  // namespace

}  // namespace resizexform_test
