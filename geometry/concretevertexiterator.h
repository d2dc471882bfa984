#ifndef GEOMETRY_CONCRETEVERTEXITERATOR_H
#define GEOMETRY_CONCRETEVERTEXITERATOR_H

#include <vector>

#include "geometry/geometryinstantiate.h"
#include "geometry/vertexclient.h"
#include "linalg/vorlavector.h"

template <class T>
class ConstVertexIterator;
template <class T>
class VertexIterator;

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
    // One step of a walk over an index list into a client's server: the vertex of the
    // next position, or null past the last one, the count read at each step.
    void stepIndexes()
    {
        ++position_;
        const std::vector<int>& indexes = *indexes_;
        current_ = static_cast<std::size_t>(position_) < indexes.size()
                       ? &(*client_->getServer())[indexes[static_cast<std::size_t>(position_)]]
                       : nullptr;
    }

    Vector<T>* current_;
    mutable Vector<unsigned int> locator_;
    // Set by the walks over an index list (point lists), whose steps are then taken
    // here without a virtual call.
    VertexClient<T>* client_ = nullptr;
    const std::vector<int>* indexes_ = nullptr;
    int position_ = 0;

    friend class ConstVertexIterator<T>;
    friend class VertexIterator<T>;
};

GEOMETRY_EXTERN_TEMPLATE(ConcreteVertexIterator)

#endif
