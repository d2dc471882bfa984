// A 256 x 256 x 256 float volume saved and loaded as a voxel-matrix file against a
// plain fwrite/fread of the same bytes, and its sum projection against a nested
// loop over one contiguous array.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "imaging/voxelmatrix.h"

namespace {

// Times saving, loading and summing a volume, pairing the VoxelMatrix operations with stdio calls
// or a plain loop over equal values. One volume is built on first use and shared read-only, and
// the flat array is copied from it. The load and construct benchmarks write their input file
// before the timed loop and delete it afterwards; they reuse one file name, so they rely on
// running one after another.
constexpr int kSide = 256;

// A function-local static is built on the first call, which callers make before their timing loop.
// Voxels hold whole numbers from 0 to 250: (i, j, k) = (1, 2, 3) gives 7 + 6 + 3 = 16. A sum over
// 256 slices is at most 64000, which a float holds exactly.
const VoxelMatrix<float>& volume()
{
    static const VoxelMatrix<float> v = [] {
        VoxelMatrix<float> m(kSide, kSide, kSide);
        for (int k = 0; k < kSide; ++k)
            for (int i = 0; i < kSide; ++i)
                for (int j = 0; j < kSide; ++j) m(i, j, k) = static_cast<float>((i * 7 + j * 3 + k) % 251);
        return m;
    }();
    return v;
}

// Flattens the volume with j running fastest, then i, then k, so voxel (i, j, k) lands at k *
// 65536 + i * 256 + j; (1, 2, 3) is element 196866. sumPlainLoop depends on each k slice being one
// unbroken run.
const std::vector<float>& contiguous()
{
    static const std::vector<float> a = [] {
        const VoxelMatrix<float>& v = volume();
        std::vector<float> c(static_cast<size_t>(kSide) * kSide * kSide);
        size_t n = 0;
        for (int k = 0; k < kSide; ++k)
            for (int i = 0; i < kSide; ++i)
                for (int j = 0; j < kSide; ++j) c[n++] = v(i, j, k);
        return c;
    }();
    return a;
}

std::string fileName(const char* name)
{
    return (std::filesystem::temp_directory_path() / name).string();
}

// Voxel payload only, 67108864 bytes with a 4-byte float; the 48 header bytes are left out of the
// reported rates.
constexpr size_t kBytes = static_cast<size_t>(kSide) * kSide * kSide * sizeof(float);

void saveVoxelMatrix(benchmark::State& state)
{
    const VoxelMatrix<float>& v = volume();
    const std::string name = fileName("serivo-bench-save.vm");
    for (auto _ : state) v.save(name, true);
    std::remove(name.c_str());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes));
}

void saveFwrite(benchmark::State& state)
{
    const std::vector<float>& a = contiguous();
    const std::string name = fileName("serivo-bench-save.raw");
    // Opening and closing are timed too, and "wb" truncates the file on each pass. fclose hands
    // buffered data to the operating system but does not force it to the disk, so the time need
    // not include the physical write.
    for (auto _ : state) {
        std::FILE* f = std::fopen(name.c_str(), "wb");
        const char header[48] = {};
        std::fwrite(header, 1, sizeof header, f);
        std::fwrite(a.data(), sizeof(float), a.size(), f);
        std::fclose(f);
    }
    std::remove(name.c_str());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes));
}

// The same bytes through a temporary file renamed over the target, as a save that
// keeps the previous version until it is complete does.
void saveFwriteRenamed(benchmark::State& state)
{
    const std::vector<float>& a = contiguous();
    const std::string name = fileName("serivo-bench-save.raw");
    // The temporary name stays in the target's directory, so the rename does not cross file
    // systems.
    const std::string temp = name + ".tmp";
    for (auto _ : state) {
        std::FILE* f = std::fopen(temp.c_str(), "wb");
        const char header[48] = {};
        std::fwrite(header, 1, sizeof header, f);
        std::fwrite(a.data(), sizeof(float), a.size(), f);
        std::fclose(f);
        std::rename(temp.c_str(), name.c_str());
    }
    std::remove(name.c_str());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes));
}

