/*
 * Draws one curve as a line through its vertices and leaves symbols to the vertex painter; where
 * both are wanted, the line goes first.
 */
#include "render/curvepaintergl.h"

#include <GL/gl.h>

#include "geometry/curve.h"
#include "render/vertexgl.h"

template <class T>
CurvePainterGL<T>::CurvePainterGL()
{
    // The attributes are read, changed and written back as a whole, so the other settings keep the
    // base's defaults.
    ShapePainterAttributesGL a = this->getAttributes();
    a.setDisplayMode(DisplayCurve);
    this->setAttributes(a);
}

template <class T>
CurvePainterGL<T>::~CurvePainterGL() = default;

template <class T>
void CurvePainterGL<T>::setShape(const Curve<T>& curve)
{
    ShapePainterGL<T>::setShape(curve);
}

template <class T>
void CurvePainterGL<T>::glDrawShape() const
{
    const DisplayModeGL mode = this->getAttributes().getDisplayMode();
    if (mode == DisplaySymbol) {
        VerticesPainterGL<T>::glDrawShape();
        return;
    }
    if (!this->hasShape()) return;
    // The reference form of the cast throws std::bad_cast for a shape that is no curve.
    glDrawCurve(dynamic_cast<const Curve<T>&>(*this->getShape()));
    if (mode == DisplaySymbolCurve) VerticesPainterGL<T>::glDrawShape();
}

template <class T>
void CurvePainterGL<T>::glDrawCurve(const Curve<T>& curve) const
{
    // A loop adds the segment from the last vertex to the first: 4 vertices give 3 segments open
    // and 4 closed.
    glBegin(curve.isOpen() ? GL_LINE_STRIP : GL_LINE_LOOP);
    for (int i = 0; i < curve.getSize(); ++i) {
        vertexgl::vertex(curve.vertex(i));
    }
    glEnd();
}

template class CurvePainterGL<float>;
template class CurvePainterGL<double>;
template class CurvePainterGL<long double>;
