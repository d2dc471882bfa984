#ifndef GEOMETRY_VERTEXSERVER_H
#define GEOMETRY_VERTEXSERVER_H

#include <iosfwd>
#include <string>
#include <vector>

#include "geometry/geometryinstantiate.h"
#include "linalg/vorlavector.h"

// Reference-counted pool of vertex vectors of one dimension. Positions 0 to size-1
// are in use; the others up to the capacity are spare vectors allocated ahead. The
// vector objects never move: growing or shrinking the pool moves pointers only.
// The release that brings the count to 0 deletes a server living on the heap.
template <class T>
class VertexServer
{
public:
    VertexServer(int space, int size, int capacity, int growth);
    VertexServer(const VertexServer<T>& other);
    VertexServer<T>& operator=(const VertexServer<T>& other);
    ~VertexServer();

    void clear();

    Vector<T>& operator[](int i) { return *vectors_[static_cast<std::size_t>(i)]; }
    const Vector<T>& operator[](int i) const { return *vectors_[static_cast<std::size_t>(i)]; }
    Vector<T>& vertex(int i) { return *vectors_[static_cast<std::size_t>(i)]; }
    const Vector<T>& vertex(int i) const { return *vectors_[static_cast<std::size_t>(i)]; }

    int getSpace() const { return space_; }
    int getSize() const { return size_; }
    int getCapacity() const { return static_cast<int>(vectors_.size()); }
    int getGrowth() const { return growth_; }
    int getRefs() const { return refs_; }

    void setGrowth(int growth) { growth_ = growth; }
    void setSize(int n);
    void setCapacity(int c);

    void ref() { ++refs_; }
    void deref();

    void append(const VertexServer<T>& other);

    void print(const std::string& title, std::ostream& os) const;

private:
    int space_;
    int size_;
    int growth_;
    int refs_;
    // The length of the list is the capacity; its own reserve grows geometrically,
    // so that a growth step of 1 still costs amortised constant time per vertex.
    std::vector<Vector<T>*> vectors_;
};

GEOMETRY_EXTERN_TEMPLATE(VertexServer)

#endif
