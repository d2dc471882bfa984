#include <QtWidgets/QInputDialog>

#include "gui/views/svxsliceeditwidgetmediatorthresholdingdelegate.h"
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

} // namespace
