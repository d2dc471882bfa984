/*
 * Puts the structure table above the error button and stands between the table and the panel's
 * users, passing the table's signals on. The button's state comes from two sources: the selection,
 * which looks for errors still unknown, and edits, which set it outright. Structures are handed
 * through by reference, so table and receivers work on the same objects.
 */
#include "gui/normalisation/svxfusionconfigdialogstructurepanel.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include "gui/normalisation/svxfusionstructuretable.h"

SVXFusionConfigDialogStructurePanel::SVXFusionConfigDialogStructurePanel(QWidget* parent)
    : QGroupBox(QStringLiteral("Reference structures and resampling"), parent),
      table_(new SVXFusionStructureTable(this)),
      errorButton_(new QPushButton(QStringLiteral("Compute resampling error"), this))
{
    // Nothing is selected yet, so there is no error to compute.
    errorButton_->setEnabled(false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(table_);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(errorButton_);
    layout->addLayout(row);

    connect(table_, &QTableWidget::itemSelectionChanged, this,
            &SVXFusionConfigDialogStructurePanel::selectedStructuresChange);
    connect(table_, &SVXFusionStructureTable::referenceFlagChanged, this,
            &SVXFusionConfigDialogStructurePanel::referenceFlagChanged);
    connect(table_, &SVXFusionStructureTable::resamplingValuesChanged, this,
            &SVXFusionConfigDialogStructurePanel::resamplingValuesChange);
    connect(table_, &SVXFusionStructureTable::resamplingErrorChanged, this,
            &SVXFusionConfigDialogStructurePanel::resamplingErrorChange);
    connect(errorButton_, &QPushButton::clicked, this, &SVXFusionConfigDialogStructurePanel::errorButtonClicked);
}

void SVXFusionConfigDialogStructurePanel::clear()
{
    table_->clearStructures();
}

void SVXFusionConfigDialogStructurePanel::appendStructure(Structure& structure)
{
    table_->appendStructure(structure);
}

void SVXFusionConfigDialogStructurePanel::updateStructure(Structure& structure)
{
    table_->updateStructure(structure);
    // Rewriting a row need not change the selection, so the button is recomputed here by hand.
    selectedStructuresChange();
}

std::vector<SVXFusionConfigDialogStructurePanel::Structure*> SVXFusionConfigDialogStructurePanel::selectedStructures() const
{
    return table_->selectedStructures();
}

void SVXFusionConfigDialogStructurePanel::selectedStructuresChange()
{
    // A negative error means not known. Selected errors of 0.2 and -1 enable the button; 0.2
    // alone, or an empty selection, disables it.
    bool missing = false;
    for (const Structure* s : table_->selectedStructures())
        if (s->getResamplingError() < 0.0f) missing = true;
    errorButton_->setEnabled(missing);
}

void SVXFusionConfigDialogStructurePanel::resamplingValuesChange(Structure& structure)
{
    // Set before the signal goes out, so that a directly connected receiver that calls
    // updateStructure has the last word on the button.
    errorButton_->setEnabled(true);
    emit resamplingValuesChanged(structure);
}

void SVXFusionConfigDialogStructurePanel::resamplingErrorChange(Structure& structure)
{
    // A typed error leaves nothing to compute for this row, whatever else is selected.
    errorButton_->setEnabled(false);
    emit resamplingErrorChanged(structure);
}
