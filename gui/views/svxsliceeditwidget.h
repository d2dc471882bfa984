#ifndef GUI_VIEWS_SVXSLICEEDITWIDGET_H
#define GUI_VIEWS_SVXSLICEEDITWIDGET_H

#include "gui/views/svxslicewidget.h"

class SVXSliceEditWidgetMediator;

// The editable view of one stack slice: a slice view whose canvas, mediator and
// status bar are the edit variants.
class SVXSliceEditWidget : public SVXSliceWidget
{
    Q_OBJECT

public:
    explicit SVXSliceEditWidget(QWidget* parent = nullptr);

    SVXImageWidgetCanvas* newCanvas() override;
    SVXImageWidgetMediator* newMediator() override;
    SVXImageWidgetStatusBar* newStatusBar() override;

    SVXSliceEditWidgetMediator& getMediator();
};

#endif
