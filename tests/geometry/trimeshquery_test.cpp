#include "geometry/trimeshquery.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <numbers>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/exception.h"
#include "geometry/boundingbox.h"
#include "geometry/edge.h"
#include "geometry/triangle.h"
#include "geometry/trimesh.h"
#include "tests/common/errors.h"
#include "tests/geometry/shapes.h"
#include "tests/geometry/trimeshscan.h"
#include "tests/geometry/trimeshshapes.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace trimeshquery_test {

namespace {

using trimeshscan::scanContains;

template <class T>
class TriMeshInsideTest : public testing::Test {};
using RealTypes = testing::Types<float, double, long double>;
TYPED_TEST_SUITE(TriMeshInsideTest, RealTypes);

template <class T>
Vector<T> point(long double x, long double y, long double z)
{
    Vector<T> v(3);
    v[0] = static_cast<T>(x);
    v[1] = static_cast<T>(y);
    v[2] = static_cast<T>(z);
    return v;
}

// Inside a convex polyhedron (centroid inside) by its face half-spaces; margin gives
// the smallest distance to a face plane, to keep points off the surface.
template <class T>
bool convexInside(const TriMesh<T>& mesh, const Vector<T>& p, long double& margin)
{
    long double c[3] = {0, 0, 0};
    for (int k = 0; k < mesh.getNumVertices(); ++k)
        for (int j = 0; j < 3; ++j) c[j] += mesh.vertex(k)[j];
    for (long double& x : c) x /= mesh.getNumVertices();
    bool inside = true;
    margin = 1e30L;
    for (unsigned int f = 0; f < mesh.getNumTriangles(); ++f) {
        const Triangle<T> t = mesh.triangle(f);
        const Vector<T> n = t.normal(false);
        long double len = 0, side = 0, centre = 0;
        for (int j = 0; j < 3; ++j) {
            len += static_cast<long double>(n[j]) * n[j];
            side += (static_cast<long double>(p[j]) - t.vertex(0)[j]) * n[j];
            centre += (c[j] - t.vertex(0)[j]) * n[j];
        }
        if (centre > 0) side = -side;
        margin = std::min(margin, std::fabs(side) / std::sqrt(len));
        if (side >= 0) inside = false;
    }
    return inside;
}


}  // namespace

TYPED_TEST(TriMeshInsideTest, MeshContainsCubeAndTetrahedron)
{
    using T = TypeParam;
    // From the centre the first segment passes through the corner (0, 0, 0).
    const TriMesh<T> cube = cubeMesh<T>(2);
    EXPECT_TRUE(cube.contains(point<T>(1, 1, 1)));
    EXPECT_FALSE(cube.contains(point<T>(3, 1, 1)));
    EXPECT_FALSE(cube.contains(point<T>(-0.5, 1, 1)));
    // On a face: inside, also where the query misses it.
    EXPECT_TRUE(cube.contains(point<T>(0, 0.6, 1.2)));
    EXPECT_TRUE(cube.contains(point<T>(2, 2, 2)));

    TriMesh<T> tetra(pointsOf<T>(3, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}));
    tetra.setTriangles({vectorOf<unsigned int, unsigned int>({0, 2, 1}), vectorOf<unsigned int, unsigned int>({0, 1, 3}),
                        vectorOf<unsigned int, unsigned int>({0, 3, 2}), vectorOf<unsigned int, unsigned int>({1, 2, 3})});
    EXPECT_TRUE(tetra.contains(point<T>(0.2, 0.25, 0.15)));
    EXPECT_FALSE(tetra.contains(point<T>(0.8, 0.8, 0.8)));
    EXPECT_FALSE(tetra.contains(point<T>(0.1, 0.9, 0.9)));
    // A box corner off the surface is decided by the crossings.
    EXPECT_FALSE(tetra.contains(point<T>(1, 1, 1)));

    TriMesh<T> points(pointsOf<T>(3, {{0, 0, 0}, {1, 1, 1}}));
    EXPECT_FALSE(points.contains(point<T>(0.5, 0.5, 0.5)));
}

