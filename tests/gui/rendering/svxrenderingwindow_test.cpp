/*
 * Opens real rendering windows on stacks listed by the stack server and works them as a user
 * would, through menu entries, dialogs, resizing and closing. The results are read back from the
 * window's mediator and canvas, the stack's poses, the stored settings and the events a listener
 * receives. Windows delete themselves on close, so the tests hold them in QPointers and wait for
 * these to become null. The last test closes windows from the other side, by removing their stack
 * from the server.
 */
#include "tests/gui/rendering/renderingfixture.h"

#include <QtCore/QPointer>
#include <QtGui/QAction>
#include <QtGui/QScreen>
#include <QtWidgets/QInputDialog>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>

#include "gui/framework/svxmodelevent.h"
#include "gui/framework/svxposeevent.h"
#include "gui/rendering/svxrenderingwindow.h"
#include "stack/pose.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace svxrenderingwindow_test {

using namespace renderingtest;

namespace {

// Callers use the result at once, so the text has to match an entry exactly, including any
// trailing dots.
QAction* entry(const QMenu& menu, const QString& text)
{
    for (QAction* a : menu.actions())
        if (a->text() == text) return a;
    ADD_FAILURE() << "no entry " << text.toStdString();
    return nullptr;
}

QStringList entries(const QMenu& menu)
{
    QStringList texts;
    for (const QAction* a : menu.actions()) texts << (a->isSeparator() ? QStringLiteral("|") : a->text());
    return texts;
}

// A reference has to be returned even when no title matches, so the Show menu stands in after the
// failure is recorded.
QMenu& barMenu(const SVXRenderingWindow& w, const QString& title)
{
    for (QAction* a : w.menuBar().actions())
        if (a->text() == title) return *a->menu();
    ADD_FAILURE() << "no menu " << title.toStdString();
    return w.showMenu();
}

// Counts the pose events and keeps their sender.
struct PoseListener : SVXEventClient {
    int created = 0;
    int deleted = 0;
    // Holds the sender of the latest event of either kind. The name comes from creation events and
    // is a copy, so it outlasts the pose.
    SVXEventClient* sender = nullptr;
    std::string name;
    void poseCreateEvent(SVXPoseCreateEvent& e) override
    {
        ++created;
        sender = e.getSender();
        name = e.getPose().getName();
    }
    void poseDeleteEvent(SVXPoseDeleteEvent& e) override
    {
        ++deleted;
        sender = e.getSender();
    }
};

// A window on the stack (listed by the stack server), shown.
SVXRenderingWindow* openWindow(SVXStack& stack)
{
    // The window belongs to itself and goes away on close, so callers close it and do not delete
    // it. The reconstruction is updated before the window takes the stack. EXPECT is used because
    // a gtest ASSERT cannot stand in a function that returns a value.
    auto* w = new SVXRenderingWindow;
    stack.updateReconstruction();
    w->setStack(stack);
    w->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
    return w;
}

// A listed stack with a surface model, a contour model and a point model.
SVXStack& listedStack(const std::string& name)
{
    // release() gives up the fixture's ownership, since the stack has to outlive this function in
    // the server's list.
    SVXStack* stack = newStack(name, 5, 1.0f, 15.0f).release();
    // The order of the three models fixes the painter indexes the tests use: 0 for the surface, 1
    // for the contours, 2 for the points.
    contourModel(*stack, "surface", 120, 30);
    Model* contours = contourModel(*stack, "contours", 320, 25);
    contours->getProperties().setRenderingMode(CurveRendering);
    Vector<int> blue(3);
    blue[0] = 40;
    blue[1] = 80;
    blue[2] = 255;
    contours->getItemProperties().setColor(blue);
    contours->getItemProperties().setLineWidth(2);
    Model* points = pointModel(*stack, "cells", {{220, 40}, {230, 160}, {200, 100}}, 2);
    points->getItemProperties().setPointSize(12);
    Vector<int> yellow(3);
    yellow[0] = 250;
    yellow[1] = 220;
    yellow[2] = 0;
    points->getItemProperties().setColor(yellow);
    SVXStackServer::stackServer.addStack(*stack);
    return *stack;
}

} // namespace

class SVXRenderingWindowTest : public RenderingTest
{
};

