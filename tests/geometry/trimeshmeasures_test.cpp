#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/exception.h"
#include "geometry/trimesh.h"
#include "linalg/vorlaarithmetic.h"
#include "tests/common/errors.h"
#include "tests/geometry/shapes.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace trimeshmeasures_test {

namespace {

template <class T>
class TriMeshMeasuresTest : public testing::Test {};
TYPED_TEST_SUITE(TriMeshMeasuresTest, GeometryTypes);

template <class T>
class FloatingMeasuresTest : public testing::Test {};
using FloatingMeasuresTypes = testing::Types<float, double, long double>;
TYPED_TEST_SUITE(FloatingMeasuresTest, FloatingMeasuresTypes);

// The cube [0, 2]^3, vertex x/2 + 2 (y/2) + 4 (z/2), faces turned outward.
template <class T>
TriMesh<T> cube(bool reversed, bool incidence)
{
    TriMesh<T> mesh(3, 8, 0, 0);
    for (int k = 0; k < 8; ++k)
        mesh.vertex(k) = vectorOf<T>({2.0L * (k & 1), 2.0L * ((k >> 1) & 1), 2.0L * ((k >> 2) & 1)});
    const unsigned int faces[12][3] = {{0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6}, {0, 1, 4}, {1, 5, 4},
                                       {2, 6, 3}, {3, 6, 7}, {0, 4, 2}, {2, 4, 6}, {1, 3, 5}, {3, 7, 5}};
    std::vector<unsigned int> flat;
    for (const auto& f : faces) {
        if (reversed)
            flat.insert(flat.end(), {f[0], f[2], f[1]});
        else
            flat.insert(flat.end(), {f[0], f[1], f[2]});
    }
    if (incidence) {
        mesh.setTriangles(flat.data(), 12);
    } else {
        for (int f = 0; f < 12; ++f) mesh.addTriangle(flat[3 * f], flat[3 * f + 1], flat[3 * f + 2]);
    }
    return mesh;
}

template <class T>
TriMesh<T> oneTriangle()
{
    TriMesh<T> mesh(pointsOf<T>(3, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}));
    mesh.setTriangles({vectorOf<unsigned int, unsigned int>({0, 1, 2})});
    return mesh;
}

template <class T>
void expectNormal(const TriMesh<T>& mesh, int k, long double x, long double y, long double z)
{
    const long double tol = std::is_same_v<T, float> ? 1e-6L : 1e-14L;
    const Vector<T>& n = mesh.getNormal(static_cast<unsigned int>(k));
    ASSERT_EQ(n.getSize(), 3);
    EXPECT_NEAR(static_cast<long double>(n[0]), x, tol) << "vertex " << k;
    EXPECT_NEAR(static_cast<long double>(n[1]), y, tol) << "vertex " << k;
    EXPECT_NEAR(static_cast<long double>(n[2]), z, tol) << "vertex " << k;
}

}  // namespace

TYPED_TEST(FloatingMeasuresTest, NormalsAreUnitSumsOfFaceNormals)
{
    using T = TypeParam;
    TriMesh<T> single = oneTriangle<T>();
    single.computeNormals();
    ASSERT_EQ(single.getNumNormals(), 3);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(single.getNormal(k), (vectorOf<T>({0, 0, 1})));

    // Unweighted: corner 0 has one face of each of -x, -y, -z, corner 1 two of -y
    // and -z and one of +x.
    TriMesh<T> box = cube<T>(false, true);
    box.computeNormals();
    const long double r = 1 / std::sqrt(3.0L);
    expectNormal(box, 0, -r, -r, -r);
    expectNormal(box, 1, 1 / 3.0L, -2 / 3.0L, -2 / 3.0L);
    expectNormal(box, 7, r, r, r);

    // A vertex in no triangle gets zero, and keeps it through smoothing.
    box.append(pointsOf<T>(3, {{5, 5, 5}}));
    box.smoothNormals(3);
    EXPECT_EQ(box.getNormal(8), (vectorOf<T>({0, 0, 0})));
}

