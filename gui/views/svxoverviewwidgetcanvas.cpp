#include "gui/views/svxoverviewwidgetcanvas.h"

#include <QtGui/QPainter>
#include <QtGui/QPen>

SVXOverviewWidgetCanvas::SVXOverviewWidgetCanvas(QWidget* parent) : SVXSliceWidgetCanvas(parent) {}

void SVXOverviewWidgetCanvas::paintItems(const StackSlice& slice, QPainter& painter)
{
    SVXSliceWidgetCanvas::paintItems(slice, painter);
    paintLocalView(painter);
}

// The frame's items come from the kept layer; the rectangle is drawn over it.
void SVXOverviewWidgetCanvas::paintOverlay(const StackSlice& slice, QPainter& painter)
{
    SVXSliceWidgetCanvas::paintOverlay(slice, painter);
    paintLocalView(painter);
}

void SVXOverviewWidgetCanvas::paintLocalView(QPainter& painter) const
{
    painter.save();
    QPen pen;
    pen.setWidth(0);
    pen.setCapStyle(Qt::FlatCap);
    painter.setBrush(Qt::NoBrush);
    pen.setDashPattern({3, 3, 3, 3});
    pen.setColor(QColor(0, 0, 0));
    painter.setPen(pen);
    painter.drawRect(localView_);
    // The same dashes three pixels on, filling the gaps.
    pen.setDashOffset(3);
    pen.setColor(QColor(255, 255, 0));
    painter.setPen(pen);
    painter.drawRect(localView_);
    painter.restore();
}
