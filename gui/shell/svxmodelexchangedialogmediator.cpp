/*
 * Drives the transfer of models between a left and a right stack. Choosing a stack on one side
 * checks it against the other and lists its models; once both sides are set, the model lists open,
 * and picking a model enables the arrow that leads away from it. The arrow starts transfer, which
 * copies model by model and asks what to do when the destination has the name already. The setters
 * must run before initialize, and leftStack_ and rightStack_ stay null until a stack has been
 * accepted on that side.
 */
#include "gui/shell/svxmodelexchangedialogmediator.h"

#include <memory>
#include <vector>

#include <QtWidgets/QDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include "geometry/vertices.h"
#include "gui/framework/svxactionhistory.h"
#include "gui/framework/svxeventserver.h"
#include "gui/framework/svxguard.h"
#include "gui/framework/svxmodelevent.h"
#include "gui/framework/svxmodelitemevent.h"
#include "gui/framework/svxmodellistwidget.h"
#include "gui/framework/svxstack.h"
#include "gui/framework/svxstacklistwidget.h"
#include "gui/framework/svxstackserver.h"
#include "gui/shell/svxmodelexchangeactiondialog.h"
#include "gui/shell/svxwarningbox.h"
#include "imaging/imagesource.h"
#include "stack/model.h"
#include "stack/modelitem.h"
#include "stack/modelitemproperties.h"
#include "stack/modelproperties.h"
#include "stack/stackslice.h"

namespace {

QString quoted(const std::string& name) { return QStringLiteral("\"") + QString::fromLatin1(name) + QStringLiteral("\""); }

} // namespace

SVXModelExchangeDialogMediator::SVXModelExchangeDialogMediator(QDialog& dialog)
    : leftStack_(nullptr),
      rightStack_(nullptr),
      dialog_(dialog),
      leftStacks_(nullptr),
      rightStacks_(nullptr),
      leftModels_(nullptr),
      rightModels_(nullptr),
      leftToRight_(nullptr),
      rightToLeft_(nullptr),
      leftLabel_(nullptr),
      rightLabel_(nullptr),
      choice_(3)
{
}

SVXModelExchangeDialogMediator::~SVXModelExchangeDialogMediator()
{
    SVXEventServer::detach(*this);
}

void SVXModelExchangeDialogMediator::setStackListWidgets(SVXStackListWidget& left, SVXStackListWidget& right)
{
    leftStacks_ = &left;
    rightStacks_ = &right;
    connect(leftStacks_, &SVXStackListWidget::selectionChanged, this,
            &SVXModelExchangeDialogMediator::stackSelectionChangeLeft);
    connect(rightStacks_, &SVXStackListWidget::selectionChanged, this,
            &SVXModelExchangeDialogMediator::stackSelectionChangeRight);
}

void SVXModelExchangeDialogMediator::setModelListWidgets(SVXModelListWidget& left, SVXModelListWidget& right)
{
    leftModels_ = &left;
    rightModels_ = &right;
    connect(leftModels_, &QListWidget::itemSelectionChanged, this,
            &SVXModelExchangeDialogMediator::modelSelectionChangeLeft);
    connect(rightModels_, &QListWidget::itemSelectionChanged, this,
            &SVXModelExchangeDialogMediator::modelSelectionChangeRight);
}

// Both arrows lead to the same slot, which tells them apart by the sender.
void SVXModelExchangeDialogMediator::setLeftToRightButton(QPushButton& button)
{
    leftToRight_ = &button;
    connect(leftToRight_, &QPushButton::clicked, this, &SVXModelExchangeDialogMediator::processTransferRequest);
}

void SVXModelExchangeDialogMediator::setRightToLeftButton(QPushButton& button)
{
    rightToLeft_ = &button;
    connect(rightToLeft_, &QPushButton::clicked, this, &SVXModelExchangeDialogMediator::processTransferRequest);
}

