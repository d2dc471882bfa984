// Component labelling, erosion and dilatation beside OpenCV (2-D) and ITK (3-D).
#include <random>

#include <benchmark/benchmark.h>

#include "imaging/componentlabelling.h"
#include "imaging/pixelmatrix.h"
#include "imaging/voxelmatrix.h"
#include "imaging/voxelmatrixdilatation.h"
#include "imaging/voxelmatrixerosion.h"

#ifdef SERIVO_HAVE_OPENCV
#include <opencv2/imgproc.hpp>
#endif
#ifdef SERIVO_HAVE_ITK
#include <itkConnectedComponentImageFilter.h>

#include "bench/itkvolume.h"
#endif

namespace {

// Both problem sizes hold 2^22 elements: 2048 * 2048 = 256 * 256 * 64 = 4194304. Times per element
// can therefore be compared between the 2-D and 3-D cases.
constexpr int side2 = 2048;
constexpr int s1 = 256, s2 = 256, s3 = 64;

// Blobs: a random field thresholded so that many components of varied shapes form.
PixelMatrix<double> blobs2d()
{
    std::mt19937 g(5);
    std::uniform_real_distribution<double> d(0.0, 1.0);
    PixelMatrix<double> m(side2, side2);
    for (int i = 0; i < side2; ++i)
        for (int j = 0; j < side2; ++j) m[i][j] = d(g) < 0.45 ? 1.0 : 0.0;
    // The seed is fixed, so each call returns the same image and the OpenCV peer labels exactly
    // these blobs.
    return m;
}

// The density is lower than in 2-D because a voxel has six face neighbours against four for a
// pixel. Random sites join into one spanning cluster at about 0.59 on a square grid and 0.31 on a
// cubic one, so 0.45 and 0.3 both stay below that point.
VoxelMatrix<double> blobs3d()
{
    std::mt19937 g(6);
    std::uniform_real_distribution<double> d(0.0, 1.0);
    VoxelMatrix<double> v(s1, s2, s3);
    for (int k = 0; k < s3; ++k)
        for (int i = 0; i < s1; ++i)
            for (int j = 0; j < s2; ++j) v(i, j, k) = d(g) < 0.3 ? 1.0 : 0.0;
    return v;
}

// Grey values from 0 up to 100. Erosion, dilatation and the ITK peers call this with the same seed
// and so start from the same volume.
VoxelMatrix<double> noise3d()
{
    std::mt19937 g(8);
    std::uniform_real_distribution<double> d(0.0, 100.0);
    VoxelMatrix<double> v(s1, s2, s3);
    for (int k = 0; k < s3; ++k)
        for (int i = 0; i < s1; ++i)
            for (int j = 0; j < s2; ++j) v(i, j, k) = d(g);
    return v;
}

// The radius-3 non-flat ball: -d^2/9 inside the ball, a large negative outside.
VoxelMatrix<double> ball()
{
    VoxelMatrix<double> e(7, 7, 7);
    for (int c = 0; c < 7; ++c)
        for (int a = 0; a < 7; ++a)
            for (int b = 0; b < 7; ++b) {
                const int d2 = (a - 3) * (a - 3) + (b - 3) * (b - 3) + (c - 3) * (c - 3);
                // The centre (3, 3, 3) gets 0, a face centre such as (0, 3, 3) has d2 = 9 and gets
                // -1, and a corner has d2 = 27 and gets -1.0e6. Against grey values below 100 that
                // last offset is too large for a corner to decide a minimum or maximum.
                e(a, b, c) = d2 <= 9 ? -d2 / 9.0 : -1.0e6;
            }
    return e;
}

void BM_Labelling2D(benchmark::State& state)
{
    const PixelMatrix<double> in = blobs2d();
    ComponentLabelling<double> lab;
    for (auto _ : state) {
        state.PauseTiming();
        // The labelling overwrites its argument, so each pass needs a fresh copy of the input. A
        // second pass over the same matrix would label labels. The copy is made while the clock is
        // stopped.
        PixelMatrix<double> m(in);
        state.ResumeTiming();
        lab.apply(m);
        benchmark::DoNotOptimize(m[0].data());
    }
}
BENCHMARK(BM_Labelling2D)->Unit(benchmark::kMillisecond);

void BM_Labelling3D(benchmark::State& state)
{
    const VoxelMatrix<double> in = blobs3d();
    ComponentLabelling<double> lab;
    for (auto _ : state) {
        state.PauseTiming();
        VoxelMatrix<double> v(in);
        state.ResumeTiming();
        lab.apply(v);
        benchmark::DoNotOptimize(v(0, 0, 0));
    }
}
BENCHMARK(BM_Labelling3D)->Unit(benchmark::kMillisecond);

// 7 x 7 all-zero element within one slice, the flat rectangle of the 2-D peer.
void BM_Erode2D(benchmark::State& state)
{
    // Seed, range and row-by-row filling match BM_OpenCV_Erode2D, so both sides erode the same
    // values. Change them together.
    std::mt19937 g(9);
    std::uniform_real_distribution<double> d(0.0, 100.0);
    VoxelMatrix<double> in(side2, side2, 1);
    for (int i = 0; i < side2; ++i)
        for (int j = 0; j < side2; ++j) in(i, j, 0) = d(g);
    VoxelMatrix<double> e(7, 7, 1);
    e.fill(0.0);
    VoxelMatrixErosion<double> ero;
    ero.setStructElt(e);
    for (auto _ : state) {
        state.PauseTiming();
        VoxelMatrix<double> v(in);
        state.ResumeTiming();
        ero.apply(v);
        benchmark::DoNotOptimize(v(0, 0, 0));
    }
}
BENCHMARK(BM_Erode2D)->Unit(benchmark::kMillisecond);

// Both operators are set up before the loop, and the template argument picks the one that runs, so
// the choice costs nothing in the timed part.
template <bool erode>
void BM_Morphology3D(benchmark::State& state)
{
    const VoxelMatrix<double> in = noise3d();
    VoxelMatrixErosion<double> ero;
    VoxelMatrixDilatation<double> dil;
    ero.setStructElt(ball());
    dil.setStructElt(ball());
    for (auto _ : state) {
        state.PauseTiming();
        VoxelMatrix<double> v(in);
        state.ResumeTiming();
        if (erode)
            ero.apply(v);
        else
            dil.apply(v);
        benchmark::DoNotOptimize(v(0, 0, 0));
    }
}
// Name() replaces the name made from the template argument, which puts the results beside
// BM_ITK_Erode3D and BM_ITK_Dilate3D.
BENCHMARK_TEMPLATE(BM_Morphology3D, true)->Name("BM_Erode3D")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Morphology3D, false)->Name("BM_Dilate3D")->Unit(benchmark::kMillisecond);

