#include "gui/framework/svxeventserver.h"

#include <algorithm>

#include "gui/framework/svxeventclient.h"

SVXEventServer::Walk* SVXEventServer::walks_ = nullptr;

std::vector<SVXEventClient*>& SVXEventServer::_clients()
{
    static std::vector<SVXEventClient*> clients;
    return clients;
}

void SVXEventServer::attach(SVXEventClient& client)
{
    std::vector<SVXEventClient*>& clients = _clients();
    if (std::find(clients.begin(), clients.end(), &client) == clients.end()) clients.push_back(&client);
}

void SVXEventServer::detach(SVXEventClient& client)
{
    std::vector<SVXEventClient*>& clients = _clients();
    // From the back, so that the indexes still to be visited keep their meaning.
    for (std::size_t i = clients.size(); i-- > 0;) {
        if (clients[i] != &client) continue;
        clients.erase(clients.begin() + static_cast<std::ptrdiff_t>(i));
        // Every walk at or past the removed place steps back, so that the client
        // moved into it is not passed over.
        for (Walk* walk = walks_; walk; walk = walk->outer) {
            if (static_cast<std::ptrdiff_t>(i) <= walk->position) --walk->position;
        }
    }
}

template <class Call>
void SVXEventServer::deliver(Call call)
{
    std::vector<SVXEventClient*>& clients = _clients();
    // Registered for the detachments made meanwhile; unregistered also when a
    // handler's error ends the delivery.
    struct Registration {
        Walk walk;
        explicit Registration(Walk*& head) : walk{0, head} { head = &walk; }
        ~Registration() { walks_ = walk.outer; }
    } registration(walks_);
    Walk& walk = registration.walk;
    for (; walk.position < static_cast<std::ptrdiff_t>(clients.size()); ++walk.position) {
        call(*clients[static_cast<std::size_t>(walk.position)]);
    }
}

void SVXEventServer::notifyEvent(SVXEvent& event)
{
    deliver([&event](SVXEventClient& client) { client.processEvent(event); });
}

void SVXEventServer::notifyAction(SVXAction& action)
{
    deliver([&action](SVXEventClient& client) { client.processAction(action); });
}

void SVXEventServer::atEventBatchEnd()
{
    deliver([](SVXEventClient& client) { client.atEventBatchEnd(); });
}
