#ifndef GUI_FRAMEWORK_SVXITEMVERTICESCHANGEACTION_H
#define GUI_FRAMEWORK_SVXITEMVERTICESCHANGEACTION_H

#include <memory>

#include "geometry/vertices.h"
#include "gui/framework/svxitemaction.h"

// Replaces an item's vertex list. Apply and revert are the same exchange: the
// action holds the list that is not in the item, in storage that nothing else
// shares (copied only when another list still shares it). The item's selection is
// cleared by each exchange.
class SVXItemVerticesChangeAction : public SVXItemAction
{
public:
    explicit SVXItemVerticesChangeAction(ModelItem& item);
    ~SVXItemVerticesChangeAction() override;

    void setVertices(const Vertices<int>& vertices);

    void apply() override;
    void revert() override;

private:
    void exchange();

    // Held by pointer, so that the exchange copies each index list once.
    std::unique_ptr<Vertices<int>> vertices_;
};

#endif
