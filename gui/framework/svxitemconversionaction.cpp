/*
 * Moves an item between two models, with one routine serving both directions. The source is taken
 * at construction and the destination from setModel. Listeners are told last, when the item has
 * its final model, properties and direction.
 */
#include "gui/framework/svxitemconversionaction.h"

#include "gui/framework/svxmodelitemevent.h"
#include "stack/modelitem.h"

SVXItemConversionAction::SVXItemConversionAction(ModelItem& item)
    : SVXItemAction(item), oldProperties_(item.getProperties()), source_(item.getModel()), destination_(nullptr)
{
}

SVXItemConversionAction::~SVXItemConversionAction() = default;

void SVXItemConversionAction::move(Model& from, Model& to, bool back)
{
    ModelItem& item = getItem();
    // Detached while it still refers to the old model, then attached through the new one.
    item.detachFromModel();
    item.setModel(&to);
    item.attachToModel();
    if (back) {
        item.setProperties(oldProperties_);
    } else if (!decided_) {
        // Decided once: undo and redo replay it, whatever the models' geometry since.
        reversed_ = item.isClockwise();
        decided_ = true;
    }
    // Reversing twice restores the order, so the flag set by the first apply serves undo and redo
    // alike.
    if (reversed_) item.reverse();
    SVXModelItemConvertEvent event(item);
    event.setSourceModel(from);
    event.setDestinationModel(to);
    SVXEventServer::notifyEvent(event);
}

void SVXItemConversionAction::listReferences(SVXActionReferences& references) const
{
    SVXItemAction::listReferences(references);
    references.models.push_back(source_);
    if (destination_) references.models.push_back(destination_);
}

void SVXItemConversionAction::apply()
{
    SVXAction::apply();
    if (destination_) move(*source_, *destination_, false);
}

void SVXItemConversionAction::revert()
{
    SVXAction::revert();
    if (destination_) move(*destination_, *source_, true);
}
