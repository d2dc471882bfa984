#include "gui/framework/svxitemattributesaction.h"

#include "foundation/exception.h"
#include "gui/framework/svxmodelitemevent.h"
#include "stack/modelitem.h"

SVXItemAttributesAction::SVXItemAttributesAction(ModelItem& item)
    : SVXItemAction(item), oldProperties_(item.getProperties())
{
}

SVXItemAttributesAction::~SVXItemAttributesAction() = default;

void SVXItemAttributesAction::check(const char* where) const
{
    const ModelItem& item = getItem();
    if (!item.isConnected() && !item.selection.isComplete())
        raise<ProgramError>(where, "Unexpected incomplete item selection");
}

void SVXItemAttributesAction::apply()
{
    check("void SVXItemAttributesAction::apply()");
    SVXAction::apply();
    getItem().setProperties(newProperties_);
    broadcast<SVXModelItemAttributeEvent>();
}

void SVXItemAttributesAction::revert()
{
    check("void SVXItemAttributesAction::revert()");
    SVXAction::revert();
    getItem().setProperties(oldProperties_);
    broadcast<SVXModelItemAttributeEvent>();
}
