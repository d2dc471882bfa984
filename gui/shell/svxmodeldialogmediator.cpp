/*
 * Runs the dialog as a set of modes, each switching the widgets on or off and, where needed,
 * rewiring Apply, Cancel and the editors. Picking in the list fills selectedModels_ and leads to
 * the selection mode; a change in an editor leads on to edition, and Apply or Cancel lead back.
 * New works on newModel_, which this object owns until the stack takes it over. All the setters
 * must run before initialize or setStack, since the modes use the widget pointers untested, and
 * nothing can be created, changed or deleted before setStack.
 */
#include "gui/shell/svxmodeldialogmediator.h"

#include <QtWidgets/QDialog>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

#include "gui/framework/svxactionhistory.h"
#include "gui/framework/svxeventserver.h"
#include "gui/framework/svxguard.h"
#include "gui/framework/svxmodelevent.h"
#include "gui/framework/svxmodelitempropertieseditor.h"
#include "gui/framework/svxmodellistwidget.h"
#include "gui/framework/svxmodelnameeditor.h"
#include "gui/framework/svxmodelpropertieseditor.h"
#include "gui/framework/svxstack.h"
#include "gui/shell/svxwarningbox.h"
#include "stack/model.h"
#include "stack/modelitem.h"
#include "stack/modelitemproperties.h"
#include "stack/modelproperties.h"

SVXModelDialogMediator::SVXModelDialogMediator(QDialog& dialog)
    : stack_(nullptr),
      dialog_(dialog),
      modelList_(nullptr),
      nameEditor_(nullptr),
      modelPropertiesEditor_(nullptr),
      itemPropertiesEditor_(nullptr),
      newButton_(nullptr),
      deleteButton_(nullptr),
      applyButton_(nullptr),
      cancelButton_(nullptr)
{
}

// Leaves the event server first, while the object is still whole.
SVXModelDialogMediator::~SVXModelDialogMediator()
{
    SVXEventServer::detach(*this);
}

void SVXModelDialogMediator::setNewButton(QPushButton& button)
{
    newButton_ = &button;
    connect(newButton_, &QPushButton::clicked, this, &SVXModelDialogMediator::setModeCreation);
}

void SVXModelDialogMediator::setDeleteButton(QPushButton& button)
{
    deleteButton_ = &button;
    connect(deleteButton_, &QPushButton::clicked, this, &SVXModelDialogMediator::deleteSelectedModels);
}

// Only stored, unlike New and Delete: what Apply does depends on the mode, so setModeCreation and
// setModeSelection connect it to their own slot. Cancel works the same way.
void SVXModelDialogMediator::setApplyButton(QPushButton& button) { applyButton_ = &button; }

void SVXModelDialogMediator::setCancelButton(QPushButton& button) { cancelButton_ = &button; }

void SVXModelDialogMediator::setModelListWidget(SVXModelListWidget& list)
{
    modelList_ = &list;
    connect(modelList_, &QListWidget::itemSelectionChanged, this, &SVXModelDialogMediator::modelSelectionChange);
}

void SVXModelDialogMediator::setModelNameEditor(SVXModelNameEditor& editor) { nameEditor_ = &editor; }

void SVXModelDialogMediator::setModelPropertiesEditor(SVXModelPropertiesEditor& editor)
{
    modelPropertiesEditor_ = &editor;
}

void SVXModelDialogMediator::setModelItemPropertiesEditor(SVXModelItemPropertiesEditor& editor)
{
    itemPropertiesEditor_ = &editor;
}

void SVXModelDialogMediator::initialize() { setModeStandard(); }

void SVXModelDialogMediator::setStack(SVXStack& stack)
{
    // Set before the list changes, so that a selection signal raised while rows go or come is
    // looked up in the new stack by modelSelectionChange.
    stack_ = &stack;
    modelList_->removeModels();
    std::vector<const Model*> models;
    for (int i = 0; i < stack.getNumModels(); ++i) models.push_back(stack.getModel(i));
    modelList_->addModels(models);
}

