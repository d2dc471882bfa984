// Inside tests and closest points on a closed sphere of about 10^5 faces, the mesh
// query beside CGAL's AABB tree (when found).
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "geometry/trimesh.h"
#include "geometry/trimeshquery.h"
#include "tests/geometry/trimeshshapes.h"

#ifdef SERIVO_HAVE_CGAL
#include <CGAL/AABB_face_graph_triangle_primitive.h>
#include <CGAL/AABB_traits.h>
#include <CGAL/AABB_tree.h>
#include <CGAL/Side_of_triangle_mesh.h>
#include <CGAL/Simple_cartesian.h>
#include <CGAL/Surface_mesh.h>
#endif

namespace {

constexpr int numQueries = 100000;

const TriMesh<double>& sphere()
{
    static const TriMesh<double> mesh = sphereMesh<double>(160, 313, 1.0);
    return mesh;
}

const std::vector<Vector<double>>& points()
{
    static const std::vector<Vector<double>> list = [] {
        std::mt19937 rng(5);
        std::uniform_real_distribution<double> u(-1.0, 1.0);
        std::vector<Vector<double>> v;
        for (int i = 0; i < numQueries; ++i) {
            Vector<double> p(3);
            for (int j = 0; j < 3; ++j) p[j] = u(rng);
            v.push_back(p);
        }
        return v;
    }();
    return list;
}

void BM_QueryContains(benchmark::State& state)
{
    TriMeshQuery<double> query;
    query.setTriMesh(sphere());
    for (auto _ : state) {
        int inside = 0;
        for (const Vector<double>& p : points()) inside += query.contains(p);
        benchmark::DoNotOptimize(inside);
    }
}
BENCHMARK(BM_QueryContains)->Unit(benchmark::kMillisecond);

void BM_QueryClosestPoint(benchmark::State& state)
{
    TriMeshQuery<double> query;
    query.setTriMesh(sphere());
    Vector<double> out(3);
    for (auto _ : state) {
        double sum = 0;
        for (const Vector<double>& p : points()) sum += query.closestPoint(p, out);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_QueryClosestPoint)->Unit(benchmark::kMillisecond);

#ifdef SERIVO_HAVE_CGAL
using Kernel = CGAL::Simple_cartesian<double>;
using Point = Kernel::Point_3;
using Mesh = CGAL::Surface_mesh<Point>;
using Primitive = CGAL::AABB_face_graph_triangle_primitive<Mesh>;
using Tree = CGAL::AABB_tree<CGAL::AABB_traits<Kernel, Primitive>>;

const Mesh& cgalSphere()
{
    static const Mesh mesh = [] {
        Mesh m;
        const TriMesh<double>& s = sphere();
        std::vector<Mesh::Vertex_index> v;
        for (int k = 0; k < s.getNumVertices(); ++k)
            v.push_back(m.add_vertex(Point(s.vertex(k)[0], s.vertex(k)[1], s.vertex(k)[2])));
        for (unsigned int f = 0; f < s.getNumTriangles(); ++f) {
            const Vector<unsigned int>& c = s.getTriangleIndexes(f);
            m.add_face(v[c[0]], v[c[1]], v[c[2]]);
        }
        return m;
    }();
    return mesh;
}

void BM_CgalContains(benchmark::State& state)
{
    const Mesh& mesh = cgalSphere();
    CGAL::Side_of_triangle_mesh<Mesh, Kernel> side(mesh);
    std::vector<Point> pts;
    for (const Vector<double>& p : points()) pts.emplace_back(p[0], p[1], p[2]);
    for (auto _ : state) {
        int inside = 0;
        for (const Point& p : pts) inside += side(p) != CGAL::ON_UNBOUNDED_SIDE;
        benchmark::DoNotOptimize(inside);
    }
}
BENCHMARK(BM_CgalContains)->Unit(benchmark::kMillisecond);

void BM_CgalClosestPoint(benchmark::State& state)
{
    const Mesh& mesh = cgalSphere();
    Tree tree(faces(mesh).first, faces(mesh).second, mesh);
    tree.accelerate_distance_queries();
    std::vector<Point> pts;
    for (const Vector<double>& p : points()) pts.emplace_back(p[0], p[1], p[2]);
    for (auto _ : state) {
        double sum = 0;
        for (const Point& p : pts) sum += CGAL::squared_distance(tree.closest_point(p), p);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_CgalClosestPoint)->Unit(benchmark::kMillisecond);
#endif

}  // namespace

BENCHMARK_MAIN();
