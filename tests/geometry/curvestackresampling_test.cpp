#include "geometry/curvestack.h"

#include <array>
#include <climits>
#include <cmath>
#include <numbers>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/exception.h"
#include "geometry/quadmesh.h"
#include "tests/common/errors.h"
#include "tests/geometry/shapes.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace curvestackresampling_test {

namespace {

template <class T>
class CurveStackResamplingTest : public testing::Test {};
using ResamplingTypes = testing::Types<float, double, long double>;
TYPED_TEST_SUITE(CurveStackResamplingTest, ResamplingTypes);

using Point = std::array<long double, 3>;
using Level = std::vector<Point>;

template <class T>
Curve<T> curveOf(bool open, const Level& points)
{
    Curve<T> c(3, static_cast<int>(points.size()), 0, 0, open);
    for (std::size_t k = 0; k < points.size(); ++k)
        for (int i = 0; i < 3; ++i) c.vertex(static_cast<int>(k))[i] = static_cast<T>(points[k][static_cast<std::size_t>(i)]);
    return c;
}

template <class T>
CurveStack<T> stackOf(bool open, const std::vector<Level>& levels)
{
    CurveStack<T> stack;
    stack.setOpen(open);
    for (const Level& l : levels) stack.append(curveOf<T>(open, l));
    return stack;
}

Level at(Level points, long double z)
{
    for (Point& p : points) p[2] = z;
    return points;
}

// The square of side s in the plane z = 0, counter-clockwise from the origin, with
// perSide vertices along each side.
Level square(long double s, int perSide)
{
    Level l;
    for (int side = 0; side < 4; ++side)
        for (int k = 0; k < perSide; ++k) {
            const long double t = s * k / perSide;
            switch (side) {
            case 0: l.push_back({t, 0, 0}); break;
            case 1: l.push_back({s, t, 0}); break;
            case 2: l.push_back({s - t, s, 0}); break;
            default: l.push_back({0, s - t, 0}); break;
            }
        }
    return l;
}

template <class T>
bool samePoint(const Vector<T>& a, const Vector<T>& b)
{
    if (a.getSize() != b.getSize()) return false;
    for (int i = 0; i < a.getSize(); ++i)
        if (!(a[i] == b[i])) return false;
    return true;
}

template <class T>
void expectSameLevel(const Curve<T>& actual, const Curve<T>& expected, const char* what)
{
    ASSERT_EQ(actual.getNumVertices(), expected.getNumVertices()) << what;
    for (int k = 0; k < actual.getNumVertices(); ++k)
        EXPECT_TRUE(samePoint(actual.vertex(k), expected.vertex(k)))
            << what << " point " << k << ": " << testing::PrintToString(coords(actual.vertex(k))) << " vs "
            << testing::PrintToString(coords(expected.vertex(k)));
}

template <class T>
void expectPointNear(const Vector<T>& v, const Point& p, long double tolerance, const std::string& what)
{
    ASSERT_EQ(v.getSize(), 3) << what;
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(static_cast<double>(v[i]), static_cast<double>(p[static_cast<std::size_t>(i)]), static_cast<double>(tolerance))
            << what << " coordinate " << i;
}

template <class T>
long double tolerance()
{
    return std::is_same_v<T, float> ? 1e-5L : 1e-12L;
}

// The resampling told step by step with curves: every level resampled to the width
// and matched on the level before, every column resampled to the height.
template <class T>
QuadMesh<T> resampledWithCurves(const CurveStack<T>& stack, int height, int width)
{
    const int m = stack.getHeight();
    QuadMesh<T> work(3, m, width, 0, 0, stack.isOpen());
    for (int i = 0; i < m; ++i) {
        stack.level(i).resample(work.level(i));
        if (i > 0) work.level(i).match(work.level(i - 1));
    }
    QuadMesh<T> mesh(3, height, width, 0, 0, stack.isOpen());
    for (int j = 0; j < width; ++j) {
        Curve<T> column(3, m, 0, 0, true);
        for (int k = 0; k < m; ++k) column.vertex(k) = work.level(k).vertex(j);
        Curve<T> target(3, height, 0, 0, true);
        column.resample(target);
        for (int k = 0; k < height; ++k) mesh.level(k).vertex(j) = target.vertex(k);
    }
    return mesh;
}

// Three closed planar levels of different sizes and starting points at z 0, 1, 2.
template <class T>
CurveStack<T> threeLevels()
{
    return stackOf<T>(false, {
                                 {{0, 0, 0}, {4, 0, 0}, {4, 3, 0}, {0, 3, 0}},
                                 {{5, 4, 1}, {0.5, 4, 1}, {-1, 2, 1}, {0.5, -0.5, 1}, {5, 0, 1}},
                                 {{1, 1, 2}, {3, 1, 2}, {3.5, 2, 2}, {3, 3, 2}, {1, 3, 2}, {0.5, 2, 2}},
                             });
}

}  // namespace

