#ifndef GUI_VIEWS_SVXSLICEWIDGETCANVAS_H
#define GUI_VIEWS_SVXSLICEWIDGETCANVAS_H

#include "gui/framework/canvasmode.h"
#include "gui/views/svximagewidgetcanvas.h"

class ModelItem;
class StackSlice;

// An image canvas that shows a stack slice: its image, its items (contours and
// point sets, drawn in image coordinates with integer coordinates on pixel
// centres) or both, with the selected vertices marked.
class SVXSliceWidgetCanvas : public SVXImageWidgetCanvas
{
    Q_OBJECT

public:
    explicit SVXSliceWidgetCanvas(QWidget* parent);

    // Kept, not owned; no repaint.
    virtual void setSlice(StackSlice& slice);
    virtual void paintItems(const StackSlice& slice, QPainter& painter);
    virtual void paintItems(const StackSlice& slice);
    void clear() override;

    bool hasSlice() const { return slice_ != nullptr; }
    StackSlice& getSlice();
    const StackSlice& getSlice() const;
    void setMode(CanvasMode mode) { mode_ = mode; }
    CanvasMode getMode() const { return mode_; }

    void paintItem(const ModelItem& item, QPainter& painter);
    void paintContourItem(const ModelItem& item, QPainter& painter);
    void paintPointsItem(const ModelItem& item, QPainter& painter);
    void paintItemSelection(const ModelItem& item, QPainter& painter);

protected:
    void paintGL() override;

private:
    StackSlice* slice_;
    CanvasMode mode_;
};

#endif
