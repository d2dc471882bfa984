/*
 * Builds a balanced k-d tree over the vertices of a shape and answers nearest-vertex queries from
 * it. setShape records the shape; build walks its vertices, splits them at medians and writes them
 * through Sink into parallel arrays that hold a server index, a split axis and coordinates per
 * heap position. An axis equal to the dimension marks a leaf. The searches go down the near side
 * first and enter the far side only where a closer vertex may lie. They compare the copied
 * coordinates, so build must follow setShape and run again after vertices move.
 */
#include "geometry/kdtree.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <numeric>
#include <type_traits>

#include "foundation/exception.h"
#include "geometry/constvertexiterator.h"
#include "geometry/shape.h"
#include "geometry/vertexstack.h"

namespace {

// Extent max - min in T; int as the exact unsigned difference.
template <class T>
auto extent(T lo, T hi)
{
    // With lo -2000000000 and hi 2000000000 the extent is 4000000000, which overflows int but fits
    // unsigned int.
    if constexpr (std::is_same_v<T, int>)
        return static_cast<unsigned int>(hi) - static_cast<unsigned int>(lo);
    else
        return hi - lo;
}

// Where the build writes the tree.
template <class T>
struct Sink
{
    int* nodes;
    int* axes;
    // Holds space values per node: in three dimensions node 3 starts at entry 9.
    T* coords;
    int space;

