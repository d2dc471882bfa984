/*
 * Obtains the concrete walk from the shape itself, already built.
 */
#include "geometry/vertexiterator.h"

#include "geometry/shape.h"

template <class T>
VertexIterator<T>::VertexIterator(Shape<T>& shape) : it_(shape.vertexIterator())
{
}

GEOMETRY_INSTANTIATE(VertexIterator)
