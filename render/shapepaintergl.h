#ifndef RENDER_SHAPEPAINTERGL_H
#define RENDER_SHAPEPAINTERGL_H

#include "render/paintergl.h"
#include "render/shapepainterattributesgl.h"

template <class T>
class Shape;

// Painter of one shape under optional attributes. Drawing sets the state up from
// the attributes, draws the shape and takes the state down; the shape is the
// caller's, who keeps it alive while the painter may draw it.
template <class T>
class ShapePainterGL : public PainterGL<T>
{
public:
    ShapePainterGL();
    ~ShapePainterGL() override;

    // The shape's box; an empty box without shape. Computed on the first request
    // after setShape and kept: set the shape again after moving its vertices.
    BoundingBox<T> boundingBox() const override;
    bool isOpaque() const override;
    // Nothing without shape or when not visible; else set-up, shape, take-down.
    void glDraw() const override;
    virtual void setShape(const Shape<T>& shape);
    // The painter's set becomes a copy of attributes (absent there, absent here).
    virtual void setAttributes(const ShapePainterAttributesGL& attributes);
    virtual void glInit();
    virtual void glClear();
    virtual void glDrawShape() const = 0;
    virtual void glPreDraw() const;
    virtual void glPostDraw() const;

    const Shape<T>* getShape() const { return shape_; }
    bool hasShape() const { return shape_ != nullptr; }
    const ShapePainterAttributesGL& getAttributes() const { return attributes_; }
    // The visibility attribute, true when absent.
    bool isVisible() const;

    // The solid of the vertex symbol around the origin (nothing for points), and
    // the four solids, of the symbol size's volume (radius 1 without a size).
    void glDrawSymbol() const;
    void glDrawSphere() const;
    void glDrawCube() const;
    void glDrawTetrahedron() const;
    void glDrawDiamond() const;

protected:
    // The radius of the solid symbols.
    float symbolRadius() const;
    // Opaque unless a transparency other than 255 is set (the mesh painters).
    bool isOpaqueByTransparency() const;
    // 255, or the transparency truncated to a byte.
    unsigned char alpha() const;

private:
    const Shape<T>* shape_;
    ShapePainterAttributesGL attributes_;
    mutable BoundingBox<T> box_;
    mutable bool boxStale_;
};

extern template class ShapePainterGL<float>;
extern template class ShapePainterGL<double>;
extern template class ShapePainterGL<long double>;

#endif
