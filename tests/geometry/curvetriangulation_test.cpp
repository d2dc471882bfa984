#include "geometry/curvetriangulation.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "geometry/curve.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace curvetriangulation_test {

namespace {

using Points = std::vector<std::pair<double, double>>;
using Wide = __int128;

const double pi = 3.141592653589793;

// A closed curve of three dimensions; the third coordinate plays no part.
Curve<float> curve(const Points& p)
{
    Curve<float> c(3, static_cast<int>(p.size()), 0, 0, false);
    for (std::size_t k = 0; k < p.size(); ++k) {
        Vector<float>& v = c.vertex(static_cast<int>(k));
        v[0] = static_cast<float>(p[k].first);
        v[1] = static_cast<float>(p[k].second);
        v[2] = 7.0f;
    }
    return c;
}

// Coordinates as integers in units of 2^-40: exact for floats of magnitude between
// 2^-17 and 2^20 (and zero), so that the orientation below is exact.
struct Exact {
    long long x;
    long long y;
};

std::vector<Exact> exact(const Curve<float>& c)
{
    std::vector<Exact> out;
    for (int k = 0; k < c.getNumVertices(); ++k) {
        const double x = std::ldexp(static_cast<double>(c.vertex(k)[0]), 40);
        const double y = std::ldexp(static_cast<double>(c.vertex(k)[1]), 40);
        EXPECT_TRUE(std::trunc(x) == x && std::trunc(y) == y && std::fabs(x) < 0x1p60 && std::fabs(y) < 0x1p60);
        out.push_back({static_cast<long long>(x), static_cast<long long>(y)});
    }
    return out;
}

Wide cross(const Exact& a, const Exact& b, const Exact& c)
{
    return Wide(b.x - a.x) * Wide(c.y - a.y) - Wide(b.y - a.y) * Wide(c.x - a.x);
}

int sign(Wide v)
{
    return (v > 0) - (v < 0);
}

bool onSegment(const Exact& p, const Exact& q, const Exact& r)
{
    return std::min(p.x, q.x) <= r.x && r.x <= std::max(p.x, q.x) && std::min(p.y, q.y) <= r.y &&
           r.y <= std::max(p.y, q.y);
}

bool meet(const Exact& a, const Exact& b, const Exact& c, const Exact& d)
{
    const int d1 = sign(cross(a, b, c)), d2 = sign(cross(a, b, d)), d3 = sign(cross(c, d, a)), d4 = sign(cross(c, d, b));
    if (d1 * d2 < 0 && d3 * d4 < 0) return true;
    return (d1 == 0 && onSegment(a, b, c)) || (d2 == 0 && onSegment(a, b, d)) || (d3 == 0 && onSegment(c, d, a)) ||
           (d4 == 0 && onSegment(c, d, b));
}

// Every pair of edges that are not neighbours, in exact arithmetic.
bool bruteSimple(const Curve<float>& c)
{
    const std::vector<Exact> p = exact(c);
    const std::size_t n = p.size();
    if (n < 3) return false;
    for (std::size_t i = 0; i < n; ++i)
        if (p[i].x == p[(i + 1) % n].x && p[i].y == p[(i + 1) % n].y) return false;
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = i + 2; j < n; ++j) {
            if (i == 0 && j == n - 1) continue;
            if (meet(p[i], p[(i + 1) % n], p[j], p[(j + 1) % n])) return false;
        }
    return true;
}

// Twice the signed area, exactly.
Wide twiceArea(const std::vector<Exact>& p)
{
    Wide sum = 0;
    for (std::size_t k = 0; k < p.size(); ++k) {
        const Exact& a = p[k];
        const Exact& b = p[(k + 1) % p.size()];
        sum += Wide(a.x) * b.y - Wide(a.y) * b.x;
    }
    return sum;
}

// A random polygon around the origin: sorted angles, random radii.
Points starShaped(std::mt19937& random, int n, double inner, double outer)
{
    std::uniform_real_distribution<double> angle(0, 2 * pi), radius(inner, outer);
    std::vector<double> a(static_cast<std::size_t>(n));
    for (double& v : a) v = angle(random);
    std::sort(a.begin(), a.end());
    Points p;
    for (const double v : a) {
        const double r = radius(random);
        p.emplace_back(r * std::cos(v), r * std::sin(v));
    }
    return p;
}

