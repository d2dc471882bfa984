#ifndef RENDER_VERTICESPAINTERGL_H
#define RENDER_VERTICESPAINTERGL_H

#include "render/shapepaintergl.h"

template <class T>
class Vertices;

// Draws a vertex list as OpenGL points or as solid symbols, in every display mode.
template <class T>
class VerticesPainterGL : public ShapePainterGL<T>
{
public:
    VerticesPainterGL();
    ~VerticesPainterGL() override;

    using ShapePainterGL<T>::setShape;
    void setShape(const Vertices<T>& vertices);
    void glDrawShape() const override;
    // One batch of points (none when the symbol size is set but not positive).
    void glDrawPoints(const Vertices<T>& vertices) const;
    // The symbol at every vertex, back faces culled.
    void glDrawSymbols(const Vertices<T>& vertices) const;
};

extern template class VerticesPainterGL<float>;
extern template class VerticesPainterGL<double>;
extern template class VerticesPainterGL<long double>;

#endif
