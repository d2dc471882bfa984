#ifndef GUI_FRAMEWORK_SVXITEMDELETIONACTION_H
#define GUI_FRAMEWORK_SVXITEMDELETIONACTION_H

#include "gui/framework/svxitemaction.h"

// Unlists an item from its model and slice. Owns the item while applied, and also
// before it was ever applied.
class SVXItemDeletionAction : public SVXItemAction
{
public:
    explicit SVXItemDeletionAction(ModelItem& item) : SVXItemAction(item) {}
    ~SVXItemDeletionAction() override;

    bool operator==(const SVXAction&) const override { return false; }
    void apply() override;
    void revert() override;
    QString description(bool) const override;
};

#endif
