#include "geometry/vertexserver.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstring>
#include <new>
#include <ostream>

#include "foundation/exception.h"
#include "geometry/blockcache.h"

template <class T>
VertexServer<T>::VertexServer(int space, int size, int capacity, int growth)
    : space_(space), size_(size), growth_(growth > 0 ? growth : size), refs_(0)
{
    // A positive capacity below the size is raised to the size: every position in use
    // has its vector.
    int c = capacity > 0 ? capacity : size;
    if (c < size) c = size;
    const unsigned long long departures = Vector<T>::poolDepartures();
    setCapacity(c);
    markPlaced(departures);
}

template <class T>
VertexServer<T>::VertexServer(const VertexServer<T>& other) : space_(0), size_(0), growth_(0), refs_(0)
{
    *this = other;
}

template <class T>
VertexServer<T>& VertexServer<T>::operator=(const VertexServer<T>& other)
{
    if (this == &other) return *this;
    clear();
    refs_ = 0;
    space_ = other.space_;
    size_ = other.size_;
    growth_ = other.growth_;
    const int c = other.getCapacity();
    if (c == 0) return *this;
    // Block by block, the coordinates copied whole; a vertex that took an array of
    // its own gets its own copy of it.
    const int dim = dimension();
    const std::size_t space = static_cast<std::size_t>(dim);
    const unsigned long long departures = Vector<T>::poolDepartures();
    // The other's vertex objects are looked at only when some may have left its blocks.
    const bool wholeBlocks = other.inPlace();
    bool placed = true;
    // Until the copy is done its vertices are not known to be in place: a failure
    // half-way destroys the arrays copied so far.
    forgetPlacement();
    try {
        reserveTable(static_cast<std::size_t>(c));
        blocks_.reserve(other.blocks_.size());
        for (const Block& from : other.blocks_) {
            const int end = std::min(from.first + from.count, c);
            blocks_.push_back(allocateBlock(from.first, from.count));
            const Block& block = blocks_.back();
            T* x = elements(block, from.first);
            Vector<T>* o = object(block, from.first);
            Vector<T>** slot = table_ + from.first;
            if (dim > 0)
                std::memcpy(static_cast<void*>(x), other.elements(from, from.first),
                            static_cast<std::size_t>(end - from.first) * space * sizeof(T));
            if (wholeBlocks) {
                for (int i = from.first; i < end; ++i, ++o, x += space)
                    *slot++ = new (o) Vector<T>(Vector<T>::pooled(x, dim));
                capacity_ = end;
                continue;
            }
            for (int i = from.first; i < end; ++i, ++o, x += space) {
                const Vector<T>& v = *other.table_[static_cast<std::size_t>(i)];
                if (dim > 0 && v.data() == other.elements(from, i)) {
                    *slot++ = new (o) Vector<T>(Vector<T>::pooled(x, dim));
                } else {
                    *slot++ = new (o) Vector<T>(v);
                    placed = false;
                }
                capacity_ = i + 1;
            }
        }
    } catch (...) {
        clear();
        throw;
    }
    if (placed)
        markPlaced(departures);
    else
        markScattered();
    return *this;
}

template <class T>
VertexServer<T>::~VertexServer()
{
    clear();
}

template <class T>
void VertexServer<T>::destroyFrom(int from)
{
    // A vector still on its coordinates in the block owns nothing: only the others
    // have a destructor to run, and there are none while all are known in place.
    if (knownInPlace()) return;
    std::size_t b = blocks_.size();
    for (int i = getCapacity() - 1; i >= from; --i) {
        while (blocks_[b - 1].first > i) --b;
        Vector<T>* v = table_[static_cast<std::size_t>(i)];
        if (v->data() != elements(blocks_[b - 1], i)) v->~Vector<T>();
    }
}

template <class T>
void VertexServer<T>::clear()
{
    destroyFrom(0);
    releaseTable();
    for (const Block& block : blocks_) freeBlock(block);
    blocks_.clear();
    blocks_.shrink_to_fit();
    size_ = 0;
    markPlaced(Vector<T>::poolDepartures());
}

template <class T>
void VertexServer<T>::reserveTable(std::size_t n)
{
    if (n <= reserved_) return;
    Vector<T>** fresh = static_cast<Vector<T>**>(BlockCache::allocate(n * sizeof(Vector<T>*)));
    if (capacity_ > 0)
        std::memcpy(static_cast<void*>(fresh), table_, static_cast<std::size_t>(capacity_) * sizeof(Vector<T>*));
    if (table_) BlockCache::release(table_, reserved_ * sizeof(Vector<T>*));
    table_ = fresh;
    reserved_ = n;
}

template <class T>
void VertexServer<T>::releaseTable()
{
    if (table_) BlockCache::release(table_, reserved_ * sizeof(Vector<T>*));
    table_ = nullptr;
    capacity_ = 0;
    reserved_ = 0;
}

