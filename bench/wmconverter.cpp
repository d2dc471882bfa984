// World-model conversion of a 10^6-vertex point list: WMConverter::toWorld and
// toModel into a new list beside a plain loop over an int array with the same
// arithmetic into a new int array, on the same coordinates. The new storage of the
// list alone is measured too, to show what the conversions spend on it.

#include <cmath>
#include <memory>
#include <random>

#include <benchmark/benchmark.h>

#include "geometry/vertices.h"
#include "linalg/vorlavector.h"
#include "stack/wmconverter.h"

namespace {

constexpr int numVertices = 1000000;
constexpr int worldWidth = 800, worldHeight = 600;
constexpr int modelWidth = 2048, modelHeight = 1536;

WMConverter converter()
{
    WMConverter c;
    c.setWorld(0, 0, worldWidth, worldHeight);
    c.setModel(0, 0, modelWidth, modelHeight);
    return c;
}

// Interleaved x, y coordinates within width x height.
std::unique_ptr<int[]> randomPoints(int width, int height)
{
    std::mt19937 rng(11);
    std::unique_ptr<int[]> p(new int[2 * numVertices]);
    for (int i = 0; i < numVertices; ++i) {
        p[2 * i] = static_cast<int>(rng() % static_cast<unsigned>(width));
        p[2 * i + 1] = static_cast<int>(rng() % static_cast<unsigned>(height));
    }
    return p;
}

Vertices<int> listOf(const int* p)
{
    Vertices<int> list(2, numVertices, numVertices, 0);
    for (int i = 0; i < numVertices; ++i) {
        list[i][0] = p[2 * i];
        list[i][1] = p[2 * i + 1];
    }
    return list;
}

void toWorld(benchmark::State& state)
{
    const Vertices<int> list = listOf(randomPoints(modelWidth, modelHeight).get());
    const WMConverter c = converter();
    for (auto _ : state) {
        Vertices<int> r = c.toWorld(list);
        benchmark::DoNotOptimize(r[numVertices - 1][0]);
    }
    state.SetItemsProcessed(state.iterations() * numVertices);
}

void plainToWorld(benchmark::State& state)
{
    const std::unique_ptr<int[]> p = randomPoints(modelWidth, modelHeight);
    const WMConverter c = converter();
    int fx = static_cast<int>(c.getModelX()), fy = static_cast<int>(c.getModelY());
    int tx = static_cast<int>(c.getWorldX()), ty = static_cast<int>(c.getWorldY());
    benchmark::DoNotOptimize(fx);
    benchmark::DoNotOptimize(fy);
    benchmark::DoNotOptimize(tx);
    benchmark::DoNotOptimize(ty);
    const int sx = worldWidth - 1, sy = worldHeight - 1;
    const float dx = static_cast<float>(modelWidth - 1), dy = static_cast<float>(modelHeight - 1);
    for (auto _ : state) {
        std::unique_ptr<int[]> r(new int[2 * numVertices]);
        for (int i = 0; i < numVertices; ++i) {
            const float qx = static_cast<float>((p[2 * i] - fx) * sx) / dx;
            const float qy = static_cast<float>((p[2 * i + 1] - fy) * sy) / dy;
            r[2 * i] = tx + static_cast<int>(std::floor(static_cast<double>(qx) + 0.5));
            r[2 * i + 1] = ty + static_cast<int>(std::floor(static_cast<double>(qy) + 0.5));
        }
        benchmark::DoNotOptimize(r[2 * numVertices - 2]);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * numVertices);
}

void toModel(benchmark::State& state)
{
    const Vertices<int> list = listOf(randomPoints(worldWidth, worldHeight).get());
    const WMConverter c = converter();
    for (auto _ : state) {
        Vertices<int> r = c.toModel(list);
        benchmark::DoNotOptimize(r[numVertices - 1][0]);
    }
    state.SetItemsProcessed(state.iterations() * numVertices);
}

void plainToModel(benchmark::State& state)
{
    const std::unique_ptr<int[]> p = randomPoints(worldWidth, worldHeight);
    const WMConverter c = converter();
    int fx = static_cast<int>(c.getWorldX()), fy = static_cast<int>(c.getWorldY());
    int tx = static_cast<int>(c.getModelX()), ty = static_cast<int>(c.getModelY());
    benchmark::DoNotOptimize(fx);
    benchmark::DoNotOptimize(fy);
    benchmark::DoNotOptimize(tx);
    benchmark::DoNotOptimize(ty);
    const int sx = modelWidth - 1, sy = modelHeight - 1;
    const double dx = worldWidth - 1, dy = worldHeight - 1;
    for (auto _ : state) {
        std::unique_ptr<int[]> r(new int[2 * numVertices]);
        for (int i = 0; i < numVertices; ++i) {
            r[2 * i] = tx + static_cast<int>(std::floor(static_cast<double>((p[2 * i] - fx) * sx) / dx + 0.5));
            r[2 * i + 1] =
                ty + static_cast<int>(std::floor(static_cast<double>((p[2 * i + 1] - fy) * sy) / dy + 0.5));
        }
        benchmark::DoNotOptimize(r[2 * numVertices - 2]);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * numVertices);
}

// The allocation of the result alone, with a source list alive as in the conversions.
void newListStorage(benchmark::State& state)
{
    const Vertices<int> list = listOf(randomPoints(worldWidth, worldHeight).get());
    benchmark::DoNotOptimize(list[0][0]);
    for (auto _ : state) {
        Vertices<int> r(2, numVertices, numVertices, 0);
        benchmark::DoNotOptimize(r[numVertices - 1][0]);
    }
    state.SetItemsProcessed(state.iterations() * numVertices);
}

}  // namespace

// Each side runs untimed first for a while, so that both are timed on memory the heap
// already holds rather than on the first touches of fresh pages.
constexpr double warmUp = 1.0;

BENCHMARK(toWorld)->MinWarmUpTime(warmUp)->Unit(benchmark::kMillisecond);
BENCHMARK(plainToWorld)->MinWarmUpTime(warmUp)->Unit(benchmark::kMillisecond);
BENCHMARK(toModel)->MinWarmUpTime(warmUp)->Unit(benchmark::kMillisecond);
BENCHMARK(plainToModel)->MinWarmUpTime(warmUp)->Unit(benchmark::kMillisecond);
BENCHMARK(newListStorage)->MinWarmUpTime(warmUp)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
