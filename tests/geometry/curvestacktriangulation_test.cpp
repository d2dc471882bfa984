#include "geometry/curvestacktriangulation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <iostream>
#include <limits>
#include <map>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/exception.h"
#include "geometry/curve.h"
#include "geometry/curvestack.h"
#include "geometry/triangle.h"
#include "tests/common/capture.h"
#include "tests/common/errors.h"
#include "tests/geometry/shapes.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace curvestacktriangulation_test {

namespace {

using Point = std::array<long double, 3>;
using Level = std::vector<Point>;
using Tri = std::array<unsigned int, 3>;

template <class T>
class CurveStackTriangulationTest : public testing::Test {};
using FloatingTypes = testing::Types<float, double, long double>;
TYPED_TEST_SUITE(CurveStackTriangulationTest, FloatingTypes);

// A stack of the given levels, each a curve on a server of its own.
template <class T>
CurveStack<T> stackOf(const std::vector<Level>& levels, bool open)
{
    CurveStack<T> stack(3, 0, 0, 0, 0, open);
    for (const Level& level : levels) {
        Curve<T> curve(3, 0, 0, 0, open);
        for (const Point& p : level) curve.append(vectorOf<T>({p[0], p[1], p[2]}));
        stack.append(curve);
    }
    return stack;
}

// The unit square at height z, counter-clockwise seen from above.
Level square(long double z, long double side = 1)
{
    return {{0, 0, z}, {side, 0, z}, {side, side, z}, {0, side, z}};
}

template <class T>
std::vector<Tri> trianglesOf(const TriMesh<T>& mesh)
{
    std::vector<Tri> out;
    for (unsigned int t = 0; t < mesh.getNumTriangles(); ++t) {
        const Vector<unsigned int>& v = mesh.getTriangleIndexes(t);
        out.push_back({v[0], v[1], v[2]});
    }
    return out;
}

// Access to the steps and the pre-built arrays.
template <class T>
class Probe : public CurveStackTriangulation<T>
{
public:
    using CurveStackTriangulation<T>::CurveStackTriangulation;
    using CurveStackTriangulation<T>::initArrays;
    using CurveStackTriangulation<T>::triangulateOpenCurveStackMethod2;
    std::vector<unsigned int> prebuilt() const { return {this->triangles_.begin(), this->triangles_.end()}; }
    std::vector<T> normalSums() const { return {this->normals_.begin(), this->normals_.end()}; }
    std::vector<int> facets() const { return {this->nFacets_.begin(), this->nFacets_.end()}; }
};

// E = 2N - s_0 - s_(n-1), less 2 per pair when open.
std::size_t expectedCount(const std::vector<Level>& levels, bool open)
{
    std::size_t total = 0;
    for (const Level& l : levels) total += l.size();
    std::size_t e = 2 * total - levels.front().size() - levels.back().size();
    if (open) e -= 2 * (levels.size() - 1);
    return e;
}

// Checks that the triangles of each pair, in pair order, tile the band: every
// triangle has one contour edge (two cyclically adjacent vertices of one level) and a
// corner on the other level; every contour edge of levels with at least three
// vertices is used once, lower edges forward and upper edges backward in the
// triangle's corner order (the other way round when reversed); every rung between
// the levels lies on triangles in pairs run in opposite directions (the end rungs of
// an open band on one triangle).
void expectBand(const std::vector<Tri>& triangles, const std::vector<Level>& levels, bool open, bool reversed)
{
    std::vector<unsigned int> offset(levels.size() + 1, 0);
    for (std::size_t l = 0; l < levels.size(); ++l) offset[l + 1] = offset[l] + static_cast<unsigned int>(levels[l].size());
    auto levelOf = [&](unsigned int g) {
        std::size_t l = 0;
        while (g >= offset[l + 1]) ++l;
        return l;
    };
    std::size_t at = 0;
    for (std::size_t b = 1; b < levels.size(); ++b) {
        const unsigned int p = static_cast<unsigned int>(levels[b - 1].size());
        const unsigned int q = static_cast<unsigned int>(levels[b].size());
        const std::size_t count = open ? p + q - 2 : p + q;
        ASSERT_LE(at + count, triangles.size());
        std::map<std::pair<unsigned int, unsigned int>, int> edges;  // directed contour edges
        std::map<std::pair<unsigned int, unsigned int>, int> rungs;  // directed edges between the levels
        for (std::size_t t = at; t < at + count; ++t) {
            const Tri& tri = triangles[t];
            int onLower = 0;
            for (unsigned int g : tri) {
                const std::size_t l = levelOf(g);
                ASSERT_TRUE(l == b - 1 || l == b) << "pair " << b << " triangle " << t;
                onLower += l == b - 1;
            }
            ASSERT_TRUE(onLower == 1 || onLower == 2) << "pair " << b << " triangle " << t;
            for (int k = 0; k < 3; ++k) {
                const unsigned int x = tri[k], y = tri[(k + 1) % 3];
                const bool xl = levelOf(x) == b - 1, yl = levelOf(y) == b - 1;
                if (xl == yl)
                    ++edges[{x, y}];
                else
                    ++rungs[{x, y}];
            }
        }
        // Contour edges.
        for (int side = 0; side < 2; ++side) {
            const unsigned int n = side == 0 ? p : q;
            const unsigned int o = offset[b - 1 + side];
            if (n < 3) continue;
            const bool forward = (side == 0) != reversed;
            for (unsigned int k = 0; k < (open ? n - 1 : n); ++k) {
                const unsigned int a = o + k, c = o + (k + 1) % n;
                const std::pair<unsigned int, unsigned int> e = forward ? std::make_pair(a, c) : std::make_pair(c, a);
                const std::pair<unsigned int, unsigned int> back = forward ? std::make_pair(c, a) : std::make_pair(a, c);
                EXPECT_EQ(edges[e], 1) << "pair " << b << " side " << side << " edge " << k;
                EXPECT_EQ(edges[back], 0) << "pair " << b << " side " << side << " edge " << k;
            }
        }
        // Rungs: as many uses in each direction (one use at the ends of an open band).
        if (p >= 2 && q >= 2) {
            std::map<std::pair<unsigned int, unsigned int>, std::pair<int, int>> uses;
            for (const auto& [key, n] : rungs) {
                const unsigned int lo = std::min(key.first, key.second), hi = std::max(key.first, key.second);
                (key.first == lo ? uses[{lo, hi}].first : uses[{lo, hi}].second) += n;
            }
            for (const auto& [key, n] : uses) {
                const bool end = open && ((key.first == offset[b - 1] && key.second == offset[b]) ||
                                          (key.first == offset[b] - 1 && key.second == offset[b + 1] - 1));
                if (end) {
                    EXPECT_EQ(n.first + n.second, 1) << "pair " << b << " end rung";
                } else {
                    // Two triangles meet at a rung, in opposite directions; a rung that the
                    // walk and the closing split (or the table's path twice) reach has two pairs.
                    EXPECT_GE(n.first, 1) << "pair " << b << " rung " << key.first << "-" << key.second;
                    EXPECT_EQ(n.first, n.second) << "pair " << b << " rung " << key.first << "-" << key.second;
                }
            }
        }
        at += count;
    }
    EXPECT_EQ(at, triangles.size());
}

// The closest pair (i0, j0) of pair b by the double loop (L outside, or U with
// upperOuter): the first strict minimum of the squared distances.
template <class T>
std::pair<int, int> plainClosestPair(const CurveStack<T>& stack, int b, bool upperOuter)
{
    const Vertices<T>& lower = stack[b - 1];
    const Vertices<T>& upper = stack[b];
    const int p = lower.getNumVertices(), q = upper.getNumVertices();
    int i0 = 0, j0 = 0;
    T best = lower.vertex(0).sdistance(upper.vertex(0));
    for (int a = 0; a < (upperOuter ? q : p); ++a)
        for (int c = 0; c < (upperOuter ? p : q); ++c) {
            const int i = upperOuter ? c : a, j = upperOuter ? a : c;
            const T s = lower.vertex(i).sdistance(upper.vertex(j));
            if (s < best) {
                best = s;
                i0 = i;
                j0 = j;
            }
        }
    return {i0, j0};
}

// The first triangle of each closed pair starts at the closest pair (U_j0, L_i0), the
// first strict minimum of the squared distances with L outside (U outside for the
// least-area method).
template <class T>
void expectClosestStarts(const std::vector<Tri>& triangles, const CurveStack<T>& stack, bool upperOuter)
{
    unsigned int offset = 0;
    std::size_t at = 0;
    for (int b = 1; b < stack.getHeight(); ++b) {
        const int p = stack[b - 1].getNumVertices(), q = stack[b].getNumVertices();
        const auto [i0, j0] = plainClosestPair(stack, b, upperOuter);
        ASSERT_LT(at, triangles.size());
        // Two single vertices: only the closing split, which starts on the lower one.
        if (p == 1 && q == 1) {
            at += 2;
            offset += 1;
            continue;
        }
        EXPECT_EQ(triangles[at][0], offset + static_cast<unsigned int>(p + j0)) << "pair " << b;
        EXPECT_EQ(triangles[at][1], offset + static_cast<unsigned int>(i0)) << "pair " << b;
        at += static_cast<std::size_t>(p + q);
        offset += static_cast<unsigned int>(p);
    }
}

TYPED_TEST(CurveStackTriangulationTest, TwoUnitSquaresByEveryMethod)
{
    using T = TypeParam;
    const CurveStack<T> stack = stackOf<T>({square(0), square(1)}, false);
    const std::vector<Tri> walk{{4, 0, 1}, {4, 1, 5}, {5, 1, 2}, {5, 2, 6}, {6, 2, 3}, {6, 3, 7}, {3, 4, 7}, {3, 0, 4}};
    const struct {
        int method;
        std::vector<Tri> expected;
    } cases[] = {
        {1, {{4, 0, 5}, {5, 0, 1}, {5, 1, 6}, {6, 1, 2}, {6, 2, 7}, {7, 2, 3}, {3, 4, 7}, {3, 0, 4}}},
        {2, walk},
        // No candidate is acute (all are right or obtuse): the smaller sum of squared
        // sides decides, ties the lower advance.
        {3, walk},
        // Least area, traced back from the closing edge.
        {4, {{4, 0, 7}, {7, 0, 3}, {7, 3, 6}, {6, 3, 2}, {6, 2, 5}, {5, 2, 1}, {5, 1, 4}, {4, 1, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method);
        const CurveStackTriangulation<T> tiler(stack, c.method);
        const TriMesh<T>& mesh = tiler.getTriMesh();
        EXPECT_EQ(trianglesOf(mesh), c.expected);
        ASSERT_EQ(mesh.getNumVertices(), 8);
        EXPECT_EQ(mesh.getNumNormals(), 8);
        for (int g = 0; g < 8; ++g) {
            const Point p = square(g / 4)[static_cast<std::size_t>(g % 4)];
            EXPECT_EQ(coords(mesh.vertex(g)), (std::vector<long double>{p[0], p[1], p[2]}));
        }
        // Every face lies on a side of the prism: area 1/2 each, normals outward for
        // the walks and inward for the least-area method.
        for (unsigned int t = 0; t < mesh.getNumTriangles(); ++t) {
            const Triangle<T> tri = mesh.triangle(t);
            const Vector<T> n = tri.normal(false);
            EXPECT_EQ(static_cast<long double>(n.norm()), 1.0L);
            long double cx = 0, cy = 0;
            for (int k = 0; k < 3; ++k) {
                cx += static_cast<long double>(tri.vertex(k)[0]) / 3;
                cy += static_cast<long double>(tri.vertex(k)[1]) / 3;
            }
            const long double outward = static_cast<long double>(n[0]) * (cx - 0.5L) + static_cast<long double>(n[1]) * (cy - 0.5L);
            if (c.method == 4)
                EXPECT_LT(outward, 0) << "triangle " << t;
            else
                EXPECT_GT(outward, 0) << "triangle " << t;
        }
        EXPECT_EQ(static_cast<long double>(mesh.area()), 4.0L);
        expectBand(trianglesOf(mesh), {square(0), square(1)}, false, c.method == 4);
    }
    const CurveStackTriangulation<T> first(stack, 1);
    EXPECT_EQ(coords(first.getTriMesh().triangle(0).normal(true)), (std::vector<long double>{0, -1, 0}));
}

TYPED_TEST(CurveStackTriangulationTest, ThreeSquaresGiveSixteenTriangles)
{
    using T = TypeParam;
    const std::vector<Level> levels{square(0), square(1), square(2)};
    const CurveStack<T> stack = stackOf<T>(levels, false);
    for (int method = 1; method <= 4; ++method) {
        SCOPED_TRACE(method);
        const CurveStackTriangulation<T> tiler(stack, method);
        EXPECT_EQ(tiler.getTriMesh().getNumTriangles(), 16u);
        expectBand(trianglesOf(tiler.getTriMesh()), levels, false, method == 4);
    }
}

TYPED_TEST(CurveStackTriangulationTest, MethodThreeTakesTheTriangleThatIsNotAcute)
{
    using T = TypeParam;
    // Closest pair (0, 0), the first of three equal minima. A = (U0, L0, U1) is acute
    // (squared sides 6, 4, 6), B = (U0, L0, L1) is not (6, 16, 30): B is taken.
    const std::vector<Level> levels{square(0, 4), {{-1, 1, 2}, {1, 1, 2}, {3, 3, 2}, {-1, 2, 2}}};
    const CurveStackTriangulation<T> tiler(stackOf<T>(levels, false), 3);
    const std::vector<Tri> triangles = trianglesOf(tiler.getTriMesh());
    ASSERT_EQ(triangles.size(), 8u);
    EXPECT_EQ(triangles[0], (Tri{4, 0, 1}));
    expectBand(triangles, levels, false, false);
}

TYPED_TEST(CurveStackTriangulationTest, OpenPairs)
{
    using T = TypeParam;
    // d_U = d_L = 2: the upper contour advances first.
    {
        const CurveStackTriangulation<T> tiler(stackOf<T>({{{0, 0, 0}, {1, 0, 0}}, {{0, 0, 1}, {1, 0, 1}}}, true), 2);
        EXPECT_EQ(trianglesOf(tiler.getTriMesh()), (std::vector<Tri>{{2, 0, 3}, {3, 0, 1}}));
        EXPECT_EQ(tiler.getTriMesh().getNumNormals(), 4);
    }
    // One lower vertex: a fan.
    {
        const CurveStackTriangulation<T> tiler(stackOf<T>({{{0, 0, 0}}, {{0, 0, 1}, {1, 0, 1}, {2, 0, 1}}}, true), 2);
        EXPECT_EQ(trianglesOf(tiler.getTriMesh()), (std::vector<Tri>{{1, 0, 2}, {2, 0, 3}}));
    }
    // One vertex each: no triangle, both vertices.
    {
        const CurveStackTriangulation<T> tiler(stackOf<T>({{{0, 0, 0}}, {{0, 0, 1}}}, true), 2);
        EXPECT_EQ(tiler.getTriMesh().getNumTriangles(), 0u);
        EXPECT_EQ(tiler.getTriMesh().getNumVertices(), 2);
    }
    // The open walk whatever the method.
    const std::vector<Level> levels{square(0), square(1), {{0, 0, 2}, {2, 0, 2}, {2, 2, 2}}};
    for (int method : {1, 2, 3, 4, 7}) {
        const CurveStackTriangulation<T> tiler(stackOf<T>(levels, true), method);
        EXPECT_EQ(tiler.getTriMesh().getNumTriangles(), expectedCount(levels, true));
        expectBand(trianglesOf(tiler.getTriMesh()), levels, true, false);
    }
}

TYPED_TEST(CurveStackTriangulationTest, StacksWithoutTwoFilledLevelsGiveAnEmptyMesh)
{
    using T = TypeParam;
    const std::vector<std::vector<Level>> stacks{
        {}, {square(0)}, {square(0), {}}, {{}, square(1)}, {square(0), {}, square(2)}};
    for (bool open : {false, true}) {
        for (std::size_t s = 0; s < stacks.size(); ++s) {
            SCOPED_TRACE(s);
            const CurveStack<T> stack = stackOf<T>(stacks[s], open);
            for (int method = 1; method <= 4; ++method) {
                const CurveStackTriangulation<T> tiler(stack, method);
                EXPECT_EQ(tiler.getTriMesh().getNumVertices(), 0);
                EXPECT_EQ(tiler.getTriMesh().getNumTriangles(), 0u);
                EXPECT_EQ(tiler.getTriMesh().getNumNormals(), 0);
            }
        }
    }
    EXPECT_FALSE(CurveStackTriangulation<T>::check(stackOf<T>({square(0)}, false)));
    EXPECT_TRUE(CurveStackTriangulation<T>::check(stackOf<T>({square(0), {}}, false)));
}

TYPED_TEST(CurveStackTriangulationTest, UnknownMethodLeavesTheVerticesWithoutTriangles)
{
    using T = TypeParam;
    std::cerr.flush();
    testing::internal::CaptureStderr();
    const CurveStackTriangulation<T> tiler(stackOf<T>({square(0), square(1)}, false), 7);
    std::cerr.flush();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "no such method\n");
    EXPECT_EQ(tiler.getTriMesh().getNumVertices(), 8);
    EXPECT_EQ(tiler.getTriMesh().getNumTriangles(), 0u);
    EXPECT_EQ(tiler.getTriMesh().getNumNormals(), 8);
}

TYPED_TEST(CurveStackTriangulationTest, EveryMethodMakesTheExpectedCountOnRandomStacks)
{
    using T = TypeParam;
    std::mt19937 g(20261215);
    for (int trial = 0; trial < 40; ++trial) {
        const int n = 2 + static_cast<int>(g() % 4);
        std::vector<Level> levels;
        for (int l = 0; l < n; ++l) {
            const int size = 1 + static_cast<int>(g() % 12);
            Level level;
            for (int k = 0; k < size; ++k) {
                if (trial % 2) {
                    // Small integers: many equal distances.
                    level.push_back({static_cast<long double>(g() % 5), static_cast<long double>(g() % 5), 2.0L * l});
                    continue;
                }
                // A rough circle of random radius and start, running either way.
                const long double a = (l % 2 ? -1.0L : 1.0L) * 6.283185307179586L * k / size + (g() % 100) / 100.0L;
                const long double r = 1 + (g() % 1000) / 1000.0L;
                level.push_back({r * std::cos(a), r * std::sin(a), l + (g() % 100) / 1000.0L});
            }
            levels.push_back(level);
        }
        std::size_t total = 0;
        for (const Level& l : levels) total += l.size();
        for (bool open : {false, true}) {
            const CurveStack<T> stack = stackOf<T>(levels, open);
            for (int method = 1; method <= 4; ++method) {
                SCOPED_TRACE(testing::Message() << "trial " << trial << " open " << open << " method " << method);
                const CurveStackTriangulation<T> tiler(stack, method);
                const std::vector<Tri> triangles = trianglesOf(tiler.getTriMesh());
                EXPECT_EQ(triangles.size(), expectedCount(levels, open));
                for (const Tri& t : triangles)
                    for (unsigned int c : t) EXPECT_LT(c, total);
                expectBand(triangles, levels, open, !open && method == 4);
                if (!open) expectClosestStarts(triangles, stack, method == 4);
            }
        }
    }
}

TEST(CurveStackTriangulation, InstancesAgreeWhereNothingIsRounded)
{
    // Integer coordinates: every squared distance is exact in each type.
    std::mt19937 g(7);
    for (int trial = 0; trial < 20; ++trial) {
        std::vector<Level> levels;
        for (int l = 0; l < 4; ++l) {
            Level level;
            const int size = 3 + static_cast<int>(g() % 8);
            for (int k = 0; k < size; ++k)
                level.push_back({static_cast<long double>(g() % 20), static_cast<long double>(g() % 20), 3.0L * l});
            levels.push_back(level);
        }
        for (bool open : {false, true}) {
            const std::vector<Tri> f = trianglesOf(CurveStackTriangulation<float>(stackOf<float>(levels, open), 1).getTriMesh());
            const std::vector<Tri> d = trianglesOf(CurveStackTriangulation<double>(stackOf<double>(levels, open), 1).getTriMesh());
            const std::vector<Tri> x =
                trianglesOf(CurveStackTriangulation<long double>(stackOf<long double>(levels, open), 1).getTriMesh());
            EXPECT_EQ(f, d);
            EXPECT_EQ(d, x);
        }
    }
}

TYPED_TEST(CurveStackTriangulationTest, ContoursRunningOppositeWaysAreTiledAsTheyRun)
{
    using T = TypeParam;
    Level reversed = square(1);
    std::swap(reversed[1], reversed[3]);
    const std::vector<Level> levels{square(0), reversed};
    for (int method = 1; method <= 4; ++method) {
        SCOPED_TRACE(method);
        const CurveStackTriangulation<T> tiler(stackOf<T>(levels, false), method);
        expectBand(trianglesOf(tiler.getTriMesh()), levels, false, method == 4);
    }
}

TYPED_TEST(CurveStackTriangulationTest, ZeroPerimeterAdvancesTheLowerContour)
{
    using T = TypeParam;
    // Every mismatch of the upper contour is undefined: the lower one goes first.
    const Level point(4, Point{0.5L, 0.5L, 1});
    const CurveStackTriangulation<T> tiler(stackOf<T>({square(0), point}, false), 2);
    EXPECT_EQ(trianglesOf(tiler.getTriMesh()),
              (std::vector<Tri>{{4, 0, 1}, {4, 1, 2}, {4, 2, 3}, {4, 3, 5}, {5, 3, 6}, {6, 3, 7}, {3, 4, 7}, {3, 0, 4}}));
}

TYPED_TEST(CurveStackTriangulationTest, ArcLengthWalkFillsThePrebuiltTriangles)
{
    using T = TypeParam;
    // Lengths 2 and 2: the lower advance matches better first (1/2 against 1), then
    // the upper one (1/2 against 1), then the lower contour is the one left.
    const CurveStack<T> stack = stackOf<T>({{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {{0, 0, 1}, {2, 0, 1}}}, true);
    Probe<T> probe(stack, 1);
    EXPECT_EQ(trianglesOf(probe.getTriMesh()), (std::vector<Tri>{{3, 0, 1}, {3, 1, 4}, {4, 1, 2}}));
    EXPECT_EQ(probe.prebuilt(), (std::vector<unsigned int>(9, 0)));
    EXPECT_EQ(probe.facets(), (std::vector<int>(5, 0)));

    probe.initArrays(stack);
    EXPECT_EQ(probe.getTriMesh().getNumTriangles(), 0u);
    probe.triangulateOpenCurveStackMethod2(stack);
    const std::vector<Tri> expected{{3, 0, 1}, {3, 1, 4}, {4, 1, 2}};
    EXPECT_EQ(trianglesOf(probe.getTriMesh()), expected);
    EXPECT_EQ(probe.prebuilt(), (std::vector<unsigned int>{3, 0, 1, 3, 1, 4, 4, 1, 2}));
    const std::vector<int> facets{1, 3, 1, 2, 2};
    EXPECT_EQ(probe.facets(), facets);
    // All three lie in the plane y = 0 with the normal (0, -1, 0).
    std::vector<T> sums;
    for (int n : facets) sums.insert(sums.end(), {T(0), T(-n), T(0)});
    EXPECT_EQ(probe.normalSums(), sums);

    // The dump: labels on standard error, contents on standard output.
    std::cerr.flush();
    testing::internal::CaptureStderr();
    const std::string out = capturedStdout([&] { probe.print("tiler"); });
    std::cerr.flush();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "tiler\nNormals:\nNFacets:\n");
    EXPECT_FALSE(out.empty());
}

// Pre-built arrays large enough for storage of their own: zeros after the
// constructor and after every preparation, and the arc-length walk's triangles and
// counts once written.
TYPED_TEST(CurveStackTriangulationTest, LargePrebuiltArraysStartAsZerosAndTakeTheWalk)
{
    using T = TypeParam;
    const int n = 20000;
    Level lower, upper;
    for (int k = 0; k < n; ++k) {
        lower.push_back({static_cast<long double>(k), 0, 0});
        upper.push_back({static_cast<long double>(k) + 0.5L, 0, 1});
    }
    const CurveStack<T> stack = stackOf<T>({lower, upper}, true);
    const std::size_t expected = 2 * static_cast<std::size_t>(n) - 2;
    Probe<T> probe(stack, 2);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(probe.prebuilt(), std::vector<unsigned int>(3 * expected, 0));
        EXPECT_EQ(probe.normalSums(), std::vector<T>(3 * 2 * static_cast<std::size_t>(n), T(0)));
        EXPECT_EQ(probe.facets(), std::vector<int>(2 * static_cast<std::size_t>(n), 0));
        probe.initArrays(stack);
        probe.triangulateOpenCurveStackMethod2(stack);
        std::vector<unsigned int> flat;
        for (const Tri& t : trianglesOf(probe.getTriMesh())) flat.insert(flat.end(), t.begin(), t.end());
        EXPECT_EQ(flat.size(), 3 * expected);
        EXPECT_EQ(probe.prebuilt(), flat);
        long long facets = 0;
        for (int f : probe.facets()) facets += f;
        EXPECT_EQ(facets, 3LL * static_cast<long long>(expected));
        probe.initArrays(stack);
    }
}

TYPED_TEST(CurveStackTriangulationTest, SettingTheMethodTilesNothingAgain)
{
    using T = TypeParam;
    CurveStackTriangulation<T> tiler(stackOf<T>({square(0), square(1)}, false), 1);
    const std::vector<Tri> before = trianglesOf(tiler.getTriMesh());
    tiler.setMethod(4);
    EXPECT_EQ(trianglesOf(tiler.getTriMesh()), before);
    EXPECT_EQ(CurveStackTriangulation<T>::absT(T(-2.5)), T(2.5));
    EXPECT_EQ(CurveStackTriangulation<T>::absT(T(3)), T(3));
}

TYPED_TEST(CurveStackTriangulationTest, LevelsOfAnotherDimensionAreRefused)
{
    using T = TypeParam;
    CurveStack<T> stack = stackOf<T>({square(0)}, false);
    Curve<T> plane(2, 0, 0, 0, false);
    plane.append(vectorOf<T>({0, 0}));
    plane.append(vectorOf<T>({1, 0}));
    stack.append(plane);
    expectError<SizeError>([&] { CurveStackTriangulation<T> tiler(stack, 2); },
                           "T Vector<T>::sdistance(const Vector&) const", "The two vectors have different sizes");
}

// The tilings in their plain form: every walk, closest-pair search and table entry
// computed as written, with the vector distances of the levels' vertices, for the
// comparison of the tiler's triangles bit for bit.
template <class T>
class PlainTiling
{
public:
    PlainTiling(const CurveStack<T>& stack, int method) : stack_(stack)
    {
        offset_.push_back(0);
        for (int l = 0; l < stack.getHeight(); ++l)
            offset_.push_back(offset_.back() + static_cast<unsigned int>(stack[l].getNumVertices()));
        if (stack.getHeight() < 2) return;
        if (stack.isOpen()) {
            for (int b = 1; b < stack.getHeight(); ++b) walkOpen(b);
            return;
        }
        T lengthU = perimeter(0);
        for (int b = 1; b < stack.getHeight(); ++b) {
            const T lengthL = lengthU;
            lengthU = perimeter(b);
            if (method == 4)
                leastArea(b);
            else
                frame(b, method, lengthL, lengthU);
        }
    }

