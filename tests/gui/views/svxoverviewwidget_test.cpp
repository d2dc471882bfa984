#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>
#include <QtGui/QAction>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QScrollBar>

#include "gui/framework/svximageserver.h"
#include "gui/views/svxoverviewwidget.h"
#include "gui/views/svxoverviewwidgetcanvas.h"
#include "gui/views/svxoverviewwidgetmediator.h"
#include "gui/views/svxoverviewwidgetmediatordelegate.h"
#include "stack/stack.h"
#include "tests/gui/views/viewfixture.h"
#include "tests/gui/windowtest.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace svxoverviewwidget_test {

namespace {

using namespace viewfixture;

const QColor black(0, 0, 0);
const QColor yellow(255, 255, 0);
const QColor grey(100, 100, 100);

// An overview on its own server, showing a uniform grey slice.
class OverviewTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        overview = std::make_unique<SVXOverviewWidget>();
        overview->initialize();
        overview->setImageServer(*server);
    }
    void TearDown() override
    {
        overview->clear();
        overview.reset();
        stack.reset();
        server.reset();
    }
    void show(int width, int height)
    {
        StackSlice* slice = viewfixture::addGreySlice(*stack, dir, files, width, height);
        overview->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(overview.get()));
        overview->setSlice(*slice);
        ASSERT_TRUE(QTest::qWaitFor([this] { return canvas().getImageProxy().hasImage(); }, 10000));
        QApplication::processEvents();
    }
    SVXOverviewWidgetCanvas& canvas() { return overview->getCanvas(); }
    QPoint at(int x, int y) { return canvas().convertToCanvasPosition(QPoint(x, y)); }
    void mouse(QEvent::Type type, QPoint c, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        sendMouse(canvas(), type, c, button, buttons);
    }

    QTemporaryDir dir;
    int files = 0;
    std::unique_ptr<SVXImageServer> server = std::make_unique<SVXImageServer>();
    std::unique_ptr<Stack> stack = std::make_unique<Stack>();
    std::unique_ptr<SVXOverviewWidget> overview;
};

