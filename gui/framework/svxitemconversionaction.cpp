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
    // Still in the model of closed contours, the item turns back.
    if (back && reversed_) item.setClockwise(true);
    item.detachFromModel();
    item.setModel(&to);
    item.attachToModel();
    if (back) {
        item.setProperties(oldProperties_);
        reversed_ = false;
    } else {
        reversed_ = item.isClockwise();
        item.setClockwise(false);
    }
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