void SVXModelExchangeDialogMediator::setModelLabelLeft(QLabel& label) { leftLabel_ = &label; }

void SVXModelExchangeDialogMediator::setModelLabelRight(QLabel& label) { rightLabel_ = &label; }

// Both sides offer the same stacks, so the same one can be picked twice; compatibleStacks refuses
// that. The lists are filled once, from the stacks the server has at this moment.
void SVXModelExchangeDialogMediator::initialize()
{
    SVXStackServer& server = SVXStackServer::stackServer;
    for (int i = 0; i < server.getNumStacks(); ++i) {
        leftStacks_->addStack(*server.getStack(i));
        rightStacks_->addStack(*server.getStack(i));
    }
    setModeStandard();
}

// The stack lists stay enabled, since choosing a stack on each side is the way out of this mode.
void SVXModelExchangeDialogMediator::setModeStandard()
{
    leftModels_->setEnabled(false);
    rightModels_->setEnabled(false);
    leftToRight_->setEnabled(false);
    rightToLeft_->setEnabled(false);
}

void SVXModelExchangeDialogMediator::setModeChoiceModels()
{
    leftModels_->setEnabled(true);
    rightModels_->setEnabled(true);
    leftModels_->clearSelected();
    rightModels_->clearSelected();
    // The arrows go off after the selections are cleared, so they end up disabled whatever the
    // selection handlers did in between.
    leftToRight_->setEnabled(false);
    rightToLeft_->setEnabled(false);
}

void SVXModelExchangeDialogMediator::setModeModelSelectedLeft()
{
    leftToRight_->setEnabled(true);
    rightToLeft_->setEnabled(false);
}

void SVXModelExchangeDialogMediator::setModeModelSelectedRight()
{
    leftToRight_->setEnabled(false);
    rightToLeft_->setEnabled(true);
}

void SVXModelExchangeDialogMediator::stackSelectionChangeLeft()
{
    stackSelectionChange(*leftStacks_, *leftModels_, *leftLabel_, leftStack_, rightStack_);
}

void SVXModelExchangeDialogMediator::stackSelectionChangeRight()
{
    stackSelectionChange(*rightStacks_, *rightModels_, *rightLabel_, rightStack_, leftStack_);
}

// One routine for both sides: side refers to the caller's own leftStack_ or rightStack_, so
// assigning to it changes the mediator, while other is only compared with.
void SVXModelExchangeDialogMediator::stackSelectionChange(SVXStackListWidget& stacks, SVXModelListWidget& models,
                                                          QLabel& label, SVXStack*& side, SVXStack* other)
{
    label.clear();
    models.removeModels();
    // Reset before any test: with no selection or a refused stack, the side stays null and
    // processTransferRequest does nothing.
    side = nullptr;
    const std::vector<SVXStack*> selected = stacks.selectedStacks();
    if (selected.empty()) return;
    SVXStack* chosen = selected.front();
    // Starts as false, so a check that ends early inside the guard counts as incompatible.
    bool compatible = false;
    SVXGuard::run(&dialog_, [&] { compatible = compatibleStacks(chosen, other); });
    if (!compatible) {
        stacks.clearSelected();
        return;
    }
    side = chosen;
    label.setText(QStringLiteral("Models in ") + QString::fromLatin1(chosen->getName()));
    std::vector<const Model*> list;
    for (int i = 0; i < chosen->getNumModels(); ++i) list.push_back(chosen->getModel(i));
    models.addModels(list);
    // With only one side chosen its models are listed but cannot be picked, as there is nowhere to
    // copy them yet.
    if (other) setModeChoiceModels();
}

