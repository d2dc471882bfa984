#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include <QtCore/QThreadPool>

#include "tests/gui/runend.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace runend_test {

// The raster paint engine's pooled threads stay parked to the end of the run: none
// ends on its idle timeout while the leak check stops every thread.
TEST(RunEnd, PooledThreadsNeverExpire)
{
    EXPECT_LT(QThreadPool::globalInstance()->expiryTimeout(), 0);
}

// A thread that spins is running; once it waits on a condition it sleeps, and once it
// has ended and been joined it is no longer listed.
TEST(RunEnd, ASpinningThreadIsAwakeAWaitingOneAsleep)
{
    ASSERT_TRUE(runend::waitUntilOtherThreadsSleep(10000));
    const std::size_t before = runend::otherThreadStates().size();

    std::atomic<bool> spin{true};
    std::atomic<bool> spinning{false};
    std::atomic<bool> parked{false};
    bool done = false;
    std::mutex mutex;
    std::condition_variable wake;
    std::thread worker([&] {
        spinning = true;
        while (spin.load()) {
        }
        std::unique_lock<std::mutex> lock(mutex);
        parked = true;
        wake.wait(lock, [&] { return done; });
    });
    // Past its start, which can block for a moment.
    while (!spinning.load()) std::this_thread::yield();

    const std::vector<char> states = runend::otherThreadStates();
    EXPECT_EQ(states.size(), before + 1);
    EXPECT_NE(std::find(states.begin(), states.end(), 'R'), states.end());
    EXPECT_FALSE(runend::otherThreadsAsleep());
    EXPECT_FALSE(runend::waitUntilOtherThreadsSleep(3));

    spin = false;
    while (!parked.load()) std::this_thread::yield();
    EXPECT_TRUE(runend::waitUntilOtherThreadsSleep(10000));
    EXPECT_EQ(runend::otherThreadStates().size(), before + 1);

    {
        std::lock_guard<std::mutex> lock(mutex);
        done = true;
    }
    wake.notify_one();
    worker.join();
    EXPECT_TRUE(runend::waitUntilOtherThreadsSleep(10000));
    EXPECT_EQ(runend::otherThreadStates().size(), before);
}

// The calling thread is never among the others, awake as it is while it reads.
TEST(RunEnd, TheCallingThreadIsLeftOut)
{
    ASSERT_TRUE(runend::waitUntilOtherThreadsSleep(10000));
    const std::vector<char> fromHere = runend::otherThreadStates();
    std::vector<char> fromWorker;
    std::thread worker([&] { fromWorker = runend::otherThreadStates(); });
    worker.join();
    // The worker sees this thread, blocked in join, besides the others.
    EXPECT_EQ(fromWorker.size(), fromHere.size() + 1);
    EXPECT_EQ(std::count(fromWorker.begin(), fromWorker.end(), '?'), 0);
}

} // namespace runend_test
