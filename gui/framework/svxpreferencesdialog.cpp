/*
 * Builds the preferences dialog and hands its widgets to a mediator, which reacts to them.
 */
#include "gui/framework/svxpreferencesdialog.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include "gui/framework/svxpreferencesdialogmediator.h"
#include "gui/framework/svxpreferenceseditor.h"

// The widgets and the mediator have the dialog as parent, so Qt deletes them with it.
SVXPreferencesDialog::SVXPreferencesDialog()
    : QDialog(nullptr),
      editor_(new SVXPreferencesEditor(this)),
      cancel_(new QPushButton(QStringLiteral("Cancel"), this)),
      apply_(new QPushButton(QStringLiteral("Apply"), this)),
      ok_(new QPushButton(QStringLiteral("OK"), this)),
      mediator_(new SVXPreferencesDialogMediator(*this))
{
    setWindowTitle(QStringLiteral("Preferences"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(editor_);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cancel_);
    buttons->addWidget(apply_);
    buttons->addWidget(ok_);
    layout->addLayout(buttons);

    // Every setter has to come before initialize(), which uses the editor and the buttons without
    // checking for null.
    mediator_->setPreferencesEditor(*editor_);
    mediator_->setApplyButton(*apply_);
    mediator_->setCancelButton(*cancel_);
    mediator_->setOkButton(*ok_);
    mediator_->initialize();
}
