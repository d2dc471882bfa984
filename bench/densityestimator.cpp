// Density estimators: the k-th nearest neighbour map (k = 10) of 8 shapes of 10^4
// vertices on 48^3 cells beside nanoflann answering the same queries (on one thread,
// and on as many threads as the estimator uses), and Gaussian kernel maps of 10^3 and
// 10^5 vertices over 128^3 cells (bandwidth 2 cells) beside FFTW convolving the
// count histogram with the same kernel (zero-padded, the kernel transformed in every
// run; plans by estimate, which does not depend on the machine's load). nanoflann
// runs when installed.

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <iostream>
#include <random>
#include <sstream>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include "analysis/gaussiankernelestimator.h"
#include "analysis/poissondensityestimator.h"
#include "geometry/boundingbox.h"
#include "geometry/grid.h"
#include "geometry/vertices.h"
#include "imaging/voxelmatrix.h"

#ifdef SERIVO_HAVE_NANOFLANN
#include <nanoflann.hpp>
#endif

namespace {

constexpr int kShapes = 8;
constexpr int kShapeVertices = 10000;
constexpr int kRank = 10;
constexpr int kPoissonCells = 48;
constexpr int kKernelCells = 128;

// The same coordinates held twice: list feeds the estimators, points feeds nanoflann and the FFTW
// histogram. The kdtree_ methods are the interface nanoflann asks of a data set.
struct Cloud
{
    std::vector<std::array<float, 3>> points;
    Vertices<float> list;

    std::size_t kdtree_get_point_count() const { return points.size(); }
    float kdtree_get_pt(std::size_t i, std::size_t d) const { return points[i][d]; }
    template <class B>
    bool kdtree_get_bbox(B&) const
    {
        // False makes nanoflann work out the bounding box from the points itself.
        return false;
    }
};

Cloud makeCloud(int n, unsigned int seed)
{
    std::mt19937 engine(seed);
    std::uniform_real_distribution<float> u(0.0f, 1.0f);
    Cloud c;
    c.points.resize(static_cast<std::size_t>(n));
    c.list = Vertices<float>(3, n, 0, 0);
    for (int k = 0; k < n; ++k)
        for (int a = 0; a < 3; ++a) {
            // Drawn once and written to both forms, so that they cannot differ.
            const float x = u(engine);
            c.points[static_cast<std::size_t>(k)][static_cast<std::size_t>(a)] = x;
            c.list[k][a] = x;
        }
    return c;
}

std::vector<Cloud>& shapes()
{
    static std::vector<Cloud> clouds = [] {
        std::vector<Cloud> c;
        for (int s = 0; s < kShapes; ++s) c.push_back(makeCloud(kShapeVertices, 100u + static_cast<unsigned int>(s)));
        return c;
    }();
    return clouds;
}

BoundingBox<float> unitBox()
{
    Vector<float> lo(3), hi(3);
    lo.fill(0.0f);
    hi.fill(1.0f);
    return BoundingBox<float>(lo, hi);
}

#ifdef SERIVO_HAVE_NANOFLANN
// The cell centres of the unit box cut into n cells per axis, as the estimators take them.
Vector<float> centres(int n)
{
    Grid<float> grid;
    grid.setBoundingBox(unitBox());
    Vector<int> size(3);
    size.fill(n);
    grid.setSize(size);
    // The centres along axis 0 serve for all three axes, since box and cell counts are the same on
    // each.
    return grid.centers(0);
}

unsigned int threadCount()
{
    // hardware_concurrency may return 0 when the count is unknown, and at least one thread is
    // needed.
    return std::max(1u, std::thread::hardware_concurrency());
}
#endif

void PoissonMap(benchmark::State& state)
{
    PoissonDensityEstimator<float> e;
    e.setNeighbourRank(kRank);
    for (Cloud& c : shapes()) e.addShape(c.list);
    VoxelMatrix<float> map(kPoissonCells, kPoissonCells, kPoissonCells);
    std::ostringstream sink;
    // Anything written to std::cout during the runs goes to sink and stays out of the benchmark's
    // report. It is emptied after each run so that it does not grow.
    std::streambuf* saved = std::cout.rdbuf(sink.rdbuf());
    for (auto _ : state) {
        e.compute(map, unitBox());
        benchmark::DoNotOptimize(map(0, 0, 0));
        sink.str("");
    }
    // Must come before sink is destroyed, or std::cout would keep a pointer to a dead buffer.
    std::cout.rdbuf(saved);
    // One item is one cell and shape pair: 48^3 * 8 = 884736 per run, counted as in the nanoflann
    // runs so that the rates compare.
    state.SetItemsProcessed(state.iterations() * kPoissonCells * kPoissonCells * kPoissonCells * kShapes);
}
BENCHMARK(PoissonMap)->Unit(benchmark::kMillisecond)->UseRealTime();

#ifdef SERIVO_HAVE_NANOFLANN
using NanoTree = nanoflann::KDTreeSingleIndexAdaptor<nanoflann::L2_Simple_Adaptor<float, Cloud>, Cloud, 3>;

// The same estimate from nanoflann's k nearest searches, slices z0, z0 + step, ...
void nanoflannSlices(const std::vector<NanoTree*>& trees, const Vector<float>& c, std::vector<float>& out, int z0, int step)
{
    const int n = kPoissonCells;
    // The estimate is (10 * 8 - 1) over the summed volumes of the balls that reach each shape's
    // tenth neighbour. The factor 3 / (4 pi) of the ball volume is moved up here, giving about
    // 18.86.
    const float numerator = static_cast<float>(static_cast<double>(kRank * kShapes - 1) * 0.75 / 3.141592653589793);
    std::array<unsigned int, kRank> index;
    std::array<float, kRank> dist;
    // Slices are dealt out in turn: with step 4, z0 = 1 takes 1, 5, 9 and so on. No two threads
    // write the same element, so no lock is needed.
    for (int z = z0; z < n; z += step)
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) {
                const float x[3] = {c[i], c[j], c[z]};
                float sum = 0.0f;
                for (NanoTree* tree : trees) {
                    tree->knnSearch(x, kRank, index.data(), dist.data());
                    // nanoflann returns squared distances in ascending order, so the last is the
                    // tenth neighbour's, and the power 1.5 gives the cubed radius: 0.04 becomes
                    // 0.008, the cube of 0.2.
                    sum += std::pow(dist[kRank - 1], 1.5f);
                }
                // z varies slowest, then i, then j: z = 1, i = 2, j = 3 lands at (48 + 2) * 48 + 3
                // = 2403.
                out[(static_cast<std::size_t>(z) * n + i) * n + j] = numerator / sum;
            }
}

