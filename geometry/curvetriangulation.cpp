#include "geometry/curvetriangulation.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <optional>
#include <set>
#include <utility>

#include "geometry/curve.h"

namespace {

struct Point
{
    double x;
    double y;
};

bool operator==(const Point& a, const Point& b)
{
    return a.x == b.x && a.y == b.y;
}

bool lexLess(const Point& a, const Point& b)
{
    return a.x < b.x || (a.x == b.x && a.y < b.y);
}

// The sign of (b - a) x (c - a): 1 when a, b, c turn anticlockwise, -1 clockwise,
// 0 in line. Exact for float coordinates: the determinant is a sum of six products
// of floats, each exact in double, summed without error into an expansion when the
// rounded value is too close to zero to tell.
int orientation(const Point& a, const Point& b, const Point& c)
{
    const double left = (b.x - a.x) * (c.y - a.y);
    const double right = (b.y - a.y) * (c.x - a.x);
    const double det = left - right;
    constexpr double eps = std::numeric_limits<double>::epsilon() / 2;
    const double bound = (3 + 16 * eps) * eps * (std::fabs(left) + std::fabs(right));
    if (det > bound) return 1;
    if (-det > bound) return -1;
    const double terms[6] = {b.x * c.y, -(b.x * a.y), -(a.x * c.y), -(b.y * c.x), b.y * a.x, a.y * c.x};
    // Components without overlap, in increasing magnitude; zeros dropped.
    double h[6];
    int m = 0;
    for (const double t : terms) {
        double q = t;
        int k = 0;
        for (int i = 0; i < m; ++i) {
            const double s = q + h[i];
            const double bv = s - q;
            const double av = s - bv;
            const double e = (q - av) + (h[i] - bv);
            q = s;
            if (e != 0) h[k++] = e;
        }
        if (q != 0) h[k++] = q;
        m = k;
    }
    if (m == 0) return 0;
    return h[m - 1] > 0 ? 1 : -1;
}

// Whether r lies in the box of p and q.
bool within(const Point& p, const Point& q, const Point& r)
{
    return std::min(p.x, q.x) <= r.x && r.x <= std::max(p.x, q.x) && std::min(p.y, q.y) <= r.y &&
           r.y <= std::max(p.y, q.y);
}

// Whether the closed segments ab and cd have a point in common.
bool segmentsMeet(const Point& a, const Point& b, const Point& c, const Point& d)
{
    const int d1 = orientation(a, b, c), d2 = orientation(a, b, d);
    const int d3 = orientation(c, d, a), d4 = orientation(c, d, b);
    if (d1 * d2 < 0 && d3 * d4 < 0) return true;
    return (d1 == 0 && within(a, b, c)) || (d2 == 0 && within(a, b, d)) || (d3 == 0 && within(c, d, a)) ||
           (d4 == 0 && within(c, d, b));
}

// The curve's first two coordinates; false when one is not finite or the vertices
// have fewer than two coordinates.
bool planar(const Curve<float>& curve, std::vector<Point>& p)
{
    const int n = curve.getNumVertices();
    p.resize(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k) {
        const Vector<float>& v = curve.vertex(k);
        if (v.getSize() < 2 || !std::isfinite(v[0]) || !std::isfinite(v[1])) return false;
        p[static_cast<std::size_t>(k)] = {v[0], v[1]};
    }
    return true;
}

// The sweep: edge e runs from point e to point e + 1. Points are distinct.
class SimplicitySweep
{
public:
    explicit SimplicitySweep(const std::vector<Point>& p) : p_(p), n_(static_cast<int>(p.size())) {}

