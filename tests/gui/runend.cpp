/*
 * Inspects the other threads of the process through /proc and holds the leak check back until they
 * are asleep. The check polls at millisecond intervals, each poll lists the task directory anew,
 * and each listed thread has its state read from its own stat file. Nothing is kept between polls,
 * so an answer holds only for the moment it was read.
 */
#include "tests/gui/runend.h"

#include <cstdio>
#include <string>

#include <dirent.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace runend {

namespace {

// The state field of /proc/self/task/<tid>/stat: the first one after the name's ')'.
char stateOf(const std::string& tid)
{
    const std::string path = "/proc/self/task/" + tid + "/stat";
    FILE* file = std::fopen(path.c_str(), "r");
    if (!file) return 0;
    char text[1024];
    const std::size_t n = std::fread(text, 1, sizeof text - 1, file);
    std::fclose(file);
    const std::string stat(text, n);
    // The thread name may itself hold ')' or spaces, so the search runs from the end. In "7 (ab) S
    // 1" the last ')' is at 5 and the state at 7.
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos || close + 2 >= stat.size()) return '?';
    return stat[close + 2];
}

} // namespace

std::vector<char> otherThreadStates()
{
    std::vector<char> states;
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks) return {'?'};
    const std::string self = std::to_string(gettid());
    while (const dirent* entry = readdir(tasks)) {
        const std::string tid = entry->d_name;
        if (tid == "." || tid == ".." || tid == self) continue;
        // A thread gone after the directory was read has no stat file left.
        if (const char state = stateOf(tid)) states.push_back(state);
    }
    closedir(tasks);
    return states;
}

bool otherThreadsAsleep()
{
    // A '?' counts as awake, so an unreadable task directory gives false.
    for (const char state : otherThreadStates())
        if (state != 'S' && state != 'D') return false;
    return true;
}

bool waitUntilOtherThreadsSleep(int polls)
{
    for (int i = 0; i < polls; ++i) {
        if (otherThreadsAsleep()) return true;
        usleep(1000);
    }
    // One more look after the last sleep; with polls at 0 it is the only one.
    return otherThreadsAsleep();
}

void checkLeaks()
{
#if defined(__SANITIZE_ADDRESS__)
    // 10000 polls take ten seconds or more. Running out of them is only reported: the leak check
    // below still runs.
    if (!waitUntilOtherThreadsSleep(10000)) {
        const std::vector<char> awake = otherThreadStates();
        const std::string states(awake.begin(), awake.end());
        std::fprintf(stderr, "Threads still awake at the leak check: %s\n", states.c_str());
    }
    __lsan_do_leak_check();
#endif
}

} // namespace runend
