// Contour tools beside their peers on the same input: resampling of a 10^4-vertex
// curve (closed and open) against Boost.Geometry line_interpolate, Douglas-Peucker of
// a noisy 10^4-vertex circle against Boost.Geometry simplify, Fourier filtering of
// 4096 vertices against a bare FFTW forward and backward transform of that length
// (planned per call, and with kept ESTIMATE plans),
// and one snake step on a 512 x 512 image with 1000 vertices (no peer).

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include "geometry/curve.h"
#include "geometry/douglaspeuckercurvedecimation.h"
#include "geometry/fourierdescriptors.h"
#include "imaging/pixelmatrix.h"
#include "imaging/snake.h"
#include "imaging/snakeconfig.h"

#ifdef SERIVO_HAVE_BOOST
#include <boost/geometry.hpp>
#include <boost/geometry/geometries/linestring.hpp>
#include <boost/geometry/geometries/multi_point.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#endif

namespace {

// A circle of radius 1000 with radial noise of up to 'noise'.
template <class T>
Curve<T> noisyCircle(int n, double noise, bool open)
{
    std::mt19937 engine(7);
    std::uniform_real_distribution<double> jitter(-noise, noise);
    Curve<T> c(2, n, 0, 0, open);
    for (int k = 0; k < n; ++k) {
        const double a = 2 * std::numbers::pi * k / n;
        const double r = 1000 + jitter(engine);
        c.vertex(k)[0] = static_cast<T>(r * std::cos(a));
        c.vertex(k)[1] = static_cast<T>(r * std::sin(a));
    }
    return c;
}

void resampleSerivo(benchmark::State& state, bool open)
{
    const Curve<double> source = noisyCircle<double>(10000, 2, open);
    Curve<double> target(2, 10000, 0, 0, open);
    for (auto _ : state) {
        source.resample(target);
        benchmark::DoNotOptimize(target.vertex(5000)[0]);
    }
}
BENCHMARK_CAPTURE(resampleSerivo, closed, false);
BENCHMARK_CAPTURE(resampleSerivo, open, true);

#ifdef SERIVO_HAVE_BOOST
using BPoint = boost::geometry::model::d2::point_xy<double>;
using BLine = boost::geometry::model::linestring<BPoint>;

BLine toBoost(const Curve<double>& c, bool closing)
{
    BLine line;
    for (int k = 0; k < c.getNumVertices(); ++k) line.emplace_back(c.vertex(k)[0], c.vertex(k)[1]);
    if (closing) line.push_back(line.front());
    return line;
}

void resampleBoost(benchmark::State& state, bool open)
{
    const BLine line = toBoost(noisyCircle<double>(10000, 2, open), !open);
    const double length = boost::geometry::length(line);
    // The same count of points: n steps of a closed path, n - 1 of an open one.
    const double step = open ? length / 9999 : length / 10000;
    boost::geometry::model::multi_point<BPoint> out;
    for (auto _ : state) {
        out.clear();
        boost::geometry::line_interpolate(line, step, out);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK_CAPTURE(resampleBoost, closed, false);
BENCHMARK_CAPTURE(resampleBoost, open, true);
#endif

void douglasPeuckerSerivo(benchmark::State& state)
{
    const Curve<double> source = noisyCircle<double>(10000, 2, true);
    DouglasPeuckerCurveDecimation<double> tool;
    tool.setTolerance(3);
    for (auto _ : state) {
        Curve<double> c(source);
        tool.apply(c);
        benchmark::DoNotOptimize(c.getNumVertices());
    }
}
BENCHMARK(douglasPeuckerSerivo);

#ifdef SERIVO_HAVE_BOOST
void douglasPeuckerBoost(benchmark::State& state)
{
    const BLine line = toBoost(noisyCircle<double>(10000, 2, true), false);
    for (auto _ : state) {
        BLine out;
        boost::geometry::simplify(line, out, 3.0);
        benchmark::DoNotOptimize(out.size());
    }
}
BENCHMARK(douglasPeuckerBoost);
#endif

// The filter works in place: every iteration starts from a fresh copy of the
// coordinates, as the peer with kept plans does too.
void resetCurve(Curve<float>& c, const Curve<float>& source)
{
    for (int k = 0; k < source.getNumVertices(); ++k) {
        c.vertex(k)[0] = source.vertex(k)[0];
        c.vertex(k)[1] = source.vertex(k)[1];
    }
}

void fourierSerivo(benchmark::State& state)
{
    const Curve<float> source = noisyCircle<float>(4096, 2, false);
    Curve<float> c(2, 4096, 0, 0, false);
    for (auto _ : state) {
        resetCurve(c, source);
        benchmark::DoNotOptimize(FourierDescriptors<float>::filter(c, 0.9f));
    }
}
BENCHMARK(fourierSerivo);

// The limit: one planned forward and one backward complex transform of 4096 values.
void fourierFFTW(benchmark::State& state)
{
    const int n = 4096;
    fftwf_complex* data = fftwf_alloc_complex(n);
    const Curve<float> source = noisyCircle<float>(n, 2, false);
    for (auto _ : state) {
        for (int k = 0; k < n; ++k) {
            data[k][0] = source.vertex(k)[0];
            data[k][1] = source.vertex(k)[1];
        }
        fftwf_plan f = fftwf_plan_dft_1d(n, data, data, FFTW_FORWARD, FFTW_ESTIMATE);
        fftwf_execute(f);
        fftwf_destroy_plan(f);
        fftwf_plan b = fftwf_plan_dft_1d(n, data, data, FFTW_BACKWARD, FFTW_ESTIMATE);
        fftwf_execute(b);
        fftwf_destroy_plan(b);
        benchmark::DoNotOptimize(data[5][0]);
    }
    fftwf_free(data);
}
BENCHMARK(fourierFFTW);

// The goal: the same two transforms with their ESTIMATE plans made once and kept, on
// the same fresh copy of the curve, its coordinates copied in and the results out.
void fourierFFTWKept(benchmark::State& state)
{
    const int n = 4096;
    fftwf_complex* data = fftwf_alloc_complex(n);
    fftwf_plan f = fftwf_plan_dft_1d(n, data, data, FFTW_FORWARD, FFTW_ESTIMATE);
    fftwf_plan b = fftwf_plan_dft_1d(n, data, data, FFTW_BACKWARD, FFTW_ESTIMATE);
    const Curve<float> source = noisyCircle<float>(n, 2, false);
    Curve<float> c(2, n, 0, 0, false);
    for (auto _ : state) {
        resetCurve(c, source);
        for (int k = 0; k < n; ++k) {
            data[k][0] = c.vertex(k)[0];
            data[k][1] = c.vertex(k)[1];
        }
        fftwf_execute(f);
        fftwf_execute(b);
        for (int k = 0; k < n; ++k) {
            c.vertex(k)[0] = data[k][0];
            c.vertex(k)[1] = data[k][1];
        }
        benchmark::DoNotOptimize(c.vertex(5)[0]);
    }
    fftwf_destroy_plan(f);
    fftwf_destroy_plan(b);
    fftwf_free(data);
}
BENCHMARK(fourierFFTWKept);

void snakeStep(benchmark::State& state)
{
    PixelMatrix<float> image(512, 512);
    for (int i = 0; i < 512; ++i)
        for (int j = 0; j < 512; ++j) image[i][j] = std::hypot(i - 256.0, j - 256.0) < 120 ? 200.0f : 0.0f;
    Snake<float, float> snake;
    snake.setPixelMatrix(image);
    SnakeConfig config;
    snake.setConfig(config, true);
    // A circle of perimeter about 1000 pixels.
    Curve<float> start(2, 1000, 0, 0, false);
    for (int k = 0; k < 1000; ++k) {
        const double a = 2 * std::numbers::pi * k / 1000;
        start.vertex(k)[0] = static_cast<float>(256 + 159.5 * std::cos(a));
        start.vertex(k)[1] = static_cast<float>(256 + 159.5 * std::sin(a));
    }
    snake.setCurve(start);
    snake.init();
    for (auto _ : state) {
        state.PauseTiming();
        snake.setCurve(start);
        snake.resampleCurve();
        state.ResumeTiming();
        snake.runStep();
        benchmark::DoNotOptimize(snake.getDataDistance());
    }
}
BENCHMARK(snakeStep);

}  // namespace

BENCHMARK_MAIN();
