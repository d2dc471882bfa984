/*
 * Checks the meshes that MarchingCubes builds, in open mode, where cubes lie between voxels, and
 * in closed mode, where the outside counts as below the level and the surface is capped. Small
 * volumes with known crossings pin down vertex positions, corner order and empty results. Random
 * volumes and the 256 sign patterns of one cube are judged by topology instead: expectClosed
 * demands matching edges and signedVolume demands faces turned towards the high side. The helpers
 * copy float vertices into double points, so their sums add little rounding.
 */
#include "imaging/marchingcubes.h"

#include <cmath>
#include <limits>
#include <map>
#include <random>
#include <utility>

#include <gtest/gtest.h>

#include "tests/common/capture.h"
#include "geometry/trimesh.h"
#include "imaging/voxelmatrix.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace marchingcubes_test {

namespace {

template <class T>
VoxelMatrix<T> filled(int s1, int s2, int s3, T value)
{
    VoxelMatrix<T> v(s1, s2, s3);
    for (int k = 0; k < s3; ++k)
        for (int i = 0; i < s1; ++i)
            for (int j = 0; j < s2; ++j) v(i, j, k) = value;
    return v;
}

struct Point
{
    double x, y, z;
};

Point at(const TriMesh<float>& m, unsigned int v)
{
    const Vector<float>& p = m.vertex(static_cast<int>(v));
    return {p[0], p[1], p[2]};
}

Point cross(Point a, Point b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
Point minus(Point a, Point b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
double dot(Point a, Point b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Right-hand normal (second - first) x (third - first) of triangle t.
Point faceNormal(const TriMesh<float>& m, unsigned int t)
{
    const unsigned int* c = m.getTriangleData() + 3 * t;
    const Point a = at(m, c[0]);
    return cross(minus(at(m, c[1]), a), minus(at(m, c[2]), a));
}

double area(const TriMesh<float>& m)
{
    double sum = 0;
    for (unsigned int t = 0; t < m.getNumTriangles(); ++t) sum += std::sqrt(dot(faceNormal(m, t), faceNormal(m, t))) / 2;
    return sum;
}

// Signed volume by the divergence theorem: positive for faces pointing outwards.
double signedVolume(const TriMesh<float>& m)
{
    double sum = 0;
    for (unsigned int t = 0; t < m.getNumTriangles(); ++t) {
        const unsigned int* c = m.getTriangleData() + 3 * t;
        // Each term is the signed volume of the tetrahedron that the triangle spans with the
        // origin. The parts outside the body cancel only if the surface is closed, so the sum has
        // no meaning for an open mesh.
        sum += dot(at(m, c[0]), cross(at(m, c[1]), at(m, c[2]))) / 6;
    }
    return sum;
}

// Every triangle names an existing vertex, and every edge lies in exactly two
// triangles that traverse it once each way.
void expectClosed(const TriMesh<float>& m)
{
    // Counts each side in the direction its triangle walks it. Neighbours of equal orientation
    // walk a shared side in opposite directions, so (a, b) and (b, a) must each appear once.
    std::map<std::pair<unsigned int, unsigned int>, int> directed;
    const unsigned int n = static_cast<unsigned int>(m.getNumVertices());
    for (unsigned int t = 0; t < m.getNumTriangles(); ++t) {
        const unsigned int* c = m.getTriangleData() + 3 * t;
        for (int e = 0; e < 3; ++e) {
            ASSERT_LT(c[e], n);
            ++directed[{c[e], c[(e + 1) % 3]}];
        }
    }
    for (const auto& [edge, count] : directed) {
        // A count of 2 means too many triangles on the side, or two of opposite orientation. The
        // reverse side has its own entry, so its count is checked in its own turn. A failed ASSERT
        // leaves this helper only, and the calling test goes on.
        ASSERT_EQ(count, 1) << "edge " << edge.first << "-" << edge.second;
        const auto back = directed.find({edge.second, edge.first});
        ASSERT_TRUE(back != directed.end()) << "edge " << edge.first << "-" << edge.second;
    }
}

template <class T>
class MarchingCubesTyped : public testing::Test
{
};

using ElementTypes = testing::Types<int, float, double, long double>;
TYPED_TEST_SUITE(MarchingCubesTyped, ElementTypes);

TYPED_TEST(MarchingCubesTyped, OneHighVoxelIsAnOctahedronFacingIt)
{
    using T = TypeParam;
    // One 2 among zeros puts the crossings of level 1 halfway along six edges. The high voxel does
    // not touch the border, so both modes must give the same surface.
    VoxelMatrix<T> v = filled<T>(3, 3, 3, T(0));
    v(1, 1, 1) = T(2);
    const T level = T(1);
    MarchingCubes<T> mc;
    for (bool closed : {false, true}) {
        const TriMesh<float> m = mc.buildMesh(v, level, closed);
        ASSERT_EQ(m.getNumVertices(), 6);
        ASSERT_EQ(m.getNumTriangles(), 8u);
        expectClosed(m);
        // Vertex order: the two x-edge crossings, then y, then z.
        for (int p = 0; p < 6; ++p) {
            // p / 2 names the axis along which the vertex may move; the other two coordinates stay
            // at 1. For p = 3 that axis is y, so x and z are checked.
            const Point q = at(m, static_cast<unsigned int>(p));
            const double c[3] = {q.x, q.y, q.z};
            for (int b = 0; b < 3; ++b)
                if (b != p / 2) {
                    EXPECT_EQ(c[b], 1.0);
                }
        }
        // With int the interpolation truncates and puts crossings onto voxels, so these shape
        // checks hold for the floating types only.
        if constexpr (std::is_floating_point_v<T>) {
            // Eight equilateral triangles of side 0.5 * sqrt(2) have an area of sqrt(3) / 8 each.
            EXPECT_NEAR(area(m), std::sqrt(3.0), 1e-6);
            EXPECT_LT(signedVolume(m), 0.0);
            const Point centre = {1, 1, 1};
            for (unsigned int t = 0; t < 8; ++t) {
                const unsigned int* c = m.getTriangleData() + 3 * t;
                EXPECT_GT(dot(faceNormal(m, t), minus(centre, at(m, c[0]))), 0.0);
            }
            for (unsigned int p = 0; p < 6; ++p) {
                const Vector<float>& n = m.getNormal(p);
                EXPECT_GT(dot({n[0], n[1], n[2]}, minus(centre, at(m, p))), 0.0);
            }
        }
    }
}

TYPED_TEST(MarchingCubesTyped, AllHighIsEmptyOpenAndABoxClosed)
{
    using T = TypeParam;
    const VoxelMatrix<T> v = filled<T>(2, 2, 2, T(3));
    MarchingCubes<T> mc;
    const TriMesh<float> open = mc.buildMesh(v, T(1), false);
    EXPECT_EQ(open.getNumVertices(), 0);
    EXPECT_EQ(open.getNumTriangles(), 0u);
    // Crossings towards the outside are placed on the border voxels, not interpolated beyond them.
    // Voxels 0 and 1 therefore bound a unit cube, with area 6 and a volume of -1 because the faces
    // point inwards.
    const TriMesh<float> box = mc.buildMesh(v, T(1), true);
    ASSERT_GT(box.getNumTriangles(), 0u);
    expectClosed(box);
    EXPECT_NEAR(area(box), 6.0, 1e-6);
    EXPECT_NEAR(signedVolume(box), -1.0, 1e-6);
    for (int p = 0; p < box.getNumVertices(); ++p) {
        const Point q = at(box, static_cast<unsigned int>(p));
        for (double c : {q.x, q.y, q.z}) EXPECT_TRUE(c == 0.0 || c == 1.0) << c;
    }
}

TYPED_TEST(MarchingCubesTyped, AllLowAndEmptyVolumesGiveEmptyMeshes)
{
    using T = TypeParam;
    MarchingCubes<T> mc;
    for (bool closed : {false, true}) {
        const TriMesh<float> low = mc.buildMesh(filled<T>(3, 4, 2, T(0)), T(1), closed);
        EXPECT_EQ(low.getNumVertices(), 0);
        EXPECT_EQ(low.getNumTriangles(), 0u);
        const TriMesh<float> none = mc.buildMesh(VoxelMatrix<T>(0, 3, 3), T(1), closed);
        EXPECT_EQ(none.getNumVertices(), 0);
        EXPECT_EQ(none.getNumTriangles(), 0u);
    }
    // One voxel thick: no cubes in open mode.
    VoxelMatrix<T> thin = filled<T>(3, 3, 1, T(0));
    thin(1, 1, 0) = T(5);
    EXPECT_EQ(mc.buildMesh(thin, T(1), false).getNumTriangles(), 0u);
    // Closed mode adds low points on all sides, so cubes form around the single plane and the
    // voxel gets a closed surface.
    const TriMesh<float> capped = mc.buildMesh(thin, T(1), true);
    EXPECT_GT(capped.getNumTriangles(), 0u);
    expectClosed(capped);
}

TYPED_TEST(MarchingCubesTyped, CrossingInterpolatesTheLevel)
{
    using T = TypeParam;
    VoxelMatrix<T> v = filled<T>(2, 3, 3, T(0));
    v(1, 1, 1) = T(4);
    MarchingCubes<T> mc;
    const TriMesh<float> m = mc.buildMesh(v, T(1), false);
    // The first vertex is the only x-edge crossing, from (0, 1, 1) to (1, 1, 1).
    ASSERT_GT(m.getNumVertices(), 0);
    const Point q = at(m, 0);
    // Level 1 is a quarter of the way from 0 to 4. With int, (0 - 1) / 4 truncates to 0 and the
    // vertex stays on the low voxel.
    EXPECT_EQ(q.x, (std::is_same_v<T, int> ? 0.0 : 0.25));
    EXPECT_EQ(q.y, 1.0);
    EXPECT_EQ(q.z, 1.0);

    // A value at the level counts as above it: the vertex lies on that voxel.
    VoxelMatrix<T> w = filled<T>(2, 2, 2, T(0));
    w(0, 0, 0) = T(1);
    const TriMesh<float> n = mc.buildMesh(w, T(1), false);
    ASSERT_GT(n.getNumVertices(), 0);
    // Relative to the level the corner is 0 and its neighbour -1, so the crossing lies 0 / 1 = 0
    // away from the corner.
    EXPECT_EQ(at(n, 0).x, 0.0);
}

TYPED_TEST(MarchingCubesTyped, CaseOneAtCornerZeroJoinsEdgesZeroEightThree)
{
    using T = TypeParam;
    VoxelMatrix<T> v = filled<T>(2, 2, 2, T(0));
    v(0, 0, 0) = T(2);
    MarchingCubes<T> mc;
    const TriMesh<float> m = mc.buildMesh(v, T(1), false);
    ASSERT_EQ(m.getNumTriangles(), 1u);
    const unsigned int* c = m.getTriangleData();
    // Level 1 lies halfway between 2 and 0. With int, 1 / 2 truncates to 0, so all three vertices
    // fall on the corner, yet the triangle is still counted.
    const double h = std::is_same_v<T, int> ? 0.0 : 0.5;
    // Edge 0 is the x edge, 8 the z edge, 3 the y edge at corner 0.
    const Point a = at(m, c[0]), b = at(m, c[1]), d = at(m, c[2]);
    EXPECT_EQ(a.x, h);
    EXPECT_EQ(a.y + a.z, 0.0);
    EXPECT_EQ(b.z, h);
    EXPECT_EQ(b.x + b.y, 0.0);
    EXPECT_EQ(d.y, h);
    EXPECT_EQ(d.x + d.z, 0.0);
    if constexpr (std::is_floating_point_v<T>) {
        const Point n = faceNormal(m, 0);
        // The high corner is the origin, so a normal turned towards it is negative in each
        // component.
        EXPECT_LT(n.x, 0.0);
        EXPECT_LT(n.y, 0.0);
        EXPECT_LT(n.z, 0.0);
    }
}

// Corner values of one cube, corner p at the position of the cube-corner table.
template <class T>
VoxelMatrix<T> cube(const T (&values)[8])
{
    // Corners go round the lower face and then the upper one: corner 2 is (1, 1, 0) and corner 3
    // is (0, 1, 0). This is not binary order, and case indices whose bit p stands for corner p
    // depend on it.
    static const int corner[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                     {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    VoxelMatrix<T> v(2, 2, 2);
    for (int p = 0; p < 8; ++p) v(corner[p][0], corner[p][1], corner[p][2]) = values[p];
    return v;
}

TEST(MarchingCubes, ImpossibleCaseThirteenIsReportedOnce)
{
    // Case index 90 (corners 1, 3, 4 and 6 high) with those corners at the level:
    // the face tests give a combination that the subcase table marks impossible.
    const float v90[8] = {-1, 0, -1, 0, 0, -1, 0, -1};
    MarchingCubes<float> mc;
    TriMesh<float> m;
    // The report goes to standard output, hence the capture. Open mode limits the run to this one
    // cube; closed mode would add cubes around it.
    const std::string out = capturedStdout([&] { m = mc.buildMesh(cube(v90), 0.0f, false); });
    EXPECT_EQ(out, "Marching Cubes: impossible case 13?\n");
    EXPECT_EQ(m.getNumTriangles(), 0u);
}

template <class T>
class MarchingCubesReal : public testing::Test
{
};

using RealTypes = testing::Types<float, double>;
TYPED_TEST_SUITE(MarchingCubesReal, RealTypes);

TYPED_TEST(MarchingCubesReal, RandomVolumesGiveClosedInwardSurfaces)
{
    using T = TypeParam;
    std::mt19937 rng(20261215);
    // Magnitudes of at least 0.05 keep the values off level 0, so ties are left to other tests.
    std::uniform_real_distribution<double> u(0.05, 1.0);
    MarchingCubes<T> mc;
    for (int run = 0; run < 12; ++run) {
        // The sizes cycle with different periods, so one extractor meets changing shapes, and
        // state left from an earlier volume would show up in a later mesh.
        const int s1 = 2 + run % 5, s2 = 3 + run % 3, s3 = 2 + run % 4;
        VoxelMatrix<T> v(s1, s2, s3);
        for (int k = 0; k < s3; ++k)
            for (int i = 0; i < s1; ++i)
                for (int j = 0; j < s2; ++j) v(i, j, k) = T(rng() % 2 ? u(rng) : -u(rng));
        const TriMesh<float> m = mc.buildMesh(v, T(0), true);
        SCOPED_TRACE(run);
        expectClosed(m);
        if (m.getNumTriangles() > 0) {
            EXPECT_LT(signedVolume(m), 0.0);
        }
        // The same call again gives the same mesh.
        const TriMesh<float> again = mc.buildMesh(v, T(0), true);
        ASSERT_EQ(again.getNumTriangles(), m.getNumTriangles());
        for (unsigned int t = 0; t < 3 * m.getNumTriangles(); ++t)
            ASSERT_EQ(again.getTriangleData()[t], m.getTriangleData()[t]);
    }
}

TYPED_TEST(MarchingCubesReal, EveryCaseIndexOfOneCubeIsClosed)
{
    using T = TypeParam;
    std::mt19937 rng(90);
    std::uniform_real_distribution<double> u(0.05, 1.0);
    MarchingCubes<T> mc;
    for (int caseIndex = 0; caseIndex < 256; ++caseIndex)
        for (int run = 0; run < 40; ++run) {
            T values[8];
            // Bit p of the index puts corner p above or below level 0; index 90 raises corners 1,
            // 3, 4 and 6. The random magnitudes vary how ambiguous faces and interiors resolve, so
            // each index needs many runs.
            for (int p = 0; p < 8; ++p) values[p] = T((caseIndex >> p & 1) ? u(rng) : -u(rng));
            const TriMesh<float> m = mc.buildMesh(cube(values), T(0), true);
            SCOPED_TRACE(testing::Message() << "case index " << caseIndex << " run " << run);
            expectClosed(m);
            // Index 0 has no high corner: its mesh is empty and its volume 0.
            if (caseIndex != 0) {
                EXPECT_LT(signedVolume(m), 0.0);
            }
            // A failed ASSERT in expectClosed returns to this loop, so the test ends here instead
            // of failing again in later runs.
            if (testing::Test::HasFailure()) return;
        }
}

TEST(MarchingCubes, NotANumberCountsBelowTheLevel)
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    VoxelMatrix<float> v(6, 5, 4);
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i < 6; ++i)
            for (int j = 0; j < 5; ++j)
                v(i, j, k) = rng() % 4 == 0 ? std::numeric_limits<float>::quiet_NaN() : u(rng);
    MarchingCubes<float> mc;
    // Vertex placement and case choice must judge such a value alike; otherwise a triangle could
    // use an edge that has no vertex, and the surface would not close.
    expectClosed(mc.buildMesh(v, 0.0f, true));
    // An open surface may end at the border, so only the indices are checked. An index of -1
    // stored as unsigned would lie far above the vertex count.
    const TriMesh<float> open = mc.buildMesh(v, 0.0f, false);
    for (unsigned int t = 0; t < 3 * open.getNumTriangles(); ++t)
        ASSERT_LT(open.getTriangleData()[t], static_cast<unsigned int>(open.getNumVertices()));
}

TEST(MarchingCubes, IntegerValuesNearTheLimitsStayDefined)
{
    std::mt19937 rng(3);
    VoxelMatrix<int> v(5, 5, 5);
    // Neighbours may differ by up to 2147483647 - (-2147483648) = 4294967295, which does not fit
    // in int, so the interpolation must not subtract them as int.
    for (int k = 0; k < 5; ++k)
        for (int i = 0; i < 5; ++i)
            for (int j = 0; j < 5; ++j)
                v(i, j, k) = rng() % 2 ? std::numeric_limits<int>::max() - int(rng() % 5)
                                       : std::numeric_limits<int>::min() + int(rng() % 5);
    MarchingCubes<int> mc;
    const TriMesh<float> m = mc.buildMesh(v, 0, true);
    for (unsigned int t = 0; t < 3 * m.getNumTriangles(); ++t)
        ASSERT_LT(m.getTriangleData()[t], static_cast<unsigned int>(m.getNumVertices()));
}

}  // namespace

namespace {

// Pieces of a mesh: triangles joined through shared vertices.
int components(const TriMesh<float>& m)
{
    // Disjoint sets over vertex indices: parent leads to a root that stands for the whole piece,
    // and each vertex starts as its own root. Vertices are shared by index, not by position.
    std::vector<unsigned int> parent(static_cast<std::size_t>(m.getNumVertices()));
    for (std::size_t v = 0; v < parent.size(); ++v) parent[v] = static_cast<unsigned int>(v);
    // Each step hangs v below its grandparent and moves there, which shortens the path for later
    // calls.
    auto find = [&](unsigned int v) {
        while (parent[v] != v) v = parent[v] = parent[parent[v]];
        return v;
    };
    const unsigned int* t = m.getTriangleData();
    for (unsigned int i = 0; i < m.getNumTriangles(); ++i) {
        // Merges the sets of the triangle's corners. If they are already joined, the root is
        // assigned to itself and nothing changes.
        parent[find(t[3 * i + 1])] = find(t[3 * i]);
        parent[find(t[3 * i + 2])] = find(t[3 * i]);
    }
    // Counts the roots reached from triangle corners, so a vertex used by no triangle adds no
    // piece.
    std::vector<bool> used(parent.size(), false);
    int count = 0;
    for (unsigned int i = 0; i < 3 * m.getNumTriangles(); ++i) {
        const unsigned int r = find(t[i]);
        if (!used[r]) {
            used[r] = true;
            ++count;
        }
    }
    return count;
}

}  // namespace

// Two high corners of one cube, the six others at -a. On a face diagonal the bilinear
// face joins them when its saddle value (1 - a^2) / (2 + 2a) is positive, a < 1; on a
// main diagonal the trilinear interior joins them through its centre, where the value
// is 1/4 - 3a/4, when a < 1/3. Joined corners give one sheet, separated ones two.
// Negating every value keeps the surface, so the complemented cases (the six corners
// high) must give the same pieces.
TYPED_TEST(MarchingCubesReal, AmbiguousFacesAndInteriorsFollowTheInterpolant)
{
    using T = TypeParam;
    struct Row
    {
        int distance;  // corners apart: 2 on a face, 3 through the cube
        double a;
        int pieces;
    };
    // The rows lie on both sides of each threshold. At distance 2, a = 0.9 gives 0.19 / 3.8 = 0.05
    // and a = 1.2 gives -0.44 / 4.4 = -0.1; at distance 3, a = 0.3 gives 0.025 and a = 0.4 gives
    // -0.05.
    const Row rows[] = {{2, 0.5, 1}, {2, 0.9, 1}, {2, 1.2, 2}, {2, 3.0, 2},
                        {3, 0.2, 1}, {3, 0.3, 1}, {3, 0.4, 2}, {3, 2.0, 2}};
    MarchingCubes<T> mc;
    for (const Row& row : rows)
        for (int p = 0; p < 8; ++p)
            for (int q = p + 1; q < 8; ++q) {
                // Corners are numbered here by their coordinate bits, unlike in cube(), so the set
                // bits of p ^ q count the axes in which two corners differ. Corners 0 and 3 differ
                // in two and lie on a face diagonal.
                if (__builtin_popcount(static_cast<unsigned>(p ^ q)) != row.distance) continue;
                for (const double sign : {1.0, -1.0}) {
                    VoxelMatrix<T> v(2, 2, 2);
                    for (int c = 0; c < 8; ++c)
                        v(c & 1, c >> 1 & 1, c >> 2 & 1) = T(sign * (c == p || c == q ? 1.0 : -row.a));
                    const TriMesh<float> m = mc.buildMesh(v, T(0), false);
                    SCOPED_TRACE(testing::Message() << "corners " << p << ", " << q << " a " << row.a << " sign " << sign);
                    EXPECT_EQ(components(m), row.pieces);
                }
            }
}

}  // namespace marchingcubes_test
