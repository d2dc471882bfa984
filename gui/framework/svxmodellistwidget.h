#ifndef GUI_FRAMEWORK_SVXMODELLISTWIDGET_H
#define GUI_FRAMEWORK_SVXMODELLISTWIDGET_H

#include <vector>

#include <QtCore/QStringList>
#include <QtWidgets/QListWidget>

class Model;

// Model names in ascending order, several selectable (click, Shift-click,
// Control-click). The rows hold the names only.
class SVXModelListWidget : public QListWidget
{
    Q_OBJECT

public:
    explicit SVXModelListWidget(QWidget* parent);

    void addModels(const std::vector<const Model*>& models);
    // The three below emit no signal.
    void removeSelectedModels();
    void removeModels();
    void clearSelected();
    // The names, in the order in which the list reports its selected rows.
    QStringList selectedModels() const;
};

#endif
