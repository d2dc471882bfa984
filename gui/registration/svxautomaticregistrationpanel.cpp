/*
 * Builds a framed box with a check box and two buttons, and turns a press of Run into a signal
 * that carries the options. The check box is the only source of the options and is read at the
 * moment of the press, so nothing has to be kept in step with it.
 */
#include "gui/registration/svxautomaticregistrationpanel.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

SVXAutomaticRegistrationPanel::SVXAutomaticRegistrationPanel(QWidget* parent) : QFrame(parent)
{
    auto* outer = new QFrame(this);
    outer->setFrameStyle(QFrame::WinPanel | QFrame::Raised);
    auto* group = new QGroupBox(tr("Automatic registration (beta)"), outer);
    allSlices_ = new QCheckBox(tr("Register all slices"), group);
    allSlices_->setChecked(false);
    run_ = new QPushButton(tr("Run"), group);
    cancel_ = new QPushButton(tr("Cancel"), group);
    // Cancel starts disabled and is not connected here; cancelButton() gives other code access to
    // it.
    cancel_->setEnabled(false);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(run_);
    buttons->addWidget(cancel_);
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->setContentsMargins(4, 4, 4, 4);
    groupLayout->setSpacing(2);
    groupLayout->addWidget(allSlices_);
    groupLayout->addLayout(buttons);
    auto* outerLayout = new QVBoxLayout(outer);
    outerLayout->setContentsMargins(2, 2, 2, 2);
    outerLayout->addWidget(group);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 0, 10, 0);
    layout->addWidget(outer);

    // The name runClicked has two overloads; qOverload<> picks the slot without arguments, which
    // then emits the signal with the configuration.
    connect(run_, &QPushButton::clicked, this, qOverload<>(&SVXAutomaticRegistrationPanel::runClicked));
}

SVXAutomaticRegistrationPanel::~SVXAutomaticRegistrationPanel() = default;

void SVXAutomaticRegistrationPanel::runClicked()
{
    SVXAutomaticRegistrationConfig config;
    config.setRegisterAllSlices(allSlices_->isChecked());
    emit runClicked(config);
}