    bool run()
    {
        std::vector<int> order(static_cast<std::size_t>(n_));
        for (int k = 0; k < n_; ++k) order[static_cast<std::size_t>(k)] = k;
        std::sort(order.begin(), order.end(), [this](int a, int b) { return lexLess(at(a), at(b)); });
        for (std::size_t k = 1; k < order.size(); ++k)
            if (at(order[k - 1]) == at(order[k])) return false;
        rank_.resize(static_cast<std::size_t>(n_));
        for (int k = 0; k < n_; ++k) rank_[static_cast<std::size_t>(order[static_cast<std::size_t>(k)])] = k;

        Status status(Below{this});
        std::vector<Status::iterator> place(static_cast<std::size_t>(n_), status.end());
        for (const int v : order) {
            const int edges[2] = {(v + n_ - 1) % n_, v};
            // Edges ending here leave first; their neighbours meet.
            for (const int e : edges) {
                if (right(e) != v) continue;
                const auto it = place[static_cast<std::size_t>(e)];
                const auto above = std::next(it);
                if (it != status.begin() && above != status.end() && meet(*std::prev(it), *above)) return false;
                status.erase(it);
            }
            for (const int e : edges) {
                if (left(e) != v) continue;
                const auto it = status.insert(e).first;
                if (crossed_) return false;
                place[static_cast<std::size_t>(e)] = it;
                if (it != status.begin() && meet(*std::prev(it), e)) return false;
                const auto above = std::next(it);
                if (above != status.end() && meet(e, *above)) return false;
            }
        }
        return true;
    }

private:
    // The order of the edges crossing the sweep line, from below. An edge that starts
    // on another (or along a neighbour) marks a crossing.
    struct Below
    {
        SimplicitySweep* sweep;
        bool operator()(int s, int t) const { return sweep->below(s, t); }
    };
    using Status = std::set<int, Below>;

    const Point& at(int k) const { return p_[static_cast<std::size_t>(k)]; }
    int rankOf(int k) const { return rank_[static_cast<std::size_t>(k)]; }
    int left(int e) const { return rankOf(e) < rankOf((e + 1) % n_) ? e : (e + 1) % n_; }
    int right(int e) const { return rankOf(e) < rankOf((e + 1) % n_) ? (e + 1) % n_ : e; }

    bool below(int s, int t)
    {
        if (s == t) return false;
        const int sl = left(s), sr = right(s), tl = left(t), tr = right(t);
        int o;
        if (rankOf(tl) <= rankOf(sl)) {
            o = orientation(at(tl), at(tr), at(sl));
            if (o == 0 && tl == sl) o = orientation(at(tl), at(tr), at(sr));
            o = -o;
        } else {
            o = orientation(at(sl), at(sr), at(tl));
        }
        if (o == 0) {
            crossed_ = true;
            return s < t;
        }
        return o > 0;
    }

    // Whether two edges meet, neighbours apart.
    bool meet(int e, int f) const
    {
        if ((e + 1) % n_ == f || (f + 1) % n_ == e) return false;
        return segmentsMeet(at(e), at((e + 1) % n_), at(f), at((f + 1) % n_));
    }

    const std::vector<Point>& p_;
    const int n_;
    std::vector<int> rank_;
    bool crossed_ = false;
};

bool simple(const std::vector<Point>& p)
{
    const std::size_t n = p.size();
    if (n < 3) return false;
    if (n == 3) return !(p[0] == p[1] || p[1] == p[2] || p[2] == p[0]);
    // Neighbours that overlap leave a point of one on an edge that is no neighbour of
    // it, so with four points or more only the other pairs need a test.
    return SimplicitySweep(p).run();
}

// The corners that may lie in an ear, in a tree of alternate median cuts along the
// two axes, each node with the box of its corners, for the search of those in a box.
class CornerTree
{
public:
    CornerTree(const std::vector<Point>& p, std::vector<int> corners)
        : p_(p), ids_(std::move(corners)), boxes_(ids_.size())
    {
        build(0, ids_.size(), 0);
    }

    // Calls visit for each corner in the box of a, b and c, until it returns true;
    // whether one did.
    template <class Visit>
    bool any(const Point& a, const Point& b, const Point& c, Visit visit) const
    {
        const Box t{{std::min({a.x, b.x, c.x}), std::min({a.y, b.y, c.y})},
                    {std::max({a.x, b.x, c.x}), std::max({a.y, b.y, c.y})}};
        return search(0, ids_.size(), t, visit);
    }

    // The corners held, in the tree's order.
    const std::vector<int>& corners() const { return ids_; }

private:
    static constexpr std::size_t leaf = 8;

    struct Box
    {
        Point lo, hi;
    };

    double coordinate(int k, int axis) const
    {
        const Point& q = p_[static_cast<std::size_t>(k)];
        return axis == 0 ? q.x : q.y;
    }

