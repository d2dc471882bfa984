// STL export of a closed model of three kidney-shaped contours into a quad mesh of
// height 2 and widths 4 096 and 65 536 (the widest a stack file may set), side by
// side: the caps of the export alone (the end contour resampled to the width, cut
// into triangles), and the whole export with both files written. Time should grow
// about as the width does. With CGAL, its constrained Delaunay triangulation of the
// same end contour, the inside faces marked, runs beside the caps as their peer.

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#ifdef SERIVO_HAVE_CGAL
#include <deque>

#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Triangulation_face_base_with_info_2.h>
#endif

#include "geometry/curve.h"
#include "geometry/curvetriangulation.h"
#include "stack/stackexporter.h"
#include "tests/stack/stackfixture.h"

namespace {

// The limacon r = 400 + 300 cos a about the image centre, dimpled at a = pi.
stackfixture::Points kidney()
{
    stackfixture::Points p;
    for (int k = 0; k < 960; ++k) {
        const double a = 2 * 3.141592653589793 * k / 960;
        const double r = 400 + 300 * std::cos(a);
        p.emplace_back(512 + static_cast<int>(std::lround(r * std::cos(a))),
                       512 - static_cast<int>(std::lround(r * std::sin(a))));
    }
    return p;
}

Curve<float> endContour(int width)
{
    Curve<float> contour(3, 0, 0, 0, false);
    Vector<float> v(3u);
    for (const auto& [x, y] : kidney()) {
        v[0] = static_cast<float>(x);
        v[1] = static_cast<float>(y);
        v[2] = 0;
        contour.append(v);
    }
    return contour.resample(width);
}

void caps(benchmark::State& state)
{
    const int width = static_cast<int>(state.range(0));
    const Curve<float> end = endContour(width);
    for (auto _ : state) benchmark::DoNotOptimize(CurveTriangulation::triangulate(end));
    state.SetItemsProcessed(state.iterations() * width);
}

void exportModel(benchmark::State& state)
{
    const int width = static_cast<int>(state.range(0));
    Stack stack;
    stack.setName("bench");
    Model* model = stackfixture::addModel(stack, "kidney", Polygon);
    model->getProperties().setQuadMeshHeight(2);
    model->getProperties().setQuadMeshWidth(static_cast<unsigned int>(width));
    for (int i = 0; i < 3; ++i) stackfixture::addItem(model, stackfixture::addSliceAt(stack, 2.0f * i), kidney());
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "serivo-bench-stackexporter";
    std::filesystem::create_directories(dir);
    for (auto _ : state) benchmark::DoNotOptimize(StackExporter().export2AsciiSTL(stack, dir.string(), true));
    std::filesystem::remove_all(dir);
    state.SetItemsProcessed(state.iterations() * width);
}

#ifdef SERIVO_HAVE_CGAL
using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using FaceBase = CGAL::Triangulation_face_base_with_info_2<int, Kernel, CGAL::Constrained_triangulation_face_base_2<Kernel>>;
using Tds = CGAL::Triangulation_data_structure_2<CGAL::Triangulation_vertex_base_2<Kernel>, FaceBase>;
using Cdt = CGAL::Constrained_Delaunay_triangulation_2<Kernel, Tds>;

// The contour as a closed constraint, then the faces inside it: those reached from
// the infinite face across an odd number of constrained edges. Returns their count.
std::size_t cgalCaps(const std::vector<Kernel::Point_2>& points)
{
    Cdt cdt;
    cdt.insert_constraint(points.begin(), points.end(), true);
    for (auto f = cdt.all_faces_begin(); f != cdt.all_faces_end(); ++f) f->info() = -1;
    std::deque<Cdt::Face_handle> border{cdt.infinite_face()};
    std::size_t inside = 0;
    for (int level = 0; !border.empty(); ++level) {
        std::deque<Cdt::Face_handle> next;
        std::deque<Cdt::Face_handle> queue;
        queue.swap(border);
        while (!queue.empty()) {
            const Cdt::Face_handle f = queue.front();
            queue.pop_front();
            if (f->info() != -1) continue;
            f->info() = level;
            if (level % 2 == 1) ++inside;
            for (int i = 0; i < 3; ++i) {
                const Cdt::Face_handle n = f->neighbor(i);
                if (n->info() != -1) continue;
                (cdt.is_constrained(Cdt::Edge(f, i)) ? next : queue).push_back(n);
            }
        }
        border.swap(next);
    }
    return inside;
}

void cgalConstrainedDelaunayCaps(benchmark::State& state)
{
    const int width = static_cast<int>(state.range(0));
    const Curve<float> end = endContour(width);
    std::vector<Kernel::Point_2> points;
    for (int k = 0; k < end.getNumVertices(); ++k) points.emplace_back(end[k][0], end[k][1]);
    for (auto _ : state) benchmark::DoNotOptimize(cgalCaps(points));
    state.SetItemsProcessed(state.iterations() * width);
}
#endif

} // namespace

BENCHMARK(caps)->Arg(4096)->Arg(65536)->Unit(benchmark::kMillisecond);
#ifdef SERIVO_HAVE_CGAL
BENCHMARK(cgalConstrainedDelaunayCaps)->Arg(4096)->Arg(65536)->Unit(benchmark::kMillisecond);
#endif
BENCHMARK(exportModel)->Arg(4096)->Arg(65536)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
