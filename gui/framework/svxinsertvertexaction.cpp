/*
 * Inserts a vertex on apply and removes it by the same index on revert, so the item must then be
 * as apply left it.
 */
#include "gui/framework/svxinsertvertexaction.h"

#include "gui/framework/svxmodelitemevent.h"
#include "stack/modelitem.h"

SVXInsertVertexAction::SVXInsertVertexAction(ModelItem& item) : SVXItemAction(item), index_(0), point_(2)
{
    // Without setIndex and setPoint the inserted vertex is (0, 0) at index 0.
    point_.setZeros();
}

SVXInsertVertexAction::~SVXInsertVertexAction() = default;

void SVXInsertVertexAction::apply()
{
    SVXAction::apply();
    ModelItem& item = getItem();
    item.insertVertex(static_cast<int>(index_), point_);
    selectInsertedVertex(static_cast<int>(index_));
    broadcast<SVXModelItemVertexEvent>();
}

void SVXInsertVertexAction::revert()
{
    SVXAction::revert();
    getItem().removeVertex(static_cast<int>(index_));
    broadcast<SVXModelItemVertexEvent>();
}
