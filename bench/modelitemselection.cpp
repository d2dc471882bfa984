// Selection flags of 10^5 vertices: counting the set flags, inserting and removing
// one flag in the middle, through ModelItemSelection beside std::vector<bool> on the
// same flags. Inserts and removes are paired with a cheap opposite edit at the end
// so that the number of flags stays the same over the iterations.

#include <algorithm>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "stack/modelitemselection.h"

namespace {

constexpr int numFlags = 100000;

std::vector<bool> randomFlags()
{
    std::mt19937 rng(7);
    std::vector<bool> f(numFlags);
    for (int i = 0; i < numFlags; ++i) f[i] = (rng() & 3u) == 0;
    return f;
}

ModelItemSelection selectionOf(const std::vector<bool>& f)
{
    ModelItemSelection s;
    s.reset(static_cast<int>(f.size()));
    for (std::size_t i = 0; i < f.size(); ++i)
        if (f[i]) s.set(true, static_cast<int>(i), false);
    return s;
}

void selectionCount(benchmark::State& state)
{
    const ModelItemSelection s = selectionOf(randomFlags());
    for (auto _ : state) benchmark::DoNotOptimize(s.getSize());
    state.SetItemsProcessed(state.iterations() * numFlags);
}

void vectorBoolCount(benchmark::State& state)
{
    const std::vector<bool> f = randomFlags();
    for (auto _ : state) benchmark::DoNotOptimize(std::count(f.begin(), f.end(), true));
    state.SetItemsProcessed(state.iterations() * numFlags);
}

void selectionInsert(benchmark::State& state)
{
    ModelItemSelection s = selectionOf(randomFlags());
    for (auto _ : state) {
        s.insert(numFlags / 2 + 1, true);
        s.remove(numFlags);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * numFlags / 2);
}

void vectorBoolInsert(benchmark::State& state)
{
    std::vector<bool> f = randomFlags();
    for (auto _ : state) {
        f.insert(f.begin() + (numFlags / 2 + 1), true);
        f.pop_back();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * numFlags / 2);
}

void selectionRemove(benchmark::State& state)
{
    ModelItemSelection s = selectionOf(randomFlags());
    for (auto _ : state) {
        s.remove(numFlags / 2 + 1);
        s.insert(numFlags - 1, false);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * numFlags / 2);
}

void vectorBoolRemove(benchmark::State& state)
{
    std::vector<bool> f = randomFlags();
    for (auto _ : state) {
        f.erase(f.begin() + (numFlags / 2 + 1));
        f.push_back(false);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * numFlags / 2);
}

}  // namespace

BENCHMARK(selectionCount);
BENCHMARK(vectorBoolCount);
BENCHMARK(selectionInsert);
BENCHMARK(vectorBoolInsert);
BENCHMARK(selectionRemove);
BENCHMARK(vectorBoolRemove);

BENCHMARK_MAIN();
