/*
 * Instantiates the empty vertex walk and its copying.
 */
#include "geometry/concretevertexiterator.h"

template <class T>
ConcreteVertexIterator<T>::~ConcreteVertexIterator() = default;

template <class T>
ConcreteVertexIterator<T>* ConcreteVertexIterator<T>::clone() const
{
    // Member-wise copy, sharing client and index list; the caller owns it.
    return new ConcreteVertexIterator<T>(*this);
}

GEOMETRY_INSTANTIATE(ConcreteVertexIterator)
