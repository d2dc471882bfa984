// Heap accounting for the tests: the sanitizer's allocation hooks under
// AddressSanitizer, else the replacement of the global allocation functions, which
// forwards to malloc and can be made to fail. Counts are atomic: the code measured
// may allocate on worker threads.
#include "tests/common/heapprobe.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

#include "geometry/blockcache.h"

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's allocator interface (GCC ships no header for it).
extern "C" {
int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, std::size_t),
                                              void (*)(const volatile void*));
std::size_t __sanitizer_get_allocated_size(const volatile void* p);
int __sanitizer_get_ownership(const volatile void* p);
}
#else
#include <malloc.h>
#endif

namespace {

std::atomic<bool> tracking{false};
std::atomic<long long> live{0};
std::atomic<long long> highest{0};
std::atomic<long long> total{0};
std::atomic<long long> calls{0};
// The allocation that fails, counted down; 0 when none is to fail.
std::atomic<long long> failIn{0};

bool failsNow()
{
    long long n = failIn.load(std::memory_order_relaxed);
    while (n > 0 && !failIn.compare_exchange_weak(n, n - 1, std::memory_order_relaxed)) {
    }
    return n == 1;
}

void added(std::size_t size)
{
    if (!tracking.load(std::memory_order_relaxed)) return;
    const auto bytes = static_cast<long long>(size);
    calls.fetch_add(1, std::memory_order_relaxed);
    total.fetch_add(bytes, std::memory_order_relaxed);
    const long long now = live.fetch_add(bytes, std::memory_order_relaxed) + bytes;
    long long top = highest.load(std::memory_order_relaxed);
    while (now > top && !highest.compare_exchange_weak(top, now, std::memory_order_relaxed)) {
    }
}

void removed(std::size_t size)
{
    if (tracking.load(std::memory_order_relaxed)) live.fetch_sub(static_cast<long long>(size), std::memory_order_relaxed);
}

#if defined(__SANITIZE_ADDRESS__)

void onMalloc(const volatile void*, std::size_t size)
{
    added(size);
}

void onFree(const volatile void* p)
{
    const void* q = const_cast<const void*>(p);
    if (q && __sanitizer_get_ownership(q)) removed(__sanitizer_get_allocated_size(q));
}

void install()
{
    static const bool done = (__sanitizer_install_malloc_and_free_hooks(onMalloc, onFree), true);
    (void)done;
}

void account(void*) {}

std::size_t sizeOf(void*)
{
    return 0;
}

#else

void install() {}

void account(void* p)
{
    added(malloc_usable_size(p));
}

std::size_t sizeOf(void* p)
{
    return malloc_usable_size(p);
}

#endif

// Under the sanitizer its hooks count, and its runtime still sees every block as
// taken by malloc and given back by free.
void* allocate(std::size_t size)
{
    if (failsNow()) throw std::bad_alloc();
    void* p = std::malloc(size > 0 ? size : 1);
    if (!p) throw std::bad_alloc();
    account(p);
    return p;
}

void* allocate(std::size_t size, const std::nothrow_t&) noexcept
{
    if (failsNow()) return nullptr;
    void* p = std::malloc(size > 0 ? size : 1);
    if (p) account(p);
    return p;
}

void release(void* p) noexcept
{
    if (!p) return;
    if (const std::size_t size = sizeOf(p)) removed(size);
    std::free(p);
}

}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t& t) noexcept { return allocate(size, t); }
void* operator new[](std::size_t size, const std::nothrow_t& t) noexcept { return allocate(size, t); }
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { release(p); }

HeapProbe::HeapProbe()
{
    // Every request goes to the heap while a probe lives: none is served by blocks
    // kept from earlier code, so counts and failures do not depend on what ran before.
    cacheWasOn_ = BlockCache::setEnabled(false);
    install();
    live = 0;
    highest = 0;
    total = 0;
    calls = 0;
    failIn = 0;
    tracking = true;
}

HeapProbe::~HeapProbe()
{
    tracking = false;
    failIn = 0;
    BlockCache::setEnabled(cacheWasOn_);
}

void HeapProbe::failAt(int n)
{
    failIn = n > 0 ? n : 0;
}

long long HeapProbe::count() const
{
    return calls;
}

long long HeapProbe::peak() const
{
    return highest;
}

long long HeapProbe::allocated() const
{
    return total;
}
