/*
 * Checks a proxy that is a monitor towards tasks and a subject towards its own monitors. What a
 * task reports passes through with text and counts unchanged, under the proxy's name, apart from
 * warnings and errors, which stop there. A cancel request travels the other way, but it finds a
 * task only while a notification is being relayed. Copies made inside and outside such a relay
 * show which part of this state is copied.
 */
#include "foundation/progressproxy.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/progresssubject.h"
#include "tests/foundation/progressrecorder.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace progressproxy_test {

namespace {

using Lines = std::vector<std::string>;

TEST(ProgressProxy, RelaysUnchangedAsItselfExceptWarningsAndErrors)
{
    ProgressSubject task, other;
    ProgressProxy proxy;
    task.addMonitor(proxy);
    other.addMonitor(proxy);
    ProgressRecorder monitor;
    proxy.addMonitor(monitor);

    task.notifyStarted("go");
    // A total of 0 is relayed as it stands, since the proxy does no arithmetic on counts.
    task.notifyProgressed(3u, 0u);
    other.notifyProgressed("text");
    task.notifyWarning("w");
    task.notifyError("e");
    other.notifyCanceled("c");
    task.notifyFinished("done");

    EXPECT_EQ(monitor.lines,
              (Lines{"started go", "progressed 3/0", "message text", "canceled c", "finished done"}));
    for (ProgressSubject* sender : monitor.senders) EXPECT_EQ(sender, &proxy);
}

TEST(ProgressProxy, CancelOutsideNotificationSetsOnlyOwnFlag)
{
    ProgressSubject task;
    ProgressProxy proxy;
    task.addMonitor(proxy);
    // No task is reporting, so the request stays with the proxy.
    proxy.cancel();
    EXPECT_TRUE(proxy.isCanceled());
    EXPECT_FALSE(task.isCanceled());
}

TEST(ProgressProxy, CancelDuringNotificationReachesReportingTask)
{
    ProgressSubject task, idle;
    ProgressProxy proxy;
    task.addMonitor(proxy);
    idle.addMonitor(proxy);
    CancelingMonitor canceler;
    proxy.addMonitor(canceler);

    // The canceler cancels the proxy during this call, and the proxy passes it to the task it is
    // relaying for. The idle task uses the same proxy but is not reporting, so it stays unflagged.
    task.notifyProgressed(1u, 4u);
    EXPECT_TRUE(task.isCanceled());
    EXPECT_TRUE(proxy.isCanceled());
    EXPECT_FALSE(idle.isCanceled());
}

TEST(ProgressProxy, CopyKeepsCurrentSubjectButNoMonitorsOrFlag)
{
    ProgressProxy source;
    ProgressRecorder monitor;
    source.addMonitor(monitor);
    source.cancel();

    ProgressProxy copy(source);
    EXPECT_FALSE(copy.isCanceled());
    EXPECT_FALSE(copy.hasSubject());
    // The recorder still watches the source, so its empty list shows that the copy did not take
    // over the monitor.
    copy.notifyStarted("");
    EXPECT_TRUE(monitor.lines.empty());

    ProgressProxy target;
    target.addMonitor(monitor);
    target.cancel();
    // Assigning from a fresh proxy also clears what the target had: its flag and its registered
    // monitor.
    target = ProgressProxy();
    EXPECT_FALSE(target.isCanceled());
    target.notifyStarted("");
    EXPECT_TRUE(monitor.lines.empty());
}

// Copies the proxy while a notification is being relayed.
class Copier : public ProgressMonitor
{
public:
    explicit Copier(ProgressProxy& proxy) : proxy_(proxy) {}
    void subjectStarted(const std::string&) override
    {
        // The hook runs inside the relay, so the proxy's current subject is the task at this
        // point. The copies die with the hook, and only the pointers are kept for the test.
        ProgressProxy copy(proxy_);
        copied = copy.currentSubject();
        ProgressProxy assigned;
        assigned = proxy_;
        assignedSubject = assigned.currentSubject();
    }
    // Both pointers start as null, so the test fails if the hook does not run.
    ProgressSubject* copied = nullptr;
    ProgressSubject* assignedSubject = nullptr;

private:
    ProgressProxy& proxy_;
};

TEST(ProgressProxy, CopyDuringRelayTakesTheCurrentSubject)
{
    ProgressSubject task;
    ProgressProxy proxy;
    task.addMonitor(proxy);
    Copier copier(proxy);
    proxy.addMonitor(copier);
    task.notifyStarted("");
    EXPECT_EQ(copier.copied, &task);
    EXPECT_EQ(copier.assignedSubject, &task);
}

} // namespace

}  // namespace progressproxy_test
