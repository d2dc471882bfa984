// Forward transforms through FourierTransform (plan made per call, signal copied in
// and out of split parts) against FFTW executing one measured plan on its own
// interleaved buffer.

#include <cmath>

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include "linalg/vorlamatrix.h"
#include "linalg/vorlavector.h"
#include "numerics/fouriertransform.h"

namespace {

// The loop length comes from re, so im must be at least as long. The FFTW functions repeat these
// two formulas for their buffers; a change here has to be made there too.
template <class T>
void fill(Vector<T>& re, Vector<T>& im)
{
    for (int j = 0; j < re.getSize(); ++j) {
        re[j] = static_cast<T>(std::sin(0.1 * j));
        im[j] = static_cast<T>(std::cos(0.37 * j));
    }
}

template <class T>
void transform1D(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const FourierTransform<T> ft;
    Vector<T> re(n), im(n);
    fill(re, im);
    // Neither direction normalises, so a forward and backward pair grows the signal by n: with n =
    // 1000, by a thousand in each iteration.
    const T scale = T(1) / static_cast<T>(n);
    for (auto _ : state) {
        ft.computeForward(re, im);
        ft.computeBackward(re, im);
        // The pair multiplies every value by n: scaling back keeps them finite.
        re *= scale;
        im *= scale;
        benchmark::DoNotOptimize(re.data());
        benchmark::DoNotOptimize(im.data());
    }
    // Two transforms of n points an iteration: 2000 items when n = 1000.
    state.SetItemsProcessed(2 * state.iterations() * n);
}

void fftwDouble1D(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    fftw_complex* b = fftw_alloc_complex(n);
    // Planning with FFTW_MEASURE overwrites the buffer, so both plans must exist before the signal
    // is written below. Passing b twice makes the transforms in place.
    fftw_plan forward = fftw_plan_dft_1d(n, b, b, FFTW_FORWARD, FFTW_MEASURE);
    fftw_plan backward = fftw_plan_dft_1d(n, b, b, FFTW_BACKWARD, FFTW_MEASURE);
    const double scale = 1.0 / n;
    for (int j = 0; j < n; ++j) {
        b[j][0] = std::sin(0.1 * j);
        b[j][1] = std::cos(0.37 * j);
    }
    for (auto _ : state) {
        fftw_execute(forward);
        fftw_execute(backward);
        // FFTW leaves its results unscaled as well, and this loop does the work of the two
        // scalings in transform1D, inside the timing on both sides.
        for (int j = 0; j < n; ++j) {
            b[j][0] *= scale;
            b[j][1] *= scale;
        }
        benchmark::DoNotOptimize(b);
    }
    state.SetItemsProcessed(2 * state.iterations() * n);
    // Plans and the buffer belong to this function; FFTW's own free is needed for memory from its
    // aligned allocator.
    fftw_destroy_plan(forward);
    fftw_destroy_plan(backward);
    fftw_free(b);
}

// Single precision has its own FFTW library, with the prefix fftwf_ on types and calls; the two
// must not be mixed.
void fftwFloat1D(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    fftwf_complex* b = fftwf_alloc_complex(n);
    fftwf_plan forward = fftwf_plan_dft_1d(n, b, b, FFTW_FORWARD, FFTW_MEASURE);
    fftwf_plan backward = fftwf_plan_dft_1d(n, b, b, FFTW_BACKWARD, FFTW_MEASURE);
    const float scale = 1.0f / static_cast<float>(n);
    for (int j = 0; j < n; ++j) {
        b[j][0] = std::sin(0.1f * j);
        b[j][1] = std::cos(0.37f * j);
    }
    for (auto _ : state) {
        fftwf_execute(forward);
        fftwf_execute(backward);
        for (int j = 0; j < n; ++j) {
            b[j][0] *= scale;
            b[j][1] *= scale;
        }
        benchmark::DoNotOptimize(b);
    }
    state.SetItemsProcessed(2 * state.iterations() * n);
    fftwf_destroy_plan(forward);
    fftwf_destroy_plan(backward);
    fftwf_free(b);
}

void transform2DDouble(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const FourierTransform<double> ft;
    Matrix<double> re(n, n), im(n, n);
    // Every row receives the same 1-D signal.
    for (int r = 0; r < n; ++r) fill(re[r], im[r]);
    // The pair now grows values by n * n, 65,536 for n = 256. The product is formed in double, so
    // it cannot overflow an int.
    const double scale = 1.0 / (double(n) * n);
    for (auto _ : state) {
        ft.computeForward(re, im);
        ft.computeBackward(re, im);
        re *= scale;
        im *= scale;
        benchmark::DoNotOptimize(re[0].data());
    }
    state.SetItemsProcessed(2 * state.iterations() * n * n);
}

void fftwDouble2D(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    fftw_complex* b = fftw_alloc_complex(static_cast<std::size_t>(n) * n);
    fftw_plan forward = fftw_plan_dft_2d(n, n, b, b, FFTW_FORWARD, FFTW_MEASURE);
    fftw_plan backward = fftw_plan_dft_2d(n, n, b, b, FFTW_BACKWARD, FFTW_MEASURE);
    const double scale = 1.0 / (double(n) * n);
    // The buffer is row-major and j % n is the column, which repeats the rows made by fill: for n
    // = 256, j = 300 is row 1, column 44.
    for (int j = 0; j < n * n; ++j) {
        b[j][0] = std::sin(0.1 * (j % n));
        b[j][1] = std::cos(0.37 * (j % n));
    }
    for (auto _ : state) {
        fftw_execute(forward);
        fftw_execute(backward);
        for (int j = 0; j < n * n; ++j) {
            b[j][0] *= scale;
            b[j][1] *= scale;
        }
        benchmark::DoNotOptimize(b);
    }
    state.SetItemsProcessed(2 * state.iterations() * n * n);
    fftw_destroy_plan(forward);
    fftw_destroy_plan(backward);
    fftw_free(b);
}

} // namespace

// 1000 = 2^3 * 5^3 adds a length that is not a power of two. Keep the arguments equal to those of
// the FFTW line below, so that the results pair up.
BENCHMARK(transform1D<double>)->Arg(64)->Arg(1024)->Arg(16384)->Arg(1000);
BENCHMARK(fftwDouble1D)->Arg(64)->Arg(1024)->Arg(16384)->Arg(1000);
BENCHMARK(transform1D<float>)->Arg(64)->Arg(1024)->Arg(16384)->Arg(1000);
BENCHMARK(fftwFloat1D)->Arg(64)->Arg(1024)->Arg(16384)->Arg(1000);
// Timed at one length and without an FFTW counterpart here.
BENCHMARK(transform1D<long double>)->Arg(1024);
BENCHMARK(transform2DDouble)->Arg(64)->Arg(256);
BENCHMARK(fftwDouble2D)->Arg(64)->Arg(256);

BENCHMARK_MAIN();
