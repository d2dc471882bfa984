/*
 * Moves an item's selected points, or the whole item, to a destination model. The first apply()
 * lets build() choose between converting the item in place and a pair of steps: add the points
 * elsewhere, then trim or delete the item. Later calls replay the sub-actions chosen then, so the
 * outcome does not depend on the selection at that time. setModel() has to come before apply(),
 * and the destination must not change between an apply() and its revert().
 */
#include "gui/framework/svxitemselectionconversionaction.h"

#include "gui/framework/svxitemappendpointsaction.h"
#include "gui/framework/svxitemconversionaction.h"
#include "gui/framework/svxitemcreationaction.h"
#include "gui/framework/svxitemdeletionaction.h"
#include "gui/framework/svxremoveselectionaction.h"
#include "stack/model.h"
#include "stack/modelitem.h"
#include "stack/stackslice.h"

SVXItemSelectionConversionAction::SVXItemSelectionConversionAction(ModelItem& item)
    : SVXItemAction(item), destination_(nullptr), target_(nullptr), first_(true)
{
}

SVXItemSelectionConversionAction::~SVXItemSelectionConversionAction() = default;

// Returns the first match in the slice's order, or null when the item is on no slice. The item
// itself is skipped, since it may already belong to the destination and would otherwise receive
// its own points.
ModelItem* SVXItemSelectionConversionAction::findTarget() const
{
    const ModelItem& item = getItem();
    StackSlice* slice = const_cast<ModelItem&>(item).getSlice();
    if (!slice) return nullptr;
    const ModelItemProperties& defaults = destination_->getItemProperties();
    for (int i = 0; i < slice->getNumItems(); ++i) {
        ModelItem* other = slice->getItem(i);
        if (other != &item && other->getModel() == destination_ && other->getProperties() == defaults) return other;
    }
    return nullptr;
}

// Take 10 points with 4 selected: a target gains those 4, or a new item is made of them, and the
// item keeps 6. With all 10 selected, a target gains 10 and the item is deleted; without a target
// the item is converted as it is.
void SVXItemSelectionConversionAction::build()
{
    ModelItem& item = getItem();
    if (item.isConnected()) {
        conversion_ = std::make_unique<SVXItemConversionAction>(item);
        conversion_->setModel(*destination_);
        return;
    }
    const bool whole = item.selection.isComplete();
    target_ = findTarget();
    if (target_) {
        append_ = std::make_unique<SVXItemAppendPointsAction>(*target_);
        if (whole) {
            append_->setVertices(item.getVertices());
            trimming_ = std::make_unique<SVXItemDeletionAction>(item);
        } else {
            append_->setVertices(item.selectedVertices());
            trimming_ = std::make_unique<SVXRemoveSelectionAction>(item);
        }
    } else if (whole) {
        conversion_ = std::make_unique<SVXItemConversionAction>(item);
        conversion_->setModel(*destination_);
    } else {
        // No properties are copied from the item, so its own attributes do not follow the points.
        auto* part = new ModelItem;
        part->setModel(destination_);
        part->setSlice(item.getSlice());
        part->setVertices(item.selectedVertices());
        part->setClockwise(false);
        creation_ = std::make_unique<SVXItemCreationAction>(*part);
        trimming_ = std::make_unique<SVXRemoveSelectionAction>(item);
    }
}

void SVXItemSelectionConversionAction::apply()
{
    // Leaves before the base state changes; revert() has the same test, so the two stay in step.
    if (!destination_) return;
    const bool wasReverted = reverted();
    SVXAction::apply();
    try {
        if (first_) build();
        if (conversion_) {
            conversion_->apply();
        } else {
            if (append_)
                append_->apply();
            else
                creation_->apply();
            trimming_->apply();
        }
    } catch (...) {
        if (wasReverted) SVXAction::revert();
        throw;
    }
    first_ = false;
}

void SVXItemSelectionConversionAction::revert()
{
    if (!destination_) return;
    const bool wasReverted = reverted();
    SVXAction::revert();
    try {
        if (conversion_) {
            // Before the first application neither conversion_ nor trimming_ exists, and just the
            // base state changes.
            conversion_->revert();
        } else if (trimming_) {
            if (append_)
                append_->revert();
            else
                creation_->revert();
            trimming_->revert();
        }
    } catch (...) {
        if (!wasReverted) SVXAction::apply();
        throw;
    }
}

void SVXItemSelectionConversionAction::listReferences(SVXActionReferences& references) const
{
    SVXItemAction::listReferences(references);
    if (destination_) references.models.push_back(destination_);
    if (target_) references.items.push_back(target_);
    const SVXAction* parts[] = {append_.get(), conversion_.get(), creation_.get(), trimming_.get()};
    for (const SVXAction* part : parts)
        if (part) part->listReferences(references);
}

QString SVXItemSelectionConversionAction::description(bool) const
{
    if (!destination_) return QStringLiteral("<Invalid item selection conversion action>");
    return QStringLiteral("Conversion to: ") + QString::fromStdString(destination_->getName());
}
