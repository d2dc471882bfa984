#include "gui/framework/svxitemaction.h"

#include "stack/modelitem.h"

SVXItemAction::~SVXItemAction() = default;

void SVXItemAction::selectInsertedVertex(int index) const
{
    if (item_->isConnected())
        item_->selection.set(true);
    else
        item_->selection.set(true, index, false);
}
