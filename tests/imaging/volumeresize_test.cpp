/*
 * Checks the resizing of voxel volumes by nearest-neighbour and linear interpolation, with and
 * without low-pass filtering. One-dimensional lines laid along each axis in turn make the expected
 * samples easy to work out by hand, and the same numbers must come out for rows, columns and
 * slices. Volume tests then cover smoothing, progress, mixed resizes, calibration and errors.
 * Settings are stored first and take effect when apply replaces the volume in place, so tests that
 * need the input afterwards keep a copy.
 */
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/exception.h"
#include "imaging/voxelmatrix.h"
#include "imaging/volumeresize.h"
#include "tests/common/errors.h"
#include "tests/foundation/progressrecorder.h"
#include "tests/imaging/filtertesting.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace volumeresize_test {

namespace {

Vector<int> sizeOf(int rows, int columns, int slices)
{
    Vector<int> s(3);
    s[0] = rows;
    s[1] = columns;
    s[2] = slices;
    return s;
}

// Takes the volume by value because apply works in place; the caller's volume stays usable for
// comparison. Low-pass filtering is off unless asked for, the reverse of the class's own default,
// so the interpolation tests see unsmoothed samples.
template <class T>
VoxelMatrix<T> resized(VoxelMatrix<T> v, int rows, int columns, int slices, InterpolationMode mode,
                       bool lowPass = false)
{
    VolumeResize<T> r;
    r.setSize(sizeOf(rows, columns, slices));
    r.setInterpolationMode(mode);
    r.setLowPassFilteringEnabled(lowPass);
    r.apply(v);
    return v;
}

// A line of values along axis 0 (rows), 1 (columns) or 2 (slices).
template <class T>
VoxelMatrix<T> lineOf(int axis, const std::vector<double>& values)
{
    const int n = static_cast<int>(values.size());
    VoxelMatrix<T> v(axis == 0 ? n : 1, axis == 1 ? n : 1, axis == 2 ? n : 1);
    for (int i = 0; i < n; ++i) v(axis == 0 ? i : 0, axis == 1 ? i : 0, axis == 2 ? i : 0) = static_cast<T>(values[i]);
    return v;
}

template <class T>
std::vector<double> lineValues(int axis, const VoxelMatrix<T>& v)
{
    std::vector<double> out;
    // getSize counts dimensions from 1 while the helpers count axes from 0, hence the + 1.
    const int n = v.getSize(axis + 1);
    for (int i = 0; i < n; ++i)
        out.push_back(static_cast<double>(v(axis == 0 ? i : 0, axis == 1 ? i : 0, axis == 2 ? i : 0)));
    return out;
}

// Resizes only the chosen axis; the other two keep length 1 before and after. A result that
// differs between axes therefore points at the pass handling that axis.
template <class T>
std::vector<double> resizedLine(int axis, const std::vector<double>& values, int m, InterpolationMode mode)
{
    const VoxelMatrix<T> v = lineOf<T>(axis, values);
    return lineValues(axis, resized(v, axis == 0 ? m : 1, axis == 1 ? m : 1, axis == 2 ? m : 1, mode));
}

// The mean of the cube of half size h around (i, j, k), each axis taking the own
// value 2h + 1 times within h of either end or when it has at most 2h samples.
double cubeMean(const VoxelMatrix<double>& v, int i, int j, int k, int h)
{
    // Decides per axis whether the window fits. With h = 2 and 8 samples, positions 2 to 5 are
    // averaged and the others keep their own index; with 4 samples no position qualifies.
    auto inner = [h](int p, int n) { return n > 2 * h && p >= h && p < n - h; };
    const bool ii = inner(i, v.getSize1()), jj = inner(j, v.getSize2()), kk = inner(k, v.getSize3());
    double sum = 0.0;
    for (int a = -h; a <= h; ++a)
        for (int b = -h; b <= h; ++b)
            for (int c = -h; c <= h; ++c) sum += v(ii ? i + a : i, jj ? j + b : j, kk ? k + c : k);
    // The divisor is constant because an axis that does not fit still contributes 2h + 1 equal
    // terms. If no axis fits, the mean is the voxel's own value.
    return sum / ((2.0 * h + 1) * (2.0 * h + 1) * (2.0 * h + 1));
}

template <class T>
VoxelMatrix<T> convert(const VoxelMatrix<double>& v)
{
    VoxelMatrix<T> out(v.getSize1(), v.getSize2(), v.getSize3());
    for (int k = 0; k < v.getSize3(); ++k)
        for (int i = 0; i < v.getSize1(); ++i)
            for (int j = 0; j < v.getSize2(); ++j) out(i, j, k) = static_cast<T>(v(i, j, k));
    return out;
}

std::vector<std::string> steps(unsigned int total)
{
    std::vector<std::string> lines = {"started "};
    for (unsigned int k = 1; k <= total; ++k) lines.push_back("progressed " + std::to_string(k) + "/" + std::to_string(total));
    lines.push_back("finished ");
    return lines;
}

template <class T>
class VolumeResizeTest : public testing::Test
{
};
TYPED_TEST_SUITE(VolumeResizeTest, RealElementTypes);

// The default target is 0 x 0 x 0, and applying it empties the volume without an error. Asking for
// the size the volume already has must leave it unchanged and send no progress at all, not even a
// start line.
TYPED_TEST(VolumeResizeTest, DefaultsAndEmptyTargets)
{
    using T = TypeParam;
    VolumeResize<T> r;
    ASSERT_EQ(r.getSize().getSize(), 3);
    EXPECT_EQ(r.getSize()[0], 0);
    EXPECT_EQ(r.getSize()[2], 0);
    EXPECT_EQ(r.getInterpolationMode(), NearestNeighbour);
    EXPECT_TRUE(r.isLowPassFilteringEnabled());

    std::mt19937 g(1);
    const VoxelMatrix<T> input = randomVoxels<T>(3, 4, 2, 0, 9, g);
    VoxelMatrix<T> v = input;
    r.apply(v);  // the default target: an empty volume
    EXPECT_EQ(v.getSize1(), 0);
    EXPECT_EQ(v.getSize3(), 0);

    v = input;
    ProgressRecorder rec;
    r.addMonitor(rec);
    r.setSize(sizeOf(3, 4, 2));
    r.apply(v);
    expectSameVolume(v, input);
    EXPECT_TRUE(rec.lines.empty());
}

// The expected lists fit the source index floor(k * n / m) for n samples stretched to m. From 2 to
// 5, positions 0 to 4 give 0, 0.4, 0.8, 1.2 and 1.6, so the first sample appears three times and
// the second twice.
TYPED_TEST(VolumeResizeTest, NearestEnlargementRepeatsSamples)
{
    using T = TypeParam;
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_EQ(resizedLine<T>(axis, {4, 9}, 4, NearestNeighbour), (std::vector<double>{4, 4, 9, 9})) << axis;
        EXPECT_EQ(resizedLine<T>(axis, {4, 9}, 5, NearestNeighbour), (std::vector<double>{4, 4, 4, 9, 9})) << axis;
        EXPECT_EQ(resizedLine<T>(axis, {1, 2, 3}, 6, NearestNeighbour), (std::vector<double>{1, 1, 2, 2, 3, 3})) << axis;
    }
}

