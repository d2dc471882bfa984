// Contour tiling: preparation, the walk shared by the methods, open and closed stacks.
// The walks read the stack's coordinates once, laid end to end in global order, and
// each pair's contours as contiguous rotated copies.
#include "geometry/curvestacktriangulation.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <new>

#include <sys/mman.h>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "foundation/exception.h"
#include "geometry/curve.h"
#include "geometry/curvestack.h"
#include "geometry/triangle.h"
#include "geometry/vertexstack.h"
#include "geometry/vertices.h"

namespace {
namespace tiling {

// Squared and plain Euclidean distances, summed coordinate by coordinate from 0 as the
// vector distances do.
template <class T>
__attribute__((always_inline)) inline T sdistance(const T* a, const T* b, int d)
{
    // A square is never -0, so 0 + e0^2 is e0^2: the loop's sum.
    if (d == 3) {
        const T e0 = b[0] - a[0];
        const T e1 = b[1] - a[1];
        const T e2 = b[2] - a[2];
        return e0 * e0 + e1 * e1 + e2 * e2;
    }
    T s = T(0);
    for (int c = 0; c < d; ++c) {
        const T e = b[c] - a[c];
        s = s + e * e;
    }
    return s;
}

template <class T>
__attribute__((always_inline)) inline T distance(const T* a, const T* b, int d)
{
    return std::sqrt(sdistance(a, b, d));
}

// The length of a contour of n vertices, in the curve's own order of summation: the
// closing edge first when closed, then the edges in order.
template <class T>
T contourLength(const T* v, int n, int d, bool closed)
{
    if (n == 0) return T(0);
    const std::size_t step = static_cast<std::size_t>(d);
    T sum = closed ? distance(v, v + (static_cast<std::size_t>(n) - 1) * step, d) : T(0);
    for (int k = 1; k < n; ++k) sum = sum + distance(v + (static_cast<std::size_t>(k) - 1) * step, v + k * step, d);
    return sum;
}

// One pair of contours (lower L of p vertices, upper U of q) with the maps from a
// contour position to a global index: the contours start at positions i0 and j0 of
// the levels.
template <class T>
struct Pair
{
    const T* L = nullptr;
    const T* U = nullptr;
    int p = 0;
    int q = 0;
    int d = 0;
    unsigned int offsetL = 0;
    unsigned int offsetU = 0;
    int i0 = 0;
    int j0 = 0;

    const T* l(int k) const { return L + static_cast<std::size_t>(k) * static_cast<std::size_t>(d); }
    const T* u(int k) const { return U + static_cast<std::size_t>(k) * static_cast<std::size_t>(d); }
    unsigned int lower(int k) const
    {
        const int r = i0 + k;
        return offsetL + static_cast<unsigned int>(r >= p ? r - p : r);
    }
    unsigned int upper(int k) const
    {
        const int r = j0 + k;
        return offsetU + static_cast<unsigned int>(r >= q ? r - q : r);
    }
};

// The coordinates of all stack vertices in global order: those of the tiler's mesh,
// which holds them so, when they lie in one run; else a copy.
template <class T>
struct Layout
{
    int space = 0;
    std::vector<int> sizes;
    std::vector<unsigned int> offsets;
    std::vector<T> coords;
    const T* base = nullptr;
    int total = 0;

    Layout(const CurveStack<T>& stack, const TriMesh<T>& mesh)
    {
        space = stack.getSpace();
        const int n = stack.getHeight();
        sizes.resize(static_cast<std::size_t>(n));
        offsets.resize(static_cast<std::size_t>(n));
        std::size_t total = 0;
        for (int l = 0; l < n; ++l) {
            sizes[static_cast<std::size_t>(l)] = stack[l].getNumVertices();
            offsets[static_cast<std::size_t>(l)] = static_cast<unsigned int>(total);
            total += static_cast<std::size_t>(sizes[static_cast<std::size_t>(l)]);
        }
        this->total = static_cast<int>(total);
        if ((base = inMesh(mesh))) return;
        coords.resize(total * static_cast<std::size_t>(space > 0 ? space : 0));
        T* out = coords.data();
        for (int l = 0; l < n; ++l) {
            const Vertices<T>& level = stack[l];
            for (int k = 0; k < sizes[static_cast<std::size_t>(l)]; ++k) {
                const Vector<T>& v = level.vertex(k);
                // Every distance between vertices of different sizes would be refused.
                if (v.getSize() != space)
                    raise<SizeError>("T Vector<T>::sdistance(const Vector&) const", "The two vectors have different sizes");
                for (int c = 0; c < space; ++c) *out++ = v[c];
            }
        }
        base = coords.data();
    }

    // The coordinates of the mesh's vertex 0, when its vertices are positions 0 to
    // total - 1 of one run of a server in place (so each has the stack's dimension).
    const T* inMesh(const TriMesh<T>& mesh) const
    {
        const VertexServer<T>* server = mesh.getServer();
        if (!server || total <= 0 || space <= 0 || mesh.getNumVertices() != total || server->getSpace() != space ||
            !server->inPlace())
            return nullptr;
        for (int k = 0; k < total; ++k)
            if (mesh.getIndex(k) != k) return nullptr;
        int first, end;
        const T* run = server->run(0, first, end);
        return end >= total ? run : nullptr;
    }

    int numLevels() const { return static_cast<int>(sizes.size()); }
    int numVertices() const { return total; }
    const T* vertex(unsigned int g) const { return base + static_cast<std::size_t>(g) * static_cast<std::size_t>(space); }
    const T* level(int l) const { return vertex(offsets[static_cast<std::size_t>(l)]); }

    // Pair b (levels b-1 and b), unrotated.
    Pair<T> pair(int b) const
    {
        Pair<T> result;
        result.L = level(b - 1);
        result.U = level(b);
        result.p = sizes[static_cast<std::size_t>(b - 1)];
        result.q = sizes[static_cast<std::size_t>(b)];
        result.d = space;
        result.offsetL = offsets[static_cast<std::size_t>(b - 1)];
        result.offsetU = offsets[static_cast<std::size_t>(b)];
        return result;
    }
};

// The copy of n vertices starting at position s, cyclically.
template <class T>
void rotateInto(const T* v, int n, int d, int s, std::vector<T>& out)
{
    const std::size_t step = static_cast<std::size_t>(d);
    out.resize(static_cast<std::size_t>(n) * step);
    const std::size_t head = static_cast<std::size_t>(n - s) * step;
    std::copy(v + static_cast<std::size_t>(s) * step, v + static_cast<std::size_t>(n) * step, out.begin());
    std::copy(v, v + static_cast<std::size_t>(s) * step, out.begin() + static_cast<std::ptrdiff_t>(head));
}

// The pair rotated to start at (i0, j0), its contours in the buffers.
template <class T>
Pair<T> rotated(const Pair<T>& base, int i0, int j0, std::vector<T>& lower, std::vector<T>& upper)
{
    rotateInto(base.L, base.p, base.d, i0, lower);
    rotateInto(base.U, base.q, base.d, j0, upper);
    Pair<T> result = base;
    result.L = lower.data();
    result.U = upper.data();
    result.i0 = i0;
    result.j0 = j0;
    return result;
}

// Boxes over runs of consecutive points of one contour: leaves of kLeaf points in
// contour order, inner nodes in heap order (root 1, children 2k and 2k + 1) with the
// smallest box (per coordinate, the least and the greatest value) of their children.
// A contour is smooth at its vertex spacing, so its runs have small boxes, and the
// tree is built in one linear pass. Leaves past the last point have empty boxes.
template <class T>
class RunTree
{
public:
    static constexpr int kLeaf = 8;

