#ifndef GUI_VIEWS_SVXOVERVIEWWIDGETCANVAS_H
#define GUI_VIEWS_SVXOVERVIEWWIDGETCANVAS_H

#include <QtCore/QRect>

#include "gui/views/svxslicewidgetcanvas.h"

// A slice canvas that outlines the main view's rectangle (the local view, in image
// coordinates) over the slice's items in alternating black and yellow dashes.
class SVXOverviewWidgetCanvas : public SVXSliceWidgetCanvas
{
    Q_OBJECT

public:
    explicit SVXOverviewWidgetCanvas(QWidget* parent);

    void setLocalView(const QRect& view) { localView_ = view; }
    const QRect& getLocalView() const { return localView_; }

    using SVXSliceWidgetCanvas::paintItems;
    void paintItems(const StackSlice& slice, QPainter& painter) override;

protected:
    void paintOverlay(const StackSlice& slice, QPainter& painter) override;

private:
    void paintLocalView(QPainter& painter) const;

    QRect localView_;
};

#endif
