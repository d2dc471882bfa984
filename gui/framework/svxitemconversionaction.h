#ifndef GUI_FRAMEWORK_SVXITEMCONVERSIONACTION_H
#define GUI_FRAMEWORK_SVXITEMCONVERSIONACTION_H

#include "gui/framework/svxitemaction.h"
#include "stack/modelitemproperties.h"

class Model;

// Moves an item from the model it had at construction to another model, within the
// model lists only; undone, it also gets back the properties it had at construction.
// An item that becomes a closed contour is made anticlockwise, as the drawing tools
// make contours, and gets its own turning direction back when undone; whether it turns
// is decided by the first application, which undo and redo replay. Without a
// destination it does nothing.
class SVXItemConversionAction : public SVXItemAction
{
public:
    explicit SVXItemConversionAction(ModelItem& item);
    ~SVXItemConversionAction() override;

    void setModel(Model& model) { destination_ = &model; }

    void apply() override;
    void revert() override;
    // The item and both models.
    void listReferences(SVXActionReferences& references) const override;

private:
    // Back to the source also restores the properties.
    void move(Model& from, Model& to, bool back);

    ModelItemProperties oldProperties_;
    Model* source_;
    Model* destination_;
    bool decided_ = false;
    bool reversed_ = false;
};

#endif
