/*
 * Passes the stack and the menu commands of an analysis window on to its three sheets. It does not
 * own them: the window sets their pointers first, and the other methods use them without a test.
 */
#include "gui/analysis/svxanalysiswindowmediator.h"

#include "gui/analysis/svxmodelanalysiswidget.h"
#include "gui/analysis/svxmodelitemanalysiswidget.h"
#include "gui/analysis/svxsliceanalysistable.h"

SVXAnalysisWindowMediator::SVXAnalysisWindowMediator(QObject* parent)
    : QObject(parent), items_(nullptr), slices_(nullptr), models_(nullptr)
{
}

SVXAnalysisWindowMediator::~SVXAnalysisWindowMediator() = default;

void SVXAnalysisWindowMediator::setModelItemAnalysisWidget(SVXModelItemAnalysisWidget& widget) { items_ = &widget; }

void SVXAnalysisWindowMediator::setSliceAnalysisTable(SVXSliceAnalysisTable& table) { slices_ = &table; }

void SVXAnalysisWindowMediator::setModelAnalysisWidget(SVXModelAnalysisWidget& widget) { models_ = &widget; }

void SVXAnalysisWindowMediator::initialize() {}

void SVXAnalysisWindowMediator::setStack(const SVXStack& stack)
{
    items_->setStack(stack);
    slices_->setStack(stack);
    models_->setStack(stack);
}

void SVXAnalysisWindowMediator::refresh(const SVXStack& stack)
{
    // The item sheet works on the stack it got from setStack(), so the argument here must be that
    // same stack.
    items_->refresh();
    slices_->setStack(stack);
    models_->setStack(stack);
}

void SVXAnalysisWindowMediator::copySelection() const
{
    // A tab widget hides every page but the current one, so at most one of the three tests holds.
    if (items_->isVisible()) items_->copySelection();
    if (slices_->isVisible()) slices_->copySelection();
    if (models_->isVisible()) models_->copySelection();
}

void SVXAnalysisWindowMediator::saveCurrentSheet() const
{
    if (items_->isVisible()) items_->save();
    if (slices_->isVisible()) slices_->save();
    if (models_->isVisible()) models_->save();
}
