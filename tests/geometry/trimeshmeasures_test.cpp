#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/exception.h"
#include "geometry/trimesh.h"
#include "tests/common/errors.h"
#include "tests/geometry/shapes.h"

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
