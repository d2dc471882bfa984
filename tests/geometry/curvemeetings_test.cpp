#include "geometry/curve.h"

#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "geometry/edge.h"
#include "tests/geometry/shapes.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace curvemeetings_test {

namespace {

template <class T>
class CurveMeetingsTest : public testing::Test {};
TYPED_TEST_SUITE(CurveMeetingsTest, GeometryTypes);

using Points = std::vector<std::pair<long double, long double>>;

template <class T>
Curve<T> curveFrom(bool open, const Points& points)
{
    Curve<T> c(2, 0, 0, 0, open);
    Vector<T> v(2u);
    for (const auto& p : points) {
        v[0] = static_cast<T>(p.first);
        v[1] = static_cast<T>(p.second);
        c.append(v);
    }
    return c;
}

// The plain pairwise scan over the edge walks.
template <class T>
std::vector<int> pairwise(const Curve<T>& a, const Curve<T>& b)
{
    std::vector<int> indexes;
    typename Curve<T>::__ConcreteEdgeIterator p(a);
    typename Curve<T>::__ConcreteEdgeIterator q(b);
    for (int k = 0; p.current(); p++, ++k)
        for (q.rewind(); q.current(); q++)
            if (p.current()->projectionIntersects(*q.current(), 0, 1, nullptr)) indexes.push_back(k);
    return indexes;
}

// A closed wavy circle of n vertices about (cx, cy), turned by phase, rounded to whole
// units when asked.
Points wavy(int n, long double r, long double phase, int waves, long double cx = 0, long double cy = 0,
            bool whole = false)
{
    Points p;
    for (int k = 0; k < n; ++k) {
        const long double angle = 2 * std::numbers::pi_v<long double> * k / n + phase;
        const long double radius = r * (1 + 0.05L * std::sin(waves * angle));
        long double x = cx + radius * std::cos(angle), y = cy + radius * std::sin(angle);
        if (whole) {
            x = std::round(x);
            y = std::round(y);
        }
        p.emplace_back(x, y);
    }
    return p;
}

}  // namespace

// Smooth closed curves, whose edges come in few runs along the axes and whose
// directions nearly repeat, against the pairwise scan: nested apart, crossing,
// touching at a vertex, sharing a run of collinear edges, one the other shifted along
// its own edges (parallel edge pairs of both curves), and polygons of whole units.
TYPED_TEST(CurveMeetingsTest, SmoothClosedCurvesMatchThePairwiseScan)
{
    using T = TypeParam;
    struct Case {
        const char* what;
        Points a, b;
        bool met;
        bool onlyClosing = false;  // the meeting is on a's closing edge alone
    };
    std::vector<Case> cases;
    cases.push_back({"nested", wavy(300, 100, 0.001L, 7), wavy(300, 130, 0, 7), false});
    cases.push_back({"nested, same directions", wavy(240, 100, 0, 0), wavy(240, 130, 0, 0), false});
    cases.push_back({"crossing", wavy(300, 100, 0, 7), wavy(280, 100, 0.3L, 5, 30, 0), true});
    cases.push_back({"side by side", wavy(300, 100, 0, 3), wavy(300, 100, 0.2L, 3, 250, 10), false});
    cases.push_back({"closely nested", wavy(300, 100, 0.001L, 7), wavy(300, 100.5L, 0, 7), false});
    {
        // A short zigzag across the gap between the last and first vertices of a.
        const Points a = wavy(400, 100, 0, 7);
        Points b;
        for (int k = 0; k < 6; ++k) b.emplace_back(100 + (k % 2 ? 3 : -3), -1.3L + 0.2L * k);
        cases.push_back({"across the closing edge", a, b, true, true});
    }
    {
        Points a = wavy(200, 100, 0, 0, 0, 0, true);
        Points b = wavy(200, 50, 0, 0, 0, 0, true);
        b.insert(b.begin(), a[0]);
        cases.push_back({"touching at a vertex", a, b, true});
    }
    {
        // Two squares of 100 edges a side sharing part of one side.
        Points a, b;
        for (int k = 0; k < 100; ++k) a.emplace_back(k, 0);
        for (int k = 0; k < 100; ++k) a.emplace_back(100, k);
        for (int k = 0; k < 100; ++k) a.emplace_back(100 - k, 100);
        for (int k = 0; k < 100; ++k) a.emplace_back(0, 100 - k);
        for (const auto& p : a) b.emplace_back(p.first + 40, p.second - 100);
        cases.push_back({"shared side", a, b, true});
        Points c;
        for (const auto& p : a) c.emplace_back(p.first + 0.5L, p.second + 100.25L);
        cases.push_back({"parallel sides apart", a, c, false});
        Points d;
        for (const auto& p : a) d.emplace_back(p.first + 50.5L, p.second + 50.25L);
        cases.push_back({"sides crossing", a, d, true});
    }
    for (const Case& c : cases) {
        for (const bool open : {false, true}) {
            const Curve<T> a = curveFrom<T>(open, c.a);
            const Curve<T> b = curveFrom<T>(open, c.b);
            const std::vector<int> expected = pairwise(a, b);
            EXPECT_EQ(a.intersectionIndexes(b, 0, 1), expected) << c.what;
            EXPECT_EQ(a.intersects(b, 0, 1), !expected.empty()) << c.what;
            EXPECT_EQ(b.intersects(a, 0, 1), !expected.empty()) << c.what;
            if constexpr (!std::is_same_v<T, int>) {
                EXPECT_EQ(!expected.empty(), open ? c.met && !c.onlyClosing : c.met) << c.what;
            }
        }
    }
}

// Directions at the two ends of the key range, 0 and 2 being one direction: edges
// along the first axis, a hair above and below it, on lines apart and on one line.
TYPED_TEST(CurveMeetingsTest, DirectionsAcrossTheEndsOfTheKeysMatchThePairwiseScan)
{
    using T = TypeParam;
    Points a, b, c;
    for (int k = 0; k < 80; ++k) {
        a.emplace_back(k, (k % 2) * 1e-9L);
        b.emplace_back(k + 100, -(k % 2) * 1e-9L);
        c.emplace_back(k + 0.5L, 3 + (k % 3) * 1e-9L);
    }
    for (const Points* other : {&b, &c}) {
        const Curve<T> x = curveFrom<T>(true, a);
        const Curve<T> y = curveFrom<T>(true, *other);
        const std::vector<int> expected = pairwise(x, y);
        EXPECT_EQ(x.intersectionIndexes(y, 0, 1), expected);
        EXPECT_EQ(x.intersects(y, 0, 1), !expected.empty());
    }
}

}  // namespace curvemeetings_test
