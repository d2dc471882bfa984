/*
 * Appends a private copy of the points on apply and removes as many from the end on revert, so
 * later additions must be undone first.
 */
#include "gui/framework/svxitemappendpointsaction.h"

#include "gui/framework/svxmodelitemevent.h"
#include "stack/modelitem.h"

SVXItemAppendPointsAction::~SVXItemAppendPointsAction() = default;

void SVXItemAppendPointsAction::setVertices(const Vertices<int>& points) { points_ = snapshot(points); }

void SVXItemAppendPointsAction::apply()
{
    SVXAction::apply();
    if (points_.getNumVertices() == 0) return;
    // An empty item would take the list itself.
    getItem().appendVertices(snapshot(points_));
    broadcast<SVXModelItemVertexEvent>();
}

void SVXItemAppendPointsAction::revert()
{
    SVXAction::revert();
    const int m = points_.getNumVertices();
    if (m == 0) return;
    ModelItem& item = getItem();
    const int n = item.getSize();
    // With 5 points and 2 appended, n is 7 and m is 2, so indices 5 to 6 go.
    item.removeVertices(n - m, n - 1);
    broadcast<SVXModelItemVertexEvent>();
}

QString SVXItemAppendPointsAction::description(bool) const { return QStringLiteral("Append points to item"); }
