/*
 * Declares a window that gathers a model list, three editors, five buttons and the mediator that
 * works on such widgets, and gives each of them out by reference. The accessors dereference plain
 * pointers without a test, so every member has to be set before its accessor is called. The
 * classes are only forward declared, which means that a caller using a returned widget must
 * include that widget's own header.
 */
#ifndef GUI_SHELL_SVXMODELDIALOG_H
#define GUI_SHELL_SVXMODELDIALOG_H

#include <QtWidgets/QDialog>

class QPushButton;
class SVXModelDialogMediator;
class SVXModelItemPropertiesEditor;
class SVXModelListWidget;
class SVXModelNameEditor;
class SVXModelPropertiesEditor;
class SVXStack;

// The models of one stack, to create, rename, re-attribute and delete. Every change
// goes to the stack at once; run it with exec() after setStack.
class SVXModelDialog : public QDialog
{
    Q_OBJECT

public:
    explicit SVXModelDialog(QWidget* parent);
    ~SVXModelDialog() override;

    // Taken by reference, so there is always a stack to show; a caller without one has nothing to
    // pass and must not open the dialog.
    void setStack(SVXStack& stack);

    SVXModelListWidget& modelList() const { return *modelList_; }
    SVXModelNameEditor& nameEditor() const { return *nameEditor_; }
    SVXModelPropertiesEditor& modelPropertiesEditor() const { return *modelPropertiesEditor_; }
    SVXModelItemPropertiesEditor& itemPropertiesEditor() const { return *itemPropertiesEditor_; }
    SVXModelDialogMediator& mediator() const { return *mediator_; }
    QPushButton& newButton() const { return *new_; }
    QPushButton& deleteButton() const { return *delete_; }
    QPushButton& applyButton() const { return *apply_; }
    QPushButton& cancelButton() const { return *cancel_; }
    QPushButton& closeButton() const { return *close_; }

private:
    SVXModelListWidget* modelList_;
    SVXModelNameEditor* nameEditor_;
    SVXModelPropertiesEditor* modelPropertiesEditor_;
    SVXModelItemPropertiesEditor* itemPropertiesEditor_;
    SVXModelDialogMediator* mediator_;
    QPushButton* new_;
    QPushButton* delete_;
    QPushButton* apply_;
    QPushButton* cancel_;
    QPushButton* close_;
};

#endif