TYPED_TEST(TriMeshInsideTest, MeshClosestPoint)
{
    using T = TypeParam;
    const TriMesh<T> cube = cubeMesh<T>(1);
    Vector<T> out;
    EXPECT_NEAR(static_cast<double>(cube.closestPoint(point<T>(0.5, 0.25, 3), out)), 2.0, 1e-6);
    EXPECT_NEAR(static_cast<double>(out[0]), 0.5, 1e-6);
    EXPECT_NEAR(static_cast<double>(out[1]), 0.25, 1e-6);
    EXPECT_NEAR(static_cast<double>(out[2]), 1.0, 1e-6);
    EXPECT_NEAR(static_cast<double>(cube.closestPoint(point<T>(0.3, 0.4, 1), out)), 0.0, 1e-6);

    // Without triangles: the first vertex, even when another is nearer.
    TriMesh<T> points(pointsOf<T>(3, {{0, 0, 0}, {5, 0, 0}}));
    EXPECT_EQ(points.closestPoint(point<T>(4, 0, 0), out), T(4));
    EXPECT_EQ(out, point<T>(0, 0, 0));

    // Two triangles at the same distance: the earlier one's point.
    TriMesh<T> two(pointsOf<T>(3, {{9, 9, 9}, {0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {0, 0, -1}, {1, 0, -1}, {0, 1, -1}}));
    two.setTriangles({vectorOf<unsigned int, unsigned int>({1, 2, 3}), vectorOf<unsigned int, unsigned int>({4, 5, 6})});
    EXPECT_EQ(two.closestPoint(point<T>(0.25, 0.25, 0), out), T(1));
    EXPECT_EQ(out, point<T>(0.25, 0.25, 1));

    TriMesh<T> none;
    expectError<SizeError>([&] { none.closestPoint(point<T>(0, 0, 0), out); },
                           "T TriMesh<T>::closestPoint(const Vector<T>&, Vector<T>&) const", "The mesh has no vertices");
    expectError<SizeError>([&] { none.contains(point<T>(0, 0, 0)); },
                           "bool TriMesh<T>::contains(const Vector<T>&) const",
                           "The mesh must have three-dimensional vertices");
    Vector<T> flat(2);
    expectError<SizeError>([&] { cube.contains(flat); }, "bool TriMesh<T>::contains(const Vector<T>&) const",
                           "Incompatible vector dimensions");
}

TEST(TriMeshInsideIntTest, Refused)
{
    const TriMesh<int> cube = cubeMesh<int>(2);
    Vector<int> p(3), out;
    expectError<TypeError>([&] { cube.contains(p); }, "bool TriMesh<int>::contains(const Vector<int>&) const",
                           "Method not available for type 'int'");
    expectError<TypeError>([&] { cube.closestPoint(p, out); }, "closestPoint(const Vectori&,Vectori&) const",
                           "Method not available for type 'int'");
}

TYPED_TEST(TriMeshInsideTest, QueryCube)
{
    using T = TypeParam;
    TriMeshQuery<T> fresh;
    expectError<ProgramError>([&] { fresh.getTriMesh(); }, "const TriMesh<T>& TriMeshQuery<T>::getTriMesh() const",
                              "No triangular mesh was set");
    expectError<ProgramError>([&] { fresh.contains(point<T>(0, 0, 0)); },
                              "const TriMesh<T>& TriMeshQuery<T>::getTriMesh() const", "No triangular mesh was set");
    Vector<T> out;
    expectError<SizeError>([&] { fresh.closestPoint(point<T>(0, 0, 0), out); }, "int Vector<T>::minPos() const",
                           "This vector is empty.");

    const TriMesh<T> cube = cubeMesh<T>(1);
    TriMeshQuery<T> copyBefore(fresh);
    TriMeshQuery<T> query;
    query.setTriMesh(cube);
    EXPECT_EQ(&query.getTriMesh(), &cube);
    EXPECT_TRUE(query.contains(point<T>(0.5, 0.5, 0.5)));
    EXPECT_FALSE(query.contains(point<T>(1.5, 0.5, 0.5)));
    // On the face x = 0 no face has its minimum x below the point.
    EXPECT_FALSE(query.contains(point<T>(0, 0.3, 0.6)));
    EXPECT_TRUE(cube.contains(point<T>(0, 0.3, 0.6)));
    // On the face x = 1, whose minima lie below it: inside.
    EXPECT_TRUE(query.contains(point<T>(1, 0.3, 0.6)));

    int face = -1;
    EXPECT_NEAR(static_cast<double>(query.closestPoint(point<T>(0.25, 0.6, 2), out, face)), 1.0, 1e-6);
    EXPECT_EQ(query.getTriMesh().getTriangleIndexes(static_cast<unsigned int>(face))[0] & 4u, 4u);
    EXPECT_NEAR(static_cast<double>(out[0]), 0.25, 1e-6);
    EXPECT_NEAR(static_cast<double>(out[1]), 0.6, 1e-6);
    EXPECT_NEAR(static_cast<double>(out[2]), 1.0, 1e-6);
    // Equidistant from all faces of the corner (0, 0, 0): the lowest face number.
    query.closestPoint(point<T>(-1, -1, -1), out, face);
    EXPECT_EQ(face, 0);
    EXPECT_EQ(out, point<T>(0, 0, 0));

    // Copies: one made before attaches on its own; one made after answers alike.
    TriMeshQuery<T> copyAfter(query);
    EXPECT_TRUE(copyAfter.contains(point<T>(0.5, 0.5, 0.5)));
    expectError<ProgramError>([&] { copyBefore.getTriMesh(); }, "const TriMesh<T>& TriMeshQuery<T>::getTriMesh() const",
                              "No triangular mesh was set");
    const TriMesh<T> big = cubeMesh<T>(4);
    copyBefore.setTriMesh(big);
    EXPECT_TRUE(copyBefore.contains(point<T>(3, 3, 3)));
    EXPECT_FALSE(query.contains(point<T>(3, 3, 3)));

    // A mesh argument with more faces than were stored.
    const TriMesh<T> sphere = sphereMesh<T>(4, 6, 1);
    expectError<UsageError>([&] { query.contains(sphere, point<T>(0.5, 0.5, 0.5)); },
                            "bool TriMeshQuery<T>::contains(const TriMesh<T>&, const Vector<T>&) const",
                            "The mesh has more faces than the query was prepared for");
    // Without triangles: contains is false, closestPoint has no face.
    TriMesh<T> points(pointsOf<T>(3, {{0, 0, 0}, {1, 1, 1}}));
    TriMeshQuery<T> empty;
    empty.setTriMesh(points);
    EXPECT_FALSE(empty.contains(point<T>(0.5, 0.5, 0.5)));
    expectError<SizeError>([&] { empty.closestPoint(point<T>(0, 0, 0), out); }, "int Vector<T>::minPos() const",
                           "This vector is empty.");
}

// Random points of the box of convex polyhedra: the closed form, the mesh's test,
// the query and the query's full scan agree.
TYPED_TEST(TriMeshInsideTest, InsideAgreesWithClosedFormAndScan)
{
    using T = TypeParam;
    std::mt19937 rng(7);
    const std::vector<TriMesh<T>> meshes = {cubeMesh<T>(2), sphereMesh<T>(12, 17, 2, T(0.3), T(-0.2), T(0.1)),
                                            sphereMesh<T>(3, 4, 1)};
    for (const TriMesh<T>& mesh : meshes) {
        TriMeshQuery<T> query;
        query.setTriMesh(mesh);
        const BoundingBox<T> box = mesh.boundingBox();
        int tested = 0, inside = 0;
        for (int i = 0; i < 400; ++i) {
            Vector<T> p(3);
            for (int j = 0; j < 3; ++j) {
                std::uniform_real_distribution<double> u(static_cast<double>(box.min(j)), static_cast<double>(box.max(j)));
                p[j] = static_cast<T>(u(rng));
            }
            long double margin = 0;
            const bool expected = convexInside(mesh, p, margin);
            if (margin < 1e-3L) continue;
            ++tested;
            inside += expected;
            EXPECT_EQ(mesh.contains(p), expected) << i;
            EXPECT_EQ(query.contains(p), expected) << i;
            EXPECT_EQ(scanContains(mesh, p), expected) << i;
        }
        EXPECT_GT(tested, 200);
        EXPECT_GT(inside, 20);
    }
}

// Points on the surface (up to rounding), where the rules of the query matter: the
// hierarchy gives the scan's answer.
TYPED_TEST(TriMeshInsideTest, QueryEqualsScanOnTheSurface)
{
    using T = TypeParam;
    std::mt19937 rng(11);
    const TriMesh<T> mesh = sphereMesh<T>(9, 11, 1);
    TriMeshQuery<T> query;
    query.setTriMesh(mesh);
    std::uniform_real_distribution<double> u(0, 1);
    for (int i = 0; i < 300; ++i) {
        const Triangle<T> t = mesh.triangle(static_cast<unsigned int>(i) % mesh.getNumTriangles());
        double a = u(rng), b = u(rng);
        if (i % 3 == 0) b = 0;  // on an edge
        if (a + b > 1) {
            a = 1 - a;
            b = 1 - b;
        }
        Vector<T> p(3);
        for (int j = 0; j < 3; ++j)
            p[j] = static_cast<T>(t.vertex(0)[j] + a * (t.vertex(1)[j] - t.vertex(0)[j]) + b * (t.vertex(2)[j] - t.vertex(0)[j]));
        EXPECT_EQ(query.contains(p), scanContains(mesh, p)) << i;
    }
}

// Closest points against brute force over every face, degenerate faces included.
TYPED_TEST(TriMeshInsideTest, ClosestPointAgreesWithBruteForce)
{
    using T = TypeParam;
    TriMesh<T> mesh = sphereMesh<T>(10, 13, 2);
    // Add faces without area: a repeated vertex and three collinear points.
    const unsigned int base = static_cast<unsigned int>(mesh.getNumVertices());
    mesh.append(pointsOf<T>(3, {{3, 0, 0}, {3, 1, 0}, {3, 2, 0}}));
    std::vector<unsigned int> faces(mesh.getTriangleData(), mesh.getTriangleData() + 3 * mesh.getNumTriangles());
    faces.insert(faces.end(), {base, base + 1, base + 2, base, base, base + 1, 5, 5, 5});
    mesh.setTriangles(faces.data(), faces.size() / 3);
    TriMeshQuery<T> query;
    query.setTriMesh(mesh);
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> u(-4, 4);
    Vector<T> out, scratch;
    const double tol = std::is_same_v<T, float> ? 1e-5 : 1e-12;
    for (int i = 0; i < 300; ++i) {
        const Vector<T> p = point<T>(u(rng), u(rng), u(rng));
        int best = 0;
        T bestD = query.triangleClosestPoint(0, p, scratch);
        T meshBest = mesh.closestPoint(p, scratch);
        T triangleBest = 1e30f;
        for (unsigned int f = 0; f < mesh.getNumTriangles(); ++f) {
            const T d = query.triangleClosestPoint(static_cast<int>(f), p, scratch);
            if (d < bestD) {
                bestD = d;
                best = static_cast<int>(f);
            }
            triangleBest = std::min(triangleBest, mesh.triangle(f).closestPoint(p, scratch));
        }
        int face = -1;
        const T d = query.closestPoint(p, out, face);
        EXPECT_EQ(face, best) << i;
        EXPECT_EQ(d, mesh.triangle(static_cast<unsigned int>(best)).closestPoint(p, scratch)) << i;
        EXPECT_EQ(out, scratch) << i;
        EXPECT_NEAR(static_cast<double>(d), static_cast<double>(triangleBest), tol) << i;
        EXPECT_NEAR(static_cast<double>(d), static_cast<double>(meshBest), tol) << i;
        EXPECT_TRUE(std::isfinite(static_cast<double>(d)));
    }
}

namespace {

// The surface of a union of unit voxels at integer positions, each free face split
// into two triangles along the diagonal from its lowest corner, facing outwards.
template <class T>
TriMesh<T> voxelMesh(const std::vector<std::array<int, 3>>& voxels, long double scale, long double offset)
{
    std::map<std::array<int, 3>, unsigned int> number;
    std::vector<std::array<int, 3>> corners;
    std::vector<unsigned int> faces;
    auto vertex = [&](std::array<int, 3> c) {
        auto [it, added] = number.emplace(c, static_cast<unsigned int>(corners.size()));
        if (added) corners.push_back(c);
        return it->second;
    };
    auto filled = [&](std::array<int, 3> c) { return std::find(voxels.begin(), voxels.end(), c) != voxels.end(); };
    for (const auto& v : voxels)
        for (int axis = 0; axis < 3; ++axis)
            for (int side : {0, 1}) {
                std::array<int, 3> next = v;
                next[static_cast<std::size_t>(axis)] += side ? 1 : -1;
                if (filled(next)) continue;
                const int u = (axis + 1) % 3, w = (axis + 2) % 3;
                std::array<std::array<int, 3>, 4> q;
                for (int k = 0; k < 4; ++k) {
                    q[static_cast<std::size_t>(k)] = v;
                    q[static_cast<std::size_t>(k)][static_cast<std::size_t>(axis)] += side;
                }
                q[1][static_cast<std::size_t>(u)] += 1;
                q[2][static_cast<std::size_t>(u)] += 1;
                q[2][static_cast<std::size_t>(w)] += 1;
                q[3][static_cast<std::size_t>(w)] += 1;
                // (u, w, axis) is right-handed: q0 q1 q2 q3 turns about +axis.
                const unsigned int a = vertex(q[0]), b = vertex(q[1]), c = vertex(q[2]), d = vertex(q[3]);
                if (side)
                    faces.insert(faces.end(), {a, b, c, a, c, d});
                else
                    faces.insert(faces.end(), {a, c, b, a, d, c});
            }
    TriMesh<T> mesh(3, static_cast<int>(corners.size()), 0, 0);
    for (std::size_t k = 0; k < corners.size(); ++k)
        for (int i = 0; i < 3; ++i)
            mesh.vertex(static_cast<int>(k))[i] = static_cast<T>(offset + scale * corners[k][static_cast<std::size_t>(i)]);
    mesh.setTriangles(faces.data(), faces.size() / 3);
    return mesh;
}

// The winding number of the closed mesh about p: the sum of the solid angles of its
// faces seen from p, over 4 pi.
template <class T>
long double windingNumber(const TriMesh<T>& mesh, const std::array<long double, 3>& p)
{
    long double total = 0;
    for (unsigned int f = 0; f < mesh.getNumTriangles(); ++f) {
        std::array<std::array<long double, 3>, 3> r;
        long double len[3];
        for (int k = 0; k < 3; ++k) {
            const Vector<T>& v = mesh.vertex(static_cast<int>(mesh.getTriangleIndexes(f)[k]));
            for (int i = 0; i < 3; ++i)
                r[static_cast<std::size_t>(k)][static_cast<std::size_t>(i)] = static_cast<long double>(v[i]) - p[static_cast<std::size_t>(i)];
            len[k] = std::sqrt(r[k][0] * r[k][0] + r[k][1] * r[k][1] + r[k][2] * r[k][2]);
        }
        auto dot = [](const std::array<long double, 3>& a, const std::array<long double, 3>& b) {
            return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
        };
        const auto& a = r[0];
        const auto& b = r[1];
        const auto& c = r[2];
        const long double det = a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) +
                                a[2] * (b[0] * c[1] - b[1] * c[0]);
        const long double den = len[0] * len[1] * len[2] + dot(a, b) * len[2] + dot(b, c) * len[0] + dot(c, a) * len[1];
        total += 2 * std::atan2(det, den);
    }
    return total / (4 * std::numbers::pi_v<long double>);
}

// Whether the plane through p, q and q + (1, 2, 3) holds an edge of the mesh, or p
// lies on that line.
template <class T>
bool planeHoldsAnEdge(const TriMesh<T>& mesh, const std::array<long double, 3>& p, const std::array<long double, 3>& q)
{
    const long double d[3] = {q[0] - p[0], q[1] - p[1], q[2] - p[2]};
    const long double n[3] = {d[1] * 3 - d[2] * 2, d[2] * 1 - d[0] * 3, d[0] * 2 - d[1] * 1};
    const long double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    // p on the line itself: all segments lie on one line.
    if (!(length > 1e-6L * std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]))) return true;
    auto off = [&](const Vector<T>& v) {
        long double s = 0;
        for (int i = 0; i < 3; ++i) s += n[i] * (static_cast<long double>(v[i]) - p[static_cast<std::size_t>(i)]);
        return std::fabs(s) < 1e-4L * length;
    };
    for (unsigned int f = 0; f < mesh.getNumTriangles(); ++f)
        for (int k = 0; k < 3; ++k)
            if (off(mesh.vertex(static_cast<int>(mesh.getTriangleIndexes(f)[k]))) &&
                off(mesh.vertex(static_cast<int>(mesh.getTriangleIndexes(f)[(k + 1) % 3]))))
                return true;
    return false;
}

}  // namespace