    std::vector<Tri> triangles;

private:
    const Vector<T>& L(int b, int k) const { return stack_[b - 1].vertex((i0_ + k) % p(b)); }
    const Vector<T>& U(int b, int k) const { return stack_[b].vertex((j0_ + k) % q(b)); }
    unsigned int lower(int b, int k) const { return offset_[b - 1] + static_cast<unsigned int>((i0_ + k) % p(b)); }
    unsigned int upper(int b, int k) const { return offset_[b] + static_cast<unsigned int>((j0_ + k) % q(b)); }
    int p(int b) const { return stack_[b - 1].getNumVertices(); }
    int q(int b) const { return stack_[b].getNumVertices(); }
    T perimeter(int l) const { return Curve<T>(stack_[l], false).length(); }

    void walkOpen(int b)
    {
        i0_ = j0_ = 0;
        int i = 0, j = 0;
        while (i < p(b) - 1 || j < q(b) - 1) {
            bool up = i == p(b) - 1;
            if (!up && j < q(b) - 1) up = !(U(b, j + 1).sdistance(L(b, i)) > U(b, j).sdistance(L(b, i + 1)));
            advance(b, up, i, j);
        }
    }

    void advance(int b, bool up, int& i, int& j)
    {
        if (up) {
            triangles.push_back({upper(b, j), lower(b, i), upper(b, j + 1)});
            ++j;
        } else {
            triangles.push_back({upper(b, j), lower(b, i), lower(b, i + 1)});
            ++i;
        }
    }

