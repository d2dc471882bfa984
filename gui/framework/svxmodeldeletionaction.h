#ifndef GUI_FRAMEWORK_SVXMODELDELETIONACTION_H
#define GUI_FRAMEWORK_SVXMODELDELETIONACTION_H

#include "gui/framework/svxmodelaction.h"

// Takes a model, with its items, out of its stack; undone, the model comes back at
// the end of the model list. Owns the model while it is out of the stack, not
// reverted, also before the action was ever applied.
class SVXModelDeletionAction : public SVXModelAction
{
public:
    SVXModelDeletionAction(Stack& stack, Model& model) : SVXModelAction(stack, model) {}
    ~SVXModelDeletionAction() override;

    void apply() override;
    void revert() override;
};

#endif