// Points whose first segment, towards the box's lower corner minus (1, 1, 1), passes
// exactly through an edge or a vertex of the surface: the crossing counts neither
// for one face nor the other, so a second segment decides, as the winding number does.
TYPED_TEST(TriMeshInsideTest, SegmentsThroughEdgesAndVerticesTryAnother)
{
    using T = TypeParam;
    std::vector<std::array<int, 3>> block, notched;
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 3; ++y)
            for (int z = 0; z < 3; ++z) {
                block.push_back({x, y, z});
                if (!(x == 2 && y == 2 && z >= 1) && !(x == 1 && y == 2 && z == 2)) notched.push_back({x, y, z});
            }
    struct Case
    {
        const char* title;
        TriMesh<T> mesh;
        long double scale, offset;
    };
    // The cube [2.2, 6.7]^3 as two triangles a side, and a block of 3^3 voxels with a
    // column and one more voxel cut away, tiled by unit squares.
    std::vector<Case> cases;
    cases.push_back({"cube", voxelMesh<T>({{0, 0, 0}}, 4.5L, 2.2L), 4.5L, 2.2L});
    cases.push_back({"block", voxelMesh<T>(block, 1, 0), 1, 0});
    cases.push_back({"notched", voxelMesh<T>(notched, 1, 0), 1, 0});
    // The edge x = y = 2.2 of the cube, as met from (2.5, 2.5, 3.5).
    {
        const TriMesh<T> cube = voxelMesh<T>({{0, 0, 0}}, 4.5L, 2.2L);
        TriMeshQuery<T> query;
        query.setTriMesh(cube);
        EXPECT_TRUE(query.contains(point<T>(2.5, 2.5, 3.5)));
        EXPECT_TRUE(cube.contains(point<T>(2.5, 2.5, 3.5)));
    }
    for (Case& c : cases) {
        SCOPED_TRACE(c.title);
        TriMeshQuery<T> query;
        query.setTriMesh(c.mesh);
        const BoundingBox<T> box = c.mesh.boundingBox();
        std::array<long double, 3> lo, hi, q;
        for (int i = 0; i < 3; ++i) {
            lo[static_cast<std::size_t>(i)] = static_cast<long double>(box.getVertex1()[i]);
            hi[static_cast<std::size_t>(i)] = static_cast<long double>(box.getVertex2()[i]);
            q[static_cast<std::size_t>(i)] = lo[static_cast<std::size_t>(i)] - 1;
        }
        // Targets in grid units: every vertex of the tiling, points along its edges
        // parallel to the axes and along the diagonals of its squares.
        std::vector<std::array<long double, 3>> targets;
        const int n = c.title == std::string("cube") ? 1 : 3;
        for (int x = 0; x <= n; ++x)
            for (int y = 0; y <= n; ++y)
                for (int z = 0; z <= n; ++z) {
                    targets.push_back({1.0L * x, 1.0L * y, 1.0L * z});
                    for (long double t : {0.25L, 0.6L}) {
                        targets.push_back({x + t, 1.0L * y, 1.0L * z});
                        targets.push_back({1.0L * x, y + t, 1.0L * z});
                        targets.push_back({1.0L * x, 1.0L * y, z + t});
                        targets.push_back({x + t, y + t, 1.0L * z});
                        targets.push_back({1.0L * x, y + t, z + t});
                        targets.push_back({x + t, 1.0L * y, z + t});
                    }
                }
        int tested = 0, inside = 0, outside = 0;
        for (const auto& g : targets) {
            std::array<long double, 3> e;
            for (int i = 0; i < 3; ++i) e[static_cast<std::size_t>(i)] = c.offset + c.scale * g[static_cast<std::size_t>(i)];
            // Only features of the surface.
            Vector<T> near;
            if (!(c.mesh.closestPoint(point<T>(e[0], e[1], e[2]), near) < 1e-4L * c.scale)) continue;
            for (long double s : {0.15L, 0.4L, 0.9L, 1.7L}) {
                // p lies beyond the feature on the line from q through it.
                std::array<long double, 3> p;
                bool inBox = true;
                for (int i = 0; i < 3; ++i) {
                    const std::size_t k = static_cast<std::size_t>(i);
                    p[k] = static_cast<long double>(static_cast<T>(e[k] + s * (e[k] - q[k])));
                    inBox = inBox && p[k] > lo[k] && p[k] < hi[k];
                }
                if (!inBox) continue;
                // Points next to the surface are not the question here.
                if (!(c.mesh.closestPoint(point<T>(p[0], p[1], p[2]), near) > 1e-2L * c.scale)) continue;
                // Every later segment lies in the plane of the first one and the line
                // of the segments' ends, lower corner - (0, -1, -2) - r (1, 2, 3): when
                // that plane holds an edge, all of them may meet it, and no attempt
                // decides. Such points are left out.
                if (planeHoldsAnEdge(c.mesh, p, q)) continue;
                const long double w = windingNumber(c.mesh, p);
                ASSERT_LT(std::fabs(w - std::round(w)), 1e-6L);
                const bool expected = std::lround(w) != 0;
                const Vector<T> v = point<T>(p[0], p[1], p[2]);
                SCOPED_TRACE(testing::Message() << "p = (" << p[0] << ", " << p[1] << ", " << p[2] << ")");
                EXPECT_EQ(query.contains(v), expected);
                EXPECT_EQ(c.mesh.contains(v), expected);
                ++tested;
                (expected ? inside : outside) += 1;
            }
        }
        EXPECT_GT(inside, 10);
        if (c.title == std::string("notched")) {
            EXPECT_GT(outside, 5);
        }
        EXPECT_GT(tested, 20);
    }
}