TEST_F(OverviewTest, IsAFixedToolWindowWithoutScrollBarsOrActions)
{
    EXPECT_EQ(overview->windowTitle(), QStringLiteral("Overview"));
    EXPECT_TRUE(overview->isWindow());
    EXPECT_EQ(overview->windowFlags() & Qt::WindowType_Mask, Qt::Tool);
    EXPECT_TRUE(overview->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(canvas().size(), QSize(256, 256));
    EXPECT_TRUE(canvas().isBestFitMode());
    EXPECT_EQ(overview->minimumSize(), overview->maximumSize());
    EXPECT_EQ(overview->minimumSize(), overview->minimumSizeHint());
    show(512, 384);
    EXPECT_FALSE(overview->getHorizontalScrollBar().isVisible());
    EXPECT_FALSE(overview->getVerticalScrollBar().isVisible());
    // The image has come: the zoom keys still do nothing.
    for (QAction* action : canvas().actions()) EXPECT_FALSE(action->isEnabled()) << action->text().toStdString();
    QTest::keyClick(&canvas(), Qt::Key_Plus);
    QTest::keyClick(&canvas(), Qt::Key_Down);
    EXPECT_TRUE(canvas().isBestFitMode());
    EXPECT_EQ(canvas().getViewOrigin(), QPoint(0, 0));
    EXPECT_FALSE(overview->getHorizontalScrollBar().isVisible());
}

// The outline alternates black and yellow dashes of three pixels; inside and
// outside it the slice shows.
TEST_F(OverviewTest, ViewBoxIsDashedBlackAndYellow)
{
    show(256, 256);
    ASSERT_FLOAT_EQ(canvas().getZoomFactor(), 1.0f);
    const QRect view(40, 50, 120, 90);
    overview->setLocalView(view);
    EXPECT_EQ(canvas().getLocalView(), view);
    QApplication::processEvents();
    const QImage frame = canvas().grabFramebuffer();
    windowtest::screenshot(*overview, QStringLiteral("overview"));

    // The row of the top edge, found as the one holding yellow at mid-width.
    int edge = -1;
    for (int y = view.top() - 2; y <= view.top() + 2; ++y)
        if (windowtest::near(frame, view.center().x(), y, yellow) || windowtest::near(frame, view.center().x(), y, black))
            edge = y;
    ASSERT_GE(edge, 0);
    std::vector<bool> yellowRun;
    for (int x = view.left() + 3; x < view.right() - 3; ++x) {
        const bool isYellow = windowtest::near(frame, x, edge, yellow);
        ASSERT_TRUE(isYellow || windowtest::near(frame, x, edge, black)) << x;
        yellowRun.push_back(isYellow);
    }
    // Runs of three, changing colour at each.
    std::size_t start = 0;
    while (start < yellowRun.size() && yellowRun[start] == yellowRun[0]) ++start;
    for (std::size_t i = start; i < yellowRun.size(); ++i)
        EXPECT_EQ(yellowRun[i], yellowRun[start] == (((i - start) / 3) % 2 == 0)) << i;
    EXPECT_LE(start, 3u);
    // The left edge is dashed too; the slice shows inside and outside.
    int left = 0;
    for (int y = view.top() + 3; y < view.bottom() - 3; ++y)
        left += windowtest::near(frame, view.left(), y, yellow) || windowtest::near(frame, view.left(), y, black) ? 1 : 0;
    EXPECT_EQ(left, view.height() - 7);
    EXPECT_TRUE(windowtest::near(frame, view.center().x(), view.center().y(), grey));
    EXPECT_TRUE(windowtest::near(frame, view.left() - 5, view.top() - 5, grey));
    EXPECT_TRUE(windowtest::near(frame, view.right() + 5, view.bottom() + 5, grey));
}

// A drag that starts inside the box asks for the box moved by the pointer's steps,
// also beyond the box; the box itself waits for the main view's answer.
TEST_F(OverviewTest, DragStartingInsideTheBoxAsksToMoveTheView)
{
    show(256, 256);
    const QRect view(40, 50, 60, 60);
    overview->setLocalView(view);
    QSignalSpy origins(overview.get(), &SVXOverviewWidget::localViewOriginChanged);
    SVXOverviewWidgetMediatorDelegate& delegate = *overview->getMediator().getOverviewDelegate();
    EXPECT_TRUE(delegate.isActive());

    mouse(QEvent::MouseButtonPress, at(40, 50), Qt::LeftButton, Qt::LeftButton);  // a corner counts
    ASSERT_TRUE(delegate.getDragPoint());
    EXPECT_EQ(*delegate.getDragPoint(), QPoint(40, 50));
    mouse(QEvent::MouseMove, at(50, 53), Qt::NoButton, Qt::LeftButton);
    ASSERT_EQ(origins.count(), 1);
    EXPECT_EQ(origins.at(0).at(0).toPoint(), QPoint(50, 53));
    EXPECT_EQ(canvas().getLocalView(), view);
    // The main view answers with its new view; the next step starts from it.
    overview->setLocalView(view.translated(10, 3));
    mouse(QEvent::MouseMove, at(200, 220), Qt::NoButton, Qt::LeftButton);
    ASSERT_EQ(origins.count(), 2);
    EXPECT_EQ(origins.at(1).at(0).toPoint(), QPoint(50 + 150, 53 + 167));

    mouse(QEvent::MouseButtonRelease, at(200, 220), Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(delegate.getDragPoint());
    mouse(QEvent::MouseMove, at(100, 100), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(origins.count(), 2);
}

TEST_F(OverviewTest, PressOutsideTheBoxOrWithOtherButtonsDoesNothing)
{
    show(256, 256);
    overview->setLocalView(QRect(40, 50, 60, 60));
    QSignalSpy origins(overview.get(), &SVXOverviewWidget::localViewOriginChanged);
    const SVXOverviewWidgetMediatorDelegate& delegate = *overview->getMediator().getOverviewDelegate();
    struct Case {
        QPoint press;
        Qt::MouseButton button;
        Qt::MouseButtons buttons;
    };
    for (const Case& c : {Case{QPoint(39, 70), Qt::LeftButton, Qt::LeftButton},
                          Case{QPoint(100, 70), Qt::LeftButton, Qt::LeftButton},
                          Case{QPoint(60, 110), Qt::LeftButton, Qt::LeftButton},
                          Case{QPoint(60, 70), Qt::RightButton, Qt::RightButton},
                          Case{QPoint(60, 70), Qt::LeftButton, Qt::LeftButton | Qt::RightButton}}) {
        mouse(QEvent::MouseButtonPress, at(c.press.x(), c.press.y()), c.button, c.buttons);
        EXPECT_FALSE(delegate.getDragPoint()) << c.press.x() << "," << c.press.y();
        mouse(QEvent::MouseMove, at(c.press.x() + 20, c.press.y() + 20), Qt::NoButton, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, at(c.press.x() + 20, c.press.y() + 20), c.button, Qt::NoButton);
    }
    EXPECT_EQ(origins.count(), 0);
}

// The close button hides the window and says so; shown again it is as it was.
TEST_F(OverviewTest, CloseHidesAndEmitsHidden)
{
    show(256, 256);
    overview->setLocalView(QRect(10, 20, 30, 40));
    QSignalSpy hidden(overview.get(), &SVXOverviewWidget::hidden);
    EXPECT_FALSE(overview->close());
    EXPECT_FALSE(overview->isVisible());
    EXPECT_EQ(hidden.count(), 1);
    overview->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(overview.get()));
    EXPECT_TRUE(canvas().getImageProxy().hasImage());
    EXPECT_EQ(canvas().getLocalView(), QRect(10, 20, 30, 40));
    EXPECT_TRUE(canvas().hasSlice());

    // Clearing empties the view and hides the window, without the signal.
    overview->clear();
    EXPECT_FALSE(overview->isVisible());
    EXPECT_FALSE(canvas().hasSlice());
    EXPECT_FALSE(canvas().getImageProxy().hasImage());
    EXPECT_EQ(hidden.count(), 1);
}

} // namespace

}  // namespace svxoverviewwidget_test
