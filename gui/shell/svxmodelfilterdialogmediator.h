#ifndef GUI_SHELL_SVXMODELFILTERDIALOGMEDIATOR_H
#define GUI_SHELL_SVXMODELFILTERDIALOGMEDIATOR_H

#include <memory>
#include <vector>

#include <QtCore/QObject>

#include "gui/framework/svxeventclient.h"

class Model;
class ModelItem;
class QButtonGroup;
class QDialog;
class QPushButton;
class SVXAction;
class SVXModelListWidget;
class SVXStack;
class StackSlice;

// The behaviour of the filter dialog. "Apply" runs the chosen mode on the selected
// models against the selected reference, as one step of the stack's history inside
// one event batch, under the wait cursor.
class SVXModelFilterDialogMediator : public QObject, public SVXEventClient
{
    Q_OBJECT

public:
    explicit SVXModelFilterDialogMediator(QDialog& dialog);
    ~SVXModelFilterDialogMediator() override;

    void setReferenceModelListWidget(SVXModelListWidget& list);
    void setModelListWidget(SVXModelListWidget& list);
    void setModeButtonGroup(QButtonGroup& group);
    void setApplyButton(QPushButton& button);
    void setCancelButton(QPushButton& button);

    void setStack(SVXStack& stack);

public slots:
    // Apply enabled exactly while a reference and a model to process are selected.
    void modelSelectionChange();
    void apply();
    void cancel();

private:
    void updateModelLists();
    // Mode 0: the models of which no vertex lies inside a contour of the reference.
    void removeNonIntersectingModels(const Model& reference, const std::vector<Model*>& models);
    // Mode 1: every vertex outside the reference contours of its slice.
    void removeNotIncludedPoints(const Model& reference, const std::vector<Model*>& models);
    void removeOutside(StackSlice& slice, const Model& reference, const std::vector<Model*>& models);
    // Applies the action, then pushes it on the open step.
    void push(std::unique_ptr<SVXAction> action);

    SVXStack* stack_;
    QDialog& dialog_;
    SVXModelListWidget* referenceList_;
    SVXModelListWidget* modelList_;
    QButtonGroup* modes_;
    QPushButton* applyButton_;
    QPushButton* cancelButton_;
};

#endif
