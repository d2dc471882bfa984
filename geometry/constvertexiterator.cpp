/*
 * Takes ownership of the walk a shape creates, and replaces it on assignment.
 */
#include "geometry/constvertexiterator.h"

#include "geometry/shape.h"

template <class T>
ConstVertexIterator<T>::ConstVertexIterator(const Shape<T>& shape) : it_(shape.vertexIterator())
{
}

template <class T>
ConstVertexIterator<T>& ConstVertexIterator<T>::operator=(const ConstVertexIterator<T>& other)
{
    if (this == &other) return *this;
    // Cloned before the delete, so a throwing clone leaves this walk intact.
    ConcreteVertexIterator<T>* copy = other.it_->clone();
    delete it_;
    it_ = copy;
    return *this;
}

GEOMETRY_INSTANTIATE(ConstVertexIterator)
