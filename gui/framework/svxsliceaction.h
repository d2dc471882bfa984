#ifndef GUI_FRAMEWORK_SVXSLICEACTION_H
#define GUI_FRAMEWORK_SVXSLICEACTION_H

#include "gui/framework/svxaction.h"

class StackSlice;
class SVXSliceInsertionDeletionAction;

// Base of the actions on a slice, which the bus delivers as actions to the clients'
// slice-action handlers.
class SVXSliceAction : public SVXAction
{
public:
    explicit SVXSliceAction(StackSlice& slice) : slice_(&slice) {}
    ~SVXSliceAction() override;

    StackSlice& getSlice() const { return *slice_; }

    // Slices in or out of the stack.
    void listReferences(SVXActionReferences& references) const override;

    // The action as a slice insertion or deletion, null for any other kind: the
    // default slice-action handler passes those on.
    virtual SVXSliceInsertionDeletionAction* asInsertionDeletionAction() { return nullptr; }

private:
    StackSlice* slice_;
};

#endif
