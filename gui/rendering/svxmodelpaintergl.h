#ifndef GUI_RENDERING_SVXMODELPAINTERGL_H
#define GUI_RENDERING_SVXMODELPAINTERGL_H

#include <memory>

class Model;
template <class T>
class CurveStack;
template <class T>
class Shape;
template <class T>
class ShapePainterGL;

// Draws a model as one reconstructed object: a surface or mesh resampled from its
// contours when each slice holds at most one of them, else the stack of contours.
// Owns its painter and the shape.
class SVXModelPainterGL
{
public:
    SVXModelPainterGL();
    ~SVXModelPainterGL();
    SVXModelPainterGL(const SVXModelPainterGL&) = delete;
    SVXModelPainterGL& operator=(const SVXModelPainterGL&) = delete;

    // The model must have an item, on a slice of a graphical stack (std::bad_cast
    // for a plain stack).
    void setModel(const Model& model);
    const Model* getModel() const { return model_; }
    const Shape<float>* getShape() const;
    const ShapePainterGL<float>* getPainter() const { return painter_.get(); }
    void glDraw() const;
    bool isOpaque() const;

    // Whether no two successive contours lie at exactly the same depth; false for a
    // stack with an empty contour.
    static bool simpleCurveStack(const CurveStack<float>& stack);

private:
    const Model* model_;
    std::unique_ptr<ShapePainterGL<float>> painter_;
    std::unique_ptr<Shape<float>> shape_;
};

#endif
