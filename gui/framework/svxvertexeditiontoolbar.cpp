/*
 * Wraps a tool bar in a parentless tool window without margins, so whoever creates the window also
 * has to delete it.
 */
#include "gui/framework/svxvertexeditiontoolbar.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QToolBar>

SVXVertexEditionToolBar::SVXVertexEditionToolBar()
    : QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint), toolBar_(new QToolBar(this))
{
    setWindowTitle(QStringLiteral("Vertex edition tools"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolBar_);
}

// Hides QWidget::addAction(), which would attach the action without showing a button.
void SVXVertexEditionToolBar::addAction(QAction* action)
{
    toolBar_->addAction(action);
}