    // Each node of more than a leaf's corners is kept at its middle position, which
    // no other such node shares.
    void build(std::size_t begin, std::size_t end, int axis)
    {
        if (end - begin <= leaf) return;
        Box& box = boxes_[begin + (end - begin) / 2];
        box.lo = box.hi = p_[static_cast<std::size_t>(ids_[begin])];
        for (std::size_t k = begin; k < end; ++k) {
            const Point& q = p_[static_cast<std::size_t>(ids_[k])];
            box.lo = {std::min(box.lo.x, q.x), std::min(box.lo.y, q.y)};
            box.hi = {std::max(box.hi.x, q.x), std::max(box.hi.y, q.y)};
        }
        const std::size_t mid = begin + (end - begin) / 2;
        const auto at = [this](std::size_t k) { return ids_.begin() + static_cast<std::ptrdiff_t>(k); };
        std::nth_element(at(begin), at(mid), at(end),
                         [this, axis](int i, int j) { return coordinate(i, axis) < coordinate(j, axis); });
        build(begin, mid, 1 - axis);
        build(mid, end, 1 - axis);
    }

    template <class Visit>
    bool search(std::size_t begin, std::size_t end, const Box& t, Visit& visit) const
    {
        if (end - begin <= leaf) {
            for (std::size_t k = begin; k < end; ++k) {
                const Point& q = p_[static_cast<std::size_t>(ids_[k])];
                if (q.x >= t.lo.x && q.x <= t.hi.x && q.y >= t.lo.y && q.y <= t.hi.y && visit(ids_[k])) return true;
            }
            return false;
        }
        const std::size_t mid = begin + (end - begin) / 2;
        const Box& box = boxes_[mid];
        if (box.hi.x < t.lo.x || box.lo.x > t.hi.x || box.hi.y < t.lo.y || box.lo.y > t.hi.y) return false;
        return search(begin, mid, t, visit) || search(mid, end, t, visit);
    }

    const std::vector<Point>& p_;
    std::vector<int> ids_;
    std::vector<Box> boxes_;
};

// Corners examined after each cut before the best ear among them is cut.
constexpr int earWindow = 8;

class EarClipping
{
public:
    explicit EarClipping(const std::vector<Point>& p) : p_(p), n_(static_cast<int>(p.size())) {}

    std::vector<CurveTriangulation::Triangle> run()
    {
        // The way the polygon turns, from its lowest point, where it turns strictly
        // (a point in line there would be an overlap).
        int low = 0;
        for (int k = 1; k < n_; ++k)
            if (lexLess(at(k), at(low))) low = k;
        turn_ = orientation(at((low + n_ - 1) % n_), at(low), at((low + 1) % n_));
        if (turn_ == 0) return {};

        next_.resize(static_cast<std::size_t>(n_));
        prev_.resize(static_cast<std::size_t>(n_));
        for (int k = 0; k < n_; ++k) {
            nx(k) = (k + 1) % n_;
            pv(k) = (k + n_ - 1) % n_;
        }
        // Points in line with their neighbours are set aside: each lies on the edge
        // that joins them, into which it is fanned at the end.
        inRing_.assign(static_cast<std::size_t>(n_), 1);
        int left = n_;
        std::vector<int> check(static_cast<std::size_t>(n_));
        for (int k = 0; k < n_; ++k) check[static_cast<std::size_t>(k)] = k;
        while (!check.empty() && left > 3) {
            const int v = check.back();
            check.pop_back();
            if (!inRing_[static_cast<std::size_t>(v)] || orientation(at(pv(v)), at(v), at(nx(v))) != 0) continue;
            unlink(v);
            inRing_[static_cast<std::size_t>(v)] = 0;
            --left;
            check.push_back(pv(v));
            check.push_back(nx(v));
        }
        if (left < 3) return {};
        ringNext_ = next_;

        std::vector<int> corners;
        blocking_.assign(static_cast<std::size_t>(n_), 0);
        int start = -1;
        for (int k = 0; k < n_; ++k) {
            if (!inRing_[static_cast<std::size_t>(k)]) continue;
            if (start < 0) start = k;
            if (!convex(k)) {
                blocking_[static_cast<std::size_t>(k)] = 1;
                corners.push_back(k);
            }
        }
        std::size_t blockers = corners.size();
        if (!corners.empty()) tree_.emplace(p_, std::move(corners));

        std::vector<CurveTriangulation::Triangle> ears;
        ears.reserve(static_cast<std::size_t>(left - 2));
        int v = start;
        int missed = 0;
        while (left > 3) {
            int best = -1;
            double bestShape = 0;
            int w = v;
            for (int k = 0; k < earWindow && k < left; ++k, w = nx(w)) {
                const double s = shape(w);
                if (s > bestShape || (s >= 0 && best < 0)) {
                    best = w;
                    bestShape = s;
                }
            }
            if (best < 0) {
                // None near: walk on; a whole round without an ear means none is left.
                missed += std::min(earWindow, left);
                if (missed >= left) return {};
                v = w;
                continue;
            }
            const int a = pv(best), b = nx(best);
            ears.push_back({a, best, b});
            unlink(best);
            --left;
            for (const int c : {a, b})
                if (blocking_[static_cast<std::size_t>(c)] && convex(c)) {
                    blocking_[static_cast<std::size_t>(c)] = 0;
                    --blockers;
                }
            // The tree is made again of the corners that still block when they have
            // come down to half of it.
            if (tree_ && 2 * blockers < tree_->corners().size()) {
                std::vector<int> still;
                still.reserve(blockers);
                for (const int c : tree_->corners())
                    if (blocking_[static_cast<std::size_t>(c)]) still.push_back(c);
                tree_.reset();
                if (!still.empty()) tree_.emplace(p_, std::move(still));
            }
            v = a;
            missed = 0;
        }
        const int a = v, b = nx(a), c = nx(b);
        if (turn_ * orientation(at(a), at(b), at(c)) <= 0) return {};
        ears.push_back({a, b, c});

        std::vector<CurveTriangulation::Triangle> out;
        out.reserve(static_cast<std::size_t>(n_ - 2));
        for (const auto& t : ears) fanIn(t[0], t[1], t[2], out);
        return out;
    }

private:
    const Point& at(int k) const { return p_[static_cast<std::size_t>(k)]; }
    int& nx(int k) { return next_[static_cast<std::size_t>(k)]; }
    int& pv(int k) { return prev_[static_cast<std::size_t>(k)]; }