template <class T>
int VertexServer<T>::blockCount(int first, int needed, bool exact) const
{
    // Never one vertex per allocation, whatever the growth step; the share of the
    // capacity keeps the number of blocks logarithmic in the size, up to blocks just
    // below 32 MB. The heap maps blocks that large afresh only the first time: once one
    // is freed it serves them and keeps up to twice that much free, so a storage of up
    // to about 64 MB that is freed and made again is not paged in again each time.
    constexpr long long smallest = 64;
    constexpr long long largestBytes = (32LL << 20) - (64LL << 10);
    const long long perVertex =
        static_cast<long long>(sizeof(Vector<T>) + static_cast<std::size_t>(dimension()) * sizeof(T));
    long long k = needed;
    if (!exact) k = std::max({k, static_cast<long long>(growth_), static_cast<long long>(getCapacity() / 2), smallest});
    k = std::min(k, std::max(1LL, largestBytes / perVertex));
    k = std::min(k, static_cast<long long>(INT_MAX) - first);
    return static_cast<int>(k);
}

template <class T>
std::size_t VertexServer<T>::blockBytes(int count) const
{
    return objectBytes(count) + static_cast<std::size_t>(count) * static_cast<std::size_t>(dimension()) * sizeof(T);
}

template <class T>
typename VertexServer<T>::Block VertexServer<T>::allocateBlock(int first, int count) const
{
    const std::size_t bytes = blockBytes(count);
    return Block{BlockCache::allocate(bytes), first, count};
}

template <class T>
std::size_t VertexServer<T>::objectBytes(int count)
{
    static_assert(alignof(Vector<T>) <= alignof(std::max_align_t) && alignof(T) <= alignof(std::max_align_t),
                  "a block's memory suits the objects and the coordinates");
    const std::size_t bytes = static_cast<std::size_t>(count) * sizeof(Vector<T>);
    return (bytes + alignof(T) - 1) / alignof(T) * alignof(T);
}

template <class T>
void VertexServer<T>::freeBlock(const Block& block) const
{
    BlockCache::release(block.memory, blockBytes(block.count));
}

template <class T>
Vector<T>* VertexServer<T>::object(const Block& block, int i) const
{
    return reinterpret_cast<Vector<T>*>(static_cast<unsigned char*>(block.memory) +
                                        static_cast<std::size_t>(i - block.first) * sizeof(Vector<T>));
}

template <class T>
T* VertexServer<T>::elements(const Block& block, int i) const
{
    const std::size_t offset = objectBytes(block.count) +
                               static_cast<std::size_t>(i - block.first) * static_cast<std::size_t>(dimension()) * sizeof(T);
    return reinterpret_cast<T*>(static_cast<unsigned char*>(block.memory) + offset);
}

template <class T>
inline void VertexServer<T>::build(const Block& block, int from, int to)
{
    const int dim = dimension();
    const std::size_t space = static_cast<std::size_t>(dim);
    T* x = elements(block, from);
    Vector<T>* o = object(block, from);
    Vector<T>** slot = table_ + from;
    // New coordinates read as zeros until written; they are cleared as their vertices
    // are made, so that they are still in the cache when filled: by one call for many,
    // beside each object for a few.
    const std::size_t values = static_cast<std::size_t>(to - from) * space;
    if (values > 64) {
        std::memset(static_cast<void*>(x), 0, values * sizeof(T));
        for (int i = from; i < to; ++i, ++o, x += space) *slot++ = new (o) Vector<T>(Vector<T>::pooled(x, dim));
        return;
    }
    for (int i = from; i < to; ++i, ++o) {
        // Plain stores for the usual dimensions, where a loop would become a call.
        if (space == 3) {
            x[0] = T(0);
            x[1] = T(0);
            x[2] = T(0);
        } else if (space == 2) {
            x[0] = T(0);
            x[1] = T(0);
        } else {
            for (std::size_t k = 0; k < space; ++k) x[k] = T(0);
        }
        *slot++ = new (o) Vector<T>(Vector<T>::pooled(x, dim));
        x += space;
    }
}

template <class T>
inline bool VertexServer<T>::extendInPlace(int c)
{
    // Growth within the table's reserve and the last block's room, the usual step.
    if (c <= capacity_ || static_cast<std::size_t>(c) > reserved_ || blocks_.empty() ||
        c > blocks_.back().first + blocks_.back().count)
        return false;
    build(blocks_.back(), capacity_, c);
    capacity_ = c;
    return true;
}

template <class T>
void VertexServer<T>::grow(int n)
{
    const int capacity = getCapacity();
    const long long step = growth_ > 0 ? growth_ : 1;
    long long c = static_cast<long long>(capacity) + step;
    if (c < n) c += ((n - c + step - 1) / step) * step;
    if (c > 0x7fffffffLL) throw std::bad_alloc();
    if (!extendInPlace(static_cast<int>(c))) setCapacity(static_cast<int>(c));
}

