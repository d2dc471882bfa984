// STL export of a closed model of three kidney-shaped contours into a quad mesh of
// height 2 and widths 4 096 and 65 536 (the widest a stack file may set), side by
// side: the caps of the export alone (the end contour resampled to the width, cut
// into triangles), and the whole export with both files written. Time should grow
// about as the width does.

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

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

void caps(benchmark::State& state)
{
    const int width = static_cast<int>(state.range(0));
    Curve<float> contour(3, 0, 0, 0, false);
    Vector<float> v(3u);
    for (const auto& [x, y] : kidney()) {
        v[0] = static_cast<float>(x);
        v[1] = static_cast<float>(y);
        v[2] = 0;
        contour.append(v);
    }
    const Curve<float> end = contour.resample(width);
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

} // namespace

BENCHMARK(caps)->Arg(4096)->Arg(65536)->Unit(benchmark::kMillisecond);
BENCHMARK(exportModel)->Arg(4096)->Arg(65536)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
