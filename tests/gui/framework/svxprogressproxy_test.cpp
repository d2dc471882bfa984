/*
 * Tests relays that pass progress reports on to one another, across threads through queued calls.
 * A report made on the worker relay reaches its plain monitors at once, in the reporting thread,
 * while a linked relay gets it only when the GUI event loop runs, and then without the texts of
 * start, cancel and finish. The threaded cases therefore report in a thread, wait for it to end,
 * run events and compare what the recorders hold.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QtCore/QThread>

#include "gui/framework/svxprogressproxy.h"
#include "tests/gui/framework/progressrecorder.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace svxprogressproxy_test {

namespace {

using Texts = std::vector<std::string>;

// A worker relay W reporting from a thread of its own to a relay G of the GUI thread.
struct RelayAcrossThreads : testing::Test {
    SVXProgressProxy worker;
    SVXProgressProxy gui;
    ProgressRecorder direct;
    ProgressRecorder received;

    void SetUp() override
    {
        // Called through the base class, addMonitor attaches a recorder that is called directly;
        // the proxy's own addMonitor, used below for gui, makes the queued link.
        worker.ProgressSubject::addMonitor(direct);
        gui.ProgressSubject::addMonitor(received);
        worker.addMonitor(gui);
    }

    template <class Work>
    void reportInThread(Work work)
    {
        QThread* thread = QThread::create(work);
        thread->start();
        // Blocks the GUI thread, so no queued report is delivered before the work is over. The
        // thread must also have ended before it is deleted.
        thread->wait();
        delete thread;
    }
};

TEST_F(RelayAcrossThreads, TextsOfStartFinishAndCancelStayBehindProgressCrosses)
{
    reportInThread([this] {
        worker.notifyStarted("reading");
        worker.notifyProgressed(40, 100);
        worker.notifyProgressed("row 40");
        worker.notifyCanceled("stopped");
        worker.notifyFinished("done");
    });
    EXPECT_EQ(direct.texts(),
              (Texts{"started:reading", "progressed:40/100", "progressed:row 40", "canceled:stopped", "finished:done"}));
    // Nothing arrives before the GUI event loop runs.
    EXPECT_EQ(received.size(), 0u);
    ASSERT_TRUE(runEventsUntil([&] { return received.size() == 5; }));
    EXPECT_EQ(received.texts(),
              (Texts{"started:", "progressed:40/100", "progressed:row 40", "canceled:", "finished:"}));
}

TEST_F(RelayAcrossThreads, EightBitTextArrivesUnchanged)
{
    // These bytes are not valid UTF-8, so a conversion through UTF-8 on the way would change them.
    const std::string text = "Caf\xe9 \xb5m \xff";
    reportInThread([&] { worker.notifyProgressed(text); });
    ASSERT_TRUE(runEventsUntil([&] { return received.size() == 1; }));
    EXPECT_EQ(received.texts(), (Texts{"progressed:" + text}));
}

TEST_F(RelayAcrossThreads, ChainDeliversToTheLastAfterTheMiddle)
{
    SVXProgressProxy last;
    ProgressRecorder atLast;
    last.ProgressSubject::addMonitor(atLast);
    gui.addMonitor(last);
    reportInThread([this] {
        worker.notifyStarted("a");
        worker.notifyProgressed(1, 2);
        worker.notifyProgressed("b");
        worker.notifyFinished("c");
    });
    // A report passes gui before it can reach last, so four entries here mean that the middle has
    // its four too.
    ASSERT_TRUE(runEventsUntil([&] { return atLast.size() == 4; }));
    EXPECT_EQ(atLast.texts(), received.texts());
    EXPECT_EQ(atLast.texts(), (Texts{"started:", "progressed:1/2", "progressed:b", "finished:"}));
    const auto middle = received.entries();
    const auto end = atLast.entries();
    // The order is asked of each report on its own; how the first report at last compares with the
    // second at gui is left open.
    for (std::size_t i = 0; i < end.size(); ++i) EXPECT_LT(middle[i].sequence, end[i].sequence);
}

TEST_F(RelayAcrossThreads, NothingReachesARemovedMonitor)
{
    worker.removeMonitor(gui);
    reportInThread([this] {
        worker.notifyStarted("a");
        worker.notifyProgressed(1, 2);
        worker.notifyProgressed("b");
        worker.notifyCanceled("c");
        worker.notifyFinished("d");
    });
    // Gives a queued report the chance to arrive; without this, an empty recorder would prove
    // nothing.
    runEvents();
    EXPECT_EQ(received.size(), 0u);
    EXPECT_EQ(direct.size(), 5u);
}

TEST(SVXProgressProxy, SlotsWithoutTextRelayEmptyTexts)
{
    SVXProgressProxy relay;
    ProgressRecorder recorder;
    relay.ProgressSubject::addMonitor(recorder);
    // Invoked by name and without arguments; the call returns false if no such method exists. The
    // relay lives in this thread, so the call is made at once and needs no event loop.
    ASSERT_TRUE(QMetaObject::invokeMethod(&relay, "notifyStarted"));
    ASSERT_TRUE(QMetaObject::invokeMethod(&relay, "notifyProgressed"));
    ASSERT_TRUE(QMetaObject::invokeMethod(&relay, "notifyCanceled"));
    ASSERT_TRUE(QMetaObject::invokeMethod(&relay, "notifyFinished"));
    EXPECT_EQ(recorder.texts(), (Texts{"started:", "progressed:", "canceled:", "finished:"}));
}

// A relay monitoring a subject directly relays it and cancels it; across a queued
// link only the receiving relay's flag is raised.
TEST(SVXProgressProxy, CancelReachesTheReportingSubjectOnlyThroughADirectCall)
{
    struct Canceller : ProgressMonitor {
        SVXProgressProxy* relay = nullptr;
        // Cancels in the middle of a report, while the subject's notification is still on the call
        // stack.
        void subjectProgressed(unsigned int, unsigned int) override { relay->cancel(); }
    };
    ProgressSubject subject;
    SVXProgressProxy relay;
    Canceller canceller;
    canceller.relay = &relay;
    subject.addMonitor(relay);
    relay.ProgressSubject::addMonitor(canceller);
    subject.notifyProgressed(1, 3);
    EXPECT_TRUE(subject.isCanceled());
    EXPECT_TRUE(relay.isCanceled());

    SVXProgressProxy worker;
    SVXProgressProxy gui;
    worker.addMonitor(gui);
    gui.cancel();
    EXPECT_TRUE(gui.isCanceled());
    EXPECT_FALSE(worker.isCanceled());
}

} // namespace

}  // namespace svxprogressproxy_test