namespace {

// The mesh's own inside test with triangle objects, as written: the box test, a
// segment per attempt, faces whose extent meets the segment's box, the first face
// holding p answering at once and the first degenerate meeting abandoning the attempt.
template <class T>
bool meshScanContains(const TriMesh<T>& mesh, const Vector<T>& p)
{
    const BoundingBox<T> box = mesh.boundingBox();
    if (!box.contains(p)) return false;
    Edge<T> segment(3);
    segment.vertex(0) = p;
    Vector<T> q(3), scratch;
    int crossings = 0;
    for (int r = 1; r <= 10000; ++r) {
        q[0] = box.getVertex1()[0] - T(r);
        q[1] = box.getVertex1()[1] - T(2 * r - 1);
        q[2] = box.getVertex1()[2] - T(3 * r - 2);
        segment.vertex(1) = q;
        crossings = 0;
        bool degenerate = false;
        for (unsigned int f = 0; f < mesh.getNumTriangles() && !degenerate; ++f) {
            const Triangle<T> t = mesh.triangle(f);
            bool meets = true;
            for (int j = 0; j < 3; ++j) {
                const T lo = std::min({t.vertex(0)[j], t.vertex(1)[j], t.vertex(2)[j]});
                const T hi = std::max({t.vertex(0)[j], t.vertex(1)[j], t.vertex(2)[j]});
                meets = meets && !(lo > std::max(p[j], q[j])) && !(std::min(p[j], q[j]) > hi);
            }
            if (!meets) continue;
            if (t.contains(p)) return true;
            const int code = t.intersects(segment, scratch);
            crossings += code == 1;
            degenerate = code == 2;
        }
        if (!degenerate) break;
    }
    return crossings % 2 == 1;
}

}  // namespace

