#include "geometry/trimeshquery.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "geometry/boundingbox.h"
#include "geometry/edge.h"
#include "geometry/triangle.h"
#include "geometry/trimesh.h"
#include "tests/geometry/shapes.h"
#include "tests/geometry/trimeshscan.h"
#include "tests/geometry/trimeshshapes.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace trimeshquerywalk_test {

namespace {

using trimeshscan::scanContains;

template <class T>
class TriMeshWalkTest : public testing::Test {};
using RealTypes = testing::Types<float, double, long double>;
TYPED_TEST_SUITE(TriMeshWalkTest, RealTypes);


// The points of one case: uniform in the box 1.2 times the mesh's, on faces, on edges
// and at vertices (as rounded), and just off the faces along their normals; without
// edges, inside faces in place of edges and vertices.
template <class T>
std::vector<Vector<T>> probes(const TriMesh<T>& mesh, unsigned seed, bool edges = true)
{
    std::mt19937 rng(seed);
    const BoundingBox<T> box = mesh.boundingBox();
    std::vector<Vector<T>> list;
    for (int i = 0; i < 300; ++i) {
        Vector<T> p(3);
        for (int j = 0; j < 3; ++j) {
            const long double c = (static_cast<long double>(box.min(j)) + box.max(j)) / 2;
            const long double h = 0.6L * (static_cast<long double>(box.max(j)) - box.min(j));
            std::uniform_real_distribution<double> u(static_cast<double>(c - h), static_cast<double>(c + h));
            p[j] = static_cast<T>(u(rng));
        }
        list.push_back(p);
    }
    std::uniform_real_distribution<double> u(0, 1);
    for (int i = 0; i < 300; ++i) {
        const Triangle<T> t = mesh.triangle(static_cast<unsigned int>(rng() % mesh.getNumTriangles()));
        double a = u(rng), b = u(rng);
        if (i % 4 == 1 && edges) b = 0;
        if (i % 4 == 2 && edges) a = b = 0;
        if (a + b > 1) {
            a = 1 - a;
            b = 1 - b;
        }
        const Vector<T> n = t.normal(true);
        const double off = i % 4 == 3 ? (i % 8 == 3 ? 1e-6 : -1e-6) : 0;
        Vector<T> p(3);
        for (int j = 0; j < 3; ++j)
            p[j] = static_cast<T>(t.vertex(0)[j] + a * (t.vertex(1)[j] - t.vertex(0)[j]) +
                                  b * (t.vertex(2)[j] - t.vertex(0)[j]) + off * n[j]);
        list.push_back(p);
    }
    return list;
}

}  // namespace

// The walk of the hierarchy (each face's own box tested, both children decided at
// once, the segment tests without branches) gives the scan's answer on closed and
// open meshes, far from the origin too, where the segment may not move on an axis.
TYPED_TEST(TriMeshWalkTest, InsideEqualsTheScanOfEveryFace)
{
    using T = TypeParam;
    struct Case
    {
        const char* title;
        TriMesh<T> mesh;
    };
    std::vector<Case> cases;
    cases.push_back({"sphere", sphereMesh<T>(31, 30, 1)});
    cases.push_back({"shifted sphere", sphereMesh<T>(17, 23, 2, T(0.3), T(-5), T(7))});
    {
        // A sphere with a cap of faces missing: no longer closed.
        TriMesh<T> open = sphereMesh<T>(13, 16, 1);
        std::vector<unsigned int> kept;
        for (unsigned int f = 16; f < open.getNumTriangles(); ++f)
            for (int k = 0; k < 3; ++k) kept.push_back(open.getTriangleIndexes(f)[k]);
        open.setTriangles(kept.data(), kept.size() / 3);
        cases.push_back({"open sphere", open});
    }
    const T far = std::is_same_v<T, float> ? T(1e9) : T(1e17);
    cases.push_back({"far sphere", sphereMesh<T>(9, 12, 1, far, far, far)});
    int inside = 0, tested = 0;
    for (const Case& c : cases) {
        TriMeshQuery<T> query;
        query.setTriMesh(c.mesh);
        const std::vector<Vector<T>> points = probes(c.mesh, 3);
        for (std::size_t i = 0; i < points.size(); ++i) {
            const bool expected = scanContains(c.mesh, points[i], false);
            EXPECT_EQ(query.contains(points[i]), expected) << c.title << " point " << i;
            inside += expected;
            ++tested;
        }
    }
    EXPECT_GT(inside, tested / 5);
    EXPECT_LT(inside, tested * 4 / 5);
}

