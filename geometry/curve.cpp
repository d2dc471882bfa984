#include "geometry/curve.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "foundation/exception.h"
#include "geometry/edge.h"
#include "linalg/vorlaarithmetic.h"

// Edge walk.

template <class T>
Curve<T>::__ConcreteEdgeIterator::__ConcreteEdgeIterator(const Curve<T>& curve)
    : position_(0), curve_(&curve), closingPending_(false)
{
    rewind();
}

template <class T>
Curve<T>::__ConcreteEdgeIterator::~__ConcreteEdgeIterator()
{
    release();
}

template <class T>
void Curve<T>::__ConcreteEdgeIterator::release()
{
    delete this->current_;
    this->current_ = nullptr;
}

template <class T>
void Curve<T>::__ConcreteEdgeIterator::rewind()
{
    position_ = 0;
    release();
    closingPending_ = curve_->isClosed();
    if (curve_->getNumVertices() >= 2) this->current_ = new Edge<T>(*curve_, 0, 1);
}

template <class T>
void Curve<T>::__ConcreteEdgeIterator::operator++(int)
{
    ++position_;
    const int n = curve_->getNumVertices();
    Edge<T>* edge = this->current_;
    if (position_ < n - 1) {
        if (edge) {
            edge->setIndex(0, curve_->getIndex(position_));
            edge->setIndex(1, curve_->getIndex(position_ + 1));
        }
    } else if (closingPending_ && edge) {
        edge->setIndex(0, curve_->getIndex(n - 1));
        edge->setIndex(1, curve_->getIndex(0));
        closingPending_ = false;
    } else {
        release();
    }
}

template <class T>
bool Curve<T>::__ConcreteEdgeIterator::operator==(const ConcreteEdgeIterator<T>& other) const
{
    const __ConcreteEdgeIterator& walk = dynamic_cast<const __ConcreteEdgeIterator&>(other);
    return curve_ == walk.curve_ && position_ == walk.position_;
}

template <class T>
bool Curve<T>::__ConcreteEdgeIterator::isPrevious(const __ConcreteEdgeIterator& other) const
{
    if (!curve_ || curve_ != other.curve_) return false;
    if (position_ == other.position_ - 1) return true;
    return curve_->isClosed() && position_ == curve_->getNumVertices() - 1 && other.position_ == 0;
}

// Construction and copying.

template <class T>
Curve<T>::Curve(int space, int size, int capacity, int growth, bool open)
    : Vertices<T>(space, size, capacity, growth), open_(open)
{
}

template <class T>
Curve<T>::Curve(const Vertices<T>& points, bool open) : Vertices<T>(points), open_(open)
{
}

template <class T>
Curve<T>::Curve(const Curve<T>& other) : Vertices<T>(other), open_(other.open_)
{
}

template <class T>
Curve<T>::Curve(const std::string& fileName) : open_(false)
{
    this->load(fileName);
}

template <class T>
Curve<T>::~Curve() = default;

template <class T>
int Curve<T>::read(std::istream& in)
{
    // Read aside: a refused body leaves the curve as it was.
    Vertices<T> body;
    const int type = body.read(in);
    if (body.getNumVertices() > 0 && body.getSpace() < 2)
        raise<FileFormatError>("int Curve<T>::read(istream&)", planarWhat);
    Vertices<T>::assign(body);
    open_ = type == 1;
    return type;
}

template <class T>
Curve<T>& Curve<T>::operator=(const Curve<T>& other)
{
    this->assign(other);
    return *this;
}

template <class T>
void Curve<T>::assign(const VertexClient<T>& source)
{
    if (&source == this) return;
    const Curve<T>& curve = dynamic_cast<const Curve<T>&>(source);
    Vertices<T>::assign(source);
    open_ = curve.open_;
}

template <class T>
ConcreteEdgeIterator<T>* Curve<T>::edgeIterator()
{
    return new __ConcreteEdgeIterator(*this);
}

template <class T>
ConcreteEdgeIterator<T>* Curve<T>::edgeIterator() const
{
    return new __ConcreteEdgeIterator(*this);
}

template <class T>
void Curve<T>::requireAxes(int i, int j, const char* where) const
{
    const int n = this->getNumVertices();
    if (n == 0) return;
    const int top = i > j ? i : j;
    bool fits = i >= 0 && j >= 0;
    // In place, every vertex has the server's dimension.
    if (fits && n > 0 && this->getServer()->inPlace())
        fits = this->getServer()->getSpace() > top;
    else
        for (int k = 0; fits && k < n; ++k) fits = this->vertex(k).getSize() > top;
    if (!fits) raise<SizeError>(where, axesWhat);
}

template <class T>
int Curve<T>::numEdges() const
{
    const int n = this->getNumVertices();
    if (n < 2) return 0;
    return open_ ? n - 1 : n;
}

// Planar geometry. The measures read the coordinates straight from the server, in
// edge order, with the arithmetic of the vector operations they stand for.

