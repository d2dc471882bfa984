#ifndef GUI_FRAMEWORK_SVXREMOVEVERTEXACTION_H
#define GUI_FRAMEWORK_SVXREMOVEVERTEXACTION_H

#include "gui/framework/svxitemaction.h"
#include "linalg/vorlavector.h"

// Removes one vertex; undone, the vertex comes back selected as an inserted one.
class SVXRemoveVertexAction : public SVXItemAction
{
public:
    explicit SVXRemoveVertexAction(ModelItem& item) : SVXItemAction(item), index_(0) {}
    ~SVXRemoveVertexAction() override;

    // Records the index and where that vertex is now.
    void setIndex(unsigned index);

    void apply() override;
    void revert() override;

private:
    unsigned index_;
    Vector<int> position_;
};

#endif
