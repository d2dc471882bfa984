/*
 * Checks the guards that GUI handlers run under: what SVXGuard shows for an error, and what state
 * is left behind when a handler throws. SVXGuard::run() returns true if the handler ran through
 * and false after catching an error, which it reports in a modal box or in a status bar. The batch
 * and step guards close in their destructors what they opened, also while an error unwinds the
 * handler. A modal box blocks its caller, so its answer must be queued before run() is called.
 */
#include <stdexcept>

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QTimer>
#include <QtGui/QImage>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QStatusBar>

#include "foundation/exception.h"
#include "gui/framework/svxactionhistory.h"
#include "gui/framework/svxactionstepguard.h"
#include "gui/framework/svxeventbatchguard.h"
#include "gui/framework/svxguard.h"
#include "tests/gui/framework/recordingclient.h"
#include "tests/gui/qtprinters.h"
#include "tests/gui/windowtest.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace svxguard_test {

namespace {

// Filled in from the event loop while run() is still blocked. The format starts as AutoText, so a
// box that was never inspected cannot pass the check for PlainText.
struct SeenBox {
    bool seen = false;
    QString title;
    QString text;
    Qt::TextFormat format = Qt::AutoText;
};

// Answers the next modal message box from the event loop, after noting what it
// shows; the first one is also saved as a screenshot.
void answerNextBox(SeenBox& seen)
{
    // The zero timer fires inside the box's own event loop, the only code running while the box is
    // open.
    QTimer::singleShot(0, [&seen] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            // The box is not up yet, so try again on a later pass of the loop; each try is a new
            // timer and does not deepen the stack.
            answerNextBox(seen);
            return;
        }
        seen.seen = true;
        seen.title = box->windowTitle();
        seen.text = box->text();
        seen.format = box->textFormat();
        windowtest::screenshot(*box, QStringLiteral("error-box"));
        // Ends the modal loop and lets run() return, so everything has to be read from the box
        // before this.
        box->accept();
    });
}

// Of its three parts the guard shows two, as "Cannot read the file", a line break and "File:
// /data/slice 1.tif"; the where part is not shown.
FileReadError fileError()
{
    FileReadError e;
    e.setWhere("where");
    e.setWhat("Cannot read the file");
    e.setFile("/data/slice 1.tif");
    return e;
}

} // namespace

