#ifndef GEOMETRY_VERTEXITERATOR_H
#define GEOMETRY_VERTEXITERATOR_H

#include "geometry/concretevertexiterator.h"
#include "geometry/geometryinstantiate.h"

template <class T>
class Shape;

// Modifying vertex walk over any shape: owns the concrete walk that the shape's
// vertexIterator() creates and forwards to it. Stands on the first vertex once built;
// current() is null past the last one. Writes go to the shape's server in place.
template <class T>
class VertexIterator
{
public:
    explicit VertexIterator(Shape<T>& shape);
    VertexIterator(const VertexIterator<T>&) = delete;
    VertexIterator<T>& operator=(const VertexIterator<T>&) = delete;
    ~VertexIterator() { delete it_; }

    Vector<T>* current()
    {
        if (it_->indexes_) [[likely]]
            return it_->current_;
        return it_->current();
    }
    const Vector<unsigned int>& locator() const { return it_->locator(); }
    int currentServerIndex() const { return it_->currentServerIndex(); }
    void operator++(int)
    {
        if (it_->indexes_) [[likely]]
            it_->stepIndexes();
        else
            (*it_)++;
    }
    void rewind() { it_->rewind(); }

private:
    ConcreteVertexIterator<T>* it_;
};

GEOMETRY_EXTERN_TEMPLATE(VertexIterator)

#endif
