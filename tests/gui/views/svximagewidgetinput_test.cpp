#include <memory>

#include <gtest/gtest.h>

#include <QtGui/QAction>
#include <QtGui/QCursor>
#include <QtGui/QPointingDevice>
#include <QtGui/QTabletEvent>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QScrollBar>

#include "gui/views/svximagewidgetmediatorpandelegate.h"
#include "tests/gui/views/viewfixture.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace svximagewidgetinput_test {

// The view driven as a user would: pen strokes, the cursor and key presses through
// the shortcuts of the active window.

namespace {

using namespace viewfixture;

// The zoomed view in the active window, the canvas focused.
struct ActiveHost : ZoomedHost {
    ActiveHost()
    {
        // Without a window manager the first activation can be lost: ask again.
        bool active = false;
        for (int attempt = 0; attempt < 30 && !active; ++attempt) {
            window.raise();
            window.activateWindow();
            active = QTest::qWaitForWindowActive(&window, 1000);
        }
        EXPECT_TRUE(active);
        canvas().setFocus();
    }
};

bool sendTablet(QWidget& target, const QPointingDevice& device, QEvent::Type type, const QPoint& at, qreal pressure)
{
    const Qt::MouseButtons buttons = type == QEvent::TabletRelease ? Qt::NoButton : Qt::LeftButton;
    QTabletEvent event(type, &device, QPointF(at), QPointF(target.mapToGlobal(at)), pressure, 0.0f, 0.0f, 0.0f, 0.0,
                       0.0f, Qt::NoModifier, Qt::LeftButton, buttons);
    QApplication::sendEvent(&target, &event);
    return event.isAccepted();
}

TEST(SVXImageWidgetInput, APenPansWhileTheSpaceBarIsDown)
{
    ActiveHost host;
    SVXImageWidgetCanvas& canvas = host.canvas();
    const QPointingDevice pen(QStringLiteral("pen"), 1001, QInputDevice::DeviceType::Stylus,
                              QPointingDevice::PointerType::Pen,
                              QInputDevice::Capability::Position | QInputDevice::Capability::Pressure, 1, 2);
    const QPointingDevice eraser(QStringLiteral("eraser"), 1002, QInputDevice::DeviceType::Stylus,
                                 QPointingDevice::PointerType::Eraser,
                                 QInputDevice::Capability::Position | QInputDevice::Capability::Pressure, 1, 2);
    // Without the space bar the stroke passes on and nothing moves.
    EXPECT_FALSE(sendTablet(canvas, pen, QEvent::TabletPress, QPoint(50, 50), 0.5));
    EXPECT_FALSE(sendTablet(canvas, pen, QEvent::TabletMove, QPoint(70, 50), 0.5));
    EXPECT_EQ(canvas.getViewOrigin(), QPoint(100, 100));

    QSignalSpy views(host.view, &SVXImageWidget::viewChanged);
    QTest::keyPress(&canvas, Qt::Key_Space);
    ASSERT_TRUE(host.mediator().getPanDelegate()->isActive());
    EXPECT_TRUE(sendTablet(canvas, pen, QEvent::TabletPress, QPoint(50, 50), 0.5));
    EXPECT_TRUE(sendTablet(canvas, pen, QEvent::TabletMove, QPoint(60, 54), 0.5));
    EXPECT_EQ(canvas.getViewOrigin(), QPoint(110, 104));
    EXPECT_EQ(host.view->getHorizontalScrollBar().value(), 110);
    EXPECT_EQ(host.view->getVerticalScrollBar().value(), 104);
    ASSERT_FALSE(views.isEmpty());
    EXPECT_EQ(views.last().at(0).toRect().topLeft(), QPoint(110, 104));
    // A pen that does not touch, or the eraser end, is consumed without moving.
    EXPECT_TRUE(sendTablet(canvas, pen, QEvent::TabletMove, QPoint(80, 80), 0.0));
    EXPECT_TRUE(sendTablet(canvas, eraser, QEvent::TabletMove, QPoint(90, 90), 0.5));
    EXPECT_EQ(canvas.getViewOrigin(), QPoint(110, 104));
    // Moves follow the last point the pen touched.
    EXPECT_TRUE(sendTablet(canvas, pen, QEvent::TabletMove, QPoint(55, 60), 0.5));
    EXPECT_EQ(canvas.getViewOrigin(), QPoint(105, 110));
    EXPECT_TRUE(sendTablet(canvas, pen, QEvent::TabletRelease, QPoint(55, 60), 0.0));
    QTest::keyRelease(&canvas, Qt::Key_Space);
    EXPECT_FALSE(host.mediator().getPanDelegate()->isActive());
    EXPECT_FALSE(sendTablet(canvas, pen, QEvent::TabletMove, QPoint(5, 5), 0.5));
    EXPECT_EQ(canvas.getViewOrigin(), QPoint(105, 110));
}

TEST(SVXImageWidgetInput, CentringMovesTheImagePixelUnderTheCursorToTheMiddle)
{
    ActiveHost host;
    SVXImageWidgetCanvas& canvas = host.canvas();
    QSignalSpy views(host.view, &SVXImageWidget::viewChanged);
    // Canvas (60, 40) at zoom 2 is image (130, 120): the origin moves 100 back from it.
    QCursor::setPos(canvas.mapToGlobal(QPoint(60, 40)));
    QTRY_COMPARE(canvas.mapFromGlobal(QCursor::pos()), QPoint(60, 40));
    QTest::keyClick(&canvas, Qt::Key_C);
    EXPECT_EQ(canvas.getViewOrigin(), QPoint(30, 20));
    EXPECT_EQ(canvas.viewCenter(), QPoint(130, 120));
    EXPECT_EQ(host.view->getHorizontalScrollBar().value(), 30);
    EXPECT_EQ(host.view->getVerticalScrollBar().value(), 20);
    ASSERT_EQ(views.size(), 1);
    EXPECT_EQ(views.first().at(0).toRect(), QRect(30, 20, 200, 200));
    // Near the top-left corner the origin stops at (0, 0).
    QCursor::setPos(canvas.mapToGlobal(QPoint(2, 2)));
    QTRY_COMPARE(canvas.mapFromGlobal(QCursor::pos()), QPoint(2, 2));
    host.mediator().centerView();
    EXPECT_EQ(canvas.getViewOrigin(), QPoint(0, 0));
}

TEST(SVXImageWidgetInput, ShortcutsRunTheirCommands)
{
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QPoint origin;
    } scrolls[] = {
        {Qt::Key_Up, Qt::NoModifier, {100, 99}},
        {Qt::Key_Down, Qt::NoModifier, {100, 101}},
        {Qt::Key_Right, Qt::NoModifier, {101, 100}},
        {Qt::Key_Left, Qt::NoModifier, {99, 100}},
        // A page is a third of the 200 visible pixels.
        {Qt::Key_Up, Qt::ControlModifier, {100, 34}},
        {Qt::Key_Down, Qt::ControlModifier, {100, 166}},
        {Qt::Key_Right, Qt::ControlModifier, {166, 100}},
        {Qt::Key_Left, Qt::ControlModifier, {34, 100}},
    };
    ActiveHost host;
    SVXImageWidgetCanvas& canvas = host.canvas();
    for (const auto& s : scrolls) {
        host.mediator().setViewOrigin(QPoint(100, 100));
        host.mediator().updateActions();
        QTest::keyClick(&canvas, s.key, s.modifiers);
        EXPECT_EQ(canvas.getViewOrigin(), s.origin) << QKeySequence(s.key | s.modifiers).toString().toStdString();
    }
    QTest::keyClick(&canvas, Qt::Key_Plus);
    EXPECT_FLOAT_EQ(canvas.getZoomFactor(), 3.0f);
    QTest::keyClick(&canvas, Qt::Key_Minus);
    QTest::keyClick(&canvas, Qt::Key_Minus);
    EXPECT_FLOAT_EQ(canvas.getZoomFactor(), 1.0f);
    QTest::keyClick(&canvas, Qt::Key_Equal);
    EXPECT_TRUE(canvas.isBestFitMode());
    EXPECT_FLOAT_EQ(canvas.getZoomFactor(), 0.4f);
    // Leaving best fit by key snaps to the ladder.
    QTest::keyClick(&canvas, Qt::Key_Plus);
    EXPECT_FALSE(canvas.isBestFitMode());
    EXPECT_FLOAT_EQ(canvas.getZoomFactor(), 0.5f);
}

