#ifndef GUI_FRAMEWORK_SVXITEMSELECTIONCONVERSIONACTION_H
#define GUI_FRAMEWORK_SVXITEMSELECTIONCONVERSIONACTION_H

#include <memory>

#include "gui/framework/svxitemaction.h"

class Model;
class SVXItemAppendPointsAction;
class SVXItemConversionAction;
class SVXItemCreationAction;

// Moves the selected part of an item to another model. A contour moves whole. The
// selected points of a point set join the first item of the destination model on
// the slice that holds exactly that model's item properties, or else become an item
// of their own, or the item itself moves when it is selected whole. The case is
// decided by the first application, whose sub-actions later ones replay. Without a
// destination it does nothing.
class SVXItemSelectionConversionAction : public SVXItemAction
{
public:
    explicit SVXItemSelectionConversionAction(ModelItem& item);
    ~SVXItemSelectionConversionAction() override;

    void setModel(Model& model) { destination_ = &model; }

    void apply() override;
    void revert() override;
    QString description(bool) const override;
    // The item, the destination, the target and what the sub-actions work on.
    void listReferences(SVXActionReferences& references) const override;

private:
    void build();
    ModelItem* findTarget() const;

    Model* destination_;
    ModelItem* target_;
    bool first_;
    std::unique_ptr<SVXItemAppendPointsAction> append_;
    std::unique_ptr<SVXItemConversionAction> conversion_;
    std::unique_ptr<SVXItemCreationAction> creation_;
    std::unique_ptr<SVXAction> trimming_;
};

#endif
