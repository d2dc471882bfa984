/*
 * Finds squared nearest-neighbour distances in the plane with a grid of cells. The constructor
 * sizes the grid to the points' extent and sorts the points by cell; nearest then searches outward
 * from the query's cell, ring by ring, until no cell left can hold a closer point. The two static
 * functions copy coordinates through gather, build a temporary grid and query it, and fall back to
 * the search in Vertices for short lists or unsuitable points.
 */
#include "analysis/pointgrid.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "geometry/vertices.h"

namespace {

// Below this many points the exhaustive search is as fast.
const int smallestGridded = 16;

// Returns the cell i with edges[i] <= x < edges[i + 1], where the first and last cells also take
// values beyond the grid. The product is only a guess that rounding may put one cell off; the two
// loops correct it against the stored edges. nearest relies on this agreement when it measures
// gaps to the edges.
template <class T>
int locate(T x, const std::vector<T>& edges, T scale, int count)
{
    // For the edges 0, 2.5, 5, 7.5 and a scale of 0.4, x = 6 gives 2.4 and so cell 2. The guess is
    // compared with count before the cast, since a huge value would not fit an int.
    const T guess = (x - edges[0]) * scale;
    int i = 0;
    if (guess >= T(count))
        i = count - 1;
    else if (guess > T(0))
        i = static_cast<int>(guess);
    while (i > 0 && x < edges[static_cast<std::size_t>(i)]) --i;
    while (i < count - 1 && x >= edges[static_cast<std::size_t>(i + 1)]) ++i;
    return i;
}

// Stores the lower edge of each cell only; the last cell needs no upper one. A width of 10 in 4
// cells gives the edges 0, 2.5, 5, 7.5 from a low of 0, and the scale 0.4. A single cell gets
// scale 0, which avoids dividing by a zero width.
template <class T>
void edgesOf(std::vector<T>& edges, T low, T high, int count, T& scale)
{
    const T width = high - low;
    edges.resize(static_cast<std::size_t>(count));
    const T step = width / T(count);
    edges[0] = low;
    for (int i = 1; i < count; ++i) edges[static_cast<std::size_t>(i)] = low + T(i) * step;
    scale = count > 1 ? T(count) / width : T(0);
}

}  // namespace

// Needs at least one point, because the extremes are dereferenced at once. The coordinates are
// copied, so the arrays may go away afterwards.
template <class T>
PointGrid<T>::PointGrid(const T* xs, const T* ys, int n)
{
    const auto [xlow, xhigh] = std::minmax_element(xs, xs + n);
    const auto [ylow, yhigh] = std::minmax_element(ys, ys + n);
    // A spread beyond the type's range keeps one cell along its axis.
    const T tx = *xhigh - *xlow;
    const T ty = *yhigh - *ylow;
    const long double wx = std::isfinite(tx) ? static_cast<long double>(tx) : 0.0L;
    const long double wy = std::isfinite(ty) ? static_cast<long double>(ty) : 0.0L;
    // About one point per cell, the cells about square.
    const int limit = std::min(n, 1 << 15);
    if (wx > 0 && wy > 0) {
        // For 100 points over 4 by 1 this gives sqrt(400) = 20 columns and (100 + 19) / 20 = 5
        // rows, so cells of 0.2 by 0.2.
        nx_ = static_cast<int>(std::ceil(std::sqrt(static_cast<long double>(n) * wx / wy)));
        nx_ = std::clamp(nx_, 1, limit);
        ny_ = std::clamp((n + nx_ - 1) / nx_, 1, limit);
    } else {
        // Points on a line parallel to an axis get cells along that axis only, and coinciding
        // points share one cell.
        nx_ = wx > 0 ? limit : 1;
        ny_ = wy > 0 ? limit : 1;
    }
    edgesOf(bx_, *xlow, *xhigh, nx_, scaleX_);
    edgesOf(by_, *ylow, *yhigh, ny_, scaleY_);

    std::vector<int> cell(static_cast<std::size_t>(n));
    start_.assign(static_cast<std::size_t>(nx_) * static_cast<std::size_t>(ny_) + 1, 0);
    for (int k = 0; k < n; ++k) {
        // Neither count exceeds 2^15, so the index stays within 2^30 and fits an int.
        const int c = cellY(ys[k]) * nx_ + cellX(xs[k]);
        cell[static_cast<std::size_t>(k)] = c;
        // Counted one slot ahead so that the running sum below turns counts into starts: 2, 0, 3
        // points become 0, 2, 2, 5, and cell c occupies start_[c] up to but excluding start_[c +
        // 1].
        ++start_[static_cast<std::size_t>(c) + 1];
    }
    for (std::size_t c = 1; c < start_.size(); ++c) start_[c] += start_[c - 1];
    px_.resize(static_cast<std::size_t>(n));
    py_.resize(static_cast<std::size_t>(n));
    id_.resize(static_cast<std::size_t>(n));
    // A separate copy of the starts advances as the cells fill up; start_ itself must stay intact
    // for the queries.
    std::vector<int> next(start_.begin(), start_.end() - 1);
    for (int k = 0; k < n; ++k) {
        const std::size_t at = static_cast<std::size_t>(next[static_cast<std::size_t>(cell[static_cast<std::size_t>(k)])]++);
        px_[at] = xs[k];
        py_[at] = ys[k];
        id_[at] = k;
    }
}

template <class T>
PointGrid<T>::~PointGrid() = default;

template <class T>
int PointGrid<T>::cellX(T x) const
{
    return locate(x, bx_, scaleX_, nx_);
}

