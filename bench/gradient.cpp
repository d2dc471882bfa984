// Edge maps of a 2048 x 2048 8-bit image: the Deriche gradient (alpha 1) of two
// float copies, the in-place fine non-maximum suppression and the hysteresis
// thresholding, beside OpenCV's Canny (3 x 3 Sobel, L2 norm, single-threaded) on the
// same image, when found. The steps of the Deriche side are also timed alone, and
// OpenCV's two Sobel derivatives beside the two Deriche gradients. The full edge map
// of a 1024 x 1024 8-bit image with noise, from its bytes, is timed beside Canny too.

#include <cmath>
#include <cstdint>
#include <vector>

#include <benchmark/benchmark.h>

#include "imaging/derichegradient.h"
#include "imaging/gradientoperator.h"
#include "imaging/pixelmatrix.h"

#ifdef SERIVO_HAVE_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

namespace {

constexpr int kSide = 2048;

// Discs of several grey levels on a slow ramp, with a little deterministic texture.
unsigned char pixel(int i, int j)
{
    int v = (i + j) / 64;
    for (int d = 0; d < 12; ++d) {
        const int ci = 200 + (d * 577) % 1700, cj = 150 + (d * 911) % 1750, r = 60 + (d * 53) % 220;
        if ((i - ci) * (i - ci) + (j - cj) * (j - cj) <= r * r) v += 40 + 13 * d % 90;
    }
    v += (i * 7 + j * 13) % 5;
    return static_cast<unsigned char>(v > 255 ? 255 : v);
}

const PixelMatrix<float>& image()
{
    static const PixelMatrix<float> m = [] {
        PixelMatrix<float> p(kSide, kSide);
        for (int i = 0; i < kSide; ++i)
            for (int j = 0; j < kSide; ++j) p[i][j] = pixel(i, j);
        return p;
    }();
    return m;
}

// Thresholds on the Deriche scale: a unit step peaks at (1 - e^-1)^2, about 0.4.
constexpr float kLow = 4, kHigh = 10;

void DericheEdges(benchmark::State& state)
{
    DericheGradient<float> d(1);
    for (auto _ : state) {
        PixelMatrix<float> gx = image(), gy = image();
        d.hGradient(gx);
        d.vGradient(gy);
        GradientOperator<float>::fineNonmaxSuppression(gx, gy);
        GradientOperator<float>::hysteresisThresholding(gx, kLow, kHigh);
        benchmark::DoNotOptimize(gx);
    }
}

void DericheGradients(benchmark::State& state)
{
    DericheGradient<float> d(1);
    PixelMatrix<float> gx = image(), gy = image();
    for (auto _ : state) {
        state.PauseTiming();
        gx = image();
        gy = image();
        state.ResumeTiming();
        d.hGradient(gx);
        d.vGradient(gy);
        benchmark::DoNotOptimize(gx);
        benchmark::DoNotOptimize(gy);
    }
}

void FineSuppression(benchmark::State& state)
{
    DericheGradient<float> d(1);
    PixelMatrix<float> hx = image(), gy = image();
    d.hGradient(hx);
    d.vGradient(gy);
    PixelMatrix<float> gx = hx;
    for (auto _ : state) {
        state.PauseTiming();
        gx = hx;
        state.ResumeTiming();
        GradientOperator<float>::fineNonmaxSuppression(gx, gy);
        benchmark::DoNotOptimize(gx);
    }
}

void Hysteresis(benchmark::State& state)
{
    DericheGradient<float> d(1);
    PixelMatrix<float> thin = image(), gy = image();
    d.hGradient(thin);
    d.vGradient(gy);
    GradientOperator<float>::fineNonmaxSuppression(thin, gy);
    PixelMatrix<float> m = thin;
    for (auto _ : state) {
        state.PauseTiming();
        m = thin;
        state.ResumeTiming();
        GradientOperator<float>::hysteresisThresholding(m, kLow, kHigh);
        benchmark::DoNotOptimize(m);
    }
}

constexpr int kSmall = 1024;

// The discs and ramp at half the size, with a deterministic noise of +-12 grey levels.
unsigned char noisyPixel(int i, int j)
{
    std::uint32_t h = static_cast<std::uint32_t>(i) * 73856093u ^ static_cast<std::uint32_t>(j) * 19349663u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    const int v = pixel(2 * i, 2 * j) + static_cast<int>(h % 25) - 12;
    return static_cast<unsigned char>(v < 0 ? 0 : (v > 255 ? 255 : v));
}

const std::vector<unsigned char>& noisyBytes()
{
    static const std::vector<unsigned char> b = [] {
        std::vector<unsigned char> v(static_cast<std::size_t>(kSmall) * kSmall);
        for (int i = 0; i < kSmall; ++i)
            for (int j = 0; j < kSmall; ++j) v[static_cast<std::size_t>(i) * kSmall + j] = noisyPixel(i, j);
        return v;
    }();
    return b;
}

void DericheEdgesNoisy(benchmark::State& state)
{
    DericheGradient<float> d(1);
    const std::vector<unsigned char>& bytes = noisyBytes();
    for (auto _ : state) {
        PixelMatrix<float> gx(kSmall, kSmall);
        for (int i = 0; i < kSmall; ++i) {
            float* row = gx[i].data();
            const unsigned char* from = &bytes[static_cast<std::size_t>(i) * kSmall];
            for (int j = 0; j < kSmall; ++j) row[j] = from[j];
        }
        PixelMatrix<float> gy = gx;
        d.hGradient(gx);
        d.vGradient(gy);
        GradientOperator<float>::fineNonmaxSuppression(gx, gy);
        GradientOperator<float>::hysteresisThresholding(gx, kLow, kHigh);
        benchmark::DoNotOptimize(gx);
    }
}

BENCHMARK(DericheEdges)->Unit(benchmark::kMillisecond);
BENCHMARK(DericheEdgesNoisy)->Unit(benchmark::kMillisecond);
BENCHMARK(DericheGradients)->Unit(benchmark::kMillisecond);
BENCHMARK(FineSuppression)->Unit(benchmark::kMillisecond);
BENCHMARK(Hysteresis)->Unit(benchmark::kMillisecond);

#ifdef SERIVO_HAVE_OPENCV
const cv::Mat& byteMat()
{
    static const cv::Mat a = [] {
        cv::Mat b(kSide, kSide, CV_8U);
        for (int i = 0; i < kSide; ++i)
            for (int j = 0; j < kSide; ++j) b.at<unsigned char>(i, j) = pixel(i, j);
        return b;
    }();
    return a;
}

// The same thresholds on the Sobel scale, where a unit step peaks at 4.
void OpenCVCanny(benchmark::State& state)
{
    cv::setNumThreads(1);
    cv::Mat edges;
    for (auto _ : state) {
        cv::Canny(byteMat(), edges, 10 * kLow, 10 * kHigh, 3, true);
        benchmark::DoNotOptimize(edges.data);
    }
}

// The two 3 x 3 Sobel derivatives alone, as Canny takes them (8-bit in, 16-bit out)
// and on the float image into float, beside the two Deriche gradients: what the
// recursive filter costs over Sobel.
void OpenCVSobel(benchmark::State& state)
{
    cv::setNumThreads(1);
    cv::Mat dx, dy;
    for (auto _ : state) {
        cv::Sobel(byteMat(), dx, CV_16S, 1, 0, 3);
        cv::Sobel(byteMat(), dy, CV_16S, 0, 1, 3);
        benchmark::DoNotOptimize(dx.data);
        benchmark::DoNotOptimize(dy.data);
    }
}

void OpenCVSobelFloat(benchmark::State& state)
{
    cv::setNumThreads(1);
    static const cv::Mat f = [] {
        cv::Mat m;
        byteMat().convertTo(m, CV_32F);
        return m;
    }();
    cv::Mat dx, dy;
    for (auto _ : state) {
        cv::Sobel(f, dx, CV_32F, 1, 0, 3);
        cv::Sobel(f, dy, CV_32F, 0, 1, 3);
        benchmark::DoNotOptimize(dx.data);
        benchmark::DoNotOptimize(dy.data);
    }
}

void OpenCVCannyNoisy(benchmark::State& state)
{
    cv::setNumThreads(1);
    const cv::Mat bytes(kSmall, kSmall, CV_8U, const_cast<unsigned char*>(noisyBytes().data()));
    cv::Mat edges;
    for (auto _ : state) {
        cv::Canny(bytes, edges, 10 * kLow, 10 * kHigh, 3, true);
        benchmark::DoNotOptimize(edges.data);
    }
}

BENCHMARK(OpenCVCanny)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenCVCannyNoisy)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenCVSobel)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenCVSobelFloat)->Unit(benchmark::kMillisecond);
#endif

}  // namespace

BENCHMARK_MAIN();
