#include <algorithm>
#include <random>

#include <QtWidgets/QInputDialog>

#include "geometry/boundingbox.h"
#include "geometry/curve.h"
#include "imaging/colormap.h"
#include "imaging/image.h"
#include "gui/views/svxsliceeditwidgetmediatorthresholdingdelegate.h"
#include "imaging/isodatathresholding.h"
#include "imaging/pixelmatrix.h"
#include "imaging/sumfilter.h"
#include "imaging/thresholding.h"
#include "tests/gui/views/sliceeditfixture.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace svxsliceeditthresholding_test {

namespace {

using namespace sliceedit;
using stackfixture::addModel;

// Answers the next level dialogs with the values, in order (-1: Cancel), and every
// message box with OK.
class LevelAnswers : public QObject
{
public:
    explicit LevelAnswers(std::vector<int> values) : values_(std::move(values))
    {
        timer.setInterval(5);
        connect(&timer, &QTimer::timeout, this, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* dialog = qobject_cast<QInputDialog*>(modal)) {
                labels.append(dialog->labelText());
                proposed.push_back(dialog->intValue());
                EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Automatic thresholding"));
                if (labels.size() == 1) windowtest::screenshot(*dialog, QStringLiteral("sliceedit-thresholding-level"));
                const int v = next_ < values_.size() ? values_[next_++] : -1;
                if (v < 0) {
                    dialog->reject();
                } else {
                    dialog->setIntValue(v);
                    dialog->accept();
                }
            } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                message.title = box->windowTitle();
                message.text = box->text();
                ++message.count;
                box->accept();
            }
        });
        timer.start();
    }
    QTimer timer;
    QStringList labels;
    std::vector<int> proposed;
    Message message;

private:
    std::vector<int> values_;
    std::size_t next_ = 0;
};

class ThresholdingTest : public SliceEditTest
{
protected:
    void start(int depth)
    {
        slice = addDiscSlice(*stack, dir, files, depth, 100, 100, 40);
        model = addModel(*stack, "cells", Polygon);
        open(QSize(220, 220));
        show(*slice);
        zoom(1.0f);
    }
    // Draw > Automatic > cells, then the two corners.
    void span(QPoint a, QPoint b)
    {
        mediator().getSelectionDelegate()->cancelSelection();
        choose(mediator().automaticMenu(), "cells");
        press(at(a.x(), a.y()));
        release(at(a.x(), a.y()));
        move(at(b.x(), b.y()), Qt::NoButton);
        press(at(b.x(), b.y()));
        release(at(b.x(), b.y()));
    }
    StackSlice* slice = nullptr;
    Model* model = nullptr;
};

TEST_F(ThresholdingTest, DarkDiscBecomesAnAnticlockwiseOutlineInOneStep)
{
    start(8);
    LevelAnswers answers({1, 0});
    span(QPoint(50, 90), QPoint(150, 110));
    EXPECT_EQ(answers.labels, (QStringList{"Enter smoothing level:", "Enter decimation level:"}));
    ASSERT_EQ(slice->getNumItems(), 1);
    const ModelItem& item = *slice->getItem(0);
    EXPECT_EQ(item.getModel(), model);
    EXPECT_FALSE(item.isClockwise());
    EXPECT_EQ(answers.message.title, QStringLiteral("Automatic thresholding result"));
    EXPECT_EQ(answers.message.text, QStringLiteral("Curve created with %1 vertices").arg(item.getSize()));
    // Every vertex lies on the disc's rim.
    for (const auto& [x, y] : pointsOf(item)) {
        const double r = std::hypot(x - 100, y - 100);
        EXPECT_NEAR(r, 40, 2.0) << x << ", " << y;
    }
    windowtest::screenshot(canvas(), QStringLiteral("sliceedit-thresholding-result"));
    EXPECT_FALSE(mediator().getThresholdingDelegate()->isActive());
    history().undo();
    EXPECT_EQ(slice->getNumItems(), 0);
    EXPECT_FALSE(history().isUndoable());
}

TEST_F(ThresholdingTest, LevelsAreRememberedAndABrightRegionHasNoStart)
{
    start(8);
    {
        LevelAnswers answers({3, 10});
        span(QPoint(50, 95), QPoint(150, 105));
        EXPECT_EQ(slice->getNumItems(), 1);
    }
    {
        // A region inside the bright area: the warning after the smoothing level.
        LevelAnswers answers({2});
        span(QPoint(5, 5), QPoint(30, 30));
        EXPECT_EQ(answers.proposed, (std::vector<int>{3}));
        EXPECT_EQ(answers.message.title, QStringLiteral("Automatic thresholding"));
        EXPECT_EQ(answers.message.text, QStringLiteral("No starting point found. Retry with another ROI."));
        EXPECT_EQ(slice->getNumItems(), 1);
    }
    {
        // Cancel at the decimation level: nothing, the last levels offered.
        LevelAnswers answers({0, -1});
        span(QPoint(50, 95), QPoint(150, 105));
        EXPECT_EQ(answers.proposed, (std::vector<int>{2, 10}));
        EXPECT_EQ(answers.message.count, 0);
        EXPECT_EQ(slice->getNumItems(), 1);
    }
    EXPECT_EQ(SVXSliceEditWidgetMediatorThresholdingDelegate::getSmoothingLevel(), 0);
    EXPECT_EQ(SVXSliceEditWidgetMediatorThresholdingDelegate::getDecimationLevel(), 10);
}

