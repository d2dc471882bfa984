/*
 * Swaps an item's vertex list with the one held here, so that a second swap restores the first
 * state, and announces each swap with a vertex event.
 */
#include "gui/framework/svxitemverticeschangeaction.h"

#include "gui/framework/svxmodelitemevent.h"
#include "stack/modelitem.h"

SVXItemVerticesChangeAction::SVXItemVerticesChangeAction(ModelItem& item)
    : SVXItemAction(item), vertices_(std::make_unique<Vertices<int>>())
{
}

SVXItemVerticesChangeAction::~SVXItemVerticesChangeAction() = default;

void SVXItemVerticesChangeAction::setVertices(const Vertices<int>& vertices) { *vertices_ = snapshot(vertices); }

void SVXItemVerticesChangeAction::exchange()
{
    own(*vertices_);
    getItem().exchangeVertices(*vertices_);
    // Needed again: vertices_ now holds the item's former list, which others may still share.
    own(*vertices_);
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