// Enlargement maps the first and last positions onto the end samples, so the spacing is (n - 1) /
// (m - 1). From 2 to 4 samples that is 1/3, which turns {2, 8} into 2, 4, 6, 8. The ends are
// compared exactly, the values between with a tolerance.
TYPED_TEST(VolumeResizeTest, TrilinearEnlargementInterpolates)
{
    using T = TypeParam;
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_EQ(resizedLine<T>(axis, {2, 8}, 3, Linear), (std::vector<double>{2, 5, 8})) << axis;
        const std::vector<double> four = resizedLine<T>(axis, {2, 8}, 4, Linear);
        ASSERT_EQ(four.size(), 4u);
        EXPECT_EQ(four[0], 2);
        EXPECT_NEAR(four[1], 4, 1e-5);
        EXPECT_NEAR(four[2], 6, 1e-5);
        EXPECT_EQ(four[3], 8);
    }
    // A ramp along the three axes stays a ramp.
    VoxelMatrix<T> v(3, 4, 5);
    // Each axis is enlarged to a spacing of one half: 2/4, 3/6 and 4/8. The slopes 1, 2 and 3
    // therefore become 0.5, 1 and 1.5 per new voxel.
    for (int k = 0; k < 5; ++k)
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 4; ++j) v(i, j, k) = T(i + 2 * j + 3 * k);
    const VoxelMatrix<T> big = resized(v, 5, 7, 9, Linear);
    for (int k = 0; k < 9; ++k)
        for (int i = 0; i < 5; ++i)
            for (int j = 0; j < 7; ++j)
                EXPECT_NEAR(static_cast<double>(big(i, j, k)), 0.5 * i + j + 1.5 * k, 1e-5) << i << j << k;
}

