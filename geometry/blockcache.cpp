#include "geometry/blockcache.h"

#include <mutex>
#include <vector>

namespace {

class Cache
{
public:
    void* take(std::size_t bytes)
    {
        if (!enabled || bytes < kSmallest) return nullptr;
        const std::lock_guard<std::mutex> lock(mutex_);
        std::size_t best = entries_.size();
        for (std::size_t k = 0; k < entries_.size(); ++k) {
            const std::size_t size = entries_[k].bytes;
            if (size >= bytes && size / 2 <= bytes && (best == entries_.size() || size < entries_[best].bytes)) best = k;
        }
        if (best == entries_.size()) return nullptr;
        void* memory = entries_[best].memory;
        held_ -= entries_[best].bytes;
        entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(best));
        return memory;
    }

    bool keep(void* memory, std::size_t bytes)
    {
        if (!enabled || !memory || bytes < kSmallest || bytes > kLimit) return false;
        std::vector<void*> released;
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            try {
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
        for (void* m : released) ::operator delete(m);
        return true;
    }

private:
    struct Entry
    {
        void* memory;
        std::size_t bytes;
    };
#if defined(__SANITIZE_ADDRESS__)
    static constexpr bool enabled = false;
#else
    static constexpr bool enabled = true;
#endif
    static constexpr std::size_t kSmallest = std::size_t(256) << 10;
    static constexpr std::size_t kLimit = std::size_t(96) << 20;

    std::mutex mutex_;
    std::vector<Entry> entries_;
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
