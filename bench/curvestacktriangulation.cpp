// Contour tiling of a stack of 200 contours of 500 points (double coordinates), by
// each closed method and by the open walk, beside VTK's ruled surface filter in its
// point-walk mode (triangles between successive polylines by a distance walk; closed
// contours given as loops that repeat their first point).

#include <cmath>
#include <cstddef>
#include <numbers>
#include <vector>

#include <benchmark/benchmark.h>

#include "geometry/curve.h"
#include "geometry/curvestack.h"
#include "geometry/curvestacktriangulation.h"

#ifdef SERIVO_HAVE_VTK
#include <vtkCellArray.h>
#include <vtkNew.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkRuledSurfaceFilter.h>
#include <vtkSmartPointer.h>
#endif

namespace {

constexpr int numLevels = 200;
constexpr int numPoints = 500;

// Level l: a wavy closed contour at z = l whose radius, phase and lobes drift with l.
std::vector<double> contourPoints()
{
    std::vector<double> points;
    // 200 * 500 * 3 = 300000 values, stored as x, y, z triples, level after level.
    points.reserve(static_cast<std::size_t>(numLevels) * numPoints * 3);
    const double pi = std::numbers::pi;
    for (int l = 0; l < numLevels; ++l) {
        const double phase = 0.05 * l;
        for (int k = 0; k < numPoints; ++k) {
            // The phase turns each level by 0.05 radians, about four point spacings, so equal
            // indices on neighbouring levels do not face each other.
            const double a = 2 * pi * k / numPoints + phase;
            // The middle term grows from 0 at level 0 to 5 at level 100, and the lobes add at most
            // 1.5 either way, so the radius stays between 18.5 and 26.5.
            const double r = 20 + 5 * std::sin(pi * l / numLevels) + 1.5 * std::sin(5 * a + 0.1 * l);
            points.insert(points.end(), {r * std::cos(a), r * std::sin(a), static_cast<double>(l)});
        }
    }
    return points;
}

const std::vector<double>& points()
{
    static const std::vector<double> p = contourPoints();
    return p;
}

CurveStack<double> stackOf(bool open)
{
    // The flag alone tells open from closed: the coordinates are the same and no first point is
    // repeated.
    CurveStack<double> stack(3, numLevels, numPoints, 0, 0, open);
    const std::vector<double>& p = points();
    for (int l = 0; l < numLevels; ++l)
        for (int k = 0; k < numPoints; ++k)
            for (int c = 0; c < 3; ++c)
                stack[l].vertex(k)[c] = p[(static_cast<std::size_t>(l) * numPoints + static_cast<std::size_t>(k)) * 3 + static_cast<std::size_t>(c)];
    return stack;
}

void BM_Serivo_Tiling(benchmark::State& state, bool open, int method)
{
    const CurveStack<double> stack = stackOf(open);
    unsigned int triangles = 0;
    for (auto _ : state) {
        // Constructed anew in every run, so no run can reuse the tiling of the one before.
        CurveStackTriangulation<double> tiler(stack, method);
        triangles = tiler.getTriMesh().getNumTriangles();
        benchmark::DoNotOptimize(triangles);
    }
    // A check on the tilings: a band with one triangle per contour edge has 1000 when closed and
    // 998 when open, so 199 bands give 199000 or 198602.
    state.counters["triangles"] = triangles;
}

BENCHMARK_CAPTURE(BM_Serivo_Tiling, closed_method1, false, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Serivo_Tiling, closed_method2_ganapathy, false, 2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Serivo_Tiling, closed_method3, false, 3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Serivo_Tiling, closed_method4_optimal, false, 4)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Serivo_Tiling, open_walk, true, 2)->Unit(benchmark::kMillisecond);

#ifdef SERIVO_HAVE_VTK
// The contours as polylines, closed ones repeating their first point.
vtkSmartPointer<vtkPolyData> polyLines(bool open)
{
    const std::vector<double>& p = points();
    vtkNew<vtkPoints> pts;
    // vtkPoints stores floats by default, which would round the coordinates. The type is set
    // before the points are allocated.
    pts->SetDataTypeToDouble();
    pts->SetNumberOfPoints(static_cast<vtkIdType>(p.size() / 3));
    for (vtkIdType i = 0; i < static_cast<vtkIdType>(p.size() / 3); ++i) pts->SetPoint(i, &p[3 * static_cast<std::size_t>(i)]);
    vtkNew<vtkCellArray> lines;
    std::vector<vtkIdType> ids;
    for (int l = 0; l < numLevels; ++l) {
        ids.clear();
        for (int k = 0; k < numPoints; ++k) ids.push_back(static_cast<vtkIdType>(l) * numPoints + k);
        // Repeats the id, not the point: level 1 lists 500..999 and then 500 again, 501 ids in
        // all.
        if (!open) ids.push_back(static_cast<vtkIdType>(l) * numPoints);
        // The cell array copies the ids, so the vector can be cleared and used again for the next
        // level.
        lines->InsertNextCell(static_cast<vtkIdType>(ids.size()), ids.data());
    }
    auto data = vtkSmartPointer<vtkPolyData>::New();
    data->SetPoints(pts);
    data->SetLines(lines);
    return data;
}

void BM_VTK_RuledSurfacePointWalk(benchmark::State& state, bool open)
{
    vtkSmartPointer<vtkPolyData> input = polyLines(open);
    vtkNew<vtkRuledSurfaceFilter> filter;
    filter->SetInputData(input);
    filter->SetRuledModeToPointWalk();
    filter->SetDistanceFactor(1e6);  // never tear the surface
    filter->SetOnRatio(1);
    filter->SetPassLines(false);
    // No band is built from the last contour back to the first, which leaves 199 bands between 200
    // levels.
    filter->SetCloseSurface(false);
    vtkIdType triangles = 0;
    for (auto _ : state) {
        // VTK skips a filter whose input and settings have not changed. Without this call only the
        // first run would do any work.
        filter->Modified();
        filter->Update();
        triangles = filter->GetOutput()->GetNumberOfPolys();
        benchmark::DoNotOptimize(triangles);
    }
    state.counters["triangles"] = static_cast<double>(triangles);
}

BENCHMARK_CAPTURE(BM_VTK_RuledSurfacePointWalk, closed, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_VTK_RuledSurfacePointWalk, open, true)->Unit(benchmark::kMillisecond);
#endif

}  // namespace

BENCHMARK_MAIN();
