/*
 * Drives the event server through a fixture of three recording clients that share one log, then
 * compares the log with the expected calls. Each delivery walks the attached clients in order, and
 * a client's hook can attach, detach, send again or throw in the middle of that walk. The entry is
 * logged before the hook runs, so a client whose hook throws or detaches it still appears. The
 * event batch flag is static, so the tests that open a batch also close it.
 */
#include <climits>
#include <memory>
#include <typeinfo>

#include <gtest/gtest.h>

#include "foundation/exception.h"
#include "gui/framework/svxeventserver.h"
#include "stack/stackslice.h"
#include "tests/common/errors.h"
#include "tests/gui/framework/recordingclient.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace svxeventserver_test {

using Calls = std::vector<std::string>;

namespace {

// An event of any kind number, of the class of none.
class NumberedEvent : public SVXEvent
{
public:
    // The number is passed on unchecked, so a test can send kinds for which no event class exists.
    explicit NumberedEvent(int kind) : kind_(kind) {}
    int type() const override { return kind_; }

private:
    int kind_;
};

// Claims the preferences kind from a class of the stack kinds' family.
class MislabelledEvent : public SVXPreferencesEvent
{
public:
    // The number, not the class, picks the handler; the cast to that kind's class then fails with
    // std::bad_cast.
    int type() const override { return 0; }
};

// Belongs to no slice, so notifyAction() has no handler to call for it.
class PlainAction : public SVXAction
{
};

// Takes over the base constructors, so it is built from the very slice that getSlice() must give
// back.
class SliceStep : public SVXSliceAction
{
public:
    using SVXSliceAction::SVXSliceAction;
};

// The clients attach themselves when constructed, so the member order A, B, C is also the delivery
// order. The log comes first because the clients hold a reference to it and must be destroyed
// before it. GoogleTest builds a new fixture for each test, which gives each one an empty log and
// clients without hooks.
class EventBusTest : public testing::Test
{
protected:
    std::vector<Delivery> log;
    RecordingClient a{"A", log};
    RecordingClient b{"B", log};
    RecordingClient c{"C", log};

    // Static, so that a lambda without captures can call it; the event goes out through the server
    // itself and so carries no sender.
    static void sendPreferences()
    {
        SVXPreferencesEvent event;
        SVXEventServer::notifyEvent(event);
    }
};

} // namespace

TEST_F(EventBusTest, DeliversInAttachmentOrderOncePerClient)
{
    // Both are attached already: attaching again gives no second turn and does not move B ahead of
    // A.
    SVXEventServer::attach(b);
    SVXEventServer::attach(a);
    RecordingClient stranger("S", log);
    SVXEventServer::detach(stranger);
    // The stranger is no longer attached here, and detaching it again must do nothing.
    SVXEventServer::detach(stranger);
    sendPreferences();
    EXPECT_EQ(calls(log), (Calls{"A:preferencesEvent", "B:preferencesEvent", "C:preferencesEvent"}));
}

TEST_F(EventBusTest, ClientAttachedDuringDeliveryReceivesItLast)
{
    std::unique_ptr<RecordingClient> d;
    b.hook = [&](const std::string&) {
        // The hook runs again on any later event, so D is made only once. Its constructor attaches
        // it behind C while the walk stands at B, so the walk has to notice that the list grew.
        if (!d) d = std::make_unique<RecordingClient>("D", log);
    };
    sendPreferences();
    EXPECT_EQ(calls(log),
              (Calls{"A:preferencesEvent", "B:preferencesEvent", "C:preferencesEvent", "D:preferencesEvent"}));
}

TEST_F(EventBusTest, SelfDetachKeepsTheTurnOfTheNextClient)
{
    // Counting from 0, B stands at 1 and C moves from 2 to 1 when B goes. A walk that simply went
    // on to 2 would pass over C.
    b.hook = [&](const std::string&) { SVXEventServer::detach(b); };
    sendPreferences();
    EXPECT_EQ(calls(log), (Calls{"A:preferencesEvent", "B:preferencesEvent", "C:preferencesEvent"}));
    log.clear();
    sendPreferences();
    EXPECT_EQ(calls(log), (Calls{"A:preferencesEvent", "C:preferencesEvent"}));
}

