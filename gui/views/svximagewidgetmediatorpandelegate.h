#ifndef GUI_VIEWS_SVXIMAGEWIDGETMEDIATORPANDELEGATE_H
#define GUI_VIEWS_SVXIMAGEWIDGETMEDIATORPANDELEGATE_H

#include <QtCore/QPoint>

#include "gui/views/svximagewidgetmediatordelegate.h"

// Pans the view while the space bar is held (outside best-fit mode): a drag moves
// the origin by the canvas displacement, in image pixels. Blocks every pointer
// event while active.
class SVXImageWidgetMediatorPanDelegate : public SVXImageWidgetMediatorDelegate
{
    Q_OBJECT

public:
    explicit SVXImageWidgetMediatorPanDelegate(SVXImageWidgetMediator& mediator);

    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void tabletPressEvent(QTabletEvent* event) override;
    void tabletMoveEvent(QTabletEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    void press(const QPoint& position);
    void move(const QPoint& position);

    QPoint lastPoint_;
};

#endif