namespace {

// Euclidean distance of two vertices, summed coordinate by coordinate from 0 as the
// vector distance does; vertices of different sizes raise the vector's own error.
template <class T>
T vertexDistance(const Vector<T>& a, const Vector<T>& b)
{
    const int d = a.getSize();
    if (b.getSize() != d) return a.distance(b);
    const T* x = a.data();
    const T* y = b.data();
    T s;
    if (d == 2) {
        const T e0 = y[0] - x[0];
        const T e1 = y[1] - x[1];
        s = e0 * e0 + e1 * e1;
    } else {
        s = T(0);
        for (int c = 0; c < d; ++c) {
            const T e = y[c] - x[c];
            s = s + e * e;
        }
    }
    return std::sqrt(s);
}

// The length of a curve on a server in place: the sums of the walk over the vertex
// objects, read through the blocks.
template <class T>
T placedLength(const Curve<T>& curve, const VertexServer<T>& server)
{
    const int n = curve.getNumVertices();
    const int d = server.getSpace();
    typename VertexServer<T>::template Cursor<const T> at(server);
    const T* previous = at(curve.getIndex(0));
    auto distance = [d](const T* x, const T* y) {
        T s = T(0);
        for (int c = 0; c < d; ++c) {
            const T e = y[c] - x[c];
            s = s + e * e;
        }
        return std::sqrt(s);
    };
    T sum = curve.isOpen() ? T(0) : distance(previous, at(curve.getIndex(n - 1)));
    if (d == 2) {
        T px = previous[0];
        T py = previous[1];
        for (int k = 1; k < n; ++k) {
            const T* next = at(curve.getIndex(k));
            const T x = next[0];
            const T y = next[1];
            const T e0 = x - px;
            const T e1 = y - py;
            sum = sum + std::sqrt(e0 * e0 + e1 * e1);
            px = x;
            py = y;
        }
        return sum;
    }
    for (int k = 1; k < n; ++k) {
        const T* next = at(curve.getIndex(k));
        sum = sum + distance(previous, next);
        previous = next;
    }
    return sum;
}

// The coordinates of server positions through the runs of a server in place, D of
// them a vertex.
template <class T, int D>
class PlacedCoordinates
{
public:
    explicit PlacedCoordinates(const VertexServer<T>& server) : server_(server) {}
    [[gnu::always_inline]] const T* operator()(int i)
    {
        unsigned r = static_cast<unsigned>(i) - static_cast<unsigned>(first_);
        if (r >= count_) [[unlikely]] {
            int first = 0, end = 0;
            base_ = server_.run(i, first, end);
            first_ = first;
            count_ = static_cast<unsigned>(end - first);
            r = static_cast<unsigned>(i) - static_cast<unsigned>(first_);
        }
        return base_ + static_cast<std::size_t>(r) * D;
    }

private:
    const VertexServer<T>& server_;
    const T* base_ = nullptr;
    int first_ = 0;
    unsigned count_ = 0;
};

// The two axes of a plane measure: given at run time, or the first two.
struct Axes
{
    int i, j;
};
struct FirstAxes
{
    static constexpr int i = 0, j = 1;
};

// Twice the signed area of the closed curve of the n server positions at indexes on a
// plane server in place: the sums of the walk over the vertex objects, two edges a step.
template <class T, class A>
T placedTwiceArea(const VertexServer<T>& server, const int* indexes, int n, A axes)
{
    using vorla::add;
    using vorla::mul;
    using vorla::sub;
    const int i = axes.i;
    const int j = axes.j;
    PlacedCoordinates<T, 2> at(server);
    const T* first = at(indexes[0]);
    const T* last = at(indexes[n - 1]);
    T sum = sub(mul(last[i], first[j]), mul(last[j], first[i]));
    T px = first[i];
    T py = first[j];
    int k = 1;
    for (; k + 1 < n; k += 2) {
        const T* p = at(indexes[k]);
        const T* q = at(indexes[k + 1]);
        const T x = p[i];
        const T y = p[j];
        sum = add(sum, sub(mul(px, y), mul(py, x)));
        px = q[i];
        py = q[j];
        sum = add(sum, sub(mul(x, py), mul(y, px)));
    }
    if (k < n) {
        const T* p = at(indexes[k]);
        sum = add(sum, sub(mul(px, p[j]), mul(py, p[i])));
    }
    return sum;
}

}  // namespace

template <class T>
T Curve<T>::length() const
{
    const int n = this->getNumVertices();
    if (n == 0) return T(0);
    if constexpr (std::is_same_v<T, int>) {
        // Refused by the vector distance as soon as a distance is measured.
        if (!open_ || n >= 2) return this->vertex(0).distance(this->vertex(n - 1));
        return 0;
    } else {
        const VertexServer<T>& server = *this->getServer();
        if (server.inPlace()) return placedLength(*this, server);
        const Vector<T>* previous = &server[this->getIndex(0)];
        T sum = open_ ? T(0) : vertexDistance(*previous, server[this->getIndex(n - 1)]);
        int k = 1;
        if (previous->getSize() == 2) {
            // Plane vertices, the previous one kept in registers, while they stay planar.
            T px = previous->data()[0];
            T py = previous->data()[1];
            for (; k < n; ++k) {
                const Vector<T>& next = server[this->getIndex(k)];
                if (next.getSize() != 2) break;
                const T x = next.data()[0];
                const T y = next.data()[1];
                const T e0 = x - px;
                const T e1 = y - py;
                sum = sum + std::sqrt(e0 * e0 + e1 * e1);
                px = x;
                py = y;
            }
            if (k < n) previous = &server[this->getIndex(k - 1)];
        }
        for (; k < n; ++k) {
            const Vector<T>* next = &server[this->getIndex(k)];
            sum = sum + vertexDistance(*previous, *next);
            previous = next;
        }
        return sum;
    }
}

template <class T>
T Curve<T>::twiceArea(int i, int j) const
{
    using vorla::add;
    using vorla::mul;
    using vorla::sub;
    requireAxes(i, j, "T Curve<T>::twiceArea(int,int) const");
    const int n = this->getNumVertices();
    if (open_ || n < 3) return T(0);
    const VertexServer<T>& server = *this->getServer();
    if (server.getSpace() == 2 && server.inPlace()) {
        if (i == 0 && j == 1) return placedTwiceArea(server, this->indexData(), n, FirstAxes());
        return placedTwiceArea(server, this->indexData(), n, Axes{i, j});
    }
    return server.withCoordinates([&](auto at) {
        const T* first = at(this->getIndex(0));
        const T* last = at(this->getIndex(n - 1));
        T sum = sub(mul(last[i], first[j]), mul(last[j], first[i]));
        T px = first[i];
        T py = first[j];
        for (int k = 1; k < n; ++k) {
            const T* p = at(this->getIndex(k));
            const T x = p[i];
            const T y = p[j];
            sum = add(sum, sub(mul(px, y), mul(py, x)));
            px = x;
            py = y;
        }
        return sum;
    });
}

template <class T>
bool Curve<T>::isClockwise(int i, int j) const
{
    return twiceArea(i, j) < 0;
}

template <class T>
void Curve<T>::setClockwise(bool clockwise, int i, int j)
{
    const T area = twiceArea(i, j);
    if ((clockwise && area > 0) || (!clockwise && area < 0)) this->reverse();
}

template <class T>
bool Curve<T>::contains(const Vector<T>& point, int i, int j) const
{
    const char* where = "bool Curve<T>::contains(const Vector<T>&,int,int) const";
    requireAxes(i, j, where);
    if (point.getSize() <= (i > j ? i : j)) raise<SizeError>(where, axesWhat);
    return containsPoint(point, i, j);
}

