/*
 * Removes from chosen models what lies outside a reference model, either whole models or single
 * vertices. setStack() fills the lists, a selection change updates the Apply button, and apply()
 * looks the selection up in the stack again, runs the mode and refills the lists. Every change
 * goes through push(), which applies an action and records it in the stack's history within the
 * step that apply() opened. The point mode works slice by slice and uses a grid per reference
 * contour to avoid testing each vertex against the full curve.
 */
#include "gui/shell/svxmodelfilterdialogmediator.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <utility>

#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QDialog>
#include <QtWidgets/QPushButton>

#include "geometry/curve.h"
#include "gui/framework/svxactionhistory.h"
#include "gui/framework/svxactionstepguard.h"
#include "gui/framework/svxeventbatchguard.h"
#include "gui/framework/svxeventserver.h"
#include "gui/framework/svxguard.h"
#include "gui/framework/svxitemdeletionaction.h"
#include "gui/framework/svxmodeldeletionaction.h"
#include "gui/framework/svxmodellistwidget.h"
#include "gui/framework/svxremoveselectionaction.h"
#include "gui/framework/svxselectionaction.h"
#include "gui/framework/svxstack.h"
#include "gui/framework/svxwaitcursor.h"
#include "stack/model.h"
#include "stack/modelitem.h"
#include "stack/modelproperties.h"
#include "stack/stackslice.h"

namespace {

// A reference contour with a grid over the box of its vertices. A point outside the
// box is neither inside the contour nor one of its vertices; all points of a cell that
// no edge reaches are on the same side of the contour, so one test answers for them.
// Other points are tested one by one: the answers are those of the contour itself.
class Contour
{
public:
    // An item without vertices leaves state_ empty, and contains() then answers false for every
    // point.
    explicit Contour(const ModelItem& item) : curve_(item.getVertices(), false)
    {
        const Vertices<int>& vertices = item.getVertices();
        const int n = vertices.getNumVertices();
        if (n == 0) return;
        minX_ = maxX_ = vertices.vertex(0)[0];
        minY_ = maxY_ = vertices.vertex(0)[1];
        for (int k = 1; k < n; ++k) {
            const Vector<int>& v = vertices.vertex(k);
            minX_ = std::min(minX_, v[0]);
            maxX_ = std::max(maxX_, v[0]);
            minY_ = std::min(minY_, v[1]);
            maxY_ = std::max(maxY_, v[1]);
        }
        // The grid has about as many cells as the contour has vertices, with at most 64 per side.
        // For 100 vertices it is 10 by 10.
        cells_ = static_cast<int>(std::clamp(std::sqrt(static_cast<double>(n)), 1.0, 64.0));
        // The added 1 keeps the width above zero for a flat box and keeps the largest coordinate
        // inside the last column: for x from 0 to 100 and 10 cells the width is 11, and
        // column(100) is 9. The 64-bit difference cannot overflow for coordinates far apart.
        cellWidth_ = (std::int64_t(maxX_) - minX_) / cells_ + 1;
        cellHeight_ = (std::int64_t(maxY_) - minY_) / cells_ + 1;
        state_.assign(static_cast<std::size_t>(cells_) * cells_, Unknown);
        // Every cell that the box of an edge overlaps, the closing edge included.
        for (int k = 0; k < n; ++k) {
            const Vector<int>& a = vertices.vertex(k);
            const Vector<int>& b = vertices.vertex(k + 1 < n ? k + 1 : 0);
            const int i0 = column(std::min(a[0], b[0])), i1 = column(std::max(a[0], b[0]));
            const int j0 = row(std::min(a[1], b[1])), j1 = row(std::max(a[1], b[1]));
            for (int j = j0; j <= j1; ++j)
                for (int i = i0; i <= i1; ++i) state_[cell(i, j)] = Crossed;
        }
    }

    // Not const, because the answer for a cell without edges is worked out on the first question
    // and kept in state_.
    bool contains(const Vector<int>& p)
    {
        if (state_.empty() || p[0] < minX_ || p[0] > maxX_ || p[1] < minY_ || p[1] > maxY_) return false;
        const int i = column(p[0]);
        const int j = row(p[1]);
        // A reference, so that the assignment below stores the result in the grid.
        signed char& state = state_[cell(i, j)];
        if (state == Crossed) return curve_.contains(p, 0, 1);
        if (state == Unknown) {
            // The lower corner of the cell stands for all its points. It is never beyond p, so it
            // fits into an int again.
            Vector<int> corner(2);
            corner[0] = static_cast<int>(minX_ + i * cellWidth_);
            corner[1] = static_cast<int>(minY_ + j * cellHeight_);
            state = curve_.contains(corner, 0, 1) ? Inside : Outside;
        }
        return state == Inside;
    }

private:
    enum : signed char { Unknown, Crossed, Inside, Outside };
    int column(int x) const { return static_cast<int>((std::int64_t(x) - minX_) / cellWidth_); }
    int row(int y) const { return static_cast<int>((std::int64_t(y) - minY_) / cellHeight_); }
    std::size_t cell(int i, int j) const { return static_cast<std::size_t>(j) * cells_ + i; }

