/*
 * Checks MeanFilter against referenceMean(), a slow and direct computation of each output sample
 * from the unfiltered image. The parameterised tests run at depths 8, 16, 24 and 32 and, for depth
 * 8, with optimisation off as well, so that both settings answer to the same expectations. The
 * broadest of them filters a copy in place and lets expectReference() compare it with the source.
 * The other tests pin down small results worked out by hand, the conversion of indexed images, the
 * two-image call, half sizes that do nothing, and refusals.
 */
#include <climits>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/exception.h"
#include "imaging/colormap.h"
#include "imaging/image.h"
#include "imaging/meanfilter.h"
#include "tests/common/errors.h"
#include "tests/imaging/images.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace meanfilter_test {

namespace {

// A 16-bit image has a single two-byte sample per pixel, where depth / 8 would give two channels.
// For 8, 24 and 32 the division gives 1, 3 and 4.
int channelsOf(int depth)
{
    return depth == 16 ? 1 : depth / 8;
}

int sampleAt(const Image& image, int r, int c, int k)
{
    // For 16-bit images k plays no part. Otherwise the channels are interleaved: at depth 24,
    // channel 2 of column 3 is byte 3 * 3 + 2 = 11 of its row.
    if (image.getDepth() == 16) return sample16(image, r, c);
    return image.getPixels()[r][c * (image.getDepth() / 8) + k];
}

// Along each axis the window is the 2h + 1 positions centred on the pixel when they
// all lie inside the line, and the pixel alone otherwise; the result is the
// rounded-down mean over the product of the two windows.
int referenceMean(const Image& image, int h, int r, int c, int k)
{
    // Computed in long long because 2h + 1 can exceed the range of int. In an image 7 wide and 3
    // high with h = 2, w is 5: no row has a full window, while columns 2 to 4 do, so those pixels
    // get a mean of five samples across.
    const long long w = 2LL * h + 1;
    const bool innerRow = r >= h && r + h < image.getHeight() && w <= image.getHeight();
    const bool innerColumn = c >= h && c + h < image.getWidth() && w <= image.getWidth();
    const int r0 = innerRow ? r - h : r, r1 = innerRow ? r + h : r;
    const int c0 = innerColumn ? c - h : c, c1 = innerColumn ? c + h : c;
    long long sum = 0, count = 0;
    for (int i = r0; i <= r1; ++i)
        for (int j = c0; j <= c1; ++j) {
            sum += sampleAt(image, i, j, k);
            ++count;
        }
    // The count is at least 1, since a window always holds the pixel itself. It is 1, w or w * w,
    // depending on how many axes have a full window.
    return static_cast<int>(sum / count);
}

void expectReference(const Image& source, const Image& result, int h)
{
    // These checks are fatal and leave the helper at once, because the loops below would read
    // outside the result if its shape differed.
    ASSERT_EQ(result.getWidth(), source.getWidth());
    ASSERT_EQ(result.getHeight(), source.getHeight());
    ASSERT_EQ(result.getDepth(), source.getDepth());
    // Counts the differing samples: the increment sits after the comparison, so it runs only on a
    // mismatch. The first five are printed and the rest are left out, which keeps the log short;
    // one is enough to fail the test.
    int failures = 0;
    for (int r = 0; r < source.getHeight(); ++r)
        for (int c = 0; c < source.getWidth(); ++c)
            for (int k = 0; k < channelsOf(source.getDepth()); ++k)
                if (sampleAt(result, r, c, k) != referenceMean(source, h, r, c, k) && failures++ < 5)
                    ADD_FAILURE() << "pixel (" << r << ", " << c << ") channel " << k << ": "
                                  << sampleAt(result, r, c, k) << " instead of "
                                  << referenceMean(source, h, r, c, k);
}

Image randomImage(int width, int height, int depth, std::mt19937& g)
{
    // The generator comes in by reference, so successive calls draw different images while a fixed
    // seed keeps a run repeatable.
    std::uniform_int_distribution<int> d(0, depth == 16 ? 65535 : 255);
    return makeImage(width, height, depth, [&](int, int, int) { return d(g); });
}

struct MeanCase
{
    int depth;
    bool optimized;
};

// GoogleTest finds this function by argument-dependent lookup when it prints a parameter, so it
// has to stay in the namespace of MeanCase.
void PrintTo(const MeanCase& p, std::ostream* os)
{
    *os << "depth " << p.depth << (p.optimized ? "" : ", general path");
}

class MeanFilterDepths : public testing::TestWithParam<MeanCase>
{
};

// Square, non-square and thin images, half sizes up to beyond both sides.
TEST_P(MeanFilterDepths, MatchesTheBoxMeanOfItsWindows)
{
    const MeanCase p = GetParam();
    std::mt19937 g(17 + p.depth);
    // Width comes before height. In 6 x 6 with h = 3 the window of 7 fits nowhere and the image
    // stays as it is; in 5 x 5 with h = 2 only the centre pixel has a full window on both axes.
    // For the 16-bit bound, 225 samples of 65535 sum to 14745375, below 2^24 = 16777216, while 289
    // samples reach 18939615.
    const struct
    {
        int width, height, h;
    } shapes[] = {{3, 3, 1}, {10, 4, 1}, {4, 10, 1}, {20, 13, 2}, {20, 13, 5}, {7, 3, 2},
                  {3, 7, 2}, {1, 9, 1}, {9, 1, 3}, {1, 1, 1}, {6, 6, 3}, {5, 5, 2},
                  // Rows wider than the vector lanes; running sums along the rows for
                  // wide windows; 16-bit windows on either side of the 2^24 sum bound.
                  {300, 9, 4}, {41, 30, 9}, {45, 27, 12}, {40, 40, 7}, {40, 40, 8}};
    for (const auto& s : shapes) {
        SCOPED_TRACE(testing::Message() << s.width << " x " << s.height << ", h = " << s.h);
        const Image source = randomImage(s.width, s.height, p.depth, g);
        // The source stays unfiltered because the reference needs the original neighbours of each
        // pixel.
        Image image = source;
        MeanFilter f;
        f.setOptimization(p.optimized);
        f.setHalfSize(s.h);
        f.apply(image);
        expectReference(source, image, s.h);
    }
}

TEST_P(MeanFilterDepths, UniformImagesAreUnchangedForEveryHalfSize)
{
    const MeanCase p = GetParam();
    const int value = p.depth == 16 ? 65535 : 255;
    // A half size of 7 still fits the 23 x 17 image, and 40 is beyond both sides. With INT_MAX, 2h
    // + 1 no longer fits in an int, so the filter has to decide that the window is too wide
    // without such an overflow.
    for (int h : {1, 2, 7, 40, INT_MAX}) {
        SCOPED_TRACE(h);
        Image image = makeImage(23, 17, p.depth, [&](int, int, int k) { return value - 3 * k; });
        MeanFilter f;
        f.setOptimization(p.optimized);
        f.setHalfSize(h);
        f.apply(image);
        for (int r = 0; r < 17; ++r)
            for (int c = 0; c < 23; ++c)
                for (int k = 0; k < channelsOf(p.depth); ++k) ASSERT_EQ(sampleAt(image, r, c, k), value - 3 * k);
    }
}

// An impulse of 9v spreads into v over the 3 x 3 window around it, in every channel.
TEST_P(MeanFilterDepths, ImpulseSpreadsOverTheWindow)
{
    const MeanCase p = GetParam();
    // Channel k starts at 9 (k + 5), for instance 45 in channel 0, which spreads as 5. The impulse
    // is far enough from the border that every pixel around it has a full window.
    Image image = makeImage(7, 7, p.depth, [](int r, int c, int k) { return r == 3 && c == 3 ? 9 * (k + 5) : 0; });
    MeanFilter f;
    f.setOptimization(p.optimized);
    f.apply(image);
    for (int r = 0; r < 7; ++r)
        for (int c = 0; c < 7; ++c)
            for (int k = 0; k < channelsOf(p.depth); ++k) {
                const bool inside = r >= 2 && r <= 4 && c >= 2 && c <= 4;
                EXPECT_EQ(sampleAt(image, r, c, k), inside ? k + 5 : 0) << r << ", " << c;
            }
}

INSTANTIATE_TEST_SUITE_P(EveryPath, MeanFilterDepths,
                         testing::Values(MeanCase{8, true}, MeanCase{8, false}, MeanCase{16, true}, MeanCase{24, true},
                                         MeanCase{32, true}),
                         [](const testing::TestParamInfo<MeanCase>& info) {
                             // GoogleTest needs distinct names of letters and digits; without the
                             // suffix both cases of depth 8 would be called Depth8.
                             return "Depth" + std::to_string(info.param.depth) +
                                    (info.param.optimized ? "" : "General");
                         });

TEST(MeanFilter, ThreeByThreeClosedForm)
{
    // 1 2 3 / 4 5 6 / 7 8 10
    Image image = makeImage(3, 3, 8, [](int r, int c, int) { return r == 2 && c == 2 ? 10 : 3 * r + c + 1; });
    MeanFilter f;
    f.apply(image);
    unsigned char* const* px = image.getPixels();
    // The centre averages all nine samples, 46 / 9 = 5. The middle of a side has a full window
    // along one axis only and averages three samples, and a corner has none and keeps its value.
    EXPECT_EQ(px[1][1], 46 / 9);
    EXPECT_EQ(px[0][1], 2);       // (1 + 2 + 3) / 3
    EXPECT_EQ(px[2][1], 25 / 3);  // (7 + 8 + 10) / 3
    EXPECT_EQ(px[1][0], 4);       // (1 + 4 + 7) / 3
    EXPECT_EQ(px[1][2], 19 / 3);  // (3 + 6 + 10) / 3
    EXPECT_EQ(px[0][0], 1);
    EXPECT_EQ(px[0][2], 3);
    EXPECT_EQ(px[2][0], 7);
    EXPECT_EQ(px[2][2], 10);

    Image eight = makeImage(3, 3, 8, [](int r, int c, int) { return r == 0 && c == 0 ? 8 : 0; });
    f.apply(eight);
    EXPECT_EQ(eight.getPixels()[1][1], 0);  // 8 / 9 rounds down
    EXPECT_EQ(eight.getPixels()[0][0], 8);
}

// Sums of 65535 over 191 x 191 windows pass 2^31.
TEST(MeanFilter, LargeWindowsOfBrightSamplesDoNotOverflow)
{
    std::mt19937 g(5);
    std::uniform_int_distribution<int> d(65000, 65535);
    const Image source = makeImage(200, 195, 16, [&](int, int, int) { return d(g); });
    Image image = source;
    MeanFilter f;
    // A half size of 95 gives a window of 191, or 36481 samples. With values of at least 65000
    // each full sum is 2371265000 or more, so it cannot fit in a signed 32-bit integer.
    f.setHalfSize(95);
    f.apply(image);
    expectReference(source, image, 95);
    // In 195 rows and 200 columns, full windows exist only for rows 95 to 99 and columns 95 to
    // 104. Their mean cannot drop below the smallest sample drawn.
    for (int r = 95; r < 100; ++r)
        for (int c = 95; c < 105; ++c) EXPECT_GE(sample16(image, r, c), 65000);
}

TEST(MeanFilter, ZeroOrNegativeHalfSizeChangesNothing)
{
    for (int h : {0, -3}) {
        Image image = makeImage(4, 4, 8, [](int r, int c, int) { return 16 * r + c; });
        image.setColormap(rampColormap(256, 1, 1, 1));
        MeanFilter f;
        f.setHalfSize(h);
        f.apply(image);
        // The image keeps its colormap as well as its indices: with such a half size even the
        // conversion of indexed images is skipped.
        EXPECT_TRUE(image.isIndexed());
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) EXPECT_EQ(image.getPixels()[r][c], 16 * r + c);
    }
}