// Reduction spaces its positions n / m apart from 0, unlike enlargement, so the last input sample
// need not be reached. Nearest from 5 to 3 looks at 0, 1.67 and 3.33 and rounds down to indexes 0,
// 1 and 3. Linear from 4 to 3 looks at 1.33 and 2.67, giving 6 + 6/3 = 8 and 12 + 12 * 2/3 = 20.
TYPED_TEST(VolumeResizeTest, ReductionsSampleEveryRatioApart)
{
    using T = TypeParam;
    const std::vector<double> s = {10, 20, 40, 80, 160};
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_EQ(resizedLine<T>(axis, s, 2, NearestNeighbour), (std::vector<double>{10, 40})) << axis;
        EXPECT_EQ(resizedLine<T>(axis, s, 3, NearestNeighbour), (std::vector<double>{10, 20, 80})) << axis;
        const std::vector<double> lin = resizedLine<T>(axis, {3, 6, 12, 24}, 3, Linear);
        ASSERT_EQ(lin.size(), 3u);
        EXPECT_EQ(lin[0], 3);
        EXPECT_NEAR(lin[1], 8, 1e-5);
        EXPECT_NEAR(lin[2], 20, 1e-5);
    }
    // The last position of a long axis falls on its last sample.
    std::vector<double> ramp(3228);
    // The last position is 3226 * 3228 / 3227, about 3226.9997, just short of the final index
    // 3227. The result must be that sample exactly, and interpolation there must not read an
    // element beyond it.
    for (int i = 0; i < 3228; ++i) ramp[i] = i;
    const std::vector<double> r = resizedLine<T>(2, ramp, 3227, Linear);
    ASSERT_EQ(r.size(), 3227u);
    EXPECT_EQ(r[3226], 3227);
}

// Compares each reduced voxel with cubeMean at its source position. In these cases h equals the
// largest ratio over the three axes and applies to all of them: reducing 20 x 20 x 6 to 10 x 10 x
// 6 also smooths across slices, though their number stays.
TYPED_TEST(VolumeResizeTest, LowPassReductionTakesCubeMeans)
{
    using T = TypeParam;
    std::mt19937 g(3);
    // Four cubed to two cubed: h = 2, no axis longer than 2h, the values stay.
    const VoxelMatrix<T> v4 = randomVoxels<T>(4, 4, 4, 0, 99, g);
    const VoxelMatrix<T> r4 = resized(v4, 2, 2, 2, NearestNeighbour, true);
    for (int k = 0; k < 2; ++k)
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 2; ++j) EXPECT_EQ(r4(i, j, k), v4(2 * i, 2 * j, 2 * k));

    // The middle case mixes ratios 3, 1 and 2. With h = 3 its 6 slices are not more than 2h, so
    // that axis is left unsmoothed, while the 9 columns are averaged at positions 3 to 5 although
    // their count does not change.
    struct Case { int R, C, S, R2, C2, S2, h; };
    for (const Case c : {Case{8, 8, 8, 4, 4, 4, 2}, Case{12, 9, 6, 4, 9, 3, 3}, Case{20, 20, 6, 10, 10, 6, 2}}) {
        const VoxelMatrix<double> input = randomVoxels<double>(c.R, c.C, c.S, 0, 255, g);
        const VoxelMatrix<T> r = resized(convert<T>(input), c.R2, c.C2, c.S2, NearestNeighbour, true);
        ASSERT_EQ(r.getSize1(), c.R2);
        ASSERT_EQ(r.getSize2(), c.C2);
        ASSERT_EQ(r.getSize3(), c.S2);
        // The sizes divide evenly, so nearest sampling takes source index ratio * i and the
        // integer division loses nothing.
        const int fi = c.R / c.R2, fj = c.C / c.C2, fk = c.S / c.S2;
        for (int k = 0; k < c.S2; ++k)
            for (int i = 0; i < c.R2; ++i)
                for (int j = 0; j < c.C2; ++j)
                    ASSERT_NEAR(static_cast<double>(r(i, j, k)), cubeMean(input, fi * i, fj * j, fk * k, c.h), 1e-4)
                        << c.R << "x" << c.C << "x" << c.S << " at " << i << ", " << j << ", " << k;
    }
}

// Relies on the defaults, nearest neighbour with low-pass filtering on. The reduction smooths, but
// the enlargement must not: each reduced voxel is repeated in a 2 x 2 block, and this is compared
// exactly. The size comes back, the original values do not.
TYPED_TEST(VolumeResizeTest, ForwardAndBackwardRestoreTheSize)
{
    using T = TypeParam;
    std::mt19937 g(5);
    const VoxelMatrix<double> input = randomVoxels<double>(20, 20, 6, 0, 255, g);
    VoxelMatrix<T> v = convert<T>(input);
    VolumeResize<T> forward;
    forward.setSize(sizeOf(10, 10, 6));
    forward.apply(v);
    const VoxelMatrix<T> reduced = v;
    for (int k = 0; k < 6; ++k)
        for (int i = 0; i < 10; ++i)
            for (int j = 0; j < 10; ++j)
                ASSERT_NEAR(static_cast<double>(reduced(i, j, k)), cubeMean(input, 2 * i, 2 * j, k, 2), 1e-4);
    VolumeResize<T> backward;
    backward.setSize(input.getSize());
    backward.apply(v);
    ASSERT_TRUE(v.getSize() == input.getSize());
    for (int k = 0; k < 6; ++k)
        for (int i = 0; i < 20; ++i)
            for (int j = 0; j < 20; ++j) ASSERT_EQ(v(i, j, k), reduced(i / 2, j / 2, k));
}

