#ifndef GUI_FRAMEWORK_SVXINSERTVERTEXACTION_H
#define GUI_FRAMEWORK_SVXINSERTVERTEXACTION_H

#include "gui/framework/svxitemaction.h"
#include "linalg/vorlavector.h"

// Inserts one vertex at an index. The inserted vertex is selected, and with it the
// whole item when the item is a contour.
class SVXInsertVertexAction : public SVXItemAction
{
public:
    explicit SVXInsertVertexAction(ModelItem& item);
    ~SVXInsertVertexAction() override;

    void setIndex(unsigned index) { index_ = index; }
    void setPoint(const Vector<int>& point) { point_ = point; }

    void apply() override;
    void revert() override;

private:
    unsigned index_;
    Vector<int> point_;
};

#endif
