/*
 * Adds one label to the fields of the image status bar and passes the slice text to and from it.
 */
#include "gui/views/svxslicewidgetstatusbar.h"

#include <QtWidgets/QLabel>

SVXSliceWidgetStatusBar::SVXSliceWidgetStatusBar(QWidget* parent) : SVXImageWidgetStatusBar(parent), slice_(addField())
{
}

void SVXSliceWidgetStatusBar::setSliceInfo(const QString& text) { slice_->setText(text); }

QString SVXSliceWidgetStatusBar::sliceInfo() const { return slice_->text(); }
