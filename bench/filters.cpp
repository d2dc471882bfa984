// The image filters on a 512 x 512 float image and a 256 x 256 x 64 float volume;
// the 2-D jobs also through OpenCV on the same input (single-threaded), when found:
// Gaussian blur of the same kernel size, unnormalised box filter, erosion and
// dilatation with a rectangle, and the median of an 8-bit image. The mean filter runs
// on 8- and 24-bit images of the same values, against OpenCV's normalised box blur.

#include <vector>

#include <benchmark/benchmark.h>

#include "imaging/gaussianfilter.h"
#include "imaging/image.h"
#include "imaging/isotropyfilter.h"
#include "imaging/maxfilter.h"
#include "imaging/meanfilter.h"
#include "imaging/medianfilter.h"
#include "imaging/minfilter.h"
#include "imaging/pixelmatrix.h"
#include "imaging/sumfilter.h"
#include "imaging/voxelmatrix.h"

#ifdef SERIVO_HAVE_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

namespace {

// Side in pixels of the square 2-D inputs. The PixelMatrix, Image and cv::Mat builders share it,
// so both libraries work on the same 262,144 pixels.
constexpr int kSide = 512;

// Built once for each element type, on first use, then handed out by reference. The remainder by
// 251 keeps the values whole and within 0 to 250, so float, short and unsigned char all hold them
// exactly. At i = 10, j = 20 the sum is 370 + 220 + 200 % 7 = 594, which gives 92.
template <class T>
const PixelMatrix<T>& image()
{
    static const PixelMatrix<T> m = [] {
        PixelMatrix<T> p(kSide, kSide);
        for (int i = 0; i < kSide; ++i)
            for (int j = 0; j < kSide; ++j) p[i][j] = static_cast<T>((i * 37 + j * 11 + (i * j) % 7) % 251);
        return p;
    }();
    return m;
}

// Made once and shared like image(), with whole values from 0 to 250: voxel (10, 20, 30) sums to
// 70 + 60 + 150 = 280 and holds 29. The slice index k runs outermost.
const VoxelMatrix<float>& volume()
{
    static const VoxelMatrix<float> v = [] {
        VoxelMatrix<float> m(256, 256, 64);
        for (int k = 0; k < 64; ++k)
            for (int i = 0; i < 256; ++i)
                for (int j = 0; j < 256; ++j) m(i, j, k) = static_cast<float>((i * 7 + j * 3 + k * 5) % 251);
        return m;
    }();
    return v;
}

// The 2-D input as an 8-bit image, every channel the same value.
const Image& rasterImage(int depth)
{
    // The first call builds both depths, whichever one is asked for. The cast to a byte loses
    // nothing, because the source values stay below 251.
    static const Image images[2] = {[] {
                                        Image im(kSide, kSide, 8);
                                        for (int i = 0; i < kSide; ++i)
                                            for (int j = 0; j < kSide; ++j)
                                                im.getPixels()[i][j] = static_cast<unsigned char>(image<float>()[i][j]);
                                        return im;
                                    }(),
                                    [] {
                                        // A row here has three bytes a pixel, so j counts bytes
                                        // and j / 3 is the column: bytes 3, 4 and 5 all take the
                                        // value of column 1.
                                        Image im(kSide, kSide, 24);
                                        for (int i = 0; i < kSide; ++i)
                                            for (int j = 0; j < 3 * kSide; ++j)
                                                im.getPixels()[i][j] =
                                                    static_cast<unsigned char>(image<float>()[i][j / 3]);
                                        return im;
                                    }()};
    // Any depth other than 8 selects the 24-bit image.
    return images[depth == 8 ? 0 : 1];
}

// Runs the in-place filter on a fresh copy of the input each time; the copy is not timed.
template <class Input, class Filter>
void runInPlace(benchmark::State& state, const Input& input, Filter& filter)
{
    Input work = input;
    for (auto _ : state) {
        // The previous pass left its filtered output in work. Without this reset the filter would
        // run on ever smoother data, and the time of a data-dependent filter would drift with the
        // iteration count.
        state.PauseTiming();
        work = input;
        state.ResumeTiming();
        filter.apply(work);
        // Makes the result count as used, so that the compiler cannot drop the filtering.
        benchmark::DoNotOptimize(work);
    }
}

// Half sizes: h = 1 and h = 2 (windows of 3 and 5); Gaussian sigma 0.5 and 1 give the same.
void Gaussian2D(benchmark::State& state)
{
    GaussianFilter<float> f(state.range(0) == 1 ? 0.5f : 1.0f);
    runInPlace(state, image<float>(), f);
}

void Sum2D(benchmark::State& state)
{
    SumFilter<float> f;
    f.setHalfSize(static_cast<int>(state.range(0)));
    runInPlace(state, image<float>(), f);
}

void Min2D(benchmark::State& state)
{
    MinFilter<float> f;
    f.setHalfSize(static_cast<int>(state.range(0)));
    runInPlace(state, image<float>(), f);
}

void Max2D(benchmark::State& state)
{
    MaxFilter<float> f;
    f.setHalfSize(static_cast<int>(state.range(0)));
    runInPlace(state, image<float>(), f);
}

void Median2D(benchmark::State& state)
{
    MedianFilter<float> f;
    f.setHalfSize(static_cast<int>(state.range(0)));
    runInPlace(state, image<float>(), f);
}

// The median of 8-bit values, held in the smallest element type of the filter.
void Median2DShort(benchmark::State& state)
{
    // Reads the short instance of image(), whose values equal those of the 8-bit matrix given to
    // OpenCV_MedianBlur8U.
    MedianFilter<short> f;
    f.setHalfSize(static_cast<int>(state.range(0)));
    runInPlace(state, image<short>(), f);
}

void Gaussian3D(benchmark::State& state)
{
    // Same choice of sigma as in Gaussian2D: argument 1 gives 0.5, argument 2 gives 1.
    GaussianFilter<float> f(state.range(0) == 1 ? 0.5f : 1.0f);
    runInPlace(state, volume(), f);
}

void Sum3D(benchmark::State& state)
{
    SumFilter<float> f;
    f.setHalfSize(static_cast<int>(state.range(0)));
    runInPlace(state, volume(), f);
}

void Min3D(benchmark::State& state)
{
    MinFilter<float> f;
    f.setHalfSize(static_cast<int>(state.range(0)));
    runInPlace(state, volume(), f);
}

void Max3D(benchmark::State& state)
{
    MaxFilter<float> f;
    f.setHalfSize(static_cast<int>(state.range(0)));
    runInPlace(state, volume(), f);
}

void Median3D(benchmark::State& state)
{
    MedianFilter<float> f;
    f.setHalfSize(static_cast<int>(state.range(0)));
    runInPlace(state, volume(), f);
}

void Isotropy3D(benchmark::State& state)
{
    IsotropyFilter<float> f;
    f.setHalfSize(static_cast<unsigned int>(state.range(0)));
    runInPlace(state, volume(), f);
}

void Mean8(benchmark::State& state)
{
    // MeanFilter takes no element type; it is applied to an Image, and the depth passed to
    // rasterImage decides between one and three bytes a pixel.
    MeanFilter f;
    f.setHalfSize(static_cast<int>(state.range(0)));
    runInPlace(state, rasterImage(8), f);
}

void Mean24(benchmark::State& state)
{
    MeanFilter f;
    f.setHalfSize(static_cast<int>(state.range(0)));
    runInPlace(state, rasterImage(24), f);
}

// Each Arg becomes state.range(0), the half size, and is reported as a run of its own, such as
// Gaussian2D/1.
BENCHMARK(Gaussian2D)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(Sum2D)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(Min2D)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(Max2D)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(Median2D)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(Median2DShort)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
// The volume has 256 * 256 * 64 = 4,194,304 voxels, 16 times the pixels of the 2-D image, hence
// milliseconds here.
BENCHMARK(Gaussian3D)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(Sum3D)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(Min3D)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(Max3D)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(Median3D)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(Isotropy3D)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(Mean8)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(Mean24)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

#ifdef SERIVO_HAVE_OPENCV

// T must be the C++ type of the OpenCV type code (float for CV_32F), since at<T> reinterprets the
// stored bytes without converting them. The matrix m must have at least kSide rows and columns.
template <class T>
cv::Mat asMat(const PixelMatrix<T>& m, int type)
{
    cv::Mat a(kSide, kSide, type);
    for (int i = 0; i < kSide; ++i)
        for (int j = 0; j < kSide; ++j) a.at<T>(i, j) = m[i][j];
    return a;
}

const cv::Mat& floatMat()
{
    static const cv::Mat a = asMat(image<float>(), CV_32F);
    return a;
}

// convertTo rounds and saturates, but the values are already whole and at most 250, so the bytes
// equal those of rasterImage(8).
const cv::Mat& byteMat()
{
    static const cv::Mat a = [] {
        cv::Mat b;
        floatMat().convertTo(b, CV_8U);
        return b;
    }();
    return a;
}

// Turns the half size into the window side: 1 gives 3 and 2 gives 5. The result is odd, as
// medianBlur and GaussianBlur require, and the window has a centre pixel.
int side(const benchmark::State& state)
{
    return 2 * static_cast<int>(state.range(0)) + 1;
}

void OpenCV_GaussianBlur(benchmark::State& state)
{
    // The thread limit is global to OpenCV. Each peer sets it itself, so a run that selects a
    // single benchmark is still single-threaded.
    cv::setNumThreads(1);
    // Declared outside the loop, so OpenCV allocates it in the first pass and reuses it while size
    // and type stay the same.
    cv::Mat out;
    // Must follow the sigma choice of Gaussian2D, or the two would blur with different kernels.
    const double sigma = state.range(0) == 1 ? 0.5 : 1.0;
    for (auto _ : state) {
        // Giving the size explicitly stops OpenCV from deriving one from sigma. BORDER_CONSTANT
        // counts pixels outside the image as zero.
        cv::GaussianBlur(floatMat(), out, cv::Size(side(state), side(state)), sigma, sigma, cv::BORDER_CONSTANT);
        benchmark::DoNotOptimize(out.data);
    }
}

void OpenCV_BoxFilter(benchmark::State& state)
{
    cv::setNumThreads(1);
    cv::Mat out;
    for (auto _ : state) {
        // Depth -1 keeps the float type of the source, the anchor (-1, -1) is the window's centre,
        // and the final false leaves the sum undivided.
        cv::boxFilter(floatMat(), out, -1, cv::Size(side(state), side(state)), cv::Point(-1, -1), false);
        benchmark::DoNotOptimize(out.data);
    }
}

void OpenCV_Erode(benchmark::State& state)
{
    cv::setNumThreads(1);
    cv::Mat out;
    // The rectangle is made before the loop, so its construction is not timed.
    const cv::Mat k = cv::getStructuringElement(cv::MORPH_RECT, cv::Size(side(state), side(state)));
    for (auto _ : state) {
        cv::erode(floatMat(), out, k);
        benchmark::DoNotOptimize(out.data);
    }
}

void OpenCV_Dilate(benchmark::State& state)
{
    cv::setNumThreads(1);
    cv::Mat out;
    const cv::Mat k = cv::getStructuringElement(cv::MORPH_RECT, cv::Size(side(state), side(state)));
    for (auto _ : state) {
        cv::dilate(floatMat(), out, k);
        benchmark::DoNotOptimize(out.data);
    }
}

void OpenCV_MedianBlur8U(benchmark::State& state)
{
    cv::setNumThreads(1);
    cv::Mat out;
    for (auto _ : state) {
        cv::medianBlur(byteMat(), out, side(state));
        benchmark::DoNotOptimize(out.data);
    }
}

void OpenCV_Blur8U(benchmark::State& state)
{
    cv::setNumThreads(1);
    cv::Mat out;
    for (auto _ : state) {
        // cv::blur divides by the window area, which makes it the peer of Mean8 rather than of
        // Sum2D.
        cv::blur(byteMat(), out, cv::Size(side(state), side(state)));
        benchmark::DoNotOptimize(out.data);
    }
}

void OpenCV_Blur8UC3(benchmark::State& state)
{
    cv::setNumThreads(1);
    // Three equal channels, interleaved by merge, mirror the 24-bit raster image. Being static,
    // the matrix is built once, although the function is entered again for each argument.
    static const cv::Mat colour = [] {
        cv::Mat c;
        cv::merge(std::vector<cv::Mat>{byteMat(), byteMat(), byteMat()}, c);
        return c;
    }();
    cv::Mat out;
    for (auto _ : state) {
        cv::blur(colour, out, cv::Size(side(state), side(state)));
        benchmark::DoNotOptimize(out.data);
    }
}

BENCHMARK(OpenCV_GaussianBlur)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(OpenCV_BoxFilter)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(OpenCV_Erode)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(OpenCV_Dilate)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(OpenCV_MedianBlur8U)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(OpenCV_Blur8U)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(OpenCV_Blur8UC3)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

#endif

}  // namespace

// Defines main, so it has to stand outside the unnamed namespace.
BENCHMARK_MAIN();
