/*
 * Checks how a chain joins several subjects into one task for its monitors. Members report to the
 * chain, which filters starts and finishes, converts counts to a share of 100 and sends the result
 * on under its own identity. Monitors are attached to the chain, and the tests then call the
 * notify methods of the members directly. A ProgressRecorder keeps the lines that come through,
 * and a CancelingMonitor tests the way back from monitor to member.
 */
#include "foundation/progresschain.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/progresssubject.h"
#include "tests/foundation/progressrecorder.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace progresschain_test {

namespace {

using Lines = std::vector<std::string>;

TEST(ProgressChain, StartOfFirstAndFinishOfLastOnly)
{
    ProgressSubject first, second;
    ProgressChain chain;
    chain.addSubject(first);
    chain.addSubject(second);
    ProgressRecorder monitor;
    chain.addMonitor(monitor);

    first.notifyStarted("1 starts");
    // The end of the first member and the start of the second fall inside the joined task, so
    // neither reaches the monitor.
    first.notifyFinished("1 ends");
    second.notifyStarted("2 starts");
    second.notifyFinished("2 ends");

    EXPECT_EQ(monitor.lines, (Lines{"started 1 starts", "finished 2 ends"}));
    // The monitor sees the chain as sender, not the member that reported.
    for (ProgressSubject* sender : monitor.senders) EXPECT_EQ(sender, &chain);
}

TEST(ProgressChain, SingleMemberPassesStartAndFinish)
{
    ProgressSubject only;
    ProgressChain chain;
    chain.addSubject(only);
    ProgressRecorder monitor;
    chain.addMonitor(monitor);
    only.notifyStarted("a");
    only.notifyFinished("b");
    EXPECT_EQ(monitor.lines, (Lines{"started a", "finished b"}));
}

TEST(ProgressChain, MessagesAndCancelsAlwaysPassWarningsAndErrorsNever)
{
    ProgressSubject first, second;
    ProgressChain chain;
    chain.addSubject(first);
    chain.addSubject(second);
    ProgressRecorder monitor;
    chain.addMonitor(monitor);

    // The second member reports although nothing has started: messages pass whatever the member's
    // position or state.
    second.notifyProgressed("half");
    first.notifyCanceled("stop");
    first.notifyWarning("w");
    second.notifyError("e");
    EXPECT_EQ(monitor.lines, (Lines{"message half", "canceled stop"}));
}

// One count reported by the member at index reporting, counted from 0, in a chain of the given
// size, and the percentage expected from it.
struct PercentCase
{
    int members;
    int reporting;
    unsigned int done;
    unsigned int total;
    unsigned int percent;
};

class ProgressChainPercent : public testing::TestWithParam<PercentCase>
{
};

// The result is the sum of two terms, each cut to a whole number: 100 * reporting / members and
// 100 * done / (members * total). For member 2 of 4 at 5 of 10 that is 50 + 500/40 = 50 + 12 = 62.
TEST_P(ProgressChainPercent, EqualShareTruncatedTerms)
{
    const PercentCase c = GetParam();
    // The vector gets its full size at once, so the members do not move after the chain has been
    // given references to them.
    std::vector<ProgressSubject> members(static_cast<std::size_t>(c.members));
    ProgressChain chain;
    for (ProgressSubject& m : members) chain.addSubject(m);
    ProgressRecorder monitor;
    chain.addMonitor(monitor);

    members[static_cast<std::size_t>(c.reporting)].notifyProgressed(c.done, c.total);
    ASSERT_EQ(monitor.lines.size(), 1u);
    EXPECT_EQ(monitor.lines[0], "progressed " + std::to_string(c.percent) + "/100");
}

std::string percentName(const testing::TestParamInfo<PercentCase>& info)
{
    const PercentCase& c = info.param;
    return "of" + std::to_string(c.members) + "_member" + std::to_string(c.reporting) + "_" + std::to_string(c.done) +
           "_of_" + std::to_string(c.total);
}

// Because both terms are cut, three members end at 99 and not at 100. In the wide cases 100 *
// 100000000 is already 10000000000, beyond the 32-bit limit of 4294967295.
INSTANTIATE_TEST_SUITE_P(
    Chain, ProgressChainPercent,
    testing::Values(
        // 33 + 5000/600
        PercentCase{3, 1, 50, 200, 41},
        // 66 + 33: both terms truncate
        PercentCase{3, 2, 200, 200, 99}, PercentCase{3, 0, 0, 200, 0},
        PercentCase{4, 0, 0, 10, 0}, PercentCase{4, 0, 10, 10, 25}, PercentCase{4, 3, 10, 10, 100},
        PercentCase{4, 2, 5, 10, 62}, PercentCase{1, 0, 1, 3, 33},
        // A total of 0 gives the member's start share.
        PercentCase{3, 2, 5, 0, 66}, PercentCase{4, 0, 0, 0, 0},
        // Counts whose 32-bit products would wrap.
        PercentCase{1, 0, 100000000u, 200000000u, 50}, PercentCase{2, 1, 4294967295u, 4294967295u, 100}),
    percentName);

TEST(ProgressChain, MemberAddedTwiceCountsTwiceAtItsFirstPosition)
{
    ProgressSubject a, b;
    ProgressChain chain;
    chain.addSubject(a);
    chain.addSubject(b);
    // The chain now has three places, a, b and a. Counts from a use its first place, so it starts
    // at 0 with a third of the range, yet its finish passes because it also holds the last place.
    chain.addSubject(a);
    ProgressRecorder monitor;
    chain.addMonitor(monitor);

    a.notifyProgressed(10u, 10u);  // 0 + 1000/30
    b.notifyProgressed(0u, 10u);   // 33
    a.notifyFinished("a");          // a is last too
    EXPECT_EQ(monitor.lines, (Lines{"progressed 33/100", "progressed 33/100", "finished a"}));
}

TEST(ProgressChain, RemoveSubjectShiftsLaterMembers)
{
    ProgressSubject a, b, c;
    ProgressChain chain;
    chain.addSubject(a);
    chain.addSubject(b);
    chain.addSubject(c);
    ProgressRecorder monitor;
    chain.addMonitor(monitor);

    chain.removeSubject(b);
    a.notifyProgressed(0u, 1u);
    b.notifyProgressed("ignored, no longer watched");
    // With b gone, c moves from the third of three places to the second of two, so its start share
    // is 50 and its finish ends the chain.
    c.notifyProgressed(0u, 1u);
    c.notifyFinished("end");
    EXPECT_EQ(monitor.lines, (Lines{"progressed 0/100", "progressed 50/100", "finished end"}));

    ProgressSubject stranger;
    // Removing a subject that is not a member changes nothing: c still covers 50 to 100.
    chain.removeSubject(stranger);
    c.notifyProgressed(1u, 1u);
    EXPECT_EQ(monitor.lines.back(), "progressed 100/100");
}

TEST(ProgressChain, ClearedChainPassesNothing)
{
    ProgressSubject a;
    ProgressChain chain;
    chain.addSubject(a);
    ProgressRecorder monitor;
    chain.addMonitor(monitor);
    chain.clear();
    a.notifyStarted("");
    a.notifyProgressed(1u, 2u);
    a.notifyProgressed("m");
    a.notifyCanceled("");
    a.notifyFinished("");
    EXPECT_TRUE(monitor.lines.empty());
    // The monitor was attached to the chain and not to this subject, so there is nothing here to
    // remove.
    a.removeMonitor(monitor);
}

TEST(ProgressChain, CancelReachesOnlyTheReportingMember)
{
    ProgressSubject a, b;
    ProgressChain chain;
    chain.addSubject(a);
    chain.addSubject(b);

    // Outside a notification the chain has no member to pass the request to, and it does not set
    // its own flag either.
    chain.cancel();
    EXPECT_FALSE(a.isCanceled());
    EXPECT_FALSE(b.isCanceled());
    EXPECT_FALSE(chain.isCanceled());

    CancelingMonitor canceler;
    chain.addMonitor(canceler);
    // The count goes from b through the chain to the canceler, which cancels its sender, the
    // chain. The chain hands that on to the member reporting at that moment, so b alone is
    // flagged.
    b.notifyProgressed(1u, 2u);
    EXPECT_FALSE(a.isCanceled());
    EXPECT_TRUE(b.isCanceled());
    EXPECT_FALSE(chain.isCanceled());
}

} // namespace

}  // namespace progresschain_test