    void build(const T* points, int n, int d, unsigned int key)
    {
        points_ = points;
        n_ = n;
        d_ = d;
        key_ = key;
        built_ = true;
        const std::size_t step = static_cast<std::size_t>(d);
        finite_ = true;
        for (std::size_t k = 0; k < static_cast<std::size_t>(n) * step; ++k)
            if (!std::isfinite(points[k])) finite_ = false;
        leaves_ = (n + kLeaf - 1) / kLeaf;
        first_ = 1;
        while (first_ < leaves_) first_ *= 2;
        boxes_.assign(2 * step * 2 * static_cast<std::size_t>(first_), T(0));
        for (int leaf = 0; leaf < first_; ++leaf) {
            T* lo = box(first_ + leaf);
            T* hi = lo + step;
            const int begin = leaf * kLeaf;
            const int end = std::min(n, begin + kLeaf);
            if (begin >= end) {
                for (int c = 0; c < d; ++c) {
                    lo[c] = std::numeric_limits<T>::infinity();
                    hi[c] = -std::numeric_limits<T>::infinity();
                }
                continue;
            }
            const T* x = points + static_cast<std::size_t>(begin) * step;
            for (int c = 0; c < d; ++c) lo[c] = hi[c] = x[c];
            for (int k = begin + 1; k < end; ++k) {
                x += step;
                for (int c = 0; c < d; ++c) {
                    lo[c] = std::min(lo[c], x[c]);
                    hi[c] = std::max(hi[c], x[c]);
                }
            }
        }
        // In three dimensions the leaves' coordinates one array per axis, kLeaf
        // entries per leaf, past the last point infinite.
        if (d == 3) {
            for (std::vector<T>* axis : {&xs_, &ys_, &zs_})
                axis->assign(static_cast<std::size_t>(leaves_) * kLeaf, std::numeric_limits<T>::infinity());
            for (int k = 0; k < n; ++k) {
                xs_[static_cast<std::size_t>(k)] = points[3 * static_cast<std::size_t>(k)];
                ys_[static_cast<std::size_t>(k)] = points[3 * static_cast<std::size_t>(k) + 1];
                zs_[static_cast<std::size_t>(k)] = points[3 * static_cast<std::size_t>(k) + 2];
            }
        }
        for (int node = first_ - 1; node >= 1; --node) {
            T* lo = box(node);
            const T* a = box(2 * node);
            const T* b = box(2 * node + 1);
            for (int c = 0; c < d; ++c) {
                lo[c] = std::min(a[c], b[c]);
                lo[step + static_cast<std::size_t>(c)] =
                    std::max(a[step + static_cast<std::size_t>(c)], b[step + static_cast<std::size_t>(c)]);
            }
        }
    }

    bool holds(unsigned int key, const T* points, int n) const { return named(key) && points == points_ && n == n_; }
    bool named(unsigned int key) const { return built_ && key == key_; }
    bool finite() const { return finite_; }
    int numLeaves() const { return leaves_; }
    int firstLeaf() const { return first_; }
    int size() const { return n_; }
    const T* point(int k) const { return points_ + static_cast<std::size_t>(k) * static_cast<std::size_t>(d_); }
    // Three dimensions: the coordinates of the points of leaf k along one axis.
    const T* axis(int c, int leaf) const
    {
        return (c == 0 ? xs_ : c == 1 ? ys_ : zs_).data() + static_cast<std::size_t>(leaf) * kLeaf;
    }
    // The least corner of node k's box, the greatest corner d values on.
    const T* box(int node) const { return boxes_.data() + 2 * static_cast<std::size_t>(d_) * static_cast<std::size_t>(node); }

private:
    T* box(int node) { return boxes_.data() + 2 * static_cast<std::size_t>(d_) * static_cast<std::size_t>(node); }

    const T* points_ = nullptr;
    int n_ = 0;
    int d_ = 0;
    unsigned int key_ = 0;
    bool built_ = false;
    bool finite_ = true;
    int leaves_ = 0;
    int first_ = 1;
    std::vector<T> boxes_;
    std::vector<T> xs_, ys_, zs_;
};

// The squared distance between two boxes (a point being a box of no extent), summed
// as sdistance sums, from each coordinate's gap: for points x and y of the boxes the
// difference y - x is at least the gap, rounding is monotone, so no pair of points of
// the boxes has a squared distance below the bound. Empty boxes are infinitely far.
template <int D, class T>
__attribute__((always_inline)) inline T boxBound(const T* alo, const T* ahi, const T* blo, const T* bhi, int d)
{
    const int n = D > 0 ? D : d;
    T s = T(0);
    for (int c = 0; c < n; ++c) {
        // The gap, or a difference of at most 0 where the boxes overlap in c.
        const T e = std::max(std::max(blo[c] - ahi[c], alo[c] - bhi[c]), T(0));
        s = s + e * e;
    }
    return s;
}

// The least (s, a, b) in lexicographic order, s the squared distance of outer point a
// and inner point b, given the value of (0, 0): the first strict minimum of the
// double loop, a outside, b inside. Every outer leaf walks the inner tree, nearer
// child first, and skips nodes whose bound exceeds the best value, which cannot hold
// a better pair; so the visiting order does not change the answer.
template <int D, class T>
void treeClosest(const RunTree<T>& outer, const RunTree<T>& inner, int d, T& best, int& bestA, int& bestB)
{
    const int dim = D > 0 ? D : d;
    const std::size_t step = static_cast<std::size_t>(dim);
    const int innerFirst = inner.firstLeaf();
    const int leafSize = RunTree<T>::kLeaf;
    int nodes[80];
    T bounds[80];
    for (int leaf = 0; leaf < outer.numLeaves(); ++leaf) {
        const T* alo = outer.box(outer.firstLeaf() + leaf);
        const T* ahi = alo + step;
        const int aBegin = leaf * leafSize;
        const int aEnd = std::min(outer.size(), aBegin + leafSize);
        int top = 0;
        nodes[top] = 1;
        bounds[top++] = boxBound<D>(alo, ahi, inner.box(1), inner.box(1) + step, dim);
        while (top > 0) {
            --top;
            if (bounds[top] > best) continue;
            const int node = nodes[top];
            if (node >= innerFirst) {
                const T* blo = inner.box(node);
                const T* bhi = blo + step;
                const int bBegin = (node - innerFirst) * leafSize;
                const int bEnd = std::min(inner.size(), bBegin + leafSize);
                for (int a = aBegin; a < aEnd; ++a) {
                    const T* x = outer.point(a);
                    if (boxBound<D>(x, x, blo, bhi, dim) > best) continue;
                    if constexpr (D == 3) {
                        // The leaf's squared distances at once, each summed as sdistance sums.
                        const T* X = inner.axis(0, node - innerFirst);
                        const T* Y = inner.axis(1, node - innerFirst);
                        const T* Z = inner.axis(2, node - innerFirst);
                        const T x0 = x[0], x1 = x[1], x2 = x[2];
                        T row[RunTree<T>::kLeaf];
                        for (int k = 0; k < RunTree<T>::kLeaf; ++k) {
                            const T e0 = X[k] - x0;
                            const T e1 = Y[k] - x1;
                            const T e2 = Z[k] - x2;
                            row[k] = e0 * e0 + e1 * e1 + e2 * e2;
                        }
                        for (int k = 0; k < RunTree<T>::kLeaf; ++k) {
                            const T s = row[k];
                            const int b = bBegin + k;
                            if (s <= best && (s < best || a < bestA || (a == bestA && b < bestB))) {
                                best = s;
                                bestA = a;
                                bestB = b;
                            }
                        }
                        continue;
                    }
                    for (int b = bBegin; b < bEnd; ++b) {
                        const T s = sdistance(x, inner.point(b), dim);
                        if (s < best || (s == best && (a < bestA || (a == bestA && b < bestB)))) {
                            best = s;
                            bestA = a;
                            bestB = b;
                        }
                    }
                }
                continue;
            }
            const T* left = inner.box(2 * node);
            const T* right = inner.box(2 * node + 1);
            const T boundLeft = boxBound<D>(alo, ahi, left, left + step, dim);
            const T boundRight = boxBound<D>(alo, ahi, right, right + step, dim);
            const bool leftFirst = !(boundRight < boundLeft);
            nodes[top] = leftFirst ? 2 * node + 1 : 2 * node;
            bounds[top++] = leftFirst ? boundRight : boundLeft;
            nodes[top] = leftFirst ? 2 * node : 2 * node + 1;
            bounds[top++] = leftFirst ? boundLeft : boundRight;
        }
    }
}

// Room for the closest-pair search: the inner contour's coordinates one array per
// axis, one row of squared distances, and the trees of the last two contours
// searched, so that a level's tree serves both of its pairs.
template <class T>
struct Search
{
    std::vector<T> x, y, z, row;
    RunTree<T> trees[2];

