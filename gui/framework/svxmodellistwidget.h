#ifndef GUI_FRAMEWORK_SVXMODELLISTWIDGET_H
#define GUI_FRAMEWORK_SVXMODELLISTWIDGET_H

#include <vector>

#include <QtCore/QStringList>
#include <QtWidgets/QListWidget>

class Model;
class Stack;

// Models by name in ascending order, several selectable (click, Shift-click,
// Control-click). Each row stands for its own model: models that share a name
// are told apart by a number, "C", "C (2)", ..., in the order they were added.
class SVXModelListWidget : public QListWidget
{
    Q_OBJECT

public:
    explicit SVXModelListWidget(QWidget* parent);

    void addModels(const std::vector<const Model*>& models);
    // The four below emit no signal.
    void removeSelectedModels();
    void removeModels();
    // The row of the model, if any; the model itself is not read.
    void removeModel(const Model* model);
    void clearSelected();
    // The rows' texts again from their models' names, after a rename.
    void updateNames();
    // The texts, in the order in which the list reports its selected rows.
    QStringList selectedModels() const;
    // The rows' models, in the same order.
    std::vector<const Model*> selectedModelObjects() const;
    static const Model* modelOf(const QListWidgetItem& row);
    // The texts that tell models apart, for their names in the models' order: the
    // first model of a name shows the name, each later one "name (n)" with the lowest
    // n from 2 that no model's own name and no earlier text takes.
    static QStringList distinctNames(const QStringList& names);
    // The same texts for the stack's models, in its order.
    static QStringList distinctNames(const Stack& stack);

private:
    int added_ = 0;
};

#endif
