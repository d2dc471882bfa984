#ifndef TESTS_COMMON_PEAKMEMORY_H
#define TESTS_COMMON_PEAKMEMORY_H

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// How far f raises the peak resident memory, in bytes, run in a child process
// (whose peak starts at the memory it shares with this one); errors of f are
// dropped. -1 when the child could not report.
template <class F>
long long peakMemoryGrowth(F f)
{
    int channel[2];
    if (::pipe(channel) != 0) return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        rusage before{};
        ::getrusage(RUSAGE_SELF, &before);
        try {
            f();
        } catch (...) {
        }
        rusage after{};
        ::getrusage(RUSAGE_SELF, &after);
        const long long growth = (after.ru_maxrss - before.ru_maxrss) * 1024LL;
        const ssize_t written = ::write(channel[1], &growth, sizeof growth);
        ::_exit(written == static_cast<ssize_t>(sizeof growth) ? 0 : 1);
    }
    ::close(channel[1]);
    long long growth = -1;
    if (::read(channel[0], &growth, sizeof growth) != static_cast<ssize_t>(sizeof growth)) growth = -1;
    ::close(channel[0]);
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return growth;
}

#endif
