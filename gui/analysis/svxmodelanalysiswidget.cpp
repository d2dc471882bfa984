/*
 * Holds three tables, one for each model geometry, as pages of a tab widget. Each table gets its
 * geometry in the constructor and its stack later through setStack().
 */
#include "gui/analysis/svxmodelanalysiswidget.h"

#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>

#include "gui/analysis/svxmodelanalysistable.h"

SVXModelAnalysisWidget::SVXModelAnalysisWidget(QWidget* parent) : QWidget(parent)
{
    const MPrimitive geometries[3] = {Polygon, Polyline, Polypoint};
    for (int i = 0; i < 3; ++i) {
        tables_[i] = new SVXModelAnalysisTable;
        tables_[i]->setModelGeometry(geometries[i]);
    }
    tabs_ = new QTabWidget(this);
    // Tab positions follow the array, so tab 1 shows tables_[1], the Polyline table. addTab() also
    // gives the tables their parent.
    tabs_->addTab(tables_[0], QStringLiteral("Closed surfaces"));
    tabs_->addTab(tables_[1], QStringLiteral("Open surfaces"));
    tabs_->addTab(tables_[2], QStringLiteral("Point clouds"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_);
}

SVXModelAnalysisWidget::~SVXModelAnalysisWidget() = default;

void SVXModelAnalysisWidget::setStack(const SVXStack& stack)
{
    // Hidden tables are filled as well, so switching the inner tab computes nothing.
    for (SVXModelAnalysisTable* table : tables_) table->setStack(stack);
}

void SVXModelAnalysisWidget::copySelection() const
{
    for (SVXModelAnalysisTable* table : tables_)
        if (table->isVisible()) table->copySelection();
}

void SVXModelAnalysisWidget::save() const
{
    for (SVXModelAnalysisTable* table : tables_)
        if (table->isVisible()) table->save();
}
