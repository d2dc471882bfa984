#ifndef GUI_FRAMEWORK_SVXSELECTIONACTION_H
#define GUI_FRAMEWORK_SVXSELECTIONACTION_H

#include "gui/framework/svxitemaction.h"
#include "stack/modelitemselection.h"

// Sets an item's vertex selection; undone, the item gets back the selection it had
// at construction. Until a selection is set, the new one is that old selection.
class SVXSelectionAction : public SVXItemAction
{
public:
    explicit SVXSelectionAction(ModelItem& item);
    ~SVXSelectionAction() override;

    void setSelection(const ModelItemSelection& selection) { newSelection_ = selection; }

    void apply() override;
    void revert() override;
    QString description(bool) const override;

private:
    void select(const ModelItemSelection& selection);

    ModelItemSelection oldSelection_;
    ModelItemSelection newSelection_;
};

#endif
