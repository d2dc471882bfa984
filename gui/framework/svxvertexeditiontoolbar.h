#ifndef GUI_FRAMEWORK_SVXVERTEXEDITIONTOOLBAR_H
#define GUI_FRAMEWORK_SVXVERTEXEDITIONTOOLBAR_H

#include <QtWidgets/QWidget>

class QAction;
class QToolBar;

// A small tool window, kept above the others, holding the vertex edition modes.
class SVXVertexEditionToolBar : public QWidget
{
    Q_OBJECT

public:
    SVXVertexEditionToolBar();

    // Adds the action to the tool bar as a tool button.
    void addAction(QAction* action);

    QToolBar& toolBar() const { return *toolBar_; }

private:
    QToolBar* toolBar_;
};

#endif
