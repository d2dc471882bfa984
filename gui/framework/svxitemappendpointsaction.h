#ifndef GUI_FRAMEWORK_SVXITEMAPPENDPOINTSACTION_H
#define GUI_FRAMEWORK_SVXITEMAPPENDPOINTSACTION_H

#include "geometry/vertices.h"
#include "gui/framework/svxitemaction.h"

// Appends points at the end of an item; undone by count, from the end. With no
// points it does nothing at all. The points are kept in storage of their own, and
// the item never shares it.
class SVXItemAppendPointsAction : public SVXItemAction
{
public:
    explicit SVXItemAppendPointsAction(ModelItem& item) : SVXItemAction(item) {}
    ~SVXItemAppendPointsAction() override;

    void setVertices(const Vertices<int>& points);

    void apply() override;
    void revert() override;
    QString description(bool) const override;

private:
    Vertices<int> points_;
};

#endif
