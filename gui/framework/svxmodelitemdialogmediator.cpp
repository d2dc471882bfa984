/*
 * Connects the item dialog's buttons and editors with the item they show. setItem() loads the
 * editors, edits arrive at stateChange(), which enables the buttons, and apply() turns the shown
 * attributes into an undoable action on the item's stack. ownAttributes() is the link between
 * display and item: it takes away what the model already supplies. All buttons and editors must be
 * registered before setItem() or stateChange() runs.
 */
#include "gui/framework/svxmodelitemdialogmediator.h"

#include <memory>

#include <QtWidgets/QDialog>
#include <QtWidgets/QPushButton>

#include "gui/framework/svxactionhistory.h"
#include "gui/framework/svxactionstepguard.h"
#include "gui/framework/svxeventserver.h"
#include "gui/framework/svxguard.h"
#include "gui/framework/svxitemselectionattributesaction.h"
#include "gui/framework/svxmodelitempropertieseditor.h"
#include "gui/framework/svxmodelnameeditor.h"
#include "gui/framework/svxmodelpropertieseditor.h"
#include "gui/framework/svxstack.h"
#include "stack/model.h"
#include "stack/modelitem.h"
#include "stack/stackslice.h"

SVXModelItemDialogMediator::SVXModelItemDialogMediator(QDialog& dialog)
    : item_(nullptr),
      dialog_(dialog),
      nameEditor_(nullptr),
      modelPropertiesEditor_(nullptr),
      itemPropertiesEditor_(nullptr),
      defaultButton_(nullptr),
      applyButton_(nullptr),
      cancelButton_(nullptr),
      okButton_(nullptr)
{
}

SVXModelItemDialogMediator::~SVXModelItemDialogMediator()
{
    SVXEventServer::detach(*this);
}

void SVXModelItemDialogMediator::setItem(ModelItem& item)
{
    item_ = &item;
    // The item must belong to a model; there is no test for null here.
    const Model& model = *item.getModel();
    nameEditor_->setName(model.getName());
    modelPropertiesEditor_->setProperties(model.getProperties());
    itemPropertiesEditor_->setProperties(item.getProperties() + model.getItemProperties());
    // The editor says nothing when it already showed these attributes.
    stateChange();
}

void SVXModelItemDialogMediator::setDefaultButton(QPushButton& button)
{
    defaultButton_ = &button;
    connect(defaultButton_, &QPushButton::clicked, this, &SVXModelItemDialogMediator::restoreDefaults);
}

void SVXModelItemDialogMediator::setApplyButton(QPushButton& button)
{
    applyButton_ = &button;
    connect(applyButton_, &QPushButton::clicked, this, &SVXModelItemDialogMediator::apply);
}

void SVXModelItemDialogMediator::setCancelButton(QPushButton& button)
{
    cancelButton_ = &button;
    connect(cancelButton_, &QPushButton::clicked, this, &SVXModelItemDialogMediator::cancel);
}

void SVXModelItemDialogMediator::setOkButton(QPushButton& button)
{
    okButton_ = &button;
    connect(okButton_, &QPushButton::clicked, this, &SVXModelItemDialogMediator::applyAndClose);
}

void SVXModelItemDialogMediator::setModelNameEditor(SVXModelNameEditor& editor)
{
    nameEditor_ = &editor;
    nameEditor_->setEnabled(false);
}

void SVXModelItemDialogMediator::setModelPropertiesEditor(SVXModelPropertiesEditor& editor)
{
    modelPropertiesEditor_ = &editor;
    modelPropertiesEditor_->setEnabled(false);
}

void SVXModelItemDialogMediator::setModelItemPropertiesEditor(SVXModelItemPropertiesEditor& editor)
{
    itemPropertiesEditor_ = &editor;
    connect(itemPropertiesEditor_, &SVXModelItemPropertiesEditor::modified, this,
            &SVXModelItemDialogMediator::stateChange);
}

// The two comparisons can disagree. If the item stores line width 2 and its model defines 2 as
// well, the editor matches the model and Defaults is off, yet ownAttributes() leaves the width
// out, so Apply is on before any edit.
void SVXModelItemDialogMediator::stateChange()
{
    bool differsFromModel = false;
    bool changesItem = false;
    if (item_) {
        differsFromModel = itemPropertiesEditor_->properties() != item_->getModel()->getItemProperties();
        changesItem = ownAttributes() != item_->getProperties();
    }
    defaultButton_->setEnabled(differsFromModel);
    applyButton_->setEnabled(changesItem);
    cancelButton_->setEnabled(changesItem);
    okButton_->setEnabled(true);
}

void SVXModelItemDialogMediator::apply()
{
    if (!item_) return;
    SVXGuard::run(&dialog_, [this] {
        const ModelItemProperties own = ownAttributes();
        // Nothing to change, so no empty undo step is made.
        if (own == item_->getProperties()) return;
        // An item on no slice, or in a stack that is not an SVXStack, gives null and is left as it
        // is.
        auto* stack = dynamic_cast<SVXStack*>(item_->getSlice() ? item_->getSlice()->getStack() : nullptr);
        if (!stack) return;
        auto action = std::make_unique<SVXItemSelectionAttributesAction>(*item_);
        action->setProperties(own);
        // Applied before it is pushed: if this throws, the history has not been touched and the
        // unique_ptr still frees the action.
        action->apply();
        SVXActionHistory& history = stack->history();
        SVXActionStepGuard step(history);
        history.push(action.release(), false);
        step.close();
    });
    // The item now holds what is shown, so Apply and Cancel go off.
    stateChange();
}

void SVXModelItemDialogMediator::cancel()
{
    // Loads the item again, which drops the unsaved edits; the dialog stays open.
    if (item_) setItem(*item_);
}

void SVXModelItemDialogMediator::applyAndClose()
{
    apply();
    dialog_.accept();
}

void SVXModelItemDialogMediator::restoreDefaults()
{
    // Changes the editor alone. The item follows on Apply, when ownAttributes() has nothing left
    // to give it.
    if (item_) itemPropertiesEditor_->setProperties(item_->getModel()->getItemProperties());
}

// Needs an item; the callers test item_ first. With a model that defines line width 2, an editor
// showing width 2 and a red color yields just the color; showing width 3, it yields both.
ModelItemProperties SVXModelItemDialogMediator::ownAttributes() const
{
    return itemPropertiesEditor_->properties() - item_->getModel()->getItemProperties();
}
