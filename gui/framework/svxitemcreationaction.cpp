/*
 * Attaches a new item on apply and detaches it on revert, then sends the matching event, so that
 * listeners see the changed lists. The destructor frees the item only in the reverted state.
 */
#include "gui/framework/svxitemcreationaction.h"

#include "gui/framework/svxmodelitemevent.h"
#include "stack/modelitem.h"

SVXItemCreationAction::~SVXItemCreationAction()
{
    if (reverted()) delete &getItem();
}

void SVXItemCreationAction::apply()
{
    SVXAction::apply();
    getItem().attach();
    broadcast<SVXModelItemCreateEvent>();
}

void SVXItemCreationAction::revert()
{
    SVXAction::revert();
    getItem().detach();
    broadcast<SVXModelItemDeleteEvent>();
}

QString SVXItemCreationAction::description(bool) const { return QStringLiteral("Item creation"); }
