#ifndef FOUNDATION_SHAREWORK_H
#define FOUNDATION_SHAREWORK_H

#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

// Runs body(i) for every i = 0 .. count - 1 on up to workers threads, the caller's
// among them, each taking the next i as it finishes one; the first error of any is
// raised after all have stopped.
template <class Body>
void shareWork(int count, unsigned int workers, Body&& body)
{
    std::atomic<int> next(0);
    std::exception_ptr failure;
    std::mutex guard;
    auto run = [&]() {
        try {
            for (int i = next++; i < count; i = next++) body(i);
        } catch (...) {
            const std::lock_guard<std::mutex> lock(guard);
            if (!failure) failure = std::current_exception();
            next = count;
        }
    };
    std::vector<std::thread> threads;
    for (unsigned int t = 1; t < workers; ++t) threads.emplace_back(run);
    run();
    for (std::thread& thread : threads) thread.join();
    if (failure) std::rethrow_exception(failure);
}

#endif
