// Filling a vertex server and a point list with 10^6 random 3-D vertices one at a time,
// walking them (with the iterator and by position) and copying them (a client's detach), beside a plain
// std::vector<std::array<T, 3>> of the same points. The allocations made per vertex
// are counted by the replaced allocation functions below.

#include <malloc.h>

#include <array>
#include <cstdlib>
#include <new>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "geometry/constvertexiterator.h"
#include "geometry/vertexserver.h"
#include "geometry/vertices.h"

namespace {

// Compares the time and the number of allocations it takes to fill, walk and copy three ways of
// storing the same random vertices. The global allocation functions are replaced to raise one
// shared counter, and an AllocationCounter reads it before and after a timed loop. The points are
// built once per coordinate type, and main's warm-up fills request them first, so making them is
// not counted. Walks use lists filled before their loops.
constexpr int kPoints = 1000000;

// Constant-initialized, so it is ready even for allocations made while the benchmarks register
// themselves before main. It is a plain integer, so the counted loops must stay on one thread.
long long allocations = 0;

// Reports the allocations per vertex of the timed loop.
class AllocationCounter
{
public:
    // Create it after the set-up and just before the loop: what was allocated earlier is then left
    // out of the difference.
    explicit AllocationCounter(benchmark::State& state) : state_(state), start_(allocations) {}
    // Runs when the benchmark function returns, after the loop, when state_.iterations() is final.
    ~AllocationCounter()
    {
        // Worked out before the counters map is touched, since inserting the entry may itself
        // allocate.
        const double perVertex = static_cast<double>(allocations - start_) /
                                 (static_cast<double>(state_.iterations()) * kPoints);
        state_.counters["allocs_per_vertex"] = perVertex;
    }

private:
    benchmark::State& state_;
    long long start_;
};

void* allocate(std::size_t size)
{
    ++allocations;
    // malloc(0) may return null, which would be taken for a failure below, while operator new must
    // return a valid pointer for size 0; so at least one byte is requested.
    void* p = std::malloc(size > 0 ? size : 1);
    if (!p) throw std::bad_alloc();
    return p;
}

template <class T>
const std::vector<std::array<T, 3>>& points()
{
    // One list per T from the same seed: the float points are the double ones rounded. The braces
    // evaluate the three draws from left to right, which fixes the order of the coordinates.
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
    // One vector is refilled for each point, so append has to take over its coordinates, not its
    // address.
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
    const AllocationCounter counter(state);
    for (auto _ : state) {
        VertexServer<T> server(3, 0, 0, growth);
        for (int n = 0; n < kPoints; ++n) {
            // The size grows by one vertex at a time, and the reference is fetched only
            // afterwards, because vertex n is not within the size before.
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
    const AllocationCounter counter(state);
    for (auto _ : state) {
        // The list is destroyed at the end of each pass, so the time includes giving its memory
        // back.
        Vertices<T> list = filledList<T>(growth);
        benchmark::DoNotOptimize(list.getServer());
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}

template <class T>
void arrayFill(benchmark::State& state)
{
    const auto& input = points<T>();
    const AllocationCounter counter(state);
    for (auto _ : state) {
        // No reserve, so regrowth is part of the measurement. With doubling capacity, 10^6 points
        // take 21 allocations (1, 2, 4 up to 1048576), or 0.000021 per vertex.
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
    // The server belongs to the list, which must stay alive during the walk.
    const VertexServer<T>& server = *list.getServer();
    for (auto _ : state) {
        T sum = 0;
        const int size = server.getSize();
        for (int n = 0; n < size; ++n) {
            const T* v = server.coordinates(n);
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
        // current() is null past the last vertex, which ends the loop.
        for (ConstVertexIterator<T> it(list); it.current(); it++) {
            const Vector<T>& v = *it.current();
            sum += v[0] + v[1] + v[2];
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}

// The same walk by position, as a caller indexing the list does.
template <class T>
void listIndexWalk(benchmark::State& state)
{
    const Vertices<T> list = filledList<T>(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        T sum = 0;
        const int n = list.getNumVertices();
        for (int k = 0; k < n; ++k) {
            const Vector<T>& v = list[k];
            sum += v[0] + v[1] + v[2];
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}

// A client's detach from a shared list: a deep copy of its server.
template <class T>
void listDetach(benchmark::State& state)
{
    const Vertices<T> list = filledList<T>(100);
    const AllocationCounter counter(state);
    for (auto _ : state) {
        Vertices<T> copy(list);
        copy.detach();
        benchmark::DoNotOptimize(copy.getServer());
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}

template <class T>
void arrayCopy(benchmark::State& state)
{
    // This source copy is made ahead of the counter; each pass then adds a single allocation for
    // the whole array.
    const std::vector<std::array<T, 3>> r(points<T>());
    const AllocationCounter counter(state);
    for (auto _ : state) {
        std::vector<std::array<T, 3>> copy(r);
        benchmark::DoNotOptimize(copy.data());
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

// Replacements must be global, and they serve the whole program, the benchmark library included.
// Over-aligned allocations use other overloads and are not counted.
void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
// Memory comes from malloc, so the matching delete forms must all end in free. The sized forms
// below ignore the size.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

// Arg sets state.range(0), the growth handed to the server or list; each value gives a separate
// result line.
BENCHMARK_TEMPLATE(serverFill, double)->Arg(0)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(listFill, double)->Arg(0)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(arrayFill, double)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(serverWalk, double)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(listWalk, double)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(listIndexWalk, double)->Arg(0)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(arrayWalk, double)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(listDetach, double)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(arrayCopy, double)->Unit(benchmark::kMillisecond);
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
    // Up to 1 GiB of free memory at the top of the heap is kept; 1 << 30 is the largest power of
    // two that the int parameter holds.
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    // One throwaway fill per type: the first one pays for the fresh heap pages.
    { const Vertices<double> warm = filledList<double>(100); }
    { const Vertices<float> warm = filledList<float>(100); }
    // Initialize removes the options it knows from argv, so whatever is left for the next check is
    // unknown and ends the run with 1.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