// Checks that the triangles cover the polygon once: n - 2 of them, each turning as
// the polygon does with positive area, their areas adding up to the polygon's, each
// edge of the polygon a side of one triangle along it and every other side shared by
// two triangles in opposite directions.
void expectTriangulation(const Curve<float>& c, const std::vector<CurveTriangulation::Triangle>& t)
{
    const std::vector<Exact> p = exact(c);
    const int n = static_cast<int>(p.size());
    ASSERT_EQ(static_cast<int>(t.size()), n - 2);
    const Wide area = twiceArea(p);
    ASSERT_NE(area, 0);
    const int turn = sign(area);
    Wide sum = 0;
    std::map<std::pair<int, int>, int> sides;
    for (const auto& f : t) {
        for (const int k : f) ASSERT_TRUE(k >= 0 && k < n);
        const Wide twice = cross(p[static_cast<std::size_t>(f[0])], p[static_cast<std::size_t>(f[1])],
                                 p[static_cast<std::size_t>(f[2])]);
        ASSERT_EQ(sign(twice), turn) << f[0] << " " << f[1] << " " << f[2];
        sum += twice;
        for (int e = 0; e < 3; ++e) ++sides[{f[static_cast<std::size_t>(e)], f[static_cast<std::size_t>((e + 1) % 3)]}];
    }
    EXPECT_TRUE(sum == area);
    for (int k = 0; k < n; ++k) {
        const auto edge = std::make_pair(k, (k + 1) % n);
        ASSERT_EQ(sides[edge], 1) << "edge " << k;
        sides.erase(edge);
    }
    for (const auto& [side, uses] : sides) {
        ASSERT_EQ(uses, 1);
        const auto back = sides.find({side.second, side.first});
        ASSERT_TRUE(back != sides.end() && back->second == 1) << side.first << " " << side.second;
    }
}

Points reversed(Points p)
{
    std::reverse(p.begin(), p.end());
    return p;
}

// A point at angle a and radius r.
std::pair<double, double> polar(double r, double a)
{
    return {std::round(r * std::cos(a)), std::round(r * std::sin(a))};
}

// The ring between radii 300 and 600, open over a quarter turn.
Points cShape()
{
    Points p;
    for (int k = 0; k <= 48; ++k) p.push_back(polar(600, pi / 4 + 1.5 * pi * k / 48));
    for (int k = 48; k >= 0; --k) p.push_back(polar(300, pi / 4 + 1.5 * pi * k / 48));
    return p;
}

// A U with a point at every unit along its straight sides.
Points uShape()
{
    const Points corners = {{0, 0}, {12, 0}, {12, 12}, {8, 12}, {8, 4}, {4, 4}, {4, 12}, {0, 12}};
    Points p;
    for (std::size_t k = 0; k < corners.size(); ++k) {
        const auto [x0, y0] = corners[k];
        const auto [x1, y1] = corners[(k + 1) % corners.size()];
        const int steps = static_cast<int>(std::max(std::fabs(x1 - x0), std::fabs(y1 - y0)));
        for (int s = 0; s < steps; ++s) p.emplace_back(x0 + (x1 - x0) * s / steps, y0 + (y1 - y0) * s / steps);
    }
    return p;
}

// The limacon r = 400 + 300 cos a, dimpled at a = pi.
Points kidney()
{
    Points p;
    for (int k = 0; k < 96; ++k) p.push_back(polar(400 + 300 * std::cos(2 * pi * k / 96), 2 * pi * k / 96));
    return p;
}

Points star(int spikes)
{
    Points p;
    for (int k = 0; k < 2 * spikes; ++k) p.push_back(polar(k % 2 ? 100 : 1000, pi * k / spikes));
    return p;
}

// Teeth one wide and 50 high on a bar one high.
Points comb(int teeth)
{
    const double w = 2 * teeth - 1;
    Points p = {{0, 0}, {w, 0}};
    for (int i = teeth - 1; i >= 0; --i) {
        p.emplace_back(2 * i + 1, 50);
        p.emplace_back(2 * i, 50);
        if (i > 0) {
            p.emplace_back(2 * i, 1);
            p.emplace_back(2 * i - 1, 1);
        }
    }
    return p;
}