// A side not chosen yet has nothing to conflict with, so the first choice passes. The same stack
// on both sides is refused without a message; the other two refusals name both stacks in a
// warning.
bool SVXModelExchangeDialogMediator::compatibleStacks(const SVXStack* chosen, const SVXStack* other) const
{
    if (!chosen || !other) return true;
    if (chosen == other) return false;
    const QString names = QStringLiteral("Stacks ") + quoted(chosen->getName()) + QStringLiteral(" and ") +
                          quoted(other->getName());
    if (chosen->getNumSlices() != other->getNumSlices()) {
        SVXWarningBox::show(&dialog_, QStringLiteral("Stack size error:\n\n") + names +
                                          QStringLiteral(" have different sizes"));
        return false;
    }
    // The counts are equal by now, so one index is valid in both stacks. Slices are compared in
    // pairs because copyItems places items by slice index: 512 x 512 against 512 x 256 at any
    // position is enough to refuse.
    for (int i = 0; i < chosen->getNumSlices(); ++i) {
        const Vector<int> a = chosen->getSlice(i)->getImageSource().getSize();
        const Vector<int> b = other->getSlice(i)->getImageSource().getSize();
        if (a[0] != b[0] || a[1] != b[1]) {
            SVXWarningBox::show(&dialog_, QStringLiteral("Image size error.\n\n") + names +
                                              QStringLiteral(" have slices with different image sizes"));
            return false;
        }
    }
    return true;
}

void SVXModelExchangeDialogMediator::modelSelectionChangeLeft()
{
    rightModels_->clearSelected();
    // An emptied selection leaves the arrows as they are; a transfer started with nothing selected
    // runs through no model and copies nothing.
    if (!leftModels_->selectedModels().isEmpty()) setModeModelSelectedLeft();
}

void SVXModelExchangeDialogMediator::modelSelectionChangeRight()
{
    leftModels_->clearSelected();
    if (!rightModels_->selectedModels().isEmpty()) setModeModelSelectedRight();
}

void SVXModelExchangeDialogMediator::processTransferRequest()
{
    if (!leftStack_ || !rightStack_) return;
    // Anything but the right-to-left button means left to right, including a direct call, for
    // which sender() is null.
    if (sender() == rightToLeft_)
        transfer(*rightModels_, *leftModels_, *rightStack_, *leftStack_);
    else
        transfer(*leftModels_, *rightModels_, *leftStack_, *rightStack_);
}

void SVXModelExchangeDialogMediator::transfer(SVXModelListWidget& sourceList, SVXModelListWidget& destinationList,
                                              SVXStack& source, SVXStack& destination)
{
    // Every transfer starts from "do nothing", so an answer from an earlier one is not reused.
    choice_ = 3;
    bool forAll = false;
    for (const Model* listed : sourceList.selectedModelObjects()) {
        // The list gives const pointers, and the lookup skips a model that the source no longer
        // has.
        const int index = source.findModel(listed);
        if (index < 0) continue;
        const Model& model = *source.getModel(index);
        const std::string name = model.getName();
        // Searched anew for each model, so copies made earlier in this loop count. If two models
        // named "Axon" are selected and the destination has none, the first is copied without a
        // question and the second raises one.
        const int existing = destination.findModel(name);
        if (existing < 0) {
            SVXGuard::run(&dialog_, [&] {
                Model& copy = copyModel(model, name, source, destination);
                destinationList.addModels({&copy});
            });
            continue;
        }
        // Once the box is ticked, the question is not shown again, and choice_ keeps its last
        // value for every later clash in this transfer.
        if (!forAll) {
            SVXModelExchangeActionDialog question(&dialog_);
            question.setModelName(QString::fromLatin1(name));
            question.exec();
            choice_ = question.getChoice();
            forAll = question.getForAll();
        }
        // Of several models of the name, the first in the destination's order.
        Model& target = *destination.getModel(existing);
        SVXGuard::run(&dialog_, [&] {
            switch (choice_) {
            // The row goes before the model, as the list must not be left with a pointer to a
            // deleted model. After deleteModel the target reference is dead and must not be used.
            case 0: {
                destinationList.removeModel(&target);
                deleteModel(target, destination);
                Model& copy = copyModel(model, name, source, destination);
                destinationList.addModels({&copy});
                break;
            }
            case 1: {
                Model& copy = copyModel(model, generateCopyName(name, destination), source, destination);
                destinationList.addModels({&copy});
                break;
            }
            // The list needs no change, because the target is already shown in it and keeps its
            // name.
            case 2:
                appendModel(model, target, source, destination);
                break;
            default:
                break;
            }
        });
    }
}

