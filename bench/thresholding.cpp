// Binarisation at a threshold, in place, on a 2048 x 2048 image of float and double
// values 0 to 255, and on a 256 x 256 x 64 double volume; the 2-D jobs also through
// OpenCV's binary threshold (single-threaded) on the same input, when found. Each
// run works on a fresh copy of the input; the copy is not timed. The two sides copy
// differently (row by row with ordinary stores, one block that bypasses the cache),
// which leaves the caches in different states, so after the copy both read through
// a buffer larger than the caches, also untimed: every timed pass starts with the
// image in memory and no modified lines left to write back.

#include <cstddef>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "imaging/pixelmatrix.h"
#include "imaging/thresholding.h"
#include "imaging/voxelmatrix.h"

#ifdef SERIVO_HAVE_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

namespace {

constexpr int kSide = 2048;

template <class T>
const PixelMatrix<T>& image()
{
    static const PixelMatrix<T> m = [] {
        std::mt19937 g(5);
        PixelMatrix<T> p(kSide, kSide);
        for (int i = 0; i < kSide; ++i)
            for (int j = 0; j < kSide; ++j) p[i][j] = static_cast<T>(g() % 256);
        return p;
    }();
    return m;
}

const VoxelMatrix<double>& volume()
{
    static const VoxelMatrix<double> v = [] {
        std::mt19937 g(6);
        VoxelMatrix<double> m(256, 256, 64);
        for (int k = 0; k < 64; ++k)
            for (int i = 0; i < 256; ++i)
                for (int j = 0; j < 256; ++j) m(i, j, k) = static_cast<double>(g() % 256);
        return m;
    }();
    return v;
}

// Reads 64 MiB, more than the caches hold, one load per cache line.
void evictCaches()
{
    static const std::vector<unsigned char> scratch(std::size_t(64) << 20, 1);
    unsigned int sum = 0;
    for (std::size_t i = 0; i < scratch.size(); i += 64) sum += scratch[i];
    benchmark::DoNotOptimize(sum);
}

// Elements of 128 and above become 255, the others 0.
template <class T, class Input>
void runThreshold(benchmark::State& state, const Input& input)
{
    Thresholding<T> t;
    t.setThreshold(T(128));
    Input work = input;
    for (auto _ : state) {
        state.PauseTiming();
        work = input;
        evictCaches();
        state.ResumeTiming();
        t.apply(work);
        benchmark::DoNotOptimize(work);
    }
}

void Threshold2DFloat(benchmark::State& state) { runThreshold<float>(state, image<float>()); }
void Threshold2DDouble(benchmark::State& state) { runThreshold<double>(state, image<double>()); }
void Threshold3DDouble(benchmark::State& state) { runThreshold<double>(state, volume()); }

BENCHMARK(Threshold2DFloat)->Unit(benchmark::kMicrosecond);
BENCHMARK(Threshold2DDouble)->Unit(benchmark::kMicrosecond);
BENCHMARK(Threshold3DDouble)->Unit(benchmark::kMillisecond);

#ifdef SERIVO_HAVE_OPENCV
template <class T>
void runOpenCV(benchmark::State& state, int type)
{
    cv::setNumThreads(1);
    const PixelMatrix<T>& m = image<T>();
    cv::Mat input(kSide, kSide, type);
    for (int i = 0; i < kSide; ++i)
        for (int j = 0; j < kSide; ++j) input.at<T>(i, j) = m[i][j];
    cv::Mat work;
    for (auto _ : state) {
        state.PauseTiming();
        input.copyTo(work);
        evictCaches();
        state.ResumeTiming();
        // Above 127.5: the integer values from 128 up, as above.
        cv::threshold(work, work, 127.5, 255.0, cv::THRESH_BINARY);
        benchmark::DoNotOptimize(work.data);
    }
}

void OpenCVThreshold2DFloat(benchmark::State& state) { runOpenCV<float>(state, CV_32F); }
void OpenCVThreshold2DDouble(benchmark::State& state) { runOpenCV<double>(state, CV_64F); }

BENCHMARK(OpenCVThreshold2DFloat)->Unit(benchmark::kMicrosecond);
BENCHMARK(OpenCVThreshold2DDouble)->Unit(benchmark::kMicrosecond);
#endif

}  // namespace

BENCHMARK_MAIN();
