#include "render/shapepaintergl.h"

#include <GL/gl.h>

#include "geometry/shape.h"
#include "render/solidgl.h"

template <class T>
ShapePainterGL<T>::ShapePainterGL() : shape_(nullptr)
{
}

template <class T>
ShapePainterGL<T>::~ShapePainterGL() = default;

template <class T>
BoundingBox<T> ShapePainterGL<T>::boundingBox() const
{
    return shape_ ? shape_->boundingBox() : BoundingBox<T>();
}

template <class T>
bool ShapePainterGL<T>::isOpaque() const
{
    return true;
}

template <class T>
void ShapePainterGL<T>::glDraw() const
{
    if (!shape_ || !isVisible()) return;
    glPreDraw();
    glDrawShape();
    glPostDraw();
}

template <class T>
void ShapePainterGL<T>::setShape(const Shape<T>& shape)
{
    shape_ = &shape;
}

template <class T>
void ShapePainterGL<T>::setAttributes(const ShapePainterAttributesGL& attributes)
{
    attributes_ = attributes;
}

template <class T>
void ShapePainterGL<T>::glInit()
{
}

template <class T>
void ShapePainterGL<T>::glClear()
{
}

template <class T>
void ShapePainterGL<T>::glPreDraw() const
{
    const ShapePainterAttributesGL& a = attributes_;
    solidgl::setColorAndMaterial(a);
    if (a.useSymbolSize() && solidgl::isDrawableSize(a.getSymbolSize())) glPointSize(a.getSymbolSize());
    if (a.useLineWidth() && solidgl::isDrawableSize(a.getLineWidth())) glLineWidth(a.getLineWidth());
}

template <class T>
void ShapePainterGL<T>::glPostDraw() const
{
    if (attributes_.useColor()) glDisable(GL_COLOR_MATERIAL);
}

template <class T>
bool ShapePainterGL<T>::isVisible() const
{
    return attributes_.useVisibility() ? attributes_.getVisibility() : true;
}

template <class T>
float ShapePainterGL<T>::symbolRadius() const
{
    return attributes_.useSymbolSize() ? attributes_.getSymbolSize() : 1.0f;
}

template <class T>
bool ShapePainterGL<T>::isOpaqueByTransparency() const
{
    return !attributes_.useTransparency() || attributes_.getTransparency() == 255.0f;
}

template <class T>
unsigned char ShapePainterGL<T>::alpha() const
{
    return attributes_.useTransparency() ? solidgl::alphaByte(attributes_.getTransparency()) : 255;
}

template <class T>
void ShapePainterGL<T>::glDrawSymbol() const
{
    if (attributes_.useVertexSymbol()) solidgl::draw(attributes_.getVertexSymbol(), symbolRadius());
}

template <class T>
void ShapePainterGL<T>::glDrawSphere() const
{
    solidgl::sphere(symbolRadius());
}

template <class T>
void ShapePainterGL<T>::glDrawCube() const
{
    solidgl::cube(symbolRadius());
}

template <class T>
void ShapePainterGL<T>::glDrawTetrahedron() const
{
    solidgl::tetrahedron(symbolRadius());
}

template <class T>
void ShapePainterGL<T>::glDrawDiamond() const
{
    solidgl::diamond(symbolRadius());
}

template class ShapePainterGL<float>;
template class ShapePainterGL<double>;
template class ShapePainterGL<long double>;
