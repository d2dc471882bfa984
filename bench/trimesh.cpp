// Triangle-mesh normals, area and volume beside CGAL's mesh processing, and the ".tm"
// file written and read beside plain snprintf/strtod loops, on one closed sphere of
// 10^5 triangles (double coordinates).

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "geometry/trimesh.h"

#ifdef SERIVO_HAVE_CGAL
#include <CGAL/Polygon_mesh_processing/compute_normal.h>
#include <CGAL/Polygon_mesh_processing/measure.h>
#include <CGAL/Simple_cartesian.h>
#include <CGAL/Surface_mesh.h>
#endif

namespace {

// Times normals, area, volume and text input and output of a mesh on one sphere that is built once
// and shared by the benchmarks. Its flat arrays are copied into the project's mesh or a CGAL mesh,
// or read straight by the plain writer, so the sides compared work on the same coordinates and
// corners. Meshes and input text are made before the timed loops, and the rates count triangles or
// bytes. Both readers parse text that the project's own writer produced.
struct Sphere {
    std::vector<double> points;         // three per vertex
    std::vector<unsigned int> corners;  // three per triangle, outward
};

// A latitude-longitude sphere: slices x (stacks - 1) vertices and two poles,
// 2 slices (stacks - 1) triangles; 250 x 201 gives 10^5.
Sphere makeSphere(int slices, int stacks)
{
    Sphere s;
    const double pi = std::numbers::pi;
    // The north pole is vertex 0, the rings follow from north to south and the south pole comes
    // last; the index arithmetic below rests on this order. For 250 x 201 the rings take 1 to
    // 50000 and the south pole is 50001.
    s.points.insert(s.points.end(), {0, 0, 1});
    // i = 0 and i = stacks are left out, because a whole ring there would collapse onto a pole.
    for (int i = 1; i < stacks; ++i) {
        const double theta = pi * i / stacks;
        for (int j = 0; j < slices; ++j) {
            const double phi = 2 * pi * j / slices;
            s.points.insert(s.points.end(),
                            {std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta)});
        }
    }
    s.points.insert(s.points.end(), {0, 0, -1});
    const unsigned int south = static_cast<unsigned int>(s.points.size() / 3 - 1);
    // Rings count from 0 here, so ring 0 is the one made with i = 1 above. The modulo closes a
    // ring without doubled vertices: at(0, 250) is at(0, 0), vertex 1.
    auto at = [&](int ring, int j) { return static_cast<unsigned int>(1 + ring * slices + (j % slices)); };
    for (int j = 0; j < slices; ++j) s.corners.insert(s.corners.end(), {0u, at(0, j), at(0, j + 1)});
    // stacks - 1 rings leave stacks - 2 bands: 199 bands of 500 triangles and two caps of 250 make
    // 100000.
    for (int i = 0; i + 1 < stacks - 1; ++i)
        for (int j = 0; j < slices; ++j) {
            // The quad is cut along the diagonal from at(i, j) to at(i + 1, j + 1), which its two
            // halves pass in opposite directions, as a consistent orientation needs.
            s.corners.insert(s.corners.end(), {at(i, j), at(i + 1, j), at(i + 1, j + 1)});
            s.corners.insert(s.corners.end(), {at(i, j), at(i + 1, j + 1), at(i, j + 1)});
        }
    // j + 1 stands before j, the reverse of the north cap, because the ring runs the other way
    // round when seen from below.
    for (int j = 0; j < slices; ++j) s.corners.insert(s.corners.end(), {south, at(stacks - 2, j + 1), at(stacks - 2, j)});
    return s;
}

const Sphere& sphere()
{
    static const Sphere s = makeSphere(250, 201);
    return s;
}

// Returns a new mesh by value, so a benchmark that computes normals changes only its own. Vertex
// numbers are kept because the corners refer to them, and setTriangles gets the number of
// triangles, a third of the corners.
TriMesh<double> projectMesh()
{
    const Sphere& s = sphere();
    const int n = static_cast<int>(s.points.size() / 3);
    TriMesh<double> mesh(3, n, 0, 0);
    for (int k = 0; k < n; ++k)
        for (int i = 0; i < 3; ++i) mesh.vertex(k)[i] = s.points[static_cast<std::size_t>(3 * k + i)];
    mesh.setTriangles(s.corners.data(), s.corners.size() / 3);
    return mesh;
}

