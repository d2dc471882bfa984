// Closed iso-surfaces with normals of 128^3 and 256^3 float volumes (a sum of
// smooth Gaussians, and uniform noise) against VTK's marching cubes and its
// flying edges (single-threaded) on the same data.

#include <cmath>
#include <cstdlib>
#include <cstddef>
#include <map>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "imaging/marchingcubes.h"
#include "geometry/trimesh.h"
#include "imaging/voxelmatrix.h"

#ifdef SERIVO_HAVE_VTK
#include <vtkFloatArray.h>
#include <vtkFlyingEdges3D.h>
#include <vtkImageData.h>
#include <vtkMarchingCubes.h>
#include <vtkNew.h>
#include <vtkPointData.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>
#endif

namespace {

// Extracts the surface at this level from cached volumes and times it for the library and for two
// VTK filters. volume() makes each grid once per side and kind; project() reads it directly, while
// peer() gets it through image(), which copies it into VTK's layout before the timing. Both report
// their triangle count, so the mesh sizes can be compared beside the times.
constexpr float kLevel = 0.5f;

// Kind 0: Gaussians, kind 1: noise; both in [0, 1] around the level.
const VoxelMatrix<float>& volume(int side, int kind)
{
    // Inserting into a std::map leaves its other elements in place, so references returned earlier
    // stay valid as the cache grows.
    static std::map<std::pair<int, int>, VoxelMatrix<float>> cache;
    auto found = cache.find({side, kind});
    if (found != cache.end()) return found->second;
    VoxelMatrix<float> v(side, side, side);
    // Each pair of side and kind gets a seed of its own, such as 257 for (128, 1) and 513 for
    // (256, 1).
    std::mt19937 rng(static_cast<unsigned>(side * 2 + kind));
    std::uniform_real_distribution<float> u(0.0f, 1.0f);
    const double centres[4][3] = {{0.3, 0.3, 0.4}, {0.7, 0.6, 0.5}, {0.4, 0.7, 0.7}, {0.6, 0.3, 0.3}};
    for (int k = 0; k < side; ++k)
        for (int i = 0; i < side; ++i)
            for (int j = 0; j < side; ++j) {
                if (kind == 1) {
                    // Two neighbouring voxels lie on opposite sides of the level about half the
                    // time, so the surface passes through nearly all cells.
                    v(i, j, k) = u(rng);
                    continue;
                }
                double sum = 0;
                for (const auto& c : centres) {
                    const double dx = i / double(side) - c[0], dy = j / double(side) - c[1],
                                 dz = k / double(side) - c[2];
                    // Distances are fractions of the side. A single Gaussian falls to 0.5 at
                    // sqrt(0.02 ln 2), about 0.118: 15 voxels at side 128 and 30 at side 256.
                    sum += std::exp(-(dx * dx + dy * dy + dz * dz) / 0.02);
                }
                v(i, j, k) = static_cast<float>(sum);
            }
    return cache.emplace(std::make_pair(side, kind), std::move(v)).first->second;
}

void project(benchmark::State& state)
{
    const VoxelMatrix<float>& v = volume(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    MarchingCubes<float> mc;
    for (auto _ : state) {
        TriMesh<float> m = mc.buildMesh(v, kLevel, true);
        benchmark::DoNotOptimize(m.getNumTriangles());
        state.counters["triangles"] = m.getNumTriangles();
    }
}
BENCHMARK(project)->Args({128, 0})->Args({128, 1})->Args({256, 0})->Args({256, 1})->Unit(benchmark::kMillisecond);

#ifdef SERIVO_HAVE_VTK
vtkSmartPointer<vtkImageData> image(int side, int kind)
{
    const VoxelMatrix<float>& v = volume(side, kind);
    auto data = vtkSmartPointer<vtkImageData>::New();
    data->SetDimensions(side, side, side);
    vtkNew<vtkFloatArray> scalars;
    scalars->SetNumberOfTuples(static_cast<vtkIdType>(side) * side * side);
    float* out = scalars->GetPointer(0);
    // VTK expects x to vary fastest, so the first index i runs innermost and becomes x.
    for (int k = 0; k < side; ++k)
        for (int j = 0; j < side; ++j)
            for (int i = 0; i < side; ++i) *out++ = v(i, j, k);
    data->GetPointData()->SetScalars(scalars);
    return data;
}

// VTK's threading header does not compile as C++20; its SMP layer reads the thread
// limit from the environment when first used.
const bool kSingleThreaded = setenv("VTK_SMP_MAX_THREADS", "1", 1) == 0;

template <class Filter>
void peer(benchmark::State& state)
{
    // Refers to the constant whose initialiser set the thread limit before main, and so before a
    // filter runs here.
    benchmark::DoNotOptimize(kSingleThreaded);
    auto data = image(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) {
        // A new filter per iteration: a VTK filter whose input and settings are unchanged would
        // not execute again on Update.
        vtkNew<Filter> filter;
        filter->SetInputData(data);
        filter->SetValue(0, kLevel);
        filter->ComputeNormalsOn();
        filter->Update();
        benchmark::DoNotOptimize(filter->GetOutput()->GetNumberOfCells());
        state.counters["triangles"] = static_cast<double>(filter->GetOutput()->GetNumberOfCells());
    }
}
BENCHMARK_TEMPLATE(peer, vtkMarchingCubes)
    ->Args({128, 0})->Args({128, 1})->Args({256, 0})->Args({256, 1})->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(peer, vtkFlyingEdges3D)
    ->Args({128, 0})->Args({128, 1})->Args({256, 0})->Args({256, 1})->Unit(benchmark::kMillisecond);
#endif

}  // namespace
BENCHMARK_MAIN();
