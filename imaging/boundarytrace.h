#ifndef IMAGING_BOUNDARYTRACE_H
#define IMAGING_BOUNDARYTRACE_H

#include <cstdint>
#include <unordered_set>

#include "geometry/curve.h"
#include "linalg/vorlavector.h"

// The two halves of the boundary tracer of Thresholding<T>::extractCurve, apart so
// that any pixel test can drive it (inlined, without a call per pixel through a
// pointer) and so that the moves, which do not depend on the tolerance, can be
// followed before the tolerance is known.
namespace boundarytrace {

// Follows the boundary through the set pixel (i, j) of a matrix of the given column
// count, keeping the region on the left; isSet(row, column) answers false outside
// the matrix. visit(row, column) receives every position reached, in order; the
// last one is the start, or the first position that recurs with its direction.
template <class IsSet, class Visit>
void follow(int i, int j, int columns, IsSet&& isSet, Visit&& visit)
{
    // Directions, each left turn the next one: down, right, up, left.
    constexpr int stepRow[4] = {1, 0, -1, 0};
    constexpr int stepColumn[4] = {0, 1, 0, -1};
    // States (position, direction) already passed: meeting one again would repeat
    // the moves forever.
    std::unordered_set<std::uint64_t> passed;
    auto key = [columns](int r, int c, int d) {
        return (static_cast<std::uint64_t>(r) * static_cast<std::uint64_t>(columns) + static_cast<std::uint64_t>(c)) * 4u +
               static_cast<std::uint64_t>(d);
    };
    int row = i;
    int column = j;
    int direction = 0;
    passed.insert(key(row, column, direction));
    for (;;) {
        int nextRow = row;
        int nextColumn = column;
        for (int attempt = 0; attempt < 3; ++attempt) {
            const int d = direction;
            const int r = (d + 3) % 4;
            const int candidates[3][2] = {{stepRow[d] + stepRow[r], stepColumn[d] + stepColumn[r]},
                                          {stepRow[d], stepColumn[d]},
                                          {stepRow[d] - stepRow[r], stepColumn[d] - stepColumn[r]}};
            int taken = -1;
            for (int c = 0; c < 3 && taken < 0; ++c)
                if (isSet(row + candidates[c][0], column + candidates[c][1])) taken = c;
            if (taken >= 0) {
                nextRow = row + candidates[taken][0];
                nextColumn = column + candidates[taken][1];
                if (taken == 0) direction = r;
                break;
            }
            direction = (direction + 1) % 4;
        }
        visit(nextRow, nextColumn);
        if (nextRow == i && nextColumn == j) return;
        row = nextRow;
        column = nextColumn;
        if (!passed.insert(key(row, column, direction)).second) return;
    }
}

// Records the positions of follow() as curve vertices: the start first, then one
// vertex per change of step, steps deviating from the last edge by a triangle of at
// most tolerance (twice its area) merged; the start reached again is not appended.
class Recorder
{
public:
    Recorder(Curve<int>& curve, int i, int j, int tolerance)
        : curve_(curve), vertex_(2), startRow_(i), startColumn_(j), row_(i), column_(j), tolerance_(tolerance)
    {
        vertex_[0] = i;
        vertex_[1] = j;
        curve_.append(vertex_);
    }

    void operator()(int nextRow, int nextColumn)
    {
        const int sRow = nextRow - row_;
        const int sColumn = nextColumn - column_;
        const bool atStart = nextRow == startRow_ && nextColumn == startColumn_;
        const int n = curve_.getNumVertices();
        bool merged = false;
        if (sRow == previousRow_ && sColumn == previousColumn_) {
            merged = true;
        } else if (tolerance_ > 0 && ((sRow == previousRow_) != (sColumn == previousColumn_))) {
            const Vector<int>& q = curve_.vertex(n - 2);
            const Vector<int>& last = curve_.vertex(n - 1);
            const long long a = static_cast<long long>(last[0] - q[0]) * (nextColumn - q[1]) -
                                static_cast<long long>(last[1] - q[1]) * (nextRow - q[0]);
            if ((a < 0 ? -a : a) <= tolerance_) {
                merged = true;
                previousRow_ = sRow;
                previousColumn_ = sColumn;
            }
        }
        if (merged) {
            Vector<int>& last = curve_.vertex(n - 1);
            last[0] = nextRow;
            last[1] = nextColumn;
        } else if (!atStart) {
            vertex_[0] = nextRow;
            vertex_[1] = nextColumn;
            curve_.append(vertex_);
            previousRow_ = sRow;
            previousColumn_ = sColumn;
        }
        row_ = nextRow;
        column_ = nextColumn;
    }

private:
    Curve<int>& curve_;
    Vector<int> vertex_;
    const int startRow_;
    const int startColumn_;
    int row_;
    int column_;
    const int tolerance_;
    // No real step has a component of 2.
    int previousRow_ = 2;
    int previousColumn_ = 2;
};

}  // namespace boundarytrace

#endif
