#ifndef GUI_FRAMEWORK_SVXPREFERENCESDIALOGMEDIATOR_H
#define GUI_FRAMEWORK_SVXPREFERENCESDIALOGMEDIATOR_H

#include <QtCore/QObject>

class QDialog;
class QPushButton;
class SVXPreferencesEditor;

// The behaviour of the preferences dialog: Apply and Cancel are offered only while
// there are edits; Apply and OK make the edits the preferences and announce them
// with one preferences event; Cancel drops the edits not applied.
class SVXPreferencesDialogMediator : public QObject
{
    Q_OBJECT

public:
    explicit SVXPreferencesDialogMediator(QDialog& dialog);

    void setPreferencesEditor(SVXPreferencesEditor& editor);
    void setApplyButton(QPushButton& button);
    void setCancelButton(QPushButton& button);
    void setOkButton(QPushButton& button);
    // Shows the current preferences, nothing to apply.
    void initialize();

private slots:
    void preferencesChange();
    void apply();
    void cancel();
    void ok();

private:
    void enableEdits(bool on);

    QDialog& dialog_;
    SVXPreferencesEditor* editor_;
    QPushButton* applyButton_;
    QPushButton* cancelButton_;
    QPushButton* okButton_;
};

#endif
