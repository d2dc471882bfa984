/*
 * Listens to QMenu's own triggered(QAction*) and passes the choice on as the entry's text.
 */
#include "gui/framework/svxmenu.h"

#include <QtGui/QAction>

SVXMenu::SVXMenu(const QString& title, QWidget* parent) : QMenu(title, parent)
{
    connect(this, qOverload<QAction*>(&QMenu::triggered), this, &SVXMenu::actionTriggered);
}

void SVXMenu::actionTriggered(QAction* action)
{
    emit triggered(action->text());
}