void poissonNanoflann(benchmark::State& state, unsigned int threads)
{
    std::vector<std::unique_ptr<NanoTree>> owned;
    std::vector<NanoTree*> trees;
    for (Cloud& c : shapes()) {
        // The tree refers to the cloud without copying it, which holds because shapes() keeps the
        // clouds until the program ends. Trees are built before the loop, so only the searches are
        // timed.
        owned.push_back(std::make_unique<NanoTree>(3, c, nanoflann::KDTreeSingleIndexAdaptorParams(10)));
        owned.back()->buildIndex();
        trees.push_back(owned.back().get());
    }
    const Vector<float> c = centres(kPoissonCells);
    std::vector<float> out(static_cast<std::size_t>(kPoissonCells) * kPoissonCells * kPoissonCells);
    for (auto _ : state) {
        std::vector<std::thread> pool;
        // The calling thread takes share 0 itself, so threads = 1 starts none. t is captured by
        // value because the loop changes it while the threads run.
        for (unsigned int t = 1; t < threads; ++t)
            pool.emplace_back([&, t] { nanoflannSlices(trees, c, out, static_cast<int>(t), static_cast<int>(threads)); });
        nanoflannSlices(trees, c, out, 0, static_cast<int>(threads));
        // Every thread must be joined before pool is destroyed, since destroying a joinable
        // std::thread ends the program.
        for (std::thread& t : pool) t.join();
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kPoissonCells * kPoissonCells * kPoissonCells * kShapes);
}

void PoissonNanoflannOneThread(benchmark::State& state)
{
    poissonNanoflann(state, 1);
}
BENCHMARK(PoissonNanoflannOneThread)->Unit(benchmark::kMillisecond)->UseRealTime();

void PoissonNanoflannThreads(benchmark::State& state)
{
    poissonNanoflann(state, threadCount());
}
// Wall-clock time, because by default the CPU time of the main thread alone is reported, which
// would leave out the helpers.
BENCHMARK(PoissonNanoflannThreads)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif

const Cloud& kernelCloud(int n)
{
    static Cloud small = makeCloud(1000, 7);
    static Cloud large = makeCloud(100000, 8);
    return n == 1000 ? small : large;
}

constexpr float kBandwidth = 2.0f / kKernelCells;

