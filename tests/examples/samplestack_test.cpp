/*
 * Checks the generated sample stack against the geometry it is built from. The fixture writes a
 * sample into a temporary directory, reads it back and looks up its two models; its tests then
 * compare the slices, the cell's contours and the spots with the constants of SampleStack and with
 * the loaded images. sectionScale and ellipticRadius supply the analytic ellipse for those
 * comparisons. The tests without the fixture cover the writing itself: identical bytes from run to
 * run, and the error for a directory that cannot be made.
 */
#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "examples/samplestack.h"
#include "foundation/exception.h"
#include "foundation/lengthunit.h"
#include "geometry/curve.h"
#include "geometry/vertices.h"
#include "imaging/image.h"
#include "imaging/pixelcalibration.h"
#include "linalg/vorlavector.h"
#include "stack/model.h"
#include "stack/modelitem.h"
#include "stack/modelproperties.h"
#include "stack/stack.h"
#include "stack/stackreader.h"
#include "stack/stackslice.h"
#include "tests/common/tempdir.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace samplestack_test {

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened reads as an empty string, so a missing counterpart shows up as a
// difference from non-empty bytes.
std::string readBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The cell's section on slice k: its half-axes in pixels.
double sectionScale(int k)
{
    // The result is a factor that callers multiply by SemiAxisX and SemiAxisY. It follows from the
    // ellipsoid's equation: a depth of 0.6 semi-axes leaves a section scaled by sqrt(1 - 0.36) =
    // 0.8. The depth must stay within the semi-axis, or the root is NaN.
    const double t = SampleStack::depthOf(k) / SampleStack::SemiAxisZ;
    return std::sqrt(1.0 - t * t);
}

// The normalised elliptic radius of an image point on slice k: 1 on the section's
// outline, below 1 inside.
double ellipticRadius(int k, double x, double y)
{
    const double dx = x - SampleStack::CentreX;
    const double dy = y - SampleStack::CentreY;
    // Turns the offset back by Tilt into the ellipse's own axes: the offset (cos Tilt, sin Tilt)
    // becomes u = 1, v = 0.
    const double u = dx * std::cos(SampleStack::Tilt) + dy * std::sin(SampleStack::Tilt);
    const double v = -dx * std::sin(SampleStack::Tilt) + dy * std::cos(SampleStack::Tilt);
    const double s = sectionScale(k);
    return std::hypot(u / (s * SampleStack::SemiAxisX), v / (s * SampleStack::SemiAxisY));
}

// Writes the sample into a fresh directory and reads it back.
class SampleStackTest : public testing::Test
{
protected:
    // A fatal failure here keeps the test body from running, so the tests can rely on a stack that
    // was read and holds two models.
    void SetUp() override
    {
        file_ = SampleStack::write(dir_.file("sample"));
        ASSERT_TRUE(reader_.read(stack_, file_));
        ASSERT_EQ(stack_.getNumModels(), 2);
        cell_ = stack_.getModel(stack_.findModel(SampleStack::CellModel));
        spots_ = stack_.getModel(stack_.findModel(SampleStack::SpotsModel));
    }

    // The items of a model on slice k.
    static std::vector<const ModelItem*> itemsOn(const Model& model, const StackSlice* slice)
    {
        // Slices are matched by address, so slice must come from the stack that the model's items
        // refer to. The pointers returned are borrowed from the model.
        std::vector<const ModelItem*> items;
        for (int i = 0; i < model.getNumItems(); ++i)
            if (model.getItem(i)->getSlice() == slice) items.push_back(model.getItem(i));
        return items;
    }

    // Declared first and so destroyed last: the files outlive the reader and the stack, whose
    // slices load their images from them on request.
    TempDir dir_;
    std::string file_;
    StackReader reader_;
    Stack stack_;
    const Model* cell_ = nullptr;
    const Model* spots_ = nullptr;
};

} // namespace

