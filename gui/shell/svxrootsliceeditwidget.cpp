/*
 * Gives the base slice view its own mediator and moves the view through it, setting the origin
 * before announcing it.
 */
#include "gui/shell/svxrootsliceeditwidget.h"

#include "gui/shell/svxrootsliceeditwidgetmediator.h"

SVXRootSliceEditWidget::SVXRootSliceEditWidget(QWidget* parent) : SVXSliceEditWidget(parent) {}

SVXImageWidgetMediator* SVXRootSliceEditWidget::newMediator() { return new SVXRootSliceEditWidgetMediator(*this); }

SVXRootSliceEditWidgetMediator& SVXRootSliceEditWidget::getMediator()
{
    // The reference cast throws std::bad_cast if the base holds another type.
    return dynamic_cast<SVXRootSliceEditWidgetMediator&>(SVXImageWidget::getMediator());
}

void SVXRootSliceEditWidget::setViewOrigin(const QPoint& origin)
{
    SVXRootSliceEditWidgetMediator& mediator = getMediator();
    mediator.setViewOrigin(origin);
    mediator.notifyViewChange();
}