void BM_Serivo_ComputeNormals(benchmark::State& state)
{
    TriMesh<double> mesh = projectMesh();
    for (auto _ : state) {
        mesh.computeNormals();
        benchmark::DoNotOptimize(mesh.getNormal(0)[0]);
    }
    state.SetItemsProcessed(state.iterations() * mesh.getNumTriangles());
}
BENCHMARK(BM_Serivo_ComputeNormals)->Unit(benchmark::kMillisecond);

void BM_Serivo_Area(benchmark::State& state)
{
    const TriMesh<double> mesh = projectMesh();
    for (auto _ : state) benchmark::DoNotOptimize(mesh.area());
    state.SetItemsProcessed(state.iterations() * mesh.getNumTriangles());
}
BENCHMARK(BM_Serivo_Area)->Unit(benchmark::kMillisecond);

void BM_Serivo_Volume(benchmark::State& state)
{
    const TriMesh<double> mesh = projectMesh();
    for (auto _ : state) benchmark::DoNotOptimize(mesh.volume());
    state.SetItemsProcessed(state.iterations() * mesh.getNumTriangles());
}
BENCHMARK(BM_Serivo_Volume)->Unit(benchmark::kMillisecond);

#ifdef SERIVO_HAVE_CGAL
using Kernel = CGAL::Simple_cartesian<double>;
using Mesh = CGAL::Surface_mesh<Kernel::Point_3>;
namespace PMP = CGAL::Polygon_mesh_processing;

// Vertices are added in the order of the points, so v[k] is the handle of vertex k. add_face needs
// neighbouring faces to pass their common edge in opposite directions, which makeSphere's corner
// order provides.
Mesh cgalMesh()
{
    const Sphere& s = sphere();
    Mesh mesh;
    std::vector<Mesh::Vertex_index> v;
    for (std::size_t k = 0; k < s.points.size(); k += 3)
        v.push_back(mesh.add_vertex(Kernel::Point_3(s.points[k], s.points[k + 1], s.points[k + 2])));
    for (std::size_t k = 0; k < s.corners.size(); k += 3) mesh.add_face(v[s.corners[k]], v[s.corners[k + 1]], v[s.corners[k + 2]]);
    return mesh;
}

void BM_CGAL_ComputeNormals(benchmark::State& state)
{
    Mesh mesh = cgalMesh();
    // add_property_map returns the map and a flag telling whether it is new. The map is made once
    // here and refilled by each pass, so creating it is not timed.
    auto normals = mesh.add_property_map<Mesh::Vertex_index, Kernel::Vector_3>("v:normals", CGAL::NULL_VECTOR).first;
    for (auto _ : state) {
        PMP::compute_vertex_normals(mesh, normals);
        benchmark::DoNotOptimize(normals[*mesh.vertices().begin()]);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(mesh.number_of_faces()));
}
BENCHMARK(BM_CGAL_ComputeNormals)->Unit(benchmark::kMillisecond);

void BM_CGAL_Area(benchmark::State& state)
{
    const Mesh mesh = cgalMesh();
    for (auto _ : state) benchmark::DoNotOptimize(PMP::area(mesh));
    state.SetItemsProcessed(state.iterations() * static_cast<long>(mesh.number_of_faces()));
}
BENCHMARK(BM_CGAL_Area)->Unit(benchmark::kMillisecond);

// CGAL's volume requires a closed mesh, and its sign follows the orientation of the faces.
void BM_CGAL_Volume(benchmark::State& state)
{
    const Mesh mesh = cgalMesh();
    for (auto _ : state) benchmark::DoNotOptimize(PMP::volume(mesh));
    state.SetItemsProcessed(state.iterations() * static_cast<long>(mesh.number_of_faces()));
}
BENCHMARK(BM_CGAL_Volume)->Unit(benchmark::kMillisecond);
#endif

// The ".tm" text.

std::string projectText()
{
    TriMesh<double> mesh = projectMesh();
    mesh.computeNormals();
    std::ostringstream out;
    mesh.write(out);
    return out.str();
}

void BM_Serivo_WriteFile(benchmark::State& state)
{
    TriMesh<double> mesh = projectMesh();
    mesh.computeNormals();
    for (auto _ : state) {
        // A new stream per pass, so that no pass appends to the text of the one before.
        std::ostringstream out;
        mesh.write(out);
        benchmark::DoNotOptimize(out.tellp());
    }
    // The text is made once more just for its length, after the loop, when the clock has stopped.
    state.SetBytesProcessed(state.iterations() * static_cast<long>(projectText().size()));
}
BENCHMARK(BM_Serivo_WriteFile)->Unit(benchmark::kMillisecond);

