#ifndef GUI_VIEWS_SVXOVERVIEWWIDGETMEDIATORDELEGATE_H
#define GUI_VIEWS_SVXOVERVIEWWIDGETMEDIATORDELEGATE_H

#include <optional>

#include <QtCore/QPoint>

#include "gui/views/svximagewidgetmediatordelegate.h"

class SVXOverviewWidgetMediator;

// Drags the overview's rectangle with the left button: a press inside it starts the
// drag, each move hands the rectangle moved by the pointer's step to the mediator.
// The rectangle itself moves only when the main view announces its new view.
class SVXOverviewWidgetMediatorDelegate : public SVXImageWidgetMediatorDelegate
{
    Q_OBJECT

public:
    explicit SVXOverviewWidgetMediatorDelegate(SVXOverviewWidgetMediator& mediator);

    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

    // The image position where the drag last was.
    const std::optional<QPoint>& getDragPoint() const { return dragPoint_; }

private:
    SVXOverviewWidgetMediator* overview_;
    std::optional<QPoint> dragPoint_;
};

#endif
