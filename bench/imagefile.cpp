// Reading 8-bit and 16-bit 2048 x 2048 TIFF files against a plain read() of the
// same file's bytes into memory (the limit); 16-bit files compressed with deflate,
// zstd and LZMA against libtiff's scanline loop into one buffer of the image's
// size (each compressed file is decoded once). The 16-bit to 8-bit grey
// conversion against a plain loop of the same arithmetic. The headers of the 300
// slices of a stack (names of one 2048 x 2048 16-bit file), as the file image
// source reads them, against a loop of TIFFOpen and TIFFGetField.

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <tiffio.h>

#include "imaging/image.h"
#include "imaging/imageheader.h"
#include "imaging/imagesourcefile.h"
#include "imaging/imagereader.h"
#include "imaging/imagewriter.h"

namespace {

// The input files are made on first use by fileFor(), compressedFile() and stackFiles(), in one
// temporary directory for the process, and later calls reuse them. Benchmarks ask for their file
// names before the timed loop, so writing the files is not measured. The read benchmarks report
// throughput in bytes of decoded pixels, not bytes of the file, which lets compressed and plain
// files be compared. main() deletes the directory after the last benchmark.
constexpr int kSide = 2048;

Image pattern(int depth)
{
    Image image(kSide, kSide, depth);
    for (int r = 0; r < kSide; ++r)
        for (int c = 0; c < kSide; ++c) {
            // Row 10, column 5 gives 310 + 35 = 345. The 8-bit image keeps the low byte, 345 - 256
            // = 89; the 16-bit image stores 345 * 13 = 4485. The remainder by 60000 keeps larger
            // products within 16 bits.
            const unsigned int v = static_cast<unsigned int>(r * 31 + c * 7);
            if (depth == 16) {
                const std::uint16_t s = static_cast<std::uint16_t>((v * 13) % 60000);
                // Rows are byte pointers, so a sample is copied as two bytes at offset 2 * c, in
                // the byte order of the machine.
                std::memcpy(image.getPixels()[r] + 2 * c, &s, 2);
            } else {
                image.getPixels()[r][c] = static_cast<unsigned char>(v);
            }
        }
    return image;
}

// The first call writes both files whichever depth is asked for. A depth other than 8 gets the
// 16-bit file. The directory is initialized first because both names are built from it.
const std::string& fileFor(int depth)
{
    static const std::string dir = [] {
        // The process id keeps benchmarks running at the same time out of each other's directory.
        const std::filesystem::path p = std::filesystem::temp_directory_path() / ("serivo-bench-" + std::to_string(getpid()));
        std::filesystem::create_directories(p);
        return p.string();
    }();
    static const std::string eight = [] {
        const std::string name = dir + "/eight.tif";
        ImageWriter().write(pattern(8), name, true);
        return name;
    }();
    static const std::string sixteen = [] {
        const std::string name = dir + "/sixteen.tif";
        ImageWriter().write(pattern(16), name, true);
        return name;
    }();
    return depth == 8 ? eight : sixteen;
}

void readTiff(benchmark::State& state, int depth)
{
    const std::string& name = fileFor(depth);
    Image image;
    ImageReader reader;
    for (auto _ : state) {
        reader.read(image, name);
        benchmark::DoNotOptimize(image.getData());
    }
    // The first factor is 64 bits wide, so the product does not overflow an int. An iteration
    // counts 4194304 bytes at depth 8 and 8388608 at depth 16.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kSide * kSide * depth / 8);
}

void plainRead(benchmark::State& state, int depth)
{
    const std::string& name = fileFor(depth);
    const auto size = static_cast<std::size_t>(std::filesystem::file_size(name));
    // Sized for the whole file, headers included, and allocated once, so the loop times opening,
    // reading and closing.
    std::vector<unsigned char> buffer(size);
    for (auto _ : state) {
        const int fd = ::open(name.c_str(), O_RDONLY);
        std::size_t done = 0;
        // read() may return fewer bytes than asked for, so the loop goes on from where the last
        // call stopped and ends early at end of file or on an error.
        while (done < size) {
            const ssize_t n = ::read(fd, buffer.data() + done, size - done);
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        ::close(fd);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kSide * kSide * depth / 8);
}

// The 16-bit pattern compressed with the scheme, in strips of 64 rows; empty when
// the TIFF library lacks the codec.
std::string compressedFile(int compression)
{
    if (!TIFFIsCODECConfigured(static_cast<uint16_t>(compression))) return std::string();
    // The scheme's number is part of the name, so each scheme has a file of its own beside the
    // uncompressed one.
    const std::string name = std::filesystem::path(fileFor(16)).parent_path().string() + "/sixteen-" +
                             std::to_string(compression) + ".tif";
    // The first benchmark to need a scheme writes the file; its peer, and repeated calls of the
    // same benchmark, find it here.
    if (std::filesystem::exists(name)) return name;
    const Image image = pattern(16);
    TIFF* tif = TIFFOpen(name.c_str(), "w");
    if (!tif) return std::string();
    // The tags describe the layout of the data and so have to be set before the first scanline is
    // written. With 64 rows to a strip the image takes 32 strips.
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, kSide);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, kSide);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 16);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, compression);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 64);
    bool ok = true;
    std::vector<unsigned char> row(static_cast<std::size_t>(image.bytesPerLine()));
    for (int r = 0; r < kSide && ok; ++r) {
        // TIFFWriteScanline() takes a non-const buffer, so each row goes through a copy and the
        // image stays unchanged.
        std::memcpy(row.data(), image.getPixels()[r], row.size());
        ok = TIFFWriteScanline(tif, row.data(), static_cast<uint32_t>(r), 0) >= 0;
    }
    TIFFClose(tif);
    // A partly written file must not stay behind, or the exists() test above would accept it on
    // the next call. It is removed after TIFFClose(), which still writes to it.
    if (!ok) std::filesystem::remove(name);
    return ok ? name : std::string();
}