TEST_F(SampleStackTest, ReadsBackAsADozenCalibratedSlicesOfEightBitImages)
{
    EXPECT_EQ(fs::path(file_), fs::path(dir_.file("sample")) / "sample.sdf");
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // log.
    EXPECT_TRUE(reader_.getLog().empty()) << reader_.getLog().front();
    EXPECT_EQ(reader_.getNumFatalErrors(), 0);
    EXPECT_EQ(stack_.getName(), "Sample cell");
    EXPECT_EQ(stack_.getLengthUnit().getScale(), -6);
    ASSERT_EQ(stack_.getNumSlices(), 12);
    for (int k = 0; k < stack_.getNumSlices(); ++k) {
        SCOPED_TRACE(k);
        const StackSlice& slice = *stack_.getSlice(k);
        EXPECT_EQ(slice.getName(), SampleStack::sliceName(k));
        EXPECT_EQ(slice.width(), 320);
        EXPECT_EQ(slice.height(), 240);
        EXPECT_FLOAT_EQ(slice.getPixelCalibration().getPixelWidth(), 0.25f);
        EXPECT_FLOAT_EQ(slice.getPixelCalibration().getPixelHeight(), 0.25f);
        EXPECT_EQ(slice.getPixelCalibration().getLengthUnit().getScale(), -6);
        // The first slice has no predecessor. Comparing differences fixes the spacing but leaves
        // the starting position free.
        if (k > 0) {
            EXPECT_FLOAT_EQ(slice.getAbsolutePosition() - stack_.getSlice(k - 1)->getAbsolutePosition(), 2.0f);
        }
        EXPECT_TRUE(fs::is_regular_file(fs::path(dir_.file("sample")) / "images" / (slice.getName() + ".tif")));
        Image image;
        slice.load(image);
        EXPECT_EQ(image.getDepth(), 8);
        EXPECT_EQ(image.getWidth(), 320);
        EXPECT_EQ(image.getHeight(), 240);
    }
    // Names count from one and are padded to two digits, so sorting them as text keeps the slice
    // order.
    EXPECT_EQ(SampleStack::sliceName(0), "slice01");
    EXPECT_EQ(SampleStack::sliceName(11), "slice12");
}

TEST_F(SampleStackTest, CellHasOneClosedContourPerSliceOnTheEllipsoidsSection)
{
    ASSERT_NE(cell_, nullptr);
    EXPECT_EQ(cell_->getName(), "cell");
    EXPECT_EQ(cell_->getProperties().getGeometry(), Polygon);
    // Together with the single item found on each slice below, this count rules out items that lie
    // on no slice of the stack.
    ASSERT_EQ(cell_->getNumItems(), stack_.getNumSlices());
    // Rounding to integer pixels moves a vertex by at most half a diagonal.
    const double delta = std::sqrt(0.5);
    for (int k = 0; k < stack_.getNumSlices(); ++k) {
        SCOPED_TRACE(k);
        const auto items = itemsOn(*cell_, stack_.getSlice(k));
        ASSERT_EQ(items.size(), 1u);
        const ModelItem& item = *items.front();
        EXPECT_TRUE(item.isClosed());
        EXPECT_FALSE(item.isClockwise());
        const int n = item.getSize();
        // Sixteen vertices are enough for the 3% area bound below: an inscribed polygon of 16
        // equal parameter steps covers about 97.4% of its ellipse.
        ASSERT_GE(n, 16);

        const double a = sectionScale(k) * SampleStack::SemiAxisX;
        const double b = sectionScale(k) * SampleStack::SemiAxisY;
        for (int i = 0; i < n; ++i) {
            const Vector<int>& p = item.getVertices().vertex(i);
            // A shift of delta changes the normalised radius by at most delta over the shorter
            // half-axis, here b. With b = 20 pixels that allows about 0.035.
            EXPECT_NEAR(ellipticRadius(k, p[0], p[1]), 1.0, delta / b) << "vertex " << i;
        }

        // The polygon through n points at equal steps of the ellipse's parameter has
        // the area (n / 2) a b sin(2 pi / n); moving each vertex by delta changes it by
        // at most delta times the perimeter, and delta^2 per vertex.
        const Curve<int> contour(item.getVertices(), false);
        const double area = 0.5 * contour.twiceArea(0, 1);
        // For n = 16 and a = b = 10 this is about 306.1, against 314.2 for the full circle.
        const double inscribed = 0.5 * n * a * b * std::sin(2.0 * std::numbers::pi / n);
        double perimeter = 0.0;
        for (int i = 0; i < n; ++i) {
            const Vector<int>& p = item.getVertices().vertex(i);
            // The modulo joins the last vertex to the first, so the closing edge counts in the
            // perimeter.
            const Vector<int>& q = item.getVertices().vertex((i + 1) % n);
            perimeter += std::hypot(q[0] - p[0], q[1] - p[1]);
        }
        // The sign of the area depends on the direction of the contour, which is checked
        // separately above, so the magnitudes are compared.
        EXPECT_NEAR(std::abs(area), inscribed, delta * perimeter + n * delta * delta);
        EXPECT_NEAR(std::abs(area), std::numbers::pi * a * b, 0.03 * std::numbers::pi * a * b);
    }
}

