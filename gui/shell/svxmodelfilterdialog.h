#ifndef GUI_SHELL_SVXMODELFILTERDIALOG_H
#define GUI_SHELL_SVXMODELFILTERDIALOG_H

#include <QtWidgets/QDialog>

class QButtonGroup;
class QPushButton;
class QRadioButton;
class SVXModelFilterDialogMediator;
class SVXModelListWidget;
class SVXStack;

// "Filtering models": cleans models of a stack against a reference model of closed
// contours, each "Apply" one undoable step. Its geometry is kept in the settings.
class SVXModelFilterDialog : public QDialog
{
    Q_OBJECT

public:
    SVXModelFilterDialog();
    ~SVXModelFilterDialog() override;

    void setStack(SVXStack& stack);

    SVXModelListWidget& referenceList() const { return *referenceList_; }
    SVXModelListWidget& modelList() const { return *modelList_; }
    SVXModelFilterDialogMediator& mediator() const { return *mediator_; }
    QPushButton& applyButton() const { return *apply_; }
    QPushButton& closeButton() const { return *close_; }
    QRadioButton& modeButton(int mode) const { return mode == 0 ? *mode0_ : *mode1_; }

private:
    SVXModelListWidget* referenceList_;
    SVXModelListWidget* modelList_;
    SVXModelFilterDialogMediator* mediator_;
    QPushButton* apply_;
    QPushButton* close_;
    QRadioButton* mode0_;
    QRadioButton* mode1_;
};

#endif