template <class T>
bool Curve<T>::containsPoint(const Vector<T>& point, int i, int j) const
{
    using vorla::mul;
    using vorla::sub;
    const int n = this->getNumVertices();
    if (open_ || n < 2) return false;
    const VertexServer<T>& server = *this->getServer();
    const T px = point[i];
    const T py = point[j];
    // Every vertex starts exactly one edge, so the closing edge may come first: a
    // vertex hit answers at once and the parity does not depend on the order.
    const T* start = server[this->getIndex(n - 1)].data();
    T ax = start[i];
    T ay = start[j];
    bool odd = false;
    for (int k = 0; k < n; ++k) {
        const T* p = server[this->getIndex(k)].data();
        const T bx = p[i];
        const T by = p[j];
        if (ax == px && ay == py) return true;
        if (by <= py && py < ay) {
            if (sub(mul(sub(ay, py), sub(bx, px)), mul(sub(ax, px), sub(by, py))) >= 0) odd = !odd;
        } else if (ay <= py && py < by) {
            if (sub(mul(sub(ay, py), sub(bx, px)), mul(sub(ax, px), sub(by, py))) <= 0) odd = !odd;
        }
        ax = bx;
        ay = by;
    }
    return odd;
}

template <class T>
bool Curve<T>::contains(const Curve<T>& other, int i, int j) const
{
    const char* where = "bool Curve<T>::contains(const Curve<T>&,int,int) const";
    requireAxes(i, j, where);
    other.requireAxes(i, j, where);
    const int n = this->getNumVertices();
    if (open_ || n == 0) return false;
    const VertexServer<T>& server = *this->getServer();
    const T r = this->vertex(this->findMax(i))[i];
    const int m = other.getNumVertices();
    const int edges = numEdges();
    for (int v = 0; v < m; ++v) {
        const Vector<T>& p = other.vertex(v);
        const T vx = p[i];
        const T vy = p[j];
        // Edges strictly across the height of p, reaching beyond it, met by the
        // segment from p to the abscissa r.
        int count = 0;
        for (int e = 0; e < edges; ++e) {
            const T* a = server[this->getIndex(e)].data();
            const T* b = server[this->getIndex(e + 1 < n ? e + 1 : 0)].data();
            const T ax = a[i], ay = a[j], bx = b[i], by = b[j];
            const T low = ay < by ? ay : by;
            const T high = ay < by ? by : ay;
            if (!(low < vy && vy < high)) continue;
            if (!((ax > bx ? ax : bx) > vx)) continue;
            T den, alphaNum;
            if (Edge<T>::projectionsMeet(vx, vy, r, vy, ax, ay, bx, by, den, alphaNum, false)) ++count;
        }
        if (count != 0 && count % 2 == 0) return false;
        if (count == 0 && !containsPoint(p, i, j)) return false;
    }
    return !intersects(other, i, j);
}

template <class T>
T Curve<T>::closestPoint(const Vector<T>& point, Vector<T>& closest) const
{
    const int n = this->getNumVertices();
    const int edges = numEdges();
    if (edges == 0) return T(-1);
    const int d = point.getSize();
    const VertexServer<T>& server = *this->getServer();
    auto checkSize = [&](const Vector<T>& v) {
        // The vector difference raises its own error.
        if (v.getSize() != d) (void)(point - v);
    };
    if constexpr (std::is_same_v<T, int>) {
        checkSize(server[this->getIndex(1)]);
        checkSize(server[this->getIndex(0)]);
        // Refused by the vector distance at the first edge.
        return point.distance(point);
    } else {
        // Per edge: the segment point nearest to point (A, B or A + t.u) and its distance.
        enum Nearest { atA, atB, inner };
        T best = T(-1);
        int bestEdge = 0;
        Nearest bestKind = atA;
        T bestT = T(0);
        const T* p = point.data();
        for (int e = 0; e < edges; ++e) {
            const Vector<T>& va = server[this->getIndex(e)];
            const Vector<T>& vb = server[this->getIndex(e + 1 < n ? e + 1 : 0)];
            checkSize(vb);
            checkSize(va);
            const T* a = va.data();
            const T* b = vb.data();
            T uu = T(0);
            T uw = T(0);
            for (int c = 0; c < d; ++c) {
                const T u = b[c] - a[c];
                uu = uu + u * u;
                uw = uw + u * (p[c] - a[c]);
            }
            Nearest kind = atA;
            T t = T(0);
            if (uu != 0) {
                t = uw / uu;
                kind = t <= 0 ? atA : (t >= 1 ? atB : inner);
            }
            T s = T(0);
            for (int c = 0; c < d; ++c) {
                const T q = kind == atA ? a[c] : (kind == atB ? b[c] : a[c] + (b[c] - a[c]) * t);
                const T diff = p[c] - q;
                s = s + diff * diff;
            }
            const T distance = std::sqrt(s);
            if (e == 0 || distance < best) {
                best = distance;
                bestEdge = e;
                bestKind = kind;
                bestT = t;
            }
        }
        const T* a = server[this->getIndex(bestEdge)].data();
        const T* b = server[this->getIndex(bestEdge + 1 < n ? bestEdge + 1 : 0)].data();
        if (closest.getSize() != d) closest.setSize(d);
        for (int c = 0; c < d; ++c)
            closest[c] = bestKind == atA ? a[c] : (bestKind == atB ? b[c] : a[c] + (b[c] - a[c]) * bestT);
        return best;
    }
}

template <class T>
Vertices<T> Curve<T>::normals(int i, int j) const
{
    requireAxes(i, j, "Vertices<T> Curve<T>::normals(int,int) const");
    const int n = this->getNumVertices();
    Vertices<T> result(2, n, 0, 0);
    for (int k = 0; k < n; ++k) result.vertex(k).setZeros();
    if (n < 2) return result;
    Vector<T> t(2u);
    for (int k = 0; k < n; ++k) {
        int next = k + 1;
        int previous = k - 1;
        if (k == 0) previous = open_ ? 0 : n - 1;
        if (k == n - 1) next = open_ ? n - 1 : 0;
        const Vector<T>& a = this->vertex(next);
        const Vector<T>& b = this->vertex(previous);
        t[0] = vorla::sub(a[i], b[i]);
        t[1] = vorla::sub(a[j], b[j]);
        t.normalize();
        Vector<T>& normal = result.vertex(k);
        normal[0] = vorla::neg(t[1]);
        normal[1] = t[0];
    }
    return result;
}

template <class T>
Vector<T> Curve<T>::signature() const
{
    const int n = this->getNumVertices();
    Vector<T> result(static_cast<unsigned int>(n));
    if (n == 0) return result;
    const Vector<T> centre = this->cog();
    for (int k = 0; k < n; ++k) {
        const Vector<T> d = this->vertex(k) - centre;
        result[k] = d.scalarProduct(d);
    }
    return result;
}

// Intersections.

