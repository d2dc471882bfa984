#ifndef TESTS_COMMON_HEAPPROBE_H
#define TESTS_COMMON_HEAPPROBE_H

// Heap use of the code run while a probe lives: the peak of the bytes allocated
// since it started and not yet freed, the sum of every allocation made and their
// number. One probe at a time, on one thread. The block cache is off while it lives.
class HeapProbe
{
public:
    HeapProbe();
    ~HeapProbe();
    HeapProbe(const HeapProbe&) = delete;
    HeapProbe& operator=(const HeapProbe&) = delete;

    long long peak() const;
    long long allocated() const;
    long long count() const;
    // The n-th allocation by operator new from now on fails (std::bad_alloc, or null
    // for the nothrow forms), once; 0 or less fails none.
    void failAt(int n);

private:
    bool cacheWasOn_;
};

#endif
