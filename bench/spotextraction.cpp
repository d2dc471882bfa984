// The steps of "Find spots" on a 256 x 256 x 32 volume of 1000 spots (median of
// radius 1, spherical top-hat of radius 3, face-connected labelling) and the point
// models made of the labelled spots, beside ITK's median, grey-function erosion and
// dilatation with the same element, and connected components.
#include <algorithm>
#include <cmath>
#include <random>

#include <benchmark/benchmark.h>

#include "gui/analysis/svxspotextractionprocess.h"
#include "imaging/componentlabelling.h"
#include "imaging/medianfilter.h"
#include "imaging/thresholding.h"
#include "imaging/voxelmatrix.h"
#include "imaging/voxelmatrixdilatation.h"
#include "imaging/voxelmatrixerosion.h"
#include "stack/model.h"
#include "stack/stack.h"
#include "stack/stackslice.h"

#ifdef SERIVO_HAVE_ITK
#include <itkConnectedComponentImageFilter.h>
#include <itkMedianImageFilter.h>

#include "bench/itkvolume.h"
#endif

namespace {

// Times the stages of spot detection one by one on a synthetic volume that is built once and
// shared. Stages that change their volume in place get a fresh copy in each iteration while the
// timer is paused, so each pass does the same work. The settings live in a static config of
// SVXSpotExtractionProcess, which defaultSettings() resets before the benchmarks that take their
// element or model settings from it. The ITK versions start from the same volume, and their median
// and labelling are held to one work unit.
constexpr int rows = 256, columns = 256, slices = 32, spots = 1000;

// Noise of 0 to 20 with 1000 bright blobs of radius 2.
const VoxelMatrix<double>& spotVolume()
{
    static const VoxelMatrix<double> volume = [] {
        std::mt19937 g(11);
        std::uniform_real_distribution<double> noise(0.0, 20.0);
        VoxelMatrix<double> v(rows, columns, slices);
        for (int k = 0; k < slices; ++k)
            for (int i = 0; i < rows; ++i)
                for (int j = 0; j < columns; ++j) v(i, j, k) = noise(g);
        // Both bounds are inclusive and keep centres two voxels from each face, so offsets of -2
        // to 2 stay inside: rows 2 to 253 reach 0 to 255, slices 2 to 29 reach 0 to 31.
        std::uniform_int_distribution<int> r(2, rows - 3), c(2, columns - 3), s(2, slices - 3);
        for (int n = 0; n < spots; ++n) {
            const int i0 = r(g), j0 = c(g), k0 = s(g);
            for (int a = -2; a <= 2; ++a)
                for (int b = -2; b <= 2; ++b)
                    for (int d = -2; d <= 2; ++d) {
                        // Keeping squared distances up to 4 leaves a ball of 33 voxels out of the
                        // 125 in the cube.
                        const int d2 = a * a + b * b + d * d;
                        if (d2 > 4) continue;
                        double& x = v(i0 + a, j0 + b, k0 + d);
                        // The larger value wins, so overlapping blobs do not dim each other and
                        // the order of drawing does not matter. The centre gets 200 and the
                        // farthest voxels, at d2 = 4, get 200/e, about 73.6. That stays above the
                        // threshold of 60 used later, while the noise stays below it.
                        x = std::max(x, 200.0 * std::exp(-d2 / 4.0));
                    }
        }
        return v;
    }();
    return volume;
}

// The spots above 60, labelled.
const VoxelMatrix<double>& labelledVolume(int& n)
{
    // The count is stored when the volume is built and copied to n on each call, because later
    // calls skip the initializer. Blobs that overlap or share a face form one component, so it can
    // be below 1000.
    static int count = 0;
    static const VoxelMatrix<double> volume = [] {
        // Thresholding and labelling both write into their argument, so they work on a copy of the
        // shared volume.
        VoxelMatrix<double> v(spotVolume());
        Thresholding<double> t;
        t.setThreshold(60.0);
        t.apply(v);
        ComponentLabelling<double> labelling;
        labelling.apply(v);
        count = labelling.getNumLabels();
        return v;
    }();
    n = count;
    return volume;
}

// The process's settings: median of radius 1, spherical top-hat of radius 3, point mode.
void defaultSettings()
{
    // Assigning a new config drops whatever an earlier benchmark left in the shared static one.
    SVXSpotExtractionProcess::config = SVXSpotExtractionConfig();
    SVXSpotExtractionProcess::config.setBasename("spot");
}

void BM_Median(benchmark::State& state)
{
    defaultSettings();
    SVXSpotExtractionProcess process;
    MedianFilter<double> median;
    for (auto _ : state) {
        state.PauseTiming();
        // The filter works on the process's own volume. Without this restore, later iterations
        // would filter data that is already smoothed.
        process.getVolume() = spotVolume();
        state.ResumeTiming();
        process.applyMedianFilter(median);
        benchmark::DoNotOptimize(process.getVolume()(0, 0, 0));
    }
}
BENCHMARK(BM_Median)->Unit(benchmark::kMillisecond);

// The flag chooses at compile time which half of the top-hat's opening is timed. Both halves start
// from the raw volume here, so the dilatation does not run on an eroded one.
template <bool erode>
void BM_TopHatStep(benchmark::State& state)
{
    defaultSettings();
    SVXSpotExtractionProcess process;
    VoxelMatrixErosion<double> erosion;
    VoxelMatrixDilatation<double> dilatation;
    // The element is built from the static settings, so defaultSettings() has to come first.
    erosion.setStructElt(process.initializeStrel());
    dilatation.setStructElt(process.initializeStrel());
    for (auto _ : state) {
        state.PauseTiming();
        VoxelMatrix<double> v(spotVolume());
        state.ResumeTiming();
        if constexpr (erode)
            erosion.apply(v);
        else
            dilatation.apply(v);
        benchmark::DoNotOptimize(v(0, 0, 0));
    }
}
BENCHMARK_TEMPLATE(BM_TopHatStep, true)->Name("BM_Erode")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_TopHatStep, false)->Name("BM_Dilate")->Unit(benchmark::kMillisecond);

