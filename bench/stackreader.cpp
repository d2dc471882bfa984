// Reading back a stack file of 10^3 slices and 10^3 items of 10^3 vertices each (or
// one item of 10^6 vertices, or 10^5 items of 10),
// in the writer's form (seven vertices a line), beside a plain loop that reads the
// same file line by line and converts the same x,y pairs with std::from_chars.
// The slices are empty mosaics, so that no image header is read: both sides parse.

#include <malloc.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "stack/stack.h"
#include "stack/stackreader.h"

namespace {

// Both sides free megabytes per run. Left to itself the heap gives freed memory back
// to the system or maps it afresh depending on what the process did before, so that a
// side's time would move by a factor of 3 to 5 with the page faults of its first
// touches: freed memory stays in the heap, and both are timed on the parsing.
const bool keepFreedMemory = mallopt(M_MMAP_THRESHOLD, 1 << 30) == 1 && mallopt(M_TRIM_THRESHOLD, 1 << 30) == 1;

constexpr int numSlices = 1000;
constexpr int numItems = 1000;
constexpr int numVertices = 1000;

// The benchmark's file of items items of vertices vertices each, written once, removed
// at exit.
struct StackFile {
    std::string dir;
    std::string path;
    int items;
    int vertices;

    StackFile(int itemCount, int vertexCount) : items(itemCount), vertices(vertexCount)
    {
        char pattern[] = "/tmp/serivo-bench-XXXXXX";
        dir = ::mkdtemp(pattern) ? pattern : "/tmp";
        path = dir + "/bench.sdf";
        std::FILE* f = std::fopen(path.c_str(), "w");
        if (!f) return;
        std::fprintf(f, "FileFormatVersion 1.03;\nSTACK \"bench\";\nLengthUnitScale -6;\nPIXASPECT 1;\nPIXWIDTH 1;\n");
        for (int s = 0; s < numSlices; ++s) {
            std::fprintf(f, "\nSLICE \"s%04d\" 0 0;\nSliceSize1 0;\nSliceSize2 0;\nRELPOSITION 2;\n", s);
        }
        std::fprintf(f, "\nMODEL \"m\";\nPRIMITIVE Polyline;\nCOLOR 255 0 0;\n");
        unsigned int seed = 7;
        for (int i = 0; i < items; ++i) {
            std::fprintf(f, "\nMODELITEM \"m\" \"s%04d\";\nMODELITEMDATA\n", i % numSlices);
            for (int v = 0; v < vertices; ++v) {
                seed = seed * 1103515245u + 12345u;
                std::fprintf(f, " %d,%d", static_cast<int>(seed >> 20), static_cast<int>((seed >> 8) & 4095));
                if ((v + 1) % 7 == 0 && v + 1 < vertices) std::fputc('\n', f);
            }
            std::fprintf(f, ";\n");
        }
        std::fclose(f);
    }
    ~StackFile()
    {
        std::remove(path.c_str());
        ::rmdir(dir.c_str());
    }
};

// 10^3 items of 10^3 vertices, one item of 10^6, or 10^5 items of 10.
const StackFile& stackFile(int items)
{
    static const StackFile many(numItems, numVertices);
    static const StackFile one(1, numItems * numVertices);
    static const StackFile small(100000, 10);
    return items == 1 ? one : (items == 100000 ? small : many);
}

void readStackFile(benchmark::State& state)
{
    const std::string& path = stackFile(static_cast<int>(state.range(0))).path;
    for (auto _ : state) {
        Stack stack;
        StackReader reader;
        if (!reader.read(stack, path) || !reader.getLog().empty()) state.SkipWithError("stack file not read");
        benchmark::DoNotOptimize(stack.getNumModels());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long long>(numItems) * numVertices);
}

// The same file, line by line: every " x,y" pair of the vertex lines into a vector.
void readPairsFromChars(benchmark::State& state)
{
    const std::string& path = stackFile(static_cast<int>(state.range(0))).path;
    for (auto _ : state) {
        std::ifstream in(path);
        std::string line;
        std::vector<int> coordinates;
        while (std::getline(in, line)) {
            if (line.empty() || line[0] != ' ') continue;
            const char* p = line.data();
            const char* end = p + line.size();
            while (p < end) {
                while (p < end && *p == ' ') ++p;
                int x = 0;
                int y = 0;
                auto r = std::from_chars(p, end, x);
                if (r.ptr < end && *r.ptr == ',') r = std::from_chars(r.ptr + 1, end, y);
                coordinates.push_back(x);
                coordinates.push_back(y);
                p = r.ptr;
                while (p < end && *p != ' ') ++p;
            }
        }
        if (coordinates.size() != 2u * numItems * numVertices) state.SkipWithError("pairs not read");
        benchmark::DoNotOptimize(coordinates.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long long>(numItems) * numVertices);
}

}  // namespace

// Each side runs untimed first for a while, so that both are timed on memory the heap
// already holds rather than on the first touches of fresh pages.
constexpr double warmUp = 1.0;

BENCHMARK(readStackFile)->Arg(numItems)->Arg(1)->Arg(100000)->MinWarmUpTime(warmUp)->Unit(benchmark::kMillisecond);
BENCHMARK(readPairsFromChars)->Arg(numItems)->Arg(1)->Arg(100000)->MinWarmUpTime(warmUp)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
