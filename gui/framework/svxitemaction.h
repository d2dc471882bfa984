#ifndef GUI_FRAMEWORK_SVXITEMACTION_H
#define GUI_FRAMEWORK_SVXITEMACTION_H

#include "gui/framework/svxaction.h"
#include "gui/framework/svxeventserver.h"

class ModelItem;
template <class T>
class Vertices;

// Base of the actions on one model item; the item is not owned unless a subclass
// says so.
class SVXItemAction : public SVXAction
{
public:
    explicit SVXItemAction(ModelItem& item) : item_(&item) {}
    ~SVXItemAction() override;

    ModelItem& getItem() const { return *item_; }

    // The item.
    void listReferences(SVXActionReferences& references) const override;

protected:
    // Sends an item event of the given class about the item, without a sender.
    template <class Event>
    void broadcast() const
    {
        Event event(*item_);
        SVXEventServer::notifyEvent(event);
    }

    // The selection after a vertex entered the item, unselected, at index: that
    // vertex joins the selection of a point set; a contour is selected whole.
    void selectInsertedVertex(int index) const;

    // A copy of the list's coordinates in storage of its own, shared with nothing.
    static Vertices<int> snapshot(const Vertices<int>& list);
    // Gives the list storage of its own when another list still shares its storage.
    static void own(Vertices<int>& list);

private:
    ModelItem* item_;
};

#endif