TYPED_TEST(CurveStackResamplingTest, ClosedStackIntoMesh)
{
    using T = TypeParam;
    const CurveStack<T> stack = threeLevels<T>();
    const QuadMesh<T> mesh = stack.resample(5, 8);
    EXPECT_FALSE(mesh.isOpen());
    EXPECT_EQ(mesh.getSpace(), 3);
    ASSERT_EQ(mesh.getHeight(), 5);
    EXPECT_EQ(mesh.getWidth(), 8);
    for (int k = 0; k < 5; ++k) {
        EXPECT_FALSE(mesh.level(k).isOpen());
        EXPECT_EQ(mesh.level(k).getNumVertices(), 8);
    }
    for (int j = 0; j < 8; ++j) {
        EXPECT_EQ(mesh.level(0).vertex(j)[2], T(0));
        EXPECT_EQ(mesh.level(4).vertex(j)[2], T(2));
    }
    // The first level is not aligned: it is the stack's first level resampled.
    expectSameLevel(mesh.level(0), stack.level(0).resample(8), "level 0");

    const QuadMesh<T> expected = resampledWithCurves(stack, 5, 8);
    for (int k = 0; k < 5; ++k) expectSameLevel(mesh.level(k), expected.level(k), "mesh level");

    // Other sizes, a height of one (the last level) and a width of one.
    for (const auto& [h, w] : std::vector<std::array<int, 2>>{{2, 3}, {7, 13}, {1, 4}, {3, 1}}) {
        const QuadMesh<T> m = stack.resample(h, w);
        const QuadMesh<T> e = resampledWithCurves(stack, h, w);
        for (int k = 0; k < h; ++k) expectSameLevel(m.level(k), e.level(k), "other size");
    }
}

TYPED_TEST(CurveStackResamplingTest, LevelsAlignedCyclically)
{
    using T = TypeParam;
    // The same square at z 0 and 1, the upper one starting at the opposite corner:
    // aligned, every column is vertical.
    const CurveStack<T> stack =
        stackOf<T>(false, {{{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}}, {{2, 2, 1}, {0, 2, 1}, {0, 0, 1}, {2, 0, 1}}});
    const QuadMesh<T> mesh = stack.resample(3, 8);
    const std::vector<Point> ring = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {2, 2, 0}, {1, 2, 0}, {0, 2, 0}, {0, 1, 0}};
    for (int k = 0; k < 3; ++k)
        for (int j = 0; j < 8; ++j) {
            Point p = ring[static_cast<std::size_t>(j)];
            p[2] = k * 0.5L;
            expectPointNear(mesh.level(k).vertex(j), p, 0, "aligned column");
        }
}