// Into a volume of the file's sizes, read in place, against fread into a buffer
// that exists already.
void loadVoxelMatrix(benchmark::State& state)
{
    const std::string name = fileName("serivo-bench-load.vm");
    volume().save(name, true);
    VoxelMatrix<float> v(kSide, kSide, kSide);
    for (auto _ : state) {
        v.load(name);
        benchmark::DoNotOptimize(&v(0, 0, 0));
    }
    std::remove(name.c_str());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes));
}

// Reads 48 header bytes, then as many floats as the vector already holds, so the caller must size
// it beforehand. Passing the results to DoNotOptimize keeps the reads from being discarded as
// unused.
void freadInto(const std::string& name, std::vector<float>& a)
{
    std::FILE* f = std::fopen(name.c_str(), "rb");
    char header[48];
    benchmark::DoNotOptimize(std::fread(header, 1, sizeof header, f));
    benchmark::DoNotOptimize(std::fread(a.data(), sizeof(float), a.size(), f));
    std::fclose(f);
    benchmark::DoNotOptimize(a.data());
}

void loadFread(benchmark::State& state)
{
    const std::string name = fileName("serivo-bench-load.vm");
    // The input comes from VoxelMatrix::save, as in loadVoxelMatrix, so both loads read the same
    // file contents.
    volume().save(name, true);
    std::vector<float> a(static_cast<size_t>(kSide) * kSide * kSide);
    for (auto _ : state) freadInto(name, a);
    std::remove(name.c_str());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes));
}

// A new volume from the file, against fread into a new buffer.
void constructVoxelMatrix(benchmark::State& state)
{
    const std::string name = fileName("serivo-bench-load.vm");
    volume().save(name, true);
    for (auto _ : state) {
        // Constructed and destroyed within the iteration, so releasing the volume is part of the
        // time.
        VoxelMatrix<float> v(name);
        benchmark::DoNotOptimize(&v(0, 0, 0));
    }
    std::remove(name.c_str());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes));
}

void constructFread(benchmark::State& state)
{
    const std::string name = fileName("serivo-bench-load.vm");
    volume().save(name, true);
    for (auto _ : state) {
        // The vector zero-fills its elements before fread overwrites them, and that fill is timed
        // along with allocation and release.
        std::vector<float> a(static_cast<size_t>(kSide) * kSide * kSide);
        freadInto(name, a);
    }
    std::remove(name.c_str());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes));
}

void sumProjection(benchmark::State& state)
{
    const VoxelMatrix<float>& v = volume();
    for (auto _ : state) {
        PixelMatrix<float> s = v.sum();
        benchmark::DoNotOptimize(&s[0][0]);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes));
}

void sumPlainLoop(benchmark::State& state)
{
    const std::vector<float>& a = contiguous();
    const size_t plane = static_cast<size_t>(kSide) * kSide;
    for (auto _ : state) {
        // Starts as a copy of slice 0, which is why the loop below begins at k = 1 and makes 255
        // additions per pixel. Slice 2, for example, starts at element 131072.
        std::vector<float> s(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(plane));
        for (int k = 1; k < kSide; ++k) {
            const float* slice = a.data() + k * plane;
            for (size_t n = 0; n < plane; ++n) s[n] += slice[n];
        }
        benchmark::DoNotOptimize(s.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBytes));
}

}  // namespace

BENCHMARK(saveVoxelMatrix)->Unit(benchmark::kMillisecond);
BENCHMARK(saveFwrite)->Unit(benchmark::kMillisecond);
BENCHMARK(saveFwriteRenamed)->Unit(benchmark::kMillisecond);
BENCHMARK(loadVoxelMatrix)->Unit(benchmark::kMillisecond);
BENCHMARK(loadFread)->Unit(benchmark::kMillisecond);
BENCHMARK(constructVoxelMatrix)->Unit(benchmark::kMillisecond);
BENCHMARK(constructFread)->Unit(benchmark::kMillisecond);
BENCHMARK(sumProjection)->Unit(benchmark::kMillisecond);
BENCHMARK(sumPlainLoop)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
