/*
 * Drives a normalisation run through its real window and leaves nothing behind for the next test.
 * Stacks are opened in the one global server, a window is shown, startRun triggers its action with
 * an answer for the dialog, and waitDisplaying blocks until the result is there. The stack server
 * and the settings store are shared by the tests of a process, so TearDown empties the server and
 * clears the stored groups again.
 */
#ifndef TESTS_GUI_NORMALISATION_FUSIONWINDOWFIXTURE_H
#define TESTS_GUI_NORMALISATION_FUSIONWINDOWFIXTURE_H

// Normalisation windows over open stacks, their configuration dialog answered from
// the test as a user does: stacks clicked in the list, reference boxes ticked, "OK".

#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include <QtCore/QSettings>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>

#include "gui/framework/svxstack.h"
#include "gui/framework/svxstacklistwidget.h"
#include "gui/framework/svxstackserver.h"
#include "gui/normalisation/svxfusionconfigdialog.h"
#include "gui/normalisation/svxfusionwindow.h"
#include "gui/normalisation/svxfusionwindowmediator.h"
#include "tests/gui/normalisation/fusionfixture.h"
#include "tests/gui/windowtest.h"

namespace fusionwindowtest {

using Answer = std::function<void(SVXFusionConfigDialog&)>;

class FusionWindowTest : public testing::Test
{
protected:
    void SetUp() override { clearSettings(); }
    void TearDown() override
    {
        // windows() returns a list of its own, so deleting a window does not disturb the loop.
        // Windows go before the stacks they were opened over.
        for (SVXFusionWindow* w : windows()) delete w;
        // Objects passed to deleteLater() would otherwise wait for an event loop that no longer
        // runs.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SVXStackServer& server = SVXStackServer::stackServer;
        while (server.getNumStacks() > 0) server.removeStack(*server.getStack(0));
        // Repeated after the windows are gone, to drop what they stored during the test or on
        // closing.
        clearSettings();
    }
    static void clearSettings()
    {
        QSettings store;
        for (const char* group : {"fusionWindow", "fusionSummaryDialog", "fusionConfigDialog", "fusionConfigDialogSplitter"})
            store.remove(QLatin1String(group));
    }

    static SVXStack* open(std::unique_ptr<SVXStack> stack)
    {
        // release() ends the unique_ptr's ownership, so the stack outlives this call; the test
        // keeps a plain pointer.
        SVXStack* s = stack.release();
        SVXStackServer::stackServer.addStack(*s);
        return s;
    }
    // Two stacks sharing the contour models "A" and "B"; the second has points "P" too.
    static std::vector<SVXStack*> openTwo()
    {
        using fusionfixture::makeStack;
        // Slice 0 of "A" has semi-axes 20 and 10 around (256, 256) in "s1", but 22 and 11 around
        // (265, 250) in "s2".
        return {open(makeStack("s1", {{"A", Polygon, true}, {"B", Polygon}})),
                open(makeStack("s2", {{"A", Polygon, true}, {"B", Polygon}, {"P", Polypoint}}, 1.1, 9, -6))};
    }

    static std::vector<SVXFusionWindow*> windows()
    {
        std::vector<SVXFusionWindow*> found;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<SVXFusionWindow*>(w)) found.push_back(f);
        return found;
    }
    static SVXFusionWindow& newWindow()
    {
        auto* window = new SVXFusionWindow;
        window->show();
        // EXPECT, as ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        return *window;
    }

    // "Normalization..." with the dialog answered.
    static void startRun(SVXFusionWindow& window, Answer answer)
    {
        // Must come before trigger(), which a modal dialog holds up until it is closed.
        windowtest::answerModal<SVXFusionConfigDialog>(std::move(answer));
        window.mediator().fusionAction().trigger();
    }
    // Clicks the stacks' rows, the first alone, the others with Control.
    static void choose(SVXFusionConfigDialog& dialog, const std::vector<int>& rows)
    {
        QApplication::processEvents();
        QListWidget& list = dialog.stackListWidget().list();
        bool first = true;
        for (int row : rows) {
            // visualItemRect() is in viewport coordinates, so the click goes to the viewport.
            QTest::mouseClick(list.viewport(), Qt::LeftButton, first ? Qt::NoModifier : Qt::ControlModifier,
                              list.visualItemRect(list.item(row)).center());
            first = false;
        }
        QApplication::processEvents();
    }
    static void ok(SVXFusionConfigDialog& dialog) { QTest::mouseClick(&dialog.okButton(), Qt::LeftButton); }
    // Every open stack chosen, "OK".
    static Answer chooseAllAndAccept()
    {
        return [](SVXFusionConfigDialog& dialog) {
            std::vector<int> rows;
            for (int r = 0; r < dialog.stackListWidget().list().count(); ++r) rows.push_back(r);
            choose(dialog, rows);
            ok(dialog);
        };
    }
    static bool displaying(const SVXFusionWindow& window)
    {
        // A missing thread alone could also mean that no run has started.
        return window.mediator().summaryAction().isEnabled() && !window.mediator().runThread();
    }
    static void waitDisplaying(const SVXFusionWindow& window)
    {
        // Waits up to a minute; a failure leaves this function, not the calling test.
        ASSERT_TRUE(QTest::qWaitFor([&window] { return displaying(window); }, 60000));
    }
};

} // namespace fusionwindowtest

#endif
