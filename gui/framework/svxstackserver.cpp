/*
 * Keeps the list of open stacks and announces each opening and closing as an event. A stack is
 * listed before its open event and still listed during its close event, so listeners can look it
 * up both times. Removal and the neighbour functions rely on one search that raises an error for a
 * stack that is not listed.
 */
#include "gui/framework/svxstackserver.h"

#include <algorithm>

#include "foundation/exception.h"
#include "foundation/system.h"
#include "gui/framework/svxeventserver.h"
#include "gui/framework/svxstack.h"
#include "gui/framework/svxstackevent.h"

int SVXStackServer::__sessionNumStacks = 0;

SVXStackServer SVXStackServer::stackServer;

SVXStackServer::SVXStackServer() = default;

SVXStackServer::~SVXStackServer()
{
    SVXEventServer::detach(*this);
    while (!stacks_.empty()) {
        // Unlisted before it is deleted, so code run by the stack's destructor does not find a
        // dying entry in the list.
        SVXStack* stack = stacks_.back();
        stacks_.pop_back();
        delete stack;
    }
}

// Compares addresses, not contents. The where text names the public function in the error, since
// this helper is shared.
std::size_t SVXStackServer::position(const SVXStack& stack, const char* where) const
{
    const auto it = std::find(stacks_.begin(), stacks_.end(), &stack);
    if (it == stacks_.end()) raise<UsageError>(where, "The stack is not open");
    return static_cast<std::size_t>(it - stacks_.begin());
}

void SVXStackServer::addStack(SVXStack& stack)
{
    stacks_.push_back(&stack);
    ++__sessionNumStacks;
    SVXStackOpenEvent event(stack);
    notifyEvent(event);
}

void SVXStackServer::removeStack(SVXStack& stack)
{
    // Called for its check alone; the index would be stale once listeners have run.
    position(stack, "void SVXStackServer::removeStack(SVXStack&)");
    SVXStackCloseEvent event(stack);
    notifyEvent(event);
    // A listener may have changed the list during the delivery.
    const auto it = std::find(stacks_.begin(), stacks_.end(), &stack);
    // If a listener already removed this stack, it has been deleted, and going on would delete it
    // twice.
    if (it == stacks_.end()) return;
    stacks_.erase(it);
    delete &stack;
    // What the stack held goes back to the system, not only to the heap.
    System::releaseFreeMemory();
}

SVXStack* SVXStackServer::getStack(int index)
{
    return const_cast<SVXStack*>(static_cast<const SVXStackServer*>(this)->getStack(index));
}

const SVXStack* SVXStackServer::getStack(int index) const
{
    if (index < 0 || index >= getNumStacks())
        raise<UsageError>("SVXStack* SVXStackServer::getStack(int)", "Invalid stack index");
    return stacks_[static_cast<std::size_t>(index)];
}

SVXStack* SVXStackServer::getNextStack(const SVXStack& stack)
{
    return const_cast<SVXStack*>(static_cast<const SVXStackServer*>(this)->getNextStack(stack));
}

const SVXStack* SVXStackServer::getNextStack(const SVXStack& stack) const
{
    const std::size_t i = position(stack, "SVXStack* SVXStackServer::getNextStack(const SVXStack&)");
    // With three stacks, index 2 gives (2 + 1) % 3 = 0. A single stack is its own neighbour.
    return stacks_[(i + 1) % stacks_.size()];
}

SVXStack* SVXStackServer::getPreviousStack(const SVXStack& stack)
{
    return const_cast<SVXStack*>(static_cast<const SVXStackServer*>(this)->getPreviousStack(stack));
}

const SVXStack* SVXStackServer::getPreviousStack(const SVXStack& stack) const
{
    const std::size_t i = position(stack, "SVXStack* SVXStackServer::getPreviousStack(const SVXStack&)");
    // The size is added first because the index is unsigned and 0 - 1 would wrap: with three
    // stacks, index 0 gives (0 + 3 - 1) % 3 = 2.
    return stacks_[(i + stacks_.size() - 1) % stacks_.size()];
}