TYPED_TEST(FloatingMeasuresTest, SmoothingAveragesThePreviousPass)
{
    using T = TypeParam;
    TriMesh<T> box = cube<T>(false, true);
    // A bent cube: one corner pulled out.
    box.vertex(7) = vectorOf<T>({3, 2.5, 2.2});
    box.computeNormals();
    std::vector<Vector<T>> expected;
    for (int j = 0; j < 8; ++j) {
        Vector<T> sum = box.getNormal(j);
        for (unsigned int k : box.neighbours(j)) sum += box.getNormal(k);
        sum.normalize();
        expected.push_back(sum);
    }
    TriMesh<T> smoothed = box;
    smoothed.smoothNormals(1);
    for (int j = 0; j < 8; ++j) EXPECT_EQ(smoothed.getNormal(j), expected[static_cast<std::size_t>(j)]) << j;
    // The copy shared the normals until they were recomputed: the original keeps its own.
    EXPECT_NE(box.getNormal(3), smoothed.getNormal(3));

    // No pass, or a negative count, only recomputes.
    for (int passes : {0, -1}) {
        TriMesh<T> plain = box;
        plain.smoothNormals(passes);
        for (int j = 0; j < 8; ++j) EXPECT_EQ(plain.getNormal(j), box.getNormal(j));
    }

    // A mesh built with addTriangle gets its incidence lists first.
    TriMesh<T> added = cube<T>(false, false);
    added.vertex(7) = vectorOf<T>({3, 2.5, 2.2});
    added.smoothNormals(1);
    for (int j = 0; j < 8; ++j) EXPECT_EQ(added.getNormal(j), expected[static_cast<std::size_t>(j)]) << j;
    EXPECT_EQ(added.star(7).size(), 3u);
}

TYPED_TEST(TriMeshMeasuresTest, CubeVolumeAndArea)
{
    using T = TypeParam;
    const TriMesh<T> outward = cube<T>(false, true);
    const TriMesh<T> inward = cube<T>(true, false);
    EXPECT_EQ(outward.volume(), T(8));
    EXPECT_EQ(inward.volume(), T(-8));
    // The apex does not matter for a closed surface: move the centroid off centre.
    TriMesh<T> shifted = cube<T>(false, true);
    shifted.append(pointsOf<T>(3, {{10, -4, 6}}));
    EXPECT_EQ(shifted.volume(), T(8));

    if constexpr (std::is_same_v<T, int>) {
        EXPECT_EQ(outward.equivalentRadius(), 1);
        expectError<TypeError>([&] { outward.area(); }, "int Vector<int>::norm() const",
                               "Method not available for type 'int'");
        TriMesh<T> normals = cube<T>(false, true);
        normals.computeNormals();
        EXPECT_EQ(normals.getNumNormals(), 0);
        expectError<TypeError>([&] { normals.smoothNormals(1); }, "void Vector<int>::normalize()",
                               "Method not available for type 'int'");
    } else {
        EXPECT_EQ(outward.area(), T(24));
        const long double r = std::cbrt(3 * 8 / (4 * 3.14159265358979323846L));
        EXPECT_NEAR(static_cast<long double>(outward.equivalentRadius()), r, 1e-6L);
        EXPECT_NEAR(static_cast<long double>(inward.equivalentRadius()), r, 1e-6L);
        EXPECT_EQ(oneTriangle<T>().area(), T(0.5));
    }

    // No triangles: area 0, volume 0 with a vertex, the centroid's error without.
    const TriMesh<T> points(pointsOf<T>(3, {{1, 2, 3}}));
    EXPECT_EQ(points.area(), T(0));
    EXPECT_EQ(points.volume(), T(0));
    expectError<SizeError>([] { TriMesh<T>().volume(); }, "Vector<T> Shape<T>::cog() const",
                           "This shape contains no vertex");
}

TYPED_TEST(TriMeshMeasuresTest, FlatMeshesAreRefused)
{
    using T = TypeParam;
    TriMesh<T> flat(pointsOf<T>(2, {{0, 0}, {1, 0}, {0, 1}}));
    flat.setTriangles({vectorOf<unsigned int, unsigned int>({0, 1, 2})});
    expectError<SizeError>([&] { flat.volume(); }, "T TriMesh<T>::volume() const",
                           "The mesh must have three dimensions at least");
    expectError<SizeError>([&] { flat.equivalentRadius(); }, "T TriMesh<T>::equivalentRadius() const",
                           "The mesh must be three-dimensional");
    const char* crossWhere = "Vector vectorProduct(const Vector&) const";
    const char* crossWhat = "At least one vector have a size different from 3";
    expectError<SizeError>([&] { flat.area(); }, crossWhere, crossWhat);
    if constexpr (!std::is_same_v<T, int>) {
        expectError<SizeError>([&] { flat.computeNormals(); }, crossWhere, crossWhat);
        // Reset to zeros before the failure.
        ASSERT_EQ(flat.getNumNormals(), 3);
        EXPECT_EQ(flat.getNormal(1), (vectorOf<T>({0, 0})));
    }
}

