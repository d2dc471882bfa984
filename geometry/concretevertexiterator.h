#ifndef GEOMETRY_CONCRETEVERTEXITERATOR_H
#define GEOMETRY_CONCRETEVERTEXITERATOR_H

#include "geometry/geometryinstantiate.h"
#include "linalg/vorlavector.h"

// Polymorphic vertex walk. An instance of this class itself is the empty walk; the
// shapes derive their own walks from it. The vertices handed out are the server's own.
template <class T>
class ConcreteVertexIterator
{
public:
    ConcreteVertexIterator() : current_(nullptr) {}
    ConcreteVertexIterator(const ConcreteVertexIterator<T>& other) = default;
    ConcreteVertexIterator<T>& operator=(const ConcreteVertexIterator<T>&) = delete;

    virtual ~ConcreteVertexIterator();
    virtual ConcreteVertexIterator<T>* clone() const;
    virtual Vector<T>* current() { return current_; }
    virtual const Vector<T>* current() const { return current_; }
    // The walk's own locator of the current vertex; the next call overwrites it.
    virtual const Vector<unsigned int>& locator() const { return locator_; }
    virtual int currentServerIndex() const { return -1; }
    virtual void operator++(int) {}
    virtual void operator++() {}
    virtual void rewind() {}

protected:
    Vector<T>* current_;
    mutable Vector<unsigned int> locator_;
};

GEOMETRY_EXTERN_TEMPLATE(ConcreteVertexIterator)

#endif
