/*
 * Moves one vertex of an item and back again: setIndex() takes the start from the item, setPoint()
 * sets the target, and apply() and revert() write one of them and broadcast the change.
 */
#include "gui/framework/svxmovevertexaction.h"

#include "gui/framework/svxmodelitemevent.h"
#include "stack/modelitem.h"

SVXMoveVertexAction::SVXMoveVertexAction(ModelItem& item)
    : SVXItemAction(item), index_(0), oldPosition_(2), newPosition_(2)
{
    oldPosition_.setZeros();
    newPosition_.setZeros();
}

SVXMoveVertexAction::~SVXMoveVertexAction() = default;

void SVXMoveVertexAction::setIndex(unsigned index)
{
    index_ = index;
    // Must precede the first apply(), or the moved position would be recorded as the old one.
    oldPosition_ = getItem().getVertices().vertex(static_cast<int>(index));
}

bool SVXMoveVertexAction::isNull() const { return oldPosition_ == newPosition_; }

void SVXMoveVertexAction::apply()
{
    SVXAction::apply();
    getItem().moveVertex(static_cast<int>(index_), newPosition_);
    broadcast<SVXModelItemVertexEvent>();
}

void SVXMoveVertexAction::revert()
{
    SVXAction::revert();
    getItem().moveVertex(static_cast<int>(index_), oldPosition_);
    broadcast<SVXModelItemVertexEvent>();
}

QString SVXMoveVertexAction::description(bool) const { return QStringLiteral("Move item vertex"); }
