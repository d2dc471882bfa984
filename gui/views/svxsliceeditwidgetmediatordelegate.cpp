/*
 * Gives the edit tools of the slice view their shared helpers: typed access to the mediator,
 * canvas and stack, an image bounds test, a click tolerance and a message box. They keep no state
 * of their own and look up the canvas, slice and image at each call, so a change of slice needs no
 * update here.
 */
#include "gui/views/svxsliceeditwidgetmediatordelegate.h"

#include <QtWidgets/QMessageBox>

#include "gui/framework/svximageproxy.h"
#include "gui/framework/svxpreferences.h"
#include "gui/framework/svxstack.h"
#include "gui/views/svxsliceeditwidgetcanvas.h"
#include "gui/views/svxsliceeditwidgetmediator.h"
#include "gui/views/svxsliceeditwidgetstatusbar.h"
#include "linalg/vorlaarithmetic.h"
#include "linalg/vorlavector.h"
#include "stack/stackslice.h"

SVXSliceEditWidgetMediatorDelegate::SVXSliceEditWidgetMediatorDelegate(SVXSliceEditWidgetMediator& mediator)
    : SVXImageWidgetMediatorDelegate(mediator)
{
}

SVXSliceEditWidgetMediator* SVXSliceEditWidgetMediatorDelegate::getMediator() const
{
    // The cast holds because the constructor takes nothing but a slice edit mediator.
    return static_cast<SVXSliceEditWidgetMediator*>(&SVXImageWidgetMediatorDelegate::getMediator());
}

SVXSliceEditWidgetCanvas& SVXSliceEditWidgetMediatorDelegate::getEditCanvas() const
{
    return static_cast<SVXSliceEditWidgetCanvas&>(getCanvas());
}

void SVXSliceEditWidgetMediatorDelegate::setEditModeInfo(const QString& text) const
{
    if (getMediator()->hasStatusBar()) getMediator()->getStatusBar()->setEditModeInfo(text);
}

SVXStack* SVXSliceEditWidgetMediatorDelegate::getStack() const
{
    SVXSliceEditWidgetCanvas& canvas = getEditCanvas();
    // A stack that is not an SVXStack also gives null, so callers must test the result before they
    // use its history.
    return canvas.hasSlice() ? dynamic_cast<SVXStack*>(canvas.getSlice().getStack()) : nullptr;
}

bool SVXSliceEditWidgetMediatorDelegate::insideImage(const Vector<int>& v) const
{
    const SVXImageProxy& proxy = getCanvas().getImageProxy();
    if (!proxy.hasImage()) return false;
    const QSize size = proxy.getOriginalImageSize();
    // In an image 100 pixels wide, x from 0 to 99 passes and 100 fails.
    return v[0] >= 0 && v[1] >= 0 && v[0] <= size.width() - 1 && v[1] <= size.height() - 1;
}

int SVXSliceEditWidgetMediatorDelegate::clickTolerance() const
{
    // With a preference of 3, a zoom of 0.25 gives 3 + 4 = 7 and a zoom of 1 gives 4; at a zoom of
    // 2 the 0.5 is cut to 0 and 3 remains.
    return SVXPreferences::getClickTolerance() + vorla::truncToInt(1.0 / getCanvas().getZoomFactor());
}

void SVXSliceEditWidgetMediatorDelegate::message(QWidget* parent, bool warning, const QString& title,
                                                 const QString& text)
{
    QMessageBox box(warning ? QMessageBox::Warning : QMessageBox::Information, title, text, QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}
