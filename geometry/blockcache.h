#ifndef GEOMETRY_BLOCKCACHE_H
#define GEOMETRY_BLOCKCACHE_H

#include <cstddef>
#include <new>

// Large blocks of memory freed lately, kept for the next requests: their pages were
// written once and stay mapped, so a storage made again soon (a mesh built anew, its
// normals) is not paged in afresh. A block serves a request of at least half its size;
// the oldest go back to the heap beyond a limit. Shared by all threads. Off by default
// under the address sanitizer, so that stale uses of freed blocks are seen there.
class BlockCache
{
public:
    // A kept block of at least bytes, or null.
    static void* take(std::size_t bytes);
    // Whether the block (of at least bytes) is kept; else it stays the caller's.
    static bool keep(void* memory, std::size_t bytes);
    // Gives every kept block back to the heap; whether there was any.
    static bool clear();
    // The bytes kept.
    static std::size_t held();
    // Turns keeping on or off (off also clears); returns the former setting.
    static bool setEnabled(bool on);

    // Operator new and delete through the cache. When the heap is exhausted the kept
    // blocks go back to it and the request is tried once more.
    static void* allocate(std::size_t bytes);
    static void release(void* memory, std::size_t bytes)
    {
        if (!keep(memory, bytes)) ::operator delete(memory);
    }
};

// Standard allocator over the cache.
template <class U>
struct BlockCacheAllocator
{
    using value_type = U;
    BlockCacheAllocator() = default;
    template <class V>
    BlockCacheAllocator(const BlockCacheAllocator<V>&)
    {
    }
    U* allocate(std::size_t n) { return static_cast<U*>(BlockCache::allocate(n * sizeof(U))); }
    void deallocate(U* p, std::size_t n) { BlockCache::release(p, n * sizeof(U)); }
    friend bool operator==(const BlockCacheAllocator&, const BlockCacheAllocator&) { return true; }
};

#endif
