/*
 * Instantiates the base edge walk, whose destructor leaves current_ undeleted.
 */
#include "geometry/concreteedgeiterator.h"

template <class T>
ConcreteEdgeIterator<T>::~ConcreteEdgeIterator() = default;

GEOMETRY_INSTANTIATE(ConcreteEdgeIterator)
