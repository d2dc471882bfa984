#include "geometry/trimeshquery.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "geometry/boundingbox.h"
#include "geometry/edge.h"
#include "geometry/triangle.h"
#include "geometry/trimesh.h"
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
// and at vertices (as rounded), and just off the faces along their normals.
template <class T>
std::vector<Vector<T>> probes(const TriMesh<T>& mesh, unsigned seed)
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
        if (i % 4 == 1) b = 0;
        if (i % 4 == 2) a = b = 0;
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

}  // namespace trimeshquerywalk_test
