/*
 * Supplies the defaults a painter inherits for whatever it does not override, instantiated for the
 * three floating-point types.
 */
#include "render/paintergl.h"

template <class T>
PainterGL<T>::~PainterGL() = default;

template <class T>
BoundingBox<T> PainterGL<T>::boundingBox() const
{
    return BoundingBox<T>();
}

template <class T>
bool PainterGL<T>::isOpaque() const
{
    return true;
}

template <class T>
void PainterGL<T>::glDraw() const
{
}

template class PainterGL<float>;
template class PainterGL<double>;
template class PainterGL<long double>;
