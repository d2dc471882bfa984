/*
 * Draws a stack of curves by naming the curve painter as the one for each level in the inherited
 * level drawing; curve mode is the default.
 */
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
    // The word template is needed because the base depends on T; without it the < would be read as
    // less-than.
    this->template glDrawLevels<CurvePainterGL<T>, CurveStack<T>>();
}

template class CurveStackPainterGL<float>;
template class CurveStackPainterGL<double>;
template class CurveStackPainterGL<long double>;
