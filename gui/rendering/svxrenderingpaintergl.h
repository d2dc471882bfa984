#ifndef GUI_RENDERING_SVXRENDERINGPAINTERGL_H
#define GUI_RENDERING_SVXRENDERINGPAINTERGL_H

#include <memory>
#include <vector>

#include "render/paintergl.h"
#include "render/shapepainterattributesgl.h"

class Model;
class ModelItem;
class SVXModelItemPainterGL;
class SVXModelPainterGL;

// The painter of one model of a rendering window: item by item (points, and contours
// in Dot or Curve mode) or as one reconstructed object (Wireframe, Surface). The
// modes are taken when the model is set, so that drawing never reads the model.
class SVXRenderingPainterGL : public PainterGL<float>
{
public:
    SVXRenderingPainterGL();
    ~SVXRenderingPainterGL() override;
    SVXRenderingPainterGL(const SVXRenderingPainterGL&) = delete;
    SVXRenderingPainterGL& operator=(const SVXRenderingPainterGL&) = delete;

    BoundingBox<float> boundingBox() const override;
    bool isOpaque() const override;
    void glDraw() const override;

    // ValueError for a rendering mode outside 0 to 3; the painter then draws nothing
    // and ignores item changes until the model is set again.
    void setModel(const Model& model);
    const Model* getModel() const { return model_; }
    void clear();
    void addItem(const ModelItem& item);
    void removeItem(const ModelItem& item);
    void processItemVertexChange(const ModelItem& item);
    void processItemAttributeChange(const ModelItem& item);
    void processModelAttributeChange();

    // From the model's rendering mode (ValueError outside 0 to 3).
    DisplayModeGL displayMode() const;
    // The modes the model was set with.
    bool itemMode() const { return itemMode_; }
    bool modelMode() const { return modelMode_; }

    const SVXModelPainterGL* modelPainter() const { return modelPainter_.get(); }
    int numItemPainters() const { return static_cast<int>(itemPainters_.size()); }
    const SVXModelItemPainterGL& itemPainter(int i) const { return *itemPainters_[static_cast<std::size_t>(i)]; }

private:
    void initItemPainter(const ModelItem& item);
    void initModelPainter();
    void dropItemPainters(const ModelItem& item);

    const Model* model_;
    std::unique_ptr<SVXModelPainterGL> modelPainter_;
    std::vector<std::unique_ptr<SVXModelItemPainterGL>> itemPainters_;
    bool valid_;
    bool itemMode_;
    bool modelMode_;
};

#endif