TEST_F(ThresholdingTest, SixteenBitSliceUsesWideBins)
{
    start(16);
    LevelAnswers answers({0, 0});
    span(QPoint(50, 90), QPoint(150, 110));
    ASSERT_EQ(slice->getNumItems(), 1);
    for (const auto& [x, y] : pointsOf(*slice->getItem(0))) EXPECT_NEAR(std::hypot(x - 100, y - 100), 40, 2.0);
}

// The steps of a run on the whole image, one after another: the image channel,
// the box mean, the region's isodata threshold, the binarisation, the boundary
// pixels, the scan of the middle row and the traced curve.
struct PlainRun
{
    PlainRun(const Image& image, ImageChannel channel, const BoundingBox<int>& roi, int s, int tolerance)
    {
        PixelMatrix<int> plain;
        plain.convertFromImage(image, channel);
        if (s > 0) {
            SumFilter<int> sum;
            sum.setHalfSize(s);
            sum.apply(plain);
            const int area = (2 * s + 1) * (2 * s + 1);
            for (int i = 0; i < plain.getSize1(); ++i)
                for (int j = 0; j < plain.getSize2(); ++j) plain(i, j) /= area;
        }
        const int x1 = roi.getVertex1()[0], y1 = roi.getVertex1()[1];
        const int x2 = roi.getVertex2()[0], y2 = roi.getVertex2()[1];
        PixelMatrix<int> region(y2 - y1 + 1, x2 - x1 + 1);
        for (int i = y1; i <= y2; ++i)
            for (int j = x1; j <= x2; ++j) region(i - y1, j - x1) = plain(i, j);
        IsodataThresholding<int> isodata;
        if (image.getDepth() == 16) isodata.setBins(0, 256, 256);
        threshold = isodata.computeThreshold(region);
        Thresholding<int> thresholding;
        thresholding.setThreshold(threshold);
        thresholding.setForeground(255);
        thresholding.setBackground(0);
        thresholding.setForegroundIsAbove(false);
        thresholding.apply(plain);
        thresholding.contours(plain);
        row = (y1 + y2) / 2;
        for (column = x1; column <= x2; ++column)
            if (plain(row, column) == 255) break;
        found = column <= x2;
        if (found) thresholding.extractCurve(curve, row, column, plain, tolerance);
    }
    int threshold = 0;
    bool found = false;
    int row = 0, column = 0;
    Curve<int> curve{2, 0, 100, 100, false};
};

enum class Kind { Grey8, Grey16, GreenOnly24, Colour32, BlueOnlyIndexed };

// An odd-sized slice: a dark ellipse larger than most regions, a dark band along
// the left border and noise over everything.
Image noisySlice(Kind kind, int width, int height)
{
    std::mt19937 random(11);
    std::uniform_int_distribution<int> noise(-40, 40);
    Image image(width, height, kind == Kind::Grey16 ? 16 : kind == Kind::GreenOnly24 ? 24 : kind == Kind::Colour32 ? 32 : 8);
    if (kind == Kind::BlueOnlyIndexed) {
        Colormap blue(256);
        for (int i = 0; i < 256; ++i) {
            blue.getRed()[i] = blue.getGreen()[i] = 0;
            blue.getBlue()[i] = static_cast<unsigned char>(255 - i);
        }
        image.setColormap(blue);
    }
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const double ex = (x - 120) / 90.0, ey = (y - 90) / 60.0;
            const bool dark = ex * ex + ey * ey <= 1.0 || x < 12;
            const int v = std::clamp((dark ? 50 : 190) + noise(random), 0, 255);
            unsigned char* p = image.getPixels()[y];
            switch (kind) {
            case Kind::Grey8:
                p[x] = static_cast<unsigned char>(v);
                break;
            case Kind::Grey16:
                reinterpret_cast<unsigned short*>(p)[x] = static_cast<unsigned short>(v * 256 + (x * 37 + y) % 256);
                break;
            case Kind::GreenOnly24:
                p[3 * x] = p[3 * x + 2] = 0;
                p[3 * x + 1] = static_cast<unsigned char>(v);
                break;
            case Kind::Colour32:
                p[4 * x] = static_cast<unsigned char>(v);
                p[4 * x + 1] = static_cast<unsigned char>(255 - v);
                p[4 * x + 2] = static_cast<unsigned char>(v / 2);
                p[4 * x + 3] = 9;
                break;
            case Kind::BlueOnlyIndexed:
                // The table's blue falls as the index rises.
                p[x] = static_cast<unsigned char>(255 - v);
                break;
            }
        }
    return image;
}

BoundingBox<int> box(int x1, int y1, int x2, int y2)
{
    Vector<int> low(2u), high(2u);
    low[0] = x1;
    low[1] = y1;
    high[0] = x2;
    high[1] = y2;
    return BoundingBox<int>(low, high);
}