#ifdef SERIVO_HAVE_OPENCV
cv::Mat toMat(const PixelMatrix<double>& m, int type)
{
    // Filled as CV_64F first because at<double>() is only valid on a matrix of that element type.
    // The conversion to the wanted type follows; with CV_8U the blobs become 0 and 1.
    cv::Mat out(m.getSize1(), m.getSize2(), CV_64F);
    for (int i = 0; i < m.getSize1(); ++i)
        for (int j = 0; j < m.getSize2(); ++j) out.at<double>(i, j) = m[i][j];
    cv::Mat conv;
    out.convertTo(conv, type);
    return conv;
}

void BM_OpenCV_Labelling2D(benchmark::State& state)
{
    const cv::Mat in = toMat(blobs2d(), CV_8U);
    cv::Mat labels;
    for (auto _ : state) {
        // Connectivity 4 joins pixels by their edges only. The returned count includes the
        // background label 0. The input is left as it was, so no copy per pass is needed here.
        int n = cv::connectedComponents(in, labels, 4, CV_32S);
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(BM_OpenCV_Labelling2D)->Unit(benchmark::kMillisecond);

void BM_OpenCV_Erode2D(benchmark::State& state)
{
    std::mt19937 g(9);
    std::uniform_real_distribution<double> d(0.0, 100.0);
    cv::Mat in(side2, side2, CV_64F);
    for (int i = 0; i < side2; ++i)
        for (int j = 0; j < side2; ++j) in.at<double>(i, j) = d(g);
    const cv::Mat kernel = cv::getStructuringElement(cv::MORPH_RECT, cv::Size(7, 7));
    cv::Mat out;
    for (auto _ : state) {
        cv::erode(in, out, kernel);
        benchmark::DoNotOptimize(out.data);
    }
}
BENCHMARK(BM_OpenCV_Erode2D)->Unit(benchmark::kMillisecond);
#endif

#ifdef SERIVO_HAVE_ITK
void BM_ITK_Labelling3D(benchmark::State& state)
{
    using Labels = itk::Image<unsigned int, 3>;
    using UImage = itk::Image<unsigned char, 3>;
    const VoxelMatrix<double> v = blobs3d();
    auto in = UImage::New();
    UImage::SizeType size;
    // ITK's first index is the column, so the sizes go in as s2, s1, s3 and the pixels below as
    // {j, i, k}. With s1 equal to s2 a mix-up would not fail; it would silently transpose each
    // slice.
    size[0] = s2, size[1] = s1, size[2] = s3;
    in->SetRegions(UImage::RegionType(size));
    in->Allocate();
    for (int k = 0; k < s3; ++k)
        for (int i = 0; i < s1; ++i)
            for (int j = 0; j < s2; ++j) in->SetPixel({{j, i, k}}, v(i, j, k) != 0.0);
    for (auto _ : state) {
        // A new filter per pass is needed: Update() on a filter whose input and settings have not
        // changed does no work, and later passes would time nothing.
        auto filter = itk::ConnectedComponentImageFilter<UImage, Labels>::New();
        filter->SetInput(in);
        // Only voxels that share a face are joined, six neighbours in all. The single work unit
        // below keeps the filter from splitting its work over threads.
        filter->FullyConnectedOff();
        filter->SetNumberOfWorkUnits(1);
        filter->Update();
        benchmark::DoNotOptimize(filter->GetObjectCount());
    }
}
BENCHMARK(BM_ITK_Labelling3D)->Unit(benchmark::kMillisecond);

template <bool erode>
void BM_ITK_Morphology3D(benchmark::State& state)
{
    // The volume and the kernel are converted while the arguments are evaluated, before the shared
    // benchmark body starts, so the conversions stay out of its loop.
    itkvolume::morphology<erode>(state, itkvolume::toItk(noise3d()), itkvolume::toKernel(ball()));
}
BENCHMARK_TEMPLATE(BM_ITK_Morphology3D, true)->Name("BM_ITK_Erode3D")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_ITK_Morphology3D, false)->Name("BM_ITK_Dilate3D")->Unit(benchmark::kMillisecond);
#endif

}  // namespace

BENCHMARK_MAIN();
