#ifndef TESTS_GEOMETRY_HEAPPROBE_H
#define TESTS_GEOMETRY_HEAPPROBE_H

// Heap use of the code run while a probe lives: the peak of the bytes allocated
// since it started and not yet freed, and the sum of every allocation made. One
// probe at a time, on one thread.
class HeapProbe
{
public:
    HeapProbe();
    ~HeapProbe();
    HeapProbe(const HeapProbe&) = delete;
    HeapProbe& operator=(const HeapProbe&) = delete;

    long long peak() const;
    long long allocated() const;
};

#endif
