#ifndef GUI_RENDERING_SVXMODELITEMPAINTERGL_H
#define GUI_RENDERING_SVXMODELITEMPAINTERGL_H

#include <memory>

class ModelItem;
template <class T>
class Shape;
template <class T>
class ShapePainterGL;

// Draws one item of a model as reconstructed in stack coordinates: the vertices of
// a point item as symbols, the curve of a contour. Owns its painter and the shape.
class SVXModelItemPainterGL
{
public:
    SVXModelItemPainterGL();
    ~SVXModelItemPainterGL();
    SVXModelItemPainterGL(const SVXModelItemPainterGL&) = delete;
    SVXModelItemPainterGL& operator=(const SVXModelItemPainterGL&) = delete;

    // The item must belong to a model and a slice of a stack.
    void setItem(const ModelItem& item);
    const ModelItem* getItem() const { return item_; }
    const Shape<float>* getShape() const;
    const ShapePainterGL<float>* getPainter() const { return painter_.get(); }
    void glDraw() const;

private:
    const ModelItem* item_;
    std::unique_ptr<ShapePainterGL<float>> painter_;
    std::unique_ptr<Shape<float>> shape_;
};

#endif
