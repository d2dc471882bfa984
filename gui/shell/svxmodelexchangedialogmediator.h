#ifndef GUI_SHELL_SVXMODELEXCHANGEDIALOGMEDIATOR_H
#define GUI_SHELL_SVXMODELEXCHANGEDIALOGMEDIATOR_H

#include <string>

#include <QtCore/QObject>

#include "gui/framework/svxeventclient.h"

class Model;
class QDialog;
class QLabel;
class QPushButton;
class SVXModelListWidget;
class SVXStack;
class SVXStackListWidget;
class Stack;

// The behaviour of the transfer dialog: a stack on each side, then models of one
// side copied into the other. The destination is changed directly, marked modified
// and the changes are broadcast; the source never changes.
class SVXModelExchangeDialogMediator : public QObject, private SVXEventClient
{
    Q_OBJECT

public:
    explicit SVXModelExchangeDialogMediator(QDialog& dialog);
    ~SVXModelExchangeDialogMediator() override;

    void setStackListWidgets(SVXStackListWidget& left, SVXStackListWidget& right);
    void setModelListWidgets(SVXModelListWidget& left, SVXModelListWidget& right);
    void setLeftToRightButton(QPushButton& button);
    void setRightToLeftButton(QPushButton& button);
    void setModelLabelLeft(QLabel& label);
    void setModelLabelRight(QLabel& label);

    // Both stack lists filled with the open stacks, in the standard mode.
    void initialize();

    void setModeStandard();
    void setModeChoiceModels();
    void setModeModelSelectedLeft();
    void setModeModelSelectedRight();

    SVXStack* leftStack() const { return leftStack_; }
    SVXStack* rightStack() const { return rightStack_; }

    // The name with " (copy)" appended until no model of the stack has it.
    static std::string generateCopyName(const std::string& name, const Stack& stack);

public slots:
    void stackSelectionChangeLeft();
    void stackSelectionChangeRight();
    void modelSelectionChangeLeft();
    void modelSelectionChangeRight();
    void processTransferRequest();

private:
    // The side's stack chosen anew, the other side's stack given.
    void stackSelectionChange(SVXStackListWidget& stacks, SVXModelListWidget& models, QLabel& label, SVXStack*& side,
                              SVXStack* other);
    // Warns of a size difference; the same stack twice is refused silently.
    bool compatibleStacks(const SVXStack* chosen, const SVXStack* other) const;
    void transfer(SVXModelListWidget& sourceList, SVXModelListWidget& destinationList, SVXStack& source,
                  SVXStack& destination);
    Model& copyModel(const Model& model, const std::string& name, const Stack& source, SVXStack& destination);
    void deleteModel(Model& model, SVXStack& destination);
    void appendModel(const Model& model, Model& target, const Stack& source, SVXStack& destination);
    // Copies of the model's items, each on the same slice index of the destination,
    // given to target, attached and announced.
    void copyItems(const Model& model, Model& target, const Stack& source, SVXStack& destination);

    SVXStack* leftStack_;
    SVXStack* rightStack_;
    QDialog& dialog_;
    SVXStackListWidget* leftStacks_;
    SVXStackListWidget* rightStacks_;
    SVXModelListWidget* leftModels_;
    SVXModelListWidget* rightModels_;
    QPushButton* leftToRight_;
    QPushButton* rightToLeft_;
    QLabel* leftLabel_;
    QLabel* rightLabel_;
    int choice_;
};

#endif
