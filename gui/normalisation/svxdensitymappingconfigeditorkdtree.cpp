/*
 * Builds a one-row form, a label beside a spin box, for the neighbour rank; the spin box is the
 * only store, so a rank read back is the number it shows.
 */
#include "gui/normalisation/svxdensitymappingconfigeditorkdtree.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QSpinBox>

SVXDensityMappingConfigEditorKdTree::SVXDensityMappingConfigEditorKdTree(QWidget* parent) : QWidget(parent)
{
    rank_ = new QSpinBox(this);
    // Ranks start at 1, so 0 cannot be entered.
    rank_->setRange(1, 20);
    rank_->setSingleStep(1);
    rank_->setValue(1);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->setSpacing(5);
    layout->addWidget(new QLabel(QStringLiteral("Neighbour rank (k)"), this));
    layout->addWidget(rank_);
}

SVXDensityMappingConfigEditorKdTree::~SVXDensityMappingConfigEditorKdTree() = default;

int SVXDensityMappingConfigEditorKdTree::neighbourRank() const
{
    return rank_->value();
}
