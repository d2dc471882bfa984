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
    if constexpr (std::is_same_v<T, int>)
        return static_cast<unsigned int>(hi) - static_cast<unsigned int>(lo);
    else
        return hi - lo;
}

} // namespace

template <class T>
KDTree<T>::KDTree() : shape_(nullptr), space_(0)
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
void KDTree<T>::store(int node, int row, int axis, const std::vector<int>& perm)
{
    const int index = vertices_.getIndex(perm[static_cast<std::size_t>(row)]);
    nodes_[node] = index;
    axes_[node] = axis;
    points_[static_cast<std::size_t>(node)] = (*vertices_.getServer())[index].data();
}

template <class T>
int KDTree<T>::maxExtensionAxis(int first, int last, const std::vector<int>& perm, const std::vector<T>& coords) const
{
    const int d = space_;
    int axis = 0;
    decltype(extent(T(), T())) widest = 0;
    for (int j = 0; j < d; ++j) {
        const T* base = coords.data() + j;
        T lo = base[static_cast<std::size_t>(perm[static_cast<std::size_t>(first)]) * d];
        T hi = lo;
        for (int r = first + 1; r <= last; ++r) {
            const T x = base[static_cast<std::size_t>(perm[static_cast<std::size_t>(r)]) * d];
            if (x > hi)
                hi = x;
            else if (x < lo)
                lo = x;
        }
        const auto e = extent(lo, hi);
        if (j == 0 || e > widest) {
            widest = e;
            axis = j;
        }
    }
    return axis;
}

template <class T>
void KDTree<T>::rbuild(int node, int first, int last, std::vector<int>& perm, const std::vector<T>& coords)
{
    const std::size_t d = static_cast<std::size_t>(space_);
    for (;;) {
        const int c = last - first + 1;
        const int a = maxExtensionAxis(first, last, perm, coords);
        const int mid = first + c / 2;
        const T* key = coords.data() + a;
        // The median on the split axis; the order among equal keys is free.
        std::nth_element(perm.begin() + first, perm.begin() + mid, perm.begin() + last + 1,
                         [key, d](int x, int y) { return key[static_cast<std::size_t>(x) * d] < key[static_cast<std::size_t>(y) * d]; });
        store(node, mid, a, perm);
        const int lower = mid - first;
        if (lower >= 2)
            rbuild(2 * node + 1, first, mid - 1, perm, coords);
        else if (lower == 1)
            store(2 * node + 1, first, space_, perm);
        const int upper = last - mid;
        if (upper == 0) return;
        if (upper == 1) {
            store(2 * node + 2, last, space_, perm);
            return;
        }
        node = 2 * node + 2;
        first = mid + 1;
    }
}

template <class T>
void KDTree<T>::build()
{
    static const char* where = "void KDTree<T>::build()";
    if (!shape_) raise<UsageError>(where, "The tree has no shape");
    VertexServer<T>* server = serverOf(*shape_, where);
    const int n = shape_->getSize();
    // Positions for a tree of depth floor(log2 n) + 1: 2^(1 + floor(log2(n + 1))) - 1.
    if (n >= (1 << 30)) raise<UsageError>(where, "The shape has too many vertices for a tree");
    const int m = static_cast<int>((2u << (std::bit_width(static_cast<unsigned int>(n) + 1u) - 1)) - 1u);

    vertices_.setServer(*server);
    vertices_.setSize(n, false);
    space_ = server->getSpace();
    const int d = space_;
    std::vector<T> coords(static_cast<std::size_t>(n) * static_cast<std::size_t>(d));
    {
        int i = 0;
        for (ConstVertexIterator<T> it(*shape_); it.current(); it++, ++i) {
            vertices_.setIndex(i, it.currentServerIndex());
            const T* v = it.current()->data();
            std::copy(v, v + d, coords.begin() + static_cast<std::ptrdiff_t>(i) * d);
        }
    }
    nodes_.setSize(m);
    nodes_.fill(-1);
    axes_.setSize(m);
    axes_.fill(d);
    points_.assign(static_cast<std::size_t>(m), nullptr);

    std::vector<int> perm(static_cast<std::size_t>(n));
    std::iota(perm.begin(), perm.end(), 0);
    rbuild(0, 0, n - 1, perm, coords);
}

