#ifndef GUI_FRAMEWORK_SVXMENU_H
#define GUI_FRAMEWORK_SVXMENU_H

#include <QtCore/QString>
#include <QtWidgets/QMenu>

class QAction;

// A menu whose entries are data rather than commands (file paths, model names):
// choosing one emits its text.
class SVXMenu : public QMenu
{
    Q_OBJECT

public:
    SVXMenu(const QString& title, QWidget* parent);

signals:
    void triggered(QString text);

private slots:
    void actionTriggered(QAction* action);
};

#endif
