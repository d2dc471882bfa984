/*
 * Ties the widgets of the preferences dialog to their actions. The setters store and connect each
 * widget, and initialize() then fills the editor. An edit enables Apply and Cancel, and applying
 * disables them again.
 */
#include "gui/framework/svxpreferencesdialogmediator.h"

#include <QtWidgets/QDialog>
#include <QtWidgets/QPushButton>

#include "gui/framework/svxeventserver.h"
#include "gui/framework/svxguard.h"
#include "gui/framework/svxpreferences.h"
#include "gui/framework/svxpreferencesevent.h"
#include "gui/framework/svxpreferenceseditor.h"

SVXPreferencesDialogMediator::SVXPreferencesDialogMediator(QDialog& dialog)
    : QObject(&dialog), dialog_(dialog), editor_(nullptr), applyButton_(nullptr), cancelButton_(nullptr), okButton_(nullptr)
{
}

// Each call adds a connection, so this and the other setters are meant to be called once.
void SVXPreferencesDialogMediator::setPreferencesEditor(SVXPreferencesEditor& editor)
{
    editor_ = &editor;
    connect(editor_, &SVXPreferencesEditor::preferencesChanged, this, &SVXPreferencesDialogMediator::preferencesChange);
}

void SVXPreferencesDialogMediator::setApplyButton(QPushButton& button)
{
    applyButton_ = &button;
    connect(applyButton_, &QPushButton::clicked, this, &SVXPreferencesDialogMediator::apply);
}

void SVXPreferencesDialogMediator::setCancelButton(QPushButton& button)
{
    cancelButton_ = &button;
    connect(cancelButton_, &QPushButton::clicked, this, &SVXPreferencesDialogMediator::cancel);
}

void SVXPreferencesDialogMediator::setOkButton(QPushButton& button)
{
    okButton_ = &button;
    connect(okButton_, &QPushButton::clicked, this, &SVXPreferencesDialogMediator::ok);
}

void SVXPreferencesDialogMediator::initialize()
{
    editor_->setPreferences(SVXPreferences::__preferences);
    // Comes after the filling, so both buttons end up disabled even if the editor signals a change
    // meanwhile.
    enableEdits(false);
}

void SVXPreferencesDialogMediator::preferencesChange()
{
    enableEdits(true);
}

void SVXPreferencesDialogMediator::apply()
{
    SVXGuard::run(&dialog_, [this] {
        // The editor is asked before the event goes out, so listeners are not notified ahead of
        // it.
        editor_->getPreferences();
        SVXPreferencesEvent event;
        SVXEventServer::notifyEvent(event);
    });
    enableEdits(false);
}

void SVXPreferencesDialogMediator::cancel()
{
    // Closes the dialog without undoing an earlier Apply.
    dialog_.reject();
}

void SVXPreferencesDialogMediator::ok()
{
    // Runs even when nothing was edited, so listeners are notified then too.
    apply();
    dialog_.accept();
}

// OK is left out and stays usable.
void SVXPreferencesDialogMediator::enableEdits(bool on)
{
    applyButton_->setEnabled(on);
    cancelButton_->setEnabled(on);
}
