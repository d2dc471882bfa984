// The depths of every slice of a 10^4-slice stack beside a prefix sum over a float
// array; the item hit test and insertion search on a 10^5-vertex closed contour
// beside a plain loop over an int array doing the same segment tests. The point is
// near no segment, so every search runs over the whole contour.

#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "stack/model.h"
#include "stack/modelitem.h"
#include "stack/modelproperties.h"
#include "stack/stack.h"
#include "stack/stackslice.h"

namespace {

// Times library calls against hand-written loops in three pairs: slice depths, near-vertex search
// and insertion search. makeStack() feeds the depth call, while circle() gives both contour
// searches and their loops the same vertices, through ContourItem on the library side. Inputs are
// built before the timing loop, so only the call or the loop is measured, and DoNotOptimize keeps
// the unused results from being dropped. Both sides of a pair report the same item count, which
// makes their rates comparable.
constexpr int numSlices = 10000;
constexpr int numVertices = 100000;

std::unique_ptr<Stack> makeStack()
{
    auto stack = std::make_unique<Stack>();
    stack->setDefaultSliceSpacing(1.5f);
    // The fixed seed gives the same offsets in every run.
    std::mt19937 rng(3);
    for (int i = 0; i < numSlices; ++i) {
        auto* s = new StackSlice;
        s->setStack(stack.get());
        // Slices 500, 1500, ... 9500 are pinned at their own index. This case comes first, so
        // 1500, also a multiple of 3, draws no random offset. Other multiples of 3 get 0 to 1.5 in
        // steps of 0.25.
        if (i % 1000 == 500) s->setAbsolutePosition(static_cast<float>(i));
        else if (i % 3 == 0) s->setRelativePosition(static_cast<float>(rng() % 7) * 0.25f);
        stack->addSlice(s);
    }
    return stack;
}

void depthsStack(benchmark::State& state)
{
    const auto stack = makeStack();
    for (auto _ : state) benchmark::DoNotOptimize(stack->getAbsolutePositions());
    state.SetItemsProcessed(state.iterations() * numSlices);
}

void depthsPrefixSum(benchmark::State& state)
{
    std::vector<float> offsets(numSlices, 1.5f);
    for (auto _ : state) {
        // Allocated inside the timed loop, so the cost of a fresh result array counts; its zero
        // fill also supplies z[0].
        std::vector<float> z(numSlices);
        for (int i = 1; i < numSlices; ++i) z[i] = z[i - 1] + offsets[i];
        benchmark::DoNotOptimize(z);
    }
    state.SetItemsProcessed(state.iterations() * numSlices);
}

// A circle of radius 20000 around (30000, 30000); the probe is its centre.
std::vector<int> circle()
{
    std::vector<int> xy(2 * numVertices);
    for (int i = 0; i < numVertices; ++i) {
        const double a = 2 * M_PI * i / numVertices;
        xy[2 * i] = 30000 + static_cast<int>(std::lround(20000 * std::cos(a)));
        xy[2 * i + 1] = 30000 + static_cast<int>(std::lround(20000 * std::sin(a)));
    }
    return xy;
}

struct ContourItem {
    Model model;
    // Holds a pointer to model, so it is declared after it and destroyed first.
    ModelItem item;
    ContourItem()
    {
        const std::vector<int> xy = circle();
        Vertices<int> vs(2, 0, numVertices, 20);
        Vector<int> p(2);
        for (int i = 0; i < numVertices; ++i) {
            p[0] = xy[2 * i];
            p[1] = xy[2 * i + 1];
            vs.append(p);
        }
        item.setModel(&model);
        item.setVertices(vs);
    }
};

Vector<int> probe()
{
    Vector<int> p(2);
    p[0] = 30000;
    p[1] = 30000;
    return p;
}

// Tests the distance to the segment a-b in squared form, without a root. For a = (0,0), b =
// (10,0), point (4,3): d = 40, L = 100, c = 30, and 30 * 30 / 100 = 9 passes a tol2 of 25.
bool near(const int* a, const int* b, int px, int py, std::int64_t tol2, bool withEnds)
{
    const std::int64_t ux = b[0] - a[0], uy = b[1] - a[1], wx = px - a[0], wy = py - a[1];
    const std::int64_t d = ux * wx + uy * wy, L = ux * ux + uy * uy;
    // The foot of the perpendicular must lie strictly between the ends. Coinciding ends give L = 0
    // and fail here, so the division below never sees zero.
    if (0 < d && d < L) {
        const float c = static_cast<float>(ux * wy - uy * wx);
        if (static_cast<float>(tol2) >= c * (c / static_cast<float>(L))) return true;
    }
    if (!withEnds) return false;
    const std::int64_t vx = px - b[0], vy = py - b[1];
    return wx * wx + wy * wy <= tol2 || vx * vx + vy * vy <= tol2;
}

void findNearVertexItem(benchmark::State& state)
{
    ContourItem c;
    const Vector<int> p = probe();
    for (auto _ : state) benchmark::DoNotOptimize(c.item.findNearVertex(p, 5));
    state.SetItemsProcessed(state.iterations() * numVertices);
}

void findNearVertexLoop(benchmark::State& state)
{
    const std::vector<int> xy = circle();
    for (auto _ : state) {
        int found = -1;
        for (int i = 0; i < numVertices && found < 0; ++i) {
            // Vertex 0 pairs with the last one, which closes the contour.
            const int prev = i == 0 ? numVertices - 1 : i - 1;
            // 25 is the square of the tolerance 5 given to the item's search.
            if (near(&xy[2 * prev], &xy[2 * i], 30000, 30000, 25, true)) found = i;
        }
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * numVertices);
}

void findInsertionItem(benchmark::State& state)
{
    ContourItem c;
    const Vector<int> p = probe();
    for (auto _ : state) benchmark::DoNotOptimize(c.item.findInsertion(p, 5));
    state.SetItemsProcessed(state.iterations() * numVertices);
}

void findInsertionLoop(benchmark::State& state)
{
    const std::vector<int> xy = circle();
    for (auto _ : state) {
        int found = -1;
        for (int i = 0; i < numVertices && found < 0; ++i) {
            const int next = i + 1 == numVertices ? 0 : i + 1;
            // Ends are left out here, so only a perpendicular foot inside a segment counts. The
            // result is the position after vertex i; the closing segment would give numVertices.
            if (near(&xy[2 * i], &xy[2 * next], 30000, 30000, 25, false)) found = i + 1;
        }
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * numVertices);
}

} // namespace

BENCHMARK(depthsStack);
BENCHMARK(depthsPrefixSum);
BENCHMARK(findNearVertexItem);
BENCHMARK(findNearVertexLoop);
BENCHMARK(findInsertionItem);
BENCHMARK(findInsertionLoop);

BENCHMARK_MAIN();
