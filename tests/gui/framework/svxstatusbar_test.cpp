/*
 * Drives a status bar through a progress subject and checks the percentage and message it shows.
 * The fixture adds the bar to the subject as a monitor and waits until its window is exposed; the
 * tests then notify the subject and read the bar back. An event queued on the bar beforehand shows
 * whether a notification delivered posted events before it returned.
 */
#include <string>

#include <gtest/gtest.h>

#include <QtCore/QMetaObject>
#include <QtTest/QTest>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QStatusBar>

#include "foundation/progresssubject.h"
#include "gui/framework/svxstatusbar.h"
#include "tests/gui/qtprinters.h"
#include "tests/gui/windowtest.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace svxstatusbar_test {

namespace {

// The bar is declared before the subject, so the subject that was given the bar is destroyed
// first.
struct StatusBar : testing::Test {
    SVXStatusBar bar{nullptr};
    ProgressSubject subject;
    bool delivered = false;

    void SetUp() override
    {
        subject.addMonitor(bar);
        bar.resize(500, bar.sizeHint().height());
        bar.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    }
    // Posts an event that only a delivery of posted events runs.
    void post()
    {
        // Cleared here so that a delivery caused by an earlier notification cannot count for the
        // new event.
        delivered = false;
        QMetaObject::invokeMethod(&bar, [this] { delivered = true; }, Qt::QueuedConnection);
    }
    int value() const { return bar.progressBar().value(); }
    QString message() const { return bar.messageArea().currentMessage(); }
};

} // namespace

TEST(Percentage, IsTheSinglePrecisionRatioTimesOneHundredTruncated)
{
    struct Case {
        unsigned int done, total;
        int percent;
    };
    // In single precision 0.53 is below 53/100 and 0.29 rounds up to 29 after the
    // product, where double precision would give 53 and 28.
    const Case cases[] = {{0, 5, 0},     {1, 3, 33},     {2, 3, 66},   {3, 3, 100},  {1, 1000, 0},
                          {999, 1000, 99}, {53, 100, 52}, {29, 100, 29}, {59, 100, 58}, {4294967295u, 4294967295u, 100},
                          {150, 100, 101}, {4294967295u, 1, 101}};
    // Past 100 percent the expected result stays at 101: 150 of 100 gives 101, not 150, and so
    // does 4294967295 of 1.
    for (const Case& c : cases)
        EXPECT_EQ(SVXStatusBar::percentage(c.done, c.total), c.percent) << c.done << "/" << c.total;
}

TEST_F(StatusBar, MessageAreaThenAFixedWidthBarOfZeroToOneHundred)
{
    EXPECT_FALSE(bar.messageArea().isSizeGripEnabled());
    EXPECT_EQ(bar.progressBar().width(), 150);
    EXPECT_EQ(bar.progressBar().minimum(), 0);
    EXPECT_EQ(bar.progressBar().maximum(), 100);
    EXPECT_LT(bar.messageArea().x(), bar.progressBar().x());
    // The bar ends 5 pixels short of the right edge: at a width of 500 it starts at 345.
    EXPECT_EQ(bar.progressBar().x() + 150 + 5, bar.width());
    subject.notifyProgressed("Reading slice 3 of 12");
    subject.notifyProgressed(40, 100);
    windowtest::screenshot(bar, QStringLiteral("status-bar"));
}

TEST_F(StatusBar, ProgressSetsTheTruncatedPercentageAndRepaintsAtOnce)
{
    post();
    subject.notifyProgressed(1, 3);
    EXPECT_EQ(value(), 33);
    EXPECT_TRUE(delivered);
    post();
    subject.notifyProgressed(2, 3);
    EXPECT_EQ(value(), 66);
    EXPECT_TRUE(delivered);
}

TEST_F(StatusBar, AnUnchangedPercentageOrAZeroTotalDoesNothing)
{
    subject.notifyProgressed(1, 3);
    post();
    // 334/1000 is 33.4 percent and truncates to the 33 already shown, so the queued event must
    // stay undelivered.
    subject.notifyProgressed(334, 1000);
    EXPECT_EQ(value(), 33);
    EXPECT_FALSE(delivered);
    subject.notifyProgressed(0, 0);
    subject.notifyProgressed(7, 0);
    EXPECT_EQ(value(), 33);
    EXPECT_FALSE(delivered);
}

TEST_F(StatusBar, AProgressMessageStaysAndIsDeliveredAtOnce)
{
    post();
    subject.notifyProgressed("<b>slice</b> 2");
    EXPECT_EQ(message(), "<b>slice</b> 2");
    EXPECT_TRUE(delivered);
    // The lone byte e9 is not valid UTF-8, so the accent comes out right only if the text is read
    // as Latin-1.
    subject.notifyProgressed("Caf\xe9");
    EXPECT_EQ(message(), QString::fromLatin1("Caf\xe9"));
}

TEST_F(StatusBar, FinishShowsItsMessageOrClearsAndResetsTheBar)
{
    subject.notifyProgressed(1, 2);
    subject.notifyProgressed("working");
    post();
    subject.notifyFinished("Done");
    EXPECT_EQ(message(), "Done");
    // QProgressBar::reset() leaves the value one below the minimum, here -1.
    EXPECT_EQ(value(), bar.progressBar().minimum() - 1);
    EXPECT_TRUE(delivered);

    subject.notifyProgressed(1, 2);
    subject.notifyFinished("");
    EXPECT_EQ(message(), QString());
    EXPECT_EQ(value(), bar.progressBar().minimum() - 1);
    // After a reset the same percentage shows again.
    subject.notifyProgressed(1, 2);
    EXPECT_EQ(value(), 50);
}

TEST_F(StatusBar, StartCancelWarningsAndErrorsChangeNothing)
{
    subject.notifyProgressed(1, 4);
    subject.notifyProgressed("quarter");
    // Posted after the two progress calls, which would deliver it themselves.
    post();
    subject.notifyStarted("start");
    subject.notifyCanceled("cancel");
    subject.notifyWarning("warning");
    subject.notifyError("error");
    EXPECT_EQ(value(), 25);
    EXPECT_EQ(message(), "quarter");
    EXPECT_FALSE(delivered);
}

}  // namespace svxstatusbar_test
