#include "geometry/trimeshquery.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/exception.h"
#include "geometry/edge.h"
#include "geometry/triangle.h"
#include "geometry/trimesh.h"
#include "tests/common/errors.h"
#include "tests/geometry/shapes.h"
#include "tests/geometry/trimeshshapes.h"

namespace {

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

// The query's inside test as a scan of every face.
template <class T>
bool scanContains(const TriMesh<T>& mesh, const Vector<T>& p)
{
    const BoundingBox<T> box = mesh.boundingBox();
    if (!box.contains(p)) return false;
    Edge<T> segment(3);
    segment.vertex(0) = p;
    Vector<T> q(3), scratch;
    int inside = 0, crossings = 0, degenerate = 0;
    for (int k = 0; k < 10000; ++k) {
        q[0] = box.getVertex1()[0] - T(k + 1);
        q[1] = box.getVertex1()[1] - T(2 * k + 1);
        q[2] = box.getVertex1()[2] - T(3 * k + 1);
        segment.vertex(1) = q;
        inside = crossings = degenerate = 0;
        for (unsigned int f = 0; f < mesh.getNumTriangles(); ++f) {
            const Triangle<T> t = mesh.triangle(f);
            bool below = true;
            for (int j = 0; j < 3; ++j)
                below = below && std::max(p[j], q[j]) > std::min({t.vertex(0)[j], t.vertex(1)[j], t.vertex(2)[j]});
            if (!below) continue;
            const Vector<T> n = t.normal(false);
            if (t.contains(p, n)) {
                ++inside;
                continue;
            }
            const int code = t.intersects(segment, scratch, n);
            crossings += code == 1;
            degenerate += code == 2;
        }
        if (degenerate == 0) break;
    }
    return inside > 0 || crossings % 2 == 1;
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