TEST_F(SVXRenderingWindowTest, FirstStartLayoutMenusAndScreenshot)
{
    SVXStack& stack = listedStack("neurons");
    QPointer<SVXRenderingWindow> w = new SVXRenderingWindow;
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Rendering"));
    EXPECT_TRUE(w->testAttribute(Qt::WA_DeleteOnClose));
    EXPECT_TRUE(w->windowFlags() & Qt::Window);
    EXPECT_FALSE(w->windowIcon().isNull());
    EXPECT_EQ(w->pos(), QPoint(0, 0));
    const QRect desktop = QGuiApplication::primaryScreen()->virtualGeometry();
    // The window takes two thirds of the virtual desktop in each direction, rounded; 1920 by 1080
    // gives 1280 by 720, which the next check pins down on such a screen.
    EXPECT_EQ(w->size(), QSize(qRound(2.0 * desktop.width() / 3), qRound(2.0 * desktop.height() / 3)));
    if (desktop.size() == QSize(1920, 1080)) {
        EXPECT_EQ(w->size(), QSize(1280, 720));
    }

    QStringList menus;
    for (QAction* a : w->menuBar().actions()) menus << a->text();
    EXPECT_EQ(menus, (QStringList{"Rendering", "Edit", "Pose", "Show"}));
    EXPECT_EQ(entries(barMenu(*w, "Rendering")), (QStringList{"Snapshot", "Export to STL...", "Close"}));
    EXPECT_EQ(entries(barMenu(*w, "Edit")), (QStringList{"Edit models...", "Animation timeout", "Animation angle"}));
    for (QAction* a : barMenu(*w, "Edit").actions()) EXPECT_TRUE(a->shortcut().isEmpty());
    EXPECT_EQ(entries(w->showMenu()), (QStringList{"Tool bar", "Pose panel"}));
    // Both parts start out shown when no settings are stored, so this needs settings free of what
    // another test saved.
    for (QAction* a : w->showMenu().actions()) {
        EXPECT_TRUE(a->isCheckable());
        EXPECT_TRUE(a->isChecked());
    }
    const QStringList pose = entries(w->poseMenu());
    ASSERT_GE(pose.size(), 5);
    EXPECT_EQ(pose.mid(0, 5), (QStringList{"Record...", "Select", "Delete", "|", "Standard pose 1"}));
    EXPECT_TRUE(pose.contains(QStringLiteral("Toggle animation")));

    stack.updateReconstruction();
    w->setStack(stack);
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("neurons"));
    EXPECT_FALSE(w->toolbar().isHidden());
    EXPECT_FALSE(w->posePanel().isHidden());
    // Asserted before the painters are indexed. The contour model has one item on each of the 5
    // slices, the point model a single item.
    ASSERT_EQ(w->mediator().numPainters(), 3);
    EXPECT_NE(w->mediator().painter(0).modelPainter(), nullptr);
    EXPECT_EQ(w->mediator().painter(1).numItemPainters(), 5);
    EXPECT_EQ(w->mediator().painter(2).numItemPainters(), 1);
    // Turned a little, so that the surface shows its depth.
    Vector<float> rotation(3);
    rotation[0] = -35;
    rotation[1] = 25;
    rotation[2] = 0;
    w->canvas().setRotation(rotation);
    w->resize(900, 600);
    windowtest::screenshot(*w, QStringLiteral("rendering-window"), 20);
    // A blank canvas would give one colour and unshaded models a handful, so 20 or more shows that
    // the models were drawn with shading.
    const QImage frame = w->canvas().grabFramebuffer();
    EXPECT_GE(windowtest::countColours(frame), 20);
    // Deletion on close is deferred to the event loop, so the pointer is polled while events run
    // instead of being checked right away.
    w->close();
    QTRY_VERIFY(w.isNull());
}

