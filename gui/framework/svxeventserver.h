#ifndef GUI_FRAMEWORK_SVXEVENTSERVER_H
#define GUI_FRAMEWORK_SVXEVENTSERVER_H

#include <cstddef>
#include <vector>

class SVXAction;
class SVXEvent;
class SVXEventClient;

// The synchronous bus: every delivery calls each attached client in attachment order
// before it returns, over the live list. Clients attached during a delivery receive
// it too; a client detached during one is not called after its detachment, and the
// others keep their turn, in every delivery in progress. Nested deliveries run to
// completion first.
class SVXEventServer
{
public:
    SVXEventServer() = delete;

    // Appends the client unless it is attached already.
    static void attach(SVXEventClient& client);
    // Removes every occurrence of the client; nothing when it is not attached.
    static void detach(SVXEventClient& client);

    static void notifyEvent(SVXEvent& event);
    static void notifyAction(SVXAction& action);
    static void atEventBatchEnd();

private:
    // A delivery in progress: its position in the list, and the delivery it runs in.
    struct Walk {
        std::ptrdiff_t position;
        Walk* outer;
    };

    // Built on first use, so that it exists before the first client of static
    // initialisation attaches, and outlives every client destroyed at exit.
    static std::vector<SVXEventClient*>& _clients();
    template <class Call>
    static void deliver(Call call);

    static Walk* walks_;
};

#endif