TEST_F(SampleStackTest, SpotsLieInsideTheCellOnBrightPixels)
{
    ASSERT_NE(spots_, nullptr);
    EXPECT_EQ(spots_->getName(), "spots");
    EXPECT_EQ(spots_->getProperties().getGeometry(), Polypoint);
    int numSpots = 0;
    for (int k = 0; k < stack_.getNumSlices(); ++k) {
        SCOPED_TRACE(k);
        const StackSlice* slice = stack_.getSlice(k);
        const auto spots = itemsOn(*spots_, slice);
        const auto cells = itemsOn(*cell_, slice);
        ASSERT_EQ(cells.size(), 1u);
        const Curve<int> contour(cells.front()->getVertices(), false);
        Image image;
        slice->load(image);

        // The grey levels inside and outside the cell's outline.
        double inside = 0.0;
        double outside = 0.0;
        int numInside = 0;
        Vector<int> p(2);
        for (int y = 0; y < image.getHeight(); ++y) {
            for (int x = 0; x < image.getWidth(); ++x) {
                p[0] = x;
                p[1] = y;
                // Pixels are indexed row first, whereas points hold x first; the spot lookup below
                // swaps its indices for the same reason.
                const double g = image.getPixels()[y][x];
                if (contour.contains(p, 0, 1)) {
                    inside += g;
                    ++numInside;
                } else {
                    outside += g;
                }
            }
        }
        // Guards the division that follows against a contour that contains no pixel centre.
        ASSERT_GT(numInside, 0);
        inside /= numInside;
        outside /= image.getWidth() * image.getHeight() - numInside;
        EXPECT_GT(inside, outside + 20.0);

        // One item holds all the spots of a slice, and a slice may have none; the total is checked
        // after the loop.
        EXPECT_LE(spots.size(), 1u);
        for (const ModelItem* item : spots) {
            ASSERT_GT(item->getSize(), 0);
            for (int i = 0; i < item->getSize(); ++i) {
                const Vector<int>& s = item->getVertices().vertex(i);
                EXPECT_TRUE(contour.contains(s, 0, 1)) << s[0] << "," << s[1];
                // Stricter than contains: the spot must keep clear of the outline by 15% of the
                // section's radius in its direction.
                EXPECT_LT(ellipticRadius(k, s[0], s[1]), 0.85) << s[0] << "," << s[1];
                // Must be fatal and come before the pixel is read, since a spot outside the image
                // would index out of range.
                ASSERT_TRUE(s[0] >= 0 && s[0] < image.getWidth() && s[1] >= 0 && s[1] < image.getHeight());
                // The mean includes the spots' own pixels. In an 8-bit image the margin of 80 can
                // be met only if that mean is below 175.
                EXPECT_GT(image.getPixels()[s[1]][s[0]], inside + 80.0) << s[0] << "," << s[1];
                ++numSpots;
            }
        }
    }
    EXPECT_EQ(numSpots, SampleStack::NumSpots);
}

TEST(SampleStackWriteTest, EveryRunWritesTheSameFilesAsTheBuild)
{
    TempDir dir;
    const fs::path first = fs::path(SampleStack::write(dir.file("first"))).parent_path();
    const fs::path second = fs::path(SampleStack::write(dir.file("second"))).parent_path();
    // SERIVO_SAMPLE_STACK must name a file directly in the root of a sample that already exists;
    // its directory is compared like the other two.
    const fs::path built = fs::path(SERIVO_SAMPLE_STACK).parent_path();
    int numFiles = 0;
    for (const auto& entry : fs::recursive_directory_iterator(first)) {
        if (!entry.is_regular_file()) continue;
        // The path below the root finds the counterpart in the other two directories. Since the
        // roots differ, equal bytes also mean that the output path does not show in the files.
        const fs::path relative = fs::relative(entry.path(), first);
        SCOPED_TRACE(relative.string());
        const std::string bytes = readBytes(entry.path());
        EXPECT_FALSE(bytes.empty());
        EXPECT_EQ(bytes, readBytes(second / relative));
        EXPECT_EQ(bytes, readBytes(built / relative));
        ++numFiles;
    }
    // Twelve slice images and sample.sdf.
    EXPECT_EQ(numFiles, 13);
    // Written again over itself, the sample stays the same.
    const std::string text = readBytes(first / "sample.sdf");
    SampleStack::write(dir.file("first"));
    EXPECT_EQ(readBytes(first / "sample.sdf"), text);
}

TEST(SampleStackWriteTest, DirectoryThatCannotBeMadeRaisesAFileWriteError)
{
    TempDir dir;
    // The temporary stream closes the file at the end of this statement. A plain file as a path
    // component makes creating a directory below it fail, even for root.
    std::ofstream(dir.file("plain")) << "a file";
    try {
        SampleStack::write(dir.file("plain/sample"));
        ADD_FAILURE() << "no error raised";
    } catch (const FileWriteError& e) {
        // The text is the function's full signature, so a change to the signature of write must be
        // repeated here.
        EXPECT_EQ(e.getWhere(), "std::string SampleStack::write(const std::string&)");
        // The error names the images directory inside the sample, not the directory passed to
        // write.
        EXPECT_EQ(e.getFile(), dir.file("plain/sample/images"));
    }
}

}  // namespace samplestack_test
