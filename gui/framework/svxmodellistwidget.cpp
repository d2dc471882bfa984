/*
 * Shows models as rows that each hold a pointer to their model and a rank. Texts come from the
 * models' names: updateNames() gathers the rows by rank, lets distinctNames() number the repeats
 * and writes back what differs, after which the list sorts by text. Since it reads the model of
 * each row left, a row has to go before its model is destroyed.
 */
#include "gui/framework/svxmodellistwidget.h"

#include <algorithm>
#include <map>
#include <set>

#include <QtCore/QSignalBlocker>

#include "stack/model.h"
#include "stack/stack.h"

Q_DECLARE_METATYPE(const Model*)

namespace {

// The row's model, and its rank among the rows added (ranks number twins).
constexpr int modelRole = Qt::UserRole;
constexpr int rankRole = Qt::UserRole + 1;

QString nameOf(const Model& model)
{
    const std::string& name = model.getName();
    return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
}

} // namespace

SVXModelListWidget::SVXModelListWidget(QWidget* parent) : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSortingEnabled(true);
}

const Model* SVXModelListWidget::modelOf(const QListWidgetItem& row)
{
    return row.data(modelRole).value<const Model*>();
}

void SVXModelListWidget::addModels(const std::vector<const Model*>& models)
{
    for (const Model* model : models) {
        auto* row = new QListWidgetItem(nameOf(*model));
        row->setData(modelRole, QVariant::fromValue(model));
        // The counter only grows, even when rows are removed, so a later row ranks behind those
        // still listed.
        row->setData(rankRole, added_++);
        addItem(row);
    }
    updateNames();
}

void SVXModelListWidget::removeSelectedModels()
{
    const QSignalBlocker blocker(this);
    // Runs from the last row down, because taking a row shifts the indexes of those below it.
    for (int r = count() - 1; r >= 0; --r)
        if (item(r)->isSelected()) delete takeItem(r);
    updateNames();
}

void SVXModelListWidget::removeModels()
{
    const QSignalBlocker blocker(this);
    for (int r = count() - 1; r >= 0; --r) delete takeItem(r);
}

void SVXModelListWidget::removeModel(const Model* model)
{
    const QSignalBlocker blocker(this);
    for (int r = count() - 1; r >= 0; --r)
        if (modelOf(*item(r)) == model) delete takeItem(r);
    // A removed twin frees its text: when "C" goes, the row "C (2)" becomes "C".
    updateNames();
}

void SVXModelListWidget::clearSelected()
{
    const QSignalBlocker blocker(this);
    for (int r = count() - 1; r >= 0; --r) item(r)->setSelected(false);
}

void SVXModelListWidget::updateNames()
{
    // The pointers are collected before any text is set, since in a sorted list setText() can move
    // a row and change the indexes.
    std::vector<QListWidgetItem*> ranked;
    for (int r = 0; r < count(); ++r) ranked.push_back(item(r));
    std::sort(ranked.begin(), ranked.end(), [](const QListWidgetItem* a, const QListWidgetItem* b) {
        return a->data(rankRole).toInt() < b->data(rankRole).toInt();
    });
    QStringList names;
    for (const QListWidgetItem* row : ranked) names.append(nameOf(*modelOf(*row)));
    const QStringList texts = distinctNames(names);
    for (std::size_t r = 0; r < ranked.size(); ++r)
        if (ranked[r]->text() != texts[static_cast<qsizetype>(r)]) ranked[r]->setText(texts[static_cast<qsizetype>(r)]);
}

QStringList SVXModelListWidget::distinctNames(const QStringList& names)
{
    const std::set<QString> own(names.begin(), names.end());
    std::set<QString> shown;
    std::map<QString, int> next;
    QStringList texts;
    for (const QString& name : names) {
        QString text = name;
        if (shown.count(text)) {
            // The next number to try is kept per name. For "C", "C", "C (2)", "C", the second "C"
            // skips 2, which is another model's own name, and gets "C (3)"; the last gets "C (4)".
            int& n = next.try_emplace(name, 2).first->second;
            do
                text = name + QStringLiteral(" (") + QString::number(n++) + QStringLiteral(")");
            while (own.count(text) || shown.count(text));
        }
        shown.insert(text);
        texts.append(text);
    }
    return texts;
}

QStringList SVXModelListWidget::distinctNames(const Stack& stack)
{
    QStringList names;
    for (int i = 0; i < stack.getNumModels(); ++i) names.append(nameOf(*stack.getModel(i)));
    return distinctNames(names);
}

QStringList SVXModelListWidget::selectedModels() const
{
    QStringList names;
    for (const QListWidgetItem* row : selectedItems()) names << row->text();
    return names;
}

std::vector<const Model*> SVXModelListWidget::selectedModelObjects() const
{
    std::vector<const Model*> models;
    for (const QListWidgetItem* row : selectedItems()) models.push_back(modelOf(*row));
    return models;
}
