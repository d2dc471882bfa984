/*
 * Narrows the general image view to stack slices: the factories supply the slice canvas, mediator
 * and status bar, and the other calls go to that mediator, which finds the slice in its canvas.
 */
#ifndef GUI_VIEWS_SVXSLICEWIDGET_H
#define GUI_VIEWS_SVXSLICEWIDGET_H

#include "gui/views/svximagewidget.h"

class StackSlice;
class SVXSliceWidgetMediator;

// An image view of one stack slice with its items.
class SVXSliceWidget : public SVXImageWidget
{
    Q_OBJECT

public:
    explicit SVXSliceWidget(QWidget* parent = nullptr);

    SVXImageWidgetCanvas* newCanvas() override;
    SVXImageWidgetMediator* newMediator() override;
    SVXImageWidgetStatusBar* newStatusBar() override;

    SVXSliceWidgetMediator& getMediator();
    void setSlice(StackSlice& slice);
    StackSlice& getSlice();
    void setBackgroundMode();
    void setForegroundMode();
    void setAllgroundMode();
};

#endif
