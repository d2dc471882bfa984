#ifndef RENDER_VERTEXSTACKPAINTERGL_H
#define RENDER_VERTEXSTACKPAINTERGL_H

#include "render/shapepaintergl.h"

template <class T>
class VertexStack;

// Draws every level of a vertex stack as the vertices painter draws a vertex list.
template <class T>
class VertexStackPainterGL : public ShapePainterGL<T>
{
public:
    VertexStackPainterGL();
    ~VertexStackPainterGL() override;

    using ShapePainterGL<T>::setShape;
    void setShape(const VertexStack<T>& stack);
    void glDrawShape() const override;
};

extern template class VertexStackPainterGL<float>;
extern template class VertexStackPainterGL<double>;
extern template class VertexStackPainterGL<long double>;

#endif