// Sides of 3e20 overflow the float cross product (9e40): the normal is still the unit
// normal of the face, not NaN, so the mesh can be written and read back.
TEST(TriMeshNormals, OverflowingCrossProductStillGivesTheUnitNormal)
{
    TriMesh<float> mesh(3, 3, 3, 1);
    const float corners[3][3] = {{0, 0, 0}, {3e20f, 0, 0}, {0, 3e20f, 0}};
    for (int v = 0; v < 3; ++v)
        for (int c = 0; c < 3; ++c) mesh.vertex(v)[c] = corners[v][c];
    mesh.addTriangle(0, 1, 2);
    mesh.computeNormals();
    for (unsigned int v = 0; v < 3; ++v) {
        EXPECT_EQ(mesh.getNormal(v)[0], 0.0f);
        EXPECT_EQ(mesh.getNormal(v)[1], 0.0f);
        EXPECT_EQ(mesh.getNormal(v)[2], 1.0f);
    }
}

namespace {

// Normals read through the server's runs (every vertex in place) and through the
// vertex objects (one vertex moved to an array of its own): the same bits, on random
// meshes with coincident corners and degenerate faces, and a mesh reused.
TYPED_TEST(FloatingMeasuresTest, NormalsAgreeOnServersInPlaceOrNot)
{
    using T = TypeParam;
    std::mt19937 g(67);
    for (int run = 0; run < 6; ++run) {
        const int n = 5 + run * 40;
        TriMesh<T> placed(3, n, 0, 0);
        TriMesh<T> moved(3, n, 0, 0);
        for (int k = 0; k < n; ++k)
            for (int c = 0; c < 3; ++c) {
                const T x = run % 2 ? T(static_cast<int>(g() % 3)) : T(static_cast<long double>(g()) / 4294967296.0L - 0.5L);
                placed.vertex(k)[c] = x;
                moved.vertex(k)[c] = x;
            }
        moved.vertex(0).setSize(4);
        moved.vertex(0).setSize(3);
        for (int c = 0; c < 3; ++c) moved.vertex(0)[c] = placed.vertex(0)[c];
        ASSERT_TRUE(placed.getServer()->inPlace());
        ASSERT_FALSE(moved.getServer()->inPlace());
        std::vector<unsigned int> flat;
        for (int t = 0; t < 3 * n; ++t)
            flat.insert(flat.end(), {static_cast<unsigned int>(g() % n), static_cast<unsigned int>(g() % n),
                                     static_cast<unsigned int>(g() % n)});
        placed.setTriangles(flat.data(), flat.size() / 3);
        moved.setTriangles(flat.data(), flat.size() / 3);
        for (int pass = 0; pass < 2; ++pass) {
            placed.computeNormals();
            moved.computeNormals();
            ASSERT_EQ(placed.getNumNormals(), n);
            ASSERT_EQ(moved.getNumNormals(), n);
            // The same values and signs (no coordinate is a NaN).
            for (int k = 0; k < n; ++k)
                for (int c = 0; c < 3; ++c) {
                    const T a = placed.getNormal(static_cast<unsigned int>(k))[c];
                    const T b = moved.getNormal(static_cast<unsigned int>(k))[c];
                    ASSERT_TRUE(a == b && std::signbit(a) == std::signbit(b))
                        << "run " << run << " pass " << pass << " vertex " << k << " coordinate " << c;
                }
        }
    }
}

// A mesh of n random points and about 2n random triangles, some of them degenerate.
template <class T>
TriMesh<T> randomMesh(int n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(-10, 10);
    auto pick = [&] { return static_cast<unsigned int>(rng() % static_cast<unsigned int>(n)); };
    TriMesh<T> mesh(3, n, 0, 0);
    for (int k = 0; k < n; ++k)
        for (int c = 0; c < 3; ++c) mesh.vertex(k)[c] = static_cast<T>(u(rng));
    std::vector<unsigned int> flat;
    for (int f = 0; f < 2 * n; ++f) {
        const unsigned int a = pick();
        const unsigned int b = f % 7 == 0 ? a : pick();
        flat.insert(flat.end(), {a, b, pick()});
    }
    mesh.setTriangles(flat.data(), flat.size() / 3);
    return mesh;
}

template <class T>
void expectSameNormals(const TriMesh<T>& a, const TriMesh<T>& b)
{
    ASSERT_EQ(a.getNumNormals(), b.getNumNormals());
    for (int k = 0; k < a.getNumNormals(); ++k) {
        const Vector<T>& x = a.getNormal(static_cast<unsigned int>(k));
        const Vector<T>& y = b.getNormal(static_cast<unsigned int>(k));
        ASSERT_EQ(x.getSize(), 3);
        ASSERT_EQ(y.getSize(), 3);
        ASSERT_EQ(std::memcmp(x.data(), y.data(), 3 * sizeof(T)), 0) << "vertex " << k;
    }
}

// The normals of a private copy of the mesh whose point v was resized away and back,
// which gives it an array of its own, off the runs of the storage.
template <class T>
TriMesh<T> scatteredNormals(const TriMesh<T>& mesh, int v)
{
    TriMesh<T> scattered = mesh;
    scattered.detach();
    const Vector<T> keep = scattered.vertex(v);
    scattered.vertex(v).setSize(4);
    scattered.vertex(v).setSize(3);
    scattered.vertex(v) = keep;
    scattered.computeNormals();
    return scattered;
}

}  // namespace

