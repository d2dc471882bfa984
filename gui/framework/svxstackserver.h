#ifndef GUI_FRAMEWORK_SVXSTACKSERVER_H
#define GUI_FRAMEWORK_SVXSTACKSERVER_H

#include <vector>

#include "gui/framework/svxeventclient.h"

class SVXStack;

// The open stacks, in opening order, owned; one instance shared by every window.
// A client of the bus only so that its events carry it as sender.
class SVXStackServer : public SVXEventClient
{
public:
    SVXStackServer();
    // Deletes the stacks still open, last opened first, without events.
    ~SVXStackServer() override;

    static SVXStackServer stackServer;

    // Takes ownership, counts the stack, then sends the open event.
    void addStack(SVXStack& stack);
    // Sends the close event while the stack is whole and listed, then unlists and
    // deletes it. UsageError, and nothing sent, for a stack that is not listed.
    void removeStack(SVXStack& stack);

    int getNumStacks() const { return static_cast<int>(stacks_.size()); }
    // UsageError for an index out of range.
    SVXStack* getStack(int index);
    const SVXStack* getStack(int index) const;
    // Cyclic: the first after the last, the last before the first. UsageError for
    // a stack that is not listed.
    SVXStack* getNextStack(const SVXStack& stack);
    const SVXStack* getNextStack(const SVXStack& stack) const;
    SVXStack* getPreviousStack(const SVXStack& stack);
    const SVXStack* getPreviousStack(const SVXStack& stack) const;

    // Stacks added since start-up; never decreases.
    static int getSessionNumStacks() { return __sessionNumStacks; }

private:
    std::size_t position(const SVXStack& stack, const char* where) const;

    std::vector<SVXStack*> stacks_;
    static int __sessionNumStacks;
};

#endif
