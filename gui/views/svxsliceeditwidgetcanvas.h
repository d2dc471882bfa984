#ifndef GUI_VIEWS_SVXSLICEEDITWIDGETCANVAS_H
#define GUI_VIEWS_SVXSLICEEDITWIDGETCANVAS_H

#include "gui/views/svxslicewidgetcanvas.h"

// A slice canvas that also draws one uncommitted extra item over the slice's items:
// an item with a model and a slice that sits in neither item list. The tool that
// sets it owns it and clears the pointer before deleting it.
class SVXSliceEditWidgetCanvas : public SVXSliceWidgetCanvas
{
    Q_OBJECT

public:
    explicit SVXSliceEditWidgetCanvas(QWidget* parent);

    void setExtraItem(ModelItem* item) { extra_ = item; }
    ModelItem* getExtraItem() const { return extra_; }

    using SVXSliceWidgetCanvas::paintItems;
    void paintItems(const StackSlice& slice, QPainter& painter) override;

protected:
    void paintOverlay(const StackSlice& slice, QPainter& painter) override;

private:
    ModelItem* extra_;
};

#endif
