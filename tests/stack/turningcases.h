#ifndef TESTS_STACK_TURNINGCASES_H
#define TESTS_STACK_TURNINGCASES_H

#include <climits>
#include <string>
#include <utility>
#include <vector>

#include "geometry/vertices.h"

// Pixel polygons whose turning follows from their figure, and lists of one vertex
// sequence held in storages walked in different orders.
namespace turningcases {

using Pixels = std::vector<std::pair<int, int>>;

struct TurningCase {
    std::string name;
    Pixels pixels;
    // Negative signed area in (x, y) order.
    bool clockwise;
};

inline Pixels reversed(Pixels p)
{
    return {p.rbegin(), p.rend()};
}

inline Pixels translated(Pixels p, int dx, int dy)
{
    for (auto& [x, y] : p) {
        x += dx;
        y += dy;
    }
    return p;
}

inline std::vector<TurningCase> turningCases()
{
    const int lo = INT_MIN, hi = INT_MAX;
    const Pixels square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    // Anticlockwise, twice the area 1.
    const Pixels unit = {{0, 0}, {1, 0}, {0, 1}};
    const Pixels widest = {{lo, lo}, {hi, lo}, {hi, hi}, {lo, hi}};
    // The widest square, then back round the square one pixel inside it the other way:
    // twice the area is 2 (L^2 - (L - 2)^2) > 0 for the side L = 2^32 - 1, while the
    // terms pass 2^64 on the way.
    const Pixels keyhole = {{lo, lo},         {hi, lo},         {hi, hi},         {lo, hi},
                            {lo, lo},         {lo + 1, lo + 1}, {lo + 1, hi - 1}, {hi - 1, hi - 1},
                            {hi - 1, lo + 1}, {lo + 1, lo + 1}};
    // The same with both squares equal: every edge is gone over both ways.
    const Pixels doubled = {{lo, lo}, {hi, lo}, {hi, hi}, {lo, hi}, {lo, lo},
                            {lo, lo}, {lo, hi}, {hi, hi}, {hi, lo}, {lo, lo}};
    return {
        {"anticlockwise square", square, false},
        {"clockwise square", reversed(square), true},
        {"empty", {}, false},
        {"one vertex", {{5, 7}}, false},
        {"two vertices", {{5, 7}, {-3, 2}}, false},
        {"collinear", {{0, 0}, {3, 3}, {9, 9}, {-4, -4}}, false},
        {"bow tie of zero area", {{0, 0}, {10, 10}, {10, 0}, {0, 10}}, false},
        {"repeated vertex", {{4, 4}, {4, 4}, {4, 4}}, false},
        {"widest anticlockwise", widest, false},
        {"widest clockwise", reversed(widest), true},
        {"widest collinear", {{lo, lo}, {hi, hi}, {0, 0}, {-1, -1}}, false},
        {"unit triangle at the far corner", translated(unit, hi - 1, lo), false},
        {"unit triangle at the far corner, clockwise", reversed(translated(unit, lo, hi - 1)), true},
        {"keyhole", keyhole, false},
        {"keyhole, clockwise", reversed(keyhole), true},
        {"widest square gone round both ways", doubled, false},
    };
}

// How the list of a vertex sequence lies on its storage.
enum class Storage { InOrder, Backwards, OutOfBlock };

inline const char* storageName(Storage s)
{
    return s == Storage::InOrder ? "in order" : (s == Storage::Backwards ? "storage backwards" : "out of block");
}

// The pixels as a list: on storage positions in order; on positions from the last
// down; or in order with one vertex moved out of its storage block.
inline Vertices<int> storedAs(const Pixels& pixels, Storage storage)
{
    const int n = static_cast<int>(pixels.size());
    Vertices<int> list(2, 0, 4, 4);
    Vector<int> p(2);
    for (int k = 0; k < n; ++k) {
        const auto& [x, y] = pixels[static_cast<std::size_t>(storage == Storage::Backwards ? n - 1 - k : k)];
        p[0] = x;
        p[1] = y;
        list.append(p);
    }
    if (storage == Storage::Backwards)
        for (int k = 0; k < n; ++k) list.setIndex(k, n - 1 - k);
    if (storage == Storage::OutOfBlock && n > 1) {
        Vector<int>& v = list.vertex(n / 2);
        v.setSize(3);
        v[0] = pixels[static_cast<std::size_t>(n / 2)].first;
        v[1] = pixels[static_cast<std::size_t>(n / 2)].second;
        v[2] = 99;
    }
    return list;
}

} // namespace turningcases

#endif
