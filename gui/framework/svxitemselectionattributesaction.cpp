/*
 * Gives an item new properties and, on the first application, first splits off the unselected
 * points of a partly selected point set. apply() builds its sub-actions once and replays them
 * later; revert() undoes the properties change before the split. Both switch the base state first
 * and switch it back if the properties change throws.
 */
#include "gui/framework/svxitemselectionattributesaction.h"

#include "gui/framework/svxitemattributesaction.h"
#include "gui/framework/svxitemcreationaction.h"
#include "gui/framework/svxremoveselectionaction.h"
#include "stack/modelitem.h"

SVXItemSelectionAttributesAction::SVXItemSelectionAttributesAction(ModelItem& item)
    : SVXItemAction(item), first_(true)
{
}

SVXItemSelectionAttributesAction::~SVXItemSelectionAttributesAction() = default;

void SVXItemSelectionAttributesAction::apply()
{
    const bool wasReverted = reverted();
    SVXAction::apply();
    ModelItem& item = getItem();
    bool split = false;
    try {
        // With 4 of 10 points selected, the new item takes the other 6 and the item keeps its 4. A
        // contour or a wholly selected item is not split.
        if (first_ && !item.isConnected() && !item.selection.isComplete()) {
            auto* rest = new ModelItem;
            rest->setModel(item.getModel());
            rest->setSlice(item.getSlice());
            rest->setVertices(item.unselectedVertices());
            rest->setProperties(item.getProperties());
            creation_ = std::make_unique<SVXItemCreationAction>(*rest);
            removal_ = std::make_unique<SVXRemoveSelectionAction>(item);
            removal_->setReverseMode();
        }
        if (creation_) {
            creation_->apply();
            removal_->apply();
            split = true;
        }
        // Built after the split, so the selection it remembers is that of the trimmed item.
        if (first_) {
            attributes_ = std::make_unique<SVXItemAttributesAction>(item);
            attributes_->setProperties(properties_);
        }
        attributes_->apply();
    } catch (...) {
        // Nothing of this application stays, and the state is the one before.
        if (split) {
            removal_->revert();
            creation_->revert();
        }
        if (wasReverted) SVXAction::revert();
        throw;
    }
    // Not reached after a failure, so the next application decides about the split again.
    first_ = false;
}

void SVXItemSelectionAttributesAction::listReferences(SVXActionReferences& references) const
{
    SVXItemAction::listReferences(references);
    const SVXAction* parts[] = {attributes_.get(), creation_.get(), removal_.get()};
    for (const SVXAction* part : parts)
        if (part) part->listReferences(references);
}

void SVXItemSelectionAttributesAction::revert()
{
    const bool wasReverted = reverted();
    SVXAction::revert();
    try {
        if (attributes_) attributes_->revert();
    } catch (...) {
        if (!wasReverted) SVXAction::apply();
        throw;
    }
    if (removal_) {
        removal_->revert();
        creation_->revert();
    }
}
