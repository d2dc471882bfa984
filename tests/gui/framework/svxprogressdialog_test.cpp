/*
 * Checks a progress dialog against computations that run on the GUI thread itself. The dialog is
 * added to a subject as a monitor, and a progress notification lets the event loop run before it
 * returns. So the tests queue a lambda first and notify afterwards: the lambda runs inside the
 * notification, where it can look at the dialog or click its cancel button as a user would.
 */
#include <gtest/gtest.h>

#include <QtCore/QMetaObject>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include "foundation/progresssubject.h"
#include "gui/framework/svxprogressdialog.h"
#include "tests/gui/qtprinters.h"
#include "tests/gui/windowtest.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace svxprogressdialog_test {

namespace {

// A computation on the GUI thread: reports each of its steps and stops at the next
// poll once canceled. At the step given, the user's action is queued.
struct Computation : ProgressSubject {
    unsigned int steps = 100;
    unsigned int done = 0;
    // Steps count from 1, so 0 queues nothing.
    unsigned int actAt = 0;
    std::function<void()> userAction;

    void run()
    {
        done = 0;
        notifyStarted("computing");
        for (unsigned int i = 1; i <= steps && !isCanceled(); ++i) {
            // Queued, not called: the action waits for the event loop, which the dialog runs
            // inside the notifyProgressed below. Queued after that call, it would run one step
            // late.
            if (i == actAt && userAction) QMetaObject::invokeMethod(qApp, userAction, Qt::QueuedConnection);
            notifyProgressed(i, steps);
            // Set once the report has returned, so the step during which the cancel came still
            // counts as done.
            done = i;
        }
        notifyFinished("computed");
    }
};

QPushButton& cancelButton(SVXProgressDialog& dialog)
{
    auto* button = dialog.findChild<QPushButton*>();
    EXPECT_NE(button, nullptr);
    return *button;
}

} // namespace

TEST(ProgressDialog, IsAModalParentlessDialogOfZeroToOneHundred)
{
    SVXProgressDialog dialog;
    EXPECT_EQ(dialog.parent(), nullptr);
    EXPECT_TRUE(dialog.isModal());
    EXPECT_EQ(dialog.minimum(), 0);
    EXPECT_EQ(dialog.maximum(), 100);
    EXPECT_EQ(dialog.minimumDuration(), 0);
}

TEST(ProgressDialog, ClickingCancelDuringAComputationStopsIt)
{
    SVXProgressDialog dialog;
    Computation computation;
    computation.addMonitor(dialog);
    bool visibleWhenClicked = false;
    int valueWhenClicked = -1;
    computation.actAt = 10;
    computation.userAction = [&] {
        visibleWhenClicked = dialog.isVisible();
        valueWhenClicked = dialog.value();
        windowtest::screenshot(dialog, QStringLiteral("progress-dialog"));
        // mouseClick delivers its events before it returns, so the subject is canceled when the
        // report of step 10 ends, and step 11 is never reported.
        QTest::mouseClick(&cancelButton(dialog), Qt::LeftButton);
    };
    computation.run();
    EXPECT_TRUE(visibleWhenClicked);
    // The click comes while step 10 reports, its value already shown.
    EXPECT_EQ(valueWhenClicked, 10);
    EXPECT_TRUE(computation.isCanceled());
    // The loop stops at its next poll.
    EXPECT_EQ(computation.done, 10u);
}

TEST(ProgressDialog, CancelBetweenTwoComputationsCancelsNeither)
{
    SVXProgressDialog dialog;
    Computation first, second;
    first.addMonitor(dialog);
    second.addMonitor(dialog);
    first.steps = second.steps = 20;
    first.run();
    // The click falls after the first run has finished and before the second has started, so it
    // finds no running computation to stop.
    dialog.show();
    QTest::mouseClick(&cancelButton(dialog), Qt::LeftButton);
    EXPECT_FALSE(first.isCanceled());
    second.run();
    EXPECT_FALSE(second.isCanceled());
    EXPECT_EQ(second.done, 20u);
}

TEST(ProgressDialog, AZeroTotalKeepsTheValueAndStillRunsTheEventLoop)
{
    SVXProgressDialog dialog;
    ProgressSubject subject;
    subject.addMonitor(dialog);
    subject.notifyProgressed(2, 5);
    EXPECT_EQ(dialog.value(), 40);
    bool ran = false;
    // Queued after the report of 2 of 5, whose own run of the event loop would have used it up;
    // now only the report with total 0 can set the flag.
    QMetaObject::invokeMethod(qApp, [&] { ran = true; }, Qt::QueuedConnection);
    subject.notifyProgressed(3, 0);
    EXPECT_EQ(dialog.value(), 40);
    EXPECT_TRUE(ran);
}

TEST(ProgressDialog, AMessageBecomesTheLabelAndRunsTheEventLoop)
{
    SVXProgressDialog dialog;
    ProgressSubject subject;
    subject.addMonitor(dialog);
    bool ran = false;
    QMetaObject::invokeMethod(qApp, [&] { ran = true; }, Qt::QueuedConnection);
    // The tags must stay literal text, and the byte \xb5 must be read as Latin-1.
    subject.notifyProgressed("Slice <i>7</i> \xb5m");
    EXPECT_EQ(dialog.labelText(), QString::fromLatin1("Slice <i>7</i> \xb5m"));
    auto* label = dialog.findChild<QLabel*>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_TRUE(ran);
    subject.notifyProgressed(1, 3);
    // 100 * 1 / 3 is 33.3, shown as 33.
    EXPECT_EQ(dialog.value(), 33);
    subject.notifyFinished("done");
    subject.notifyCanceled("stopped");
    EXPECT_EQ(dialog.value(), 33);
    EXPECT_EQ(dialog.labelText(), QString::fromLatin1("Slice <i>7</i> \xb5m"));
    windowtest::screenshot(dialog, QStringLiteral("progress-dialog-message"));
}

}  // namespace svxprogressdialog_test