    // The tree of the contour of n points at points, key its global offset; built
    // into the slot that does not hold the contour named by keep.
    const RunTree<T>& tree(const T* points, int n, int d, unsigned int key, unsigned int keep)
    {
        for (const RunTree<T>& t : trees)
            if (t.holds(key, points, n)) return t;
        RunTree<T>& slot = trees[0].named(keep) ? trees[1] : trees[0];
        slot.build(points, n, d, key);
        return slot;
    }
};

// The closest pair (i over L outside, j over U inside, or the other way round with
// upperOuter), the first strict minimum in that order. Large contours are searched
// through the trees of both; small ones (and those with coordinates that are not
// finite) by the double loop, in three dimensions with each row of squared distances
// computed over separate coordinate arrays.
template <class T>
void closestPair(const Pair<T>& pair, bool upperOuter, int& i0, int& j0, Search<T>& room)
{
    const int d = pair.d;
    i0 = 0;
    j0 = 0;
    T best = sdistance(pair.l(0), pair.u(0), d);
    const int outer = upperOuter ? pair.q : pair.p;
    const int inner = upperOuter ? pair.p : pair.q;
    const T* outerBase = upperOuter ? pair.U : pair.L;
    const T* innerBase = upperOuter ? pair.L : pair.U;
    const std::size_t step = static_cast<std::size_t>(d);
    auto take = [&](int a, int b) {
        i0 = upperOuter ? b : a;
        j0 = upperOuter ? a : b;
    };
    if (inner >= 32 && outer >= 8 && d > 0) {
        const unsigned int outerKey = upperOuter ? pair.offsetU : pair.offsetL;
        const unsigned int innerKey = upperOuter ? pair.offsetL : pair.offsetU;
        const RunTree<T>& outerTree = room.tree(outerBase, outer, d, outerKey, innerKey);
        const RunTree<T>& innerTree = room.tree(innerBase, inner, d, innerKey, outerKey);
        if (outerTree.finite() && innerTree.finite()) {
            int a = 0, b = 0;
            if (d == 3)
                treeClosest<3>(outerTree, innerTree, d, best, a, b);
            else
                treeClosest<0>(outerTree, innerTree, d, best, a, b);
            take(a, b);
            return;
        }
    }
    if (d == 3) {
        const std::size_t m = static_cast<std::size_t>(inner);
        room.x.resize(m);
        room.y.resize(m);
        room.z.resize(m);
        room.row.resize(m);
        for (std::size_t b = 0; b < m; ++b) {
            room.x[b] = innerBase[3 * b];
            room.y[b] = innerBase[3 * b + 1];
            room.z[b] = innerBase[3 * b + 2];
        }
        const T* X = room.x.data();
        const T* Y = room.y.data();
        const T* Z = room.z.data();
        T* S = room.row.data();
        for (int a = 0; a < outer; ++a) {
            const T* v = outerBase + static_cast<std::size_t>(a) * 3;
            const T v0 = v[0], v1 = v[1], v2 = v[2];
            // A square is never -0, so 0 + e0^2 is e0^2: the sum of sdistance.
            for (std::size_t b = 0; b < m; ++b) {
                const T e0 = X[b] - v0;
                const T e1 = Y[b] - v1;
                const T e2 = Z[b] - v2;
                S[b] = e0 * e0 + e1 * e1 + e2 * e2;
            }
            for (std::size_t b = 0; b < m; ++b)
                if (S[b] < best) {
                    best = S[b];
                    take(a, static_cast<int>(b));
                }
        }
        return;
    }
    for (int a = 0; a < outer; ++a) {
        const T* x = outerBase + static_cast<std::size_t>(a) * step;
        const T* y = innerBase;
        for (int b = 0; b < inner; ++b, y += step) {
            const T s = sdistance(x, y, d);
            if (s < best) {
                best = s;
                take(a, b);
            }
        }
    }
}

// The walk over a pair from (0, 0) to (p-1, q-1): a used-up contour makes the other
// advance, elsewhere upperFirst(i, j) decides. An upper advance emits (U_j, L_i, U_j+1),
// a lower one (U_j, L_i, L_i+1), as global indexes.
template <class T, class Rule, class Emit>
void walk(const Pair<T>& pair, Rule&& upperFirst, Emit&& emit)
{
    int i = 0;
    int j = 0;
    const int lastL = pair.p - 1;
    const int lastU = pair.q - 1;
    while (i < lastL || j < lastU) {
        bool upper;
        if (i == lastL)
            upper = true;
        else if (j == lastU)
            upper = false;
        else
            upper = upperFirst(i, j);
        if (upper) {
            emit(pair.upper(j), pair.lower(i), pair.upper(j + 1));
            ++j;
        } else {
            emit(pair.upper(j), pair.lower(i), pair.lower(i + 1));
            ++i;
        }
    }
}

// The quad L'_(p-1), L'_0, U'_0, U'_(q-1) split by its shorter diagonal.
template <class T, class Emit>
void closeBand(const Pair<T>& pair, Emit&& emit)
{
    const int lastL = pair.p - 1;
    const int lastU = pair.q - 1;
    const T delta1 = sdistance(pair.u(lastU), pair.l(0), pair.d);
    const T delta2 = sdistance(pair.l(lastL), pair.u(0), pair.d);
    if (delta2 > delta1) {
        emit(pair.lower(lastL), pair.lower(0), pair.upper(lastU));
        emit(pair.lower(0), pair.upper(0), pair.upper(lastU));
    } else {
        emit(pair.lower(lastL), pair.upper(0), pair.upper(lastU));
        emit(pair.lower(lastL), pair.lower(0), pair.upper(0));
    }
}

// The step rules of the walks. Each is told of every pair in order (startPair, before
// any rotation) and of the pair it walks (begin); operator() decides a step that
// neither contour's end forces: true advances the upper contour.

// Shortest new edge: the advance that leaves the shorter edge between the contours;
// ties and undefined comparisons advance the upper contour.
template <class T>
struct ShortestEdgeStep
{
    const Pair<T>* pair = nullptr;

