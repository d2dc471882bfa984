// libFuzzer entry for one reader of fuzzreader.cpp, chosen by SERIVO_FUZZ_READER.
//
// Each input is written to a temporary file and read through the public
// reader. An error of the system's family is an accepted outcome. Findings
// abort with a message: a standard-library or unknown exception, and a heap
// peak during the read beyond kHeapPerByte times the input size plus
// kHeapFixed (a count taken from the file and trusted). Crashes, leaks and
// sanitizer reports are libFuzzer's and the sanitizers' own findings.

#include <sanitizer/allocator_interface.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>

#include "fuzz/fuzzreader.h"

#ifndef SERIVO_FUZZ_READER
#error "SERIVO_FUZZ_READER names the reader of this harness"
#endif

namespace {

constexpr long long kHeapPerByte = 128;
constexpr long long kHeapFixed = 16LL << 20;

// Heap bytes live since the read began, and their peak.
std::atomic<bool> tracking{false};
std::atomic<long long> live{0};
std::atomic<long long> peak{0};

void onMalloc(const volatile void*, std::size_t size)
{
    if (!tracking.load(std::memory_order_relaxed)) return;
    const long long now = live.fetch_add(static_cast<long long>(size), std::memory_order_relaxed) +
                          static_cast<long long>(size);
    long long seen = peak.load(std::memory_order_relaxed);
    while (now > seen && !peak.compare_exchange_weak(seen, now, std::memory_order_relaxed)) {
    }
}

void onFree(const volatile void* p)
{
    // A block that is not live (a double free) is left for the sanitizer to report.
    if (!p || !tracking.load(std::memory_order_relaxed) || !__sanitizer_get_ownership(const_cast<const void*>(p)))
        return;
    const std::size_t size = __sanitizer_get_allocated_size(const_cast<const void*>(p));
    live.fetch_sub(static_cast<long long>(size), std::memory_order_relaxed);
}

const FuzzReader* reader = nullptr;
std::string inputFile;
std::filesystem::path inputFolder;

void removeInputFolder()
{
    std::error_code ec;
    std::filesystem::remove_all(inputFolder, ec);
}

[[noreturn]] void finding(const std::string& what)
{
    std::fprintf(stderr, "==fuzz_%s== FINDING: %s\n", SERIVO_FUZZ_READER, what.c_str());
    std::fflush(stderr);
    std::abort();
}

void writeInput(const std::uint8_t* data, std::size_t size)
{
    std::FILE* f = std::fopen(inputFile.c_str(), "wb");
    if (!f) finding("cannot create the input file " + inputFile);
    const bool ok = (size == 0 || std::fwrite(data, 1, size, f) == size);
    if (std::fclose(f) != 0 || !ok) finding("cannot write the input file " + inputFile);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    reader = findFuzzReader(SERIVO_FUZZ_READER);
    if (!reader) finding("no reader named " SERIVO_FUZZ_READER);
    std::string pattern = (std::filesystem::temp_directory_path() / "serivo-fuzz-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) finding("cannot create a temporary folder");
    inputFolder = pattern;
    inputFile = (inputFolder / (std::string("input") + reader->extension)).string();
    std::atexit(removeInputFolder);
    __sanitizer_install_malloc_and_free_hooks(onMalloc, onFree);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    writeInput(data, size);
    live = 0;
    peak = 0;
    tracking = true;
    try {
        runFuzzReader(*reader, inputFile);
    } catch (const std::exception& e) {
        tracking = false;
        finding(std::string("standard-library exception: ") + e.what());
    } catch (...) {
        tracking = false;
        finding("exception outside the system's family");
    }
    tracking = false;
    const long long bound = kHeapPerByte * static_cast<long long>(size) + kHeapFixed;
    if (peak > bound)
        finding("heap peak of " + std::to_string(peak.load()) + " bytes for " + std::to_string(size) +
                " input bytes (bound " + std::to_string(bound) + ")");
    return 0;
}
