#ifndef GUI_FRAMEWORK_SVXSTACKANNOTATIONDIALOG_H
#define GUI_FRAMEWORK_SVXSTACKANNOTATIONDIALOG_H

#include <QtWidgets/QDialog>

class QPlainTextEdit;
class QPushButton;
class StackSlice;
class SVXStack;

// Edits the plain-text annotation of a stack or of one slice, applied on OK without
// undo.
class SVXStackAnnotationDialog : public QDialog
{
    Q_OBJECT

public:
    explicit SVXStackAnnotationDialog(QWidget* parent = nullptr);

    void setStack(SVXStack& stack);
    void setSlice(StackSlice& slice);

    QPlainTextEdit& textField() const { return *text_; }
    QPushButton& okButton() const { return *ok_; }
    QPushButton& cancelButton() const { return *cancel_; }

private slots:
    void apply();

private:
    SVXStack* stack_;
    StackSlice* slice_;
    QPlainTextEdit* text_;
    QPushButton* cancel_;
    QPushButton* ok_;
};

#endif