    void closest(int b, bool upperOuter)
    {
        std::tie(i0_, j0_) = plainClosestPair(stack_, b, upperOuter);
    }

    void frame(int b, int method, T lengthL, T lengthU)
    {
        closest(b, false);
        T aL = 0, aU = 0, piL = 0, piU = 0;
        int i = 0, j = 0;
        const int lastL = p(b) - 1, lastU = q(b) - 1;
        while (i < lastL || j < lastU) {
            bool up;
            if (i == lastL) {
                up = true;
            } else if (j == lastU) {
                up = false;
            } else if (method == 1) {
                up = !(U(b, j + 1).sdistance(L(b, i)) > U(b, j).sdistance(L(b, i + 1)));
            } else if (method == 2) {
                const T eU = U(b, j + 1).distance(U(b, j));
                const T eL = L(b, i + 1).distance(L(b, i));
                const T muU = std::abs((aU + eU) / lengthU - piL);
                const T muL = std::abs((aL + eL) / lengthL - piU);
                up = muU < muL;
                if (up) {
                    aU += eU;
                    piU = aU / lengthU;
                } else {
                    aL += eL;
                    piL = aL / lengthL;
                }
            } else {
                const T s = U(b, j).sdistance(L(b, i));
                const T eU = U(b, j + 1).distance(U(b, j)), eL = L(b, i + 1).distance(L(b, i));
                const T f = L(b, i).sdistance(U(b, j + 1)), g = U(b, j).sdistance(L(b, i + 1));
                auto acute = [](T x, T y, T z) { return x < y + z && y < x + z && z < x + y; };
                const bool acuteA = acute(s, eU * eU, f), acuteB = acute(s, eL * eL, g);
                if (acuteA != acuteB)
                    up = acuteB;
                else
                    up = s + eL * eL + g > s + eU * eU + f;
            }
            advance(b, up, i, j);
        }
        if (L(b, lastL).sdistance(U(b, 0)) > U(b, lastU).sdistance(L(b, 0))) {
            triangles.push_back({lower(b, lastL), lower(b, 0), upper(b, lastU)});
            triangles.push_back({lower(b, 0), upper(b, 0), upper(b, lastU)});
        } else {
            triangles.push_back({lower(b, lastL), upper(b, 0), upper(b, lastU)});
            triangles.push_back({lower(b, lastL), lower(b, 0), upper(b, 0)});
        }
    }

