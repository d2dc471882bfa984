/*
 * Switches an item between its old and new properties, after a selection check shared by both
 * directions.
 */
#include "gui/framework/svxitemattributesaction.h"

#include "foundation/exception.h"
#include "gui/framework/svxmodelitemevent.h"
#include "stack/modelitem.h"

SVXItemAttributesAction::SVXItemAttributesAction(ModelItem& item)
    : SVXItemAction(item), oldProperties_(item.getProperties()), selection_(item.selection)
{
}

SVXItemAttributesAction::~SVXItemAttributesAction() = default;

void SVXItemAttributesAction::restoreSelectionAndCheck(const char* where) const
{
    ModelItem& item = getItem();
    // A selection of another size belongs to a different number of vertices; the current one is
    // then kept and checked instead.
    const bool restore = selection_.getSize() == item.getSize();
    const ModelItemSelection& selection = restore ? selection_ : item.selection;
    if (!item.isConnected() && !selection.isComplete())
        raise<ProgramError>(where, "Unexpected incomplete item selection");
    if (restore) item.selection = selection_;
}

void SVXItemAttributesAction::apply()
{
    // Checked before anything changes, so that a raise leaves both the item and the action's state
    // as they were.
    restoreSelectionAndCheck("void SVXItemAttributesAction::apply()");
    SVXAction::apply();
    getItem().setProperties(newProperties_);
    broadcast<SVXModelItemAttributeEvent>();
}

void SVXItemAttributesAction::revert()
{
    restoreSelectionAndCheck("void SVXItemAttributesAction::revert()");
    SVXAction::revert();
    getItem().setProperties(oldProperties_);
    broadcast<SVXModelItemAttributeEvent>();
}