TEST_F(SVXRenderingWindowTest, ShowTogglesAndGeometryPersist)
{
    SVXStack& stack = listedStack("s");
    QPointer<SVXRenderingWindow> w = openWindow(stack);
    entry(w->showMenu(), "Pose panel")->trigger();
    EXPECT_TRUE(w->posePanel().isHidden());
    EXPECT_FALSE(QSettings().value(QStringLiteral("renderingWindow/panelVisible")).toBool());
    entry(w->showMenu(), "Tool bar")->trigger();
    EXPECT_TRUE(w->toolbar().isHidden());
    EXPECT_FALSE(QSettings().value(QStringLiteral("renderingWindow/toolBarVisible")).toBool());
    entry(w->showMenu(), "Tool bar")->trigger();
    EXPECT_FALSE(w->toolbar().isHidden());
    EXPECT_TRUE(QSettings().value(QStringLiteral("renderingWindow/toolBarVisible")).toBool());
    w->resize(640, 480);
    // Resize and move events may arrive later from the window system, so the stored values are
    // polled.
    QTRY_COMPARE(QSettings().value(QStringLiteral("renderingWindow/size")).toSize(), QSize(640, 480));
    w->move(30, 40);
    QTRY_COMPARE(QSettings().value(QStringLiteral("renderingWindow/pos")).toPoint(), w->pos());
    // The window manager may not place the window at exactly 30, 40, so the actual position is
    // kept, and read before closing deletes the window.
    const QPoint stored = w->pos();
    w->close();
    QTRY_VERIFY(w.isNull());

    QPointer<SVXRenderingWindow> again = openWindow(stack);
    EXPECT_TRUE(again->posePanel().isHidden());
    EXPECT_FALSE(entry(again->showMenu(), "Pose panel")->isChecked());
    EXPECT_TRUE(entry(again->showMenu(), "Tool bar")->isChecked());
    EXPECT_EQ(again->size(), QSize(640, 480));
    EXPECT_EQ(again->pos(), stored);
    again->close();
    QTRY_VERIFY(again.isNull());
}

TEST_F(SVXRenderingWindowTest, PosesRecordedSelectedAndDeleted)
{
    SVXStack& stack = listedStack("s");
    QPointer<SVXRenderingWindow> w = openWindow(stack);
    PoseListener listener;
    // The Select and Delete submenus are refilled when the Pose menu is about to show. Triggering
    // an entry does not open the menu, so the signal is emitted by hand before their contents are
    // checked.
    emit w->poseMenu().aboutToShow();
    EXPECT_FALSE(w->selectMenu().isEnabled());
    EXPECT_FALSE(w->deleteMenu().isEnabled());
    EXPECT_TRUE(w->selectMenu().actions().isEmpty());

    // Cancelled: nothing.
    windowtest::answerModal<QInputDialog>([](QInputDialog& d) { d.reject(); });
    entry(w->poseMenu(), "Record...")->trigger();
    EXPECT_EQ(stack.getNumPoses(), 0);
    EXPECT_EQ(listener.created, 0);

    Vector<float> rotation(3);
    rotation[0] = 10;
    rotation[1] = 20;
    rotation[2] = 30;
    w->canvas().setRotation(rotation);
    // The answer is set up before the trigger because the trigger does not return until the modal
    // dialog has closed.
    windowtest::answerModal<QInputDialog>([](QInputDialog& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Rendering"));
        EXPECT_EQ(d.labelText(), QStringLiteral("Enter pose name:"));
        EXPECT_TRUE(d.textValue().isEmpty());
        windowtest::screenshot(d, QStringLiteral("rendering-pose-name-dialog"), 2);
        d.setTextValue(QStringLiteral("front"));
        d.accept();
    });
    entry(w->poseMenu(), "Record...")->trigger();
    ASSERT_EQ(stack.getNumPoses(), 1);
    EXPECT_EQ(stack.getPose(0).getName(), "front");
    EXPECT_EQ(stack.getPose(0).getStack(), &stack);
    EXPECT_EQ(stack.getPose(0).getRotation()[1], 20.0f);
    EXPECT_EQ(listener.created, 1);
    EXPECT_EQ(listener.name, "front");
    // Sent by the window itself.
    EXPECT_NE(listener.sender, nullptr);
    EXPECT_NE(listener.sender, &listener);
    EXPECT_NE(listener.sender, &sender);

    // An empty name is kept as an empty name.
    windowtest::answerModal<QInputDialog>([](QInputDialog& d) { d.accept(); });
    // Accepting an empty text records a pose, while cancelling above recorded none, so the
    // dialog's result decides and not the text.
    entry(w->poseMenu(), "Record...")->trigger();
    ASSERT_EQ(stack.getNumPoses(), 2);
    EXPECT_EQ(stack.getPose(1).getName(), "");

    emit w->poseMenu().aboutToShow();
    EXPECT_TRUE(w->selectMenu().isEnabled());
    EXPECT_TRUE(w->deleteMenu().isEnabled());
    EXPECT_EQ(entries(w->selectMenu()), (QStringList{"front", ""}));
    EXPECT_EQ(entries(w->deleteMenu()), (QStringList{"front", ""}));

    // Zeroing the rotation first means that the 20 read back can come from the selected pose
    // alone.
    Vector<float> other(3);
    other[0] = other[1] = other[2] = 0;
    w->canvas().setRotation(other);
    w->selectMenu().actions()[0]->trigger();
    EXPECT_EQ(w->canvas().getPose().getRotation()[1], 20.0f);

    // Entries follow the order of the poses, so entry 0 deletes "front" and the unnamed pose moves
    // up to index 0.
    w->deleteMenu().actions()[0]->trigger();
    ASSERT_EQ(stack.getNumPoses(), 1);
    EXPECT_EQ(stack.getPose(0).getName(), "");
    EXPECT_EQ(listener.deleted, 1);
    emit w->poseMenu().aboutToShow();
    EXPECT_EQ(entries(w->selectMenu()), (QStringList{""}));
    w->close();
    QTRY_VERIFY(w.isNull());
}

