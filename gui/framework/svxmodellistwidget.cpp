#include "gui/framework/svxmodellistwidget.h"

#include <QtCore/QSignalBlocker>

#include "stack/model.h"

SVXModelListWidget::SVXModelListWidget(QWidget* parent) : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSortingEnabled(true);
}

void SVXModelListWidget::addModels(const std::vector<const Model*>& models)
{
    for (const Model* model : models) {
        const std::string& name = model->getName();
        addItem(QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())));
    }
}

void SVXModelListWidget::removeSelectedModels()
{
    const QSignalBlocker blocker(this);
    for (int r = count() - 1; r >= 0; --r)
        if (item(r)->isSelected()) delete takeItem(r);
}

void SVXModelListWidget::removeModels()
{
    const QSignalBlocker blocker(this);
    for (int r = count() - 1; r >= 0; --r) delete takeItem(r);
}

void SVXModelListWidget::clearSelected()
{
    const QSignalBlocker blocker(this);
    for (int r = count() - 1; r >= 0; --r) item(r)->setSelected(false);
}

QStringList SVXModelListWidget::selectedModels() const
{
    QStringList names;
    for (const QListWidgetItem* row : selectedItems()) names << row->text();
    return names;
}
