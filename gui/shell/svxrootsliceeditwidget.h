#ifndef GUI_SHELL_SVXROOTSLICEEDITWIDGET_H
#define GUI_SHELL_SVXROOTSLICEEDITWIDGET_H

#include <QtCore/QPoint>

#include "gui/views/svxsliceeditwidget.h"

class SVXRootSliceEditWidgetMediator;

// The central slice view of a main window: a slice edit view reading its images
// through the server shared by every main window, whose origin the overview moves.
class SVXRootSliceEditWidget : public SVXSliceEditWidget
{
    Q_OBJECT

public:
    explicit SVXRootSliceEditWidget(QWidget* parent);

    SVXImageWidgetMediator* newMediator() override;
    SVXRootSliceEditWidgetMediator& getMediator();

public slots:
    // The view moved to the origin (clamped to the slice), then its rectangle announced.
    void setViewOrigin(const QPoint& origin);
};

#endif