TEST_F(SVXRenderingWindowTest, AnimationDialogsKeepTheirRanges)
{
    SVXStack& stack = listedStack("s");
    QPointer<SVXRenderingWindow> w = openWindow(stack);
    QMenu& edit = barMenu(*w, "Edit");
    windowtest::answerModal<QInputDialog>([](QInputDialog& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Rendering"));
        EXPECT_EQ(d.labelText(), QStringLiteral("Enter animation angle (deg.):"));
        EXPECT_EQ(d.intMinimum(), -180);
        EXPECT_EQ(d.intMaximum(), 180);
        EXPECT_EQ(d.intStep(), 1);
        // The dialog clamps to its range, so 500 becomes 180; the -45 set afterwards is the value
        // that reaches the mediator.
        d.setIntValue(500);
        EXPECT_EQ(d.intValue(), 180);
        d.setIntValue(-45);
        d.accept();
    });
    entry(edit, "Animation angle")->trigger();
    EXPECT_EQ(w->mediator().getRandomMotionAngle(), -45);

    windowtest::answerModal<QInputDialog>([](QInputDialog& d) {
        EXPECT_EQ(d.labelText(), QStringLiteral("Enter animation interval (msec):"));
        EXPECT_EQ(d.intMinimum(), 0);
        EXPECT_EQ(d.intMaximum(), 10000);
        d.setIntValue(-3);
        EXPECT_EQ(d.intValue(), 0);
        d.setIntValue(250);
        d.accept();
    });
    entry(edit, "Animation timeout")->trigger();
    EXPECT_EQ(w->mediator().getMotionTimeout(), 250);

    // Cancelled: unchanged.
    windowtest::answerModal<QInputDialog>([](QInputDialog& d) {
        // 99 lies within the range, so the angle staying at -45 is due to the rejection and not to
        // clamping.
        d.setIntValue(99);
        d.reject();
    });
    entry(edit, "Animation angle")->trigger();
    EXPECT_EQ(w->mediator().getRandomMotionAngle(), -45);
    w->close();
    QTRY_VERIFY(w.isNull());
}

TEST_F(SVXRenderingWindowTest, WindowsCloseWithTheirStack)
{
    SVXStack& shown = listedStack("shown");
    SVXStack& other = listedStack("other");
    QPointer<SVXRenderingWindow> first = openWindow(shown);
    QPointer<SVXRenderingWindow> second = openWindow(shown);
    QPointer<SVXRenderingWindow> third = openWindow(other);
    // Removing the stack empties the mediator at once, but the window object is deleted later by
    // the event loop. No events are processed before the next checks, so first can still be used
    // there.
    SVXStackServer::stackServer.removeStack(shown);
    EXPECT_EQ(first->mediator().numPainters(), 0);
    EXPECT_EQ(first->mediator().getStack(), nullptr);
    // Events after the close reach no freed stack.
    Model* model = contourModel(other, "late", 10, 5);
    send(SVXModelCreateEvent(*model));
    QTRY_VERIFY(first.isNull() && second.isNull());
    ASSERT_FALSE(third.isNull());
    EXPECT_TRUE(third->isVisible());
    // The three models of listedStack plus the late one make four painters.
    EXPECT_EQ(third->mediator().numPainters(), 4);

    // After a switch, the window closes with the stack it shows.
    SVXStack& next = listedStack("next");
    // With "shown" gone the list holds "other" and "next", so the next stack is the one just
    // added.
    third->mediator().setNextStack();
    EXPECT_EQ(third->mediator().getStack(), &next);
    SVXStackServer::stackServer.removeStack(other);
    // A window that stays open cannot be waited for, so pending events are run once before
    // checking that removing a stack it no longer shows left it alone.
    QApplication::processEvents();
    EXPECT_FALSE(third.isNull());
    SVXStackServer::stackServer.removeStack(next);
    QTRY_VERIFY(third.isNull());
}

}  // namespace svxrenderingwindow_test
