#ifndef RENDER_CURVEPAINTERGL_H
#define RENDER_CURVEPAINTERGL_H

#include "render/verticespaintergl.h"

template <class T>
class Curve;

// Draws a curve as a line strip (open) or loop (closed), its vertices, or both,
// after the display mode.
template <class T>
class CurvePainterGL : public VerticesPainterGL<T>
{
public:
    CurvePainterGL();
    ~CurvePainterGL() override;

    using VerticesPainterGL<T>::setShape;
    void setShape(const Curve<T>& curve);
    void glDrawShape() const override;
    void glDrawCurve(const Curve<T>& curve) const;
};

extern template class CurvePainterGL<float>;
extern template class CurvePainterGL<double>;
extern template class CurvePainterGL<long double>;

#endif
