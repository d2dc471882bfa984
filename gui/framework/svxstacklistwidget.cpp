/*
 * Ties list rows to stacks through the pointer in each row's user data, and finds a stack again by
 * scanning the rows. Adding and removing also refresh the count in the label, and a rename on the
 * bus rewrites the row's text. The list's own selection signal is passed on as selectionChanged().
 */
#include "gui/framework/svxstacklistwidget.h"

#include <QtCore/QSignalBlocker>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QVBoxLayout>

#include "gui/framework/svxeventserver.h"
#include "gui/framework/svxstack.h"
#include "gui/framework/svxstackevent.h"

namespace {

QString nameOf(const SVXStack& stack)
{
    const std::string& name = stack.getName();
    // Each byte becomes one character, so byte 0xE9 shows as é; the length is passed, so a zero
    // byte does not end the name.
    return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
}

} // namespace

SVXStackListWidget::SVXStackListWidget(QWidget* parent)
    : QWidget(parent), list_(new QListWidget(this)), label_(new QLabel(this))
{
    label_->setTextFormat(Qt::PlainText);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(label_);
    layout->addWidget(list_);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    connect(list_, &QListWidget::itemSelectionChanged, this, &SVXStackListWidget::selectionChanged);
    updateLabel();
}

SVXStackListWidget::~SVXStackListWidget()
{
    SVXEventServer::detach(*this);
}

void SVXStackListWidget::addStack(SVXStack& stack)
{
    auto* row = new QListWidgetItem(nameOf(stack));
    // The row holds a bare pointer and owns no stack: remove it before the stack is deleted.
    row->setData(Qt::UserRole, QVariant::fromValue(&stack));
    list_->addItem(row);
    updateLabel();
}

void SVXStackListWidget::removeStack(SVXStack& stack)
{
    for (int r = 0; r < list_->count(); ++r) {
        if (stackOf(*list_->item(r)) == &stack) {
            // takeItem() hands the row over, so it is deleted here; the loop then stops, as the
            // later rows have moved up by one.
            delete list_->takeItem(r);
            break;
        }
    }
    updateLabel();
}

void SVXStackListWidget::setSelectedStack(const SVXStack& stack)
{
    // Blocks this widget's signals, not the list's: the list still updates its view, but the
    // change is not passed on.
    const QSignalBlocker blocker(this);
    for (int r = 0; r < list_->count(); ++r) {
        QListWidgetItem* row = list_->item(r);
        row->setSelected(stackOf(*row) == &stack);
    }
}

void SVXStackListWidget::clearSelected()
{
    const QSignalBlocker blocker(this);
    for (int r = list_->count() - 1; r >= 0; --r) list_->item(r)->setSelected(false);
}

void SVXStackListWidget::setSelectionMode(QAbstractItemView::SelectionMode mode)
{
    list_->setSelectionMode(mode);
}

std::vector<SVXStack*> SVXStackListWidget::selectedStacks() const
{
    std::vector<SVXStack*> stacks;
    for (const QListWidgetItem* row : list_->selectedItems()) stacks.push_back(stackOf(*row));
    return stacks;
}

void SVXStackListWidget::stackNameEvent(SVXStackNameEvent& event)
{
    SVXStack& stack = event.getStack();
    for (int r = 0; r < list_->count(); ++r) {
        QListWidgetItem* row = list_->item(r);
        // The scan goes on after a hit, so a stack added twice is renamed in both rows.
        if (stackOf(*row) == &stack) row->setText(nameOf(stack));
    }
}

SVXStack* SVXStackListWidget::stackOf(const QListWidgetItem& row)
{
    return row.data(Qt::UserRole).value<SVXStack*>();
}

void SVXStackListWidget::updateLabel()
{
    label_->setText(QStringLiteral("Stacks [%1]").arg(list_->count()));
}
