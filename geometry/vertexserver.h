#ifndef GEOMETRY_VERTEXSERVER_H
#define GEOMETRY_VERTEXSERVER_H

#include <atomic>
#include <iosfwd>
#include <string>
#include <type_traits>
#include <vector>

#include "geometry/blockcache.h"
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

    Vector<T>& operator[](int i) { return *table_[static_cast<std::size_t>(i)]; }
    const Vector<T>& operator[](int i) const { return *table_[static_cast<std::size_t>(i)]; }
    Vector<T>& vertex(int i) { return *table_[static_cast<std::size_t>(i)]; }
    const Vector<T>& vertex(int i) const { return *table_[static_cast<std::size_t>(i)]; }
    // The coordinates of vertex i, read-only.
    const T* coordinates(int i) const { return table_[static_cast<std::size_t>(i)]->data(); }

    // Whether every vertex up to the capacity lies on its own coordinates in the blocks
    // (none was resized to another dimension): then the coordinates of consecutive
    // positions follow one another, getSpace() values each, in runs of a block. The
    // answer is kept until a vertex of any server leaves its block or this one shrinks
    // or is replaced.
    bool inPlace() const;
    // The coordinates of position i (0 to the capacity less 1) of a server in place,
    // with the run of positions first to end - 1 that follow them in the same block.
    const T* run(int i, int& first, int& end) const;
    T* run(int i, int& first, int& end);

    // Coordinates by position through the runs of a server in place, without the
    // vertex objects; valid while the server does not change.
    template <class P>
    class Cursor
    {
    public:
        using Server = std::conditional_t<std::is_const_v<P>, const VertexServer<T>, VertexServer<T>>;
        explicit Cursor(Server& server) : server_(&server), space_(static_cast<std::size_t>(server.dimension())) {}
        P* operator()(int i)
        {
            unsigned d = static_cast<unsigned>(i) - static_cast<unsigned>(first_);
            if (d >= count_) [[unlikely]] {
                // Taken by value, so that a cursor in a loop stays in registers.
                const Run r = server_->runAt(i);
                base_ = r.base;
                first_ = r.first;
                count_ = static_cast<unsigned>(r.end - r.first);
                d = static_cast<unsigned>(i) - static_cast<unsigned>(first_);
            }
            return base_ + static_cast<std::size_t>(d) * space_;
        }

    private:
        Server* server_;
        std::size_t space_;
        P* base_ = nullptr;
        int first_ = 0;
        unsigned count_ = 0;
    };

    // Calls f with an accessor from a server index to that vertex's coordinates: a
    // cursor when the server is in place, else the vertex objects. Both give the same
    // values, so that f's results do not depend on the path.
    template <class F>
    decltype(auto) withCoordinates(F&& f) const
    {
        if (inPlace()) return f(Cursor<const T>(*this));
        return f([this](int i) { return coordinates(i); });
    }

    int getSpace() const { return space_; }
    int getSize() const { return size_; }
    int getCapacity() const { return capacity_; }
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
    // The coordinates of the positions first to end - 1 of one block, from base.
    struct Run
    {
        T* base;
        int first;
        int end;
    };
    Run runAt(int i) const;
    // Whether every vertex is known to lie on its coordinates in the blocks without a
    // look at them: then none owns an array of its own.
    bool knownInPlace() const
    {
        return dimension() > 0 && placed_.load(std::memory_order_relaxed) == Vector<T>::poolDepartures() + 2;
    }
    // Makes the table hold at least n entries, its first capacity_ kept.
    void reserveTable(std::size_t n);
    void releaseTable();

    // Makes the vertices from to to - 1 of the block, on zeroed coordinates.
    void build(const Block& block, int from, int to);
    // Builds positions capacity to c - 1 when they fit in the table's reserve and the
    // last block; whether it did.
    bool extendInPlace(int c);
    // Raises the capacity by whole growth steps to at least n.
    void grow(int n);
    // Destroys the vector objects from position from to the capacity.
    void destroyFrom(int from);
    // Vertices of a new block at position first, needed more to come: all of them
    // for an exact fit, else a share of the capacity; at most just below 32 MB a block.
    int blockCount(int first, int needed, bool exact) const;
    Block allocateBlock(int first, int count) const;
    void freeBlock(const Block& block) const;
    std::size_t blockBytes(int count) const;
    Vector<T>* object(const Block& block, int i) const;
    T* elements(const Block& block, int i) const;
    // The bytes of count vector objects, rounded up so that the coordinates after
    // them are aligned.
    static std::size_t objectBytes(int count);
    int dimension() const { return space_ > 0 ? space_ : 0; }
    // Records that every vertex is in place (when the departures counted were
    // departures), that some is not, or that nobody knows.
    void markPlaced(unsigned long long departures) const { placed_.store(departures + 2, std::memory_order_relaxed); }
    void markScattered() const { placed_.store(1, std::memory_order_relaxed); }
    void forgetPlacement() const { placed_.store(0, std::memory_order_relaxed); }

    int space_;
    int size_;
    int growth_;
    int refs_;
    // The table of the vertex objects: capacity_ entries in use of reserved_; the
    // reserve grows geometrically, so that a growth step of 1 still costs amortised
    // constant time per vertex.
    Vector<T>** table_ = nullptr;
    int capacity_ = 0;
    std::size_t reserved_ = 0;
    // In position order; the last one holds position capacity-1 and may have room
    // above it.
    std::vector<Block> blocks_;
    // 0: not known; 1: some vertex has left its block; else 2 more than the count of
    // pool departures at which every vertex was last known to be in place.
    mutable std::atomic<unsigned long long> placed_{0};
};

GEOMETRY_EXTERN_TEMPLATE(VertexServer)

#endif
