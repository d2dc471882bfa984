/*
 * Detaches an item on apply and attaches it again on revert, each followed by its event. The
 * destructor frees the item unless the action is reverted, when the item is back in its lists.
 */
#include "gui/framework/svxitemdeletionaction.h"

#include "gui/framework/svxmodelitemevent.h"
#include "stack/modelitem.h"

SVXItemDeletionAction::~SVXItemDeletionAction()
{
    if (!reverted()) delete &getItem();
}

void SVXItemDeletionAction::apply()
{
    SVXAction::apply();
    getItem().detach();
    broadcast<SVXModelItemDeleteEvent>();
}

void SVXItemDeletionAction::revert()
{
    SVXAction::revert();
    getItem().attach();
    broadcast<SVXModelItemCreateEvent>();
}

QString SVXItemDeletionAction::description(bool) const { return QStringLiteral("Item deletion"); }