TEST(MeanFilter, IndexedImagesAreConvertedFirst)
{
    // Grey map i -> 2i: a plain grey image of the mapped values, then filtered.
    Image grey = makeImage(5, 5, 8, [](int r, int c, int) { return r == 2 && c == 2 ? 9 : 0; });
    grey.setColormap(rampColormap(256, 2, 2, 2));
    MeanFilter f;
    f.apply(grey);
    EXPECT_EQ(grey.getDepth(), 8);
    EXPECT_FALSE(grey.isIndexed());
    // The index 9 maps to 18, and 18 / 9 = 2 over the window. Filtering the raw indices would have
    // given 1.
    EXPECT_EQ(grey.getPixels()[1][1], 2);
    EXPECT_EQ(grey.getPixels()[2][2], 2);
    EXPECT_EQ(grey.getPixels()[0][2], 0);

    // Colour map i -> (i, 2i, 3i): 24-bit, each channel filtered.
    Image colour = makeImage(5, 5, 8, [](int r, int c, int) { return r == 2 && c == 2 ? 9 : 0; });
    colour.setColormap(rampColormap(256, 1, 2, 3));
    f.apply(colour);
    ASSERT_EQ(colour.getDepth(), 24);
    EXPECT_FALSE(colour.isIndexed());
    for (int k = 0; k < 3; ++k) {
        // The centre becomes (9, 18, 27), so its neighbours get 1, 2 and 3. The byte offset is
        // three times the column plus the channel.
        EXPECT_EQ(colour.getPixels()[1][3 * 3 + k], k + 1);
        EXPECT_EQ(colour.getPixels()[0][3 * 2 + k], 0);
    }
}

