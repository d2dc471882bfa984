// Contour tiling: preparation, the walk shared by the methods, open and closed stacks.
// The walks read the stack's coordinates once, laid end to end in global order, and
// each pair's contours as contiguous rotated copies.
#include "geometry/curvestacktriangulation.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <iostream>
#include <limits>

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
T sdistance(const T* a, const T* b, int d)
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
T distance(const T* a, const T* b, int d)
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
};

// The squared distance between two boxes (a point being a box of no extent), summed
// as sdistance sums, from each coordinate's gap: for points x and y of the boxes the
// difference y - x is at least the gap, rounding is monotone, so no pair of points of
// the boxes has a squared distance below the bound. Empty boxes are infinitely far.
template <int D, class T>
T boxBound(const T* alo, const T* ahi, const T* blo, const T* bhi, int d)
{
    const int n = D > 0 ? D : d;
    T s = T(0);
    for (int c = 0; c < n; ++c) {
        const T e = blo[c] > ahi[c] ? blo[c] - ahi[c] : alo[c] > bhi[c] ? alo[c] - bhi[c] : T(0);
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

// Four times the area of a triangle of squared sides a, b and contour edge c, for n
// triangles: out[k] = sqrt(c[k] (2 (a[k] + b[k]) - c[k]) - (a[k] - b[k])^2), c[k] being
// c[0] throughout when cStep is 0. Undefined where rounding makes the radicand
// negative. The vector forms make the same correctly rounded operations.
template <class T>
void areaRowPlain(const T* a, const T* b, const T* c, std::size_t cStep, T* out, std::size_t n)
{
    for (std::size_t k = 0; k < n; ++k) {
        const T e = c[k * cStep];
        out[k] = (e * (T(2) * (a[k] + b[k]) - e) - (a[k] - b[k]) * (a[k] - b[k]));
    }
    for (std::size_t k = 0; k < n; ++k) out[k] = std::sqrt(out[k]);
}

template <class T>
void areaRow(const T* a, const T* b, const T* c, std::size_t cStep, T* out, std::size_t n)
{
    areaRowPlain(a, b, c, cStep, out, n);
}

#if defined(__x86_64__)
// The body of areaRow in vectors of W doubles, the intrinsics of prefix P; the rest
// of the row in the plain form.
#define SERIVO_AREA_ROW(VEC, W, P, SQRT)                                                                       \
    const VEC two = P##_set1_pd(2.0);                                                                         \
    std::size_t k = 0;                                                                                        \
    for (; k + W <= n; k += W) {                                                                              \
        const VEC x = P##_loadu_pd(a + k);                                                                    \
        const VEC y = P##_loadu_pd(b + k);                                                                    \
        const VEC e = cStep ? P##_loadu_pd(c + k) : P##_set1_pd(c[0]);                                        \
        const VEC w = P##_sub_pd(x, y);                                                                       \
        const VEC r = P##_sub_pd(P##_mul_pd(e, P##_sub_pd(P##_mul_pd(two, P##_add_pd(x, y)), e)), P##_mul_pd(w, w)); \
        P##_storeu_pd(out + k, SQRT);                                                                         \
    }                                                                                                         \
    areaRowPlain(a + k, b + k, c + k * cStep, cStep, out + k, n - k)

__attribute__((target("avx"))) void areaRowAvx(const double* a, const double* b, const double* c, std::size_t cStep,
                                                double* out, std::size_t n)
{
    SERIVO_AREA_ROW(__m256d, 4, _mm256, _mm256_sqrt_pd(r));
}

__attribute__((target("avx512f"))) void areaRowAvx512(const double* a, const double* b, const double* c,
                                                      std::size_t cStep, double* out, std::size_t n)
{
    SERIVO_AREA_ROW(__m512d, 8, _mm512, _mm512_maskz_sqrt_pd(0xFF, r));
}

template <>
void areaRow<double>(const double* a, const double* b, const double* c, std::size_t cStep, double* out, std::size_t n)
{
    static const int width = __builtin_cpu_supports("avx512f") ? 8 : __builtin_cpu_supports("avx") ? 4 : 2;
    if (width == 8) return areaRowAvx512(a, b, c, cStep, out, n);
    if (width == 4) return areaRowAvx(a, b, c, cStep, out, n);
    SERIVO_AREA_ROW(__m128d, 2, _mm, _mm_sqrt_pd(r));
}
#undef SERIVO_AREA_ROW
#endif

// The least-area table of one rotated pair: cost C[u][v] of the cheapest tiling of
// U'_0..U'_u against L'_0..L'_v and whether its last step is an upper one (ties take
// the upper step, undefined costs the lower one). Rows come in blocks: the squared
// distances and area terms of a block's rows first, over flat arrays, then the costs
// of its rows interleaved a column apart, so that their chains of additions overlap.
template <class T>
struct LeastArea
{
    static constexpr int kRows = 4;

    std::vector<unsigned char> upperStep;  // (q + 1) x (p + 1), row u at u (p + 1)
    std::vector<T> edgeU, edgeL;
    // kRows + 1 rows each: slot 0 is the row before the block.
    std::vector<T> dist, cost, areaU, areaL;
    std::vector<T> lx, ly, lz;

    void fill(const Pair<T>& pair)
    {
        const int p = pair.p;
        const int q = pair.q;
        const int d = pair.d;
        const std::size_t width = static_cast<std::size_t>(p) + 1;
        upperStep.resize((static_cast<std::size_t>(q) + 1) * width);
        edgeU.resize(static_cast<std::size_t>(q) + 1);
        edgeL.resize(width);
        for (int u = 1; u <= q; ++u) edgeU[static_cast<std::size_t>(u)] = sdistance(pair.u(u % q), pair.u(u - 1), d);
        for (int v = 1; v <= p; ++v) edgeL[static_cast<std::size_t>(v)] = sdistance(pair.l(v % p), pair.l(v - 1), d);
        const std::size_t slots = static_cast<std::size_t>(kRows) + 1;
        dist.resize(slots * width);
        cost.resize(slots * width);
        areaU.resize(slots * width);
        areaL.resize(slots * width);
        auto row = [&](std::vector<T>& table, int slot) { return table.data() + static_cast<std::size_t>(slot) * width; };
        // |U'_(u mod q) - L'_(v mod p)|^2 for v = 0 .. p.
        // In three dimensions over separate coordinate arrays of L'.
        if (d == 3) {
            lx.resize(width);
            ly.resize(width);
            lz.resize(width);
            for (int v = 0; v < p; ++v) {
                lx[static_cast<std::size_t>(v)] = pair.l(v)[0];
                ly[static_cast<std::size_t>(v)] = pair.l(v)[1];
                lz[static_cast<std::size_t>(v)] = pair.l(v)[2];
            }
        }
        auto distances = [&](T* out, int u) {
            const T* x = pair.u(u % q);
            if (d == 3) {
                const T x0 = x[0], x1 = x[1], x2 = x[2];
                const T* X = lx.data();
                const T* Y = ly.data();
                const T* Z = lz.data();
                for (int v = 0; v < p; ++v) {
                    const T e0 = X[v] - x0;
                    const T e1 = Y[v] - x1;
                    const T e2 = Z[v] - x2;
                    out[v] = e0 * e0 + e1 * e1 + e2 * e2;
                }
            } else {
                for (int v = 0; v < p; ++v) out[v] = sdistance(x, pair.l(v), d);
            }
            out[p] = out[0];
        };

        distances(row(dist, 0), 0);
        T* c0 = row(cost, 0);
        T* a0 = row(areaL, 0);
        const T* d0 = row(dist, 0);
        if (p > 0) areaRow(d0, d0 + 1, edgeL.data() + 1, 1, a0 + 1, static_cast<std::size_t>(p));
        c0[0] = T(0);
        upperStep[0] = 0;
        for (int v = 1; v <= p; ++v) {
            c0[v] = c0[v - 1] + a0[v];
            upperStep[static_cast<std::size_t>(v)] = 0;
        }

        for (int u0 = 1; u0 <= q; u0 += kRows) {
            const int n = std::min(kRows, q - u0 + 1);
            for (int r = 1; r <= n; ++r) {
                const int u = u0 + r - 1;
                T* x = row(dist, r);
                distances(x, u);
                areaRow(row(dist, r - 1), x, edgeU.data() + u, 0, row(areaU, r), width);
                if (p > 0) areaRow(x, x + 1, edgeL.data() + 1, 1, row(areaL, r) + 1, static_cast<std::size_t>(p));
                T* c = row(cost, r);
                c[0] = row(cost, r - 1)[0] + row(areaU, r)[0];
                upperStep[static_cast<std::size_t>(u) * width] = 1;
            }
            // Cell (r, v) at step t = v + r - 1: its neighbours above and to the left
            // are from step t - 1. The rows' pointers are local, so that the choice
            // stores (bytes, which may alias anything) do not make them reloaded.
            T* C[kRows + 1];
            const T* AU[kRows + 1];
            const T* AL[kRows + 1];
            unsigned char* D[kRows + 1];
            for (int r = 0; r <= kRows; ++r) {
                C[r] = row(cost, r);
                AU[r] = row(areaU, r);
                AL[r] = row(areaL, r);
                D[r] = upperStep.data() + static_cast<std::size_t>(u0 + r - 1) * width;
            }
            auto cell = [&](int r, int v) {
                const T costU = C[r - 1][v] + AU[r][v];
                const T costL = C[r][v - 1] + AL[r][v];
                const bool up = costU <= costL;
                C[r][v] = up ? costU : costL;
                D[r][v] = up;
            };
            int t = 1;
            for (; t <= p + n - 1 && !(n == kRows && t >= kRows); ++t)
                for (int r = 1; r <= n; ++r) {
                    const int v = t - r + 1;
                    if (v >= 1 && v <= p) cell(r, v);
                }
            if (n == kRows && t <= p) {
                T* const C0 = C[0];
                T* const C1 = C[1];
                T* const C2 = C[2];
                T* const C3 = C[3];
                T* const C4 = C[4];
                const T *const U1 = AU[1], *const U2 = AU[2], *const U3 = AU[3], *const U4 = AU[4];
                const T *const L1 = AL[1], *const L2 = AL[2], *const L3 = AL[3], *const L4 = AL[4];
                unsigned char *const D1 = D[1], *const D2 = D[2], *const D3 = D[3], *const D4 = D[4];
                // The costs to the left, carried along each row.
                T left1 = C1[t - 1], left2 = C2[t - 2], left3 = C3[t - 3], left4 = C4[t - 4];
                for (; t <= p; ++t) {
                    // Row 1 at t, row 2 at t - 1, row 3 at t - 2, row 4 at t - 3; each
                    // reads the row above at the column it finished one step before.
                    const T above2 = left1, above3 = left2, above4 = left3;
                    const T u1 = C0[t] + U1[t], l1 = left1 + L1[t];
                    const T u2 = above2 + U2[t - 1], l2 = left2 + L2[t - 1];
                    const T u3 = above3 + U3[t - 2], l3 = left3 + L3[t - 2];
                    const T u4 = above4 + U4[t - 3], l4 = left4 + L4[t - 3];
                    const bool b1 = u1 <= l1, b2 = u2 <= l2, b3 = u3 <= l3, b4 = u4 <= l4;
                    left1 = b1 ? u1 : l1;
                    left2 = b2 ? u2 : l2;
                    left3 = b3 ? u3 : l3;
                    left4 = b4 ? u4 : l4;
                    C1[t] = left1;
                    C2[t - 1] = left2;
                    C3[t - 2] = left3;
                    C4[t - 3] = left4;
                    D1[t] = b1;
                    D2[t - 1] = b2;
                    D3[t - 2] = b3;
                    D4[t - 3] = b4;
                }
            }
            for (; t <= p + n - 1; ++t)
                for (int r = 1; r <= n; ++r) {
                    const int v = t - r + 1;
                    if (v >= 1 && v <= p) cell(r, v);
                }
            std::copy(row(dist, n), row(dist, n) + width, row(dist, 0));
            std::copy(row(cost, n), row(cost, n) + width, row(cost, 0));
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
        const std::size_t width = static_cast<std::size_t>(p) + 1;

        // Back from the closing edge (U'_0, L'_0), winding against the walk's triangles.
        int u = q;
        int v = p;
        unsigned int currentU = pair.upper(0);
        unsigned int currentL = pair.lower(0);
        while (u > 0 || v > 0) {
            const bool stepUp = v == 0 || (u > 0 && table.upperStep[static_cast<std::size_t>(u) * width + static_cast<std::size_t>(v)]);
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