// The calls share v, so each target is judged against the previous result: 4 x 3 x 2 grows to 6 x
// 5 x 3, shrinks to 3 x 2 x 3, then loses a row and gains columns. The first total is 2 input
// slices plus 6 target rows, the second 3 plus 3. Filtering is on by default and adds no steps.
TYPED_TEST(VolumeResizeTest, ProgressSteps)
{
    using T = TypeParam;
    std::mt19937 g(7);
    const VoxelMatrix<T> input = randomVoxels<T>(4, 3, 2, 0, 9, g);
    for (InterpolationMode mode : {NearestNeighbour, Linear}) {
        VolumeResize<T> r;
        r.setInterpolationMode(mode);
        ProgressRecorder rec;
        r.addMonitor(rec);
        VoxelMatrix<T> v = input;
        r.setSize(sizeOf(6, 5, 3));
        r.apply(v);
        EXPECT_EQ(rec.lines, steps(2 + 6));
        // A reduction keeping the slices still reports each row of the slices pass.
        rec.lines.clear();
        r.setSize(sizeOf(3, 2, 3));
        r.apply(v);
        EXPECT_EQ(rec.lines, steps(3 + 3));
        // A mixed resize reports nothing.
        rec.lines.clear();
        r.setSize(sizeOf(2, 4, 3));
        r.apply(v);
        EXPECT_TRUE(rec.lines.empty());
    }
}

// The target has fewer rows but more columns. The result must equal a reduction to the smaller
// size on each axis, here 2 x 2 x 2, followed by the enlargement, in both modes and with or
// without filtering.
TYPED_TEST(VolumeResizeTest, MixedResizeReducesThenEnlarges)
{
    using T = TypeParam;
    std::mt19937 g(9);
    const VoxelMatrix<T> input = randomVoxels<T>(4, 2, 2, 0, 99, g);
    for (InterpolationMode mode : {NearestNeighbour, Linear})
        for (bool lowPass : {false, true}) {
            const VoxelMatrix<T> direct = resized(input, 2, 4, 2, mode, lowPass);
            const VoxelMatrix<T> stepwise = resized(resized(input, 2, 2, 2, mode, lowPass), 2, 4, 2, mode, lowPass);
            expectSameVolume(direct, stepwise);
        }
}

// Covers one enlargement and one reduction along the slices. The voxel depth stays 2.5 in both; it
// is not rescaled to the new number of slices.
TYPED_TEST(VolumeResizeTest, CalibrationIsKept)
{
    using T = TypeParam;
    for (int slices : {6, 2}) {
        VoxelMatrix<T> v(4, 4, 4);
        v.fill(T(1));
        VoxelCalibration c;
        c.setVoxelDepth(2.5f);
        v.setVoxelCalibration(c);
        VolumeResize<T> r;
        r.setSize(sizeOf(4, 4, slices));
        r.apply(v);
        EXPECT_EQ(v.getSize3(), slices);
        EXPECT_EQ(v.getVoxelCalibration().getVoxelDepth(), 2.5f);
    }
}

// The setters accept these values and apply reports them. Each step repairs the previous fault
// before adding the next, so one error at a time can be the cause, and the volume must still have
// its 2 rows after the failures. An empty input is refused even with a valid target and mode.
TYPED_TEST(VolumeResizeTest, InvalidTargetsAndModes)
{
    using T = TypeParam;
    const std::string where = "void VolumeResize<T>::apply(VoxelMatrix<T>&)";
    VoxelMatrix<T> v(2, 2, 2);
    v.fill(T(1));
    VolumeResize<T> r;
    Vector<int> two(2);
    two.setZeros();
    r.setSize(two);
    expectError<SizeError>([&] { r.apply(v); }, where, "The target size must have three elements");
    r.setSize(sizeOf(2, -2, 2));
    expectError<SizeError>([&] { r.apply(v); }, where, "Invalid target size");
    r.setSize(sizeOf(3, 3, 3));
    r.setInterpolationMode(static_cast<InterpolationMode>(7));
    expectError<ValueError>([&] { r.apply(v); }, where, "Invalid interpolation mode");
    EXPECT_EQ(v.getSize1(), 2);
    r.setInterpolationMode(Linear);
    VoxelMatrix<T> empty;
    expectError<SizeError>([&] { r.apply(empty); }, where, "Cannot resize an empty volume");
}

}  // namespace

}  // namespace volumeresize_test