// Points in one run of storage and off their runs give the same normals, bit for bit.
TYPED_TEST(FloatingMeasuresTest, NormalsDoNotDependOnTheStorageLayout)
{
    using T = TypeParam;
    const TriMesh<T> mesh = randomMesh<T>(3000, 5);
    TriMesh<T> direct = mesh;
    direct.computeNormals();
    const TriMesh<T> scattered = scatteredNormals(mesh, 1234);
    expectSameNormals(direct, scattered);
    // Normals computed again on their own storage.
    direct.computeNormals();
    expectSameNormals(direct, scattered);
}

// Storage of more than one block (the points of a mesh this large do not fit in one).
TEST(TriMeshNormals, StorageOfSeveralBlocksGivesTheSameNormals)
{
    const TriMesh<long double> mesh = randomMesh<long double>(500000, 9);
    TriMesh<long double> direct = mesh;
    direct.computeNormals();
    expectSameNormals(direct, scatteredNormals(mesh, 7));
}

namespace {

// The volume as the vector operations give it: the centroid of the list's vertices in
// list order, then per face (server positions) the triple product about it.
template <class T>
T plainVolume(const TriMesh<T>& mesh)
{
    using vorla::add;
    using vorla::mul;
    using vorla::sub;
    const int n = mesh.getNumVertices();
    T cx = 0, cy = 0, cz = 0;
    for (int k = 0; k < n; ++k) {
        cx = add(cx, mesh.vertex(k)[0]);
        cy = add(cy, mesh.vertex(k)[1]);
        cz = add(cz, mesh.vertex(k)[2]);
    }
    cx = static_cast<T>(cx / static_cast<T>(n));
    cy = static_cast<T>(cy / static_cast<T>(n));
    cz = static_cast<T>(cz / static_cast<T>(n));
    const VertexServer<T>& server = *mesh.getServer();
    const unsigned int* numbers = mesh.getTriangleData();
    T sum = 0;
    for (unsigned int f = 0; f < mesh.getNumTriangles(); ++f, numbers += 3) {
        const Vector<T>& a = server[static_cast<int>(numbers[0])];
        const Vector<T>& b = server[static_cast<int>(numbers[1])];
        const Vector<T>& e = server[static_cast<int>(numbers[2])];
        const T ax = sub(a[0], cx), ay = sub(a[1], cy), az = sub(a[2], cz);
        const T bx = sub(b[0], cx), by = sub(b[1], cy), bz = sub(b[2], cz);
        const T ex = sub(e[0], cx), ey = sub(e[1], cy), ez = sub(e[2], cz);
        sum = add(sum, add(add(mul(ax, sub(mul(by, ez), mul(bz, ey))), mul(ay, sub(mul(bz, ex), mul(bx, ez)))),
                           mul(az, sub(mul(bx, ey), mul(by, ex)))));
    }
    return vorla::div(sum, T(6));
}

// The area as half the sum of the cross-product norms, corners by list position.
template <class T>
T plainArea(const TriMesh<T>& mesh)
{
    const unsigned int* numbers = mesh.getTriangleData();
    T sum = 0;
    for (unsigned int f = 0; f < mesh.getNumTriangles(); ++f, numbers += 3) {
        const Vector<T>& p = mesh.vertex(static_cast<int>(numbers[0]));
        const Vector<T>& q = mesh.vertex(static_cast<int>(numbers[1]));
        const Vector<T>& r = mesh.vertex(static_cast<int>(numbers[2]));
        const T a0 = q[0] - p[0], a1 = q[1] - p[1], a2 = q[2] - p[2];
        const T b0 = r[0] - p[0], b1 = r[1] - p[1], b2 = r[2] - p[2];
        const T x = a1 * b2 - a2 * b1, y = a2 * b0 - a0 * b2, z = a0 * b1 - a1 * b0;
        sum += std::sqrt(x * x + y * y + z * z);
    }
    return sum / 2;
}

}  // namespace