    // D is the dimension when known at compile time, 0 otherwise.
    template <int D = 0>
    void store(int node, int index, int axis, const T* point) const
    {
        nodes[node] = index;
        axes[node] = axis;
        T* c = coords + static_cast<std::ptrdiff_t>(node) * space;
        if constexpr (D > 0) {
            for (int j = 0; j < D; ++j) c[j] = point[j];
        } else {
            std::copy(point, point + space, c);
        }
    }
};

// A vertex during the build: its coordinates (D of them) and its server index.
template <class T, int D>
struct Row
{
    // Kept beside the index, so that the selection compares keys without a lookup and moves whole
    // rows.
    T c[D];
    int index;
};

// The first axis of largest extent over the rows first to last.
template <class T, int D>
int maxExtensionAxis(const Row<T, D>* rows, int first, int last)
{
    T lo[D], hi[D];
    for (int j = 0; j < D; ++j) lo[j] = hi[j] = rows[first].c[j];
    for (int r = first + 1; r <= last; ++r)
        for (int j = 0; j < D; ++j) {
            const T x = rows[r].c[j];
            if (x > hi[j])
                hi[j] = x;
            else if (x < lo[j])
                lo[j] = x;
        }
    int axis = 0;
    auto widest = extent(lo[0], hi[0]);
    for (int j = 1; j < D; ++j)
        if (extent(lo[j], hi[j]) > widest) {
            widest = extent(lo[j], hi[j]);
            axis = j;
        }
    return axis;
}

// Splits rows first to last (two or more) into the subtree at node: the median on the
// split axis (the upper one of an even count) is the node, the rows below it the lower
// subtree and those above the upper one; the order among equal keys is free.
template <class T, int D>
void rbuild(const Sink<T>& sink, int node, int first, int last, Row<T, D>* rows)
{
    // Recurses into the lower part and loops on the upper one, so the recursion is no deeper than
    // the halvings of the count.
    for (;;) {
        const int c = last - first + 1;
        const int a = maxExtensionAxis(rows, first, last);
        // For five rows, 0 to 4, mid is 2: rows 0 and 1 go to position 1, rows 3 and 4 to position
        // 2. In each pair the upper row becomes the node and the other its leaf, at positions 3
        // and 5.
        const int mid = first + c / 2;
        std::nth_element(rows + first, rows + mid, rows + last + 1,
                         [a](const Row<T, D>& x, const Row<T, D>& y) { return x.c[a] < y.c[a]; });
        sink.template store<D>(node, rows[mid].index, a, rows[mid].c);
        // Taking the upper median leaves one row below and none above when there are two, so a
        // node with an upper child also has a lower one. The searches rely on this when they look
        // at the lower child first.
        const int lower = mid - first;
        if (lower >= 2)
            rbuild(sink, 2 * node + 1, first, mid - 1, rows);
        else if (lower == 1)
            sink.template store<D>(2 * node + 1, rows[first].index, sink.space, rows[first].c);
        const int upper = last - mid;
        if (upper == 0) return;
        if (upper == 1) {
            sink.template store<D>(2 * node + 2, rows[last].index, sink.space, rows[last].c);
            return;
        }
        node = 2 * node + 2;
        first = mid + 1;
    }
}

// Builds with the dimension fixed at compile time, which gives the rows a fixed size and the
// coordinate loops a constant length. n must be the number of vertices that the walk yields, since
// rows are written without a bounds check.
template <class T, int D>
void buildRows(const Sink<T>& sink, const Shape<T>& shape, int n)
{
    // Filled by the walk: no initialisation.
    const std::unique_ptr<Row<T, D>[]> rows(new Row<T, D>[static_cast<std::size_t>(n)]);
    std::size_t i = 0;
    for (ConstVertexIterator<T> it(shape); it.current(); it++, ++i) {
        const T* v = it.current()->data();
        Row<T, D>& r = rows[i];
        for (int j = 0; j < D; ++j) r.c[j] = v[j];
        r.index = it.currentServerIndex();
    }
    // rbuild needs two rows or more, so a single vertex is stored here, with axis 0 and not the
    // leaf mark. A search then finds its lower child empty and tests just the root.
    if (n == 1)
        sink.template store<D>(0, rows[0].index, 0, rows[0].c);
    else
        rbuild(sink, 0, 0, n - 1, rows.get());
}

// Any other dimension: an index permutation over the coordinates of the rows.
template <class T>
struct Rows
{
    std::vector<T> coords;
    std::vector<int> indexes;
    int d;
};

// Makes the same choice as the version for fixed dimensions, but reads the rows through perm, one
// axis at a time with a stride of d.
template <class T>
int maxExtensionAxis(const Rows<T>& rows, const int* perm, int first, int last)
{
    const std::size_t d = static_cast<std::size_t>(rows.d);
    int axis = 0;
    decltype(extent(T(), T())) widest = 0;
    for (std::size_t j = 0; j < d; ++j) {
        const T* base = rows.coords.data() + j;
        T lo = base[static_cast<std::size_t>(perm[first]) * d];
        T hi = lo;
        for (int r = first + 1; r <= last; ++r) {
            const T x = base[static_cast<std::size_t>(perm[r]) * d];
            if (x > hi)
                hi = x;
            else if (x < lo)
                lo = x;
        }
        const auto e = extent(lo, hi);
        if (j == 0 || e > widest) {
            widest = e;
            axis = static_cast<int>(j);
        }
    }
    return axis;
}

// Splits like the version for fixed dimensions, but moves row numbers in perm while the
// coordinates stay where they are. It also accepts a single row, which becomes a lone root with
// axis 0.
template <class T>
void rbuild(const Sink<T>& sink, int node, int first, int last, const Rows<T>& rows, int* perm)
{
    const std::size_t d = static_cast<std::size_t>(rows.d);
    auto put = [&](int position, int row, int axis) {
        sink.store(position, rows.indexes[static_cast<std::size_t>(row)], axis,
                   rows.coords.data() + static_cast<std::size_t>(row) * d);
    };
    for (;;) {
        const int c = last - first + 1;
        const int a = c == 1 ? 0 : maxExtensionAxis(rows, perm, first, last);
        const int mid = first + c / 2;
        // key[x * d] is coordinate a of row x, so the comparison needs just the row numbers.
        const T* key = rows.coords.data() + a;
        std::nth_element(perm + first, perm + mid, perm + last + 1, [key, d](int x, int y) {
            return key[static_cast<std::size_t>(x) * d] < key[static_cast<std::size_t>(y) * d];
        });
        put(node, perm[mid], a);
        const int lower = mid - first;
        if (lower >= 2)
            rbuild(sink, 2 * node + 1, first, mid - 1, rows, perm);
        else if (lower == 1)
            put(2 * node + 1, perm[first], rows.d);
        const int upper = last - mid;
        if (upper == 0) return;
        if (upper == 1) {
            put(2 * node + 2, perm[last], rows.d);
            return;
        }
        node = 2 * node + 2;
        first = mid + 1;
    }
}

template <class T>
void buildPermutation(const Sink<T>& sink, const Shape<T>& shape, int n, int d)
{
    Rows<T> rows;
    rows.d = d;
    rows.coords.resize(static_cast<std::size_t>(n) * static_cast<std::size_t>(d));
    rows.indexes.resize(static_cast<std::size_t>(n));
    std::size_t i = 0;
    for (ConstVertexIterator<T> it(shape); it.current(); it++, ++i) {
        const T* v = it.current()->data();
        std::copy(v, v + d, rows.coords.begin() + static_cast<std::ptrdiff_t>(i * static_cast<std::size_t>(d)));
        rows.indexes[i] = it.currentServerIndex();
    }
    std::vector<int> perm(static_cast<std::size_t>(n));
    std::iota(perm.begin(), perm.end(), 0);
    rbuild(sink, 0, 0, n - 1, rows, perm.data());
}

// Axis offsets of a search, on the stack for the usual dimensions.
template <class T>
struct Offsets
{
    // heap is declared before data and is therefore built before its address is taken. Up to 8
    // dimensions data points into the object itself, so a copy would still refer to the original's
    // array.
    explicit Offsets(int d) : heap(d > 8 ? static_cast<std::size_t>(d) : 0u, T(0)), data(d > 8 ? heap.data() : local)
    {
        for (int i = 0; i < 8; ++i) local[i] = T(0);
    }
    T local[8];
    std::vector<T> heap;
    T* data;
};

} // namespace

