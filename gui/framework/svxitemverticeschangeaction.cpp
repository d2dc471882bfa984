#include "gui/framework/svxitemverticeschangeaction.h"

#include "gui/framework/svxmodelitemevent.h"
#include "stack/modelitem.h"

SVXItemVerticesChangeAction::~SVXItemVerticesChangeAction() = default;

void SVXItemVerticesChangeAction::exchange()
{
    ModelItem& item = getItem();
    const Vertices<int> current(item.getVertices());
    item.setVertices(vertices_);
    vertices_ = current;
    broadcast<SVXModelItemVertexEvent>();
}

void SVXItemVerticesChangeAction::apply()
{
    SVXAction::apply();
    exchange();
}

void SVXItemVerticesChangeAction::revert()
{
    SVXAction::revert();
    exchange();
}