    void leastArea(int b)
    {
        closest(b, true);
        const int P = p(b), Q = q(b);
        auto area = [](T a, T c, T e) { return std::sqrt(e * (T(2) * (a + c) - e) - (a - c) * (a - c)); };
        std::vector<std::vector<T>> C(Q + 1, std::vector<T>(P + 1));
        std::vector<std::vector<bool>> D(Q + 1, std::vector<bool>(P + 1));
        auto EU = [&](int u) { return U(b, u % Q).sdistance(U(b, u - 1)); };
        auto EL = [&](int v) { return L(b, v % P).sdistance(L(b, v - 1)); };
        C[0][0] = 0;
        for (int u = 1; u <= Q; ++u) {
            C[u][0] = C[u - 1][0] + area(U(b, u - 1).sdistance(L(b, 0)), U(b, u % Q).sdistance(L(b, 0)), EU(u));
            D[u][0] = true;
        }
        for (int v = 1; v <= P; ++v)
            C[0][v] = C[0][v - 1] + area(L(b, v - 1).sdistance(U(b, 0)), L(b, v % P).sdistance(U(b, 0)), EL(v));
        for (int u = 1; u <= Q; ++u)
            for (int v = 1; v <= P; ++v) {
                const T cU = C[u - 1][v] + area(U(b, u - 1).sdistance(L(b, v % P)), U(b, u % Q).sdistance(L(b, v % P)), EU(u));
                const T cL = C[u][v - 1] + area(L(b, v - 1).sdistance(U(b, u % Q)), U(b, u % Q).sdistance(L(b, v % P)), EL(v));
                D[u][v] = cU <= cL;
                C[u][v] = D[u][v] ? cU : cL;
            }
        int u = Q, v = P;
        unsigned int cu = upper(b, 0), cl = lower(b, 0);
        while (u > 0 || v > 0) {
            if (v == 0 || (u > 0 && D[u][v])) {
                triangles.push_back({cu, cl, upper(b, u - 1)});
                cu = upper(b, --u);
            } else {
                triangles.push_back({cu, cl, lower(b, v - 1)});
                cl = lower(b, --v);
            }
        }
    }