    void unlink(int v)
    {
        nx(pv(v)) = nx(v);
        pv(nx(v)) = pv(v);
    }

    bool convex(int v) { return turn_ * orientation(at(pv(v)), at(v), at(nx(v))) > 0; }

    // The shape of v's ear (area over the square of its longest side), or -1 when v
    // is no ear: it does not turn the polygon's way, or a corner that does not lies
    // in its closed triangle.
    double shape(int v)
    {
        if (!convex(v)) return -1;
        const int a = pv(v), b = nx(v);
        const Point &pa = at(a), &pm = at(v), &pb = at(b);
        if (tree_ && tree_->any(pa, pm, pb, [&](int r) {
                return blocking_[static_cast<std::size_t>(r)] && r != a && r != v && r != b &&
                       turn_ * orientation(pa, pm, at(r)) >= 0 && turn_ * orientation(pm, pb, at(r)) >= 0 &&
                       turn_ * orientation(pb, pa, at(r)) >= 0;
            }))
            return -1;
        auto square = [](const Point& i, const Point& j) {
            const double x = i.x - j.x, y = i.y - j.y;
            return x * x + y * y;
        };
        const double area = std::fabs((pm.x - pa.x) * (pb.y - pa.y) - (pm.y - pa.y) * (pb.x - pa.x));
        const double longest = std::max({square(pa, pm), square(pm, pb), square(pb, pa)});
        return longest > 0 ? area / longest : 0;
    }

    // The points set aside on the edge from x to y, when it is an edge of the polygon.
    bool alongEdge(int x, int y) const
    {
        if ((x + 1) % n_ == y) return false;
        return inRing_[static_cast<std::size_t>(x)] && ringNext_[static_cast<std::size_t>(x)] == y;
    }

    // Triangle x, y, z, with the points set aside on its sides fanned in from the
    // corner across.
    void fanIn(int x, int y, int z, std::vector<CurveTriangulation::Triangle>& out) const
    {
        for (int r = 0; r < 3; ++r) {
            if (alongEdge(x, y)) {
                int from = x;
                for (int d = (x + 1) % n_; d != y; d = (d + 1) % n_) {
                    fanIn(from, d, z, out);
                    from = d;
                }
                fanIn(from, y, z, out);
                return;
            }
            const int t = x;
            x = y;
            y = z;
            z = t;
        }
        out.push_back({x, y, z});
    }

    const std::vector<Point>& p_;
    const int n_;
    int turn_ = 0;
    std::vector<int> next_, prev_, ringNext_;
    std::vector<char> inRing_, blocking_;
    std::optional<CornerTree> tree_;
};

} // namespace

bool CurveTriangulation::isSimple(const Curve<float>& curve)
{
    std::vector<Point> p;
    return planar(curve, p) && simple(p);
}

std::vector<CurveTriangulation::Triangle> CurveTriangulation::triangulate(const Curve<float>& curve)
{
    std::vector<Point> p;
    if (!planar(curve, p) || !simple(p)) return {};
    return EarClipping(p).run();
}
