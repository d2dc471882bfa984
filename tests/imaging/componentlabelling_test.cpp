/*
 * Checks connected component labelling of matrices and volumes, which replaces foreground values
 * in place by component numbers. Random inputs are compared with an independent flood fill; since
 * the numbers themselves must agree, sweepOrder feeds the fill its starting voxels in the order in
 * which the labeller numbers components. Hand-made cases cover connectivity, empty input, special
 * floating point values, cancelling and running out of labels. Events turns the progress calls
 * into one string, so that their order can be compared too.
 */
#include <cmath>
#include <limits>
#include <map>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "tests/common/errors.h"
#include "foundation/exception.h"
#include "foundation/progressmonitor.h"
#include "imaging/componentlabelling.h"
#include "tests/imaging/filtertesting.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace componentlabelling_test {

namespace {

// Appends one letter per call, with the counts for progress, so a full run over three slices reads
// "SP1/3P2/3P3/3F". Start and finish also append their message, which the expected strings take to
// be empty; the cancel message is dropped.
class Events : public ProgressMonitor
{
public:
    void subjectStarted(const std::string& m) override { log += "S" + m; }
    void subjectFinished(const std::string& m) override { log += "F" + m; }
    void subjectCanceled(const std::string&) override { log += "C"; }
    void subjectProgressed(unsigned int done, unsigned int total) override
    {
        log += "P" + std::to_string(done) + "/" + std::to_string(total);
    }
    std::string log;
};

// Flood-fill reference over a volume (6-connectivity; one slice gives 4): the
// component of every voxel, numbered in the order in which `order` meets them.
struct Reference {
    // One entry per voxel at (k * s1 + i) * s2 + j, with 0 for background.
    std::vector<int> label;
    // Also the highest label in use, as components are numbered from 1 without gaps.
    int count = 0;
};

// Each unlabelled foreground voxel of the order opens a component, which is filled completely
// before the next start is looked at. The order must reach each component at least once, or that
// component keeps label 0. An explicit stack avoids deep recursion on large components.
template <class T>
Reference floodFill(const VoxelMatrix<T>& v, const std::vector<int>& order)
{
    const int s1 = v.getSize1(), s2 = v.getSize2(), s3 = v.getSize3();
    auto index = [&](int i, int j, int k) { return (k * s1 + i) * s2 + j; };
    Reference r;
    r.label.assign(static_cast<std::size_t>(s1) * s2 * s3, 0);
    for (int start : order) {
        // Undoes the flat index. With s1 = 2 and s2 = 3, start 10 gives k0 = 10 / 6 = 1, i0 = 3 %
        // 2 = 1 and j0 = 10 % 3 = 1, and (1 * 2 + 1) * 3 + 1 is 10 again.
        int k0 = start / (s1 * s2), i0 = (start / s2) % s1, j0 = start % s2;
        if (v(i0, j0, k0) == T(0) || r.label[start] != 0) continue;
        ++r.count;
        std::vector<int> todo{start};
        // Voxels are labelled when pushed, not when popped, so none enters the stack twice.
        r.label[start] = r.count;
        while (!todo.empty()) {
            int p = todo.back();
            todo.pop_back();
            int k = p / (s1 * s2), i = (p / s2) % s1, j = p % s2;
            const int d[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
            for (auto& o : d) {
                int a = i + o[0], b = j + o[1], c = k + o[2];
                // The bounds are tested on the coordinates, before the flat index is formed: a
                // column of -1 would otherwise land on the end of the previous row.
                if (a < 0 || b < 0 || c < 0 || a >= s1 || b >= s2 || c >= s3) continue;
                int q = index(a, b, c);
                if (v(a, b, c) != T(0) && r.label[q] == 0) {
                    r.label[q] = r.count;
                    todo.push_back(q);
                }
            }
        }
    }
    return r;
}

// The volume sweep order: slice 0, the first rows of the later slices, then the rest.
std::vector<int> sweepOrder(int s1, int s2, int s3)
{
    std::vector<int> order;
    for (int i = 0; i < s1; ++i)
        for (int j = 0; j < s2; ++j) order.push_back(i * s2 + j);
    // For a 2 x 2 x 3 volume the order is 0 1 2 3, then 4 5 8 9, then 6 7 10 11. With a single
    // slice this loop and the next add nothing, which leaves plain row order.
    for (int k = 1; k < s3; ++k)
        for (int j = 0; j < s2; ++j) order.push_back(k * s1 * s2 + j);
    for (int k = 1; k < s3; ++k)
        for (int i = 1; i < s1; ++i)
            for (int j = 0; j < s2; ++j) order.push_back((k * s1 + i) * s2 + j);
    return order;
}

template <class T>
class Labelling : public testing::Test
{
};
// Runs the typed tests below once for each element type of the list.
TYPED_TEST_SUITE(Labelling, FilterElementTypes);

TYPED_TEST(Labelling, MatchesFloodFillOnRandomMatricesAndVolumes)
{
    using T = TypeParam;
    // The fixed seed repeats the same inputs on each run, so a failure can be reproduced.
    std::mt19937 g(7);
    const int sizes[][3] = {{1, 1, 1}, {1, 9, 1}, {9, 1, 1}, {17, 23, 1}, {40, 31, 1}, {1, 1, 12},
                            {2, 2, 3}, {12, 9, 7}, {20, 25, 10}};
    for (auto& s : sizes)
        for (int density = 3; density <= 7; density += 2) {
            VoxelMatrix<T> v(s[0], s[1], s[2]);
            std::uniform_int_distribution<int> d(0, 9);
            // Densities 3, 5 and 7 make about 30, 50 and 70 percent of the voxels foreground, with
            // values from 1 to 10, so the labelling can't depend on neighbours having equal
            // values.
            for (int k = 0; k < s[2]; ++k)
                for (int i = 0; i < s[0]; ++i)
                    for (int j = 0; j < s[1]; ++j) v(i, j, k) = d(g) < density ? T(1 + d(g)) : T(0);
            // Has to come before apply, which overwrites the volume with labels.
            const Reference ref = floodFill(v, sweepOrder(s[0], s[1], s[2]));
            ComponentLabelling<T> lab;
            if (s[2] == 1) {
                PixelMatrix<T> m = v[0];
                lab.apply(m);
                ASSERT_EQ(lab.getNumLabels(), ref.count);
                for (int i = 0; i < s[0]; ++i)
                    for (int j = 0; j < s[1]; ++j) ASSERT_EQ(m[i][j], T(ref.label[i * s[1] + j]));
            }
            // For a single slice this is the second run of the same labeller, so its count must
            // start afresh.
            lab.apply(v);
            ASSERT_EQ(lab.getNumLabels(), ref.count) << s[0] << "x" << s[1] << "x" << s[2];
            for (int k = 0; k < s[2]; ++k)
                for (int i = 0; i < s[0]; ++i)
                    for (int j = 0; j < s[1]; ++j)
                        ASSERT_EQ(v(i, j, k), T(ref.label[(k * s[0] + i) * s[1] + j])) << i << "," << j << "," << k;
        }
}

TYPED_TEST(Labelling, UShapeCornersAndEmptyInputs)
{
    using T = TypeParam;
    // A U whose arms are met first: one component.
    PixelMatrix<T> u(3, 3);
    // The arms touch only through the last row, so a row by row sweep sees two components until
    // then and has to merge them. The input value 5 must not survive in the result.
    const int shape[3][3] = {{1, 0, 1}, {1, 0, 1}, {1, 1, 1}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) u[i][j] = T(shape[i][j] * 5);
    ComponentLabelling<T> lab;
    lab.apply(u);
    EXPECT_EQ(lab.getNumLabels(), 1);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_EQ(u[i][j], T(shape[i][j]));
    // Corner contact: two components.
    PixelMatrix<T> c(2, 2);
    c[0][0] = T(1), c[0][1] = T(0), c[1][0] = T(0), c[1][1] = T(1);
    lab.apply(c);
    EXPECT_EQ(lab.getNumLabels(), 2);
    EXPECT_EQ(c[1][1], T(2));
    // Empty inputs: unchanged, 0 labels, started and finished.
    Events e;
    // Attached only now, so the log holds just the two empty runs; with no slices there is no
    // progress entry.
    lab.addMonitor(e);
    PixelMatrix<T> none;
    lab.apply(none);
    EXPECT_EQ(lab.getNumLabels(), 0);
    VoxelMatrix<T> empty;
    lab.apply(empty);
    EXPECT_EQ(lab.getNumLabels(), 0);
    EXPECT_EQ(e.log, "SFSF");
}

}  // namespace

TEST(LabellingVolume, LaterSlicesFirstRowsComeFirst)
{
    // The voxel in slice 2 lies in a first row and the one in slice 1 does not, so the later slice
    // gets label 1.
    VoxelMatrix<double> v(2, 2, 3);
    v.fill(0.0);
    v(1, 0, 1) = 7.0;
    v(0, 1, 2) = 7.0;
    ComponentLabelling<double> lab;
    Events e;
    lab.addMonitor(e);
    lab.apply(v);
    EXPECT_EQ(lab.getNumLabels(), 2);
    EXPECT_EQ(v(0, 1, 2), 1.0);
    EXPECT_EQ(v(1, 0, 1), 2.0);
    EXPECT_EQ(e.log, "SP1/3P2/3P3/3F");
}

TEST(LabellingVolume, EdgeContactAndColumnOfVoxels)
{
    VoxelMatrix<int> v(2, 2, 2);
    v.fill(0);
    v(0, 0, 0) = 1;
    v(1, 1, 0) = 1;
    v(0, 1, 1) = 1;  // shares only edges with both
    ComponentLabelling<int> lab;
    lab.apply(v);
    EXPECT_EQ(lab.getNumLabels(), 3);
    // One voxel per slice: the column can be joined only across slices.
    VoxelMatrix<int> column(1, 1, 4);
    column.fill(3);
    lab.apply(column);
    EXPECT_EQ(lab.getNumLabels(), 1);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(column(0, 0, k), 1);
}

TEST(LabellingVolume, NaNAndNegativeAreForegroundNegativeZeroIsNot)
{
    PixelMatrix<double> m(1, 5);
    // Foreground is whatever compares unequal to zero. NaN does, while -0.0 equals 0.0 and so
    // separates the three foreground pixels.
    m[0][0] = std::nan(""), m[0][1] = -0.0, m[0][2] = -2.0, m[0][3] = -0.0, m[0][4] = 0.5;
    ComponentLabelling<double> lab;
    lab.apply(m);
    EXPECT_EQ(lab.getNumLabels(), 3);
    EXPECT_EQ(m[0][0], 1.0);
    EXPECT_EQ(m[0][1], 0.0);
    EXPECT_EQ(m[0][2], 2.0);
    EXPECT_EQ(m[0][4], 3.0);
}

TEST(LabellingVolume, CancelAfterTheFirstSliceLeavesProvisionalLabels)
{
    VoxelMatrix<float> v(3, 3, 3);
    v.fill(0.0f);
    v(0, 0, 0) = 9.0f, v(2, 2, 0) = 9.0f, v(1, 1, 1) = 9.0f;
    ComponentLabelling<float> lab;
    Events e;
    lab.addMonitor(e);
    // A request made before the run still counts. It takes effect once slice 0 is labelled and
    // reported, so the voxel in slice 1 keeps its 9, and neither a finish nor a cancel call is
    // logged.
    lab.cancel();
    lab.apply(v);
    EXPECT_EQ(e.log, "SP1/3");
    EXPECT_EQ(lab.getNumLabels(), 2);
    EXPECT_EQ(v(0, 0, 0), 1.0f);
    EXPECT_EQ(v(2, 2, 0), 2.0f);
    EXPECT_EQ(v(1, 1, 1), 9.0f);
}

TEST(LabellingLimits, ShortCheckerboardPastItsLimitRaisesRangeError)
{
    // 256 x 256 checkerboard: 32768 isolated pixels, one more than a short holds.
    PixelMatrix<short> m(256, 256);
    for (int i = 0; i < 256; ++i)
        for (int j = 0; j < 256; ++j) m[i][j] = static_cast<short>((i + j) % 2 == 0);
    ComponentLabelling<short> lab;
    // Pixel (255, 255) is foreground and the last in row order, so the error comes there, with
    // labels up to 32767 already written.
    expectError<RangeError>([&] { lab.apply(m); }, "int ComponentLabelling<T>::newLabel()",
                            "Too many labels for the element type");
    EXPECT_EQ(lab.getNumLabels(), 32767);
    EXPECT_EQ(m[0][0], 1);
    EXPECT_EQ(m[255][253], 32767);
    // One pixel fewer fits.
    m[255][255] = 0;
    // Runs on the labels left by the failed call: they are nonzero and thus still foreground, and
    // the count must start again from zero.
    lab.apply(m);
    EXPECT_EQ(lab.getNumLabels(), 32767);
    EXPECT_EQ(m[255][253], 32767);
}

TEST(LabellingLimits, EquivLabelLinksToTheSmallest)
{
    ComponentLabelling<int> lab;
    PixelMatrix<int> m(1, 8);
    m.fill(0);
    lab.apply(m);  // sets up the table
    // Provides labels 1 to 6, so that the arguments below name existing entries. The smallest of
    // the three is returned, wherever it stands in the argument list.
    for (int n = 0; n < 6; ++n) lab.newLabel();
    EXPECT_EQ(lab.equivLabel(5, 3, 4), 3);
    EXPECT_EQ(lab.equivLabel(6, 2, 1), 1);
}

}  // namespace componentlabelling_test
