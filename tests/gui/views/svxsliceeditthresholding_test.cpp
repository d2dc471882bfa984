#include <random>

#include <QtWidgets/QInputDialog>

#include "geometry/boundingbox.h"
#include "gui/views/svxsliceeditwidgetmediatorthresholdingdelegate.h"
#include "imaging/isodatathresholding.h"
#include "imaging/pixelmatrix.h"
#include "imaging/sumfilter.h"
#include "imaging/thresholding.h"
#include "tests/gui/views/sliceeditfixture.h"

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
        mediator().automaticMenu().addAction(QStringLiteral("cells"))->trigger();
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

// The box mean divides each window sum as integers do: the boundary image and start
// pixel equal those of the plain steps, for 8- and 16-bit images, small and large
// windows and sums that fall just beside a multiple of the window's area.
TEST(ThresholdingBinariseTest, BoxMeanEqualsThePlainIntegerSteps)
{
    std::mt19937 random(7);
    for (const int depth : {8, 16})
        for (const int s : {1, 2, 10, 50}) {
            const int width = 130, height = 110;
            Image image(width, height, depth);
            const int top = depth == 16 ? 65535 : 255;
            std::uniform_int_distribution<int> value(0, top);
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x) {
                    // A dark band on the left, noise elsewhere.
                    const int v = x < 40 ? value(random) / 8 : value(random);
                    if (depth == 16)
                        reinterpret_cast<unsigned short*>(image.getData())[y * width + x] =
                            static_cast<unsigned short>(v);
                    else
                        image.getData()[y * width + x] = static_cast<unsigned char>(v);
                }
            Vector<int> low(2u), high(2u);
            low[0] = 10;
            low[1] = 20;
            high[0] = 100;
            high[1] = 90;
            const BoundingBox<int> roi(low, high);
            PixelMatrix<int> boundary;
            int row = -1, column = -1;
            const bool found =
                SVXSliceEditWidgetMediatorThresholdingDelegate::binarise(image, roi, s, boundary, row, column);

            PixelMatrix<int> plain;
            plain.convertFromImage(image, CHANNEL_RED);
            SumFilter<int> sum;
            sum.setHalfSize(s);
            sum.apply(plain);
            const int area = (2 * s + 1) * (2 * s + 1);
            for (int i = 0; i < height; ++i)
                for (int j = 0; j < width; ++j) plain(i, j) /= area;
            PixelMatrix<int> region(high[1] - low[1] + 1, high[0] - low[0] + 1);
            for (int i = low[1]; i <= high[1]; ++i)
                for (int j = low[0]; j <= high[0]; ++j) region(i - low[1], j - low[0]) = plain(i, j);
            IsodataThresholding<int> isodata;
            if (depth == 16) isodata.setBins(0, 256, 256);
            Thresholding<int> thresholding;
            thresholding.setThreshold(isodata.computeThreshold(region));
            thresholding.setForeground(255);
            thresholding.setBackground(0);
            thresholding.setForegroundIsAbove(false);
            thresholding.apply(plain);
            thresholding.contours(plain);
            int expectedColumn = low[0];
            const int middle = (low[1] + high[1]) / 2;
            while (expectedColumn <= high[0] && plain(middle, expectedColumn) != 255) ++expectedColumn;

            ASSERT_EQ(boundary.getSize1(), height);
            ASSERT_EQ(boundary.getSize2(), width);
            for (int i = 0; i < height; ++i)
                for (int j = 0; j < width; ++j)
                    ASSERT_EQ(boundary(i, j), plain(i, j)) << depth << " " << s << " " << i << " " << j;
            EXPECT_EQ(found, expectedColumn <= high[0]) << depth << " " << s;
            if (found) {
                EXPECT_EQ(row, middle);
                EXPECT_EQ(column, expectedColumn);
            }
        }
}

} // namespace
