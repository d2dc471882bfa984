// KD-tree build, nearest and 8-nearest queries on 10^5 and 10^6 random 3-D points,
// beside nanoflann (leaf size 10, its default) on the same points when it is installed.

#include <malloc.h>

#include <array>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "geometry/kdtree.h"
#include "geometry/vertices.h"

#ifdef SERIVO_HAVE_NANOFLANN
#include <nanoflann.hpp>
#endif

namespace {

// Builds a 3-D search tree over a cached random cloud and times construction and nearest-vertex
// queries. cloud() keeps the coordinates in the layouts of both libraries, so the two trees index
// the same points and answer the same queries. The build benchmarks construct a tree in every
// timed iteration, while the query benchmarks build it once beforehand and time whole passes over
// the query list. main sets the allocator's thresholds before the first benchmark runs.
constexpr int kQueries = 10000;

// Holds the data twice: Vertices and Vector for the library's tree, plain arrays for nanoflann.
// The kdtree_get_ methods are the dataset interface that nanoflann calls by these exact names, so
// they can't be renamed.
struct Cloud
{
    std::vector<std::array<double, 3>> points;
    Vertices<double> list;
    std::vector<Vector<double>> queries;
    std::vector<std::array<double, 3>> queryPoints;

    std::size_t kdtree_get_point_count() const { return points.size(); }
    double kdtree_get_pt(std::size_t i, std::size_t d) const { return points[i][d]; }
    // Returning false makes nanoflann compute the bounding box from the points itself.
    template <class B>
    bool kdtree_get_bbox(B&) const { return false; }
};

// Each slot is filled by the first call that reaches it and then returned as it is, so a slot
// serves a single size: 100000 goes to small, 1000000 to large.
const Cloud& cloud(int n)
{
    static Cloud small, large;
    Cloud& c = n <= 100000 ? small : large;
    if (c.points.empty()) {
        // The fixed seed repeats the same cloud in every run. The queries continue the sequence
        // after the points, so they differ between the two sizes.
        std::mt19937 engine(4242);
        std::uniform_real_distribution<double> u(-100.0, 100.0);
        c.points.resize(static_cast<std::size_t>(n));
        c.list = Vertices<double>(3, n, 0, 0);
        for (int k = 0; k < n; ++k) {
            // The chained assignment stores one draw in both layouts; two calls of u would give
            // the trees different points.
            for (int i = 0; i < 3; ++i) c.list[k][i] = c.points[static_cast<std::size_t>(k)][static_cast<std::size_t>(i)] = u(engine);
        }
        for (int q = 0; q < kQueries; ++q) {
            Vector<double> p(3u);
            std::array<double, 3> a;
            for (int i = 0; i < 3; ++i) a[static_cast<std::size_t>(i)] = p[i] = u(engine);
            c.queries.push_back(p);
            c.queryPoints.push_back(a);
        }
    }
    return c;
}

void KDTreeBuild(benchmark::State& state)
{
    const Cloud& c = cloud(static_cast<int>(state.range(0)));
    // The cached cloud is const and shared, so the tree gets a copy, made before the timing
    // starts.
    Vertices<double> list(c.list);
    for (auto _ : state) {
        KDTree<double> tree;
        tree.setShape(list);
        tree.build();
        benchmark::DoNotOptimize(tree.getShape());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void KDTreeNearest(benchmark::State& state)
{
    const Cloud& c = cloud(static_cast<int>(state.range(0)));
    Vertices<double> list(c.list);
    KDTree<double> tree;
    tree.setShape(list);
    tree.build();
    for (auto _ : state)
        for (const Vector<double>& p : c.queries) benchmark::DoNotOptimize(tree.nearestVertex(p).data());
    // One iteration answers all 10000 queries, hence the factor for a rate per query.
    state.SetItemsProcessed(state.iterations() * kQueries);
}

void KDTreeNearest8(benchmark::State& state)
{
    const Cloud& c = cloud(static_cast<int>(state.range(0)));
    Vertices<double> list(c.list);
    KDTree<double> tree;
    tree.setShape(list);
    tree.build();
    Vertices<double> out;
    for (auto _ : state)
        for (const Vector<double>& p : c.queries) {
            // out is reused from query to query; index 7 is the last of the eight results.
            tree.nearestVertices(out, p, 8);
            benchmark::DoNotOptimize(out.getIndex(7));
        }
    state.SetItemsProcessed(state.iterations() * kQueries);
}

BENCHMARK(KDTreeBuild)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(KDTreeNearest)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(KDTreeNearest8)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

#ifdef SERIVO_HAVE_NANOFLANN

using NanoTree = nanoflann::KDTreeSingleIndexAdaptor<nanoflann::L2_Simple_Adaptor<double, Cloud>, Cloud, 3>;

void NanoflannBuild(benchmark::State& state)
{
    const Cloud& c = cloud(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // The constructor already builds the index, so no separate build call follows.
        NanoTree tree(3, c, nanoflann::KDTreeSingleIndexAdaptorParams(10));
        benchmark::DoNotOptimize(tree.root_node);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

template <int K>
void nanoflannQueries(benchmark::State& state)
{
    const Cloud& c = cloud(static_cast<int>(state.range(0)));
    NanoTree tree(3, c, nanoflann::KDTreeSingleIndexAdaptorParams(10));
    std::array<unsigned int, K> index;
    std::array<double, K> dist;
    for (auto _ : state)
        for (const auto& p : c.queryPoints) {
            // knnSearch writes through raw pointers, so both arrays must have room for K entries.
            tree.knnSearch(p.data(), K, index.data(), dist.data());
            benchmark::DoNotOptimize(index[K - 1]);
        }
    state.SetItemsProcessed(state.iterations() * kQueries);
}

void NanoflannNearest(benchmark::State& state) { nanoflannQueries<1>(state); }
void NanoflannNearest8(benchmark::State& state) { nanoflannQueries<8>(state); }

BENCHMARK(NanoflannBuild)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(NanoflannNearest)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(NanoflannNearest8)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

#endif

} // namespace

int main(int argc, char** argv)
{
    // Both trees allocate megabytes per build: keep freed memory in the heap, so that
    // the timings measure the builds rather than fresh pages of the system.
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    // The trim threshold is the free memory at the top of the heap above which it goes back to the
    // system; 1 << 30 is 1 GiB.
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
