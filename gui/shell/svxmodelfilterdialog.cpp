/*
 * Builds the window for filtering models: two model lists side by side, two exclusive removal
 * modes below them, and the Apply and Close buttons. The widgets carry no logic of their own; each
 * one is handed to the mediator, which fills the lists, enables Apply and does the work.
 * setStack() passes the stack straight on to the mediator, which refills both lists. The window
 * geometry is read from the settings at construction and written back at destruction.
 */
#include "gui/shell/svxmodelfilterdialog.h"

#include <QtCore/QSettings>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QFrame>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QVBoxLayout>

#include "gui/framework/svxmodellistwidget.h"
#include "gui/shell/svxmodelfilterdialogmediator.h"

namespace {
const QString geometryKey = QStringLiteral("modelFilterDialog/geometry");
}

SVXModelFilterDialog::SVXModelFilterDialog() : QDialog(nullptr)
{
    auto* frame = new QFrame(this);
    frame->setFrameStyle(QFrame::WinPanel | QFrame::Raised);
    referenceList_ = new SVXModelListWidget(frame);
    modelList_ = new SVXModelListWidget(frame);
    // The mediator gets no Qt parent here, so the destructor has to delete it.
    mediator_ = new SVXModelFilterDialogMediator(*this);
    apply_ = new QPushButton(QStringLiteral("Apply"), this);
    close_ = new QPushButton(QStringLiteral("Close"), this);

    auto* referenceLabel = new QLabel(QStringLiteral("<b>Reference model:</b>"), frame);
    referenceLabel->setTextFormat(Qt::RichText);
    auto* modelLabel = new QLabel(QStringLiteral("<b>Models to process:</b>"), frame);
    modelLabel->setTextFormat(Qt::RichText);
    auto* referenceColumn = new QVBoxLayout;
    referenceColumn->addWidget(referenceLabel);
    referenceColumn->addWidget(referenceList_, 1);
    auto* modelColumn = new QVBoxLayout;
    modelColumn->addWidget(modelLabel);
    modelColumn->addWidget(modelList_, 1);
    auto* lists = new QHBoxLayout;
    lists->addLayout(referenceColumn);
    lists->addLayout(modelColumn);

    auto* modes = new QGroupBox(frame);
    auto* removeLabel = new QLabel(QStringLiteral("<b>Remove:</b>"), modes);
    removeLabel->setTextFormat(Qt::RichText);
    mode0_ = new QRadioButton(QStringLiteral("Models not intersecting the reference"), modes);
    mode1_ = new QRadioButton(QStringLiteral("Points not included in the reference"), modes);
    // The ids given here are what the mediator reads through checkedId(): 1 removes points, any
    // other value removes models. One button is checked from the start, so an id exists even if
    // the user never touches the modes.
    auto* group = new QButtonGroup(this);
    group->setExclusive(true);
    group->addButton(mode0_, 0);
    group->addButton(mode1_, 1);
    mode0_->setChecked(true);
    auto* inModes = new QVBoxLayout(modes);
    inModes->addWidget(removeLabel);
    inModes->addWidget(mode0_);
    inModes->addWidget(mode1_);

    auto* inFrame = new QVBoxLayout(frame);
    inFrame->addLayout(lists, 1);
    inFrame->addWidget(modes);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(5);
    buttons->addStretch();
    buttons->addWidget(apply_);
    buttons->addWidget(close_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame, 1);
    layout->addLayout(buttons);

    // All of these must be handed over before setStack(), because refilling the lists uses both
    // list widgets and the Apply button without testing them for null.
    mediator_->setReferenceModelListWidget(*referenceList_);
    mediator_->setModelListWidget(*modelList_);
    mediator_->setModeButtonGroup(*group);
    mediator_->setApplyButton(*apply_);
    mediator_->setCancelButton(*close_);

    const QSettings store;
    if (store.contains(geometryKey)) restoreGeometry(store.value(geometryKey).toByteArray());
    setWindowTitle(QStringLiteral("Filtering models"));
}

// The geometry is saved here, while the window still exists. The mediator goes before the child
// widgets, which the base class destroys later, so their signals can no longer reach it.
SVXModelFilterDialog::~SVXModelFilterDialog()
{
    QSettings().setValue(geometryKey, saveGeometry());
    delete mediator_;
}

void SVXModelFilterDialog::setStack(SVXStack& stack)
{
    mediator_->setStack(stack);
}
