#include "gui/framework/svxmodeldeletionaction.h"

#include "gui/framework/svxeventserver.h"
#include "gui/framework/svxmodelevent.h"
#include "stack/model.h"
#include "stack/stack.h"

SVXModelDeletionAction::~SVXModelDeletionAction()
{
    // A model still listed by the stack stays the stack's.
    if (!reverted() && getStack().findModel(&getModel()) < 0) delete &getModel();
}

void SVXModelDeletionAction::apply()
{
    SVXAction::apply();
    // Sent while the model is still in the stack, its items on their slices.
    SVXModelDeleteEvent event(getModel());
    SVXEventServer::notifyEvent(event);
    getStack().removeModel(&getModel());
}

void SVXModelDeletionAction::revert()
{
    SVXAction::revert();
    getStack().addModel(&getModel());
    SVXModelCreateEvent event(getModel());
    SVXEventServer::notifyEvent(event);
}
