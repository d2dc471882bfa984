#ifndef GUI_FRAMEWORK_SVXMODELACTION_H
#define GUI_FRAMEWORK_SVXMODELACTION_H

#include "gui/framework/svxaction.h"

class Model;
class Stack;

// Base of the actions on a model of a stack; neither is owned here.
class SVXModelAction : public SVXAction
{
public:
    SVXModelAction(Stack& stack, Model& model) : stack_(&stack), model_(&model) {}
    ~SVXModelAction() override;

    Stack& getStack() const { return *stack_; }
    Model& getModel() const { return *model_; }

    // The model and the items it lists.
    void listReferences(SVXActionReferences& references) const override;

private:
    Stack* stack_;
    Model* model_;
};

#endif
