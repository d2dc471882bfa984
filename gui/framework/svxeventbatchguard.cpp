/*
 * Ties the global event batch to a scope, with open_ making a second close do nothing.
 */
#include "gui/framework/svxeventbatchguard.h"

#include <exception>

#include "foundation/exception.h"
#include "gui/framework/svxeventclient.h"

SVXEventBatchGuard::SVXEventBatchGuard() : open_(false)
{
    SVXEventClient::enableEventBatch(true);
    open_ = true;
}

SVXEventBatchGuard::~SVXEventBatchGuard()
{
    if (!open_) return;
    try {
        close();
    } catch (const Exception&) {
    } catch (const std::exception&) {
    }
}

void SVXEventBatchGuard::close()
{
    if (!open_) return;
    // Cleared first, so that the destructor does not end the batch again after a handler throws.
    open_ = false;
    SVXEventClient::enableEventBatch(false);
}
