/*
 * Checks the link between subjects and monitors from both ends. A subject keeps an ordered list of
 * monitors and calls the matching hook on each for a notification, and for the length of that hook
 * the monitor knows which subject is calling. The small monitor classes change the list, start a
 * nested notification or throw from inside a hook, to fix what happens to the walk and to the
 * current subject. Cancelling is separate from notifying: it sets a flag on the subject that stays
 * until reset.
 */
#include "foundation/progresssubject.h"

#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/progressmonitor.h"
#include "tests/foundation/progressrecorder.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace progresssubject_test {

namespace {

using Lines = std::vector<std::string>;

TEST(ProgressSubject, EveryNotificationReachesEveryMonitorInOrder)
{
    ProgressSubject subject;
    ProgressRecorder first, second;
    subject.addMonitor(first);
    subject.addMonitor(second);

    subject.notifyStarted("s");
    subject.notifyProgressed(3u, 10u);
    subject.notifyProgressed("m");
    subject.notifyWarning("w");
    subject.notifyError("e");
    subject.notifyCanceled("c");
    subject.notifyFinished("f");

    const Lines expected = {"started s", "progressed 3/10", "message m", "warning w",
                            "error e",   "canceled c",      "finished f"};
    EXPECT_EQ(first.lines, expected);
    EXPECT_EQ(second.lines, expected);
    for (ProgressSubject* sender : first.senders) EXPECT_EQ(sender, &subject);
}

TEST(ProgressSubject, CountsArePassedUnchecked)
{
    ProgressSubject subject;
    ProgressRecorder monitor;
    subject.addMonitor(monitor);
    subject.notifyProgressed(7u, 0u);
    // A done count above the total passes too, here with the largest 32-bit value. Monitors that
    // compute a ratio have to handle this and a total of 0 themselves.
    subject.notifyProgressed(4294967295u, 2u);
    EXPECT_EQ(monitor.lines, (Lines{"progressed 7/0", "progressed 4294967295/2"}));
}

TEST(ProgressSubject, MonitorRegisteredOnceAndRemovedCleanly)
{
    ProgressSubject subject;
    ProgressRecorder a, b, c, stranger;
    subject.addMonitor(a);
    subject.addMonitor(b);
    // Adding a monitor again neither duplicates it nor moves it, so the list has 3 entries and a
    // gets one line for one notification.
    subject.addMonitor(a);
    subject.addMonitor(c);
    // Removing a monitor that was not added is accepted and leaves the list as it was.
    subject.removeMonitor(stranger);

    std::ostringstream out;
    subject.print(out, "Task");
    EXPECT_EQ(out.str(), "Task\nMonitors: 3\n");

    subject.notifyStarted("x");
    EXPECT_EQ(a.lines.size(), 1u);

    // The monitor in the middle goes, and those before and after it keep receiving.
    subject.removeMonitor(b);
    subject.notifyFinished("y");
    EXPECT_EQ(a.lines, (Lines{"started x", "finished y"}));
    EXPECT_EQ(b.lines, (Lines{"started x"}));
    EXPECT_EQ(c.lines, (Lines{"started x", "finished y"}));
}

TEST(ProgressSubject, NoMonitorsAcceptsEverything)
{
    ProgressSubject subject;
    subject.notifyStarted("");
    subject.notifyProgressed(1u, 2u);
    subject.notifyProgressed("");
    subject.notifyWarning("");
    subject.notifyError("");
    subject.notifyCanceled("");
    subject.notifyFinished("");
    std::ostringstream out;
    // An empty title still takes its own line, which gives the leading line break.
    subject.print(out, "");
    EXPECT_EQ(out.str(), "\nMonitors: 0\n");
}

TEST(ProgressSubject, CancelFlag)
{
    ProgressSubject subject;
    ProgressRecorder monitor;
    subject.addMonitor(monitor);
    EXPECT_FALSE(subject.isCanceled());
    subject.cancel();
    EXPECT_TRUE(subject.isCanceled());
    // Asking a second time gives the same answer: reading the flag does not clear it.
    EXPECT_TRUE(subject.isCanceled());
    // cancel() only sets the flag. Monitors hear of a cancellation through notifyCanceled, which
    // is a separate call.
    EXPECT_TRUE(monitor.lines.empty());
    subject.reset();
    EXPECT_FALSE(subject.isCanceled());
}

TEST(ProgressSubject, CopyAndAssignmentCopyNothing)
{
    ProgressSubject source;
    ProgressRecorder a, b, c;
    source.addMonitor(a);
    source.addMonitor(b);
    source.addMonitor(c);
    source.cancel();

    // The source has monitors and a set flag, and the copy begins with neither. A monitor is thus
    // told only by subjects it was added to.
    ProgressSubject copy(source);
    EXPECT_FALSE(copy.isCanceled());
    copy.notifyStarted("copy");
    EXPECT_TRUE(a.lines.empty());

    ProgressSubject target;
    target.addMonitor(a);
    target.cancel();
    // The target does not keep its old state: assignment drops its monitor and clears its flag, as
    // if it were new.
    target = ProgressSubject();
    EXPECT_FALSE(target.isCanceled());
    target.notifyStarted("target");
    EXPECT_TRUE(a.lines.empty());

    ProgressSubject& self = source;
    // Self-assignment is the exception to that clearing: the flag and the monitors must survive
    // it.
    source = self;
    EXPECT_TRUE(source.isCanceled());
    source.notifyStarted("self");
    EXPECT_EQ(c.lines, (Lines{"started self"}));
}

// Hooks that change the monitor list while a notification walks it.
class Adder : public ProgressMonitor
{
public:
    Adder(ProgressSubject& subject, ProgressMonitor& extra) : subject_(subject), extra_(extra) {}
    void subjectStarted(const std::string&) override { subject_.addMonitor(extra_); }

private:
    ProgressSubject& subject_;
    ProgressMonitor& extra_;
};

// Records the start first and then leaves the list, so the test can see that it was notified once
// before going.
class SelfRemover : public ProgressRecorder
{
public:
    explicit SelfRemover(ProgressSubject& subject) : subject_(subject) {}
    void subjectStarted(const std::string& m) override
    {
        ProgressRecorder::subjectStarted(m);
        subject_.removeMonitor(*this);
    }

private:
    ProgressSubject& subject_;
};

TEST(ProgressSubject, MonitorAddedDuringWalkIsNotifiedInSameWalk)
{
    ProgressSubject subject;
    ProgressRecorder late;
    Adder adder(subject, late);
    subject.addMonitor(adder);
    // The new monitor is appended behind the one being notified, and the walk reaches it because
    // it looks at the live list and not at a copy taken at the start.
    subject.notifyStarted("now");
    EXPECT_EQ(late.lines, (Lines{"started now"}));
}

TEST(ProgressSubject, MonitorRemovingItselfMakesWalkSkipTheNext)
{
    ProgressSubject subject;
    SelfRemover remover(subject);
    ProgressRecorder next, last;
    subject.addMonitor(remover);
    subject.addMonitor(next);
    subject.addMonitor(last);
    // The remover leaves the first place and the others move up, so "next" now stands where the
    // walk has already been. The walk steps on to "last", and "next" misses this notification.
    subject.notifyStarted("a");
    EXPECT_EQ(remover.lines, (Lines{"started a"}));
    EXPECT_TRUE(next.lines.empty());
    EXPECT_EQ(last.lines, (Lines{"started a"}));
    // The list is stable now, so "next" is reached again. It holds this line alone, the first
    // start having passed it by.
    subject.notifyStarted("b");
    EXPECT_EQ(next.lines, (Lines{"started b"}));
}

// Stores what the monitor knows of its caller during the hook, so the test can compare it with the
// state before and after.
class SubjectWatcher : public ProgressMonitor
{
public:
    void subjectProgressed(unsigned int, unsigned int) override
    {
        inside = hasSubject();
        seen = currentSubject();
    }
    bool inside = false;
    ProgressSubject* seen = nullptr;
};

TEST(ProgressMonitor, KnowsItsSubjectOnlyDuringAHook)
{
    ProgressSubject subject;
    SubjectWatcher monitor;
    EXPECT_FALSE(monitor.hasSubject());
    EXPECT_EQ(monitor.currentSubject(), nullptr);
    subject.addMonitor(monitor);
    subject.notifyProgressed(1u, 2u);
    EXPECT_TRUE(monitor.inside);
    EXPECT_EQ(monitor.seen, &subject);
    EXPECT_FALSE(monitor.hasSubject());
    EXPECT_EQ(monitor.currentSubject(), nullptr);
}

TEST(ProgressMonitor, DefaultHooksDoNothing)
{
    ProgressSubject subject;
    ProgressMonitor monitor;
    subject.addMonitor(monitor);
    subject.notifyStarted("");
    // The base class can be used as it is: its hooks accept the calls and leave no subject behind.
    subject.notifyProgressed(1u, 1u);
    subject.notifyError("");
    EXPECT_FALSE(monitor.hasSubject());
}

// A hook that makes another subject notify the same monitor.
class Nesting : public ProgressMonitor
{
public:
    explicit Nesting(ProgressSubject& inner) : inner_(inner) {}
    void subjectStarted(const std::string&) override
    {
        // Sends the nested notification only if the caller is not the inner subject itself. This
        // monitor is registered with both, so its subjectFinished runs before this line returns.
        if (currentSubject() != &inner_) inner_.notifyFinished("");
        afterInner = currentSubject();
    }
    void subjectFinished(const std::string&) override { duringInner = currentSubject(); }
    ProgressSubject* duringInner = nullptr;
    ProgressSubject* afterInner = &inner_;

private:
    ProgressSubject& inner_;
};

TEST(ProgressMonitor, NestedHooksEndWithNoSubject)
{
    ProgressSubject outer, inner;
    Nesting monitor(inner);
    outer.addMonitor(monitor);
    inner.addMonitor(monitor);
    outer.notifyStarted("");
    EXPECT_EQ(monitor.duringInner, &inner);
    // The end of the nested hook clears the current subject and does not put the outer one back,
    // so a hook must fetch currentSubject() before it triggers another notification to itself.
    EXPECT_EQ(monitor.afterInner, nullptr);
    EXPECT_FALSE(monitor.hasSubject());
}

class Thrower : public ProgressMonitor
{
public:
    void subjectError(const std::string&) override { throw 1; }
};

TEST(ProgressMonitor, HookThatThrowsLeavesNoSubject)
{
    ProgressSubject subject;
    Thrower monitor;
    subject.addMonitor(monitor);
    // The exception passes through the subject to the caller, and the current subject is still
    // cleared on the way out.
    EXPECT_THROW(subject.notifyError("x"), int);
    EXPECT_FALSE(monitor.hasSubject());
}

} // namespace

}  // namespace progresssubject_test
