// A surface view of a density map: the closed iso-surface of a 128^3 map (a sum of
// smooth Gaussians) at one level, placed on the map's box of [0, 10]^3, beside VTK's
// marching cubes followed by its transform filter (single-threaded) on the same data.
// The allocator keeps freed memory for the whole run, so that neither side pays the
// page faults of memory handed back to the system between iterations (on a loaded
// virtual machine they cost more than the surface itself).

#include <malloc.h>

#include <cmath>
#include <cstdlib>
#include <memory>

#include <benchmark/benchmark.h>

#include "geometry/boundingbox.h"
#include "geometry/trimesh.h"
#include "gui/normalisation/svxdensitymappingwidget.h"
#include "imaging/voxelmatrix.h"

#ifdef SERIVO_HAVE_VTK
#include <vtkFloatArray.h>
#include <vtkImageData.h>
#include <vtkMarchingCubes.h>
#include <vtkNew.h>
#include <vtkPointData.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>
#include <vtkTransform.h>
#include <vtkTransformFilter.h>
#endif

namespace {

const bool kKeepPages = mallopt(M_MMAP_THRESHOLD, 64 << 20) == 1 && mallopt(M_TRIM_THRESHOLD, 256 << 20) == 1;

constexpr int kSide = 128;
constexpr float kLevel = 0.5f;
constexpr float kWidth = 10.0f;

const VoxelMatrix<float>& map()
{
    static const VoxelMatrix<float> volume = [] {
        VoxelMatrix<float> v(kSide, kSide, kSide);
        const double centres[4][3] = {{0.3, 0.3, 0.4}, {0.7, 0.6, 0.5}, {0.4, 0.7, 0.7}, {0.6, 0.3, 0.3}};
        for (int k = 0; k < kSide; ++k)
            for (int i = 0; i < kSide; ++i)
                for (int j = 0; j < kSide; ++j) {
                    double sum = 0;
                    for (const auto& c : centres) {
                        const double dx = i / double(kSide) - c[0], dy = j / double(kSide) - c[1],
                                     dz = k / double(kSide) - c[2];
                        sum += std::exp(-(dx * dx + dy * dy + dz * dz) / 0.02);
                    }
                    v(i, j, k) = static_cast<float>(sum);
                }
        return v;
    }();
    return volume;
}

BoundingBox<float> box()
{
    Vector<float> low(3), high(3);
    low.fill(0.0f);
    high.fill(kWidth);
    return BoundingBox<float>(low, high);
}

void surfaceView(benchmark::State& state)
{
    benchmark::DoNotOptimize(kKeepPages);
    const VoxelMatrix<float>& m = map();
    const BoundingBox<float> b = box();
    for (auto _ : state) {
        std::unique_ptr<TriMesh<float>> mesh = SVXDensityMappingWidget::buildSurface(m, b, kLevel);
        benchmark::DoNotOptimize(mesh->getNumTriangles());
        state.counters["triangles"] = mesh->getNumTriangles();
    }
}
BENCHMARK(surfaceView)->Unit(benchmark::kMillisecond);

#ifdef SERIVO_HAVE_VTK
// VTK's threading header does not compile as C++20; its SMP layer reads the thread
// limit from the environment when first used.
const bool kSingleThreaded = setenv("VTK_SMP_MAX_THREADS", "1", 1) == 0;

vtkSmartPointer<vtkImageData> image()
{
    const VoxelMatrix<float>& v = map();
    auto data = vtkSmartPointer<vtkImageData>::New();
    data->SetDimensions(kSide, kSide, kSide);
    vtkNew<vtkFloatArray> scalars;
    scalars->SetNumberOfTuples(static_cast<vtkIdType>(kSide) * kSide * kSide);
    float* out = scalars->GetPointer(0);
    for (int k = 0; k < kSide; ++k)
        for (int j = 0; j < kSide; ++j)
            for (int i = 0; i < kSide; ++i) *out++ = v(i, j, k);
    data->GetPointData()->SetScalars(scalars);
    return data;
}

void peer(benchmark::State& state)
{
    benchmark::DoNotOptimize(kSingleThreaded);
    benchmark::DoNotOptimize(kKeepPages);
    auto data = image();
    const double scale = kWidth / (kSide - 1);
    for (auto _ : state) {
        vtkNew<vtkMarchingCubes> cubes;
        cubes->SetInputData(data);
        cubes->SetValue(0, kLevel);
        cubes->ComputeNormalsOn();
        vtkNew<vtkTransform> transform;
        transform->Scale(scale, scale, scale);
        vtkNew<vtkTransformFilter> place;
        place->SetTransform(transform);
        place->SetInputConnection(cubes->GetOutputPort());
        place->Update();
        auto* out = vtkPolyData::SafeDownCast(place->GetOutput());
        benchmark::DoNotOptimize(out->GetNumberOfCells());
        state.counters["triangles"] = static_cast<double>(out->GetNumberOfCells());
    }
}
BENCHMARK(peer)->Unit(benchmark::kMillisecond);
#endif

}  // namespace
BENCHMARK_MAIN();
