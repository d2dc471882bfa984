/*
 * Hands each level of a vertex stack to a temporary vertices painter through the inherited level
 * loop, starting out in symbol mode.
 */
#include "render/vertexstackpaintergl.h"

#include "geometry/vertexstack.h"
#include "render/verticespaintergl.h"

template <class T>
VertexStackPainterGL<T>::VertexStackPainterGL()
{
    ShapePainterAttributesGL a = this->getAttributes();
    a.setDisplayMode(DisplaySymbol);
    this->setAttributes(a);
}

template <class T>
VertexStackPainterGL<T>::~VertexStackPainterGL() = default;

template <class T>
void VertexStackPainterGL<T>::setShape(const VertexStack<T>& stack)
{
    ShapePainterGL<T>::setShape(stack);
}

template <class T>
void VertexStackPainterGL<T>::glDrawShape() const
{
    // The template keyword is needed because the base depends on T. A shape that is not a
    // VertexStack makes the reference cast inside throw std::bad_cast.
    this->template glDrawLevels<VerticesPainterGL<T>, VertexStack<T>>();
}

template class VertexStackPainterGL<float>;
template class VertexStackPainterGL<double>;
template class VertexStackPainterGL<long double>;
