#ifndef GUI_FRAMEWORK_SVXSTACKLISTWIDGET_H
#define GUI_FRAMEWORK_SVXSTACKLISTWIDGET_H

#include <vector>

#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QWidget>

#include "gui/framework/svxeventclient.h"

class QLabel;
class QListWidget;
class QListWidgetItem;
class SVXStack;

// Open stacks by name under a label that counts them; each row keeps its stack as
// user data. A stack that gets a new name is shown under it. Opening and closing
// are followed by whoever fills the list.
class SVXStackListWidget : public QWidget, private SVXEventClient
{
    Q_OBJECT

public:
    explicit SVXStackListWidget(QWidget* parent);
    ~SVXStackListWidget() override;

    void addStack(SVXStack& stack);
    void removeStack(SVXStack& stack);
    // Neither emits selectionChanged().
    void setSelectedStack(const SVXStack& stack);
    void clearSelected();
    void setSelectionMode(QAbstractItemView::SelectionMode mode);
    // In the order in which the list reports its selected rows.
    std::vector<SVXStack*> selectedStacks() const;

    QListWidget& list() const { return *list_; }
    QLabel& label() const { return *label_; }

signals:
    void selectionChanged();

private:
    void stackNameEvent(SVXStackNameEvent& event) override;

    static SVXStack* stackOf(const QListWidgetItem& row);
    void updateLabel();

    QListWidget* list_;
    QLabel* label_;
};

#endif