    Curve<int> curve_;
    int minX_ = 0, maxX_ = 0, minY_ = 0, maxY_ = 0;
    int cells_ = 1;
    std::int64_t cellWidth_ = 1, cellHeight_ = 1;
    std::vector<signed char> state_;
};

bool listed(const std::vector<Model*>& models, const Model* model)
{
    return std::find(models.begin(), models.end(), model) != models.end();
}

} // namespace

SVXModelFilterDialogMediator::SVXModelFilterDialogMediator(QDialog& dialog)
    : stack_(nullptr),
      dialog_(dialog),
      referenceList_(nullptr),
      modelList_(nullptr),
      modes_(nullptr),
      applyButton_(nullptr),
      cancelButton_(nullptr)
{
}

// Detaches from the event server first, so that no event is delivered to an object being
// destroyed.
SVXModelFilterDialogMediator::~SVXModelFilterDialogMediator()
{
    SVXEventServer::detach(*this);
}

void SVXModelFilterDialogMediator::setReferenceModelListWidget(SVXModelListWidget& list)
{
    referenceList_ = &list;
    referenceList_->setSelectionMode(QAbstractItemView::SingleSelection);
    connect(referenceList_, &QListWidget::itemSelectionChanged, this,
            &SVXModelFilterDialogMediator::modelSelectionChange);
}

void SVXModelFilterDialogMediator::setModelListWidget(SVXModelListWidget& list)
{
    modelList_ = &list;
    modelList_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    connect(modelList_, &QListWidget::itemSelectionChanged, this, &SVXModelFilterDialogMediator::modelSelectionChange);
}

void SVXModelFilterDialogMediator::setModeButtonGroup(QButtonGroup& group) { modes_ = &group; }

void SVXModelFilterDialogMediator::setApplyButton(QPushButton& button)
{
    applyButton_ = &button;
    applyButton_->setEnabled(false);
    connect(applyButton_, &QPushButton::clicked, this, &SVXModelFilterDialogMediator::apply);
}

void SVXModelFilterDialogMediator::setCancelButton(QPushButton& button)
{
    cancelButton_ = &button;
    connect(cancelButton_, &QPushButton::clicked, this, &SVXModelFilterDialogMediator::cancel);
}

void SVXModelFilterDialogMediator::setStack(SVXStack& stack)
{
    stack_ = &stack;
    updateModelLists();
}

// Any model can be processed, but only those whose properties explicitly define the polygon
// geometry are offered as reference, since the filter needs closed contours. Called without a
// stack, it leaves both lists empty. The final call brings the Apply button in line with the new
// lists.
void SVXModelFilterDialogMediator::updateModelLists()
{
    referenceList_->removeModels();
    modelList_->removeModels();
    if (stack_) {
        std::vector<const Model*> all;
        std::vector<const Model*> polygons;
        for (int i = 0; i < stack_->getNumModels(); ++i) {
            const Model* model = stack_->getModel(i);
            all.push_back(model);
            const ModelProperties& properties = model->getProperties();
            if (properties.definesGeometry() && properties.getGeometry() == Polygon) polygons.push_back(model);
        }
        modelList_->addModels(all);
        referenceList_->addModels(polygons);
    }
    modelSelectionChange();
}

void SVXModelFilterDialogMediator::modelSelectionChange()
{
    applyButton_->setEnabled(referenceList_->selectedModels().size() == 1 && !modelList_->selectedModels().isEmpty());
}

void SVXModelFilterDialogMediator::cancel() { dialog_.reject(); }