template <class T>
KDTree<T>::KDTree() : shape_(nullptr), space_(0), coordsSize_(0)
{
}

template <class T>
KDTree<T>::~KDTree() = default;

template <class T>
VertexServer<T>* KDTree<T>::serverOf(Shape<T>& s, const char* where)
{
    if (s.getNumVertices() == 0) raise<UsageError>(where, "The shape is empty");
    auto* stack = s.isComposite() ? dynamic_cast<VertexStack<T>*>(&s) : nullptr;
    if (!stack) return s.getServer();
    // The levels that hold vertices must share one server, whatever the stack's own is.
    VertexServer<T>* server = nullptr;
    for (int i = 0; i < stack->getHeight(); ++i) {
        Vertices<T>& level = (*stack)[i];
        // An empty level contributes no vertices to the tree, so its server does not matter.
        if (level.getNumVertices() == 0) continue;
        if (!server)
            server = level.getServer();
        else if (level.getServer() != server)
            raise<UsageError>(where, "The shape is indexed on several servers");
    }
    return server;
}

template <class T>
void KDTree<T>::setShape(Shape<T>& s)
{
    serverOf(s, "void KDTree<T>::setShape(Shape<T>&)");
    shape_ = &s;
}

template <class T>
void KDTree<T>::build()
{
    static const char* where = "void KDTree<T>::build()";
    if (!shape_) raise<UsageError>(where, "The tree has no shape");
    // Checked again, because the shape may have changed since setShape. This and the size test
    // come before the first change, so a build they refuse leaves the previous tree in place.
    VertexServer<T>* server = serverOf(*shape_, where);
    const int n = shape_->getSize();
    // Positions for a tree of depth floor(log2 n) + 1: 2^(1 + floor(log2(n + 1))) - 1.
    if (n >= (1 << 30)) raise<UsageError>(where, "The shape has too many vertices for a tree");
    // bit_width(n + 1) - 1 is floor(log2(n + 1)): for n = 5 it is 2 and m is 7, for n = 7 it is 3
    // and m is 15. With n below 2^30, m is at most 2^31 - 1 and fits an int.
    const int m = static_cast<int>((2u << (std::bit_width(static_cast<unsigned int>(n) + 1u) - 1)) - 1u);

    vertices_.setServer(*server);
    vertices_.setSize(n, false);
    space_ = server->getSpace();
    const int d = space_;
    nodes_.setSize(m);
    nodes_.fill(-1);
    axes_.setSize(m);
    axes_.fill(d);
    const std::size_t size = static_cast<std::size_t>(m) * static_cast<std::size_t>(d);
    if (size != coordsSize_) {
        // Every position that holds a vertex is written below; the others are never read.
        coords_.reset(new T[size]);
        coordsSize_ = size;
    }
    {
        int i = 0;
        for (ConstVertexIterator<T> it(*shape_); it.current(); it++, ++i) vertices_.setIndex(i, it.currentServerIndex());
    }

    const Sink<T> sink{nodes_.data(), axes_.data(), coords_.get(), d};
    switch (d) {
    case 1: buildRows<T, 1>(sink, *shape_, n); break;
    case 2: buildRows<T, 2>(sink, *shape_, n); break;
    case 3: buildRows<T, 3>(sink, *shape_, n); break;
    default: buildPermutation(sink, *shape_, n, d); break;
    }
}

template <class T>
T KDTree<T>::squaredDistance(int node, const Vector<T>& p) const
{
    // As Vector<T>::sdistance: the same differences and sum order.
    const T* v = point(node);
    T s = T(0);
    for (int i = 0; i < space_; ++i) {
        const T e = vorla::sub(p[i], v[i]);
        s = vorla::add(s, vorla::mul(e, e));
    }
    return s;
}

