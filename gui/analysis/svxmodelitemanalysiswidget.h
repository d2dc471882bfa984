#ifndef GUI_ANALYSIS_SVXMODELITEMANALYSISWIDGET_H
#define GUI_ANALYSIS_SVXMODELITEMANALYSISWIDGET_H

#include <QtWidgets/QWidget>

class Model;
class SVXModelItemAnalysisTable;
class SVXModelListWidget;
class SVXSplitter;
class SVXStack;

// The "Items" sheet: the stack's models on the left, the items of the first
// selected one on the right.
class SVXModelItemAnalysisWidget : public QWidget
{
    Q_OBJECT

public:
    explicit SVXModelItemAnalysisWidget(QWidget* parent = nullptr);
    ~SVXModelItemAnalysisWidget() override;

    void setStack(const SVXStack& stack);
    // No stack: no rows and no model shown, so that nothing reads the stack's models
    // again (for a stack that is closed).
    void clearStack();
    void setModel(const Model& model);
    // A row for a model added to the stack.
    void addModel(const Model& model);
    // Drops the model's row and, if it is shown, empties the table; called while the
    // model is still whole, so that nothing keeps it once it is gone.
    void removeModel(const Model& model);
    // The rows' texts from the models' names, and the shown model's table again.
    void refresh();
    void copySelection() const;
    void save() const;

    SVXModelListWidget& modelList() const { return *list_; }
    SVXModelItemAnalysisTable& table() const { return *table_; }
    SVXSplitter& splitter() const { return *splitter_; }

public slots:
    // The first selected row's model; no selection, or a model no longer in the
    // stack, leaves the table as it is.
    void modelSelectionChange();

private:
    SVXModelListWidget* list_;
    SVXModelItemAnalysisTable* table_;
    SVXSplitter* splitter_;
    const SVXStack* stack_;
    const Model* model_;
};

#endif
