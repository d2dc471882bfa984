#ifndef GUI_VIEWS_SVXOVERVIEWWIDGET_H
#define GUI_VIEWS_SVXOVERVIEWWIDGET_H

#include <QtCore/QPoint>
#include <QtCore/QRect>

#include "gui/views/svxslicewidget.h"

class SVXOverviewWidgetCanvas;
class SVXOverviewWidgetMediator;

// A tool window that shows the whole slice with the rectangle of the main view;
// dragging the rectangle asks the main view to move its origin. Closing it only
// hides it.
class SVXOverviewWidget : public SVXSliceWidget
{
    Q_OBJECT

public:
    SVXOverviewWidget();

    // The image widget's set-up, then every action disabled and the size fixed.
    void initialize() override;
    SVXImageWidgetCanvas* newCanvas() override;
    SVXImageWidgetMediator* newMediator() override;

    SVXOverviewWidgetMediator& getMediator();
    SVXOverviewWidgetCanvas& getCanvas();
    // The view cleared and the window hidden.
    void clear();
    void notifyLocalViewChange(const QRect& view);

signals:
    void hidden();
    void localViewOriginChanged(QPoint origin);

public slots:
    void setLocalView(QRect view);

protected:
    void closeEvent(QCloseEvent* event) override;
};

#endif