template <class T>
void VertexServer<T>::setCapacity(int c)
{
    const int capacity = getCapacity();
    if (c == capacity) return;
    if (extendInPlace(c)) return;
    if (c < 0) throw std::bad_alloc();
    if (c < capacity) {
        // Vertices that left their blocks may go with the shrink.
        if (placed_.load(std::memory_order_relaxed) == 1) forgetPlacement();
        destroyFrom(c);
        capacity_ = c;
        while (!blocks_.empty() && blocks_.back().first >= c) {
            freeBlock(blocks_.back());
            blocks_.pop_back();
        }
        if (size_ > c) size_ = c;
        return;
    }
    // Reserve the table and allocate the blocks first: a failure leaves the server as
    // it was. Nothing below allocates.
    if (static_cast<std::size_t>(c) > reserved_) reserveTable(std::max(reserved_ * 2, static_cast<std::size_t>(c)));
    const int end = blocks_.empty() ? 0 : blocks_.back().first + blocks_.back().count;
    if (c > end) {
        // The runs of the new blocks, then their memory, then the list of blocks.
        const bool exact = blocks_.empty();
        std::vector<Block> fresh;
        for (int first = end; first < c;) {
            const int k = blockCount(first, c - first, exact);
            fresh.push_back(Block{nullptr, first, k});
            first += k;
        }
        try {
            for (Block& block : fresh) block.memory = allocateBlock(block.first, block.count).memory;
            blocks_.reserve(blocks_.size() + fresh.size());
        } catch (...) {
            for (const Block& block : fresh)
                if (block.memory) freeBlock(block);
            throw;
        }
        for (const Block& block : fresh) blocks_.push_back(block);
    }
    std::size_t b = blocks_.size() - 1;
    while (b > 0 && blocks_[b].first > capacity) --b;
    for (int i = capacity; i < c;) {
        if (i >= blocks_[b].first + blocks_[b].count) ++b;
        const int stop = std::min(c, blocks_[b].first + blocks_[b].count);
        build(blocks_[b], i, stop);
        i = stop;
    }
    capacity_ = c;
}

template <class T>
bool VertexServer<T>::inPlace() const
{
    const unsigned long long departures = Vector<T>::poolDepartures();
    const unsigned long long placed = placed_.load(std::memory_order_relaxed);
    if (placed == departures + 2) return dimension() > 0;
    if (placed == 1) return false;
    // Look at every vertex once; the departures counted before the look stand for it.
    const int dim = dimension();
    bool all = dim > 0;
    std::size_t b = 0;
    for (int i = 0; all && i < getCapacity(); ++i) {
        while (i >= blocks_[b].first + blocks_[b].count) ++b;
        const Vector<T>& v = *table_[static_cast<std::size_t>(i)];
        all = v.data() == elements(blocks_[b], i) && v.getSize() == dim;
    }
    if (all)
        markPlaced(departures);
    else
        markScattered();
    return all;
}

template <class T>
typename VertexServer<T>::Run VertexServer<T>::runAt(int i) const
{
    // The last block whose first position is at most i.
    auto it = std::upper_bound(blocks_.begin(), blocks_.end(), i,
                               [](int position, const Block& block) { return position < block.first; });
    const Block& block = *(it - 1);
    return Run{elements(block, block.first), block.first, std::min(block.first + block.count, getCapacity())};
}

template <class T>
T* VertexServer<T>::run(int i, int& first, int& end)
{
    const Run r = runAt(i);
    first = r.first;
    end = r.end;
    return r.base;
}

template <class T>
const T* VertexServer<T>::run(int i, int& first, int& end) const
{
    const Run r = runAt(i);
    first = r.first;
    end = r.end;
    return r.base;
}

template <class T>
void VertexServer<T>::deref()
{
    if (refs_ <= 0) return;
    if (--refs_ == 0) delete this;
}

template <class T>
void VertexServer<T>::append(const VertexServer<T>& other)
{
    const std::string where = "void VertexServer<T>::append(const VertexServer&)";
    if (&other == this) raise<ValueError>(where, "Cannot append server to itself");
    if (other.space_ != space_) raise<ValueError>(where, "Incompatible server space dimension");
    const int m = size_;
    setSize(m + other.size_);
    for (int i = 0; i < other.size_; ++i) (*this)[m + i] = other[i];
}

template <class T>
void VertexServer<T>::print(const std::string& title, std::ostream& os) const
{
    if (!title.empty()) os << title << std::endl;
    os << "  address  = " << static_cast<const void*>(this) << std::endl;
    os << "  refs     = " << refs_ << std::endl;
    os << "  space    = " << space_ << std::endl;
    os << "  capacity = " << getCapacity() << std::endl;
    os << "  size     = " << size_ << std::endl;
    os << "  growth   = " << growth_ << std::endl;
    for (int i = 0; i < size_; ++i) {
        os << "    " << i << ": " << std::flush;
        (*this)[i].print("", os);
        os.flush();
    }
}

GEOMETRY_INSTANTIATE(VertexServer)
