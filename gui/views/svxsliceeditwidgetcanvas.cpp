/*
 * Paints the slice through the base class first and the extra item after it, in both passes, so
 * the item lies on top; null means none.
 */
#include "gui/views/svxsliceeditwidgetcanvas.h"

SVXSliceEditWidgetCanvas::SVXSliceEditWidgetCanvas(QWidget* parent) : SVXSliceWidgetCanvas(parent), extra_(nullptr) {}

void SVXSliceEditWidgetCanvas::paintItems(const StackSlice& slice, QPainter& painter)
{
    SVXSliceWidgetCanvas::paintItems(slice, painter);
    if (extra_) paintItem(*extra_, painter);
}

void SVXSliceEditWidgetCanvas::paintOverlay(const StackSlice& slice, QPainter& painter)
{
    SVXSliceWidgetCanvas::paintOverlay(slice, painter);
    if (extra_) paintItem(*extra_, painter);
}