namespace {

// The edges of a curve projected on (i, j), as coordinate arrays: edge e runs from
// point e to point e + 1 (the closing edge ends on a copy of the first point).
template <class T>
struct ProjectedEdges
{
    std::vector<T> x;
    std::vector<T> y;
    int edges = 0;
    T minX = 0, maxX = 0, minY = 0, maxY = 0;
    // Whether every coordinate is an integer small enough for the segment test to be
    // computed exactly in T.
    bool exact = true;
    // Whether every coordinate is finite.
    bool finite = true;
};

// Sorts v by merging its runs, the reverse ones turned, when it has at most 16;
// whether it did (else v holds the same pairs, some runs perhaps turned).
template <class K, class Less>
bool mergeRuns(std::vector<std::pair<K, int>>& v, std::vector<std::pair<K, int>>& out,
               std::vector<std::size_t>& bounds, Less less)
{
    constexpr std::size_t most = 16;
    const std::size_t n = v.size();
    bounds.clear();
    bounds.push_back(0);
    for (std::size_t k = 0; k < n;) {
        if (bounds.size() > most) return false;
        std::size_t e = k + 1;
        if (e < n && v[e].first < v[k].first) {
            while (e < n && v[e].first < v[e - 1].first) ++e;
            std::reverse(v.begin() + static_cast<std::ptrdiff_t>(k), v.begin() + static_cast<std::ptrdiff_t>(e));
        } else {
            while (e < n && !(v[e].first < v[e - 1].first)) ++e;
        }
        k = e;
        bounds.push_back(e);
    }
    out.resize(n);
    const auto at = [](std::vector<std::pair<K, int>>& w, std::size_t k) {
        return w.begin() + static_cast<std::ptrdiff_t>(k);
    };
    while (bounds.size() > 2) {
        std::size_t kept = 1;
        std::size_t r = 0;
        for (; r + 2 < bounds.size(); r += 2) {
            std::merge(at(v, bounds[r]), at(v, bounds[r + 1]), at(v, bounds[r + 1]), at(v, bounds[r + 2]),
                       at(out, bounds[r]), less);
            bounds[kept++] = bounds[r + 2];
        }
        if (r + 1 < bounds.size()) {
            std::copy(at(v, bounds[r]), at(v, bounds[r + 1]), at(out, bounds[r]));
            bounds[kept++] = bounds[r + 1];
        }
        bounds.resize(kept);
        v.swap(out);
    }
    return true;
}

// Sorts v by the first members of its pairs, none of them NaN nor infinite: into as
// many buckets as pairs by key (the bucket grows with the key, so that the buckets
// come in order), each bucket then sorted. Pairs of equal keys may end in any order,
// as with a plain sort. out and counts are scratch.
template <class K>
void sortByKey(std::vector<std::pair<K, int>>& v, std::vector<std::pair<K, int>>& out,
               std::vector<std::size_t>& counts)
{
    using Real = std::conditional_t<std::is_floating_point_v<K>, K, double>;
    const auto less = [](const std::pair<K, int>& p, const std::pair<K, int>& q) { return p.first < q.first; };
    const std::size_t n = v.size();
    if (n < 64) {
        std::sort(v.begin(), v.end(), less);
        return;
    }
    // A sequence of a few runs in order or in reverse order, as the edges of a smooth
    // curve come along an axis, is merged instead.
    if (mergeRuns(v, out, counts, less)) return;
    Real lo = static_cast<Real>(v[0].first), hi = lo;
    for (const auto& p : v) {
        lo = std::min(lo, static_cast<Real>(p.first));
        hi = std::max(hi, static_cast<Real>(p.first));
    }
    const Real scale = static_cast<Real>(n - 1) / (hi - lo);
    if (!(hi > lo) || !std::isfinite(scale)) {
        std::sort(v.begin(), v.end(), less);
        return;
    }
    const Real last = static_cast<Real>(n - 1);
    const auto bucket = [&](K key) {
        const Real x = (static_cast<Real>(key) - lo) * scale;
        return x >= last ? n - 1 : static_cast<std::size_t>(x);
    };
    counts.assign(n + 1, 0);
    for (const auto& p : v) ++counts[bucket(p.first) + 1];
    for (std::size_t b = 1; b <= n; ++b) counts[b] += counts[b - 1];
    out.resize(n);
    for (const auto& p : v) out[counts[bucket(p.first)]++] = p;
    // counts[b] is now the end of bucket b.
    std::size_t begin = 0;
    for (std::size_t b = 0; b < n; ++b) {
        const std::size_t end = counts[b];
        if (end - begin > 1) {
            if (end - begin <= 8) {
                for (std::size_t k = begin + 1; k < end; ++k)
                    for (std::size_t m = k; m > begin && less(out[m], out[m - 1]); --m) std::swap(out[m], out[m - 1]);
            } else {
                std::sort(out.begin() + static_cast<std::ptrdiff_t>(begin), out.begin() + static_cast<std::ptrdiff_t>(end),
                          less);
            }
        }
        begin = end;
    }
    v.swap(out);
}

// Bound on the integral coordinates for which differences, products and their
// differences are exact in T (8 L^2 within the integers T represents exactly).
template <class T>
constexpr long double exactBound()
{
    if constexpr (std::is_same_v<T, int>)
        return 16383.0L;
    else if constexpr (std::is_same_v<T, float>)
        return 1024.0L;
    else if constexpr (std::is_same_v<T, double>)
        return 33554432.0L;
    else
        return 1073741824.0L;
}

template <class T>
bool isExactCoordinate(T v)
{
    const long double w = static_cast<long double>(v);
    if (!(w >= -exactBound<T>() && w <= exactBound<T>())) return false;
    if constexpr (std::is_same_v<T, int>)
        return true;
    else
        return std::trunc(v) == v;
}

template <class T>
void project(const Curve<T>& curve, int edges, int i, int j, ProjectedEdges<T>& out)
{
    out.edges = edges;
    if (edges == 0) return;
    const int n = curve.getNumVertices();
    const int points = edges + 1;
    out.x.resize(static_cast<std::size_t>(points));
    out.y.resize(static_cast<std::size_t>(points));
    for (int k = 0; k < points; ++k) {
        const Vector<T>& v = curve.vertex(k < n ? k : 0);
        const T x = v[i];
        const T y = v[j];
        out.x[static_cast<std::size_t>(k)] = x;
        out.y[static_cast<std::size_t>(k)] = y;
        if (out.exact && !(isExactCoordinate(x) && isExactCoordinate(y))) out.exact = false;
        if (!(x - x == 0 && y - y == 0)) out.finite = false;
        if (k == 0) {
            out.minX = out.maxX = x;
            out.minY = out.maxY = y;
        } else {
            if (x < out.minX) out.minX = x;
            if (x > out.maxX) out.maxX = x;
            if (y < out.minY) out.minY = y;
            if (y > out.maxY) out.maxY = y;
        }
    }
}

// The pairwise scan, edges of a in order and for each the edges of b in order. Stops
// at the first meeting when indexes is null, else lists the edge of a for every
// meeting pair.
template <class T>
bool bruteMeetings(const ProjectedEdges<T>& a, const ProjectedEdges<T>& b, std::vector<int>* indexes)
{
    bool met = false;
    for (int e = 0; e < a.edges; ++e) {
        const std::size_t k = static_cast<std::size_t>(e);
        for (int f = 0; f < b.edges; ++f) {
            const std::size_t l = static_cast<std::size_t>(f);
            T den, alphaNum;
            if (!Edge<T>::projectionsMeet(a.x[k], a.y[k], a.x[k + 1], a.y[k + 1], b.x[l], b.y[l], b.x[l + 1], b.y[l + 1],
                                          den, alphaNum, false))
                continue;
            if (!indexes) return true;
            indexes->push_back(e);
            met = true;
        }
    }
    return met;
}

// The same answers from fewer pairs. A pair whose segments meet in the test passes one
// of two filters, and only such pairs are tested:
//
// - Boxes. With exact arithmetic a meeting point lies on both segments, so their boxes
//   meet. With rounding, write a and b for the two rounded direction differences, c
//   for the rounded difference of the start points and D = b x a, and let u be the
//   unit roundoff. The computed denominator, and the numerators of both parameters,
//   are within 2.01 u |a||b|, 2.01 u |b||c| and 2.01 u |a||c| of their values on a, b
//   and c. When |D| > tau |a||b| (tau = 1024 u) the parameters of an accepted pair are
//   therefore within kappa (|c| + |a|) / |a| and kappa (|c| + |b|) / |b| of [0, 1],
//   kappa = 2.01 u / tau, and the meeting points on the two lines differ by at most u
//   |A - C|. Bounding |c| by the gap G between the boxes and the extents L (sums of
//   the absolute differences) gives G <= 0.01 (L_a + L_b): boxes widened by L / 32
//   and a margin of the coordinates' rounding meet for every such pair.
// - Near-parallel pairs, |D| <= tau |a||b|. Their directions lie within tau of each
//   other modulo pi, and an accepted pair lies on nearly one line: the distance of A
//   from the line through C along b is at most (tau + 2.01 u) |a| + 2.01 u |c|.
//   Directions are keyed by their diamond angle (it changes no faster than the angle
//   and at least half as fast), chained into clusters of keys closer than the key
//   tolerance, and within a cluster the offsets across the direction of its first
//   member are compared within a tolerance that covers the cluster's spread.
//
// Coordinates that are not finite, large enough for the products to overflow or
// segments short enough for them to underflow take the pairwise scan.
template <class T>
class MeetingSearch
{
    struct Box
    {
        T lo[2];
        T hi[2];
    };