// Copies the name given, both sets of properties and then the items, and returns a reference to
// the model now held by the destination. It does not test the name; the caller decides whether a
// duplicate is wanted.
Model& SVXModelExchangeDialogMediator::copyModel(const Model& model, const std::string& name, const Stack& source,
                                                 SVXStack& destination)
{
    auto copy = std::make_unique<Model>();
    copy->setName(name);
    copy->setProperties(model.getProperties());
    copy->setItemProperties(model.getItemProperties());
    Model& added = *copy;
    // The model joins the destination and is announced before its items are copied. copyItems
    // sends an event for each item, and its receivers have to know the model by then.
    destination.addModel(copy.release());
    destination.setModified(true);
    SVXModelCreateEvent event(added);
    notifyEvent(event);
    copyItems(model, added, source, destination);
    return added;
}

// Places each item by position: one on slice 4 of the source goes to slice 4 of the destination.
// An item whose slice the source does not find, or whose index the destination lacks, is left out
// without a message. It does not mark the destination as modified; that is left to the callers.
void SVXModelExchangeDialogMediator::copyItems(const Model& model, Model& target, const Stack& source,
                                               SVXStack& destination)
{
    for (int k = 0; k < model.getNumItems(); ++k) {
        const ModelItem& item = *model.getItem(k);
        const int slice = source.findSlice(item.getSlice());
        if (slice < 0 || slice >= destination.getNumSlices()) continue;
        auto copy = std::make_unique<ModelItem>();
        // Model and slice must be set before attach(), which takes no arguments and can work only
        // with what the item holds.
        copy->setModel(&target);
        copy->setSlice(destination.getSlice(slice));
        Vertices<int> vertices(item.getVertices());
        vertices.detach();
        copy->setVertices(vertices);
        // From here the unique pointer no longer owns the item, so it outlives this pass of the
        // loop and stays in the destination.
        ModelItem& added = *copy.release();
        added.attach();
        SVXModelItemCreateEvent event(added);
        notifyEvent(event);
    }
}

// Expects a model of the destination, as its index is used without a test. History steps go first,
// then the links to the slices, then the event is sent while receivers can still read the model;
// the deletion comes last, and the reference is invalid on return.
void SVXModelExchangeDialogMediator::deleteModel(Model& model, SVXStack& destination)
{
    // Only the steps that work on the model or its items leave the history.
    destination.history().forgetModels({&model});
    for (int k = 0; k < model.getNumItems(); ++k) model.getItem(k)->detachFromSlice();
    SVXModelDeleteEvent event(model);
    notifyEvent(event);
    destination.deleteModel(destination.findModel(&model));
    destination.setModified(true);
}

void SVXModelExchangeDialogMediator::appendModel(const Model& model, Model& target, const Stack& source,
                                                 SVXStack& destination)
{
    copyItems(model, target, source, destination);
    // Needed here because copyItems does not do it; copyModel marks the destination by itself.
    destination.setModified(true);
}

// Adds the suffix until no model in the stack has the name: if "Axon" and "Axon (copy)" are taken,
// the result is "Axon (copy) (copy)". A free name comes back unchanged. The loop ends because each
// try is longer than the last and a stack has a finite number of models.
std::string SVXModelExchangeDialogMediator::generateCopyName(const std::string& name, const Stack& stack)
{
    std::string candidate = name;
    while (stack.findModel(candidate) >= 0) candidate += " (copy)";
    return candidate;
}