// Volume and area read the coordinates through the blocks when the server is in place,
// else through the vertex objects: either way the sums of the vector operations, bit
// for bit, on random and on tie-heavy coordinates (repeated and degenerate faces).
TYPED_TEST(TriMeshMeasuresTest, VolumeAndAreaEqualThePlainSumsOnEveryPath)
{
    using T = TypeParam;
    for (const bool ties : {false, true}) {
        constexpr int n = 3000;
        // Growth one at a time gives many blocks; the list order is scrambled across them.
        TriMesh<T> mesh(3, 0, 0, 1);
        std::mt19937 rng(ties ? 5u : 6u);
        std::uniform_real_distribution<double> u(-50.0, 50.0);
        Vector<T> p(3u);
        for (int k = 0; k < n; ++k) {
            for (int c = 0; c < 3; ++c) p[c] = ties ? static_cast<T>(static_cast<int>(rng() % 3)) : static_cast<T>(u(rng));
            mesh.append(p);
        }
        std::vector<int> order(n);
        for (int k = 0; k < n; ++k) order[static_cast<std::size_t>(k)] = k;
        std::shuffle(order.begin(), order.end(), rng);
        for (int k = 0; k < n; ++k) mesh.setIndex(k, order[static_cast<std::size_t>(k)]);
        std::vector<unsigned int> flat;
        for (int f = 0; f < 2 * n; ++f) {
            const unsigned int a = static_cast<unsigned int>(rng() % n);
            flat.insert(flat.end(), {a, f % 5 == 0 ? a : static_cast<unsigned int>(rng() % n),
                                     static_cast<unsigned int>(rng() % n)});
        }
        mesh.setTriangles(flat.data(), flat.size() / 3);
        for (const bool scattered : {false, true}) {
            SCOPED_TRACE(testing::Message() << (ties ? "ties" : "random") << (scattered ? ", scattered" : ", in place"));
            ASSERT_EQ(mesh.getServer()->inPlace(), !scattered);
            EXPECT_EQ(mesh.volume(), plainVolume(mesh));
            if constexpr (!std::is_same_v<T, int>) {
                EXPECT_EQ(mesh.area(), plainArea(mesh));
            }
            // A vertex of the server outside the mesh takes another dimension.
            VertexServer<T>& server = *mesh.getServer();
            server.setSize(n + 1);
            server[n] = Vector<T>(4u);
        }
    }
}

// A number beyond the vertices, left by editing the server behind the mesh, is still
// refused on a server in place.
TYPED_TEST(TriMeshMeasuresTest, NumbersBeyondTheVerticesAreRefusedInPlace)
{
    using T = TypeParam;
    TriMesh<T> mesh = cube<T>(false, false);
    mesh.getServer()->setSize(6);
    mesh.setSize(6u);
    ASSERT_TRUE(mesh.getServer()->inPlace());
    expectError<ValueError>([&] { mesh.volume(); }, "T TriMesh<T>::volume() const",
                            "A vertex number is not below the number of vertices");
    if constexpr (!std::is_same_v<T, int>)
        expectError<ValueError>([&] { mesh.area(); }, "T TriMesh<T>::area() const",
                                "A vertex number is not below the number of vertices");
}

}  // namespace trimeshmeasures_test
