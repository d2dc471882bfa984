/*
 * Walks a shape's vertices through a heap-allocated polymorphic walk, owned here. When that walk
 * carries an index list, reading and stepping use its base fields directly; otherwise they go
 * through virtual calls.
 */
#ifndef GEOMETRY_CONSTVERTEXITERATOR_H
#define GEOMETRY_CONSTVERTEXITERATOR_H

#include "geometry/concretevertexiterator.h"
#include "geometry/geometryinstantiate.h"

template <class T>
class Shape;

// Read-only vertex walk over any shape; copies own a clone of the concrete walk and
// advance independently.
template <class T>
class ConstVertexIterator
{
public:
    explicit ConstVertexIterator(const Shape<T>& shape);
    ConstVertexIterator(const ConstVertexIterator<T>& other) : it_(other.it_->clone()) {}
    ConstVertexIterator<T>& operator=(const ConstVertexIterator<T>& other);
    ~ConstVertexIterator() { delete it_; }

    const Vector<T>* current() const
    {
        // With an index list, current_ itself must hold the answer: an override of current() would
        // be bypassed here.
        if (it_->indexes_) [[likely]]
            return it_->current_;
        // The cast selects the const overload of current().
        return static_cast<const ConcreteVertexIterator<T>*>(it_)->current();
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
    void operator++()
    {
        if (it_->indexes_) [[likely]]
            it_->stepIndexes();
        else
            ++(*it_);
    }
    void rewind() { it_->rewind(); }

private:
    // Deleted by the destructor and dereferenced without a null test.
    ConcreteVertexIterator<T>* it_;
};

GEOMETRY_EXTERN_TEMPLATE(ConstVertexIterator)

#endif