TYPED_TEST(CurveStackResamplingTest, OpenStackKeepsColumnEnds)
{
    using T = TypeParam;
    const Level path = {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}};
    const CurveStack<T> stack = stackOf<T>(true, {at(path, 0), at(path, 1), at(path, 3)});
    QuadMesh<T> mesh(3, 4, 5, 0, 0, false);
    stack.resample(mesh);
    EXPECT_TRUE(mesh.isOpen());
    for (int k = 0; k < 4; ++k) EXPECT_TRUE(mesh.level(k).isOpen());
    // Levels of length 8 in steps of 2; columns of length 3 in steps of 1.
    const std::vector<Point> xy = {{0, 0, 0}, {2, 0, 0}, {4, 0, 0}, {4, 2, 0}, {4, 4, 0}};
    for (int k = 0; k < 4; ++k)
        for (int j = 0; j < 5; ++j) {
            Point p = xy[static_cast<std::size_t>(j)];
            p[2] = k;
            expectPointNear(mesh.level(k).vertex(j), p, 0, "open mesh");
        }
    // Level ends are the stack's ends.
    EXPECT_TRUE(samePoint(mesh.level(0).vertex(0), stack.level(0).vertex(0)));
    EXPECT_TRUE(samePoint(mesh.level(0).vertex(4), stack.level(0).vertex(2)));
    EXPECT_TRUE(samePoint(mesh.level(3).vertex(4), stack.level(2).vertex(2)));

    const QuadMesh<T> expected = resampledWithCurves(stack, 4, 5);
    for (int k = 0; k < 4; ++k) expectSameLevel(mesh.level(k), expected.level(k), "open mesh level");
}

TYPED_TEST(CurveStackResamplingTest, MeshResampledIntoItself)
{
    using T = TypeParam;
    // A mesh is a curve stack: resampled into itself, it reads every level before
    // writing any vertex.
    QuadMesh<T> mesh = threeLevels<T>().resample(4, 6);
    QuadMesh<T> original(mesh);
    original.detach();
    QuadMesh<T> expected(3, 4, 6, 0, 0, false);
    original.resample(expected);
    mesh.resample(mesh);
    for (int k = 0; k < 4; ++k) expectSameLevel(mesh.level(k), expected.level(k), "in place");
}

TYPED_TEST(CurveStackResamplingTest, ResamplingErrors)
{
    using T = TypeParam;
    CurveStack<T> withEmpty = threeLevels<T>();
    withEmpty.append(Curve<T>(3, 0, 0, 0, false));
    QuadMesh<T> mesh(3, 3, 4, 0, 0, true);
    expectError<SizeError>([&] { withEmpty.resample(mesh); }, "void Curve<T>::resamplePolygon(Curve&) const",
                           "Cannot resample an empty curve");
    expectError<SizeError>([&] { CurveStack<T>().resample(3, 4); }, "void Curve<T>::resamplePolyline(Curve&) const",
                           "Cannot resample an empty curve");
    // Without width there is nothing to resample.
    const QuadMesh<T> flat = withEmpty.resample(3, 0);
    EXPECT_EQ(flat.getHeight(), 3);
    EXPECT_EQ(flat.getWidth(), 0);
    expectError<SizeError>([&] { threeLevels<T>().resample(-1, 4); }, "QuadMesh<T> CurveStack<T>::resample(int, int) const",
                           "Negative mesh size");
    expectError<SizeError>([&] { threeLevels<T>().resample(1 << 16, 1 << 16); },
                           "QuadMesh<T> CurveStack<T>::resample(int, int) const", "The mesh would be too large");
    // Points an int counts whose coordinates it does not: refused before allocating.
    expectError<SizeError>([&] { threeLevels<T>().resample(1, INT_MAX); },
                           "QuadMesh<T> CurveStack<T>::resample(int, int) const", "The mesh would be too large");
    expectError<SizeError>([&] { threeLevels<T>().resample(1 << 10, (INT_MAX / 3 >> 10) + 1); },
                           "QuadMesh<T> CurveStack<T>::resample(int, int) const", "The mesh would be too large");

    // A level of another width, put in through the curve stack's insertion.
    QuadMesh<T> ragged(3, 2, 4, 0, 0, false);
    static_cast<CurveStack<T>&>(ragged).append(Curve<T>(3, 5, 0, 0, false));
    expectError<SizeError>([&] { threeLevels<T>().resample(ragged); }, "void CurveStack<T>::resample(QuadMesh<T>&) const",
                           "The mesh's levels differ in width");
    expectError<SizeError>([&] { threeLevels<T>().interpolate(ragged); },
                           "QuadMesh<T> CurveStack<T>::interpolate(const QuadMesh<T>&) const",
                           "The mesh's levels differ in width");
}

