#include "gui/shell/svxmodelfilterdialogmediator.h"

#include <algorithm>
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

// A reference contour and the box of its vertices: a point outside the box is
// neither inside the contour nor one of its vertices.
struct Contour {
    explicit Contour(const ModelItem& item) : curve(item.getVertices(), false)
    {
        const Vertices<int>& vertices = item.getVertices();
        for (int k = 0; k < vertices.getNumVertices(); ++k) {
            const Vector<int>& v = vertices.vertex(k);
            if (k == 0) {
                minX = maxX = v[0];
                minY = maxY = v[1];
            } else {
                minX = std::min(minX, v[0]);
                maxX = std::max(maxX, v[0]);
                minY = std::min(minY, v[1]);
                maxY = std::max(maxY, v[1]);
            }
        }
    }
    bool boxHolds(const Vector<int>& p) const { return p[0] >= minX && p[0] <= maxX && p[1] >= minY && p[1] <= maxY; }

    Curve<int> curve;
    int minX = 0, maxX = -1, minY = 0, maxY = -1;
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

void SVXModelFilterDialogMediator::apply()
{
    if (!stack_) return;
    const QStringList references = referenceList_->selectedModels();
    if (references.size() != 1) return;
    const int referenceIndex = stack_->findModel(references.front().toLatin1().toStdString());
    if (referenceIndex < 0) return;
    const Model* reference = stack_->getModel(referenceIndex);
    std::vector<Model*> models;
    for (const QString& name : modelList_->selectedModels()) {
        const int index = stack_->findModel(name.toLatin1().toStdString());
        if (index >= 0 && stack_->getModel(index) != reference) models.push_back(stack_->getModel(index));
    }
    const int mode = modes_ ? modes_->checkedId() : 0;
    SVXGuard::run(&dialog_, [&] {
        SVXActionStepGuard step(stack_->history());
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
    updateModelLists();
}

void SVXModelFilterDialogMediator::push(std::unique_ptr<SVXAction> action)
{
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

void SVXModelFilterDialogMediator::removeOutside(StackSlice& slice, const Model& reference,
                                                 const std::vector<Model*>& models)
{
    std::vector<Contour> contours;
    for (int k = 0; k < slice.getNumItems(); ++k)
        if (slice.getItem(k)->getModel() == &reference) contours.emplace_back(*slice.getItem(k));
    for (int k = slice.getNumItems() - 1; k >= 0; --k) {
        ModelItem& item = *slice.getItem(k);
        if (!listed(models, item.getModel())) continue;
        const int n = item.getSize();
        ModelItemSelection selection;
        selection.reset(n);
        selection.set(true);
        const Vertices<int>& vertices = item.getVertices();
        for (const Contour& contour : contours)
            for (int v = n - 1; v >= 0; --v) {
                if (!selection.isSelected(v)) continue;
                const Vector<int>& p = vertices.vertex(v);
                if (contour.boxHolds(p) && contour.curve.contains(p, 0, 1)) selection.set(false, v, false);
            }
        if (selection.isEmpty()) continue;
        const int outside = selection.getSize();
        const ModelProperties& properties = item.getModel()->getProperties();
        const MPrimitive geometry = properties.definesGeometry() ? properties.getGeometry() : Polygon;
        bool whole = selection.isComplete();
        if (!whole && ((geometry == Polygon && outside >= n - 2) || (geometry == Polyline && outside >= n - 1))) {
            whole = true;
            selection.set(true);
        }
        auto select = std::make_unique<SVXSelectionAction>(item);
        select->setSelection(selection);
        push(std::move(select));
        if (whole)
            push(std::make_unique<SVXItemDeletionAction>(item));
        else
            push(std::make_unique<SVXRemoveSelectionAction>(item));
    }
}
