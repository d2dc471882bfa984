/*
 * Plugs the slice-specific parts into the image view through three factory overrides and forwards
 * the remaining calls to the mediator, so the widget keeps no slice state of its own.
 */
#include "gui/views/svxslicewidget.h"

#include "gui/views/svxslicewidgetcanvas.h"
#include "gui/views/svxslicewidgetmediator.h"
#include "gui/views/svxslicewidgetstatusbar.h"

SVXSliceWidget::SVXSliceWidget(QWidget* parent) : SVXImageWidget(parent) {}

SVXImageWidgetCanvas* SVXSliceWidget::newCanvas() { return new SVXSliceWidgetCanvas(this); }

SVXImageWidgetMediator* SVXSliceWidget::newMediator() { return new SVXSliceWidgetMediator(*this); }

SVXImageWidgetStatusBar* SVXSliceWidget::newStatusBar() { return new SVXSliceWidgetStatusBar; }

SVXSliceWidgetMediator& SVXSliceWidget::getMediator()
{
    // Holds because newMediator() makes this type; a subclass that overrides it must return a
    // descendant, or the cast throws std::bad_cast.
    return dynamic_cast<SVXSliceWidgetMediator&>(SVXImageWidget::getMediator());
}

void SVXSliceWidget::setSlice(StackSlice& slice) { getMediator().setSlice(slice); }

StackSlice& SVXSliceWidget::getSlice() { return getMediator().getSlice(); }

void SVXSliceWidget::setBackgroundMode() { getMediator().setBackgroundMode(); }
void SVXSliceWidget::setForegroundMode() { getMediator().setForegroundMode(); }
void SVXSliceWidget::setAllgroundMode() { getMediator().setAllgroundMode(); }