    void startPair(const Pair<T>&) {}
    void begin(const Pair<T>& p) { pair = &p; }
    bool operator()(int i, int j) const
    {
        const T dL = sdistance(pair->u(j), pair->l(i + 1), pair->d);
        const T dU = sdistance(pair->u(j + 1), pair->l(i), pair->d);
        return !(dU > dL);
    }
};

// Arc length: the contour whose normalised arc length, after the step, stays nearer
// the other's advances; ties and undefined mismatches advance the lower contour. The
// lengths (closing edge included when closed) are handed on from pair to pair.
template <class T>
struct ArcLengthStep
{
    bool closed;
    const Pair<T>* pair = nullptr;
    T lengthL = 0, lengthU = 0;
    T aL = 0, aU = 0, piL = 0, piU = 0;
    bool first = true;

    explicit ArcLengthStep(bool isClosed) : closed(isClosed) {}

    void startPair(const Pair<T>& base)
    {
        if (first) lengthU = contourLength(base.L, base.p, base.d, closed);
        first = false;
        lengthL = lengthU;
        lengthU = contourLength(base.U, base.q, base.d, closed);
    }
    void begin(const Pair<T>& p)
    {
        pair = &p;
        aL = aU = piL = piU = T(0);
    }
    bool operator()(int i, int j)
    {
        const T eU = distance(pair->u(j + 1), pair->u(j), pair->d);
        const T eL = distance(pair->l(i + 1), pair->l(i), pair->d);
        const T muU = CurveStackTriangulation<T>::absT((aU + eU) / lengthU - piL);
        const T muL = CurveStackTriangulation<T>::absT((aL + eL) / lengthL - piU);
        if (muU < muL) {
            aU = aU + eU;
            piU = aU / lengthU;
            return true;
        }
        aL = aL + eL;
        piL = aL / lengthL;
        return false;
    }
};

// Sums of squared sides with an acute-triangle test: of A = (U_j, L_i, U_j+1) (upper
// advance) and B = (U_j, L_i, L_i+1) (lower advance), the one that is not acute when
// exactly one is, else the one of the smaller sum (ties: B).
template <class T>
struct AcuteStep
{
    const Pair<T>* pair = nullptr;