    struct Direction
    {
        T key;     // diamond angle of the direction modulo pi, in [0, 2]
        T offset;  // across the direction of the cluster's first member
        int edge;
        bool ofA;
    };

    // A run of consecutive edges, monotone along both axes, and a box holding theirs.
    struct Chain
    {
        Box box;
        int first;
        int end;
    };
    static constexpr int chainLength = 16;

public:
    // The buffers of one search, kept by each thread between searches.
    struct Workspace
    {
        ProjectedEdges<T> a, b;
        std::vector<Chain> chainA, chainB;
        std::vector<std::pair<T, int>> orderA, orderB;
        std::vector<int> activeA, activeB;
        std::vector<Direction> directions, members;
        std::vector<std::pair<T, int>> keyed, keyedScratch;
        std::vector<std::size_t> counts;
        std::vector<T> keysA, keysB;
        std::vector<int> heads, links;
    };

    static Workspace& workspace()
    {
        thread_local Workspace w;
        return w;
    }

    explicit MeetingSearch(Workspace& w)
        : a_(w.a), b_(w.b), chainA_(w.chainA), chainB_(w.chainB), orderA_(w.orderA),
          orderB_(w.orderB), activeA_(w.activeA),
          activeB_(w.activeB), directions_(w.directions), members_(w.members), keyed_(w.keyed),
          keyedScratch_(w.keyedScratch), counts_(w.counts), keysA_(w.keysA), keysB_(w.keysB), heads_(w.heads), links_(w.links)
    {
    }

    bool run(std::vector<int>* indexes)
    {
        indexes_ = indexes;
        const bool exact = a_.exact && b_.exact;
        if (exact && (a_.maxX < b_.minX || b_.maxX < a_.minX || a_.maxY < b_.minY || b_.maxY < a_.minY)) return false;
        if constexpr (std::is_same_v<T, int>) {
            if (!exact) return bruteMeetings(a_, b_, indexes);
        } else {
            if (!exact && !prepareReal()) return bruteMeetings(a_, b_, indexes);
        }
        const T u = std::numeric_limits<T>::epsilon() / 2;
        exact_ = exact;
        margin_ = exact ? T(0) : 8 * u * scale_;
        if (!makeChains(a_, chainA_) || !makeChains(b_, chainB_)) return bruteMeetings(a_, b_, indexes);
        if (sweep()) return true;
        if constexpr (!std::is_same_v<T, int>) {
            if (!exact && parallelPass()) return true;
        }
        if (indexes_) std::sort(indexes_->begin(), indexes_->end());
        return met_;
    }

private:
    // Whether edge e of a meets edge f of b; true when the search can stop.
    bool test(int e, int f)
    {
        const std::size_t k = static_cast<std::size_t>(e), l = static_cast<std::size_t>(f);
        T den, alphaNum;
        if (!Edge<T>::projectionsMeet(a_.x[k], a_.y[k], a_.x[k + 1], a_.y[k + 1], b_.x[l], b_.y[l], b_.x[l + 1],
                                      b_.y[l + 1], den, alphaNum, false))
            return false;
        met_ = true;
        if (!indexes_) return true;
        indexes_->push_back(e);
        return false;
    }

    static bool overlap(const Box& p, const Box& q)
    {
        return !(p.hi[0] < q.lo[0] || q.hi[0] < p.lo[0] || p.hi[1] < q.lo[1] || q.hi[1] < p.lo[1]);
    }

    // The scale of the coordinates, the largest magnitude, and the refusal of
    // coordinates that are not finite or too large.
    bool prepareReal()
    {
        const T big = std::sqrt(std::numeric_limits<T>::max()) / 16;
        scale_ = 0;
        for (const ProjectedEdges<T>* c : {&a_, &b_}) {
            if (!c->finite) return false;
            for (const T v : {c->minX, c->maxX, c->minY, c->maxY}) scale_ = std::max(scale_, std::fabs(v));
        }
        return scale_ <= big;
    }

