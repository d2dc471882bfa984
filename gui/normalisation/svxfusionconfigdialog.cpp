/*
 * Lays out the configuration dialog and turns the state of its widgets into a run configuration.
 * The constructor builds the widgets, hands them to the mediator, which from then on reacts to
 * their signals, and restores the stored layout. fusionConfig() gathers the name and the strategy
 * from the widgets and the stacks and structures from the mediator, while setConfig() fills in
 * only the name and the strategy. One geometry key ties the constructor's restore to the save in
 * resizeEvent().
 */
#include "gui/normalisation/svxfusionconfigdialog.h"

#include <QtCore/QRect>
#include <QtCore/QSettings>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include "gui/framework/svxsplitter.h"
#include "gui/framework/svxstacklistwidget.h"
#include "gui/normalisation/svxfusionconfigdialogmediator.h"
#include "gui/normalisation/svxfusionconfigdialogstructurepanel.h"
#include "gui/normalisation/svxfusionstrategypanel.h"

namespace {

const QString geometryKey = QStringLiteral("fusionConfigDialog/geometry");

// Fixed in both directions, so that the stretch before the buttons takes up the spare width of the
// row.
QPushButton* fixedButton(const QString& text, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return button;
}

} // namespace

SVXFusionConfigDialog::SVXFusionConfigDialog(QWidget* parent) : QDialog(parent)
{
    auto* frame = new QFrame(this);
    frame->setFrameStyle(QFrame::WinPanel | QFrame::Raised);
    name_ = new QLineEdit(frame);
    splitter_ = new SVXSplitter(frame, QStringLiteral("fusionConfigDialogSplitter"));
    stacks_ = new SVXStackListWidget(splitter_);
    structurePanel_ = new SVXFusionConfigDialogStructurePanel(splitter_);
    splitter_->addWidget(stacks_, 200);
    splitter_->addWidget(structurePanel_, 400);
    splitter_->setChildrenCollapsible(false);
    strategyPanel_ = new SVXFusionStrategyPanel(frame);

    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(new QLabel(QStringLiteral("Name"), frame));
    nameRow->addWidget(name_);
    auto* panels = new QHBoxLayout;
    panels->addWidget(splitter_, 1);
    panels->addWidget(strategyPanel_);
    auto* frameLayout = new QVBoxLayout(frame);
    frameLayout->addLayout(nameRow);
    frameLayout->addLayout(panels);

    stacks_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Both panels start off: the mediator turns the structure panel on once the chosen stacks
    // share a structure, and the strategy panel once one of these is a reference.
    structurePanel_->setEnabled(false);
    strategyPanel_->setEnabled(false);

    ok_ = fixedButton(QStringLiteral("OK"), this);
    cancel_ = fixedButton(QStringLiteral("Cancel"), this);
    ok_->setEnabled(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    layout->addLayout(buttons);

    mediator_ = new SVXFusionConfigDialogMediator(this);
    mediator_->setNameLineEdit(*name_);
    mediator_->setStackListWidget(*stacks_);
    mediator_->setReferenceStructurePanel(*structurePanel_);
    mediator_->setFusionStrategyPanel(*strategyPanel_);
    mediator_->setOKButton(*ok_);
    // Needs all five widgets set above, since it fills and connects them without a null check.
    mediator_->initialize();
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);

    splitter_->restore();
    setWindowTitle(QStringLiteral("Spatial normalization configuration"));
    const QSettings store;
    // On first use nothing is stored and Qt chooses the size and place.
    if (store.contains(geometryKey)) setGeometry(store.value(geometryKey).toRect());
}

void SVXFusionConfigDialog::setConfig(const SVXFusionConfig<float>& config)
{
    name_->setText(config.getName());
    strategyPanel_->setFusionStrategy(config.getStrategy());
}

SVXFusionConfig<float> SVXFusionConfigDialog::fusionConfig() const
{
    SVXFusionConfig<float> config;
    config.setName(name_->text());
    config.setStacks(mediator_->selectedStacks());
    config.setStructures(mediator_->structures());
    SVXFusionStrategy strategy = strategyPanel_->getFusionStrategy();
    // A strategy preset from an earlier run has no step to take without a reference.
    if (!mediator_->isStrategyEnabled()) {
        // Only the copy is changed; the panel keeps its settings, which count again once a
        // reference is chosen.
        strategy.setAlignment(false);
        strategy.setRegistration(false);
        strategy.setWarping(false);
    }
    config.setStrategy(strategy);
    return config;
}

// Stores the position too, as it stands at this resize.
void SVXFusionConfigDialog::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    QSettings().setValue(geometryKey, geometry());
}