    void startPair(const Pair<T>&) {}
    void begin(const Pair<T>& p) { pair = &p; }
    static bool acute(T x, T y, T z) { return x < y + z && y < x + z && z < x + y; }
    bool operator()(int i, int j) const
    {
        const Pair<T>& w = *pair;
        const int d = w.d;
        const T s = sdistance(w.u(j), w.l(i), d);
        const T eU = distance(w.u(j + 1), w.u(j), d);
        const T eL = distance(w.l(i + 1), w.l(i), d);
        const T eU2 = eU * eU;
        const T eL2 = eL * eL;
        const T f = sdistance(w.l(i), w.u(j + 1), d);
        const T g = sdistance(w.u(j), w.l(i + 1), d);
        const bool acuteA = acute(s, eU2, f);
        const bool acuteB = acute(s, eL2, g);
        if (acuteA != acuteB) return acuteB;
        return s + eL2 + g > s + eU2 + f;
    }
};

// Every pair in order: open pairs walked from their first vertices; closed pairs
// from their closest pair (L outside), rotated there, and closed by the quad split.
template <class T, class Rule, class Emit>
void tilePairs(const Layout<T>& layout, bool closed, Rule& rule, Emit&& emit)
{
    std::vector<T> lower, upper;
    Search<T> search;
    for (int b = 1; b < layout.numLevels(); ++b) {
        const Pair<T> base = layout.pair(b);
        rule.startPair(base);
        if (base.p == 0 || base.q == 0) continue;
        if (!closed) {
            rule.begin(base);
            walk(base, rule, emit);
            continue;
        }
        int i0, j0;
        closestPair(base, false, i0, j0, search);
        const Pair<T> pair = rotated(base, i0, j0, lower, upper);
        rule.begin(pair);
        walk(pair, rule, emit);
        closeBand(pair, emit);
    }
}

// The least-area table is filled by blocks of W rows, lane s of a block on row u0 + s
// and step t on column v = t - s of that lane: the cells of one step depend only on
// those of the step before (to the left in the own lane, above in the lane before),
// so each step is one operation per quantity over all lanes. Every lane computes the
// operations of the table's cell in the same order, each correctly rounded, so the
// costs and choices are those of the row-by-row table. Lane sets: W plain values
// (any type), or the vector registers of doubles.
template <class T, int N>
struct ArrayLanes
{
    static constexpr int W = N;
    struct R
    {
        T x[N];
    };
    struct M
    {
        bool x[N];
    };
#define SERIVO_LANES_EACH(EXPR)            \
    R r;                                   \
    for (int s = 0; s < N; ++s) r.x[s] = EXPR; \
    return r
    static R load(const T* p) { SERIVO_LANES_EACH(p[s]); }
    static R set1(T v) { SERIVO_LANES_EACH(v); }
    static R add(R a, R b) { SERIVO_LANES_EACH(a.x[s] + b.x[s]); }
    static R sub(R a, R b) { SERIVO_LANES_EACH(a.x[s] - b.x[s]); }
    static R mul(R a, R b) { SERIVO_LANES_EACH(a.x[s] * b.x[s]); }
    static R sqrt(R a) { SERIVO_LANES_EACH(std::sqrt(a.x[s])); }
    static R blend(M m, R a, R b) { SERIVO_LANES_EACH(m.x[s] ? a.x[s] : b.x[s]); }
    static R shiftIn(R a, const T* first) { SERIVO_LANES_EACH(s == 0 ? *first : a.x[s - 1]); }
#undef SERIVO_LANES_EACH
    static M le(R a, R b)
    {
        M m;
        for (int s = 0; s < N; ++s) m.x[s] = a.x[s] <= b.x[s];
        return m;
    }
    static M ramp(int t, int p)
    {
        M m;
        for (int s = 0; s < N; ++s) m.x[s] = t - s >= 1 && t - s <= p;
        return m;
    }
    static unsigned int bits(M m)
    {
        unsigned int b = 0;
        for (int s = 0; s < N; ++s) b |= static_cast<unsigned int>(m.x[s]) << s;
        return b;
    }
    static void storeLast(T* p, R a) { *p = a.x[N - 1]; }
};

#if defined(__x86_64__)
// The generic steps take the wider registers only inlined into functions of their
// instruction sets, so the note on passing them elsewhere does not apply.
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

// Loads, broadcasts and the arithmetic of the intrinsics of prefix P.
#define SERIVO_LANE_ARITHMETIC(P)                                 \
    static R load(const double* p) { return P##_loadu_pd(p); }    \
    static R set1(double v) { return P##_set1_pd(v); }            \
    static R add(R a, R b) { return P##_add_pd(a, b); }           \
    static R sub(R a, R b) { return P##_sub_pd(a, b); }           \
    static R mul(R a, R b) { return P##_mul_pd(a, b); }

// Lanes are masked (blended) by compares that are false for undefined values, as the
// table's c_U <= c_L is.
struct Sse2Lanes
{
    static constexpr int W = 2;
    using R = __m128d;
    using M = __m128d;
    SERIVO_LANE_ARITHMETIC(_mm)
    static R sqrt(R a) { return _mm_sqrt_pd(a); }
    static M le(R a, R b) { return _mm_cmple_pd(a, b); }
    static R blend(M m, R a, R b) { return _mm_or_pd(_mm_and_pd(m, a), _mm_andnot_pd(m, b)); }
    static R shiftIn(R a, const double* first) { return _mm_shuffle_pd(_mm_load_sd(first), a, 0); }
    static M ramp(int t, int p)
    {
        const R lane = _mm_set_pd(1, 0);
        return _mm_and_pd(_mm_cmple_pd(lane, _mm_set1_pd(t - 1)), _mm_cmpge_pd(lane, _mm_set1_pd(t - p)));
    }
    static unsigned int bits(M m) { return static_cast<unsigned int>(_mm_movemask_pd(m)); }
    static void storeLast(double* p, R a) { _mm_storeh_pd(p, a); }
};

// The wide lanes rely on GCC inlining the generic steps into functions of their own
// instruction set; other compilers (the fuzzing builds) take the SSE2 lanes.
#if !defined(__clang__)
#define SERIVO_WIDE_LANES 1
#pragma GCC push_options
#pragma GCC target("avx2")
struct Avx2Lanes
{
    static constexpr int W = 4;
    using R = __m256d;
    using M = __m256d;
    SERIVO_LANE_ARITHMETIC(_mm256)
    static R sqrt(R a) { return _mm256_sqrt_pd(a); }
    static M le(R a, R b) { return _mm256_cmp_pd(a, b, _CMP_LE_OQ); }
    static R blend(M m, R a, R b) { return _mm256_blendv_pd(b, a, m); }
    static R shiftIn(R a, const double* first)
    {
        return _mm256_blend_pd(_mm256_permute4x64_pd(a, 0x90), _mm256_broadcast_sd(first), 1);
    }
    static M ramp(int t, int p)
    {
        const R lane = _mm256_set_pd(3, 2, 1, 0);
        return _mm256_and_pd(_mm256_cmp_pd(lane, _mm256_set1_pd(t - 1), _CMP_LE_OQ),
                             _mm256_cmp_pd(lane, _mm256_set1_pd(t - p), _CMP_GE_OQ));
    }
    static unsigned int bits(M m) { return static_cast<unsigned int>(_mm256_movemask_pd(m)); }
    static void storeLast(double* p, R a) { _mm_storeh_pd(p, _mm256_extractf128_pd(a, 1)); }
};
#pragma GCC pop_options

#pragma GCC push_options
#pragma GCC target("avx512f")
struct Avx512Lanes
{
    static constexpr int W = 8;
    using R = __m512d;
    using M = __mmask8;
    SERIVO_LANE_ARITHMETIC(_mm512)
    // The masked forms, all lanes kept: the plain ones start from undefined registers
    // that the compiler warns about.
    static R sqrt(R a) { return _mm512_maskz_sqrt_pd(0xFF, a); }
    static M le(R a, R b) { return _mm512_cmp_pd_mask(a, b, _CMP_LE_OQ); }
    static R blend(M m, R a, R b) { return _mm512_mask_blend_pd(m, b, a); }
    static R shiftIn(R a, const double* first)
    {
        return _mm512_castsi512_pd(
            _mm512_maskz_alignr_epi64(0xFF, _mm512_castpd_si512(a), _mm512_castpd_si512(_mm512_set1_pd(*first)), 7));
    }
    static M ramp(int t, int p)
    {
        const unsigned int started = t >= 8 ? 0xFFu : (1u << t) - 1;
        const unsigned int finished = t - p <= 0 ? 0u : t - p >= 8 ? 0xFFu : (1u << (t - p)) - 1;
        return static_cast<M>(started & ~finished);
    }
    static unsigned int bits(M m) { return m; }
    static void storeLast(double* p, R a) { _mm_storeh_pd(p, _mm256_extractf128_pd(_mm512_maskz_extractf64x4_pd(0xF, a, 1), 1)); }
};
#pragma GCC pop_options
#endif
#undef SERIVO_LANE_ARITHMETIC
#endif

// The vertices and edges of one rotated pair in three dimensions as the wavefront
// reads them: L' reversed (entry k is position v = top - k, zero where v is not in
// 0 .. p), so that the lanes of a step read ascending entries; per row u the upper
// vertex, E_U(u), and the table's column 0 (cost and squared distance to L'_0).
template <class T>
struct WaveInput
{
    static constexpr int kMaxLanes = 8;
    int p = 0;
    int top = 0;
    const T *lx, *ly, *lz, *edgeL;
    const T *ux, *uy, *uz, *edgeU;
    const T *costColumn, *distColumn;
};

// Four times the area of a triangle of squared sides a, b and contour edge e:
// sqrt(e (2 (a + b) - e) - (a - b)^2), undefined where rounding makes the radicand
// negative.
template <class V>
__attribute__((always_inline)) inline typename V::R quadArea(typename V::R a, typename V::R b, typename V::R e)
{
    const typename V::R w = V::sub(a, b);
    return V::sqrt(V::sub(V::mul(e, V::sub(V::mul(V::set1(2), V::add(a, b)), e)), V::mul(w, w)));
}

// One step of a block: the cells (u0 + s, t - s) of its lanes from the costs c and
// squared distances dist of the step before, kept where a lane has no cell (masked).
template <class V, bool masked, class T>
__attribute__((always_inline)) inline void waveStep(const WaveInput<T>& in, int t, typename V::R ux, typename V::R uy,
                                                    typename V::R uz, typename V::R edgeU, typename V::R& c,
                                                    typename V::R& dist, const T* aboveCost, const T* aboveDist,
                                                    unsigned char* choice)
{
    using R = typename V::R;
    const std::size_t k = static_cast<std::size_t>(in.top - t);
    const R e0 = V::sub(V::load(in.lx + k), ux);
    const R e1 = V::sub(V::load(in.ly + k), uy);
    const R e2 = V::sub(V::load(in.lz + k), uz);
    const R now = V::add(V::add(V::mul(e0, e0), V::mul(e1, e1)), V::mul(e2, e2));
    const R costU = V::add(V::shiftIn(c, aboveCost + t), quadArea<V>(V::shiftIn(dist, aboveDist + t), now, edgeU));
    const R costL = V::add(c, quadArea<V>(dist, now, V::load(in.edgeL + k)));
    const typename V::M up = V::le(costU, costL);
    const R best = V::blend(up, costU, costL);
    if (masked) {
        const typename V::M live = V::ramp(t, in.p);
        c = V::blend(live, best, c);
        dist = V::blend(live, now, dist);
    } else {
        c = best;
        dist = now;
    }
    choice[t] = static_cast<unsigned char>(V::bits(up));
}

// Rows u0 .. u0 + W - 1 below the row whose costs and squared distances are above
// (entries 0 .. p, room to p + 7): the choices of step t in bit s of choice[t], the
// last row's costs and squared distances into below.
template <class V, class T>
__attribute__((always_inline)) inline void waveBlock(const WaveInput<T>& input, int u0, const T* aboveCost,
                                                     const T* aboveDist, T* belowCost, T* belowDist, unsigned char* choice)
{
    // A copy that the stores of the block cannot alias, so that its pointers stay in registers.
    const WaveInput<T> in = input;
    using R = typename V::R;
    constexpr int W = V::W;
    const std::size_t at = static_cast<std::size_t>(u0);
    const R ux = V::load(in.ux + at), uy = V::load(in.uy + at), uz = V::load(in.uz + at);
    const R edgeU = V::load(in.edgeU + at);
    R c = V::load(in.costColumn + at);
    R dist = V::load(in.distColumn + at);
    belowCost[0] = in.costColumn[at + W - 1];
    belowDist[0] = in.distColumn[at + W - 1];
    const int p = in.p;
    const int last = p + W - 1;
    int t = 1;
    for (; t <= last && (t < W || t > p); ++t) {
        waveStep<V, true>(in, t, ux, uy, uz, edgeU, c, dist, aboveCost, aboveDist, choice);
        if (t >= W) {
            V::storeLast(belowCost + (t - W + 1), c);
            V::storeLast(belowDist + (t - W + 1), dist);
        }
    }
    for (; t <= p; ++t) {
        waveStep<V, false>(in, t, ux, uy, uz, edgeU, c, dist, aboveCost, aboveDist, choice);
        V::storeLast(belowCost + (t - W + 1), c);
        V::storeLast(belowDist + (t - W + 1), dist);
    }
    for (; t <= last; ++t) {
        waveStep<V, true>(in, t, ux, uy, uz, edgeU, c, dist, aboveCost, aboveDist, choice);
        V::storeLast(belowCost + (t - W + 1), c);
        V::storeLast(belowDist + (t - W + 1), dist);
    }
}

using BlockFunction = void (*)(const WaveInput<double>&, int, const double*, const double*, double*, double*,
                               unsigned char*);

#if defined(__x86_64__)
void waveBlockSse2(const WaveInput<double>& in, int u0, const double* ac, const double* ad, double* bc, double* bd,
                   unsigned char* choice)
{
    waveBlock<Sse2Lanes>(in, u0, ac, ad, bc, bd, choice);
}

#if defined(SERIVO_WIDE_LANES)
__attribute__((target("avx2"))) void waveBlockAvx2(const WaveInput<double>& in, int u0, const double* ac,
                                                   const double* ad, double* bc, double* bd, unsigned char* choice)
{
    waveBlock<Avx2Lanes>(in, u0, ac, ad, bc, bd, choice);
}

__attribute__((target("avx512f"))) void waveBlockAvx512(const WaveInput<double>& in, int u0, const double* ac,
                                                        const double* ad, double* bc, double* bd, unsigned char* choice)
{
    waveBlock<Avx512Lanes>(in, u0, ac, ad, bc, bd, choice);
}
#endif
#endif

// The block functions of T, widest first, with their widths; rows left over by one
// width go to the next, down to single rows.
template <class T>
struct WaveBlocks
{
    static int get(int (&widths)[4], void (*(&blocks)[4])(const WaveInput<T>&, int, const T*, const T*, T*, T*, unsigned char*))
    {
        widths[0] = 4;
        blocks[0] = [](const WaveInput<T>& in, int u0, const T* ac, const T* ad, T* bc, T* bd, unsigned char* choice) {
            waveBlock<ArrayLanes<T, 4>>(in, u0, ac, ad, bc, bd, choice);
        };
        widths[1] = 1;
        blocks[1] = [](const WaveInput<T>& in, int u0, const T* ac, const T* ad, T* bc, T* bd, unsigned char* choice) {
            waveBlock<ArrayLanes<T, 1>>(in, u0, ac, ad, bc, bd, choice);
        };
        return 2;
    }
};

#if defined(__x86_64__)
template <>
struct WaveBlocks<double>
{
    static int get(int (&widths)[4], BlockFunction (&blocks)[4])
    {
        int n = 0;
#if defined(SERIVO_WIDE_LANES)
        if (__builtin_cpu_supports("avx512f")) {
            widths[n] = 8;
            blocks[n++] = waveBlockAvx512;
        }
        if (__builtin_cpu_supports("avx2")) {
            widths[n] = 4;
            blocks[n++] = waveBlockAvx2;
        }
#endif
        widths[n] = 2;
        blocks[n++] = waveBlockSse2;
        widths[n] = 1;
        blocks[n++] = [](const WaveInput<double>& in, int u0, const double* ac, const double* ad, double* bc, double* bd,
                         unsigned char* choice) { waveBlock<ArrayLanes<double, 1>>(in, u0, ac, ad, bc, bd, choice); };
        return n;
    }
};
#endif

// The least-area table of one rotated pair: cost C[u][v] of the cheapest tiling of
// U'_0..U'_u against L'_0..L'_v and whether its last step is an upper one (ties take
// the upper step, undefined costs the lower one). Row 0 and column 0 first, then in
// three dimensions the rest by wavefront blocks; in any other dimension row by row.
template <class T>
struct LeastArea
{
    static constexpr int kPad = WaveInput<T>::kMaxLanes;

    int p = 0, q = 0;
    // Three dimensions: the choices of row u's block at choice[rowAt[u] + t], bit
    // rowLane[u]; otherwise row by row, (p + 1) per row.
    std::vector<unsigned char> choice;
    std::vector<std::size_t> rowAt;
    std::vector<int> rowLane;
    std::vector<T> lx, ly, lz, edgeLr, ux, uy, uz, edgeU, edgeL, costColumn, distColumn;
    std::vector<T> costs[2], dists[2];

    static T quad(T a, T b, T e) { return std::sqrt(e * (T(2) * (a + b) - e) - (a - b) * (a - b)); }

    bool upper(int u, int v) const
    {
        if (rowLane.empty()) return choice[static_cast<std::size_t>(u) * (static_cast<std::size_t>(p) + 1) + static_cast<std::size_t>(v)];
        const int s = rowLane[static_cast<std::size_t>(u)];
        return (choice[rowAt[static_cast<std::size_t>(u)] + static_cast<std::size_t>(v + s)] >> s) & 1;
    }

    void fill(const Pair<T>& pair)
    {
        p = pair.p;
        q = pair.q;
        const int d = pair.d;
        const std::size_t width = static_cast<std::size_t>(p) + 1;
        const std::size_t rows = static_cast<std::size_t>(q) + 1;
        edgeU.assign(rows + kPad, T(0));
        edgeL.assign(width, T(0));
        for (int u = 1; u <= q; ++u) edgeU[static_cast<std::size_t>(u)] = sdistance(pair.u(u % q), pair.u(u - 1), d);
        for (int v = 1; v <= p; ++v) edgeL[static_cast<std::size_t>(v)] = sdistance(pair.l(v % p), pair.l(v - 1), d);
        for (std::vector<T>* row : {&costs[0], &costs[1], &dists[0], &dists[1]}) row->assign(width + kPad, T(0));
        costColumn.assign(rows + kPad, T(0));
        distColumn.assign(rows + kPad, T(0));
        // Row 0 and column 0; |U'_(u mod q) - L'_(v mod p)|^2 summed as sdistance(U, L).
        T* cost = costs[0].data();
        T* dist = dists[0].data();
        for (int v = 0; v <= p; ++v) dist[v] = sdistance(pair.u(0), pair.l(v % p), d);
        cost[0] = T(0);
        for (int v = 1; v <= p; ++v) cost[v] = cost[v - 1] + quad(dist[v - 1], dist[v], edgeL[static_cast<std::size_t>(v)]);
        distColumn[0] = dist[0];
        for (int u = 1; u <= q; ++u) {
            const std::size_t k = static_cast<std::size_t>(u);
            distColumn[k] = sdistance(pair.u(u % q), pair.l(0), d);
            costColumn[k] = costColumn[k - 1] + quad(distColumn[k - 1], distColumn[k], edgeU[k]);
        }
        if (d == 3)
            fillWave(pair);
        else
            fillRows(pair);
    }

    void fillRows(const Pair<T>& pair)
    {
        const int d = pair.d;
        const std::size_t width = static_cast<std::size_t>(p) + 1;
        rowLane.clear();
        choice.assign((static_cast<std::size_t>(q) + 1) * width, 0);
        for (int u = 1; u <= q; ++u) {
            const T* aboveCost = costs[(u - 1) % 2].data();
            const T* aboveDist = dists[(u - 1) % 2].data();
            T* cost = costs[u % 2].data();
            T* dist = dists[u % 2].data();
            cost[0] = costColumn[static_cast<std::size_t>(u)];
            dist[0] = distColumn[static_cast<std::size_t>(u)];
            unsigned char* up = choice.data() + static_cast<std::size_t>(u) * width;
            for (int v = 1; v <= p; ++v) {
                dist[v] = sdistance(pair.u(u % q), pair.l(v % p), d);
                const T costU = aboveCost[v] + quad(aboveDist[v], dist[v], edgeU[static_cast<std::size_t>(u)]);
                const T costL = cost[v - 1] + quad(dist[v - 1], dist[v], edgeL[static_cast<std::size_t>(v)]);
                up[v] = costU <= costL;
                cost[v] = up[v] ? costU : costL;
            }
        }
    }

    void fillWave(const Pair<T>& pair)
    {
        const int top = p + kPad - 1;
        const std::size_t length = static_cast<std::size_t>(top) + kPad;
        for (std::vector<T>* a : {&lx, &ly, &lz, &edgeLr}) a->assign(length, T(0));
        for (int v = 0; v <= p; ++v) {
            const std::size_t k = static_cast<std::size_t>(top - v);
            const T* x = pair.l(v % p);
            lx[k] = x[0];
            ly[k] = x[1];
            lz[k] = x[2];
            if (v > 0) edgeLr[k] = edgeL[static_cast<std::size_t>(v)];
        }
        const std::size_t rows = static_cast<std::size_t>(q) + 1;
        for (std::vector<T>* a : {&ux, &uy, &uz}) a->assign(rows + kPad, T(0));
        for (int u = 0; u <= q; ++u) {
            const T* x = pair.u(u % q);
            ux[static_cast<std::size_t>(u)] = x[0];
            uy[static_cast<std::size_t>(u)] = x[1];
            uz[static_cast<std::size_t>(u)] = x[2];
        }
        WaveInput<T> in;
        in.p = p;
        in.top = top;
        in.lx = lx.data();
        in.ly = ly.data();
        in.lz = lz.data();
        in.edgeL = edgeLr.data();
        in.ux = ux.data();
        in.uy = uy.data();
        in.uz = uz.data();
        in.edgeU = edgeU.data();
        in.costColumn = costColumn.data();
        in.distColumn = distColumn.data();

        int widths[4];
        void (*blocks[4])(const WaveInput<T>&, int, const T*, const T*, T*, T*, unsigned char*);
        const int kinds = WaveBlocks<T>::get(widths, blocks);
        const std::size_t stride = static_cast<std::size_t>(p) + kPad;
        rowAt.assign(rows, 0);
        rowLane.assign(rows, 0);
        choice.resize(rows * stride);
        int side = 0;
        int u0 = 1;
        std::size_t at = 0;
        for (int kind = 0; kind < kinds; ++kind)
            for (const int w = widths[kind]; q - u0 + 1 >= w; u0 += w, at += stride, side = 1 - side) {
                for (int s = 0; s < w; ++s) {
                    rowAt[static_cast<std::size_t>(u0 + s)] = at;
                    rowLane[static_cast<std::size_t>(u0 + s)] = s;
                }
                blocks[kind](in, u0, costs[side].data(), dists[side].data(), costs[1 - side].data(), dists[1 - side].data(),
                             choice.data() + at);
            }
    }
};

// Appends each triangle to the mesh.
template <class T>
auto addTo(TriMesh<T>& mesh)
{
    return [&mesh](unsigned int a, unsigned int b, unsigned int c) { mesh.addTriangle(a, b, c); };
}

}  // namespace tiling

// A vertex stack of the given level sizes over flat per-vertex entries of dimension
// dim, for printing.
template <class U, class Array>
VertexStack<U> stackOf(const Array& flat, int dim, const std::vector<int>& sizes)
{
    VertexStack<U> out;
    int total = 0;
    for (int s : sizes) total += s;
    if (sizes.empty() || dim <= 0) return out;
    Vertices<U> all(dim, total, 0, 0);
    for (int g = 0; g < total; ++g)
        for (int c = 0; c < dim; ++c)
            all.vertex(g)[c] = flat[static_cast<std::size_t>(g) * static_cast<std::size_t>(dim) + static_cast<std::size_t>(c)];
    int offset = 0;
    for (int s : sizes) {
        Vertices<U> level(all);
        if (s > 0)
            level.removeOutside(offset, offset + s - 1);
        else
            level.setSize(0, false);
        out.append(level);
        offset += s;
    }
    return out;
}

}  // namespace

template <class T>
CurveStackTriangulation<T>::CurveStackTriangulation(const CurveStack<T>& stack, int method) : method_(method)
{
    if (!check(stack)) return;
    // A level without vertices leaves the mesh empty, as a single level does.
    for (int l = 0; l < stack.getHeight(); ++l)
        if (stack[l].getNumVertices() == 0) return;
    initArrays(stack);
    if (stack.isOpen())
        triangulateOpenCurveStack(stack);
    else
        triangulateClosedCurveStack(stack);
    triMesh_.computeNormals();
}

template <class T>
CurveStackTriangulation<T>::~CurveStackTriangulation() = default;

namespace {
constexpr std::size_t kOwnPages = std::size_t(1) << 18;
}

template <class T>
void* CurveStackTriangulation<T>::zeroedMemory(std::size_t bytes)
{
    if (bytes >= kOwnPages) {
        void* p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) throw std::bad_alloc();
        return p;
    }
    void* p = std::calloc(bytes > 0 ? bytes : 1, 1);
    if (!p) throw std::bad_alloc();
    return p;
}

template <class T>
void CurveStackTriangulation<T>::releaseZeroed(void* p, std::size_t bytes)
{
    if (bytes >= kOwnPages)
        ::munmap(p, bytes);
    else
        std::free(p);
}

template <class T>
bool CurveStackTriangulation<T>::check(const CurveStack<T>& stack)
{
    return stack.getHeight() > 1;
}

template <class T>
void CurveStackTriangulation<T>::initArrays(const CurveStack<T>& stack)
{
    const int d = stack.getSpace();
    const int n = stack.getHeight();
    std::vector<int> sizes(static_cast<std::size_t>(n));
    int total = 0;
    for (int l = 0; l < n; ++l) total += sizes[static_cast<std::size_t>(l)] = stack[l].getNumVertices();

    // The stack's coordinates straight into a fresh mesh, in global order.
    TriMesh<T> mesh(d, total, 0, 0);
    int g = 0;
    for (int l = 0; l < n; ++l) {
        const Vertices<T>& level = stack[l];
        for (int k = 0; k < sizes[static_cast<std::size_t>(l)]; ++k, ++g) {
            const Vector<T>& v = level.vertex(k);
            // Every distance between vertices of different sizes would be refused.
            if (v.getSize() != d)
                raise<SizeError>("T Vector<T>::sdistance(const Vector&) const", "The two vectors have different sizes");
            std::copy(v.data(), v.data() + d, mesh.vertex(g).data());
        }
    }

    // E = 2N - s_0 - s_(n-1), less two per pair for open contours.
    long long expected = 2LL * total - sizes.front() - sizes.back();
    if (stack.isOpen()) expected -= 2LL * (n - 1);
    if (expected < 0) expected = 0;
    // The assignment shares the points and copies the (empty) triangle list: room
    // is made on the mesh kept.
    triMesh_ = mesh;
    triMesh_.reserveTriangles(static_cast<std::size_t>(expected));

    // Fresh arrays of zeros.
    triangles_ = ZeroedArray<unsigned int>(3 * static_cast<std::size_t>(expected));
    normals_ = ZeroedArray<T>(static_cast<std::size_t>(total) * static_cast<std::size_t>(d > 0 ? d : 0));
    nFacets_ = ZeroedArray<int>(static_cast<std::size_t>(total));
    levelSizes_ = sizes;
    space_ = d;
    nextTriangle_ = 0;
}

template <class T>
void CurveStackTriangulation<T>::setTriangle(unsigned int t, unsigned int i, unsigned int j, unsigned int k)
{
    unsigned int* corners = triangles_.data() + 3 * static_cast<std::size_t>(t);
    corners[0] = i;
    corners[1] = j;
    corners[2] = k;
    const Triangle<T> triangle(triMesh_, static_cast<int>(i), static_cast<int>(j), static_cast<int>(k));
    const Vector<T> n = triangle.normal(true);
    if (n.getSize() != space_)
        raise<SizeError>("void Vector<T>::operator+=(const Vector&)", "Incompatible vector dimensions");
    for (unsigned int g : {i, j, k}) {
        T* sum = normals_.data() + static_cast<std::size_t>(g) * static_cast<std::size_t>(space_);
        for (int c = 0; c < space_; ++c) sum[c] += n[c];
        nFacets_[g] += 1;
    }
}

template <class T>
void CurveStackTriangulation<T>::triangulateOpenCurveStack(const CurveStack<T>& stack)
{
    triangulateOpenCurveStackMethod1(stack);
}

template <class T>
void CurveStackTriangulation<T>::triangulateOpenCurveStackMethod1(const CurveStack<T>& stack)
{
    tiling::ShortestEdgeStep<T> rule;
    tiling::tilePairs(tiling::Layout<T>(stack, triMesh_), false, rule, tiling::addTo(triMesh_));
}

template <class T>
void CurveStackTriangulation<T>::triangulateOpenCurveStackMethod2(const CurveStack<T>& stack)
{
    tiling::ArcLengthStep<T> rule(false);
    tiling::tilePairs(tiling::Layout<T>(stack, triMesh_), false, rule, [&](unsigned int a, unsigned int c, unsigned int e) {
        triMesh_.addTriangle(a, c, e);
        setTriangle(nextTriangle_++, a, c, e);
    });
}

template <class T>
void CurveStackTriangulation<T>::triangulateClosedCurveStack(const CurveStack<T>& stack)
{
    switch (method_) {
    case 1:
        triangulateClosedCurveStackMethod1(stack);
        break;
    case 2:
        closedCaseGanapathy(stack);
        break;
    case 3:
        triangulateClosedCurveStackMethod3(stack);
        break;
    case 4:
        optimal(stack);
        break;
    default:
        std::cerr << "no such method" << std::endl;
        break;
    }
}

template <class T>
void CurveStackTriangulation<T>::triangulateClosedCurveStackMethod1(const CurveStack<T>& stack)
{
    tiling::ShortestEdgeStep<T> rule;
    tiling::tilePairs(tiling::Layout<T>(stack, triMesh_), true, rule, tiling::addTo(triMesh_));
}

template <class T>
void CurveStackTriangulation<T>::closedCaseGanapathy(const CurveStack<T>& stack)
{
    tiling::ArcLengthStep<T> rule(true);
    tiling::tilePairs(tiling::Layout<T>(stack, triMesh_), true, rule, tiling::addTo(triMesh_));
}

template <class T>
void CurveStackTriangulation<T>::triangulateClosedCurveStackMethod3(const CurveStack<T>& stack)
{
    tiling::AcuteStep<T> rule;
    tiling::tilePairs(tiling::Layout<T>(stack, triMesh_), true, rule, tiling::addTo(triMesh_));
}

template <class T>
void CurveStackTriangulation<T>::optimal(const CurveStack<T>& stack)
{
    const tiling::Layout<T> layout(stack, triMesh_);
    std::vector<T> lower, upper;
    tiling::Search<T> search;
    tiling::LeastArea<T> table;
    for (int b = 1; b < layout.numLevels(); ++b) {
        const tiling::Pair<T> base = layout.pair(b);
        if (base.p == 0 || base.q == 0) continue;
        int i0, j0;
        tiling::closestPair(base, true, i0, j0, search);
        const tiling::Pair<T> pair = tiling::rotated(base, i0, j0, lower, upper);
        table.fill(pair);
        const int p = pair.p;
        const int q = pair.q;

        // Back from the closing edge (U'_0, L'_0), winding against the walk's triangles.
        int u = q;
        int v = p;
        unsigned int currentU = pair.upper(0);
        unsigned int currentL = pair.lower(0);
        while (u > 0 || v > 0) {
            const bool stepUp = v == 0 || (u > 0 && table.upper(u, v));
            if (stepUp) {
                const unsigned int next = pair.upper(u - 1);
                triMesh_.addTriangle(currentU, currentL, next);
                currentU = next;
                --u;
            } else {
                const unsigned int next = pair.lower(v - 1);
                triMesh_.addTriangle(currentU, currentL, next);
                currentL = next;
                --v;
            }
        }
    }
}

template <class T>
Vector<bool> CurveStackTriangulation<T>::convexityMap(const Curve<T>& curve) const
{
    const int n = curve.getNumVertices();
    Vector<bool> result(static_cast<unsigned int>(n));
    for (int k = 0; k < n; ++k) {
        const Vector<T>& va = curve.vertex((k + n - 1) % n);
        const Vector<T>& vb = curve.vertex(k);
        const Vector<T>& vc = curve.vertex((k + 1) % n);
        if (va.getSize() < 2 || vb.getSize() < 2 || vc.getSize() < 2)
            raise<SizeError>("Vector<bool> CurveStackTriangulation<T>::convexityMap(const Curve<T>&) const",
                             "The curve's vertices have fewer than two coordinates");
        const T* a = va.data();
        const T* b = vb.data();
        const T* c = vc.data();
        // The shoelace sum of the closed triangle (a, b, c), from the closing edge c -> a.
        T sum = c[0] * a[1] - c[1] * a[0];
        sum = sum + (a[0] * b[1] - a[1] * b[0]);
        sum = sum + (b[0] * c[1] - b[1] * c[0]);
        result[k] = sum >= 0;
    }
    return result;
}

template <class T>
void CurveStackTriangulation<T>::print(const std::string& title) const
{
    if (!title.empty()) std::cerr << title << std::endl;
    const std::size_t count = triangles_.size() / 3;
    for (std::size_t t = 0; t < count; ++t) {
        const unsigned int* c = triangles_.data() + 3 * t;
        const Triangle<T> triangle(triMesh_, static_cast<int>(c[0]), static_cast<int>(c[1]), static_cast<int>(c[2]));
        triangle.print("", std::cout);
    }
    std::cerr << "Normals:" << std::endl;
    stackOf<T>(normals_, space_, levelSizes_).print("", std::cout);
    std::cerr << "NFacets:" << std::endl;
    stackOf<int>(nFacets_, 1, levelSizes_).print("", std::cout);
}

template class CurveStackTriangulation<float>;
template class CurveStackTriangulation<double>;
template class CurveStackTriangulation<long double>;
