/*
 * Declares a window of two mirrored halves, each with a stack list, a label and a model list,
 * joined by two arrow buttons. The window builds and owns these parts, while its mediator reacts
 * to the selections and does the copying. The constructor sets every pointer, so the accessors can
 * return references without a test.
 */
#ifndef GUI_SHELL_SVXMODELEXCHANGEDIALOG_H
#define GUI_SHELL_SVXMODELEXCHANGEDIALOG_H

#include <QtWidgets/QDialog>

class QLabel;
class QPushButton;
class SVXModelExchangeDialogMediator;
class SVXModelListWidget;
class SVXStackListWidget;

// "Model transfer": copies models between two open stacks of equal slice counts and
// image sizes. Its position and size are kept in the settings at every move and resize.
class SVXModelExchangeDialog : public QDialog
{
    Q_OBJECT

public:
    explicit SVXModelExchangeDialog(QWidget* parent);
    ~SVXModelExchangeDialog() override;

    SVXModelExchangeDialogMediator& mediator() const { return *mediator_; }
    SVXStackListWidget& leftStackList() const { return *leftStacks_; }
    SVXStackListWidget& rightStackList() const { return *rightStacks_; }
    SVXModelListWidget& leftModelList() const { return *leftModels_; }
    SVXModelListWidget& rightModelList() const { return *rightModels_; }
    QPushButton& leftToRightButton() const { return *leftToRight_; }
    QPushButton& rightToLeftButton() const { return *rightToLeft_; }
    QLabel& leftModelLabel() const { return *leftLabel_; }
    QLabel& rightModelLabel() const { return *rightLabel_; }
    QPushButton& closeButton() const { return *close_; }

protected:
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The destructor deletes this one explicitly; the widgets below are Qt children of the dialog
    // or its frame and go with them.
    SVXModelExchangeDialogMediator* mediator_;
    SVXStackListWidget* leftStacks_;
    SVXStackListWidget* rightStacks_;
    SVXModelListWidget* leftModels_;
    SVXModelListWidget* rightModels_;
    QPushButton* leftToRight_;
    QPushButton* rightToLeft_;
    QLabel* leftLabel_;
    QLabel* rightLabel_;
    QPushButton* close_;
};

#endif