TYPED_TEST(CurveStackResamplingTest, ReslicingReproducesEndLevels)
{
    using T = TypeParam;
    const CurveStack<T> stack = threeLevels<T>();
    const QuadMesh<T> mesh = stack.resample(5, 8);
    const QuadMesh<T> slices = stack.interpolate(mesh);
    EXPECT_FALSE(slices.isOpen());
    EXPECT_EQ(slices.getSpace(), 3);
    ASSERT_EQ(slices.getHeight(), 3);
    EXPECT_EQ(slices.getWidth(), 8);
    // Crossing parameters exactly 0 and 1.
    expectSameLevel(slices.level(0), mesh.level(0), "slice 0");
    expectSameLevel(slices.level(2), mesh.level(4), "slice 2");
    for (int j = 0; j < 8; ++j)
        EXPECT_NEAR(static_cast<double>(slices.level(1).vertex(j)[2]), 1.0, static_cast<double>(tolerance<T>()));
}

TYPED_TEST(CurveStackResamplingTest, ReslicingSearchesBothWays)
{
    using T = TypeParam;
    // Slanted columns: point j of mesh level l at (j + 10 l, j, l / 2).
    QuadMesh<T> mesh(3, 5, 3, 0, 0, true);
    for (int l = 0; l < 5; ++l)
        for (int j = 0; j < 3; ++j) {
            Vector<T>& v = mesh.level(l).vertex(j);
            v[0] = static_cast<T>(j + 10 * l);
            v[1] = static_cast<T>(j);
            v[2] = static_cast<T>(l) / 2;
        }
    // Levels up, down, above the mesh, far down and below it.
    const std::vector<long double> heights = {0, 2, 1, 3, 0.25, -1};
    std::vector<Level> levels;
    for (long double z : heights) levels.push_back({{0, 0, z}, {1, 0, z}, {0, 1, z}});
    const CurveStack<T> stack = stackOf<T>(false, levels);
    const QuadMesh<T> slices = stack.interpolate(mesh);
    EXPECT_TRUE(slices.isOpen());
    ASSERT_EQ(slices.getHeight(), 6);
    // The expected x offset (10 l at the crossing) and z of each slice; above and
    // below the mesh, the nearer end of the column.
    const std::vector<std::array<long double, 2>> expected = {{0, 0}, {40, 2}, {20, 1}, {40, 2}, {5, 0.25}, {0, 0}};
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 3; ++j) {
            const auto& [x, z] = expected[static_cast<std::size_t>(i)];
            expectPointNear(slices.level(i).vertex(j), {j + x, static_cast<long double>(j), z}, 0,
                            "slice " + std::to_string(i));
        }

    QuadMesh<T> single(3, 1, 3, 0, 0, false);
    single.level(0).vertex(0).setZeros(3);
    expectError<SizeError>([&] { stack.interpolate(single); },
                           "QuadMesh<T> CurveStack<T>::interpolate(const QuadMesh<T>&) const",
                           "The mesh has fewer than two levels");
}