    const CurveStack<T>& stack_;
    std::vector<unsigned int> offset_;
    int i0_ = 0, j0_ = 0;
};

// Stacks of the given dimension: levels of the given sizes, each vertex from point().
template <class T, class Point>
CurveStack<T> generated(int dim, const std::vector<int>& sizes, bool open, Point point)
{
    CurveStack<T> stack(dim, 0, 0, 0, 0, open);
    for (std::size_t l = 0; l < sizes.size(); ++l) {
        Curve<T> curve(dim, 0, 0, 0, open);
        for (int k = 0; k < sizes[l]; ++k) {
            Vector<T> v(static_cast<unsigned int>(dim));
            for (int c = 0; c < dim; ++c) v[c] = point(static_cast<int>(l), k, c);
            curve.append(v);
        }
        stack.append(curve);
    }
    return stack;
}

// A closed stack by every method: the plain form's triangles, each pair starting at
// the double loop's closest pair.
template <class T>
void expectEveryMethodAsPlain(const CurveStack<T>& stack)
{
    for (int method = 1; method <= 4; ++method) {
        SCOPED_TRACE(testing::Message() << "method " << method);
        const std::vector<Tri> triangles = trianglesOf(CurveStackTriangulation<T>(stack, method).getTriMesh());
        EXPECT_EQ(triangles, PlainTiling<T>(stack, method).triangles);
        expectClosestStarts(triangles, stack, method == 4);
    }
}

TYPED_TEST(CurveStackTriangulationTest, EveryMethodAgreesWithThePlainFormBitForBit)
{
    using T = TypeParam;
    std::mt19937 g(67);
    auto uniform = [&](long double lo, long double hi) {
        return lo + (hi - lo) * static_cast<long double>(g()) / 4294967296.0L;
    };
    struct Case
    {
        const char* name;
        int dim;
        std::function<long double(int, int, int)> point;
    };
    const std::vector<Case> cases{
        // Wavy rings of drifting radius and start: distinct distances.
        {"rings", 3,
         [&](int l, int k, int c) {
             const long double a = 0.37L * l + 6.283185307179586L * k / 97 + (c == 2 ? 0 : uniform(0, 0.01L));
             const long double r = 10 + std::sin(0.5L * l) + 0.5L * std::sin(7 * a);
             return c == 0 ? r * std::cos(a) : c == 1 ? r * std::sin(a) : static_cast<long double>(l);
         }},
        // Small integers: many equal distances, coincident vertices, and ties across the tree.
        {"integers", 3, [&](int l, int, int c) { return c == 2 ? l : static_cast<long double>(g() % 6); }},
        // Integer grid rings: equal distances in every direction.
        {"grid", 3,
         [&](int l, int k, int c) {
             const int side = 12, m = k % (4 * side), s = m / side, t = m % side;
             const int x = s == 0 ? t : s == 1 ? side : s == 2 ? side - t : 0;
             const int y = s == 0 ? 0 : s == 1 ? t : s == 2 ? side : side - t;
             return c == 0 ? x + (l % 2) : c == 1 ? y : 2 * l;
         }},
        // All vertices of a level at one point, and collinear levels.
        {"degenerate", 3,
         [&](int l, int k, int c) {
             if (l % 3 == 0) return c == 2 ? static_cast<long double>(l) : 1.0L;
             return c == 0 ? static_cast<long double>(k % 9) : c == 1 ? 0.0L : static_cast<long double>(l);
         }},
        // Wide spreads of magnitude: tiny and huge coordinates together.
        {"magnitudes", 3, [&](int, int, int) { return std::ldexp(uniform(-1, 1), static_cast<int>(g() % 60) - 30); }},
    };
    for (const Case& test : cases)
        for (int trial = 0; trial < 3; ++trial) {
            std::vector<int> sizes;
            const int n = 2 + static_cast<int>(g() % 3);
            for (int l = 0; l < n; ++l) sizes.push_back(trial == 0 ? 1 + static_cast<int>(g() % 6) : 20 + static_cast<int>(g() % 120));
            for (bool open : {false, true}) {
                const CurveStack<T> stack = generated<T>(test.dim, sizes, open, test.point);
                for (int method = 1; method <= 4; ++method) {
                    SCOPED_TRACE(testing::Message() << test.name << " trial " << trial << " open " << open << " method " << method);
                    const CurveStackTriangulation<T> tiler(stack, method);
                    EXPECT_EQ(trianglesOf(tiler.getTriMesh()), PlainTiling<T>(stack, method).triangles);
                }
            }
        }
}

// Contours large enough for the searches over boxes of vertex runs, where equal
// distances abound: the starts and triangles of the double loops, with L outside
// (method 1) and U outside (method 4), and whole tilings by the other methods.
TYPED_TEST(CurveStackTriangulationTest, LargeTieHeavyContoursStartAtTheDoubleLoopsPair)
{
    using T = TypeParam;
    std::mt19937 g(1215);
    auto level = [&](int kind, int size, int l) {
        Level out;
        for (int k = 0; k < size; ++k) {
            const long double z = l;
            switch (kind) {
            case 0:  // small integers: most distances shared by many pairs
                out.push_back({static_cast<long double>(g() % 4), static_cast<long double>(g() % 4), z});
                break;
            case 1:  // one ring repeated on every level: equal contours
                out.push_back({static_cast<long double>(k % 7), static_cast<long double>((k * 3) % 5), 0});
                break;
            case 2:  // collinear, running back and forth over the same integers
                out.push_back({static_cast<long double>(k % 9 < 5 ? k % 9 : 9 - k % 9), 0, z});
                break;
            default:  // an integer square ring, every level shifted by one
                const int side = std::max(1, size / 4), m = k % (4 * side), s = m / side, t = m % side;
                out.push_back({static_cast<long double>((s == 0 ? t : s == 1 ? side : s == 2 ? side - t : 0) + l),
                               static_cast<long double>(s == 0 ? 0 : s == 1 ? t : s == 2 ? side : side - t), z});
            }
        }
        return out;
    };
    for (int kind = 0; kind < 4; ++kind)
        for (int trial = 0; trial < 3; ++trial) {
            std::vector<Level> levels;
            for (int l = 0; l < 4; ++l) {
                // Sizes about the leaf size and far above it, with a single vertex and
                // a pair of vertices now and then.
                const int choice = static_cast<int>(g() % 8);
                const int size = choice == 0 ? 1 : choice == 1 ? 2 : 32 + static_cast<int>(g() % (trial == 2 ? 500 : 60));
                levels.push_back(level(kind, size, l));
            }
            const CurveStack<T> stack = stackOf<T>(levels, false);
            SCOPED_TRACE(testing::Message() << "kind " << kind << " trial " << trial);
            expectEveryMethodAsPlain(stack);
        }
}

// The least-area table for pairs of every shape against a few rows or columns at a
// time: a contour of one or two vertices against a long one, sizes about and between
// the block heights, on random rings, small integers (equal costs), equal contours
// and nearly flat bands whose area terms round to undefined values.
TYPED_TEST(CurveStackTriangulationTest, LeastAreaTablesOfEveryShapeAgreeWithThePlainForm)
{
    using T = TypeParam;
    std::mt19937 g(4);
    const std::vector<std::pair<int, int>> shapes{{1, 50}, {50, 1}, {2, 9}, {9, 2}, {7, 8}, {8, 7}, {9, 17},
                                                  {3, 200}, {200, 3}, {16, 16}, {15, 31}, {33, 65}, {1, 1}};
    auto ring = [&](int kind, int size, int l) {
        Level out;
        for (int k = 0; k < size; ++k) {
            const long double a = 6.283185307179586L * k / size;
            switch (kind) {
            case 0:
                out.push_back({(3 + (g() % 100) / 200.0L) * std::cos(a + 0.2L * l), (3 + (g() % 100) / 200.0L) * std::sin(a), 0.5L * l});
                break;
            case 1:
                out.push_back({static_cast<long double>(g() % 3), static_cast<long double>(g() % 3), static_cast<long double>(l)});
                break;
            case 2:
                out.push_back({static_cast<long double>(k % 5), static_cast<long double>(k % 3), 0});
                break;
            default:
                // Two nearly collinear lines a hair apart.
                out.push_back({static_cast<long double>(k) / size, 1e-7L * l * (k % 2), 1e-9L * l});
            }
        }
        return out;
    };
    for (int kind = 0; kind < 4; ++kind)
        for (const auto& [p, q] : shapes) {
            SCOPED_TRACE(testing::Message() << "kind " << kind << " sizes " << p << ", " << q);
            const CurveStack<T> stack = stackOf<T>({ring(kind, p, 0), ring(kind, q, 1), ring(kind, p, 2)}, false);
            EXPECT_EQ(trianglesOf(CurveStackTriangulation<T>(stack, 4).getTriMesh()), PlainTiling<T>(stack, 4).triangles);
        }
}

// Stacks whose levels lie in order on the stack's one server (read there in place),
// and the same with a level reversed (indexes no longer in order) or on a server that
// is not in place: the plain form's triangles, and the mesh has the stack's
// coordinates in global order.
TYPED_TEST(CurveStackTriangulationTest, StacksOnOneServerAgreeWithThePlainForm)
{
    using T = TypeParam;
    std::mt19937 g(7);
    for (int variant = 0; variant < 3; ++variant)
        for (bool open : {false, true}) {
            const int height = 4, width = 40 + variant;
            CurveStack<T> stack(3, height, width, 0, 0, open);
            for (int l = 0; l < height; ++l)
                for (int k = 0; k < width; ++k) {
                    const long double a = 6.283185307179586L * k / width + 0.3L * l;
                    const long double r = 5 + (g() % 4) * 0.25L;
                    stack[l].vertex(k)[0] = static_cast<T>(r * std::cos(a));
                    stack[l].vertex(k)[1] = static_cast<T>(r * std::sin(a));
                    stack[l].vertex(k)[2] = static_cast<T>(l);
                }
            if (variant == 1) stack[2].reverse();
            if (variant == 2) {
                // Vertex 0 leaves its block, with the same coordinates.
                Vector<T> kept = stack[0].vertex(0);
                stack[0].vertex(0).setSize(4);
                stack[0].vertex(0).setSize(3);
                stack[0].vertex(0) = kept;
                ASSERT_FALSE(stack.getServer()->inPlace());
            }
            for (int method = 1; method <= 4; ++method) {
                SCOPED_TRACE(testing::Message() << "variant " << variant << " open " << open << " method " << method);
                const CurveStackTriangulation<T> tiler(stack, method);
                EXPECT_EQ(trianglesOf(tiler.getTriMesh()), PlainTiling<T>(stack, method).triangles);
                const TriMesh<T>& mesh = tiler.getTriMesh();
                ASSERT_EQ(mesh.getNumVertices(), height * width);
                for (int l = 0, v = 0; l < height; ++l)
                    for (int k = 0; k < width; ++k, ++v)
                        for (int c = 0; c < 3; ++c) ASSERT_EQ(mesh.vertex(v)[c], stack[l].vertex(k)[c]) << v;
            }
        }
}

// Vertices on the z axis against a contour mirrored about it: the nearest vertices
// come in pairs of equal distance, the higher index on the side searched first; the
// search must still name the lower one, as the double loop does.
TYPED_TEST(CurveStackTriangulationTest, MirroredTiesGoToTheFirstIndex)
{
    using T = TypeParam;
    auto axis = [](int k, int z) { return Point{0, 0, static_cast<long double>(z - k)}; };
    auto mirrored = [](int k, int n, int z) {
        const int h = n / 2;
        return k < h ? Point{static_cast<long double>(h - k), 0, static_cast<long double>(z)}
                     : Point{static_cast<long double>(-(k - h + 1)), 0, static_cast<long double>(z)};
    };
    Level onAxis, ring, onAxisAbove;
    for (int k = 0; k < 12; ++k) onAxis.push_back(axis(k, 0));
    for (int k = 0; k < 64; ++k) ring.push_back(mirrored(k, 64, 1));
    for (int k = 0; k < 12; ++k) onAxisAbove.push_back(Point{0, 0, static_cast<long double>(2 + k)});
    for (const std::vector<Level>& levels : {std::vector<Level>{onAxis, ring}, std::vector<Level>{ring, onAxisAbove}}) {
        const CurveStack<T> stack = stackOf<T>(levels, false);
        expectEveryMethodAsPlain(stack);
    }
}

// One vertex of the small contour at the origin, equally far (squared distance 2)
// from vertex 0 and vertex 56 of the large one, whose run of vertices 56 to 63 has a
// box nearer the origin than the run of vertex 0 (one of them is far up in z); the
// other runs lie far away. A search that looks into the nearer box first must still
// name vertex 0, as the double loop does, whichever contour is searched outside.
TYPED_TEST(CurveStackTriangulationTest, EqualDistancesInRunsSearchedOutOfOrderGoToTheFirstIndex)
{
    using T = TypeParam;
    Level small, large;
    for (int k = 0; k < 8; ++k) small.push_back(k == 3 ? Point{0, 0, 0} : Point{0, -100.0L - k, 0});
    for (int k = 0; k < 64; ++k) {
        if (k == 0)
            large.push_back({-1, 0, 1});
        else if (k < 8)
            large.push_back({-10.0L - k, 0, 1});
        else if (k < 56)
            large.push_back({k < 32 ? -1.0L : 1.0L, 50.0L + k, 1});
        else
            large.push_back(k == 56 ? Point{1, 0, 1} : Point{0.5L, 0, 5});
    }
    Level largeBelow = large;
    for (Point& v : largeBelow) v[2] = -v[2];
    for (const std::vector<Level>& levels : {std::vector<Level>{small, large}, std::vector<Level>{largeBelow, small}}) {
        const CurveStack<T> stack = stackOf<T>(levels, false);
        expectEveryMethodAsPlain(stack);
    }
}

// Coordinates that are not numbers or infinite: the search of every pair in order.
TYPED_TEST(CurveStackTriangulationTest, CoordinatesThatAreNotFiniteAgreeWithThePlainForm)
{
    using T = TypeParam;
    for (const T odd : {std::numeric_limits<T>::quiet_NaN(), std::numeric_limits<T>::infinity()})
        for (int at : {0, 17, 63}) {
            const CurveStack<T> stack = generated<T>(3, {64, 64, 64}, false, [&](int l, int k, int c) {
                return l == 1 && k == at && c == 0 ? static_cast<long double>(odd) : c == 2 ? l : static_cast<long double>((k * 7 + l) % 11);
            });
            for (int method = 1; method <= 4; ++method) {
                SCOPED_TRACE(testing::Message() << odd << " at " << at << " method " << method);
                EXPECT_EQ(trianglesOf(CurveStackTriangulation<T>(stack, method).getTriMesh()), PlainTiling<T>(stack, method).triangles);
            }
        }
}

TYPED_TEST(CurveStackTriangulationTest, ConvexityMap)
{
    using T = TypeParam;
    const CurveStackTriangulation<T> tiler(stackOf<T>({}, false), 2);
    auto map = [&](std::initializer_list<std::initializer_list<long double>> points) {
        Curve<T> curve(pointsOf<T>(2, points), false);
        const Vector<bool> m = tiler.convexityMap(curve);
        std::vector<bool> out;
        for (int k = 0; k < m.getSize(); ++k) out.push_back(m[k]);
        return out;
    };
    EXPECT_EQ(map({{0, 0}, {1, 0}, {1, 1}, {0, 1}}), std::vector<bool>(4, true));
    EXPECT_EQ(map({{0, 0}, {0, 1}, {1, 1}, {1, 0}}), std::vector<bool>(4, false));
    // A vertex between collinear edges counts as a left turn.
    EXPECT_EQ(map({{0, 0}, {1, 0}, {2, 0}, {2, 2}, {0, 2}}), std::vector<bool>(5, true));
    // A notch turns right.
    EXPECT_EQ(map({{0, 0}, {2, 0}, {1, 1}, {2, 2}, {0, 2}}), (std::vector<bool>{true, true, false, true, true}));
    EXPECT_TRUE(map({}).empty());
}

}  // namespace

}  // namespace curvestacktriangulation_test
