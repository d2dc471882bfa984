#ifndef GEOMETRY_VERTEXSERVER_H
#define GEOMETRY_VERTEXSERVER_H

#include <iosfwd>
#include <string>
#include <vector>

#include "geometry/geometryinstantiate.h"
#include "linalg/vorlavector.h"

// Reference-counted pool of vertex vectors of one dimension. Positions 0 to size-1
// are in use; the others up to the capacity are spare vectors allocated ahead. The
// vector objects and their coordinates lie in blocks, each one allocation holding a
// run of vector objects followed by their coordinates; blocks never move, so neither
// does a vertex nor its data while it is in the pool. A vertex resized to another
// dimension takes an array of its own. The release that brings the count to 0
// deletes a server living on the heap.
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
    // The coordinates of vertex i, read-only.
    const T* coordinates(int i) const { return vectors_[static_cast<std::size_t>(i)]->data(); }

    int getSpace() const { return space_; }
    int getSize() const { return size_; }
    int getCapacity() const { return static_cast<int>(vectors_.size()); }
    int getGrowth() const { return growth_; }
    int getRefs() const { return refs_; }

    void setGrowth(int growth) { growth_ = growth; }
    void setSize(int n)
    {
        if (n > getCapacity()) grow(n);
        size_ = n;
    }
    void setCapacity(int c);

    void ref() { ++refs_; }
    void deref();

    void append(const VertexServer<T>& other);

    void print(const std::string& title, std::ostream& os) const;

private:
    // One allocation: count vector objects, then count times space coordinates. It
    // holds the positions first to first+count-1, those below the capacity built.
    struct Block
    {
        void* memory;
        int first;
        int count;
    };

    // Raises the capacity by whole growth steps to at least n.
    void grow(int n);
    // Destroys the vector objects from position from to the capacity.
    void destroyFrom(int from);
    // Vertices of a new block at position first, needed more to come: all of them
    // for an exact fit, else a share of the capacity; at most a few megabytes.
    int blockCount(int first, int needed, bool exact) const;
    Block allocateBlock(int first, int count) const;
    static void freeBlock(const Block& block);
    Vector<T>* object(const Block& block, int i) const;
    T* elements(const Block& block, int i) const;
    int dimension() const { return space_ > 0 ? space_ : 0; }

    int space_;
    int size_;
    int growth_;
    int refs_;
    // The length of the list is the capacity; its own reserve grows geometrically,
    // so that a growth step of 1 still costs amortised constant time per vertex.
    std::vector<Vector<T>*> vectors_;
    // In position order; the last one holds position capacity-1 and may have room
    // above it.
    std::vector<Block> blocks_;
};

GEOMETRY_EXTERN_TEMPLATE(VertexServer)

#endif
