#ifndef GUI_VIEWS_SVXOVERVIEWWIDGETMEDIATOR_H
#define GUI_VIEWS_SVXOVERVIEWWIDGETMEDIATOR_H

#include <QtCore/QRect>

#include "gui/views/svxslicewidgetmediator.h"

class SVXOverviewWidget;
class SVXOverviewWidgetCanvas;
class SVXOverviewWidgetMediatorDelegate;

// The behaviour of the overview: the whole slice in best fit, without scroll bars,
// and the delegate that drags the main view's rectangle.
class SVXOverviewWidgetMediator : public SVXSliceWidgetMediator
{
    Q_OBJECT

public:
    explicit SVXOverviewWidgetMediator(SVXOverviewWidget& widget);
    ~SVXOverviewWidgetMediator() override;

    void initialize() override;
    // Stored in the canvas, which repaints.
    void setLocalView(const QRect& view);
    // Asks the main view to move to the rectangle.
    void localViewChange(const QRect& view);

    SVXOverviewWidget& getWidget();
    SVXOverviewWidgetCanvas& getCanvas();
    SVXOverviewWidgetMediatorDelegate* getOverviewDelegate() const { return delegate_; }

private:
    SVXOverviewWidgetMediatorDelegate* delegate_;
};

#endif