// The first segments of all points end at one point below the box, and the faces are
// binned by their view from it: faces large and small, faces too small for their
// tolerance (boxes that reach below that end) and without area, piles of crossing
// faces (coarse cells, or too many faces for cells), a flat mesh, a mesh far from the
// origin and fewer faces than prepared all give the scan's answers.
TYPED_TEST(TriMeshWalkTest, FacesBinnedByTheirViewFromTheFirstSegmentsEnd)
{
    using T = TypeParam;
    std::mt19937 rng(17);
    std::uniform_real_distribution<double> u(-1, 1);
    auto mesh = [](std::vector<std::array<double, 3>> corners, std::vector<unsigned int> faces) {
        TriMesh<T> m(3, static_cast<int>(corners.size()), 0, 0);
        for (std::size_t k = 0; k < corners.size(); ++k)
            for (int j = 0; j < 3; ++j) m.vertex(static_cast<int>(k))[j] = static_cast<T>(corners[k][static_cast<std::size_t>(j)]);
        m.setTriangles(faces.data(), faces.size() / 3);
        return m;
    };
    // Random triangles across the box [-1, 1]^3.
    auto pile = [&](int count) {
        std::vector<std::array<double, 3>> corners;
        std::vector<unsigned int> faces;
        for (int k = 0; k < 3 * count; ++k) {
            corners.push_back({u(rng), u(rng), u(rng)});
            faces.push_back(static_cast<unsigned int>(k));
        }
        return mesh(corners, faces);
    };
    struct Case
    {
        const char* title;
        TriMesh<T> mesh;
        std::vector<Vector<T>> extra;
        // Points on the edges of faces that no other face continues may meet a
        // degenerate contact on every segment: left out there.
        bool edges = true;
    };
    std::vector<Case> cases;
    // In float, points on edges often round to just off both faces.
    cases.push_back({"fine sphere", sphereMesh<T>(41, 40, 1), {}, !std::is_same_v<T, float>});
    {
        // Faces so small that their tolerance widens their boxes far below the box
        // (sides of s; the float tolerance takes in all points near them when smaller),
        // and faces without area.
        TriMesh<T> m = sphereMesh<T>(11, 12, 1);
        const unsigned int base = static_cast<unsigned int>(m.getNumVertices());
        const long double s = std::is_same_v<T, float> ? 3e-4L : 1e-10L;
        m.append(pointsOf<T>(3, {{0, 0, 0}, {s, 0, 0}, {0, s, 0}, {0.9L, 0.9L, 0.9L}, {0.9L, 0.9L + s, 0.9L},
                                 {0.9L, 0.9L, 0.9L + s}, {-0.5L, 0, 0}, {0.5L, 0, 0}, {0, 0.5L, 0.5L}}));
        std::vector<unsigned int> faces(m.getTriangleData(), m.getTriangleData() + 3 * m.getNumTriangles());
        faces.insert(faces.end(), {base, base + 1, base + 2, base + 3, base + 4, base + 5, base + 6, base + 7, base,
                                   base + 8, base + 8, base + 3});
        m.setTriangles(faces.data(), faces.size() / 3);
        std::vector<Vector<T>> extra;
        // On the small faces (one of them outside the sphere), and above them.
        for (long double t : {0.25L, 0.5L}) {
            extra.push_back(pointsOf<T>(3, {{t * s, t * s, 0}})[0]);
            extra.push_back(pointsOf<T>(3, {{0.9L, 0.9L + t * s, 0.9L + t * s}})[0]);
        }
        extra.push_back(pointsOf<T>(3, {{s / 4, s / 4, s / 8}})[0]);
        extra.push_back(pointsOf<T>(3, {{0.9L + s / 8, 0.9L + s / 4, 0.9L + s / 4}})[0]);
        cases.push_back({"sphere with tiny faces", m, extra, false});
    }
    cases.push_back({"pile of 30", pile(30), {}, false});
    cases.push_back({"pile of 300", pile(300), {}, false});
    {
        // The square [0, 1]^2 at z = 0.25 in 2 * 8^2 faces: a box of no depth.
        std::vector<std::array<double, 3>> corners;
        std::vector<unsigned int> faces;
        for (int y = 0; y <= 8; ++y)
            for (int x = 0; x <= 8; ++x) corners.push_back({x / 8.0, y / 8.0, 0.25});
        for (unsigned int y = 0; y < 8; ++y)
            for (unsigned int x = 0; x < 8; ++x) {
                const unsigned int a = 9 * y + x;
                faces.insert(faces.end(), {a, a + 1, a + 10, a, a + 10, a + 9});
            }
        cases.push_back({"square", mesh(corners, faces), {}, false});
    }
    const T away = std::is_same_v<T, float> ? T(3e4) : T(2e9);
    cases.push_back({"sphere away from the origin", sphereMesh<T>(15, 16, 1, away, -away, away / 2), {}, true});
    int inside = 0, tested = 0;
    for (const Case& c : cases) {
        TriMeshQuery<T> query;
        query.setTriMesh(c.mesh);
        std::vector<Vector<T>> points = probes(c.mesh, 5, c.edges);
        points.insert(points.end(), c.extra.begin(), c.extra.end());
        for (std::size_t i = 0; i < points.size(); ++i) {
            const bool expected = scanContains(c.mesh, points[i], false);
            EXPECT_EQ(query.contains(points[i]), expected) << c.title << " point " << i;
            inside += expected;
            ++tested;
        }
    }
    EXPECT_GT(inside, tested / 5);
    EXPECT_LT(inside, tested * 4 / 5);
    // Half the faces of a sphere, with the same vertices and box: a query prepared
    // for all of them counts only those.
    const TriMesh<T> full = sphereMesh<T>(21, 20, 1);
    TriMesh<T> half = full;
    const std::vector<unsigned int> faces(full.getTriangleData(), full.getTriangleData() + 3 * (full.getNumTriangles() / 2));
    half.setTriangles(faces.data(), faces.size() / 3);
    TriMeshQuery<T> query;
    query.setTriMesh(full);
    const std::vector<Vector<T>> points = probes(half, 9, false);
    int differ = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const bool expected = scanContains(half, points[i], false);
        EXPECT_EQ(query.contains(half, points[i]), expected) << "half point " << i;
        differ += expected != scanContains(full, points[i], false);
    }
    EXPECT_GT(differ, 20);
}

}  // namespace trimeshquerywalk_test