TEST_F(EventBusTest, ClientDetachedOrDestroyedAheadIsNotCalled)
{
    b.hook = [&](const std::string&) { SVXEventServer::detach(c); };
    sendPreferences();
    EXPECT_EQ(calls(log), (Calls{"A:preferencesEvent", "B:preferencesEvent"}));

    log.clear();
    auto d = std::make_unique<RecordingClient>("D", log);
    // Destroying D has to detach it, or the walk would call a dead object. C is still detached
    // from the first half, so nobody is left after B.
    b.hook = [&](const std::string&) { d.reset(); };
    sendPreferences();
    EXPECT_EQ(calls(log), (Calls{"A:preferencesEvent", "B:preferencesEvent"}));
}

TEST_F(EventBusTest, DetachingAClientBehindTheWalkKeepsEveryTurn)
{
    // C detaches A, which was called already: nobody is passed over or called twice.
    auto d = std::make_unique<RecordingClient>("D", log);
    // The walk stands at 2 when A leaves position 0, and D moves from 3 to 2. Stepping back to 1
    // makes D the next turn.
    c.hook = [&](const std::string&) { SVXEventServer::detach(a); };
    sendPreferences();
    EXPECT_EQ(calls(log),
              (Calls{"A:preferencesEvent", "B:preferencesEvent", "C:preferencesEvent", "D:preferencesEvent"}));
}

TEST_F(EventBusTest, NestedDeliveryRunsToCompletionFirst)
{
    StackSlice slice;
    a.hook = [&](const std::string& handler) {
        // The hook also runs for the inner event; without this check it would send another one
        // each time and never end.
        if (handler != "preferencesEvent") return;
        SVXSliceNameEvent inner(slice);
        SVXEventServer::notifyEvent(inner);
    };
    sendPreferences();
    EXPECT_EQ(calls(log), (Calls{"A:preferencesEvent", "A:sliceNameEvent", "B:sliceNameEvent", "C:sliceNameEvent",
                                 "B:preferencesEvent", "C:preferencesEvent"}));
}

TEST_F(EventBusTest, DetachInsideANestedDeliveryStepsBackEveryWalk)
{
    // A's handler sends a second event, during which B detaches A: both walks stand
    // at or past A, so both move back, and B still receives the first event.
    StackSlice slice;
    a.hook = [&](const std::string& handler) {
        if (handler != "preferencesEvent") return;
        SVXSliceNameEvent inner(slice);
        SVXEventServer::notifyEvent(inner);
    };
    b.hook = [&](const std::string& handler) {
        // The outer walk stands at 0 and the inner one at 1. With A gone the list is B, C, so the
        // walks step back to -1 and 0: the inner one goes on with C at 1, the outer one with B at
        // 0.
        if (handler == "sliceNameEvent") SVXEventServer::detach(a);
    };
    sendPreferences();
    EXPECT_EQ(calls(log), (Calls{"A:preferencesEvent", "A:sliceNameEvent", "B:sliceNameEvent", "C:sliceNameEvent",
                                 "B:preferencesEvent", "C:preferencesEvent"}));
}

TEST_F(EventBusTest, ClientDetachedInsideANestedDeliveryMissesTheOuterOne)
{
    StackSlice slice;
    a.hook = [&](const std::string& handler) {
        if (handler != "preferencesEvent") return;
        SVXSliceNameEvent inner(slice);
        SVXEventServer::notifyEvent(inner);
    };
    c.hook = [&](const std::string& handler) {
        // C has had the inner event by now, but the outer walk still stands at A and must find
        // only B ahead of it.
        if (handler == "sliceNameEvent") SVXEventServer::detach(c);
    };
    sendPreferences();
    EXPECT_EQ(calls(log), (Calls{"A:preferencesEvent", "A:sliceNameEvent", "B:sliceNameEvent", "C:sliceNameEvent",
                                 "B:preferencesEvent"}));
}

TEST_F(EventBusTest, SenderIsTheSendingClientOrNone)
{
    SVXPreferencesEvent viaClient;
    // The member function enters the client as the sender; B also receives its own event, and the
    // event still names B after the delivery.
    b.notifyEvent(viaClient);
    // The size is asserted first because the loop below would pass on an empty log.
    ASSERT_EQ(log.size(), 3u);
    for (const Delivery& d : log) EXPECT_EQ(d.sender, &b) << d.client;
    EXPECT_EQ(viaClient.getSender(), &b);

    log.clear();
    sendPreferences();
    ASSERT_EQ(log.size(), 3u);
    for (const Delivery& d : log) EXPECT_EQ(d.sender, nullptr) << d.client;
}