template <class T>
void KDTree<T>::checkQuery(const Vector<T>& p, const char* where) const
{
    if (nodes_.getSize() == 0 || nodes_[0] < 0) raise<UsageError>(where, "The tree is empty");
    if (p.getSize() != space_)
        raise<SizeError>("T Vector<T>::sdistance(const Vector&) const", "The two vectors have different sizes");
}

template <class T>
template <int D>
void KDTree<T>::descendNearest(int& best, T& bestDist, int node, const T* p, T* off, T bound) const
{
    const int d = D > 0 ? D : space_;
    const int a = axes_[node];
    const int lower = 2 * node + 1;
    const T* v = point(node);
    // A node's own vertex is tested after its subtrees; leaves are tested in place.
    auto test = [&](int n, const T* w) {
        T dd = T(0);
        for (int i = 0; i < d; ++i) {
            const T e = vorla::sub(p[i], w[i]);
            dd = vorla::add(dd, vorla::mul(e, e));
        }
        // Strictly less, so among equal distances the vertex found first stays. best takes the
        // position, not the server index.
        if (dd < bestDist) {
            best = n;
            bestDist = dd;
        }
    };
    auto visit = [&](int n, T b) {
        if (axes_[n] >= d)
            test(n, point(n));
        else
            descendNearest<D>(best, bestDist, n, p, off, b);
    };
    // A leaf has axis d and must not look for children: two vertices give an array of 3 positions,
    // and the leaf at 1 would have its children at 3 and 4, past the end.
    if (a < d && nodes_[lower] >= 0) {
        const int upper = lower + 1;
        const T diff = vorla::sub(p[a], v[a]);
        const T diff2 = vorla::mul(diff, diff);
        // A point on the splitting plane takes the upper side first. Equal keys may lie on both
        // sides, so the far side is still searched then, unless the best distance is already 0.
        const int nearSide = diff < T(0) ? lower : upper;
        const int farSide = diff < T(0) ? upper : lower;
        if (nodes_[nearSide] >= 0) visit(nearSide, bound);
        // Read after the near side may have lowered bestDist. A vertex beyond the split is at
        // least diff2 away, so the far side is worth a visit only when diff2 is smaller.
        if (diff2 < bestDist && nodes_[farSide] >= 0) {
            if constexpr (std::is_same_v<T, int>) {
                visit(farSide, bound);
            } else {
                const T saved = off[a];
                // The new offset replaces the one this axis had before. With 9 stored for x and a
                // split on y giving 16, the bound is 25: at a best distance of 20 the subtree is
                // skipped, although 16 alone would let it in.
                off[a] = diff2;
                T farBound = T(0);
                for (int i = 0; i < d; ++i) farBound += off[i];
                if (farBound < bestDist) visit(farSide, farBound);
                // The callers share this array, so the offset is put back before the level
                // returns.
                off[a] = saved;
            }
        }
    }
    test(node, v);
}

// The same descent as descendNearest, with the k-th best distance, dist[k - 1], as the limit. The
// first k entries of dist must come in ascending order and are kept so. Until k vertices have
// entered, the limit is still one of the caller's start values.
template <class T>
template <int D>
void KDTree<T>::descendKNearest(int* idx, T* dist, int node, const T* p, int k, T* off, T bound) const
{
    const int d = D > 0 ? D : space_;
    const int a = axes_[node];
    const int lower = 2 * node + 1;
    const T* v = point(node);
    auto test = [&](int n, const T* w) {
        T dd = T(0);
        for (int i = 0; i < d; ++i) {
            const T e = vorla::sub(p[i], w[i]);
            dd = vorla::add(dd, vorla::mul(e, e));
        }
        if (dd < dist[k - 1]) {
            // After the last entry not farther than dd; the farther ones move up a slot.
            int i = k - 1;
            // With distances 1, 4, 9 and dd 4 the loop stops at once in the last slot: the list
            // becomes 1, 4, 4 and the 9 drops out.
            for (; i > 0 && dist[i - 1] > dd; --i) {
                dist[i] = dist[i - 1];
                idx[i] = idx[i - 1];
            }
            dist[i] = dd;
            idx[i] = nodes_[n];
        }
    };
    auto visit = [&](int n, T b) {
        if (axes_[n] >= d)
            test(n, point(n));
        else
            descendKNearest<D>(idx, dist, n, p, k, off, b);
    };
    if (a < d && nodes_[lower] >= 0) {
        const int upper = lower + 1;
        const T diff = vorla::sub(p[a], v[a]);
        const T diff2 = vorla::mul(diff, diff);
        const int nearSide = diff < T(0) ? lower : upper;
        const int farSide = diff < T(0) ? upper : lower;
        if (nodes_[nearSide] >= 0) visit(nearSide, bound);
        if (diff2 < dist[k - 1] && nodes_[farSide] >= 0) {
            if constexpr (std::is_same_v<T, int>) {
                visit(farSide, bound);
            } else {
                const T saved = off[a];
                off[a] = diff2;
                T farBound = T(0);
                for (int i = 0; i < d; ++i) farBound += off[i];
                if (farBound < dist[k - 1]) visit(farSide, farBound);
                off[a] = saved;
            }
        }
    }
    test(node, v);
}

