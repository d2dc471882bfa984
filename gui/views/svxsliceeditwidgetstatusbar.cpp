/*
 * Adds one label field to the slice status bar; the label itself holds the text, so reading
 * returns what was set.
 */
#include "gui/views/svxsliceeditwidgetstatusbar.h"

#include <QtWidgets/QLabel>

SVXSliceEditWidgetStatusBar::SVXSliceEditWidgetStatusBar(QWidget* parent)
    : SVXSliceWidgetStatusBar(parent), editMode_(addField())
{
}

void SVXSliceEditWidgetStatusBar::setEditModeInfo(const QString& text) { editMode_->setText(text); }

QString SVXSliceEditWidgetStatusBar::editModeInfo() const { return editMode_->text(); }
