#ifndef GUI_SHELL_SVXMODELDIALOGMEDIATOR_H
#define GUI_SHELL_SVXMODELDIALOGMEDIATOR_H

#include <memory>
#include <string>
#include <vector>

#include <QtCore/QObject>

#include "gui/framework/svxeventclient.h"

class Model;
class QDialog;
class QPushButton;
class SVXModelItemPropertiesEditor;
class SVXModelListWidget;
class SVXModelNameEditor;
class SVXModelPropertiesEditor;
class SVXStack;

// The behaviour of the model dialog, in one of four modes: standard (nothing
// chosen), creation (a new model being set up), selection (models chosen, shown) and
// edition (the shown attributes changed, not applied yet). Changes go to the stack
// directly, mark it modified and are broadcast; none is undoable.
class SVXModelDialogMediator : public QObject, private SVXEventClient
{
    Q_OBJECT

public:
    explicit SVXModelDialogMediator(QDialog& dialog);
    ~SVXModelDialogMediator() override;

    void setNewButton(QPushButton& button);
    void setDeleteButton(QPushButton& button);
    void setApplyButton(QPushButton& button);
    void setCancelButton(QPushButton& button);
    void setModelListWidget(SVXModelListWidget& list);
    void setModelNameEditor(SVXModelNameEditor& editor);
    void setModelPropertiesEditor(SVXModelPropertiesEditor& editor);
    void setModelItemPropertiesEditor(SVXModelItemPropertiesEditor& editor);

    void initialize();
    // Lists the stack's models.
    void setStack(SVXStack& stack);

    void setModeStandard();
    void setModeSelection();

    // The model being created, null outside the creation mode.
    const Model* newModel() const { return newModel_.get(); }
    const std::vector<Model*>& selectedModels() const { return selectedModels_; }

public slots:
    void setModeCreation();
    void applyCreation();
    void cancelCreation();
    void modelSelectionChange();
    void deleteSelectedModels();
    void setModeEdition();
    void applyEdition();
    void cancelEdition();

private:
    // Apply, Cancel and the editors' signals disconnected from this mediator.
    void disconnectAll();
    void setButtons(bool newEnabled, bool deleteEnabled, bool applyEnabled);
    // The normalised name of the editor, accepted or refused with a warning; an
    // edited model may keep its own name.
    bool checkModelName(const std::string& name, const Model* edited) const;

    SVXStack* stack_;
    QDialog& dialog_;
    SVXModelListWidget* modelList_;
    SVXModelNameEditor* nameEditor_;
    SVXModelPropertiesEditor* modelPropertiesEditor_;
    SVXModelItemPropertiesEditor* itemPropertiesEditor_;
    QPushButton* newButton_;
    QPushButton* deleteButton_;
    QPushButton* applyButton_;
    QPushButton* cancelButton_;
    std::unique_ptr<Model> newModel_;
    std::vector<Model*> selectedModels_;
};

#endif