// The outline made where it is read equals the plain run on the whole image: its
// threshold, start pixel and traced curve, for every image kind, smoothing 0 to a
// window wider than the image, regions inside, on each border, of one row, and
// regions whose object's boundary runs far outside them.
TEST(ThresholdingOutlineTest, EqualsThePlainRunOnTheWholeImage)
{
    const int width = 257, height = 203;
    const struct
    {
        Kind kind;
        ImageChannel channel;
    } kinds[] = {{Kind::Grey8, CHANNEL_RED},
                 {Kind::Grey16, CHANNEL_RED},
                 {Kind::GreenOnly24, CHANNEL_GREEN},
                 {Kind::Colour32, CHANNEL_RED},
                 {Kind::BlueOnlyIndexed, CHANNEL_BLUE}};
    const BoundingBox<int> regions[] = {box(20, 30, 160, 150), box(0, 0, 60, 41),       box(150, 100, width - 1, height - 1),
                                        box(195, 81, 231, 99), box(10, 90, 250, 90),    box(0, 0, width - 1, height - 1),
                                        box(118, 0, 140, 12)};
    int traced = 0;
    for (const auto& [kind, channel] : kinds) {
        const Image image = noisySlice(kind, width, height);
        for (const int s : {0, 1, 3, 10, 150})
            for (const BoundingBox<int>& roi : regions)
                for (const int tolerance : {0, 4}) {
                    const PlainRun plain(image, channel, roi, s, tolerance);
                    const SVXSliceEditWidgetMediatorThresholdingDelegate::Outline outline(image, roi, s);
                    const auto where = testing::Message() << "kind " << static_cast<int>(kind) << " s " << s
                                                          << " roi " << roi.getVertex1()[0] << "," << roi.getVertex1()[1]
                                                          << " tolerance " << tolerance;
                    ASSERT_EQ(outline.getThreshold(), plain.threshold) << where;
                    ASSERT_EQ(outline.hasStart(), plain.found) << where;
                    if (!plain.found) continue;
                    EXPECT_EQ(outline.getStartRow(), plain.row) << where;
                    EXPECT_EQ(outline.getStartColumn(), plain.column) << where;
                    Curve<int> curve(2, 0, 100, 100, false);
                    outline.extractCurve(curve, tolerance);
                    ASSERT_EQ(curve.getNumVertices(), plain.curve.getNumVertices()) << where;
                    for (int k = 0; k < curve.getNumVertices(); ++k) {
                        ASSERT_EQ(curve.vertex(k)[0], plain.curve.vertex(k)[0]) << where << " vertex " << k;
                        ASSERT_EQ(curve.vertex(k)[1], plain.curve.vertex(k)[1]) << where << " vertex " << k;
                    }
                    ++traced;
                }
    }
    // Most runs find a start: the comparison is not an empty one.
    EXPECT_GT(traced, 200);
}

// The disc's outline found from a region inside the image runs outside the region:
// the pixels around the whole disc are read, and the curve goes round it.
TEST(ThresholdingOutlineTest, TraceLeavesTheRegion)
{
    const int width = 300, height = 280;
    Image image(width, height, 8);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.getPixels()[y][x] = (x - 150) * (x - 150) + (y - 140) * (y - 140) <= 100 * 100 ? 30 : 220;
    // A thin region across the disc's left rim.
    const SVXSliceEditWidgetMediatorThresholdingDelegate::Outline outline(image, box(40, 138, 60, 142), 0);
    ASSERT_TRUE(outline.hasStart());
    EXPECT_EQ(outline.getStartRow(), 140);
    EXPECT_EQ(outline.getStartColumn(), 50);
    Curve<int> curve(2, 0, 100, 100, false);
    outline.extractCurve(curve, 0);
    int right = 0, bottom = 0;
    for (int k = 0; k < curve.getNumVertices(); ++k) {
        right = std::max(right, curve.vertex(k)[1]);
        bottom = std::max(bottom, curve.vertex(k)[0]);
    }
    EXPECT_EQ(right, 250);
    EXPECT_EQ(bottom, 240);
}

// A region reaching past the image is cut to it; one wholly off the image has no start.
TEST(ThresholdingOutlineTest, RegionIsCutToTheImage)
{
    const Image image = noisySlice(Kind::Grey8, 120, 90);
    using Outline = SVXSliceEditWidgetMediatorThresholdingDelegate::Outline;
    const Outline cut(image, box(-30, 20, 200, 70), 1);
    const Outline inside(image, box(0, 20, 119, 70), 1);
    EXPECT_EQ(cut.getThreshold(), inside.getThreshold());
    ASSERT_TRUE(cut.hasStart());
    EXPECT_EQ(cut.getStartRow(), inside.getStartRow());
    EXPECT_EQ(cut.getStartColumn(), inside.getStartColumn());
    EXPECT_FALSE(Outline(image, box(130, 0, 150, 20), 1).hasStart());
    EXPECT_FALSE(Outline(image, box(-20, -20, -1, 40), 0).hasStart());
}

} // namespace

}  // namespace svxsliceeditthresholding_test
