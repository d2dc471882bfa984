#ifndef TESTS_GUI_RUNEND_H
#define TESTS_GUI_RUNEND_H

#include <vector>

// The end of a graphical test run. The leak check of a sanitized run stops every
// thread of the process, and a thread that ends meanwhile can crash it. On the way out
// Qt ends the message bus's thread in a static destructor, right before the check at
// exit, and a waited-for QThread still runs its last steps after wait() returns (its
// system thread is detached). The run therefore makes the check before the exit,
// once every other thread sleeps.
namespace runend {

// The scheduler states of the process's other threads as /proc shows them ('S'
// sleeping, 'R' running, ...), '?' for one whose state could not be read; a thread
// gone while the list is read is left out.
std::vector<char> otherThreadStates();

// Whether every other thread sleeps.
bool otherThreadsAsleep();

// Polls until every other thread sleeps, at most the given number of times a
// millisecond apart; whether they did.
bool waitUntilOtherThreadsSleep(int polls);

// In a sanitized build: waits for the other threads to sleep and checks for leaks
// now, which makes the check at exit none. Elsewhere nothing.
void checkLeaks();

} // namespace runend

#endif