void readCompressed(benchmark::State& state, int compression)
{
    const std::string name = compressedFile(compression);
    // A missing codec shows up as an error on this one benchmark and the rest of the run goes on.
    if (name.empty()) {
        state.SkipWithError("codec not configured");
        return;
    }
    Image image;
    ImageReader reader;
    for (auto _ : state) {
        reader.read(image, name);
        benchmark::DoNotOptimize(image.getData());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kSide * kSide * 2);
}

// The peer: libtiff decodes every scanline into one buffer of the image's size.
void libtiffCompressed(benchmark::State& state, int compression)
{
    const std::string name = compressedFile(compression);
    if (name.empty()) {
        state.SkipWithError("codec not configured");
        return;
    }
    for (auto _ : state) {
        // Opening and closing belong to the iteration because ImageReader is also given just a
        // file name each time.
        TIFF* tif = TIFFOpen(name.c_str(), "r");
        if (!tif) {
            state.SkipWithError("TIFFOpen");
            return;
        }
        // A line is 2048 samples of 2 bytes, 4096 bytes, so the buffer takes 8388608 bytes. It is
        // allocated anew in each iteration and that is timed.
        const auto line = static_cast<std::size_t>(TIFFScanlineSize(tif));
        std::vector<unsigned char> pixels(line * kSide);
        // Rows are read in ascending order, since a compressed strip can only be decoded from its
        // start onwards.
        for (int r = 0; r < kSide; ++r) TIFFReadScanline(tif, pixels.data() + line * r, static_cast<uint32_t>(r), 0);
        TIFFClose(tif);
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kSide * kSide * 2);
}

// BENCHMARK registers a function that takes just the state, so these four wrappers fix the depth.
void BM_ReadTiff8(benchmark::State& state)
{
    readTiff(state, 8);
}
void BM_PlainRead8(benchmark::State& state)
{
    plainRead(state, 8);
}
void BM_ReadTiff16(benchmark::State& state)
{
    readTiff(state, 16);
}
void BM_PlainRead16(benchmark::State& state)
{
    plainRead(state, 16);
}

// The 16-bit pattern in memory, built once and shared by both conversion benchmarks, which leave
// it unchanged.
const Image& wide()
{
    static const Image w = pattern(16);
    return w;
}

void BM_Convert16To8(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        // The conversion changes the image itself, so each iteration needs a new 16-bit copy, made
        // while the clock is stopped.
        Image image(wide());
        state.ResumeTiming();
        image.make8bitsGrayscale();
        benchmark::DoNotOptimize(image.getData());
    }
}