TEST(SVXImageWidgetInput, DisabledActionsIgnoreTheirKeys)
{
    ActiveHost host;
    SVXImageWidgetCanvas& canvas = host.canvas();
    host.view->setActionsEnabled(false);
    for (QAction* action : canvas.actions()) EXPECT_FALSE(action->isEnabled()) << action->text().toStdString();
    for (QAction* action : host.toolBar->actions()) EXPECT_FALSE(action->isEnabled()) << action->text().toStdString();
    QTest::keyClick(&canvas, Qt::Key_Plus);
    QTest::keyClick(&canvas, Qt::Key_Down, Qt::ControlModifier);
    QTest::keyClick(&canvas, Qt::Key_Right);
    EXPECT_FLOAT_EQ(canvas.getZoomFactor(), 2.0f);
    EXPECT_EQ(canvas.getViewOrigin(), QPoint(100, 100));

    // Enabling turns on every action, the ruler and those the view would keep off too.
    host.mediator().setViewOrigin(QPoint(0, 0));
    host.view->setActionsEnabled(true);
    for (QAction* action : canvas.actions()) EXPECT_TRUE(action->isEnabled()) << action->text().toStdString();
    for (QAction* action : host.toolBar->actions()) EXPECT_TRUE(action->isEnabled()) << action->text().toStdString();
    QTest::keyClick(&canvas, Qt::Key_Plus);
    EXPECT_FLOAT_EQ(canvas.getZoomFactor(), 3.0f);
}

} // namespace

}  // namespace svximagewidgetinput_test