// Each mode that rewires calls this first. Without it a second pass through setModeSelection would
// connect the same slots again and one click on Apply would run applyEdition twice. The null
// signal and slot match every connection from that sender to this object; New, Delete and the list
// are left out and stay connected.
void SVXModelDialogMediator::disconnectAll()
{
    disconnect(applyButton_, nullptr, this, nullptr);
    disconnect(cancelButton_, nullptr, this, nullptr);
    disconnect(nameEditor_, nullptr, this, nullptr);
    disconnect(modelPropertiesEditor_, nullptr, this, nullptr);
    disconnect(itemPropertiesEditor_, nullptr, this, nullptr);
}

void SVXModelDialogMediator::setButtons(bool newEnabled, bool deleteEnabled, bool applyEnabled)
{
    newButton_->setEnabled(newEnabled);
    deleteButton_->setEnabled(deleteEnabled);
    applyButton_->setEnabled(applyEnabled);
    // Cancel has no flag of its own: it is offered exactly when there is something to apply.
    cancelButton_->setEnabled(applyEnabled);
}

void SVXModelDialogMediator::setModeStandard()
{
    // Comes before the editors are cleared, so that a modified signal raised by clearing cannot
    // start the edition mode.
    disconnectAll();
    modelList_->setEnabled(true);
    nameEditor_->clear();
    nameEditor_->setEnabled(false);
    modelPropertiesEditor_->clear();
    modelPropertiesEditor_->setEnabled(false);
    itemPropertiesEditor_->clear();
    itemPropertiesEditor_->setEnabled(false);
    setButtons(true, false, false);
}

void SVXModelDialogMediator::setModeCreation()
{
    // A second call while a model is being set up would throw away the first one, so it does
    // nothing.
    if (!stack_ || newModel_) return;
    disconnectAll();
    newModel_ = std::make_unique<Model>();
    // A proposal made from the count alone: with 2 models in the stack it is "Model 3". Whether
    // the name is free is tested in applyCreation, on the text the user leaves in the editor.
    newModel_->setName("Model " + std::to_string(stack_->getNumModels() + 1));
    modelList_->setEnabled(false);
    nameEditor_->setEnabled(true);
    nameEditor_->setName(newModel_->getName());
    modelPropertiesEditor_->setEnabled(true);
    // The geometry box is open only here; setModeSelection closes it for models that exist
    // already.
    modelPropertiesEditor_->setGeometryBoxEnabled(true);
    modelPropertiesEditor_->setProperties(newModel_->getProperties());
    itemPropertiesEditor_->setEnabled(true);
    itemPropertiesEditor_->setProperties(newModel_->getItemProperties());
    setButtons(false, false, true);
    connect(applyButton_, &QPushButton::clicked, this, &SVXModelDialogMediator::applyCreation);
    connect(cancelButton_, &QPushButton::clicked, this, &SVXModelDialogMediator::cancelCreation);
}

void SVXModelDialogMediator::applyCreation()
{
    if (!stack_ || !newModel_) return;
    const std::string name = nameEditor_->getName();
    // A refusal returns before anything is touched, so the creation mode goes on with the user's
    // entries still in the editors.
    if (!checkModelName(name, nullptr)) return;
    SVXGuard::run(&dialog_, [this, &name] {
        newModel_->setName(name);
        newModel_->setProperties(modelPropertiesEditor_->properties());
        newModel_->setItemProperties(itemPropertiesEditor_->properties());
        // Ownership leaves newModel_ here, and the stack receives a plain pointer. The reference
        // stays usable for the list and the event that follow. The event goes out last, when
        // receivers can already find the model in the stack with its name and properties set.
        Model& model = *newModel_.release();
        stack_->addModel(&model);
        stack_->setModified(true);
        modelList_->addModels({&model});
        SVXModelCreateEvent event(model);
        notifyEvent(event);
    });
    // After a completed creation release() has emptied the pointer and this does nothing. It
    // matters when the steps above ended before release: the unfinished model is then dropped, and
    // setModeCreation can start a new one.
    newModel_.reset();
    setModeStandard();
}

void SVXModelDialogMediator::cancelCreation()
{
    newModel_.reset();
    setModeStandard();
}

