#include "registration/surfacepairing.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "geometry/curvestack.h"
#include "geometry/quadmesh.h"
#include "geometry/trimesh.h"
#include "geometry/trimeshquery.h"
#include "linalg/vorlavector.h"

namespace {

using P2 = std::array<double, 2>;
using P3 = std::array<double, 3>;

P3 minus(const P3& a, const P3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
double dot(const P3& a, const P3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
P3 cross(const P3& a, const P3& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

// Twice the signed area and the area centroid of a polygon; the vertex mean where
// it encloses nothing.
double twiceArea(const std::vector<P2>& polygon, P2& centre)
{
    const std::size_t n = polygon.size();
    double twice = 0, cx = 0, cy = 0, mx = 0, my = 0;
    for (std::size_t k = 0; k < n; ++k) {
        const P2& a = polygon[k];
        const P2& b = polygon[(k + 1) % n];
        const double c = a[0] * b[1] - b[0] * a[1];
        twice += c;
        cx += (a[0] + b[0]) * c;
        cy += (a[1] + b[1]) * c;
        mx += a[0];
        my += a[1];
    }
    if (n > 0 && std::abs(twice) > 1e-12 * (1 + std::abs(mx) + std::abs(my))) {
        centre = {cx / (3 * twice), cy / (3 * twice)};
    } else {
        centre = {n > 0 ? mx / static_cast<double>(n) : 0.0, n > 0 ? my / static_cast<double>(n) : 0.0};
    }
    return twice;
}

// The farthest crossing of the ray from c along d with the polygon, in units of d;
// negative without one. A ray through a corner crosses both its edges, whatever the
// rounding of where along them.
double rayLength(const std::vector<P2>& polygon, const P2& c, const P2& d)
{
    double best = -1;
    const std::size_t n = polygon.size();
    for (std::size_t k = 0; k < n; ++k) {
        const P2& a = polygon[k];
        const P2& b = polygon[(k + 1) % n];
        const double ex = b[0] - a[0], ey = b[1] - a[1];
        const double denominator = d[0] * ey - d[1] * ex;
        if (denominator == 0) continue;
        const double ax = a[0] - c[0], ay = a[1] - c[1];
        const double t = (ax * ey - ay * ex) / denominator;
        const double s = (ax * d[1] - ay * d[0]) / denominator;
        constexpr double slack = 1e-9;
        if (t > 0 && s >= -slack && s <= 1 + slack) best = std::max(best, t);
    }
    return best;
}

// n points spread evenly along a closed polygon from its first point on.
std::vector<P2> evenlySpaced(const std::vector<P2>& polygon, int n)
{
    const std::size_t m = polygon.size();
    std::vector<double> at(m + 1, 0.0);
    for (std::size_t k = 0; k < m; ++k) {
        const P2& a = polygon[k];
        const P2& b = polygon[(k + 1) % m];
        at[k + 1] = at[k] + std::hypot(b[0] - a[0], b[1] - a[1]);
    }
    std::vector<P2> out;
    std::size_t k = 0;
    for (int j = 0; j < n; ++j) {
        const double s = at[m] * j / n;
        while (k + 1 < m && at[k + 1] <= s) ++k;
        const double span = at[k + 1] - at[k];
        const double f = span > 0 ? (s - at[k]) / span : 0.0;
        const P2& a = polygon[k];
        const P2& b = polygon[(k + 1) % m];
        out.push_back({a[0] + f * (b[0] - a[0]), a[1] + f * (b[1] - a[1])});
    }
    return out;
}

struct Section {
    double depth = 0;
    double twice = 0;  // twice the signed area
    P2 centre{};
    std::vector<P2> outline;
};

template <class T>
std::vector<Section> sectionsOf(const CurveStack<T>& stack)
{
    std::vector<Section> sections;
    for (int i = 0; i < stack.getHeight(); ++i) {
        const Curve<T>& curve = stack[i];
        Section s;
        for (int j = 0; j < curve.getNumVertices(); ++j) {
            const Vector<T>& p = curve.vertex(j);
            s.outline.push_back({static_cast<double>(p[0]), static_cast<double>(p[1])});
            s.depth += static_cast<double>(p[2]);
        }
        if (!s.outline.empty()) s.depth /= static_cast<double>(s.outline.size());
        s.twice = twiceArea(s.outline, s.centre);
        sections.push_back(std::move(s));
    }
    return sections;
}

// Where the areas a at distances t inward from an end (t[0] = 0, t.back() the
// farthest) reach nothing outward, as a distance out of the end. Areas that change by
// less than Flat of the outer one over the distances do not shrink outward.
double beyond(const std::vector<double>& t, const std::vector<double>& a, double spacing)
{
    constexpr double Flat = 1e-3;
    const std::size_t n = t.size();
    if (n >= 3 && a[0] > 0) {
        // Least squares a = c0 + c1 t + c2 t^2, by the normal equations.
        double s[5] = {0, 0, 0, 0, 0}, r[3] = {0, 0, 0};
        for (std::size_t k = 0; k < n; ++k) {
            double power = 1;
            for (int e = 0; e < 5; ++e) {
                if (e < 3) r[e] += a[k] * power;
                s[e] += power;
                power *= t[k];
            }
        }
        const double m[3][3] = {{s[0], s[1], s[2]}, {s[1], s[2], s[3]}, {s[2], s[3], s[4]}};
        const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                           m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
        if (det != 0) {
            double c[3];
            for (int col = 0; col < 3; ++col) {
                double q[3][3];
                for (int i = 0; i < 3; ++i)
                    for (int j = 0; j < 3; ++j) q[i][j] = j == col ? r[i] : m[i][j];
                c[col] = (q[0][0] * (q[1][1] * q[2][2] - q[1][2] * q[2][1]) -
                          q[0][1] * (q[1][0] * q[2][2] - q[1][2] * q[2][0]) +
                          q[0][2] * (q[1][0] * q[2][1] - q[1][1] * q[2][0])) /
                         det;
            }
            // The zero nearest the end on its outer side (t < 0), with areas growing
            // inward; a parabola that only nears zero there (a cone's apex, give or take
            // rounding) ends at its least value when that is under a quarter of the
            // outer area.
            double out = -1;
            if (c[0] > 0 && c[1] * t.back() > Flat * a[0]) {
                if (std::abs(c[2]) * t.back() < Flat * c[1]) {
                    out = c[0] / c[1];
                } else {
                    const double disc = c[1] * c[1] - 4 * c[2] * c[0];
                    if (disc >= 0) {
                        const double root = std::sqrt(disc);
                        for (const double x : {(-c[1] + root) / (2 * c[2]), (-c[1] - root) / (2 * c[2])})
                            if (x < 0 && (out < 0 || -x < out)) out = -x;
                    } else if (c[2] > 0 && -disc / (4 * c[2]) < a[0] / 4) {
                        out = c[1] / (2 * c[2]);
                    }
                }
            }
            if (out > 0) return out;
        }
    }
    if (n >= 2 && a[1] - a[0] > Flat * a[0] && t[1] > 0) return a[0] * t[1] / (a[1] - a[0]);
    return spacing / 2;
}

} // namespace

template <class T>
bool SurfacePairing<T>::suits(const CurveStack<T>& sections)
{
    if (sections.isOpen() || sections.getHeight() < 2 || sections.getSpace() != 3) return false;
    std::vector<double> depths;
    for (int i = 0; i < sections.getHeight(); ++i) {
        const Curve<T>& curve = sections[i];
        if (curve.getNumVertices() < 3) return false;
        const double z = static_cast<double>(curve.vertex(0)[2]);
        for (int j = 1; j < curve.getNumVertices(); ++j)
            if (static_cast<double>(curve.vertex(j)[2]) != z) return false;
        depths.push_back(z);
    }
    std::sort(depths.begin(), depths.end());
    return std::adjacent_find(depths.begin(), depths.end()) == depths.end();
}

namespace {

// The ends of levels at increasing depths with the given areas, low first.
std::array<double, 2> endsAlong(const std::vector<double>& depth, const std::vector<double>& area)
{
    const std::size_t n = depth.size();
    if (n == 0) return {0, 0};
    if (n < 2) return {depth.front(), depth.front()};
    const double span = depth.back() - depth.front();
    const double spacing = span / static_cast<double>(n - 1);
    // The outer third of the levels of each end, at least three.
    const std::size_t m = std::min(n, std::max<std::size_t>(3, n / 3));
    std::vector<double> t, a;
    for (std::size_t k = 0; k < m; ++k) {
        t.push_back(depth[k] - depth.front());
        a.push_back(area[k]);
    }
    const double low = depth.front() - std::min(beyond(t, a, spacing), span);
    t.clear();
    a.clear();
    for (std::size_t k = 0; k < m; ++k) {
        t.push_back(depth.back() - depth[n - 1 - k]);
        a.push_back(area[n - 1 - k]);
    }
    return {low, depth.back() + std::min(beyond(t, a, spacing), span)};
}

} // namespace

template <class T>
typename SurfacePairing<T>::Ends SurfacePairing<T>::endsOf(const CurveStack<T>& stack)
{
    std::vector<Section> sections = sectionsOf(stack);
    std::sort(sections.begin(), sections.end(), [](const Section& a, const Section& b) { return a.depth < b.depth; });
    std::vector<double> depth, area;
    for (const Section& s : sections) {
        depth.push_back(s.depth);
        area.push_back(std::abs(s.twice) / 2);
    }
    const std::array<double, 2> ends = endsAlong(depth, area);
    return {ends[0], ends[1]};
}

template <class T>
QuadMesh<T> SurfacePairing<T>::resample(const CurveStack<T>& stack, const Ends& ends, double from, int height,
                                        int width)
{
    const std::vector<Section> inOrder = sectionsOf(stack);
    std::vector<Section> sections = inOrder;
    std::sort(sections.begin(), sections.end(), [](const Section& a, const Section& b) { return a.depth < b.depth; });
    QuadMesh<T> mesh(3, height, width, 0, 0, false);
    const Section& start = inOrder.front();
    const double turn = start.twice < 0 ? -1.0 : 1.0;
    const double angle0 = std::atan2(start.outline[0][1] - start.centre[1], start.outline[0][0] - start.centre[0]);
    // Levels run from the end of the first section of the stack.
    const bool upward = inOrder.front().depth <= inOrder.back().depth;
    // Rays eight to a point, whose outline the points then share out evenly.
    const int fine = 8 * width;
    std::vector<P2> directions;
    for (int j = 0; j < fine; ++j) {
        const double a = angle0 + turn * 2 * std::numbers::pi * j / fine;
        directions.push_back({std::cos(a), std::sin(a)});
    }
    // Each section's ray lengths, once.
    const std::size_t n = sections.size();
    std::vector<std::vector<double>> rays(n);
    for (std::size_t k = 0; k < n; ++k)
        for (const P2& d : directions)
            rays[k].push_back(std::max(0.0, rayLength(sections[k].outline, sections[k].centre, d)));
    for (int k = 0; k < height; ++k) {
        const double share = from + (1 - 2 * from) * k / (height - 1);
        const double depth = upward ? ends.low + share * (ends.high - ends.low)
                                    : ends.high - share * (ends.high - ends.low);
        P2 centre;
        std::vector<double> r;
        if (depth <= sections.front().depth || depth >= sections.back().depth) {
            const bool low = depth <= sections.front().depth;
            const std::size_t at = low ? 0 : n - 1;
            const Section& outer = sections[at];
            const double end = low ? ends.low : ends.high;
            const double span = std::abs(outer.depth - end);
            const double left = span > 0 ? std::clamp(std::abs(depth - end) / span, 0.0, 1.0) : 1.0;
            centre = outer.centre;
            r = rays[at];
            for (double& x : r) x *= std::sqrt(left);
        } else {
            std::size_t b = 1;
            while (b < n - 1 && sections[b].depth < depth) ++b;
            const Section& lo = sections[b - 1];
            const Section& hi = sections[b];
            const double f = (depth - lo.depth) / (hi.depth - lo.depth);
            centre = {lo.centre[0] + f * (hi.centre[0] - lo.centre[0]), lo.centre[1] + f * (hi.centre[1] - lo.centre[1])};
            const std::vector<double>& ra = rays[b - 1];
            const std::vector<double>& rb = rays[b];
            for (std::size_t j = 0; j < ra.size(); ++j) r.push_back(ra[j] + f * (rb[j] - ra[j]));
        }
        std::vector<P2> ring;
        for (std::size_t j = 0; j < directions.size(); ++j)
            ring.push_back({centre[0] + r[j] * directions[j][0], centre[1] + r[j] * directions[j][1]});
        const std::vector<P2> even = evenlySpaced(ring, width);
        Curve<T>& level = mesh[k];
        for (int j = 0; j < width; ++j) {
            Vector<T>& p = level.vertex(j);
            const auto at = static_cast<std::size_t>(j);
            p[0] = static_cast<T>(even[at][0]);
            p[1] = static_cast<T>(even[at][1]);
            p[2] = static_cast<T>(depth);
        }
    }
    return mesh;
}

namespace {

// A level of a mesh in its own plane: centre, normal, in-plane axes and outline.
struct Plane {
    bool valid = false;
    P3 centre{}, normal{}, e1{}, e2{};
    std::vector<P2> outline;
};

template <class T>
Plane planeOf(const Curve<T>& curve)
{
    Plane plane;
    const int n = curve.getNumVertices();
    if (n < 3) return plane;
    std::vector<P3> points;
    P3 mean{0, 0, 0};
    for (int j = 0; j < n; ++j) {
        const Vector<T>& p = curve.vertex(j);
        points.push_back({static_cast<double>(p[0]), static_cast<double>(p[1]), static_cast<double>(p[2])});
        for (int c = 0; c < 3; ++c) mean[static_cast<std::size_t>(c)] += points.back()[static_cast<std::size_t>(c)] / n;
    }
    // Newell's normal.
    P3 normal{0, 0, 0};
    for (int j = 0; j < n; ++j) {
        const P3 c = cross(minus(points[static_cast<std::size_t>(j)], mean),
                           minus(points[static_cast<std::size_t>((j + 1) % n)], mean));
        for (int c2 = 0; c2 < 3; ++c2) normal[static_cast<std::size_t>(c2)] += c[static_cast<std::size_t>(c2)];
    }
    const double length = std::sqrt(dot(normal, normal));
    if (!(length > 0)) return plane;
    for (double& x : normal) x /= length;
    const P3 other = std::abs(normal[0]) < 0.9 ? P3{1, 0, 0} : P3{0, 1, 0};
    P3 e1 = cross(normal, other);
    const double l1 = std::sqrt(dot(e1, e1));
    for (double& x : e1) x /= l1;
    const P3 e2 = cross(normal, e1);
    for (const P3& p : points) {
        const P3 d = minus(p, mean);
        plane.outline.push_back({dot(d, e1), dot(d, e2)});
    }
    P2 c2;
    twiceArea(plane.outline, c2);
    for (P2& p : plane.outline) p = {p[0] - c2[0], p[1] - c2[1]};
    for (int c = 0; c < 3; ++c) {
        const auto i = static_cast<std::size_t>(c);
        plane.centre[i] = mean[i] + c2[0] * e1[i] + c2[1] * e2[i];
    }
    plane.normal = normal;
    plane.e1 = e1;
    plane.e2 = e2;
    plane.valid = true;
    return plane;
}

template <class T>
bool sameSize(const QuadMesh<T>& a, const QuadMesh<T>& b)
{
    if (a.getHeight() != b.getHeight() || a.getHeight() == 0) return false;
    for (int i = 0; i < a.getHeight(); ++i)
        if (a[i].getNumVertices() != b[i].getNumVertices()) return false;
    return true;
}

} // namespace

namespace {

// Target levels more than this many degrees across the moving ones are taken as cut at
// another slant of the structure.
constexpr double AcrossDegrees = 5.0;

// The levels of a mesh along its depth: their planes, the depth axis (the levels'
// mean normal, turned so that depths grow with the level index), each level's depth
// and area, and the ends. Not valid unless every level has a plane, the normals agree
// within 60 degrees and the depths grow strictly.
struct Along {
    bool valid = false;
    std::vector<Plane> planes;
    P3 axis{};
    std::vector<double> depth, area;
    double low = 0, high = 0;
};

template <class T>
Along alongOf(const QuadMesh<T>& mesh)
{
    Along along;
    const int h = mesh.getHeight();
    if (h < 2) return along;
    P3 sum{0, 0, 0};
    for (int i = 0; i < h; ++i) {
        along.planes.push_back(planeOf(mesh[i]));
        const Plane& plane = along.planes.back();
        if (!plane.valid) return along;
        const double sign = i > 0 && dot(plane.normal, along.planes.front().normal) < 0 ? -1.0 : 1.0;
        for (std::size_t c = 0; c < 3; ++c) sum[c] += sign * plane.normal[c];
    }
    const double length = std::sqrt(dot(sum, sum));
    if (!(length > 0)) return along;
    for (double& x : sum) x /= length;
    if (dot(minus(along.planes.back().centre, along.planes.front().centre), sum) < 0)
        for (double& x : sum) x = -x;
    along.axis = sum;
    for (const Plane& plane : along.planes) {
        if (std::abs(dot(plane.normal, sum)) < 0.5) return along;
        along.depth.push_back(dot(plane.centre, sum));
        P2 centre;
        along.area.push_back(std::abs(twiceArea(plane.outline, centre)) / 2);
    }
    for (std::size_t k = 1; k < along.depth.size(); ++k)
        if (!(along.depth[k] > along.depth[k - 1])) return along;
    const std::array<double, 2> ends = endsAlong(along.depth, along.area);
    along.low = ends[0];
    along.high = ends[1];
    along.valid = along.high > along.low;
    return along;
}

// The ray length of a level's outline in a 3-D direction, projected into its plane.
double lengthAlong(const Plane& plane, const P3& v)
{
    const P2 d = {dot(v, plane.e1), dot(v, plane.e2)};
    const double norm = std::hypot(d[0], d[1]);
    if (!(norm > 0)) return -1;
    const double t = rayLength(plane.outline, {0, 0}, {d[0] / norm, d[1] / norm});
    // In units of the projected direction's length, so that it applies to v itself.
    return t < 0 ? t : t / norm;
}

} // namespace

template <class T>
void SurfacePairing<T>::pair(QuadMesh<T>& moving, const QuadMesh<T>& target)
{
    if (!sameSize(moving, target) || moving.getSpace() != 3 || target.getSpace() != 3) return;
    const Along mine = alongOf(moving), theirs = alongOf(target);
    if (!mine.valid || !theirs.valid) return;
    // Depth axes that run opposite ways pair the moving levels from the other end.
    const bool reversed = dot(mine.axis, theirs.axis) < 0;
    const int h = moving.getHeight();
    const std::size_t n = mine.depth.size();
    std::vector<std::vector<P3>> placed(static_cast<std::size_t>(h));
    // The moving surface at a depth: the levels about it and the weight of the upper
    // one, the centre on the depth axis; beyond the outer level, that level with its ray
    // lengths shrunk towards the end.
    struct Slab {
        std::size_t lo = 0, hi = 0;
        double f = 0, shrink = 1;
        P3 centre{};
    };
    const auto sectionAt = [&mine, n](double depth) {
        Slab at;
        if (depth <= mine.depth.front() || depth >= mine.depth.back()) {
            const bool low = depth <= mine.depth.front();
            at.lo = at.hi = low ? 0 : n - 1;
            const double end = low ? mine.low : mine.high;
            const double span = std::abs(mine.depth[at.lo] - end);
            at.shrink = span > 0 ? std::sqrt(std::clamp(std::abs(depth - end) / span, 0.0, 1.0)) : 1.0;
        } else {
            at.hi = 1;
            while (at.hi < n - 1 && mine.depth[at.hi] < depth) ++at.hi;
            at.lo = at.hi - 1;
            at.f = (depth - mine.depth[at.lo]) / (mine.depth[at.hi] - mine.depth[at.lo]);
        }
        const Plane& a = mine.planes[at.lo];
        const Plane& b = mine.planes[at.hi];
        for (std::size_t c = 0; c < 3; ++c) at.centre[c] = a.centre[c] + at.f * (b.centre[c] - a.centre[c]);
        const double offset = depth - dot(at.centre, mine.axis);
        for (std::size_t c = 0; c < 3; ++c) at.centre[c] += offset * mine.axis[c];
        return at;
    };
    // The reach of the surface from its section's centre towards v across the levels,
    // in units of v; negative where a level's outline has no such ray.
    const auto reachOf = [&mine](const Slab& at, const P3& v) {
        const double la = lengthAlong(mine.planes[at.lo], v), lb = lengthAlong(mine.planes[at.hi], v);
        if (la < 0 || lb < 0) return -1.0;
        return at.shrink * (la + at.f * (lb - la));
    };
    // Whether a point lies inside the moving surface.
    const auto inside = [&](const P3& p) {
        const double depth = dot(p, mine.axis);
        if (!(depth > mine.low && depth < mine.high)) return false;
        const Slab at = sectionAt(depth);
        P3 w = minus(p, at.centre);
        const double along = dot(w, mine.axis);
        for (std::size_t c = 0; c < 3; ++c) w[c] -= along * mine.axis[c];
        if (!(dot(w, w) > 0)) return true;
        const double reach = reachOf(at, w);
        return reach >= 1;
    };
    const double middle = (mine.low + mine.high) / 2;
    const P3 hub = sectionAt(middle).centre;
    // The target's depth axis, running as the moving one does.
    P3 axis = theirs.axis;
    if (reversed)
        for (double& x : axis) x = -x;
    for (int i = 0; i < h; ++i) {
        const auto at = static_cast<std::size_t>(i);
        const Plane& other = theirs.planes[at];
        double share = (theirs.depth[at] - theirs.low) / (theirs.high - theirs.low);
        if (reversed) share = 1 - share;
        const double depth = mine.low + share * (mine.high - mine.low);
        const Slab section = sectionAt(depth);
        const P3& centre = section.centre;
        const bool across = std::abs(dot(other.normal, mine.axis)) < std::cos(AcrossDegrees * std::numbers::pi / 180);
        // There the target level's centre stands at its depth along the target's axis
        // from the moving surface's middle, not on the moving levels' line of centres.
        P3 origin = centre;
        if (across)
            for (std::size_t c = 0; c < 3; ++c) origin[c] = hub[c] + (depth - middle) * axis[c];
        const Curve<T>& level = target[i];
        for (int j = 0; j < level.getNumVertices(); ++j) {
            const Vector<T>& q = level.vertex(j);
            const P3 towards = minus({static_cast<double>(q[0]), static_cast<double>(q[1]), static_cast<double>(q[2])},
                                     other.centre);
            // The direction across the moving levels.
            P3 v = towards;
            const double along = dot(v, mine.axis);
            for (std::size_t c = 0; c < 3; ++c) v[c] -= along * mine.axis[c];
            double t = reachOf(section, v);
            if (t < 0) {
                placed[at].clear();
                break;
            }
            // Levels of the target that lie across the moving ones (sections cut at
            // another slant of the structure): the point lies where the target level's
            // own direction from the centre leaves the moving surface, out of the
            // moving level's plane. Levels a few degrees apart are those of sections
            // cut alike, which the principal axes leave that far across each other.
            if (across && inside(origin)) {
                const auto point = [&](double s) {
                    return P3{origin[0] + s * towards[0], origin[1] + s * towards[1], origin[2] + s * towards[2]};
                };
                double in = 0, out = t > 0 ? t : 1;
                for (int grow = 0; grow < 8 && inside(point(out)); ++grow) out *= 2;
                if (!inside(point(out))) {
                    for (int step = 0; step < 48; ++step) {
                        const double mid = 0.5 * (in + out);
                        (inside(point(mid)) ? in : out) = mid;
                    }
                    const P3 p = point(in);
                    placed[at].push_back(p);
                    continue;
                }
            }
            placed[at].push_back({centre[0] + t * v[0], centre[1] + t * v[1], centre[2] + t * v[2]});
        }
    }
    for (int i = 0; i < h; ++i) {
        const std::vector<P3>& points = placed[static_cast<std::size_t>(i)];
        Curve<T>& level = moving[i];
        if (static_cast<int>(points.size()) != level.getNumVertices()) continue;
        for (int j = 0; j < level.getNumVertices(); ++j)
            for (int c = 0; c < 3; ++c)
                level.vertex(j)[c] = static_cast<T>(points[static_cast<std::size_t>(j)][static_cast<std::size_t>(c)]);
    }
}

template <class T>
typename SurfacePairing<T>::Distances SurfacePairing<T>::distances(const QuadMesh<T>& original, const QuadMesh<T>& b,
                                                                   bool scaled)
{
    Distances result;
    if (!sameSize(original, b) || original.getSpace() != 3 || b.getSpace() != 3 || original.getHeight() < 2)
        return result;
    QuadMesh<T> a(original);
    if (scaled) {
        // Per coordinate, p -> cb + f (p - ca) with f = sum u v / sum u^2 over the pairs'
        // offsets u, v from the centroids ca, cb.
        double ca[3] = {0, 0, 0}, cb[3] = {0, 0, 0};
        long n = 0;
        for (int i = 0; i < a.getHeight(); ++i)
            for (int j = 0; j < a[i].getNumVertices(); ++j, ++n)
                for (int c = 0; c < 3; ++c) {
                    ca[c] += static_cast<double>(a[i].vertex(j)[c]);
                    cb[c] += static_cast<double>(b[i].vertex(j)[c]);
                }
        double across[3] = {0, 0, 0}, own[3] = {0, 0, 0}, f[3] = {1, 1, 1};
        for (int c = 0; c < 3; ++c) {
            ca[c] /= static_cast<double>(n);
            cb[c] /= static_cast<double>(n);
        }
        for (int i = 0; i < a.getHeight(); ++i)
            for (int j = 0; j < a[i].getNumVertices(); ++j)
                for (int c = 0; c < 3; ++c) {
                    const double u = static_cast<double>(a[i].vertex(j)[c]) - ca[c];
                    across[c] += u * (static_cast<double>(b[i].vertex(j)[c]) - cb[c]);
                    own[c] += u * u;
                }
        for (int c = 0; c < 3; ++c)
            if (own[c] > 0 && across[c] > 0) f[c] = across[c] / own[c];
        a.detach();
        for (int i = 0; i < a.getHeight(); ++i)
            for (int j = 0; j < a[i].getNumVertices(); ++j) {
                Vector<T>& p = a[i].vertex(j);
                for (int c = 0; c < 3; ++c) p[c] = static_cast<T>(cb[c] + f[c] * (static_cast<double>(p[c]) - ca[c]));
            }
    }
    double pairs = 0;
    long count = 0;
    for (int i = 0; i < a.getHeight(); ++i)
        for (int j = 0; j < a[i].getNumVertices(); ++j) {
            pairs += static_cast<double>(a[i].vertex(j).sdistance(b[i].vertex(j)));
            ++count;
        }
    const TriMesh<T> aSurface = a.toTriMesh(false), bSurface = b.toTriMesh(false);
    TriMeshQuery<T> aQuery, bQuery;
    aQuery.setTriMesh(aSurface);
    bQuery.setTriMesh(bSurface);
    double surfaces = 0;
    Vector<T> closest(3);
    for (int i = 0; i < a.getHeight(); ++i)
        for (int j = 0; j < a[i].getNumVertices(); ++j) {
            const double da = static_cast<double>(bQuery.closestPoint(a[i].vertex(j), closest));
            const double db = static_cast<double>(aQuery.closestPoint(b[i].vertex(j), closest));
            surfaces += da * da + db * db;
        }
    if (count == 0) return result;
    result.pairs = std::sqrt(pairs / static_cast<double>(count));
    result.surfaces = std::sqrt(surfaces / (2.0 * static_cast<double>(count)));
    return result;
}

REGISTRATION_FOR_REAL_TYPES(template, SurfacePairing)