    // |dx| + |dy| of the rounded differences of edge e.
    static T extent(const ProjectedEdges<T>& c, int e)
    {
        const std::size_t k = static_cast<std::size_t>(e);
        return std::fabs(c.x[k] - c.x[k + 1]) + std::fabs(c.y[k] - c.y[k + 1]);
    }

    // The box of edge e, widened with rounded coordinates.
    Box edgeBox(const ProjectedEdges<T>& c, int e) const
    {
        const std::size_t k = static_cast<std::size_t>(e);
        const T w = exact_ ? T(0) : extent(c, e) / 32 + margin_;
        return Box{{std::min(c.x[k], c.x[k + 1]) - w, std::min(c.y[k], c.y[k + 1]) - w},
                   {std::max(c.x[k], c.x[k + 1]) + w, std::max(c.y[k], c.y[k + 1]) + w}};
    }

    // The chains: runs of at most 16 edges along which neither coordinate turns back,
    // each in the box of its points widened as much as its widest edge box (which holds
    // the boxes of its edges). With rounded coordinates, false for an edge short enough
    // for the products of the test to underflow.
    bool makeChains(const ProjectedEdges<T>& c, std::vector<Chain>& chains) const
    {
        T small = 0;
        if constexpr (!std::is_same_v<T, int>) {
            if (!exact_) small = std::sqrt(std::numeric_limits<T>::min()) / std::numeric_limits<T>::epsilon();
        }
        bool tiny = false;
        chains.clear();
        int signX = 0, signY = 0;
        T widest = 0;
        const auto close = [&] {
            Box& box = chains.back().box;
            box.lo[0] -= widest;
            box.lo[1] -= widest;
            box.hi[0] += widest;
            box.hi[1] += widest;
        };
        for (int e = 0; e < c.edges; ++e) {
            const std::size_t k = static_cast<std::size_t>(e);
            const T x0 = c.x[k], x1 = c.x[k + 1], y0 = c.y[k], y1 = c.y[k + 1];
            const T l = exact_ ? T(0) : extent(c, e);
            tiny = tiny || (l != 0 && l < small);
            const T w = exact_ ? T(0) : l / 32 + margin_;
            const int sx = (x0 < x1) - (x1 < x0), sy = (y0 < y1) - (y1 < y0);
            if (chains.empty() || e - chains.back().first == chainLength || sx * signX < 0 || sy * signY < 0) {
                if (!chains.empty()) close();
                chains.push_back(Chain{Box{{std::min(x0, x1), std::min(y0, y1)}, {std::max(x0, x1), std::max(y0, y1)}}, e,
                                       e + 1});
                signX = sx;
                signY = sy;
                widest = w;
                continue;
            }
            Chain& chain = chains.back();
            chain.end = e + 1;
            chain.box.lo[0] = std::min(chain.box.lo[0], x1);
            chain.box.hi[0] = std::max(chain.box.hi[0], x1);
            chain.box.lo[1] = std::min(chain.box.lo[1], y1);
            chain.box.hi[1] = std::max(chain.box.hi[1], y1);
            widest = std::max(widest, w);
            if (signX == 0) signX = sx;
            if (signY == 0) signY = sy;
        }
        if (!chains.empty()) close();
        return !tiny;
    }

    // Every pair of meeting edge boxes, by a sweep of the chains along the first axis.
    // Edges of no length are tested too: the denominator of a zero difference is exactly
    // zero, so that they never meet.
    bool sweep()
    {
        auto order = [this](const std::vector<Chain>& chains, std::vector<std::pair<T, int>>& out) {
            out.resize(chains.size());
            for (std::size_t k = 0; k < chains.size(); ++k) out[k] = {chains[k].box.lo[0], static_cast<int>(k)};
            sortByKey(out, keyedScratch_, counts_);
        };
        order(chainA_, orderA_);
        order(chainB_, orderB_);
        activeA_.clear();
        activeB_.clear();
        // A chain entering the sweep meets the active chains of the other curve that
        // reach it, those left behind leaving the active list.
        auto enter = [this](const Chain& chain, std::vector<int>& active, const std::vector<Chain>& chains,
                            bool ofA) {
            std::size_t kept = 0;
            for (const int other : active) {
                const Chain& c = chains[static_cast<std::size_t>(other)];
                if (c.box.hi[0] < chain.box.lo[0]) continue;
                active[kept++] = other;
                if (overlap(chain.box, c.box) && (ofA ? pairs(chain, c) : pairs(c, chain))) return true;
            }
            active.resize(kept);
            return false;
        };
        std::size_t ia = 0, ib = 0;
        const std::size_t na = orderA_.size(), nb = orderB_.size();
        while (ia < na || ib < nb) {
            const bool fromA = ib == nb || (ia < na && orderA_[ia].first <= orderB_[ib].first);
            if (fromA) {
                const int p = orderA_[ia++].second;
                if (enter(chainA_[static_cast<std::size_t>(p)], activeB_, chainB_, true)) return true;
                activeA_.push_back(p);
            } else {
                const int q = orderB_[ib++].second;
                if (enter(chainB_[static_cast<std::size_t>(q)], activeA_, chainA_, false)) return true;
                activeB_.push_back(q);
            }
        }
        return false;
    }

    // The edge pairs of meeting boxes of chain p of a and chain q of b.
    bool pairs(const Chain& p, const Chain& q)
    {
        Box boxes[chainLength];
        for (int f = q.first; f < q.end; ++f) boxes[f - q.first] = edgeBox(b_, f);
        for (int e = p.first; e < p.end; ++e) {
            const Box box = edgeBox(a_, e);
            if (!overlap(box, q.box)) continue;
            for (int f = q.first; f < q.end; ++f)
                if (overlap(box, boxes[f - q.first]) && test(e, f)) return true;
        }
        return false;
    }

    // x modulo n for the positions of the directions, which stay below a few times n:
    // subtractions rather than a division.
    static std::size_t wrap(std::size_t x, std::size_t n)
    {
        while (x >= n) x -= n;
        return x;
    }

    // The difference of edge e in the upper half-plane.
    static void halfPlane(const ProjectedEdges<T>& c, int e, T& dx, T& dy)
    {
        const std::size_t k = static_cast<std::size_t>(e);
        dx = c.x[k] - c.x[k + 1];
        dy = c.y[k] - c.y[k + 1];
        if (dy < 0 || (dy == 0 && dx < 0)) {
            dx = -dx;
            dy = -dy;
        }
    }

