/*
 * Links a list of models to a table of one model's items: a selection change in the list is looked
 * up in the stack, and the model found there is handed to the table. A selection has no effect
 * until setStack has been called. The stack and its models are held by plain pointer and not
 * owned, so removeModel and clearStack must run before the objects they concern are destroyed.
 */
#include "gui/analysis/svxmodelitemanalysiswidget.h"

#include <vector>

#include <QtWidgets/QHBoxLayout>

#include "gui/analysis/svxmodelitemanalysistable.h"
#include "gui/framework/svxguard.h"
#include "gui/framework/svxmodellistwidget.h"
#include "gui/framework/svxsplitter.h"
#include "gui/framework/svxstack.h"
#include "stack/model.h"

SVXModelItemAnalysisWidget::SVXModelItemAnalysisWidget(QWidget* parent)
    : QWidget(parent), stack_(nullptr), model_(nullptr)
{
    splitter_ = new SVXSplitter(this, QStringLiteral("itemAnalysisWidgetSplitter"));
    splitter_->setOrientation(Qt::Horizontal);
    splitter_->setChildrenCollapsible(false);
    list_ = new SVXModelListWidget(splitter_);
    table_ = new SVXModelItemAnalysisTable(splitter_);
    splitter_->addWidget(list_, 250);
    splitter_->addWidget(table_, 850);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter_);
    connect(list_, &QListWidget::itemSelectionChanged, this, [this] {
        SVXGuard::run(this, [this] { modelSelectionChange(); });
    });
    splitter_->restore();
}

SVXModelItemAnalysisWidget::~SVXModelItemAnalysisWidget() = default;

void SVXModelItemAnalysisWidget::setStack(const SVXStack& stack)
{
    stack_ = &stack;
    model_ = nullptr;
    // Removing rows can change the selection; with model_ already null and nothing selected,
    // modelSelectionChange then returns early.
    list_->removeModels();
    std::vector<const Model*> models;
    models.reserve(static_cast<std::size_t>(stack.getNumModels()));
    for (int i = 0; i < stack.getNumModels(); ++i) models.push_back(stack.getModel(i));
    list_->addModels(models);
    table_->setStack(stack);
}

void SVXModelItemAnalysisWidget::clearStack()
{
    stack_ = nullptr;
    model_ = nullptr;
    list_->removeModels();
    table_->clearModel();
}

void SVXModelItemAnalysisWidget::setModel(const Model& model)
{
    model_ = &model;
    table_->setModel(model);
}

void SVXModelItemAnalysisWidget::addModel(const Model& model) { list_->addModels({&model}); }

void SVXModelItemAnalysisWidget::removeModel(const Model& model)
{
    list_->removeModel(&model);
    // Compared only after the row is gone: if its removal moved the selection to another model,
    // model_ has already changed and that model's table must stay.
    if (model_ != &model) return;
    model_ = nullptr;
    table_->clearModel();
}

void SVXModelItemAnalysisWidget::refresh()
{
    list_->updateNames();
    if (model_) table_->setModel(*model_);
}

void SVXModelItemAnalysisWidget::modelSelectionChange()
{
    const std::vector<const Model*> models = list_->selectedModelObjects();
    if (models.empty() || !stack_) return;
    // A row can name a model the stack does not hold, which gives a negative index.
    const int index = stack_->findModel(models.front());
    if (index < 0) return;
    setModel(*stack_->getModel(index));
}

void SVXModelItemAnalysisWidget::copySelection() const { table_->copySelection(); }

void SVXModelItemAnalysisWidget::save() const { table_->save(); }