void BM_Labelling(benchmark::State& state)
{
    VoxelMatrix<double> binary(spotVolume());
    Thresholding<double> t;
    t.setThreshold(60.0);
    t.apply(binary);
    SVXSpotExtractionProcess process;
    ComponentLabelling<double> labelling;
    for (auto _ : state) {
        state.PauseTiming();
        // Labelling replaces the binary values, so the thresholded volume is put back before each
        // pass, outside the timing.
        process.getVolume() = binary;
        state.ResumeTiming();
        process.labelComponents(labelling);
        benchmark::DoNotOptimize(labelling.getNumLabels());
    }
    // Reported so that the number of components can be compared with the one BM_ITK_Labelling
    // finds.
    state.counters["spots"] = labelling.getNumLabels();
}
BENCHMARK(BM_Labelling)->Unit(benchmark::kMillisecond);

// One model per spot, all its voxels slice by slice.
void BM_CreateModels(benchmark::State& state)
{
    defaultSettings();
    int n = 0;
    const VoxelMatrix<double>& labels = labelledVolume(n);
    SVXSpotExtractionProcess process;
    // Loaded once before the loop; what is renewed in each iteration is the stack that receives
    // the models.
    process.getVolume() = labels;
    for (auto _ : state) {
        state.PauseTiming();
        auto stack = std::make_unique<Stack>();
        // One slice for each of the 32 planes of the volume. A new stack per iteration keeps
        // models from adding up.
        for (int k = 0; k < slices; ++k) stack->addSlice(new StackSlice);
        state.ResumeTiming();
        process.createModels(n, *stack);
        benchmark::DoNotOptimize(stack->getNumModels());
        state.PauseTiming();
        // Released explicitly while the timer is paused. Left to the end of the scope, the stack
        // would be destroyed after timing resumes and its cleanup would be counted.
        stack.reset();
        state.ResumeTiming();
    }
    state.counters["spots"] = n;
}
BENCHMARK(BM_CreateModels)->Unit(benchmark::kMillisecond);

#ifdef SERIVO_HAVE_ITK
using itkvolume::Image3;

void BM_ITK_Median(benchmark::State& state)
{
    const Image3::Pointer in = itkvolume::toItk(spotVolume());
    for (auto _ : state) {
        // A new filter is made for each pass, because Update() on a filter that is already up to
        // date does not compute again.
        auto f = itk::MedianImageFilter<Image3, Image3>::New();
        f->SetInput(in);
        f->SetRadius(1);
        f->SetNumberOfWorkUnits(1);
        f->Update();
        benchmark::DoNotOptimize(f->GetOutput()->GetBufferPointer());
    }
}
BENCHMARK(BM_ITK_Median)->Unit(benchmark::kMillisecond);

template <bool erode>
void BM_ITK_TopHatStep(benchmark::State& state)
{
    defaultSettings();
    // Needed here just for its structuring element, so that ITK works with the same shape as
    // BM_TopHatStep.
    SVXSpotExtractionProcess process;
    itkvolume::morphology<erode>(state, itkvolume::toItk(spotVolume()), itkvolume::toKernel(process.initializeStrel()));
}
BENCHMARK_TEMPLATE(BM_ITK_TopHatStep, true)->Name("BM_ITK_Erode")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_ITK_TopHatStep, false)->Name("BM_ITK_Dilate")->Unit(benchmark::kMillisecond);

void BM_ITK_Labelling(benchmark::State& state)
{
    using Labels = itk::Image<unsigned int, 3>;
    using Binary = itk::Image<unsigned char, 3>;
    const VoxelMatrix<double>& v = spotVolume();
    auto in = Binary::New();
    Binary::SizeType size;
    // ITK stores its first index fastest, so columns come first. The fill loop below runs j
    // innermost to match: i = 1, j = 2, k = 0 lands at offset 258.
    size[0] = columns;
    size[1] = rows;
    size[2] = slices;
    in->SetRegions(Binary::RegionType(size));
    in->Allocate();
    unsigned char* out = in->GetBufferPointer();
    for (int k = 0; k < slices; ++k)
        for (int i = 0; i < rows; ++i)
            for (int j = 0; j < columns; ++j) *out++ = v(i, j, k) >= 60.0;
    for (auto _ : state) {
        auto f = itk::ConnectedComponentImageFilter<Binary, Labels>::New();
        f->SetInput(in);
        // Restricts connections to shared faces, six neighbours per voxel. Diagonal contacts would
        // otherwise merge spots and lower the count.
        f->FullyConnectedOff();
        f->SetNumberOfWorkUnits(1);
        f->Update();
        benchmark::DoNotOptimize(f->GetObjectCount());
        state.counters["spots"] = f->GetObjectCount();
    }
}
BENCHMARK(BM_ITK_Labelling)->Unit(benchmark::kMillisecond);
#endif

}  // namespace

BENCHMARK_MAIN();