// A band 20 wide winding three times about the origin, 60 apart.
Points spiral()
{
    Points p;
    const int steps = 300;
    const double turns = 3;
    auto at = [&](int k, double offset) {
        const double a = 2 * pi * turns * k / steps;
        return polar(100 + 60 * a / (2 * pi) + offset, a);
    };
    for (int k = 0; k <= steps; ++k) p.push_back(at(k, 10));
    for (int k = steps; k >= 0; --k) p.push_back(at(k, -10));
    return p;
}

} // namespace

// The sweep answers as the test of every pair: on polygons of a small grid, full of
// touching points and overlapping edges, and on polygons with a point moved onto or
// within a few units of the last place of an edge that is no neighbour of it, and on
// polygons around a centre rounded to a coarse grid.
TEST(CurveTriangulationTest, SimplicityAgreesWithEveryPairTested)
{
    std::mt19937 random(91);
    int simple = 0, crossing = 0;
    for (int trial = 0; trial < 3000; ++trial) {
        const int n = 4 + static_cast<int>(random() % 12);
        std::uniform_int_distribution<int> coordinate(0, trial % 2 ? 5 : 40);
        Points p;
        for (int k = 0; k < n; ++k) p.emplace_back(coordinate(random), coordinate(random));
        const Curve<float> c = curve(p);
        const bool expected = bruteSimple(c);
        ASSERT_EQ(CurveTriangulation::isSimple(c), expected) << "trial " << trial;
        ++(expected ? simple : crossing);
    }
    for (int trial = 0; trial < 2000; ++trial) {
        const int n = 6 + static_cast<int>(random() % 40);
        Points p = starShaped(random, n, 1, 1000);
        // Point j onto edge e, which is no neighbour of it, then nudged.
        const int e = static_cast<int>(random() % static_cast<unsigned>(n));
        const int j = (e + 2 + static_cast<int>(random() % static_cast<unsigned>(n - 3))) % n;
        const auto [ax, ay] = p[static_cast<std::size_t>(e)];
        const auto [bx, by] = p[static_cast<std::size_t>((e + 1) % n)];
        const double t = std::uniform_real_distribution<double>(0, 1)(random);
        float x = static_cast<float>(ax + t * (bx - ax)), y = static_cast<float>(ay + t * (by - ay));
        for (int s = static_cast<int>(random() % 5) - 2; s != 0; s += s > 0 ? -1 : 1) x = std::nextafter(x, s > 0 ? 2e3f : -2e3f);
        p[static_cast<std::size_t>(j)] = {x, y};
        const Curve<float> c = curve(p);
        const bool expected = bruteSimple(c);
        ASSERT_EQ(CurveTriangulation::isSimple(c), expected) << "trial " << trial;
        ++(expected ? simple : crossing);
    }
    // Polygons around a centre on a coarse grid: simple or not by a point in line.
    for (int trial = 0; trial < 2000; ++trial) {
        Points p = starShaped(random, 4 + static_cast<int>(random() % 30), 0, 12);
        for (auto& [x, y] : p) {
            x = std::round(x);
            y = std::round(y);
        }
        const Curve<float> c = curve(p);
        const bool expected = bruteSimple(c);
        ASSERT_EQ(CurveTriangulation::isSimple(c), expected) << "trial " << trial;
        ++(expected ? simple : crossing);
    }
    EXPECT_GT(simple, 1000);
    EXPECT_GT(crossing, 1000);
}

