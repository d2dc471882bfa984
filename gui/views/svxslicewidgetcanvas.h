#ifndef GUI_VIEWS_SVXSLICEWIDGETCANVAS_H
#define GUI_VIEWS_SVXSLICEWIDGETCANVAS_H

#include <vector>

#include <QtGui/QImage>

#include "gui/framework/canvasmode.h"
#include "gui/views/svximagewidgetcanvas.h"

class Model;
class ModelItem;
class QPolygon;
class StackSlice;

// An image canvas that shows a stack slice: its image, its items (contours and
// point sets, drawn in image coordinates with integer coordinates on pixel
// centres) or both, with the selected vertices marked. The committed items are drawn
// into a layer kept until an item, model or view change (updateGL()); a frame asked
// with updateOverlay() draws that layer and only the floating item over it.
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
    // The layer of items is drawn anew at the next frame.
    void updateGL() override;
    // A repaint that keeps the layer: only what paintOverlay() draws has changed.
    void updateOverlay() { update(); }
    // An item of the slice drawn over the layer instead of in it (the item whose
    // vertices a tool moves), or null. Not owned.
    void setFloatingItem(const ModelItem* item);
    const ModelItem* getFloatingItem() const { return floating_; }
    // Whether the kept layer was drawn with items of the model, which may have left
    // the slice since.
    bool layerShows(const Model& model) const;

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
    // What a frame draws over the layer, in image coordinates: the floating item.
    virtual void paintOverlay(const StackSlice& slice, QPainter& painter);
    // The slice's items but skip, those wholly outside the view left out.
    void paintItems(const StackSlice& slice, QPainter& painter, const ModelItem* skip);

private:
    struct Attributes;
    void paintItem(const ModelItem& item, const Attributes& attributes, const QPolygon& points, QPainter& painter);
    void paintContourItem(const ModelItem& item, const Attributes& attributes, const QPolygon& points, QPainter& painter);
    void paintPointsItem(const ModelItem& item, const Attributes& attributes, QPainter& painter);

    // What the layer was drawn for.
    struct LayerKey {
        const StackSlice* slice = nullptr;
        const ModelItem* floating = nullptr;
        QSize size;
        QPoint origin;
        float zoom = 0.0f;
        float betaWidth = 0.0f;
        float betaHeight = 0.0f;
        bool imageSize = false;
        bool operator==(const LayerKey&) const = default;
    };
    LayerKey layerKey() const;

    StackSlice* slice_;
    CanvasMode mode_;
    const ModelItem* floating_;
    QImage layer_;
    LayerKey layerKey_;
    // The models of the items on the slice when the layer was drawn.
    std::vector<const Model*> layerModels_;
    bool layerValid_;
    // The layer holds nothing (a slice without items): it is not drawn.
    bool layerEmpty_;
};

#endif
