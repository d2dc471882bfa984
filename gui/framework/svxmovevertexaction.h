#ifndef GUI_FRAMEWORK_SVXMOVEVERTEXACTION_H
#define GUI_FRAMEWORK_SVXMOVEVERTEXACTION_H

#include "gui/framework/svxitemaction.h"
#include "linalg/vorlavector.h"

// Moves one vertex; null when it would end where it started. A drag applies it at
// every move, each time with the latest point.
class SVXMoveVertexAction : public SVXItemAction
{
public:
    explicit SVXMoveVertexAction(ModelItem& item);
    ~SVXMoveVertexAction() override;

    // Records the index and, as old position, where that vertex is now.
    void setIndex(unsigned index);
    void setPoint(const Vector<int>& point) { newPosition_ = point; }

    bool isNull() const override;
    void apply() override;
    void revert() override;
    QString description(bool) const override;

private:
    unsigned index_;
    Vector<int> oldPosition_;
    Vector<int> newPosition_;
};

#endif