void SVXModelDialogMediator::modelSelectionChange()
{
    selectedModels_.clear();
    if (stack_) {
        // The list hands out const pointers. Looking each one up in the stack gives the changeable
        // model and drops entries the stack does not hold, so selectedModels_ contains only models
        // found in the stack at this moment.
        for (const Model* listed : modelList_->selectedModelObjects()) {
            const int index = stack_->findModel(listed);
            if (index >= 0) selectedModels_.push_back(stack_->getModel(index));
        }
    }
    if (selectedModels_.empty())
        setModeStandard();
    else
        setModeSelection();
}

// Also the way back from edition: it fills the editors again from the models, which shows the
// stored values after Apply and discards the entered ones after Cancel. selectedModels_ must be up
// to date before the call.
void SVXModelDialogMediator::setModeSelection()
{
    disconnectAll();
    modelList_->setEnabled(true);
    // A name can be edited for a single model only, since names are meant to differ within a
    // stack.
    if (selectedModels_.size() == 1) {
        nameEditor_->setEnabled(true);
        nameEditor_->setName(selectedModels_.front()->getName());
    } else {
        nameEditor_->clear();
        nameEditor_->setEnabled(false);
    }
    ModelProperties properties;
    ModelItemProperties itemProperties;
    if (!selectedModels_.empty()) {
        properties = selectedModels_.front()->getProperties();
        itemProperties = selectedModels_.front()->getItemProperties();
        // Starts from the first model and narrows step by step: with three models the editors show
        // the intersection of the first and second, intersected with the third. A single model
        // skips the loop and shows its own properties.
        for (std::size_t i = 1; i < selectedModels_.size(); ++i) {
            properties = properties.intersection(selectedModels_[i]->getProperties());
            itemProperties = itemProperties.intersection(selectedModels_[i]->getItemProperties());
        }
    }
    modelPropertiesEditor_->setEnabled(true);
    modelPropertiesEditor_->setGeometryBoxEnabled(false);
    modelPropertiesEditor_->setProperties(properties);
    itemPropertiesEditor_->setEnabled(true);
    itemPropertiesEditor_->setProperties(itemProperties);
    setButtons(false, true, false);
    // Connected only after the editors are filled; otherwise the setName and setProperties calls
    // above could raise modified and switch to edition before the user has changed anything.
    connect(applyButton_, &QPushButton::clicked, this, &SVXModelDialogMediator::applyEdition);
    connect(cancelButton_, &QPushButton::clicked, this, &SVXModelDialogMediator::cancelEdition);
    connect(nameEditor_, &SVXModelNameEditor::modified, this, &SVXModelDialogMediator::setModeEdition);
    connect(modelPropertiesEditor_, &SVXModelPropertiesEditor::modified, this,
            &SVXModelDialogMediator::setModeEdition);
    connect(itemPropertiesEditor_, &SVXModelItemPropertiesEditor::modified, this,
            &SVXModelDialogMediator::setModeEdition);
}

// Relies on the connections made by setModeSelection and therefore does not call disconnectAll:
// Apply and Cancel must stay tied to applyEdition and cancelEdition. Further modified signals only
// set the same states again. The list is locked so that the user cannot change the selection under
// unapplied entries.
void SVXModelDialogMediator::setModeEdition()
{
    modelList_->setEnabled(false);
    setButtons(false, false, true);
}

void SVXModelDialogMediator::applyEdition()
{
    if (!stack_ || selectedModels_.empty()) return;
    if (selectedModels_.size() == 1) {
        Model& model = *selectedModels_.front();
        const std::string name = nameEditor_->getName();
        // Passing the model lets an unchanged name through. A refused name leaves the edition mode
        // as it is, with no property applied yet.
        if (!checkModelName(name, &model)) return;
        model.setName(name);
        modelList_->updateNames();
    }
    // Read once before the loop, so every selected model gets the same entries whatever the
    // receivers of the events do to the editors.
    const ModelProperties properties = modelPropertiesEditor_->properties();
    const ModelItemProperties itemProperties = itemPropertiesEditor_->properties();
    SVXGuard::run(&dialog_, [&] {
        for (Model* model : selectedModels_) {
            // Each model starts from a copy of its own properties, and the editors' values are
            // merged in with update. Setting the editors' set directly would put one model's
            // values on all, although the editors show only an intersection.
            ModelProperties updated = model->getProperties();
            ModelItemProperties updatedItems = model->getItemProperties();
            SVXModelPropertiesEvent event(*model);
            // The old values are stored before update changes the two copies; after that the event
            // is the only place that still has them.
            event.setOldProperties(updated);
            event.setOldItemProperties(updatedItems);
            updated.update(properties);
            updatedItems.update(itemProperties);
            model->setProperties(updated);
            model->setItemProperties(updatedItems);
            notifyEvent(event);
            stack_->setModified(true);
        }
    });
    setModeSelection();
}

