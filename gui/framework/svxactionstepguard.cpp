/*
 * Ties one open step of the history to a scope, with open_ making a second close do nothing.
 */
#include "gui/framework/svxactionstepguard.h"

#include <exception>

#include "foundation/exception.h"
#include "gui/framework/svxactionhistory.h"

SVXActionStepGuard::SVXActionStepGuard(SVXActionHistory& history) : history_(history), open_(false)
{
    history_.openStep();
    open_ = true;
}

SVXActionStepGuard::~SVXActionStepGuard()
{
    if (!open_) return;
    try {
        close();
    } catch (const Exception&) {
    } catch (const std::exception&) {
    }
}

void SVXActionStepGuard::close()
{
    if (!open_) return;
    // Cleared first, so that the destructor does not retry after closeStep() throws.
    open_ = false;
    history_.closeStep();
}