TEST(SVXGuard, HandlerThatRunsThroughShowsNothing)
{
    int runs = 0;
    // The cast gives the null pointer the parent widget's type; a null parent is allowed.
    EXPECT_TRUE(SVXGuard::run(static_cast<QWidget*>(nullptr), [&] { ++runs; }));
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST(SVXGuard, ErrorsAreShownInAnErrorBox)
{
    QMainWindow window;
    struct Case {
        std::function<void()> fail;
        QString text;
    };
    // One case each for an error with only a message, one that adds a file line, and a plain
    // standard exception.
    const std::vector<Case> cases = {
        {[] { raise<UsageError>("void f()", "Nothing to <b>do</b>"); }, "Nothing to <b>do</b>"},
        {[] { throw fileError(); }, "Cannot read the file\nFile: /data/slice 1.tif"},
        {[] { throw std::runtime_error("standard failure"); }, "standard failure"},
    };
    for (const Case& c : cases) {
        SeenBox seen;
        answerNextBox(seen);
        EXPECT_FALSE(SVXGuard::run(&window, c.fail));
        EXPECT_TRUE(seen.seen);
        EXPECT_EQ(seen.title, "Error");
        EXPECT_EQ(seen.text, c.text);
        // Plain text keeps the tags of the first case visible as typed; with automatic detection
        // Qt could take them for markup.
        EXPECT_EQ(seen.format, Qt::PlainText);
    }
}

TEST(SVXGuard, ErrorsOfATimerHandlerGoToTheStatusBarAndTheLoopGoesOn)
{
    QMainWindow window;
    QStatusBar* bar = window.statusBar();
    window.show();
    bool ran = false;
    // Qt does not support exceptions thrown out of an event handler, so the guard must stop the
    // error inside the timer's function.
    QTimer::singleShot(0, &window, [&] {
        SVXGuard::run(*bar, [&] {
            ran = true;
            throw fileError();
        });
    });
    // Runs the event loop until the flag is set or the wait times out. The flag is set before the
    // throw, and the message is in place once the timer's function has returned.
    QTRY_VERIFY(ran);
    EXPECT_EQ(bar->currentMessage(), "Cannot read the file\nFile: /data/slice 1.tif");
    // The event loop still runs handlers.
    bool later = false;
    QTimer::singleShot(0, &window, [&] { later = true; });
    QTRY_VERIFY(later);
}

TEST(SVXGuard, BatchLeftOpenByTheFailedHandlerIsClosed)
{
    std::vector<Delivery> log;
    RecordingClient client("R", log);
    QStatusBar bar;
    // The handler opens the batch with no guard of its own, so SVXGuard has to close it; the
    // client in the log shows that the batch end is announced as usual.
    EXPECT_FALSE(SVXGuard::run(bar, [] {
        SVXEventClient::enableEventBatch(true);
        raise<ValueError>("void g()", "failed inside the batch");
    }));
    EXPECT_FALSE(SVXEventClient::eventBatchEnabled());
    EXPECT_EQ(calls(log), (std::vector<std::string>{"R:atEventBatchEnd"}));
    EXPECT_EQ(bar.currentMessage(), "failed inside the batch");

    // A batch that was open before the handler is not the guard's to close.
    SVXEventClient::enableEventBatch(true);
    // The batch was open when run() began, so it stays open after the error, and the test closes
    // it itself below.
    EXPECT_FALSE(SVXGuard::run(bar, [] { raise<ValueError>("void g()", "again"); }));
    EXPECT_TRUE(SVXEventClient::eventBatchEnabled());
    SVXEventClient::enableEventBatch(false);
}

TEST(SVXEventBatchGuard, ClosesOnceOnEveryPath)
{
    std::vector<Delivery> log;
    RecordingClient client("R", log);
    {
        SVXEventBatchGuard batch;
        EXPECT_TRUE(SVXEventClient::eventBatchEnabled());
        // After an early close the destructor must do nothing: a second close would raise a
        // UsageError and log a second batch end.
        batch.close();
        EXPECT_FALSE(SVXEventClient::eventBatchEnabled());
    }
    EXPECT_EQ(log.size(), 1u);
    try {
        // Here only the destructor closes the batch, during unwinding, which takes the log from
        // one entry to two.
        SVXEventBatchGuard batch;
        raise<ValueError>("void h()", "failed");
    } catch (const ValueError&) {
    }
    EXPECT_FALSE(SVXEventClient::eventBatchEnabled());
    EXPECT_EQ(log.size(), 2u);
    // A batch end handler's error on the error path does not replace the first error.
    client.hook = [](const std::string&) { raise<SizeError>("end", "end failed"); };
    try {
        // The client's hook now throws while this guard is being destroyed by the first error. An
        // exception leaving a destructor during unwinding ends the program, so the guard has to
        // keep it in.
        SVXEventBatchGuard batch;
        raise<ValueError>("void h()", "first");
    } catch (const ValueError& e) {
        EXPECT_EQ(e.getWhat(), "first");
    }
    EXPECT_FALSE(SVXEventClient::eventBatchEnabled());
}

namespace {

// Counts into a variable of the test, which can be read without touching the action once the
// history has it.
class CountingAction : public SVXAction
{
public:
    explicit CountingAction(int& reverts) : reverts_(reverts) {}
    void revert() override
    {
        SVXAction::revert();
        ++reverts_;
    }

private:
    int& reverts_;
};

} // namespace

TEST(SVXActionStepGuard, FailedCommandLeavesItsPushedActionsUndoable)
{
    SVXActionHistory history;
    int reverts = 0;
    QStatusBar bar;
    EXPECT_FALSE(SVXGuard::run(bar, [&] {
        // Unwinding closes the step with the one action pushed so far, so the work done before the
        // error can still be undone.
        SVXActionStepGuard step(history);
        history.push(new CountingAction(reverts), false);
        raise<ValueError>("void k()", "second action failed");
    }));
    EXPECT_TRUE(history.isUndoable());
    history.undo();
    EXPECT_EQ(reverts, 1);

    // A step left empty by the error leaves no trace, and the next one opens.
    EXPECT_FALSE(SVXGuard::run(bar, [&] {
        // The undo above left one step to redo. Closing an empty step must neither add an undoable
        // step nor drop that one.
        SVXActionStepGuard step(history);
        raise<ValueError>("void k()", "nothing done");
    }));
    EXPECT_FALSE(history.isUndoable());
    EXPECT_TRUE(history.isRedoable());
    SVXActionStepGuard step(history);
    history.push(new CountingAction(reverts), false);
    // Closes the step before the check; the guard's destructor then finds nothing left to close.
    step.close();
    EXPECT_TRUE(history.isUndoable());
}

}  // namespace svxguard_test
