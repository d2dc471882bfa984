// Heap use of TIFF reading: the pixels are held once. Under AddressSanitizer the
// sanitizer's allocation hooks count every block; otherwise the replaced global
// allocation functions count what operator new hands out.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <tiffio.h>

#include "imaging/image.h"
#include "imaging/imagereader.h"
#include "tests/common/tempdir.h"
#include "tests/imaging/images.h"

#if defined(__SANITIZE_ADDRESS__)
extern "C" {
int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, std::size_t),
                                              void (*)(const volatile void*));
std::size_t __sanitizer_get_allocated_size(const volatile void* p);
int __sanitizer_get_ownership(const volatile void* p);
}
#else
#include <malloc.h>
#endif

namespace {

std::atomic<bool> tracking{false};
std::atomic<long long> live{0};
std::atomic<long long> highest{0};

void added(std::size_t size)
{
    if (!tracking.load(std::memory_order_relaxed)) return;
    const long long now = live.fetch_add(static_cast<long long>(size)) + static_cast<long long>(size);
    long long top = highest.load();
    while (now > top && !highest.compare_exchange_weak(top, now)) {
    }
}

void removed(std::size_t size)
{
    if (tracking.load(std::memory_order_relaxed)) live.fetch_sub(static_cast<long long>(size));
}

#if defined(__SANITIZE_ADDRESS__)
void onMalloc(const volatile void*, std::size_t size) { added(size); }
void onFree(const volatile void* p)
{
    const void* q = const_cast<const void*>(p);
    if (q && __sanitizer_get_ownership(q)) removed(__sanitizer_get_allocated_size(q));
}
void install()
{
    static const bool done = (__sanitizer_install_malloc_and_free_hooks(onMalloc, onFree), true);
    (void)done;
}
void account(void*) {}
std::size_t sizeOf(void*) { return 0; }
#else
void install() {}
void account(void* p) { added(malloc_usable_size(p)); }
std::size_t sizeOf(void* p) { return malloc_usable_size(p); }
#endif

void* allocate(std::size_t size)
{
    void* p = std::malloc(size > 0 ? size : 1);
    if (!p) throw std::bad_alloc();
    account(p);
    return p;
}

void* allocate(std::size_t size, const std::nothrow_t&) noexcept
{
    void* p = std::malloc(size > 0 ? size : 1);
    if (p) account(p);
    return p;
}

void release(void* p) noexcept
{
    if (!p) return;
    if (const std::size_t size = sizeOf(p)) removed(size);
    std::free(p);
}

// The peak of the bytes allocated by f and not yet freed, above what was live before.
template <class F>
long long peakHeapGrowth(F f)
{
    install();
    live = 0;
    highest = 0;
    tracking = true;
    f();
    tracking = false;
    return highest.load();
}

}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t& t) noexcept { return allocate(size, t); }
void* operator new[](std::size_t size, const std::nothrow_t& t) noexcept { return allocate(size, t); }
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { release(p); }

namespace {

// A 16-bit image of 4096 x 2048 (16 MiB of pixels) stored plainly or compressed, in
// strips of the given rows; zeros when flat, else the fixture's ramp.
TEST(TiffReadingHeap, ThePixelsAreHeldOnce)
{
    TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    const struct
    {
        const char* name;
        int compression;
        int rowsPerStrip;
        bool flat;
    } files[] = {
        {"plain-one-strip", COMPRESSION_NONE, 2048, false},
        {"plain-strips", COMPRESSION_NONE, 16, false},
        {"deflate-ramp", COMPRESSION_ADOBE_DEFLATE, 64, false},
        {"deflate-zeros", COMPRESSION_ADOBE_DEFLATE, 2048, true},
        {"lzw-ramp", COMPRESSION_LZW, 32, false},
        {"packbits-zeros", COMPRESSION_PACKBITS, 256, true},
        {"zstd-zeros", COMPRESSION_ZSTD, 2048, true},
    };
    const int width = 4096;
    const int height = 2048;
    const long long pixels = 2LL * width * height;
    for (const auto& f : files) {
        if (!TIFFIsCODECConfigured(static_cast<uint16_t>(f.compression))) continue;
        const std::string name = dir.file(std::string(f.name) + ".tif");
        TIFF* tif = TIFFOpen(name.c_str(), "w");
        ASSERT_TRUE(tif);
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height);
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 16);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
        TIFFSetField(tif, TIFFTAG_COMPRESSION, f.compression);
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, f.rowsPerStrip);
        std::vector<std::uint16_t> row(width, 0);
        bool ok = true;
        for (int r = 0; r < height && ok; ++r) {
            if (!f.flat)
                for (int c = 0; c < width; ++c) row[c] = static_cast<std::uint16_t>(TiffFixture::value(r, c, 0));
            ok = TIFFWriteScanline(tif, row.data(), static_cast<uint32_t>(r), 0) >= 0;
        }
        TIFFClose(tif);
        ASSERT_TRUE(ok) << f.name;

        // What the TIFF library itself holds for a plain scanline loop (under the
        // sanitizer every block is counted, the codecs' own buffers too).
        const long long library = peakHeapGrowth([&] {
            TIFF* in = TIFFOpen(name.c_str(), "r");
            if (!in) return;
            std::vector<unsigned char> line(static_cast<std::size_t>(TIFFScanlineSize(in)));
            for (int r = 0; r < height; ++r) TIFFReadScanline(in, line.data(), static_cast<uint32_t>(r), 0);
            TIFFClose(in);
        });
        Image image;
        const long long growth = peakHeapGrowth([&] { ImageReader().read(image, name); });
        ASSERT_EQ(image.getWidth(), width) << f.name;
        ASSERT_EQ(image.getHeight(), height) << f.name;
        EXPECT_EQ(image.dataLength(), pixels);
        EXPECT_GE(growth, pixels) << f.name;
        EXPECT_LE(static_cast<double>(growth), 1.1 * static_cast<double>(pixels) + static_cast<double>(library))
            << f.name;
        for (int r : {0, 1, 777, height - 1})
            for (int c : {0, 5, 3001, width - 1}) {
                std::uint16_t v = 0;
                std::memcpy(&v, image.getPixels()[r] + 2 * c, 2);
                ASSERT_EQ(v, f.flat ? 0u : static_cast<std::uint16_t>(TiffFixture::value(r, c, 0)))
                    << f.name << " " << r << " " << c;
            }
    }
}

}  // namespace