TEST(CurveTriangulationTest, CrossingTouchingAndOverlappingCurvesAreNotSimple)
{
    const struct {
        const char* name;
        Points p;
        bool simple;
    } cases[] = {
        {"square", {{0, 0}, {2, 0}, {2, 2}, {0, 2}}, true},
        {"triangle", {{0, 0}, {2, 0}, {0, 2}}, true},
        {"figure eight", {{0, 0}, {2, 2}, {2, 0}, {0, 2}}, false},
        {"touching point", {{0, 0}, {4, 0}, {4, 4}, {2, 0}, {0, 4}}, false},
        {"touching corners", {{0, 0}, {2, 0}, {2, 2}, {4, 2}, {4, 4}, {2, 4}, {2, 2}, {0, 2}}, false},
        {"collinear overlap", {{0, 0}, {4, 0}, {4, 2}, {3, 0}, {1, 0}, {1, -2}}, false},
        {"spike back along an edge", {{0, 0}, {4, 0}, {2, 0}, {2, 3}}, false},
        {"repeated point", {{0, 0}, {2, 0}, {2, 0}, {2, 2}}, false},
        {"two points", {{0, 0}, {2, 0}}, false},
        {"not finite", {{0, 0}, {2, 0}, {std::nan(""), 2}}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(CurveTriangulation::isSimple(curve(c.p)), c.simple) << c.name;
    // The figure eight of many points, its waist crossing far from any vertex.
    Points eight;
    for (int k = 0; k < 400; ++k) {
        const double a = 2 * pi * k / 400;
        eight.emplace_back(std::round(1000 * std::sin(a)), std::round(500 * std::sin(2 * a)));
    }
    EXPECT_FALSE(CurveTriangulation::isSimple(curve(eight)));
    EXPECT_TRUE(CurveTriangulation::triangulate(curve(eight)).empty());
}

// Each drawn outline, either way round, is cut into triangles that cover it once.
TEST(CurveTriangulationTest, SimpleCurvesAreCoveredOnceByTrianglesOfPositiveArea)
{
    const struct {
        const char* name;
        Points p;
    } shapes[] = {
        {"c", cShape()},          {"u with points in line", uShape()}, {"kidney", kidney()}, {"star", star(40)},
        {"comb", comb(60)},       {"spiral", spiral()},
        {"square with points on its sides", {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 1}, {3, 2}, {3, 3}, {2, 3}, {0, 3}, {0, 1}}},
    };
    for (const auto& shape : shapes)
        for (const bool backward : {false, true}) {
            SCOPED_TRACE(std::string(shape.name) + (backward ? " backward" : ""));
            const Curve<float> c = curve(backward ? reversed(shape.p) : shape.p);
            ASSERT_TRUE(CurveTriangulation::isSimple(c));
            expectTriangulation(c, CurveTriangulation::triangulate(c));
        }
    std::mt19937 random(7);
    for (int trial = 0; trial < 300; ++trial) {
        SCOPED_TRACE(trial);
        Points p = starShaped(random, 3 + static_cast<int>(random() % 200), 1, 1000);
        for (auto& [x, y] : p) {
            x = std::round(x);
            y = std::round(y);
        }
        const Curve<float> c = curve(p);
        if (!bruteSimple(c) || twiceArea(exact(c)) == 0) continue;
        expectTriangulation(c, CurveTriangulation::triangulate(c));
    }
}

// A dimpled contour in float coordinates at several widths, up to the widest mesh a
// stack may set, where rounding leaves many corners turning the other way; and a long
// comb whose teeth hide most corners from one another.
TEST(CurveTriangulationTest, WideCurvesAreCoveredToo)
{
    for (const int width : {150, 151, 1000, 4096, 65536}) {
        SCOPED_TRACE(width);
        Points dimpled;
        for (int k = 0; k < width; ++k) {
            const double a = 2 * pi * k / width;
            const double r = 400 + 300 * std::cos(a);
            dimpled.emplace_back(512 + r * std::cos(a), 512 - r * std::sin(a));
        }
        const Curve<float> c = curve(dimpled);
        expectTriangulation(c, CurveTriangulation::triangulate(c));
    }
    Points circle;
    for (int k = 0; k < 65536; ++k) circle.push_back(polar(100000, 2 * pi * k / 65536));
    expectTriangulation(curve(circle), CurveTriangulation::triangulate(curve(circle)));
    const Curve<float> teeth = curve(comb(3000));
    expectTriangulation(teeth, CurveTriangulation::triangulate(teeth));
}

TEST(CurveTriangulationTest, CurvesThatAreNotSimpleOrEncloseNoAreaGiveNoTriangles)
{
    const Points cases[] = {
        {{0, 0}, {2, 2}, {2, 0}, {0, 2}},
        {{0, 0}, {1, 1}, {2, 2}},
        {{0, 0}, {2, 0}},
        {},
    };
    for (const Points& p : cases) EXPECT_TRUE(CurveTriangulation::triangulate(curve(p)).empty()) << p.size();
}

}  // namespace curvetriangulation_test
