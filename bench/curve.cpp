// Planar measures and tests of curves beside Boost.Geometry on the same coordinates:
// point containment of 10^5 random points in a 1000-vertex polygon, twice the signed
// area and the length of a 10^6-vertex polygon (and of a 1000-vertex one), and the intersection test of two
// disjoint 1000-vertex polylines (random real and integral pixel coordinates), and of
// two closed 2000-vertex curves that do not meet, one around the other, so that the
// test cannot end early.

#include <cmath>
#include <numbers>
#include <random>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

#include "geometry/curve.h"

#ifdef SERIVO_HAVE_BOOST
#include <boost/geometry.hpp>
#include <boost/geometry/geometries/linestring.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>
#endif

namespace {

using Points = std::vector<std::pair<double, double>>;

// A simple star-shaped polygon of n vertices around (cx, cy), counter-clockwise.
Points starPolygon(int n, double radius, unsigned seed, bool integral)
{
    std::mt19937 engine(seed);
    std::uniform_real_distribution<double> jitter(0.0, 0.5);
    std::uniform_real_distribution<double> scale(0.6, 1.0);
    Points p;
    p.reserve(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k) {
        const double angle = 2 * std::numbers::pi * (k + jitter(engine)) / n;
        const double r = radius * scale(engine);
        double x = r * std::cos(angle);
        double y = r * std::sin(angle);
        if (integral) {
            x = std::round(x);
            y = std::round(y);
        }
        p.emplace_back(x, y);
    }
    return p;
}

// A random walk of n vertices starting at (x0, y0).
Points polyline(int n, double x0, double y0, double width, unsigned seed, bool integral)
{
    std::mt19937 engine(seed);
    std::uniform_real_distribution<double> u(0.0, width);
    Points p;
    for (int k = 0; k < n; ++k) {
        double x = x0 + u(engine);
        double y = y0 + u(engine);
        if (integral) {
            x = std::round(x);
            y = std::round(y);
        }
        p.emplace_back(x, y);
    }
    return p;
}

Curve<double> curveOf(const Points& p, bool open)
{
    Curve<double> c(2, static_cast<int>(p.size()), 0, 0, open);
    for (std::size_t k = 0; k < p.size(); ++k) {
        Vector<double>& v = c[static_cast<int>(k)];
        v[0] = p[k].first;
        v[1] = p[k].second;
    }
    return c;
}

const Points& queryPoints()
{
    static const Points q = [] {
        std::mt19937 engine(99);
        std::uniform_real_distribution<double> u(-120.0, 120.0);
        Points r(100000);
        for (auto& p : r) p = {u(engine), u(engine)};
        return r;
    }();
    return q;
}

const Points& smallPolygon()
{
    static const Points p = starPolygon(1000, 100.0, 1, false);
    return p;
}

// The polygon of 10^6 vertices, or of 1000 (which stays in the cache).
const Points& largePolygon(int n)
{
    static const Points large = starPolygon(1000000, 1000.0, 2, false);
    static const Points small = starPolygon(1000, 1000.0, 2, false);
    return n == 1000 ? small : large;
}

void curveContains(benchmark::State& state)
{
    const Curve<double> curve = curveOf(smallPolygon(), false);
    const Points& q = queryPoints();
    Vector<double> point(2u);
    long inside = 0;
    for (auto _ : state) {
        inside = 0;
        for (const auto& p : q) {
            point[0] = p.first;
            point[1] = p.second;
            inside += curve.contains(point, 0, 1);
        }
        benchmark::DoNotOptimize(inside);
    }
    state.counters["inside"] = static_cast<double>(inside);
}
BENCHMARK(curveContains)->Unit(benchmark::kMillisecond);

void curveTwiceArea(benchmark::State& state)
{
    const Curve<double> curve = curveOf(largePolygon(static_cast<int>(state.range(0))), false);
    double area = 0;
    for (auto _ : state) {
        area = curve.twiceArea(0, 1);
        benchmark::DoNotOptimize(area);
    }
    state.counters["area"] = area / 2;
}
BENCHMARK(curveTwiceArea)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

// The same polygon appended a vertex at a time to a curve of the given dimension (the
// first two coordinates the polygon's), as a caller building one does.
void curveTwiceAreaAppended(benchmark::State& state)
{
    const int space = static_cast<int>(state.range(0));
    const Points& p = largePolygon(1000000);
    Curve<double> curve(space, 0, 0, 0, false);
    Vector<double> v(static_cast<unsigned int>(space));
    for (const auto& q : p) {
        v[0] = q.first;
        v[1] = q.second;
        curve.append(v);
    }
    double area = 0;
    for (auto _ : state) {
        area = curve.twiceArea(0, 1);
        benchmark::DoNotOptimize(area);
    }
    state.counters["area"] = area / 2;
}
BENCHMARK(curveTwiceAreaAppended)->Arg(2)->Arg(3)->Unit(benchmark::kMicrosecond);

void curveLength(benchmark::State& state)
{
    const Curve<double> curve = curveOf(largePolygon(static_cast<int>(state.range(0))), false);
    double length = 0;
    for (auto _ : state) {
        length = curve.length();
        benchmark::DoNotOptimize(length);
    }
    state.counters["length"] = length;
}
BENCHMARK(curveLength)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

// Two polylines in disjoint squares; with integral coordinates the boxes of the
// pairs are compared first.
void curveIntersects(benchmark::State& state)
{
    const bool integral = state.range(0) != 0;
    const Curve<double> a = curveOf(polyline(1000, 0, 0, 100, 3, integral), true);
    const Curve<double> b = curveOf(polyline(1000, 150, 20, 100, 4, integral), true);
    bool met = false;
    for (auto _ : state) {
        met = a.intersects(b, 0, 1);
        benchmark::DoNotOptimize(met);
    }
    state.counters["met"] = met;
}
BENCHMARK(curveIntersects)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Closed curves of n vertices about the origin: a slightly wavy circle of radius r,
// turned by phase.
Points wavyCircle(int n, double r, double phase)
{
    Points p;
    for (int k = 0; k < n; ++k) {
        const double angle = 2 * std::numbers::pi * k / n + phase;
        const double radius = r * (1 + 0.05 * std::sin(7 * angle));
        p.emplace_back(radius * std::cos(angle), radius * std::sin(angle));
    }
    return p;
}

const Points& innerCurve()
{
    static const Points p = wavyCircle(2000, 100, 0.001);
    return p;
}

const Points& outerCurve()
{
    static const Points p = wavyCircle(2000, 130, 0.0);
    return p;
}

void curveIntersectsClosed(benchmark::State& state)
{
    const Curve<double> a = curveOf(innerCurve(), false);
    const Curve<double> b = curveOf(outerCurve(), false);
    bool met = false;
    for (auto _ : state) {
        met = a.intersects(b, 0, 1);
        benchmark::DoNotOptimize(met);
    }
    state.counters["met"] = met;
}
BENCHMARK(curveIntersectsClosed)->Unit(benchmark::kMicrosecond);

#ifdef SERIVO_HAVE_BOOST
namespace bg = boost::geometry;
using BoostPoint = bg::model::d2::point_xy<double>;
using BoostPolygon = bg::model::polygon<BoostPoint, false>;  // counter-clockwise, closed
using BoostLine = bg::model::linestring<BoostPoint>;

BoostPolygon boostPolygon(const Points& p)
{
    BoostPolygon polygon;
    for (const auto& v : p) bg::append(polygon.outer(), BoostPoint(v.first, v.second));
    bg::append(polygon.outer(), BoostPoint(p.front().first, p.front().second));
    return polygon;
}

BoostLine boostLine(const Points& p, bool closed)
{
    BoostLine line;
    for (const auto& v : p) bg::append(line, BoostPoint(v.first, v.second));
    if (closed) bg::append(line, BoostPoint(p.front().first, p.front().second));
    return line;
}

void boostCoveredBy(benchmark::State& state)
{
    const BoostPolygon polygon = boostPolygon(smallPolygon());
    const Points& q = queryPoints();
    long inside = 0;
    for (auto _ : state) {
        inside = 0;
        for (const auto& p : q) inside += bg::covered_by(BoostPoint(p.first, p.second), polygon);
        benchmark::DoNotOptimize(inside);
    }
    state.counters["inside"] = static_cast<double>(inside);
}
BENCHMARK(boostCoveredBy)->Unit(benchmark::kMillisecond);

void boostArea(benchmark::State& state)
{
    const BoostPolygon polygon = boostPolygon(largePolygon(static_cast<int>(state.range(0))));
    double area = 0;
    for (auto _ : state) {
        area = bg::area(polygon);
        benchmark::DoNotOptimize(area);
    }
    state.counters["area"] = area;
}
BENCHMARK(boostArea)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

void boostLength(benchmark::State& state)
{
    const BoostLine line = boostLine(largePolygon(static_cast<int>(state.range(0))), true);
    double length = 0;
    for (auto _ : state) {
        length = bg::length(line);
        benchmark::DoNotOptimize(length);
    }
    state.counters["length"] = length;
}
BENCHMARK(boostLength)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

void boostIntersects(benchmark::State& state)
{
    const bool integral = state.range(0) != 0;
    const BoostLine a = boostLine(polyline(1000, 0, 0, 100, 3, integral), false);
    const BoostLine b = boostLine(polyline(1000, 150, 20, 100, 4, integral), false);
    bool met = false;
    for (auto _ : state) {
        met = bg::intersects(a, b);
        benchmark::DoNotOptimize(met);
    }
    state.counters["met"] = met;
}
BENCHMARK(boostIntersects)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The closed curves as closed line strings: their boundaries, not their areas.
void boostIntersectsClosed(benchmark::State& state)
{
    const BoostLine a = boostLine(innerCurve(), true);
    const BoostLine b = boostLine(outerCurve(), true);
    bool met = false;
    for (auto _ : state) {
        met = bg::intersects(a, b);
        benchmark::DoNotOptimize(met);
    }
    state.counters["met"] = met;
}
BENCHMARK(boostIntersectsClosed)->Unit(benchmark::kMicrosecond);
#endif

}  // namespace

BENCHMARK_MAIN();