    // The pairs of nearly parallel edges on nearly one line whose boxes do not meet.
    bool parallelPass()
    {
        const T u = std::numeric_limits<T>::epsilon() / 2;
        const T tau = 1024 * u;
        const T keyTolerance = T(1.01) * tau + 32 * u;
        if (!mixedKeys(keyTolerance)) return false;
        // The directions of the edges that are not degenerate, in a loop without
        // branches so that the divisions overlap.
        directions_.resize(static_cast<std::size_t>(a_.edges) + static_cast<std::size_t>(b_.edges) + 1);
        std::size_t count = 0;
        auto add = [&](const ProjectedEdges<T>& c, bool ofA) {
            for (int e = 0; e < c.edges; ++e) {
                T key;
                const bool kept = directionKey(c, e, key);
                directions_[count] = Direction{key, T(0), e, ofA};
                count += kept;
            }
        };
        add(a_, true);
        add(b_, false);
        directions_.resize(count);
        const std::size_t n = directions_.size();
        keyed_.resize(n);
        for (std::size_t k = 0; k < n; ++k) keyed_[k] = {directions_[k].key, static_cast<int>(k)};
        sortByKey(keyed_, keyedScratch_, counts_);
        members_.resize(n);
        for (std::size_t k = 0; k < n; ++k) members_[k] = directions_[static_cast<std::size_t>(keyed_[k].second)];
        directions_.swap(members_);
        // Clusters start after a gap wider than the tolerance, keys 2 and 0 being one
        // direction; without such a gap all directions form one cluster.
        std::size_t start = n;
        for (std::size_t k = 0; k < n && start == n; ++k) {
            const T gap = k == 0 ? directions_[0].key + 2 - directions_[n - 1].key
                                 : directions_[k].key - directions_[k - 1].key;
            if (gap > keyTolerance) start = k;
        }
        const bool circle = start == n;
        if (circle) start = 0;
        std::size_t k = 0;
        while (k < n) {
            std::size_t length = 1;
            while (k + length < n) {
                const Direction& p = directions_[wrap(start + k + length - 1, n)];
                const Direction& q = directions_[wrap(start + k + length, n)];
                T gap = q.key - p.key;
                if (gap < 0) gap += 2;
                if (!circle && gap > keyTolerance) break;
                ++length;
            }
            if (cluster(start + k, length, circle)) return true;
            k += length;
        }
        return false;
    }

    // The diamond angle of the direction of edge e in the upper half-plane, in [0, 2];
    // false for an edge of no length (whose key is then not a number).
    static bool directionKey(const ProjectedEdges<T>& c, int e, T& key)
    {
        const std::size_t k = static_cast<std::size_t>(e);
        const T dx0 = c.x[k] - c.x[k + 1];
        const T dy0 = c.y[k] - c.y[k + 1];
        const bool flip = dy0 < 0 || (dy0 == 0 && dx0 < 0);
        const T dx = flip ? -dx0 : dx0;
        const T dy = flip ? -dy0 : dy0;
        const bool right = dx >= 0;
        const T quotient = (right ? dy : -dx) / (right ? dx + dy : dy - dx);
        key = right ? quotient : 1 + quotient;
        return !(dx0 == 0 && dy0 == 0);
    }

    // Whether some key of a and some key of b may lie within the tolerance of each
    // other, 2 and 0 being one direction. Without such a pair no cluster holds edges of
    // both curves: along a cluster's chain of gaps within the tolerance, an edge of one
    // curve would follow one of the other. The keys of b go into cells that grow with
    // the key, each cell listing its keys; each key of a is compared with those of the
    // cells within twice the tolerance of it, and near 0 or 2 with those within it of
    // the key 2 further on or back. True may also mean that the clusters must decide.
    bool mixedKeys(T tolerance)
    {
        const T reach = 2 * tolerance;
        // The keys first, in loops without branches so that the divisions overlap.
        const auto keys = [](const ProjectedEdges<T>& c, std::vector<T>& out) {
            out.resize(static_cast<std::size_t>(c.edges));
            std::size_t count = 0;
            for (int e = 0; e < c.edges; ++e) {
                T key;
                const bool kept = directionKey(c, e, key);
                out[count] = key;
                count += kept;
            }
            return count;
        };
        const std::size_t ofA = keys(a_, keysA_);
        const std::size_t ofB = keys(b_, keysB_);
        if (ofA == 0 || ofB == 0) return false;
        std::size_t cells = 1;
        while (cells < 4 * ofB) cells *= 2;
        // Keys from 0 to 2, rounded down to a cell and clamped.
        const T scale = static_cast<T>(cells) / 2;
        const auto cell = [&](T key) {
            const T x = key * scale;
            if (!(x > 0)) return std::size_t(0);
            return x >= static_cast<T>(cells - 1) ? cells - 1 : static_cast<std::size_t>(x);
        };
        heads_.assign(cells, -1);
        links_.resize(ofB);
        for (std::size_t k = 0; k < ofB; ++k) {
            const std::size_t c = cell(keysB_[k]);
            links_[k] = heads_[c];
            heads_[c] = static_cast<int>(k);
        }
        // Keys crowded into a few cells would take a comparison per pair: past a budget
        // linear in their number, the clusters decide.
        std::size_t budget = 8 * (ofA + ofB);
        const auto near = [&](T key) {
            const std::size_t last = cell(key + reach);
            for (std::size_t c = cell(key - reach); c <= last; ++c)
                for (int k = heads_[c]; k >= 0; k = links_[static_cast<std::size_t>(k)]) {
                    if (std::fabs(keysB_[static_cast<std::size_t>(k)] - key) <= reach) return true;
                    if (--budget == 0) return true;
                }
            return false;
        };
        for (std::size_t k = 0; k < ofA; ++k) {
            const T key = keysA_[k];
            if (near(key) || (key < reach && near(key + 2)) || (key > 2 - reach && near(key - 2))) return true;
        }
        return false;
    }