// Does nothing without a stack, without exactly one reference, or when the stack no longer finds
// that reference.
void SVXModelFilterDialogMediator::apply()
{
    if (!stack_) return;
    const std::vector<const Model*> references = referenceList_->selectedModelObjects();
    if (references.size() != 1) return;
    const int referenceIndex = stack_->findModel(references.front());
    if (referenceIndex < 0) return;
    const Model* reference = stack_->getModel(referenceIndex);
    std::vector<Model*> models;
    // The lists give const models; the lookup yields the stack's modifiable ones and drops those
    // it does not find. The reference is left out too, so it is never filtered against itself,
    // even when selected in both lists.
    for (const Model* chosen : modelList_->selectedModelObjects()) {
        const int index = stack_->findModel(chosen);
        if (index >= 0 && stack_->getModel(index) != reference) models.push_back(stack_->getModel(index));
    }
    const int mode = modes_ ? modes_->checkedId() : 0;
    SVXGuard::run(&dialog_, [&] {
        SVXActionStepGuard step(stack_->history());
        // Declared after the step, so the batch ends first on every way out. The inner block ends
        // the wait cursor before either is closed.
        SVXEventBatchGuard batch;
        {
            const SVXWaitCursor cursor;
            if (mode == 1)
                removeNotIncludedPoints(*reference, models);
            else
                removeNonIntersectingModels(*reference, models);
        }
        batch.close();
        step.close();
    });
    // Models may have been deleted, so the lists must not keep showing them.
    updateModelLists();
}

void SVXModelFilterDialogMediator::push(std::unique_ptr<SVXAction> action)
{
    // If apply() throws, the pointer still owns the action and destroys it, and nothing reaches
    // the history. Only an applied action is released to it.
    action->apply();
    stack_->history().push(action.release(), false);
}

void SVXModelFilterDialogMediator::removeNonIntersectingModels(const Model& reference, const std::vector<Model*>& models)
{
    for (Model* model : models)
        if (!reference.partiallyContains(*model))
            push(std::make_unique<SVXModelDeletionAction>(*stack_, *model));
}

void SVXModelFilterDialogMediator::removeNotIncludedPoints(const Model& reference, const std::vector<Model*>& models)
{
    for (int i = 0; i < stack_->getNumSlices(); ++i) removeOutside(*stack_->getSlice(i), reference, models);
}

// Vertices inside at least one reference contour of the slice stay; the others go. In a slice
// without a reference contour every vertex counts as outside, so the items of the chosen models
// there are deleted entirely.
void SVXModelFilterDialogMediator::removeOutside(StackSlice& slice, const Model& reference,
                                                 const std::vector<Model*>& models)
{
    std::vector<Contour> contours;
    for (int k = 0; k < slice.getNumItems(); ++k)
        if (slice.getItem(k)->getModel() == &reference) contours.emplace_back(*slice.getItem(k));
    // Runs downwards, so that deleting item k does not shift the indices still to be visited.
    for (int k = slice.getNumItems() - 1; k >= 0; --k) {
        ModelItem& item = *slice.getItem(k);
        if (!listed(models, item.getModel())) continue;
        const int n = item.getSize();
        // Starts with every vertex selected; each contour then deselects those it contains. What
        // is left is the part to remove, and a vertex already deselected is not tested again.
        ModelItemSelection selection;
        selection.reset(n);
        selection.set(true);
        const Vertices<int>& vertices = item.getVertices();
        for (Contour& contour : contours)
            for (int v = n - 1; v >= 0; --v)
                if (selection.isSelected(v) && contour.contains(vertices.vertex(v))) selection.set(false, v, false);
        if (selection.isEmpty()) continue;
        const int outside = selection.getSize();
        const ModelProperties& properties = item.getModel()->getProperties();
        // An item whose model defines no geometry is treated as a polygon.
        const MPrimitive geometry = properties.definesGeometry() ? properties.getGeometry() : Polygon;
        bool whole = selection.isComplete();
        // What would remain must still form a shape: three vertices for a polygon, two for a
        // polyline. Of a polygon with 10 vertices, 7 outside leave 3 and the item stays, while 8
        // outside leave 2 and it is deleted. Other geometries are deleted only when all their
        // vertices are outside.
        if (!whole && ((geometry == Polygon && outside >= n - 2) || (geometry == Polyline && outside >= n - 1))) {
            whole = true;
            selection.set(true);
        }
        // The removal actions are given only the item, so the selection has to be applied to it
        // first. It is pushed as an action of its own and thus belongs to the same step.
        auto select = std::make_unique<SVXSelectionAction>(item);
        select->setSelection(selection);
        push(std::move(select));
        if (whole)
            push(std::make_unique<SVXItemDeletionAction>(item));
        else
            push(std::make_unique<SVXRemoveSelectionAction>(item));
    }
}
