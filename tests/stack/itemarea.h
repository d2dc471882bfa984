#ifndef TESTS_STACK_ITEMAREA_H
#define TESTS_STACK_ITEMAREA_H

#include "stack/modelitem.h"

// Twice the signed area of an item's polygon by the shoelace sum, in (x, y) order:
// positive for anticlockwise vertices.
inline long long twiceSignedArea(const ModelItem& item)
{
    long long sum = 0;
    const int n = item.getSize();
    for (int i = 0; i < n; ++i) {
        const Vector<int>& a = item.getVertices().vertex(i);
        const Vector<int>& b = item.getVertices().vertex((i + 1) % n);
        sum += static_cast<long long>(a[0]) * b[1] - static_cast<long long>(a[1]) * b[0];
    }
    return sum;
}

#endif
