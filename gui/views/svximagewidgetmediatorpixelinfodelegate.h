#ifndef GUI_VIEWS_SVXIMAGEWIDGETMEDIATORPIXELINFODELEGATE_H
#define GUI_VIEWS_SVXIMAGEWIDGETMEDIATORPIXELINFODELEGATE_H

#include "gui/views/svximagewidgetmediatordelegate.h"

class QPoint;

// Writes the position and value of the full-size image pixel under the cursor to
// the status bar's pixel field; passes every event on.
class SVXImageWidgetMediatorPixelInfoDelegate : public SVXImageWidgetMediatorDelegate
{
    Q_OBJECT

public:
    explicit SVXImageWidgetMediatorPixelInfoDelegate(SVXImageWidgetMediator& mediator);

    void mouseMoveEvent(QMouseEvent* event) override;
    // The canvas position's pixel; an empty text outside the image.
    void updatePixelInfo(const QPoint& position);
};

#endif