TYPED_TEST(CurveStackResamplingTest, ErrorMeasure)
{
    using T = TypeParam;
    // Squares of side 2 with their side midpoints, at z 0, 1 and 2.
    const Level ring = square(2, 2);
    const CurveStack<T> stack = stackOf<T>(false, {at(ring, 0), at(ring, 1), at(ring, 2)});
    // Four points per level are the corners: a midpoint is 1 from the nearer corner,
    // although it lies on the surface.
    const Vector<T> coarse = stack.resamplingError(stack.resample(3, 4));
    ASSERT_EQ(coarse.getSize(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(static_cast<double>(coarse[i]), 1.0, static_cast<double>(tolerance<T>()));
    const Vector<T> fine = stack.resamplingError(stack.resample(3, 8));
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(static_cast<double>(fine[i]), 0.0, static_cast<double>(tolerance<T>()));

    const QuadMesh<T> mesh = stack.resample(3, 4);
    expectError<UsageError>([&] { CurveStack<T>().resamplingError(mesh); }, "void KDTree<T>::setShape(Shape<T>&)",
                            "The shape is empty");
    expectError<UsageError>([&] { stack.resamplingError(QuadMesh<T>(3, 3, 0, 0, 0, false)); },
                            "void KDTree<T>::setShape(Shape<T>&)", "The shape is empty");
    CurveStack<T> withEmpty = stack;
    withEmpty.append(Curve<T>(3, 0, 0, 0, false));
    expectError<SizeError>([&] { withEmpty.resamplingError(mesh); }, "T Vector<T>::max() const", "This vector is empty.");
}

TYPED_TEST(CurveStackResamplingTest, OptimalResamplingBisects)
{
    using T = TypeParam;
    // Unit squares of 12 vertices (thirds of each side) at z 0, 1, 2. Twelve points
    // per level reproduce every vertex; the bisection between 3 and 12 then looks
    // for the smallest width within tolerance.
    const Level ring = square(1, 3);
    const CurveStack<T> stack = stackOf<T>(false, {at(ring, 0), at(ring, 1), at(ring, 2)});
    unsigned int height = 0;
    unsigned int width = 0;
    // Only twelve points meet a small tolerance; the height is 2 / (1/3).
    T e = stack.optimalResampling(T(1e-3), height, width);
    EXPECT_EQ(width, 12u);
    EXPECT_EQ(height, 6u);
    EXPECT_LT(e, T(1e-3));
    // Within 1/2: 7, 5 and 4 points qualify; 4 (the corners, 1/3 from the nearest
    // vertex) is better than 3 (2/3 at the corner (1, 1)).
    e = stack.optimalResampling(T(0.5), height, width);
    EXPECT_EQ(width, 4u);
    EXPECT_EQ(height, 2u);
    EXPECT_NEAR(static_cast<double>(e), 1.0 / 3, static_cast<double>(tolerance<T>()));
}

TYPED_TEST(CurveStackResamplingTest, OptimalResamplingLimits)
{
    using T = TypeParam;
    unsigned int height = 0;
    unsigned int width = 0;
    const char* where = "T CurveStack<T>::optimalResampling(T, unsigned int&, unsigned int&) const";
    const CurveStack<T> flat = stackOf<T>(false, {square(1, 1), square(2, 1)});
    expectError<SizeError>([&] { flat.optimalResampling(T(1), height, width); }, where,
                           "The curve stack has no extent along z");
    const CurveStack<T> point = stackOf<T>(false, {{{1, 1, 0}, {1, 1, 0}, {1, 1, 0}}, {{0, 0, 1}, {1, 0, 1}, {0, 1, 1}}});
    expectError<SizeError>([&] { point.optimalResampling(T(1), height, width); }, where,
                           "The first two resampled points of the reference level coincide");
    // An unreachable tolerance: one non-planar level of 40000 vertices starts the
    // doubling beyond 2^15 points.
    Level line;
    for (int k = 0; k < 40000; ++k) line.push_back({static_cast<long double>(k), 0, k == 20000 ? 8.0L : 0.0L});
    const CurveStack<T> wide = stackOf<T>(false, {line});
    expectError<MathError>([&] { wide.optimalResampling(T(-1), height, width); }, where,
                           "No width up to 65536 points per level meets the tolerance");
    // Ten-sided levels of unit sides 5e8 apart: the first mesh, of 5e8 levels of 10
    // points, would not fit in a matrix.
    Level low, high;
    for (int k = 0; k < 10; ++k) {
        const long double a = 2 * std::numbers::pi_v<long double> * k / 10, r = 0.5L / std::sin(std::numbers::pi_v<long double> / 10);
        low.push_back({r * std::cos(a), r * std::sin(a), 0});
        high.push_back({r * std::cos(a), r * std::sin(a), 5e8L});
    }
    const CurveStack<T> tall = stackOf<T>(false, {low, high});
    expectError<SizeError>([&] { tall.optimalResampling(T(-1), height, width); }, where,
                           "The mesh exceeds the largest matrix size");
}

// Closed levels that turn either way are joined as if all turned the way of the
// first: every mesh curve turns that way, and point j of each curve lies at about the
// angle of point j of the first (each level's points may fall half a step from the
// level's before).
TYPED_TEST(CurveStackResamplingTest, LevelsTurningEitherWayAreJoinedUntwisted)
{
    using T = TypeParam;
    const long double pi = std::numbers::pi_v<long double>;
    auto circle = [&](long double r, long double z, bool anticlockwise) {
        Level l;
        for (int k = 0; k < 48; ++k) {
            const long double a = 2 * pi * k / 48 * (anticlockwise ? 1 : -1);
            l.push_back({r * std::cos(a), r * std::sin(a), z});
        }
        return l;
    };
    for (const bool first : {true, false}) {
        SCOPED_TRACE(first ? "anticlockwise first" : "clockwise first");
        const CurveStack<T> stack =
            stackOf<T>(false, {circle(40, 0, first), circle(50, 1, !first), circle(60, 2, first)});
        const QuadMesh<T> mesh = stack.resample(5, 24);
        for (int i = 0; i < mesh.getHeight(); ++i) {
            long double twice = 0;
            for (int j = 0; j < 24; ++j) {
                const Vector<T>& a = mesh[i].vertex(j);
                const Vector<T>& b = mesh[i].vertex((j + 1) % 24);
                twice += static_cast<long double>(a[0]) * b[1] - static_cast<long double>(a[1]) * b[0];
            }
            EXPECT_EQ(twice > 0, first) << "curve " << i;
            for (int j = 0; j < 24; ++j) {
                auto angle = [](const Vector<T>& v) {
                    return std::atan2(static_cast<long double>(v[1]), static_cast<long double>(v[0]));
                };
                const long double d = std::remainder(angle(mesh[i].vertex(j)) - angle(mesh[0].vertex(j)), 2 * pi);
                EXPECT_LT(std::abs(d), 1.5 * 2 * pi / 24) << "curve " << i << " point " << j;
            }
        }
    }
}

TEST(CurveStackResamplingIntTest, Refused)
{
    const CurveStack<int> closed = stackOf<int>(false, {square(2, 1), at(square(2, 1), 1)});
    expectError<TypeError>([&] { closed.resample(3, 4); }, "void Curve<T>::resamplePolygon(Curve&) const",
                           "Method not available for type 'int'");
    const CurveStack<int> open = stackOf<int>(true, {square(2, 1), at(square(2, 1), 1)});
    EXPECT_THROW(open.resample(3, 4), TypeError);

    QuadMesh<int> mesh(3, 2, 2, 0, 0, false);
    for (int l = 0; l < 2; ++l)
        for (int j = 0; j < 2; ++j) mesh.level(l).vertex(j).setZeros(3);
    mesh.level(1).vertex(0)[2] = 2;
    mesh.level(1).vertex(1)[2] = 2;
    expectError<TypeError>([&] { closed.interpolate(mesh); }, "int Edge<int>::intersects(...)",
                           "Method not available for type 'int'");
    expectError<TypeError>([&] { closed.resamplingError(mesh); },
                           "Vector<T> CurveStack<T>::resamplingError(const QuadMesh<T>&) const", "Undocumented type error");
    expectError<TypeError>([&] { CurveStack<int>().resamplingError(QuadMesh<int>()); },
                           "Vector<T> CurveStack<T>::resamplingError(const QuadMesh<T>&) const", "Undocumented type error");
    unsigned int height = 0;
    unsigned int width = 0;
    EXPECT_THROW(closed.optimalResampling(1, height, width), TypeError);
}

}  // namespace curvestackresampling_test