// Nothing has been written to the models in edition mode, so reloading the editors from them is
// enough to cancel.
void SVXModelDialogMediator::cancelEdition() { setModeSelection(); }

void SVXModelDialogMediator::deleteSelectedModels()
{
    if (!stack_ || selectedModels_.empty()) return;
    int items = 0;
    // Models without items are deleted without a question. With "A" holding 3 items and "B"
    // holding 2, the box says: Deleting models "A, etc." will delete 5 item(s).
    for (const Model* model : selectedModels_) items += model->getNumItems();
    if (items >= 1) {
        const QString first = QString::fromLatin1(selectedModels_.front()->getName());
        const QString text = (selectedModels_.size() == 1
                                  ? QStringLiteral("Deleting model \"") + first + QStringLiteral("\"")
                                  : QStringLiteral("Deleting models \"") + first + QStringLiteral(", etc.\"")) +
                             QStringLiteral(" will delete ") + QString::number(items) + QStringLiteral(" item(s).");
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Confirm deletion"), text, QMessageBox::NoButton,
                        &dialog_);
        // The text contains a model name typed by the user; as plain text, a name such as <b> is
        // shown as it is and not taken for markup.
        box.setTextFormat(Qt::PlainText);
        QPushButton* yes = box.addButton(QStringLiteral("Delete"), QMessageBox::AcceptRole);
        // The deletion cannot be undone: Return must not take it.
        box.setDefaultButton(box.addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole));
        box.exec();
        // Compared with the one button that agrees, so closing the box or pressing Escape counts
        // as a refusal.
        if (box.clickedButton() != yes) return;
    }
    SVXGuard::run(&dialog_, [this] {
        // A copy, because the member is emptied before the loop. selectedModels() then no longer
        // gives out models that are being deleted while the events are handled.
        const std::vector<Model*> models = selectedModels_;
        // Only the steps that work on these models or their items leave the history.
        stack_->history().forgetModels(std::vector<const Model*>(models.begin(), models.end()));
        selectedModels_.clear();
        for (Model* model : models) {
            // The order matters: items leave their slices and the event is sent while the model
            // still exists, since both use the model, and only then is it deleted.
            for (int i = 0; i < model->getNumItems(); ++i) model->getItem(i)->detachFromSlice();
            SVXModelDeleteEvent event(*model);
            notifyEvent(event);
            // Looked up anew for each model because deletions shift the later indices: when the
            // models at 0 and 2 go, the second one is at 1 by the time its turn comes.
            const int index = stack_->findModel(model);
            if (index >= 0) stack_->deleteModel(index);
            stack_->setModified(true);
        }
    });
    // Works from the list's own selection, which clearing selectedModels_ has not changed.
    modelList_->removeSelectedModels();
    setModeStandard();
}

// Needs stack_ set, which both callers test first. The model's own name is accepted before any
// search, because the search would find the model itself and report a duplicate. An empty name is
// searched for too, so it gets the duplicate warning if the stack already has a model without a
// name.
bool SVXModelDialogMediator::checkModelName(const std::string& name, const Model* edited) const
{
    if (edited && name == edited->getName()) return true;
    if (stack_->findModel(name) >= 0) {
        SVXWarningBox::show(&dialog_, QStringLiteral("Error: duplicate identifier.\n\n   A model named ") +
                                          QString::fromLatin1(name) +
                                          QStringLiteral(" already exists in this stack.\n"
                                                         "   Please enter another model name."));
        return false;
    }
    if (name.empty()) {
        SVXWarningBox::show(&dialog_, QStringLiteral("Error: missing identifier.\n\n"
                                                     "   The model name is empty.\n"
                                                     "   Please enter a model name."));
        return false;
    }
    return true;
}
