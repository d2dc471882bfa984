/*
 * Removes the selected vertices of an item, or the unselected ones, and restores them from a saved
 * copy on undo. Both directions broadcast a vertex event last, when the item is already in its new
 * state.
 */
#include "gui/framework/svxremoveselectionaction.h"

#include "gui/framework/svxmodelitemevent.h"
#include "stack/modelitem.h"

SVXRemoveSelectionAction::SVXRemoveSelectionAction(ModelItem& item)
    : SVXItemAction(item), savedVertices_(snapshot(item.getVertices())), savedSelection_(item.selection), reverse_(false)
{
}

SVXRemoveSelectionAction::~SVXRemoveSelectionAction() = default;

void SVXRemoveSelectionAction::apply()
{
    SVXAction::apply();
    ModelItem& item = getItem();
    item.selection = savedSelection_;
    if (reverse_)
        item.removeUnselectedVertices();
    else
        item.removeSelectedVertices();
    broadcast<SVXModelItemVertexEvent>();
}

void SVXRemoveSelectionAction::revert()
{
    SVXAction::revert();
    ModelItem& item = getItem();
    // A fresh snapshot each time, so that edits after the undo cannot reach the saved vertices.
    item.setVertices(snapshot(savedVertices_));
    item.selection = savedSelection_;
    // Taken after the vertices are back, so that the box covers them.
    item.updateBox_ = item.boundingBox();
    broadcast<SVXModelItemVertexEvent>();
}

QString SVXRemoveSelectionAction::description(bool) const { return QStringLiteral("Remove item selection"); }