template <class T>
T KDTree<T>::squaredDistance(int node, const Vector<T>& p) const
{
    // As Vector<T>::sdistance: the same differences and sum order.
    const T* v = points_[static_cast<std::size_t>(node)];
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
void KDTree<T>::nearestNeighbour(int& best, T& bestDist, int node, const Vector<T>& p) const
{
    const int a = axes_[node];
    const int lower = 2 * node + 1;
    if (a < space_ && nodes_[lower] >= 0) {
        const int upper = lower + 1;
        const T diff = vorla::sub(p[a], points_[static_cast<std::size_t>(node)][a]);
        const T diff2 = vorla::mul(diff, diff);
        if (diff < T(0)) {
            nearestNeighbour(best, bestDist, lower, p);
            if (diff2 < bestDist && nodes_[upper] >= 0) nearestNeighbour(best, bestDist, upper, p);
        } else {
            if (nodes_[upper] >= 0) nearestNeighbour(best, bestDist, upper, p);
            if (diff2 < bestDist) nearestNeighbour(best, bestDist, lower, p);
        }
    }
    const T dd = squaredDistance(node, p);
    if (dd < bestDist) {
        best = node;
        bestDist = dd;
    }
}

template <class T>
void KDTree<T>::kNearestNeighbours(Vector<int>& idx, Vector<T>& dist, int node, const Vector<T>& p, int k) const
{
    const int a = axes_[node];
    const int lower = 2 * node + 1;
    if (a < space_ && nodes_[lower] >= 0) {
        const int upper = lower + 1;
        const T diff = vorla::sub(p[a], points_[static_cast<std::size_t>(node)][a]);
        const T diff2 = vorla::mul(diff, diff);
        if (diff < T(0)) {
            kNearestNeighbours(idx, dist, lower, p, k);
            if (diff2 < dist[k - 1] && nodes_[upper] >= 0) kNearestNeighbours(idx, dist, upper, p, k);
        } else {
            if (nodes_[upper] >= 0) kNearestNeighbours(idx, dist, upper, p, k);
            if (diff2 < dist[k - 1]) kNearestNeighbours(idx, dist, lower, p, k);
        }
    }
    const T dd = squaredDistance(node, p);
    if (dd < dist[k - 1]) {
        // After the last entry not farther than dd; the farther ones move up a slot.
        int i = k - 1;
        for (; i > 0 && dist[i - 1] > dd; --i) {
            dist[i] = dist[i - 1];
            idx[i] = idx[i - 1];
        }
        dist[i] = dd;
        idx[i] = nodes_[node];
    }
}

template <class T>
const Vector<T>& KDTree<T>::nearestVertex(const Vector<T>& p) const
{
    checkQuery(p, "const Vector<T>& KDTree<T>::nearestVertex(const Vector<T>&) const");
    int best = 0;
    T bestDist = squaredDistance(0, p);
    nearestNeighbour(best, bestDist, 0, p);
    return (*vertices_.getServer())[nodes_[best]];
}

template <class T>
void KDTree<T>::nearestVertices(Vertices<T>& out, const Vector<T>& p, int k) const
{
    static const char* where = "void KDTree<T>::nearestVertices(Vertices<T>&, const Vector<T>&, int) const";
    checkQuery(p, where);
    if (k < 1 || k > vertices_.getNumVertices()) raise<UsageError>(where, "The number of neighbours is out of range");
    Vector<int> idx(static_cast<unsigned int>(k));
    idx.fill(-1);
    Vector<T> dist(static_cast<unsigned int>(k));
    dist.fill(std::numeric_limits<T>::max());
    kNearestNeighbours(idx, dist, 0, p, k);
    out.setSize(k, true);
    out.setServer(*const_cast<VertexServer<T>*>(vertices_.getServer()));
    for (int i = 0; i < k; ++i) out.setIndex(i, idx[i]);
}

GEOMETRY_INSTANTIATE(KDTree)
