// Cyclic matching of two closed float quad meshes (QuadMesh<float>::findMatch, the
// direct sum of height x width^2 dot products) against the circular
// cross-correlation of the same coordinates through FFTW: real-to-complex
// transforms of every curve's coordinate rows, the products summed over the rows,
// one inverse transform and its arg-max. The FFTW side runs once gathering the
// coordinates from the meshes, as findMatch does, and once on ready buffers.

#include <cmath>
#include <cstddef>
#include <random>

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include "geometry/quadmesh.h"

namespace {

constexpr int kSpace = 3;

// A wavy closed tube of height rings of width points, with some noise.
QuadMesh<float> tube(int height, int width, unsigned int seed, int shift)
{
    std::mt19937 g(seed);
    std::uniform_real_distribution<float> noise(-0.02f, 0.02f);
    QuadMesh<float> mesh(kSpace, height, width, 0, 0, false);
    for (int i = 0; i < height; ++i)
        for (int j = 0; j < width; ++j) {
            const double a = 2 * 3.14159265358979323846 * ((j + shift) % width) / width;
            const double r = 1 + 0.2 * std::sin(3 * a + 0.1 * i) + 0.1 * std::cos(a);
            Vector<float>& p = mesh[i].vertex(j);
            p[0] = static_cast<float>(r * std::cos(a)) + noise(g);
            p[1] = static_cast<float>(r * std::sin(a)) + noise(g);
            p[2] = static_cast<float>(0.1 * i) + noise(g);
        }
    return mesh;
}

struct Pair
{
    QuadMesh<float> a, b;
    Pair(int height, int width) : a(tube(height, width, 1, 0)), b(tube(height, width, 2, width / 3)) {}
};

void projectMatch(benchmark::State& state)
{
    const Pair meshes(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) benchmark::DoNotOptimize(meshes.a.findMatch(meshes.b));
    state.SetItemsProcessed(state.iterations() * state.range(0) * state.range(1) * state.range(1));
}

// FFTW plans and buffers for the rows of both meshes: rows 0 to h x 3 - 1 are this
// mesh's coordinate rows, the next h x 3 the other's.
class Correlation
{
public:
    Correlation(int height, int width)
        : height_(height), width_(width), bins_(width / 2 + 1), rows_(height * kSpace),
          in_(fftwf_alloc_real(static_cast<std::size_t>(2 * rows_) * width)),
          spectra_(fftwf_alloc_complex(static_cast<std::size_t>(2 * rows_) * bins_)),
          sum_(fftwf_alloc_complex(static_cast<std::size_t>(bins_))), corr_(fftwf_alloc_real(static_cast<std::size_t>(width)))
    {
        int n = width;
        forward_ = fftwf_plan_many_dft_r2c(1, &n, 2 * rows_, in_, nullptr, 1, width, spectra_, nullptr, 1, bins_, FFTW_MEASURE);
        backward_ = fftwf_plan_dft_c2r_1d(width, sum_, corr_, FFTW_MEASURE);
    }
    ~Correlation()
    {
        fftwf_destroy_plan(forward_);
        fftwf_destroy_plan(backward_);
        fftwf_free(in_);
        fftwf_free(spectra_);
        fftwf_free(sum_);
        fftwf_free(corr_);
    }
    Correlation(const Correlation&) = delete;
    Correlation& operator=(const Correlation&) = delete;

    void gather(const QuadMesh<float>& a, const QuadMesh<float>& b)
    {
        gatherOne(a, in_);
        gatherOne(b, in_ + static_cast<std::size_t>(rows_) * width_);
    }

    // The shift s maximising sum_j a(j + s) . b(j).
    int argMax()
    {
        fftwf_execute(forward_);
        for (int k = 0; k < bins_; ++k) sum_[k][0] = sum_[k][1] = 0;
        for (int r = 0; r < rows_; ++r) {
            const fftwf_complex* fa = spectra_ + static_cast<std::size_t>(r) * bins_;
            const fftwf_complex* fb = spectra_ + static_cast<std::size_t>(r + rows_) * bins_;
            for (int k = 0; k < bins_; ++k) {
                // fa times the conjugate of fb.
                sum_[k][0] += fa[k][0] * fb[k][0] + fa[k][1] * fb[k][1];
                sum_[k][1] += fa[k][1] * fb[k][0] - fa[k][0] * fb[k][1];
            }
        }
        fftwf_execute(backward_);
        int best = 0;
        for (int s = 1; s < width_; ++s)
            if (corr_[s] > corr_[best]) best = s;
        return best;
    }

private:
    void gatherOne(const QuadMesh<float>& mesh, float* out) const
    {
        for (int i = 0; i < height_; ++i) {
            const Curve<float>& curve = mesh[i];
            for (int j = 0; j < width_; ++j) {
                const Vector<float>& p = curve.vertex(j);
                for (int c = 0; c < kSpace; ++c) out[static_cast<std::size_t>(i * kSpace + c) * width_ + j] = p[c];
            }
        }
    }

    int height_, width_, bins_, rows_;
    float* in_;
    fftwf_complex* spectra_;
    fftwf_complex* sum_;
    float* corr_;
    fftwf_plan forward_, backward_;
};

void fftwCorrelation(benchmark::State& state, bool gatherEachTime)
{
    const Pair meshes(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    Correlation correlation(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    correlation.gather(meshes.a, meshes.b);
    if (correlation.argMax() != static_cast<int>(meshes.a.findMatch(meshes.b))) {
        state.SkipWithError("FFTW and findMatch disagree on the shift");
        return;
    }
    for (auto _ : state) {
        if (gatherEachTime) correlation.gather(meshes.a, meshes.b);
        benchmark::DoNotOptimize(correlation.argMax());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0) * state.range(1) * state.range(1));
}

void fftwFromMeshes(benchmark::State& state) { fftwCorrelation(state, true); }
void fftwOnBuffers(benchmark::State& state) { fftwCorrelation(state, false); }

} // namespace

BENCHMARK(projectMatch)->Args({100, 100})->Args({50, 200});
BENCHMARK(fftwFromMeshes)->Args({100, 100})->Args({50, 200});
BENCHMARK(fftwOnBuffers)->Args({100, 100})->Args({50, 200});

BENCHMARK_MAIN();