// Both inside tests run the face tests on plain coordinates: their answers are those of
// the triangle objects on random points, on vertices, edges and faces, on grid points
// of a voxel surface (ties everywhere) and on a mesh with faces of no area.
TYPED_TEST(TriMeshInsideTest, InlineFaceTestsGiveTheTriangleAnswers)
{
    using T = TypeParam;
    std::mt19937 rng(23);
    std::vector<std::array<int, 3>> block;
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 2; ++y)
            for (int z = 0; z < 2; ++z)
                if (!(x == 1 && y == 1)) block.push_back({x, y, z});
    std::vector<TriMesh<T>> meshes = {sphereMesh<T>(7, 9, 1.3L, T(0.1), T(-0.3), T(0.2)), voxelMesh<T>(block, 1, 0),
                                      voxelMesh<T>(block, 0.7L, 0.35L)};
    {
        // Faces without area: a repeated corner, three collinear points, one point.
        TriMesh<T> mesh = sphereMesh<T>(5, 6, 1);
        const unsigned int base = static_cast<unsigned int>(mesh.getNumVertices());
        mesh.append(pointsOf<T>(3, {{0.5L, 0, 0}, {0.5L, 0.25L, 0}, {0.5L, 0.5L, 0}}));
        std::vector<unsigned int> faces(mesh.getTriangleData(), mesh.getTriangleData() + 3 * mesh.getNumTriangles());
        faces.insert(faces.end(), {base, base + 1, base + 2, base, base, base + 1, base + 2, base + 2, base + 2, 3, 3, 7});
        mesh.setTriangles(faces.data(), faces.size() / 3);
        meshes.push_back(mesh);
    }
    std::uniform_real_distribution<double> u(0, 1);
    for (std::size_t m = 0; m < meshes.size(); ++m) {
        const TriMesh<T>& mesh = meshes[m];
        TriMeshQuery<T> query;
        query.setTriMesh(mesh);
        const BoundingBox<T> box = mesh.boundingBox();
        std::vector<Vector<T>> points;
        for (int i = 0; i < 100; ++i) {
            Vector<T> p(3);
            for (int j = 0; j < 3; ++j)
                p[j] = static_cast<T>(static_cast<double>(box.min(j)) +
                                      (1.2 * u(rng) - 0.1) * static_cast<double>(box.max(j) - box.min(j)));
            points.push_back(p);
        }
        // Face centres; vertices and edge points of a few faces only, since a point on
        // an edge may meet a degenerate contact on every one of the 10000 segments.
        for (unsigned int f = 0; f < mesh.getNumTriangles(); ++f) {
            const Triangle<T> t = mesh.triangle(f);
            Vector<T> p(3), e(3);
            for (int j = 0; j < 3; ++j) {
                p[j] = static_cast<T>((t.vertex(0)[j] + t.vertex(1)[j] + t.vertex(2)[j]) / 3);
                e[j] = static_cast<T>((t.vertex(1)[j] + t.vertex(2)[j]) / 2);
            }
            points.push_back(p);
            if (f % 90 == 0) {
                points.push_back(t.vertex(0));
                points.push_back(e);
            }
        }
        // A coarse grid whose values fall on the voxel planes now and then (on one
        // plane at a time: points on their edges are the few above).
        for (int x = -1; x <= 5; ++x)
            for (int y = -1; y <= 3; ++y)
                for (int z = -1; z <= 3; ++z)
                    if ((x % 4 == 0) + (y % 4 == 0) + (z % 4 == 0) <= 1)
                        points.push_back(point<T>(x * 0.75L, y * 0.75L, z * 0.75L));
        int inside = 0;
        for (std::size_t k = 0; k < points.size(); ++k) {
            const Vector<T>& p = points[k];
            const bool own = meshScanContains(mesh, p);
            EXPECT_EQ(mesh.contains(p), own) << "mesh " << m << ", point " << k;
            EXPECT_EQ(query.contains(p), scanContains(mesh, p)) << "mesh " << m << ", point " << k;
            inside += own;
        }
        EXPECT_GT(inside, 20) << "mesh " << m;
    }
}

}  // namespace trimeshquery_test
