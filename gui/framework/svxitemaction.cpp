/*
 * Shared helpers for the item actions: naming the item, selecting a new vertex, and copying vertex
 * lists so that an action's data does not change with the item's.
 */
#include "gui/framework/svxitemaction.h"

#include "geometry/vertexserver.h"
#include "geometry/vertices.h"
#include "stack/modelitem.h"

SVXItemAction::~SVXItemAction() = default;

void SVXItemAction::listReferences(SVXActionReferences& references) const { references.items.push_back(item_); }

void SVXItemAction::selectInsertedVertex(int index) const
{
    if (item_->isConnected())
        item_->selection.set(true);
    else
        item_->selection.set(true, index, false);
}

Vertices<int> SVXItemAction::snapshot(const Vertices<int>& list)
{
    const int n = list.getNumVertices();
    // An empty list has no vertex 0 to take the dimension from.
    if (n == 0) return Vertices<int>();
    Vertices<int> copy(list.vertex(0).getSize(), 0, n, 20);
    for (int i = 0; i < n; ++i) copy.append(list.vertex(i));
    return copy;
}

void SVXItemAction::own(Vertices<int>& list)
{
    const VertexServer<int>* server = list.getServer();
    // A single reference means that no other list sees a change, so no copy is made.
    if (server && server->getRefs() > 1) list = snapshot(list);
}
