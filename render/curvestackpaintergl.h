#ifndef RENDER_CURVESTACKPAINTERGL_H
#define RENDER_CURVESTACKPAINTERGL_H

#include "render/vertexstackpaintergl.h"

template <class T>
class CurveStack;

// Draws every level of a curve stack as the curve painter draws a curve.
template <class T>
class CurveStackPainterGL : public VertexStackPainterGL<T>
{
public:
    CurveStackPainterGL();
    ~CurveStackPainterGL() override;

    using VertexStackPainterGL<T>::setShape;
    void setShape(const CurveStack<T>& stack);
    void glDrawShape() const override;
};

extern template class CurveStackPainterGL<float>;
extern template class CurveStackPainterGL<double>;
extern template class CurveStackPainterGL<long double>;

#endif
