/*
 * Runs a contour tool from activation to cleanup around a modal dialog. Activating picks the
 * slice's selected item, gives the canvas a scratch item to draw and blocks in the dialog; value
 * changes meanwhile reach updatePreview, which replaces the scratch item's vertices. If the dialog
 * is accepted, commit turns the result into vertex change actions grouped in one history step. The
 * item and preview pointers are null between runs.
 */
#include "gui/views/svxsliceeditwidgetmediatorpreviewdelegate.h"

#include <QtWidgets/QDialog>

#include "gui/framework/svxactionhistory.h"
#include "gui/framework/svxguard.h"
#include "gui/framework/svxitemverticeschangeaction.h"
#include "geometry/vertexserver.h"
#include "gui/framework/svxstack.h"
#include "gui/views/svxsliceeditwidgetcanvas.h"
#include "stack/modelitem.h"
#include "stack/stackslice.h"

SVXSliceEditWidgetMediatorPreviewDelegate::SVXSliceEditWidgetMediatorPreviewDelegate(
    SVXSliceEditWidgetMediator& mediator)
    : SVXSliceEditWidgetMediatorDelegate(mediator), item_(nullptr), preview_(nullptr), dialog_(nullptr)
{
}

SVXSliceEditWidgetMediatorPreviewDelegate::~SVXSliceEditWidgetMediatorPreviewDelegate() { delete preview_; }

bool SVXSliceEditWidgetMediatorPreviewDelegate::worksOn(const Model& model) const
{
    return item_ && item_->getModel() == &model;
}

void SVXSliceEditWidgetMediatorPreviewDelegate::activate()
{
    SVXSliceEditWidgetMediatorDelegate::activate();
    SVXSliceEditWidgetCanvas& canvas = getEditCanvas();
    item_ = canvas.hasSlice() ? canvas.getSlice().getSelectedItem() : nullptr;
    // Without a selected item or a stack the run ends at once; item_ is cleared again because
    // worksOn reads it as the sign of a run.
    if (!item_ || !getStack()) {
        item_ = nullptr;
        SVXSliceEditWidgetMediatorDelegate::deactivate();
        return;
    }
    preview_ = new ModelItem;
    preview_->setModel(item_->getModel());
    preview_->setSlice(item_->getSlice());
    canvas.setExtraItem(preview_);

    bool detached = false;
    bool accepted = false;
    // Declared outside the guarded call so that the dialog outlives it: commit may still read its
    // settings.
    std::unique_ptr<QDialog> dialog;
    SVXGuard::run(&canvas, [&] {
        dialog = makeDialog();
        dialog_ = dialog.get();
        if (hidesItem()) {
            item_->detachFromSlice();
            detached = true;
        }
        initPreview();
        accepted = dialog->exec() == QDialog::Accepted;
    });
    dialog_ = nullptr;
    // Back on its slice whatever happened, at the end of the list.
    if (detached) item_->attachToSlice();
    if (accepted) SVXGuard::run(&canvas, [&] { commit(); });
    dialog.reset();
    // The canvas lets go of the preview before it is deleted. finish comes after item_ and
    // preview_ are null, so an override must not use them.
    canvas.setExtraItem(nullptr);
    canvas.updateOverlay();
    delete preview_;
    preview_ = nullptr;
    spare_ = Vertices<int>();
    item_ = nullptr;
    finish();
    SVXSliceEditWidgetMediatorDelegate::deactivate();
}

void SVXSliceEditWidgetMediatorPreviewDelegate::cancel()
{
    if (dialog_) dialog_->reject();
}

void SVXSliceEditWidgetMediatorPreviewDelegate::updatePreview(const std::function<Vertices<int>()>& compute,
                                                              bool selected)
{
    if (!preview_) return;
    SVXGuard::run(dialog_ ? static_cast<QWidget*>(dialog_) : &getEditCanvas(), [&] {
        // Computed into a local list first, so a failing computation never reaches the preview.
        const Vertices<int> vertices = compute();
        preview_->setVertices(vertices);
        if (selected) preview_->selection.set(true);
    });
    getEditCanvas().updateOverlay();
}

void SVXSliceEditWidgetMediatorPreviewDelegate::updatePreview(const std::function<void(Vertices<int>&)>& fill,
                                                              bool selected)
{
    if (!preview_) return;
    SVXGuard::run(dialog_ ? static_cast<QWidget*>(dialog_) : &getEditCanvas(), [&] {
        // Storage that another list still shares is left to it.
        if (spare_.getServer() && spare_.getServer()->getRefs() > 1) spare_ = Vertices<int>();
        fill(spare_);
        // Two lists take turns: the preview takes the filled one and spare_ gets the one it held.
        // If updates 1 and 2 fill A and B, update 3 fills A again while B is shown.
        preview_->exchangeVertices(spare_);
        if (selected) preview_->selection.set(true);
    });
    getEditCanvas().updateOverlay();
}

Vertices<int> SVXSliceEditWidgetMediatorPreviewDelegate::privateCopy(const Vertices<int>& vertices)
{
    Vertices<int> copy(vertices);
    copy.detach();
    return copy;
}

void SVXSliceEditWidgetMediatorPreviewDelegate::commitItem()
{
    changeVertices({{item_, privateCopy(preview_->getVertices())}});
}

void SVXSliceEditWidgetMediatorPreviewDelegate::changeVertices(
    std::vector<std::pair<ModelItem*, Vertices<int>>> changes)
{
    SVXStack* stack = getStack();
    if (!stack || changes.empty()) return;
    std::vector<std::unique_ptr<SVXItemVerticesChangeAction>> actions;
    for (auto& [item, vertices] : changes) {
        actions.push_back(std::make_unique<SVXItemVerticesChangeAction>(*item));
        actions.back()->setVertices(vertices);
    }
    // Every action is built before the first is applied, and the history takes ownership only
    // after all were applied.
    for (auto& action : actions) action->apply();
    SVXActionHistory& history = stack->history();
    history.openStep();
    for (auto& action : actions) history.push(action.release(), false);
    history.closeStep();
}