TEST_F(EventBusTest, KindsOutOfRangeReachNoHandler)
{
    // The negative kinds would slip through a check of the upper bound alone, and the extreme
    // values would show up arithmetic that overflows before the check.
    for (int kind : {26, 27, 1000, INT_MAX, -1, INT_MIN}) {
        NumberedEvent event(kind);
        SVXEventServer::notifyEvent(event);
        EXPECT_TRUE(log.empty()) << kind;
    }
}

TEST_F(EventBusTest, EventOfTheWrongClassIsABadCastThatEndsTheDelivery)
{
    MislabelledEvent event;
    // The cast fails before the first handler is entered, hence the empty log.
    EXPECT_THROW(SVXEventServer::notifyEvent(event), std::bad_cast);
    EXPECT_TRUE(log.empty());
    // The aborted walk is gone: detaching and delivering work as before.
    SVXEventServer::detach(a);
    sendPreferences();
    EXPECT_EQ(calls(log), (Calls{"B:preferencesEvent", "C:preferencesEvent"}));
}

TEST_F(EventBusTest, ErrorInAHandlerReachesTheSenderAndEndsTheDelivery)
{
    // B is logged before its hook throws; the error then leaves notifyEvent(), so C gets no turn.
    b.hook = [](const std::string&) { raise<ValueError>("handler", "refused"); };
    expectError<ValueError>([] { sendPreferences(); }, "handler", "refused");
    EXPECT_EQ(calls(log), (Calls{"A:preferencesEvent", "B:preferencesEvent"}));
    b.hook = nullptr;
    log.clear();
    // Detaching adjusts the walks in progress, so this also shows that the walk ended by the error
    // is no longer among them.
    SVXEventServer::detach(a);
    sendPreferences();
    EXPECT_EQ(calls(log), (Calls{"B:preferencesEvent", "C:preferencesEvent"}));
}

TEST_F(EventBusTest, SliceActionsReachTheSliceActionHandlerOnly)
{
    StackSlice slice;
    SliceStep sliceAction(slice);
    a.notifyAction(sliceAction);
    EXPECT_EQ(calls(log), (Calls{"A:processSliceAction", "B:processSliceAction", "C:processSliceAction"}));
    // The handler gets the sent object itself, not a copy.
    EXPECT_EQ(log[0].subject, &sliceAction);
    EXPECT_EQ(&sliceAction.getSlice(), &slice);

    log.clear();
    PlainAction plain;
    SVXEventServer::notifyAction(plain);
    EXPECT_TRUE(log.empty());
}

TEST_F(EventBusTest, BatchHoldsNothingBackAndEndsOncePerClient)
{
    // The flag outlives a single test, so a batch left open elsewhere would spoil the counts
    // below.
    ASSERT_FALSE(SVXEventClient::eventBatchEnabled());
    SVXEventClient::enableEventBatch(true);
    sendPreferences();
    ASSERT_EQ(log.size(), 3u);
    // Events arrive at once while the batch is open; they are not queued until its end.
    for (const Delivery& d : log) EXPECT_TRUE(d.batchOpen);

    log.clear();
    SVXEventClient::enableEventBatch(false);
    EXPECT_EQ(calls(log), (Calls{"A:atEventBatchEnd", "B:atEventBatchEnd", "C:atEventBatchEnd"}));
    // The flag is cleared before the clients are told, so a handler of the batch end already sees
    // the batch closed.
    for (const Delivery& d : log) EXPECT_FALSE(d.batchOpen);
    EXPECT_FALSE(SVXEventClient::eventBatchEnabled());
}

TEST_F(EventBusTest, BatchMisuseKeepsTheFlagAndSendsNothing)
{
    const std::string where = "void SVXEventClient::enableEventBatch(const bool)";
    expectError<UsageError>([] { SVXEventClient::enableEventBatch(false); }, where,
                            "There is no event sequence to end");
    EXPECT_FALSE(SVXEventClient::eventBatchEnabled());

    SVXEventClient::enableEventBatch(true);
    // Batches do not nest: a second opening is an error, and the first batch stays open.
    expectError<UsageError>([] { SVXEventClient::enableEventBatch(true); }, where,
                            "An event sequence is already open");
    EXPECT_TRUE(SVXEventClient::eventBatchEnabled());
    EXPECT_TRUE(log.empty());
    // Closes the static flag for the tests that follow; the three entries are the first of this
    // test, so the two refused calls sent nothing.
    SVXEventClient::enableEventBatch(false);
    EXPECT_EQ(log.size(), 3u);
}

}  // namespace svxeventserver_test
