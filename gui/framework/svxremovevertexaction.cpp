/*
 * Removes one vertex of an item by index and inserts it again at that index on undo. setIndex()
 * must run before apply(), while the vertex still exists, because it reads the position that
 * revert() needs.
 */
#include "gui/framework/svxremovevertexaction.h"

#include "gui/framework/svxmodelitemevent.h"
#include "stack/modelitem.h"

SVXRemoveVertexAction::~SVXRemoveVertexAction() = default;

void SVXRemoveVertexAction::setIndex(unsigned index)
{
    index_ = index;
    position_ = getItem().getVertices().vertex(static_cast<int>(index));
}

void SVXRemoveVertexAction::apply()
{
    SVXAction::apply();
    getItem().removeVertex(static_cast<int>(index_));
    broadcast<SVXModelItemVertexEvent>();
}

void SVXRemoveVertexAction::revert()
{
    SVXAction::revert();
    ModelItem& item = getItem();
    item.insertVertex(static_cast<int>(index_), position_);
    selectInsertedVertex(static_cast<int>(index_));
    broadcast<SVXModelItemVertexEvent>();
}
