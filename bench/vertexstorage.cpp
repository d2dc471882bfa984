// Filling a vertex server and a point list with 10^6 random 3-D vertices one at a time,
// and walking them, beside a plain std::vector<std::array<T, 3>> of the same points.

#include <malloc.h>

#include <array>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "geometry/constvertexiterator.h"
#include "geometry/vertexserver.h"
#include "geometry/vertices.h"

namespace {

constexpr int kPoints = 1000000;

template <class T>
const std::vector<std::array<T, 3>>& points()
{
    static const std::vector<std::array<T, 3>> p = [] {
        std::mt19937 engine(12345);
        std::uniform_real_distribution<double> u(-100.0, 100.0);
        std::vector<std::array<T, 3>> r(kPoints);
        for (auto& x : r) x = {static_cast<T>(u(engine)), static_cast<T>(u(engine)), static_cast<T>(u(engine))};
        return r;
    }();
    return p;
}

template <class T>
Vertices<T> filledList(int growth)
{
    Vertices<T> list(3, 0, 0, growth);
    Vector<T> v(3u);
    for (const auto& p : points<T>()) {
        v[0] = p[0];
        v[1] = p[1];
        v[2] = p[2];
        list.append(v);
    }
    return list;
}

template <class T>
void serverFill(benchmark::State& state)
{
    const int growth = static_cast<int>(state.range(0));
    const auto& input = points<T>();
    for (auto _ : state) {
        VertexServer<T> server(3, 0, 0, growth);
        for (int n = 0; n < kPoints; ++n) {
            server.setSize(n + 1);
            Vector<T>& v = server[n];
            const auto& p = input[static_cast<std::size_t>(n)];
            v[0] = p[0];
            v[1] = p[1];
            v[2] = p[2];
        }
        benchmark::DoNotOptimize(server[kPoints - 1].data());
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}

template <class T>
void listFill(benchmark::State& state)
{
    const int growth = static_cast<int>(state.range(0));
    for (auto _ : state) {
        Vertices<T> list = filledList<T>(growth);
        benchmark::DoNotOptimize(list.getServer());
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}

template <class T>
void arrayFill(benchmark::State& state)
{
    const auto& input = points<T>();
    for (auto _ : state) {
        std::vector<std::array<T, 3>> r;
        for (const auto& p : input) r.push_back({p[0], p[1], p[2]});
        benchmark::DoNotOptimize(r.data());
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}

template <class T>
void serverWalk(benchmark::State& state)
{
    const Vertices<T> list = filledList<T>(100);
    const VertexServer<T>& server = *list.getServer();
    for (auto _ : state) {
        T sum = 0;
        const int size = server.getSize();
        for (int n = 0; n < size; ++n) {
            const Vector<T>& v = server[n];
            sum += v[0] + v[1] + v[2];
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}

template <class T>
void listWalk(benchmark::State& state)
{
    const Vertices<T> list = filledList<T>(100);
    for (auto _ : state) {
        T sum = 0;
        for (ConstVertexIterator<T> it(list); it.current(); it++) {
            const Vector<T>& v = *it.current();
            sum += v[0] + v[1] + v[2];
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}

template <class T>
void arrayWalk(benchmark::State& state)
{
    const std::vector<std::array<T, 3>> r(points<T>());
    for (auto _ : state) {
        T sum = 0;
        for (const auto& p : r) sum += p[0] + p[1] + p[2];
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}

} // namespace

BENCHMARK_TEMPLATE(serverFill, double)->Arg(0)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(listFill, double)->Arg(0)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(arrayFill, double)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(serverWalk, double)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(listWalk, double)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(arrayWalk, double)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(serverFill, float)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(listFill, float)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(arrayFill, float)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(listWalk, float)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(arrayWalk, float)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // Millions of small allocations: let the heap grow in large steps and keep what it
    // freed, so that the timings measure the storage rather than heap system calls.
    mallopt(M_TOP_PAD, 256 << 20);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    // One throwaway fill per type: the first one pays for the fresh heap pages.
    { const Vertices<double> warm = filledList<double>(100); }
    { const Vertices<float> warm = filledList<float>(100); }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