template <class T>
int PointGrid<T>::cellY(T y) const
{
    return locate(y, by_, scaleY_, ny_);
}

// Returns the squared distance to the closest point whose index is not skip, or infinity if there
// is none. Skipping goes by index and not by position, so a duplicate of the query point still
// gives 0.
template <class T>
T PointGrid<T>::nearest(T qx, T qy, int skip) const
{
    const T infinity = std::numeric_limits<T>::infinity();
    const int cx = cellX(qx);
    const int cy = cellY(qy);
    T best = infinity;
    auto visit = [&](int i, int j) {
        const std::size_t c = static_cast<std::size_t>(j) * static_cast<std::size_t>(nx_) + static_cast<std::size_t>(i);
        const int end = start_[c + 1];
        for (int p = start_[c]; p < end; ++p) {
            const std::size_t q = static_cast<std::size_t>(p);
            const T dx = px_[q] - qx;
            const T dy = py_[q] - qy;
            const T d = dx * dx + dy * dy;
            if (d < best && id_[q] != skip) best = d;
        }
    };
    // Ring k is the square of cells at k steps from the query's cell, clipped to the grid. The
    // rows above and below include the corners, and the columns leave them out, so no cell is
    // visited twice.
    for (int k = 0;; ++k) {
        const int i0 = std::max(cx - k, 0);
        const int i1 = std::min(cx + k, nx_ - 1);
        if (cy - k >= 0)
            for (int i = i0; i <= i1; ++i) visit(i, cy - k);
        if (k > 0 && cy + k < ny_)
            for (int i = i0; i <= i1; ++i) visit(i, cy + k);
        const int j0 = std::max(cy - k + 1, 0);
        const int j1 = std::min(cy + k - 1, ny_ - 1);
        if (k > 0) {
            if (cx - k >= 0)
                for (int j = j0; j <= j1; ++j) visit(cx - k, j);
            if (cx + k < nx_)
                for (int j = j0; j <= j1; ++j) visit(cx + k, j);
        }
        // The cells not visited lie beyond one of the four sides of the visited block.
        T bound = infinity;
        bool more = false;
        // Takes the distance from the query to one side of the visited block. A negative gap
        // counts as 0, since squaring it would give a bound that is too large and could end the
        // search early.
        auto side = [&](T gap) {
            more = true;
            const T g = gap > T(0) ? gap : T(0);
            bound = std::min(bound, g * g);
        };
        // With the edges above, qx = 6 lies in cell 2: at k = 0 the gaps are 6 - 5 = 1 to the left
        // and 7.5 - 6 = 1.5 to the right, so the x axis allows a bound of 1. A best of 0.8 could
        // stop here, one of 1.2 needs the next ring.
        if (cx - k - 1 >= 0) side(qx - bx_[static_cast<std::size_t>(cx - k)]);
        if (cx + k + 1 < nx_) side(bx_[static_cast<std::size_t>(cx + k + 1)] - qx);
        if (cy - k - 1 >= 0) side(qy - by_[static_cast<std::size_t>(cy - k)]);
        if (cy + k + 1 < ny_) side(by_[static_cast<std::size_t>(cy + k + 1)] - qy);
        if (!more || best <= bound) return best;
    }
}

// Returns false at the first point that is not two-dimensional or not finite; the arrays are then
// only partly filled and must not be used.
template <class T>
bool PointGrid<T>::gather(const Vertices<T>& list, std::vector<T>& xs, std::vector<T>& ys)
{
    const int n = list.getNumVertices();
    xs.resize(static_cast<std::size_t>(n));
    ys.resize(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k) {
        const Vector<T>& p = list[k];
        if (p.getSize() != 2 || !std::isfinite(p[0]) || !std::isfinite(p[1])) return false;
        xs[static_cast<std::size_t>(k)] = p[0];
        ys[static_cast<std::size_t>(k)] = p[1];
    }
    return true;
}

template <class T>
Vector<T> PointGrid<T>::squareNearestNeighborDistances(const Vertices<T>& points)
{
    const int n = points.getNumVertices();
    std::vector<T> xs, ys;
    // gather stands last so that short lists are not copied for nothing.
    if (n < smallestGridded || !gather(points, xs, ys)) return points.squareNearestNeighborDistances();
    const PointGrid<T> grid(xs.data(), ys.data(), n);
    Vector<T> result(static_cast<unsigned int>(n));
    for (int k = 0; k < n; ++k)
        result[k] = grid.nearest(xs[static_cast<std::size_t>(k)], ys[static_cast<std::size_t>(k)], k);
    return result;
}

template <class T>
Vector<T> PointGrid<T>::squareNearestNeighborDistances(const Vertices<T>& positions, const Vertices<T>& points)
{
    const int m = positions.getNumVertices();
    const int n = points.getNumVertices();
    std::vector<T> xs, ys, qx, qy;
    // The same list passed twice is left to Vertices as well, since the grid search below would
    // find each point itself at distance 0.
    if (&positions == &points || m == 0 || n < smallestGridded || !gather(points, xs, ys) ||
        !gather(positions, qx, qy))
        return positions.squareNearestNeighborDistances(points);
    const PointGrid<T> grid(xs.data(), ys.data(), n);
    Vector<T> result(static_cast<unsigned int>(m));
    for (int k = 0; k < m; ++k)
        result[k] = grid.nearest(qx[static_cast<std::size_t>(k)], qy[static_cast<std::size_t>(k)], -1);
    return result;
}

template class PointGrid<float>;
template class PointGrid<double>;
template class PointGrid<long double>;
