/*
 * Keeps large freed blocks in a list, oldest first, and hands them out again to requests of
 * similar size. A block moves from entries_ to lent_ when taken and leaves lent_ when given back,
 * which preserves its true size across uses. One mutex guards both lists, the byte total and the
 * switch. The static functions of BlockCache forward to a single Cache object, and its allocate
 * falls back on the heap.
 */
#include "geometry/blockcache.h"

#include <algorithm>
#include <mutex>
#include <new>
#include <vector>

namespace {

class Cache
{
public:
    void* take(std::size_t bytes)
    {
        // Tested before locking, so small requests never wait for the mutex.
        if (bytes < kSmallest) return nullptr;
        const std::lock_guard<std::mutex> lock(mutex_);
        if (!enabled_) return nullptr;
        // Best fit, with entries_.size() standing for none found. A request of 300 KiB takes a
        // block of 512 KiB but not one of 700 KiB, whose half exceeds it. Among equal sizes the
        // oldest wins.
        std::size_t best = entries_.size();
        for (std::size_t k = 0; k < entries_.size(); ++k) {
            const std::size_t size = entries_[k].bytes;
            if (size >= bytes && size / 2 <= bytes && (best == entries_.size() || size < entries_[best].bytes)) best = k;
        }
        if (best == entries_.size()) return nullptr;
        // Room is made before the block leaves entries_, so the push_back below cannot throw and
        // lose it.
        try {
            lent_.reserve(lent_.size() + 1);
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
        const Entry e = entries_[best];
        held_ -= e.bytes;
        entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(best));
        lent_.push_back(e);
        return e.memory;
    }

    // The block must come from ::operator new, as it may later be freed here with ::operator
    // delete. On false the caller still owns it.
    bool keep(void* memory, std::size_t bytes)
    {
        if (!memory) return false;
        std::vector<void*> released;
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            // A block served from here counts with its own size, which may exceed the
            // request it served.
            for (std::size_t k = 0; k < lent_.size(); ++k)
                if (lent_[k].memory == memory) {
                    // A 2 MiB block that served 1 MiB comes back as 1 MiB; without this its usable
                    // size would shrink with each use. The record goes even if the block is then
                    // refused, since the heap may reuse the address for a block of another size.
                    bytes = std::max(bytes, lent_[k].bytes);
                    lent_[k] = lent_.back();
                    lent_.pop_back();
                    break;
                }
            // Refusing blocks above kLimit also ensures that the eviction loop ends: with no
            // entries left held_ is 0 and the block fits.
            if (!enabled_ || bytes < kSmallest || bytes > kLimit) return false;
            try {
                // Both lists get their room first, so that nothing can throw once eviction has
                // begun.
                entries_.reserve(entries_.size() + 1);
                released.reserve(entries_.size());
            } catch (const std::bad_alloc&) {
                return false;
            }
            while (held_ + bytes > kLimit) {
                released.push_back(entries_.front().memory);
                held_ -= entries_.front().bytes;
                entries_.erase(entries_.begin());
            }
            entries_.push_back(Entry{memory, bytes});
            held_ += bytes;
        }
        // Freed after the lock is released, so other threads do not wait for the heap.
        for (void* m : released) ::operator delete(m);
        return true;
    }

    bool clear()
    {
        std::vector<Entry> released;
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            // Lent blocks stay recorded, as they are still in use.
            released.swap(entries_);
            held_ = 0;
        }
        for (const Entry& e : released) ::operator delete(e.memory);
        return !released.empty();
    }

    std::size_t held()
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        return held_;
    }

    bool setEnabled(bool on)
    {
        bool was;
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            was = enabled_;
            enabled_ = on;
        }
        // clear locks the same non-recursive mutex, so the lock above must have ended. Blocks
        // given back from now on are refused by keep and go to the heap.
        if (!on) clear();
        return was;
    }

private:
    struct Entry
    {
        void* memory;
        std::size_t bytes;
    };
#if defined(__SANITIZE_ADDRESS__)
    bool enabled_ = false;
#else
    bool enabled_ = true;
#endif
    static constexpr std::size_t kSmallest = std::size_t(256) << 10;
    static constexpr std::size_t kLimit = std::size_t(96) << 20;

    std::mutex mutex_;
    std::vector<Entry> entries_;
    // The blocks taken from the cache and not yet given back.
    std::vector<Entry> lent_;
    // The sum of bytes over entries_; lent blocks do not count.
    std::size_t held_ = 0;
};

// Never destroyed: storage in static objects may be freed at exit.
Cache& cache()
{
    static Cache* c = new Cache;
    return *c;
}

}  // namespace

void* BlockCache::take(std::size_t bytes)
{
    return cache().take(bytes);
}

bool BlockCache::keep(void* memory, std::size_t bytes)
{
    return cache().keep(memory, bytes);
}

bool BlockCache::clear()
{
    return cache().clear();
}

std::size_t BlockCache::held()
{
    return cache().held();
}

bool BlockCache::setEnabled(bool on)
{
    return cache().setEnabled(on);
}

void* BlockCache::allocate(std::size_t bytes)
{
    if (void* memory = take(bytes)) return memory;
    try {
        return ::operator new(bytes);
    } catch (const std::bad_alloc&) {
        // With nothing to give back a second try would be pointless, so the first failure is
        // passed on.
        if (!clear()) throw;
    }
    return ::operator new(bytes);
}