void BM_Serivo_ReadFile(benchmark::State& state)
{
    const std::string text = projectText();
    for (auto _ : state) {
        std::istringstream in(text);
        TriMesh<double> mesh;
        mesh.read(in);
        benchmark::DoNotOptimize(mesh.getNumTriangles());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<long>(text.size()));
}
BENCHMARK(BM_Serivo_ReadFile)->Unit(benchmark::kMillisecond);

// The same text from plain C loops: snprintf of every item into one buffer.
void BM_Plain_WriteFile(benchmark::State& state)
{
    TriMesh<double> mesh = projectMesh();
    mesh.computeNormals();
    const Sphere& s = sphere();
    // Copied into a flat array before the loop, so that the timing covers formatting and not the
    // mesh's accessors.
    std::vector<double> normals;
    for (int k = 0; k < mesh.getNumVertices(); ++k)
        for (int i = 0; i < 3; ++i) normals.push_back(mesh.getNormal(static_cast<unsigned int>(k))[i]);
    const std::size_t n = s.points.size() / 3, t = s.corners.size() / 3;
    for (auto _ : state) {
        std::string out;
        char item[64];
        // snprintf returns the length without the terminating zero, so just the text is appended.
        // The length is right only while the item fits: three %g numbers of at most 13 characters,
        // three blanks and a newline make 43 of the 64.
        auto put = [&](int length) { out.append(item, static_cast<std::size_t>(length)); };
        put(std::snprintf(item, sizeof item, "# 8\n# 3\n# %zu\n", n));
        for (std::size_t k = 0; k < n; ++k)
            put(std::snprintf(item, sizeof item, "%g %g %g \n", s.points[3 * k], s.points[3 * k + 1], s.points[3 * k + 2]));
        put(std::snprintf(item, sizeof item, "# %zu\n", t));
        for (std::size_t k = 0; k < t; ++k)
            put(std::snprintf(item, sizeof item, "%u %u %u\n", s.corners[3 * k], s.corners[3 * k + 1], s.corners[3 * k + 2]));
        put(std::snprintf(item, sizeof item, "# 1\n"));
        for (std::size_t k = 0; k < n; ++k)
            put(std::snprintf(item, sizeof item, "%g %g %g \n", normals[3 * k], normals[3 * k + 1], normals[3 * k + 2]));
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<long>(projectText().size()));
}
BENCHMARK(BM_Plain_WriteFile)->Unit(benchmark::kMillisecond);

// The same numbers parsed with strtod/strtoul into flat arrays.
void BM_Plain_ReadFile(benchmark::State& state)
{
    const std::string text = projectText();
    for (auto _ : state) {
        const char* p = text.c_str();
        char* end = nullptr;
        // Reads one "# number" line: skips blanks and line ends, steps over the '#' and lets
        // strtoul skip the blank before the digits. p is left just behind the number.
        auto header = [&] {
            while (*p == ' ' || *p == '\n') ++p;
            ++p;
            const unsigned long v = std::strtoul(p, &end, 10);
            p = end;
            return v;
        };
        // The first header's value is not used; the next two give the dimension and the vertex
        // count, 3 and 50002 here.
        header();
        const unsigned long d = header(), n = header();
        std::vector<double> points(n * d);
        // strtod skips leading blanks and line ends itself, so the loop needs only the count, not
        // the lines.
        for (double& x : points) {
            x = std::strtod(p, &end);
            p = end;
        }
        const unsigned long t = header();
        std::vector<unsigned int> corners(3 * t);
        for (unsigned int& c : corners) {
            c = static_cast<unsigned int>(std::strtoul(p, &end, 10));
            p = end;
        }
        // The last header is a flag: zero means that no normals follow, and the array stays empty.
        std::vector<double> normals(header() != 0 ? n * d : 0);
        for (double& x : normals) {
            x = std::strtod(p, &end);
            p = end;
        }
        benchmark::DoNotOptimize(normals.data());
        benchmark::DoNotOptimize(corners.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<long>(text.size()));
}
BENCHMARK(BM_Plain_ReadFile)->Unit(benchmark::kMillisecond);

}  // namespace

// Expands to main, so it must stand outside the unnamed namespace.
BENCHMARK_MAIN();