TEST(MeanFilter, TwoImageApplyLeavesTheSourceAndFiltersACopy)
{
    std::mt19937 g(3);
    const Image source = randomImage(9, 8, 24, g);
    const Image before = source;
    Image expected = source;
    MeanFilter f;
    f.setHalfSize(2);
    f.apply(expected);
    // The destination starts with another size and depth, so the call has to replace its format
    // along with its samples.
    Image destination = makeImage(2, 2, 8, [](int, int, int) { return 1; });
    f.apply(destination, source);
    ASSERT_EQ(destination.getDepth(), 24);
    // Equal lengths are required first, so that the byte comparison below covers the same extent
    // in both images.
    ASSERT_EQ(destination.dataLength(), expected.dataLength());
    EXPECT_EQ(std::vector<unsigned char>(destination.getData(), destination.getData() + destination.dataLength()),
              std::vector<unsigned char>(expected.getData(), expected.getData() + expected.dataLength()));
    EXPECT_EQ(std::vector<unsigned char>(source.getData(), source.getData() + source.dataLength()),
              std::vector<unsigned char>(before.getData(), before.getData() + before.dataLength()));
}

TEST(MeanFilter, UnfilterableDepthIsReportedOnStandardError)
{
    Image empty;
    MeanFilter f;
    // Both streams are flushed before the capture starts, so that earlier output cannot end up in
    // the captured text, and again before it is read, so that nothing is still buffered.
    std::cerr.flush();
    std::fflush(stderr);
    testing::internal::CaptureStderr();
    f.apply(empty);
    std::cerr.flush();
    std::fflush(stderr);
    const std::string text = testing::internal::GetCapturedStderr();
    // The depth is read from the image, so the test does not depend on what an empty image
    // reports. The filter signals this case through the message alone: apply() returns normally
    // and the image still has no data.
    EXPECT_EQ(text, "MeanFilter::apply(): cannot filter this type of image.\n"
                    "MeanFilter::apply(): [ image depth = " +
                        std::to_string(empty.getDepth()) + ", non-indexed image ]\n");
    EXPECT_EQ(empty.getData(), nullptr);
}

TEST(MeanFilter, RefusesBallModeAndStartsWithHalfSizeOne)
{
    MeanFilter f;
    EXPECT_EQ(f.getHalfSize(), 1);
    EXPECT_TRUE(f.getOptimization());
    // The refusal is reported under the signature of NeighbourhoodFilter, and the mode must still
    // be off afterwards.
    expectError<ProgramError>([&] { f.setBallMode(true); }, "void NeighbourhoodFilter::setBallMode(const bool)",
                              "This filter does not accept ball mode");
    EXPECT_FALSE(f.ballMode());
}

} // namespace

}  // namespace meanfilter_test
