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

protected:
    // Every level of the stack drawn by a temporary painter of this one's
    // attributes, through its whole draw.
    template <class LevelPainter, class Stack>
    void glDrawLevels() const
    {
        if (!this->hasShape()) return;
        const Stack& stack = dynamic_cast<const Stack&>(*this->getShape());
        LevelPainter painter;
        painter.setAttributes(this->getAttributes());
        for (int i = 0; i < stack.getHeight(); ++i) {
            painter.setShape(stack[i]);
            painter.glDraw();
        }
    }
};

extern template class VertexStackPainterGL<float>;
extern template class VertexStackPainterGL<double>;
extern template class VertexStackPainterGL<long double>;

#endif
