#ifndef GUI_FRAMEWORK_SVXITEMCREATIONACTION_H
#define GUI_FRAMEWORK_SVXITEMCREATIONACTION_H

#include "gui/framework/svxitemaction.h"

// Lists a new item, whose model and slice are set, at the end of both their lists.
// Owns the item while reverted; an action never applied leaves it alone.
class SVXItemCreationAction : public SVXItemAction
{
public:
    explicit SVXItemCreationAction(ModelItem& item) : SVXItemAction(item) {}
    ~SVXItemCreationAction() override;

    void apply() override;
    void revert() override;
    QString description(bool) const override;
};

#endif
