/*
 * Reports an action's model and the items that model lists at the moment of the call.
 */
#include "gui/framework/svxmodelaction.h"

#include "stack/model.h"

SVXModelAction::~SVXModelAction() = default;

void SVXModelAction::listReferences(SVXActionReferences& references) const
{
    references.models.push_back(model_);
    const Model& model = *model_;
    for (int i = 0; i < model.getNumItems(); ++i) references.items.push_back(model.getItem(i));
}
