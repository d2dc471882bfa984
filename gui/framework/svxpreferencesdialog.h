/*
 * Declares a dialog that exposes its editor and buttons by reference while a mediator handles
 * their signals.
 */
#ifndef GUI_FRAMEWORK_SVXPREFERENCESDIALOG_H
#define GUI_FRAMEWORK_SVXPREFERENCESDIALOG_H

#include <QtWidgets/QDialog>

class QPushButton;
class SVXPreferencesDialogMediator;
class SVXPreferencesEditor;

// The modal "Preferences" dialog: the editor above Cancel, Apply and OK.
class SVXPreferencesDialog : public QDialog
{
    Q_OBJECT

public:
    SVXPreferencesDialog();

    // The references are valid only as long as the dialog exists.
    SVXPreferencesEditor& editor() const { return *editor_; }
    QPushButton& cancelButton() const { return *cancel_; }
    QPushButton& applyButton() const { return *apply_; }
    QPushButton& okButton() const { return *ok_; }

private:
    SVXPreferencesEditor* editor_;
    QPushButton* cancel_;
    QPushButton* apply_;
    QPushButton* ok_;
    // A QObject child of the dialog, deleted along with it.
    SVXPreferencesDialogMediator* mediator_;
};

#endif
