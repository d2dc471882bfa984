// Heap use of TIFF reading: the pixels are held once. Under AddressSanitizer every
// block is counted; otherwise what operator new hands out.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <tiffio.h>

#include "imaging/image.h"
#include "imaging/imagereader.h"
#include "tests/common/heapprobe.h"
#include "tests/common/tempdir.h"
#include "tests/imaging/images.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace imageallocation_test {

namespace {

// The peak of the bytes allocated by f and not yet freed, above what was live before.
template <class F>
long long peakHeapGrowth(F f)
{
    const HeapProbe probe;
    f();
    return probe.peak();
}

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

}  // namespace imageallocation_test
