// Inside tests and closest points on a closed sphere of about 10^5 faces, the mesh
// query beside CGAL's AABB tree (when found); and inside tests of 10^4 points drawn in
// the box 1.2 times that of a sphere of 2 * 10^4 faces, about half of them outside
// the mesh's own box.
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

// Times point queries against sphere meshes: how many points lie inside, and how far the closest
// surface points are. Meshes and query points are built once, on first use, and shared, so the
// project's query and CGAL's structures answer for the same geometry. Each benchmark binds its
// query object to a mesh before the loop, then sums the answers over the whole point list in each
// pass, which keeps the calls from being optimized away.
constexpr int numQueries = 100000;

const TriMesh<double>& sphere()
{
    static const TriMesh<double> mesh = sphereMesh<double>(160, 313, 1.0);
    return mesh;
}

// The fixed seed gives the same points in each run. They fill the cube from -1 to 1, of which a
// unit ball takes pi / 6, so about 52000 of the 100000 points would fall inside.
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

const TriMesh<double>& smallSphere()
{
    static const TriMesh<double> mesh = sphereMesh<double>(101, 100, 1.0);
    return mesh;
}

// In the cube from -1.2 to 1.2 a unit ball takes about 4.19 of 13.82, or 30 percent: some 3000 of
// the 10000 points.
const std::vector<Vector<double>>& widePoints()
{
    static const std::vector<Vector<double>> list = [] {
        std::mt19937 rng(6);
        std::uniform_real_distribution<double> u(-1.2, 1.2);
        std::vector<Vector<double>> v;
        for (int i = 0; i < 10000; ++i) {
            Vector<double> p(3);
            for (int j = 0; j < 3; ++j) p[j] = u(rng);
            v.push_back(p);
        }
        return v;
    }();
    return list;
}

void BM_QueryContainsWide(benchmark::State& state)
{
    TriMeshQuery<double> query;
    query.setTriMesh(smallSphere());
    int inside = 0;
    for (auto _ : state) {
        // Reset in each pass, so the counter reported below is the count of one pass and does not
        // grow with the iterations. It can be compared with the one of BM_CgalContainsWide.
        inside = 0;
        for (const Vector<double>& p : widePoints()) inside += query.contains(p);
        benchmark::DoNotOptimize(inside);
    }
    state.counters["inside"] = inside;
}
BENCHMARK(BM_QueryContainsWide)->Unit(benchmark::kMicrosecond);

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
    // Made once, outside the loop, and handed to each query as its output.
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

// Copies vertices in index order, so that v[k] stands for vertex k of s and the triangle's indexes
// can pick their handles from it.
Mesh cgalMesh(const TriMesh<double>& s)
{
        Mesh m;
        std::vector<Mesh::Vertex_index> v;
        for (int k = 0; k < s.getNumVertices(); ++k)
            v.push_back(m.add_vertex(Point(s.vertex(k)[0], s.vertex(k)[1], s.vertex(k)[2])));
        for (unsigned int f = 0; f < s.getNumTriangles(); ++f) {
            const Vector<unsigned int>& c = s.getTriangleIndexes(f);
            m.add_face(v[c[0]], v[c[1]], v[c[2]]);
        }
        return m;
}

const Mesh& cgalSphere()
{
    static const Mesh mesh = cgalMesh(sphere());
    return mesh;
}

void BM_CgalContainsWide(benchmark::State& state)
{
    // CGAL's side test keeps a reference to the mesh, which must therefore outlive it.
    static const Mesh mesh = cgalMesh(smallSphere());
    CGAL::Side_of_triangle_mesh<Mesh, Kernel> side(mesh);
    std::vector<Point> pts;
    for (const Vector<double>& p : widePoints()) pts.emplace_back(p[0], p[1], p[2]);
    // Its tree is built on the first query.
    benchmark::DoNotOptimize(side(Point(0, 0, 0)));
    int inside = 0;
    for (auto _ : state) {
        inside = 0;
        // Points on the surface count as inside, since only the unbounded side is excluded.
        for (const Point& p : pts) inside += side(p) != CGAL::ON_UNBOUNDED_SIDE;
        benchmark::DoNotOptimize(inside);
    }
    state.counters["inside"] = inside;
}
BENCHMARK(BM_CgalContainsWide)->Unit(benchmark::kMicrosecond);

void BM_CgalContains(benchmark::State& state)
{
    const Mesh& mesh = cgalSphere();
    CGAL::Side_of_triangle_mesh<Mesh, Kernel> side(mesh);
    std::vector<Point> pts;
    for (const Vector<double>& p : points()) pts.emplace_back(p[0], p[1], p[2]);
    // One query ahead of the loop, so that building the tree is not timed.
    benchmark::DoNotOptimize(side(Point(0, 0, 0)));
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
    // Prepares the search for starting points of distance queries before the clock runs.
    tree.accelerate_distance_queries();
    std::vector<Point> pts;
    for (const Vector<double>& p : points()) pts.emplace_back(p[0], p[1], p[2]);
    for (auto _ : state) {
        double sum = 0;
        // Sums squared distances, worked out here because closest_point returns just the point.
        for (const Point& p : pts) sum += CGAL::squared_distance(tree.closest_point(p), p);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_CgalClosestPoint)->Unit(benchmark::kMillisecond);
#endif

}  // namespace

BENCHMARK_MAIN();
