#include "render/curvestackpaintergl.h"

#include "geometry/curvestack.h"
#include "render/curvepaintergl.h"

template <class T>
CurveStackPainterGL<T>::CurveStackPainterGL()
{
    ShapePainterAttributesGL a = this->getAttributes();
    a.setDisplayMode(DisplayCurve);
    this->setAttributes(a);
}

template <class T>
CurveStackPainterGL<T>::~CurveStackPainterGL() = default;

template <class T>
void CurveStackPainterGL<T>::setShape(const CurveStack<T>& stack)
{
    ShapePainterGL<T>::setShape(stack);
}

template <class T>
void CurveStackPainterGL<T>::glDrawShape() const
{
    if (!this->hasShape()) return;
    const CurveStack<T>& stack = dynamic_cast<const CurveStack<T>&>(*this->getShape());
    CurvePainterGL<T> painter;
    painter.setAttributes(this->getAttributes());
    for (int i = 0; i < stack.getHeight(); ++i) {
        painter.setShape(stack[i]);
        painter.glDraw();
    }
}

template class CurveStackPainterGL<float>;
template class CurveStackPainterGL<double>;
template class CurveStackPainterGL<long double>;