void KernelMap(benchmark::State& state)
{
    const Cloud& cloud = kernelCloud(static_cast<int>(state.range(0)));
    GaussianKernelEstimator<float> e;
    Vertices<float> list = cloud.list;
    e.addShape(list);
    Vector<float> h(3);
    h.fill(kBandwidth);
    e.setBandwidth(h);
    VoxelMatrix<float> map(kKernelCells, kKernelCells, kKernelCells);
    for (auto _ : state) {
        e.compute(map, unitBox());
        benchmark::DoNotOptimize(map(0, 0, 0));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(KernelMap)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The smallest size of factors 2, 3 and 5 not below n.
int smoothSize(int n)
{
    // Tries n, n + 1 and so on, dividing out 2, 3 and 5 until 1 is left: 146 to 149 each keep
    // another prime, so 146 gives 150. n must be at least 1, as 0 would divide for ever.
    for (int m = n;; ++m) {
        int r = m;
        for (int f : {2, 3, 5})
            while (r % f == 0) r /= f;
        if (r == 1) return m;
    }
}

void KernelFFTW(benchmark::State& state)
{
    const Cloud& cloud = kernelCloud(static_cast<int>(state.range(0)));
    const int n = kKernelCells;
    const float r = 1.0f / n;
    // The kernel reaches 4 bandwidths, 8 cells, and a ninth as the window does.
    const int reach = 9;
    // The product of transforms is a circular convolution. With p = 150, what spreads past either
    // end of the 128 cells lands in the 22 padding cells and does not wrap onto the map.
    const int p = smoothSize(n + 2 * reach);
    const std::size_t real = static_cast<std::size_t>(p) * p * p;
    // A real transform stores only p / 2 + 1 = 76 values on the last axis, the others being their
    // conjugates.
    const std::size_t half = static_cast<std::size_t>(p) * p * (p / 2 + 1);
    float* counts = fftwf_alloc_real(real);
    float* kernel = fftwf_alloc_real(real);
    fftwf_complex* countsHat = fftwf_alloc_complex(half);
    fftwf_complex* kernelHat = fftwf_alloc_complex(half);
    fftwf_plan forwardCounts = fftwf_plan_dft_r2c_3d(p, p, p, counts, countsHat, FFTW_ESTIMATE);
    fftwf_plan forwardKernel = fftwf_plan_dft_r2c_3d(p, p, p, kernel, kernelHat, FFTW_ESTIMATE);
    fftwf_plan backward = fftwf_plan_dft_c2r_3d(p, p, p, countsHat, counts, FFTW_ESTIMATE);
    // The density factor 1 / (N h^3), combined with 1 / p^3 because FFTW leaves a forward and
    // backward pair unnormalised.
    const float scale = 1.0f / (kBandwidth * kBandwidth * kBandwidth * static_cast<float>(cloud.points.size())) /
                        static_cast<float>(real);
    for (auto _ : state) {
        // The backward transform writes its result over counts, so the histogram has to be cleared
        // and filled again in every run.
        std::fill(counts, counts + real, 0.0f);
        std::fill(kernel, kernel + real, 0.0f);
        for (const auto& v : cloud.points) {
            int c[3];
            // The clamp keeps a coordinate of exactly 1, which would fall in cell 128, in the last
            // cell, 127.
            for (int a = 0; a < 3; ++a) c[a] = std::clamp(static_cast<int>(std::floor(v[static_cast<std::size_t>(a)] * n)), 0, n - 1);
            counts[(static_cast<std::size_t>(c[0]) * p + c[1]) * p + c[2]] += 1.0f;
        }
        for (int i = -reach; i <= reach; ++i)
            for (int j = -reach; j <= reach; ++j)
                for (int k = -reach; k <= reach; ++k) {
                    // Offsets in bandwidths: one cell is half a bandwidth, so 7 cells along an
                    // axis give s = 12.25, which is kept, and 8 give 16, which is skipped.
                    const float ux = i * r / kBandwidth, uy = j * r / kBandwidth, uz = k * r / kBandwidth;
                    const float s = ux * ux + uy * uy + uz * uz;
                    if (s >= 16.0f) continue;
                    // The kernel is centred on element 0 and negative offsets wrap to the far end
                    // (-1 becomes 149), so the convolved map comes out unshifted.
                    const std::size_t at =
                        (static_cast<std::size_t>((i + p) % p) * p + static_cast<std::size_t>((j + p) % p)) * p +
                        static_cast<std::size_t>((k + p) % p);
                    kernel[at] = static_cast<float>(std::exp(-0.5 * s)) / 15.74961f;
                }
        fftwf_execute(forwardCounts);
        fftwf_execute(forwardKernel);
        for (std::size_t q = 0; q < half; ++q) {
            const std::complex<float> a(countsHat[q][0], countsHat[q][1]);
            const std::complex<float> b(kernelHat[q][0], kernelHat[q][1]);
            const std::complex<float> m = a * b * scale;
            countsHat[q][0] = m.real();
            countsHat[q][1] = m.imag();
        }
        fftwf_execute(backward);
        benchmark::DoNotOptimize(counts[0]);
    }
    fftwf_destroy_plan(forwardCounts);
    fftwf_destroy_plan(forwardKernel);
    fftwf_destroy_plan(backward);
    fftwf_free(counts);
    fftwf_free(kernel);
    fftwf_free(countsHat);
    fftwf_free(kernelHat);
    // Items are vertices here, not cells, as in KernelMap.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(KernelFFTW)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
