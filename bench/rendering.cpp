// The rebuild of a rendering window's model painters (refresh) for a stack of 100
// slices and four contour models of one 200-vertex contour per slice, each shown as
// a 100 x 100 surface: reconstruction, resampling into the mesh, caps and normals.
// Beside VTK's ruled surface filter resampling the same contours to the same mesh
// size, followed by its normals filter.

#include <cmath>
#include <cstdlib>
#include <memory>

#include <benchmark/benchmark.h>

#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#ifdef SERIVO_HAVE_VTK
#include <vtkCellArray.h>
#include <vtkNew.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkPolyDataNormals.h>
#include <vtkRuledSurfaceFilter.h>
#include <vtkSmartPointer.h>
#endif

#include "geometry/curvestack.h"
#include "geometry/quadmesh.h"
#include "geometry/vertices.h"
#include "gui/framework/svxstack.h"
#include "gui/rendering/svxmodelpaintergl.h"
#include "gui/rendering/svxrenderingmediator.h"
#include "gui/rendering/svxrenderingpaintergl.h"
#include "imaging/pixelcalibration.h"
#include "linalg/vorlavector.h"
#include "render/viewercanvasgl.h"
#include "render/viewerposepanel.h"
#include "stack/model.h"
#include "stack/modelitem.h"
#include "stack/modelproperties.h"
#include "stack/stackslice.h"
#include "tests/stack/stackfixture.h"
#include "bench/guibenchmain.h"

namespace {

constexpr int slices = 100;
constexpr int models = 4;
constexpr int vertices = 200;
constexpr int meshSize = 100;

// Model m's contour on slice s: an ellipse whose radii swell and shrink along the
// stack, centred apart from the other models.
std::unique_ptr<SVXStack> buildStack()
{
    auto stack = std::make_unique<SVXStack>();
    for (int s = 0; s < slices; ++s) stackfixture::addSliceAt(*stack, static_cast<float>(s));
    for (int m = 0; m < models; ++m) {
        Model* model = stackfixture::addModel(*stack, "m" + std::to_string(m), Polygon);
        model->getItemProperties().setDefaults();
        model->getProperties().setQuadMeshWidth(meshSize);
        model->getProperties().setQuadMeshHeight(meshSize);
        for (int s = 0; s < slices; ++s) {
            stackfixture::Points points;
            const double swell = 1.0 + 0.5 * std::sin(s * 0.06);
            for (int k = 0; k < vertices; ++k) {
                const double a = 2 * M_PI * k / vertices;
                points.emplace_back(200 + 400 * m + static_cast<int>(std::lround(150 * swell * std::cos(a))),
                                    300 + static_cast<int>(std::lround(100 * swell * std::sin(a))));
            }
            stackfixture::addItem(model, stack->getSlice(s), points);
        }
    }
    stack->updateReconstruction();
    return stack;
}

SVXStack& stack()
{
    static std::unique_ptr<SVXStack> s = buildStack();
    return *s;
}

void BM_RenderingRefresh(benchmark::State& state)
{
    // An unshown viewer: the painters and the bounding box, no drawing.
    QWidget window;
    ViewerCanvasGL canvas(&window);
    ViewerPosePanel panel(&window);
    SVXRenderingMediator mediator(&window);
    mediator.setCanvas(canvas);
    mediator.setPosePanel(panel);
    mediator.initialize();
    mediator.setStack(stack());
    for (auto _ : state) {
        mediator.refresh();
        benchmark::DoNotOptimize(mediator.numPainters());
    }
    if (mediator.numPainters() != models) state.SkipWithError("painters missing");
    // Each painter shows its model's surface, meshSize x meshSize vertices.
    long long meshVertices = 0;
    for (int i = 0; i < mediator.numPainters(); ++i) {
        const SVXModelPainterGL* surface = mediator.painter(i).modelPainter();
        if (!surface || !dynamic_cast<const QuadMesh<float>*>(surface->getShape())) {
            state.SkipWithError("no surface");
            break;
        }
        meshVertices += surface->getShape()->getNumVertices();
    }
    state.counters["vertices"] = static_cast<double>(meshVertices);
}
BENCHMARK(BM_RenderingRefresh)->Unit(benchmark::kMillisecond);

#ifdef SERIVO_HAVE_VTK
// The contours of a model in stack coordinates, one closed polyline per slice.
vtkSmartPointer<vtkPolyData> contours(const Model& model)
{
    std::unique_ptr<Shape<float>> shape(stack().getReconstruction().apply(model));
    const auto& curves = dynamic_cast<const CurveStack<float>&>(*shape);
    vtkNew<vtkPoints> points;
    vtkNew<vtkCellArray> lines;
    std::vector<vtkIdType> ids;
    for (int l = 0; l < curves.getHeight(); ++l) {
        ids.clear();
        const Vertices<float>& curve = curves[l];
        for (int k = 0; k < curve.getNumVertices(); ++k)
            ids.push_back(points->InsertNextPoint(curve[k][0], curve[k][1], curve[k][2]));
        ids.push_back(ids.front());
        lines->InsertNextCell(static_cast<vtkIdType>(ids.size()), ids.data());
    }
    auto data = vtkSmartPointer<vtkPolyData>::New();
    data->SetPoints(points);
    data->SetLines(lines);
    return data;
}

void BM_VTK_RuledSurfaceNormals(benchmark::State& state)
{
    std::vector<vtkSmartPointer<vtkPolyData>> inputs;
    for (int m = 0; m < models; ++m) inputs.push_back(contours(*stack().getModel(m)));
    vtkIdType polygons = 0;
    for (auto _ : state) {
        polygons = 0;
        for (const auto& input : inputs) {
            vtkNew<vtkRuledSurfaceFilter> surface;
            surface->SetInputData(input);
            surface->SetRuledModeToResample();
            // One division between successive contours, meshSize points along each.
            surface->SetResolution(1, meshSize - 1);
            surface->SetDistanceFactor(1e6);
            surface->SetOnRatio(1);
            surface->SetPassLines(false);
            vtkNew<vtkPolyDataNormals> normals;
            normals->SetInputConnection(surface->GetOutputPort());
            normals->SplittingOff();
            normals->Update();
            polygons += normals->GetOutput()->GetNumberOfPolys();
        }
        benchmark::DoNotOptimize(polygons);
    }
    state.counters["polygons"] = static_cast<double>(polygons);
}
BENCHMARK(BM_VTK_RuledSurfaceNormals)->Unit(benchmark::kMillisecond);
#endif

} // namespace

int main(int argc, char** argv) { return runGuiBenchmarks(argc, argv); }