template <class T>
bool KDTree<T>::holds(int node, const Vector<T>& p) const
{
    if (p.getSize() != space_)
        raise<SizeError>("T Vector<T>::sdistance(const Vector&) const", "The two vectors have different sizes");
    return node >= 0 && node < nodes_.getSize() && nodes_[node] >= 0;
}

// best and bestDist come in as the result so far and stay unless a nearer vertex turns up. Zero
// offsets and a zero bound treat p as inside the cell of the starting subtree, which cannot
// overestimate a distance, so the search may start at any node.
template <class T>
void KDTree<T>::nearestNeighbour(int& best, T& bestDist, int node, const Vector<T>& p) const
{
    if (!holds(node, p)) return;
    Offsets<T> off(space_);
    switch (space_) {
    case 2: descendNearest<2>(best, bestDist, node, p.data(), off.data, T(0)); break;
    case 3: descendNearest<3>(best, bestDist, node, p.data(), off.data, T(0)); break;
    default: descendNearest<0>(best, bestDist, node, p.data(), off.data, T(0)); break;
    }
}

template <class T>
void KDTree<T>::kNearestNeighbours(Vector<int>& idx, Vector<T>& dist, int node, const Vector<T>& p, int k) const
{
    // The descent writes through raw pointers, so the slots are checked here. Entries past the
    // first k are not touched.
    if (k < 1 || idx.getSize() < k || dist.getSize() < k)
        raise<UsageError>("void KDTree<T>::kNearestNeighbours(Vector<int>&, Vector<T>&, int, const Vector<T>&, int) const",
                          "The result lists have fewer than k slots");
    if (!holds(node, p)) return;
    Offsets<T> off(space_);
    switch (space_) {
    case 2: descendKNearest<2>(idx.data(), dist.data(), node, p.data(), k, off.data, T(0)); break;
    case 3: descendKNearest<3>(idx.data(), dist.data(), node, p.data(), k, off.data, T(0)); break;
    default: descendKNearest<0>(idx.data(), dist.data(), node, p.data(), k, off.data, T(0)); break;
    }
}

template <class T>
const Vector<T>& KDTree<T>::nearestVertex(const Vector<T>& p) const
{
    checkQuery(p, "const Vector<T>& KDTree<T>::nearestVertex(const Vector<T>&) const");
    int best = 0;
    // Starting with the root's own distance makes best a valid position even when no other vertex
    // is nearer.
    T bestDist = squaredDistance(0, p);
    nearestNeighbour(best, bestDist, 0, p);
    // nodes_ turns the position into a server index. The reference leads into the server, not to
    // the copies that the search compared.
    return (*vertices_.getServer())[nodes_[best]];
}

template <class T>
void KDTree<T>::nearestVertices(Vertices<T>& out, const Vector<T>& p, int k) const
{
    static const char* where = "void KDTree<T>::nearestVertices(Vertices<T>&, const Vector<T>&, int) const";
    checkQuery(p, where);
    // A k above the vertex count would leave slots that no vertex could fill.
    if (k < 1 || k > vertices_.getNumVertices()) raise<UsageError>(where, "The number of neighbours is out of range");
    Vector<int> idx(static_cast<unsigned int>(k));
    idx.fill(-1);
    Vector<T> dist(static_cast<unsigned int>(k));
    // An open slot holds the largest value, so a vertex at any smaller distance can take it.
    dist.fill(std::numeric_limits<T>::max());
    kNearestNeighbours(idx, dist, 0, p, k);
    out.setSize(k, true);
    // This method is const and sees a const server, while out needs a mutable one.
    out.setServer(*const_cast<VertexServer<T>*>(vertices_.getServer()));
    for (int i = 0; i < k; ++i) out.setIndex(i, idx[i]);
}

// The template bodies are in this file, so the types that the header declares extern are
// instantiated here.
GEOMETRY_INSTANTIATE(KDTree)
