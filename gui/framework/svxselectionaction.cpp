/*
 * Switches an item between its old and its new vertex selection. Apply and undo differ only in the
 * selection they pass to select(), which sets it, updates the box and tells listeners.
 */
#include "gui/framework/svxselectionaction.h"

#include "gui/framework/svxmodelitemevent.h"
#include "stack/modelitem.h"

SVXSelectionAction::SVXSelectionAction(ModelItem& item)
    : SVXItemAction(item), oldSelection_(item.selection), newSelection_(item.selection)
{
}

SVXSelectionAction::~SVXSelectionAction() = default;

void SVXSelectionAction::select(const ModelItemSelection& selection)
{
    ModelItem& item = getItem();
    item.selection = selection;
    // The whole item, since vertices may have lost the selection as well as gained it.
    item.updateBox_ = item.boundingBox();
    broadcast<SVXModelItemSelectEvent>();
}

void SVXSelectionAction::apply()
{
    SVXAction::apply();
    select(newSelection_);
}

void SVXSelectionAction::revert()
{
    SVXAction::revert();
    select(oldSelection_);
}

QString SVXSelectionAction::description(bool) const { return QStringLiteral("Item selection"); }
