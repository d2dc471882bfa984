#ifndef GUI_FRAMEWORK_SVXITEMSELECTIONATTRIBUTESACTION_H
#define GUI_FRAMEWORK_SVXITEMSELECTIONATTRIBUTESACTION_H

#include <memory>

#include "gui/framework/svxitemaction.h"
#include "stack/modelitemproperties.h"

class SVXItemAttributesAction;
class SVXItemCreationAction;
class SVXRemoveSelectionAction;

// Gives the selected part of an item new properties. A partly selected point set is
// split first: its unselected points become a new item with the old properties. The
// sub-actions are built by the first application, owned, and replayed by later ones.
// The properties change gives the item back the selection it had when it was built,
// so undo and redo work whatever is selected; when a part fails, nothing of that
// application or undo stays and the action keeps its former state.
class SVXItemSelectionAttributesAction : public SVXItemAction
{
public:
    explicit SVXItemSelectionAttributesAction(ModelItem& item);
    ~SVXItemSelectionAttributesAction() override;

    void setProperties(const ModelItemProperties& properties) { properties_ = properties; }

    void apply() override;
    void revert() override;
    // The item and what the sub-actions work on, a split-off item among them.
    void listReferences(SVXActionReferences& references) const override;

private:
    ModelItemProperties properties_;
    bool first_;
    std::unique_ptr<SVXItemAttributesAction> attributes_;
    std::unique_ptr<SVXItemCreationAction> creation_;
    std::unique_ptr<SVXRemoveSelectionAction> removal_;
};

#endif