    // The cluster of length directions from position first (modulo their count).
    bool cluster(std::size_t first, std::size_t length, bool circle)
    {
        if (length < 2) return false;
        const std::size_t n = directions_.size();
        members_.clear();
        bool hasA = false, hasB = false;
        for (std::size_t k = 0; k < length; ++k) {
            const Direction& d = directions_[wrap(first + k, n)];
            members_.push_back(d);
            hasA = hasA || d.ofA;
            hasB = hasB || !d.ofA;
        }
        if (!hasA || !hasB) return false;
        const T u = std::numeric_limits<T>::epsilon() / 2;
        const T tau = 1024 * u;
        // The spread of the keys, and hence at most twice it of the directions.
        T width = members_.back().key - members_.front().key;
        if (width < 0) width += 2;
        if (circle) width = 2;
        T longest = 0;
        const Direction& reference = members_.front();
        T dx, dy;
        halfPlane(reference.ofA ? a_ : b_, reference.edge, dx, dy);
        const T norm = std::fabs(dx) + dy;
        const T rx = dx / norm, ry = dy / norm;
        for (Direction& d : members_) {
            const ProjectedEdges<T>& c = d.ofA ? a_ : b_;
            const std::size_t e = static_cast<std::size_t>(d.edge);
            d.offset = rx * c.y[e] - ry * c.x[e];
            longest = std::max(longest, extent(c, d.edge));
        }
        const T tolerance = 2 * tau * longest + (8 * width + 256 * u) * scale_;
        std::sort(members_.begin(), members_.end(),
                  [](const Direction& p, const Direction& q) { return p.offset < q.offset; });
        for (std::size_t k = 0; k < members_.size(); ++k) {
            for (std::size_t l = k + 1; l < members_.size() && members_[l].offset - members_[k].offset <= tolerance;
                 ++l) {
                const Direction& p = members_[k];
                const Direction& q = members_[l];
                if (p.ofA == q.ofA) continue;
                const int e = p.ofA ? p.edge : q.edge;
                const int f = p.ofA ? q.edge : p.edge;
                // Pairs of meeting boxes had their test in the sweep.
                if (overlap(edgeBox(a_, e), edgeBox(b_, f))) continue;
                if (test(e, f)) return true;
            }
        }
        return false;
    }

    const ProjectedEdges<T>& a_;
    const ProjectedEdges<T>& b_;
    std::vector<int>* indexes_ = nullptr;
    bool met_ = false;
    T scale_ = 0;
    T margin_ = 0;
    bool exact_ = true;
    std::vector<Chain>&chainA_, &chainB_;
    std::vector<std::pair<T, int>>&orderA_, &orderB_;
    std::vector<int>&activeA_, &activeB_;
    std::vector<Direction>&directions_, &members_;
    std::vector<std::pair<T, int>>&keyed_, &keyedScratch_;
    std::vector<std::size_t>& counts_;
    std::vector<T>&keysA_, &keysB_;
    std::vector<int>&heads_, &links_;
};

// The meetings of the edges of two curves in the plane (i, j).
template <class T>
bool meetings(const Curve<T>& first, int n, const Curve<T>& second, int m, int i, int j, std::vector<int>* indexes)
{
    typename MeetingSearch<T>::Workspace& w = MeetingSearch<T>::workspace();
    w.a.exact = w.b.exact = true;
    w.a.finite = w.b.finite = true;
    project(first, n, i, j, w.a);
    project(second, m, i, j, w.b);
    return MeetingSearch<T>(w).run(indexes);
}

}  // namespace

template <class T>
bool Curve<T>::intersects(const Curve<T>& other, int i, int j) const
{
    const char* where = "bool Curve<T>::intersects(const Curve<T>&,int,int) const";
    requireAxes(i, j, where);
    other.requireAxes(i, j, where);
    const int n = numEdges();
    const int m = other.numEdges();
    if (n == 0 || m == 0) return false;
    return meetings(*this, n, other, m, i, j, nullptr);
}

template <class T>
bool Curve<T>::selfIntersects(int i, int j)
{
    requireAxes(i, j, "bool Curve<T>::selfIntersects(int,int)");
    __ConcreteEdgeIterator a(*this);
    __ConcreteEdgeIterator b(*this);
    for (; a.current(); a++) {
        for (b.rewind(); b.current(); b++) {
            if (b == a || b.isPrevious(a) || b.isNext(a)) continue;
            if (a.current()->projectionIntersects(*b.current(), i, j, nullptr)) return true;
        }
    }
    return false;
}

template <class T>
std::vector<int> Curve<T>::intersectionIndexes(const Curve<T>& other, int i, int j) const
{
    const char* where = "std::vector<int> Curve<T>::intersectionIndexes(const Curve<T>&,int,int) const";
    requireAxes(i, j, where);
    other.requireAxes(i, j, where);
    std::vector<int> indexes;
    const int n = numEdges();
    const int m = other.numEdges();
    if (n == 0 || m == 0) return indexes;
    meetings(*this, n, other, m, i, j, &indexes);
    return indexes;
}

// Splitting and joining.

template <class T>
std::vector<Curve<T>> Curve<T>::split(const std::vector<int>& indexes) const
{
    const std::string where = "std::vector<Curve<T> > Curve<T>::split(const std::vector<int>&) const";
    const std::size_t m = indexes.size() / 2;
    const int edges = numEdges();
    for (std::size_t k = 0; k < m; ++k) {
        const int a = indexes[2 * k];
        const int b = indexes[2 * k + 1];
        if (a < 0 || b < 0 || a >= edges || b >= edges) raise<UsageError>(where, "No such edge");
        if (a >= b || (k + 1 < m && b > indexes[2 * k + 2]))
            raise<UsageError>(where, "Edge pairs must be increasing and must not overlap");
    }

    std::vector<Curve<T>> pieces;
    pieces.reserve(m + 1);
    for (std::size_t k = 0; k <= m; ++k) {
        pieces.emplace_back(*this);
        pieces.back().detach();
    }
    for (std::size_t k = m; k >= 1; --k) {
        const int a = indexes[2 * k - 2];
        const int b = indexes[2 * k - 1];
        pieces[k].removeOutside(a, b + 1);
        pieces[0].remove(a + 1, b);
    }
    return pieces;
}

template <class T>
std::vector<Curve<T>> Curve<T>::split(const Curve<T>& other, int i, int j) const
{
    return split(intersectionIndexes(other, i, j));
}

template <class T>
Curve<T> Curve<T>::join(const Curve<T>& other) const
{
    const int n = this->getNumVertices();
    const int m = other.getNumVertices();
    if (n == 0 || m == 0) raise<SizeError>("Curve<T> Curve<T>::join(const Curve<T>&) const", "Cannot join an empty curve");
    int p = 0;
    int q = 0;
    this->closestPoints(other, p, q);
    Curve<T> result(this->getSpace(), n + m + 2, 0, 0, false);
    int k = 0;
    for (int v = 0; v <= p; ++v) result.vertex(k++) = this->vertex(v);
    for (int v = q; v < m; ++v) result.vertex(k++) = other.vertex(v);
    for (int v = 0; v <= q; ++v) result.vertex(k++) = other.vertex(v);
    for (int v = p; v < n; ++v) result.vertex(k++) = this->vertex(v);
    return result;
}

GEOMETRY_INSTANTIATE(Curve)