// The same result by a plain loop: the largest sample, then each sample scaled
// and rounded on its own.
void BM_Convert16To8PlainLoop(benchmark::State& state)
{
    const Image& source = wide();
    std::vector<unsigned char> out(static_cast<std::size_t>(kSide) * kSide);
    for (auto _ : state) {
        // Reads the samples as one run of 2048 * 2048 values, which relies on the rows following
        // each other without padding.
        const auto* s = reinterpret_cast<const std::uint16_t*>(source.getData());
        const std::size_t n = static_cast<std::size_t>(kSide) * kSide;
        std::uint16_t m = 0;
        for (std::size_t i = 0; i < n; ++i)
            if (s[i] > m) m = s[i];
        // The largest sample of the pattern is 59999, so the divisor is not zero and f is about
        // 0.00425. A sample of 30000 becomes 127.502; adding 0.5 and taking the floor gives 128,
        // and the largest sample gives 255.
        const double f = 255.0 / m;
        for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<unsigned char>(std::floor(s[i] * f + 0.5));
        benchmark::DoNotOptimize(out.data());
    }
}

// 300 names of the 16-bit file: hard links, so that every slice opens its own name
// without 2.4 GB of copies.
const std::vector<std::string>& stackFiles()
{
    static const std::vector<std::string> names = [] {
        std::vector<std::string> made;
        const std::filesystem::path dir = std::filesystem::path(fileFor(16)).parent_path();
        for (int i = 0; i < 300; ++i) {
            const std::filesystem::path name = dir / ("slice" + std::to_string(i) + ".tif");
            std::error_code ec;
            // With an error code the call does not throw when the file system refuses hard links;
            // the file is copied instead.
            std::filesystem::create_hard_link(fileFor(16), name, ec);
            if (ec) std::filesystem::copy_file(fileFor(16), name, std::filesystem::copy_options::overwrite_existing);
            made.push_back(name.string());
        }
        return made;
    }();
    return names;
}

void BM_StackHeaders300(benchmark::State& state)
{
    const std::vector<std::string>& names = stackFiles();
    for (auto _ : state) {
        long long sum = 0;
        for (const std::string& name : names) {
            // A new source for every name, so no header is carried over from the slice before.
            ImageSourceFile source;
            source.setFilename(name);
            sum += source.getSize1() + source.getSize2() + source.getDepth();
        }
        // Using the sum keeps the compiler from dropping the header values as unused.
        benchmark::DoNotOptimize(sum);
    }
}

void BM_TiffOpenGetField300(benchmark::State& state)
{
    const std::vector<std::string>& names = stackFiles();
    // Turns off libtiff's warning output for the whole process, so it stays off for the benchmarks
    // that run after this one.
    TIFFSetWarningHandler(nullptr);
    for (auto _ : state) {
        long long sum = 0;
        for (const std::string& name : names) {
            TIFF* tif = TIFFOpen(name.c_str(), "r");
            if (!tif) {
                state.SkipWithError("TIFFOpen");
                return;
            }
            uint32_t width = 0;
            uint32_t length = 0;
            uint16_t bits = 0;
            // TIFFGetField() leaves the variable alone when the tag is absent, so these starting
            // values stand in for missing tags.
            uint16_t samples = 1;
            uint16_t photometric = 0;
            TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
            TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &length);
            TIFFGetField(tif, TIFFTAG_BITSPERSAMPLE, &bits);
            TIFFGetField(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
            TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric);
            sum += width + length + bits * samples + photometric;
            TIFFClose(tif);
        }
        benchmark::DoNotOptimize(sum);
    }
}

}  // namespace

// Benchmarks run in the order of registration unless told otherwise, so each one is followed by
// its peer and the two stand together in the report.
BENCHMARK(BM_StackHeaders300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TiffOpenGetField300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadTiff8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainRead8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadTiff16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainRead16)->Unit(benchmark::kMillisecond);
// BENCHMARK_CAPTURE passes the scheme as the second argument and adds the label to the name, as in
// readCompressed/deflate16.
BENCHMARK_CAPTURE(readCompressed, deflate16, COMPRESSION_ADOBE_DEFLATE)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(libtiffCompressed, deflate16, COMPRESSION_ADOBE_DEFLATE)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(readCompressed, zstd16, COMPRESSION_ZSTD)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(libtiffCompressed, zstd16, COMPRESSION_ZSTD)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(readCompressed, lzma16, COMPRESSION_LZMA)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(libtiffCompressed, lzma16, COMPRESSION_LZMA)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Convert16To8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Convert16To8PlainLoop)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    // The directory is found again through fileFor(8), which creates it first if no benchmark
    // needed a file. With the error code, a failed removal does not throw and the program still
    // returns 0.
    std::filesystem::remove_all(std::filesystem::path(fileFor(8)).parent_path(), ec);
    return 0;
}
