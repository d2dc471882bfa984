#include <gtest/gtest.h>

#include <QtGui/QAction>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QListWidget>

#include "gui/framework/svximageproxy.h"
#include "gui/framework/svxslicelistwidget.h"
#include "gui/shell/svxrootbrowser.h"
#include "gui/shell/svxrootsliceeditwidget.h"
#include "gui/views/svxsliceeditwidgetcanvas.h"
#include "stack/stackslice.h"
#include "tests/gui/qtprinters.h"
#include "tests/gui/shell/rootwindowfixture.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace svxrootwindowfocus_test {

// Keys typed in the main window reach the widget that has the focus.

namespace {

using roottest::RootWindowTest;

bool activate(QWidget& window)
{
    // Without a window manager the first activation can be lost: ask again.
    for (int attempt = 0; attempt < 30; ++attempt) {
        window.raise();
        window.activateWindow();
        if (QTest::qWaitForWindowActive(&window, 1000)) return true;
    }
    return false;
}

// Gives the widget the focus in its active window; other programs on the same display may
// take the activation away meanwhile, so both are asked for until they hold.
bool focusOn(QWidget& window, QWidget& widget)
{
    return QTest::qWaitFor(
        [&] {
            if (!window.isActiveWindow()) {
                window.raise();
                window.activateWindow();
            }
            if (QApplication::focusWidget() != &widget) widget.setFocus();
            return window.isActiveWindow() && QApplication::focusWidget() == &widget;
        },
        10000);
}

QAction* actionOf(QWidget& widget, const QString& text)
{
    for (QAction* a : widget.actions())
        if (a->text() == text) return a;
    return nullptr;
}

TEST_F(RootWindowTest, KeysActOnTheFocusedListOrTheFocusedView)
{
    SVXRootWindow& window = open();
    window.resize(900, 700);
    ASSERT_TRUE(activate(window));
    SVXRootMediator& m = window.getMediator();
    m.openStack(writeStack(QStringLiteral("keys"), 5));
    ASSERT_EQ(numStacks(), 1);
    SVXStack& stack = stackAt(0);
    m.setSlice(*stack.getSlice(1));
    QApplication::processEvents();

    SVXImageWidgetCanvas& canvas = window.sliceEditWidget().getCanvas();
    ASSERT_TRUE(QTest::qWaitFor([&] { return canvas.getImageProxy().hasImage(); }, 10000));
    // Zoomed in far enough that the view can scroll every way.
    QAction* zoomIn = actionOf(canvas, QStringLiteral("Zoom in"));
    ASSERT_NE(zoomIn, nullptr);
    for (int i = 0; i < 40 && canvas.computeMaxViewOrigin().y() < 4; ++i) zoomIn->trigger();
    ASSERT_GE(canvas.computeMaxViewOrigin().y(), 4);
    const QPoint origin(2, 2);
    canvas.setViewOrigin(origin);

    QListWidget& list = window.browser().getSliceListWidget().list();
    ASSERT_TRUE(list.isVisible());
    ASSERT_TRUE(focusOn(window, list));

    // Up in the list: the next slice (the list shows the last slice at the top).
    QTest::keyClick(&list, Qt::Key_Up);
    EXPECT_EQ(m.getSlice(), stack.getSlice(2));
    QTest::keyClick(&list, Qt::Key_Down);
    QTest::keyClick(&list, Qt::Key_Down);
    EXPECT_EQ(m.getSlice(), stack.getSlice(0));
    EXPECT_EQ(canvas.getViewOrigin(), origin);

    // The contour selected in the view stays while Delete is typed in the list.
    StackSlice& slice = *stack.getSlice(0);
    ASSERT_EQ(slice.getNumItems(), 1);
    QAction* selectAll = actionOf(canvas, QStringLiteral("Select all"));
    ASSERT_NE(selectAll, nullptr);
    selectAll->trigger();
    QAction* remove = actionOf(canvas, QStringLiteral("Delete"));
    ASSERT_NE(remove, nullptr);
    ASSERT_TRUE(remove->isEnabled());
    ASSERT_TRUE(focusOn(window, list));
    QTest::keyClick(&list, Qt::Key_Delete);
    EXPECT_EQ(slice.getNumItems(), 1);
    EXPECT_EQ(m.getSlice(), &slice);

    // The same keys in the focused view act on the view.
    ASSERT_TRUE(focusOn(window, canvas));
    QTest::keyClick(&canvas, Qt::Key_Down);
    EXPECT_EQ(canvas.getViewOrigin(), origin + QPoint(0, 1));
    QTest::keyClick(&canvas, Qt::Key_Right);
    EXPECT_EQ(canvas.getViewOrigin(), origin + QPoint(1, 1));
    EXPECT_EQ(m.getSlice(), &slice);
    ASSERT_TRUE(focusOn(window, canvas));
    QTest::keyClick(&canvas, Qt::Key_Delete);
    EXPECT_EQ(slice.getNumItems(), 0);

    // The window's own commands keep their keys wherever the focus is.
    ASSERT_TRUE(focusOn(window, list));
    QTest::keyClick(&list, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(slice.getNumItems(), 1);
}

} // namespace

}  // namespace svxrootwindowfocus_test
