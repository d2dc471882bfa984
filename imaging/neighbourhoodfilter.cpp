/*
 * Guards the switch to ball mode and lists the integer offsets of a disc or ball. The two list
 * builders keep no state: each scans the enclosing square or cube twice, once to count and size
 * the output vectors, once to fill them.
 */
#include "imaging/neighbourhoodfilter.h"

#include "foundation/exception.h"
#include "linalg/vorlavector.h"

NeighbourhoodFilter::~NeighbourhoodFilter() = default;

void NeighbourhoodFilter::setBallMode(bool on)
{
    // Only switching on can be refused; switching off needs no permission.
    if (on && !acceptBall)
        raise<ProgramError>("void NeighbourhoodFilter::setBallMode(const bool)",
                            "This filter does not accept ball mode");
    ball = on;
}

void NeighbourhoodFilter::initCircularNeighborhood(int r, Vector<int>& a, Vector<int>& b)
{
    // Widened before multiplying, since r * r overflows a 32-bit int from r = 46341 on.
    const long long r2 = static_cast<long long>(r) * r;
    int n = 0;
    for (int i = -r; i <= r; ++i)
        for (int j = -r; j <= r; ++j)
            if (static_cast<long long>(i) * i + static_cast<long long>(j) * j <= r2) ++n;
    a.setSize(n);
    b.setSize(n);
    int k = 0;
    // Same loops and same test as the count, so k ends at n and no write passes the end. For r = 1
    // the five offsets are (-1,0), (0,-1), (0,0), (0,1), (1,0).
    for (int i = -r; i <= r; ++i)
        for (int j = -r; j <= r; ++j)
            if (static_cast<long long>(i) * i + static_cast<long long>(j) * j <= r2) {
                a[k] = i;
                b[k] = j;
                ++k;
            }
}

void NeighbourhoodFilter::initSphericalNeighborhood(int r, Vector<int>& a, Vector<int>& b, Vector<int>& c)
{
    const long long r2 = static_cast<long long>(r) * r;
    // The long long parameters make the squares 64 bits wide. For r = 1 the test keeps 7 of the 27
    // offsets, for r = 0 just the centre.
    auto inside = [r2](long long i, long long j, long long k) { return i * i + j * j + k * k <= r2; };
    int n = 0;
    for (int i = -r; i <= r; ++i)
        for (int j = -r; j <= r; ++j)
            for (int k = -r; k <= r; ++k)
                if (inside(i, j, k)) ++n;
    a.setSize(n);
    b.setSize(n);
    c.setSize(n);
    int m = 0;
    for (int i = -r; i <= r; ++i)
        for (int j = -r; j <= r; ++j)
            for (int k = -r; k <= r; ++k)
                if (inside(i, j, k)) {
                    a[m] = i;
                    b[m] = j;
                    c[m] = k;
                    ++m;
                }
}
