#ifndef GEOMETRY_CONCRETEEDGEITERATOR_H
#define GEOMETRY_CONCRETEEDGEITERATOR_H

#include "geometry/geometryinstantiate.h"

template <class T>
class Edge;

// Polymorphic edge walk. The base yields no edge; curves derive their own walk.
// It neither creates nor deletes edges.
template <class T>
class ConcreteEdgeIterator
{
public:
    ConcreteEdgeIterator() : current_(nullptr) {}
    ConcreteEdgeIterator(const ConcreteEdgeIterator<T>&) = delete;
    ConcreteEdgeIterator<T>& operator=(const ConcreteEdgeIterator<T>&) = delete;

    virtual ~ConcreteEdgeIterator();
    virtual Edge<T>* current() { return current_; }
    virtual void operator++(int) {}
    virtual void rewind() {}

protected:
    Edge<T>* current_;
};

GEOMETRY_EXTERN_TEMPLATE(ConcreteEdgeIterator)

#endif
