/*
 * Supplies the edit variants through the factory methods; getMediator() relies on newMediator()
 * having made the mediator, because a dynamic_cast of a reference to any other type throws
 * std::bad_cast.
 */
#include "gui/views/svxsliceeditwidget.h"

#include "gui/views/svxsliceeditwidgetcanvas.h"
#include "gui/views/svxsliceeditwidgetmediator.h"
#include "gui/views/svxsliceeditwidgetstatusbar.h"

SVXSliceEditWidget::SVXSliceEditWidget(QWidget* parent) : SVXSliceWidget(parent) {}

SVXImageWidgetCanvas* SVXSliceEditWidget::newCanvas() { return new SVXSliceEditWidgetCanvas(this); }

SVXImageWidgetMediator* SVXSliceEditWidget::newMediator() { return new SVXSliceEditWidgetMediator(*this); }

SVXImageWidgetStatusBar* SVXSliceEditWidget::newStatusBar() { return new SVXSliceEditWidgetStatusBar(this); }

SVXSliceEditWidgetMediator& SVXSliceEditWidget::getMediator()
{
    return dynamic_cast<SVXSliceEditWidgetMediator&>(SVXImageWidget::getMediator());
}
