// Heap use of TIFF reading: the pixels are held once, and a file that cannot deliver
// its rows fails before they are allocated. Under AddressSanitizer every block is
// counted; otherwise what operator new hands out.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <tiffio.h>

#include "foundation/exception.h"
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

// Writes the bytes as the file and reads it into the image: the peak heap of the
// read, and in `refusal` the text of a file error that names the file.
long long peakOfRead(ImageReader& reader, const std::string& name, const std::vector<unsigned char>& bytes,
                     Image& image, std::string& refusal)
{
    std::ofstream(name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    return peakHeapGrowth([&] {
        try {
            reader.read(image, name);
        } catch (const FileError& e) {
            refusal = e.getFile() == name ? e.getWhat() : "another file";
        }
    });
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
        {"zstd-ramp", COMPRESSION_ZSTD, 64, false},
        {"lzma-ramp", COMPRESSION_LZMA, 2048, false},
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


// A file that cannot deliver its rows fails before the image is allocated, within a
// heap of a small multiple of its size; one that delivers some rows first may
// allocate the image once they make up a sixteenth of it. Strips that share or
// overlap their bytes count them once. The files: strips of a few kilobytes that
// claim a tall image of one byte a row (whose row table takes 8 bytes a row), thin
// strips under a wide image, and compressed strips of zeros short of their image.
TEST(TiffReadingHeap, FilesThatCannotDeliverTheirRowsFailBeforeTheImageIsAllocated)
{
    TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    const std::string scratch = dir.file("scratch.tif");
    struct Case
    {
        const char* name;
        StripLayout layout;
        long long delivered = 0;  // bytes of the rows the strips decode to before they fail
    };
    std::vector<Case> cases;
    const auto same = [](StripLayout& l, std::uint32_t strips) {
        l.offsets.assign(strips, 0);
        l.counts.assign(strips, static_cast<std::uint32_t>(l.data.size()));
    };
    {
        // 200 strips of 1 190 000 rows, all on the same 1 200 deflated bytes.
        Case c{"deflate-shared", {}};
        c.layout.height = 238000000;
        c.layout.rowsPerStrip = 1190000;
        c.layout.compression = COMPRESSION_ADOBE_DEFLATE;
        c.layout.data = encodedStrip(scratch, COMPRESSION_ADOBE_DEFLATE, noiseBytes(1190));
        same(c.layout, 200);
        c.delivered = 1190;
        cases.push_back(c);
    }
    {
        // The same claim in one strip of 232 KB.
        Case c{"deflate-one-strip", {}};
        c.layout.height = 238000000;
        c.layout.rowsPerStrip = 238000000;
        c.layout.compression = COMPRESSION_ADOBE_DEFLATE;
        c.layout.data = encodedStrip(scratch, COMPRESSION_ADOBE_DEFLATE, noiseBytes(232000));
        same(c.layout, 1);
        c.delivered = 232000;
        cases.push_back(c);
    }
    {
        // 4 KB of LZW for 8 192 000 rows.
        Case c{"lzw-tall", {}};
        c.layout.height = 8192000;
        c.layout.rowsPerStrip = 8192000;
        c.layout.compression = COMPRESSION_LZW;
        c.layout.data = encodedStrip(scratch, COMPRESSION_LZW, noiseBytes(2600));
        same(c.layout, 1);
        c.delivered = 2600;
        cases.push_back(c);
    }
    const std::vector<unsigned char> lzwRow = encodedStrip(scratch, COMPRESSION_LZW, noiseBytes(16384));
    ASSERT_GE(lzwRow.size(), 8u);
    {
        // 16384 x 8192 in 8192 strips of a row, each of 8 bytes of its own: the start
        // of a row's LZW codes.
        Case c{"lzw-thin-strips", {}};
        c.layout.width = 16384;
        c.layout.height = 8192;
        c.layout.compression = COMPRESSION_LZW;
        for (std::uint32_t i = 0; i < 8192; ++i) {
            c.layout.data.insert(c.layout.data.end(), lzwRow.begin(), lzwRow.begin() + 8);
            c.layout.offsets.push_back(8 * i);
            c.layout.counts.push_back(8);
        }
        cases.push_back(c);
    }
    {
        // The same strips, the first 600 of them one row of zeros (sharing their
        // bytes): more than a sixteenth of the image decodes before the failure.
        Case c{"lzw-rows-then-thin-strips", {}};
        c.layout.width = 16384;
        c.layout.height = 8192;
        c.layout.compression = COMPRESSION_LZW;
        c.layout.data = encodedStrip(scratch, COMPRESSION_LZW, std::vector<unsigned char>(16384, 0));
        const auto zeros = static_cast<std::uint32_t>(c.layout.data.size());
        for (std::uint32_t i = 0; i < 8192; ++i) {
            c.layout.offsets.push_back(i < 600 ? 0 : static_cast<std::uint32_t>(c.layout.data.size()));
            c.layout.counts.push_back(i < 600 ? zeros : 8);
            if (i >= 600) c.layout.data.insert(c.layout.data.end(), lzwRow.begin(), lzwRow.begin() + 8);
        }
        c.delivered = 600LL * 16384;
        cases.push_back(c);
    }
    {
        // About 5 kB of deflated data for 8 Mi rows of a byte.
        Case c{"deflate-tall-short", {}};
        c.layout.height = 8u << 20;
        c.layout.rowsPerStrip = 8u << 20;
        c.layout.compression = COMPRESSION_ADOBE_DEFLATE;
        c.layout.data = encodedStrip(scratch, COMPRESSION_ADOBE_DEFLATE, noiseBytes(5000));
        same(c.layout, 1);
        c.delivered = 5000;
        cases.push_back(c);
    }
    // A mebibyte of zeros for an image of 16 MiB, with the schemes that shrink it most.
    for (const auto& [name, compression] : {std::pair{"deflate-zeros-short", COMPRESSION_ADOBE_DEFLATE},
                                            std::pair{"zstd-zeros-short", COMPRESSION_ZSTD},
                                            std::pair{"lzma-zeros-short", COMPRESSION_LZMA}}) {
        Case c{name, {}};
        c.layout.width = 4096;
        c.layout.height = 4096;
        c.layout.rowsPerStrip = 4096;
        c.layout.compression = static_cast<std::uint16_t>(compression);
        c.layout.data = encodedStrip(scratch, compression, std::vector<unsigned char>(1u << 20, 0));
        if (c.layout.data.empty()) continue;
        same(c.layout, 1);
        c.delivered = 1LL << 20;
        cases.push_back(c);
    }
    ASSERT_LT(cases[0].layout.bytes().size(), 3000u);
    ASSERT_LT(cases[1].layout.bytes().size(), 240000u);
    ASSERT_LT(cases[2].layout.bytes().size(), 4096u);
    ASSERT_LT(cases[3].layout.bytes().size(), 132000u);

    testing::internal::CaptureStderr();
    for (const Case& c : cases) {
        const std::string name = dir.file(std::string(c.name) + ".tif");
        const std::vector<unsigned char> bytes = c.layout.bytes();
        ImageReader reader;
        Image image;
        std::string refusal;
        const long long peak = peakOfRead(reader, name, bytes, image, refusal);
        EXPECT_NE(refusal, "") << c.name;
        EXPECT_NE(refusal, "another file") << c.name;
        EXPECT_EQ(image.getHeight(), 0) << c.name;
        // The bound: 16 bytes of heap per byte of the file and 1 MiB (the TIFF
        // library's own tables and codec state), and 18 per byte of the rows the
        // strips decode to (the image once they make up a sixteenth of it, and
        // those rows held apart, at most twice their size while they grow).
        const long long bound = 16 * static_cast<long long>(bytes.size()) + (1LL << 20) + 18 * c.delivered;
        EXPECT_LE(peak, bound) << c.name << ": " << bytes.size() << " bytes";
    }
    testing::internal::GetCapturedStderr();
}

// No read asks for more than 128 bytes of heap per byte of its file and 16 MiB,
// with halvings or without, whether it is cancelled before the image is allocated
// (at its first row, or before it begins), or refused: plain strips that share
// their bytes for far larger pixels (the message gives both sizes), and a row of
// 64 MiB under a compression the TIFF library does not know.
TEST(TiffReadingHeap, NoReadAsksForMoreThanItsFileCanHold)
{
    TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    const std::string scratch = dir.file("scratch.tif");
    struct Case
    {
        const char* name;
        StripLayout layout;
        int cancelAt = -1;          // the row after which the read is cancelled; 0: before it begins
        long long pixels = 0;       // of a refused plain file, for the message
    };
    std::vector<Case> cases;
    {
        // 200 strips of 1 190 000 rows of a byte on one region of 1 200 bytes: a
        // deflate stream of 1 000 rows, then noise.
        StripLayout l;
        l.height = 238000000;
        l.rowsPerStrip = 1190000;
        l.compression = COMPRESSION_ADOBE_DEFLATE;
        l.data = encodedStrip(scratch, COMPRESSION_ADOBE_DEFLATE, noiseBytes(1000));
        ASSERT_LT(l.data.size(), 1200u);
        const std::vector<unsigned char> tail = noiseBytes(1200 - l.data.size(), 99);
        l.data.insert(l.data.end(), tail.begin(), tail.end());
        l.offsets.assign(200, 0);
        l.counts.assign(200, 1200);
        cases.push_back({"deflate-shared-cancelled-at-row-1", l, 1});
        cases.push_back({"deflate-shared-cancelled-before", l, 0});
    }
    {
        // 2 000 rows of 1 000 000 bytes, each a strip starting 8 bytes after the last.
        StripLayout l;
        l.width = 1000000;
        l.height = 2000;
        l.data = noiseBytes(1000000 + 8 * 1999);
        for (std::uint32_t i = 0; i < 2000; ++i) l.offsets.push_back(8 * i);
        l.counts.assign(2000, 1000000);
        cases.push_back({"plain-rows-8-bytes-apart", l, -1, 2000000000LL});
    }
    {
        // 16384 x 2048 from 2 048 one-row strips on the bytes of 2 rows.
        StripLayout l;
        l.width = 16384;
        l.height = 2048;
        l.data = noiseBytes(2 * 16384);
        for (std::uint32_t i = 0; i < 2048; ++i) l.offsets.push_back(16384 * (i % 2));
        l.counts.assign(2048, 16384);
        cases.push_back({"plain-wide-shared", l, -1, 16384LL * 2048});
    }
    {
        // One row of 33 554 656 16-bit pixels in 800 bytes of an unknown scheme.
        StripLayout l;
        l.width = 33554656;
        l.bits = 16;
        l.compression = 40000;
        l.data = noiseBytes(800);
        l.offsets.assign(1, 0);
        l.counts.assign(1, 800);
        cases.push_back({"unknown-compression", l, -1});
    }
    ASSERT_LT(cases[0].layout.bytes().size(), 3000u);
    ASSERT_LT(cases[2].layout.bytes().size(), 1040000u);
    ASSERT_LT(cases[4].layout.bytes().size(), 1000u);

    testing::internal::CaptureStderr();
    for (const Case& c : cases) {
        const std::string name = dir.file(std::string(c.name) + ".tif");
        const std::vector<unsigned char> bytes = c.layout.bytes();
        const long long bound = 128 * static_cast<long long>(bytes.size()) + (16LL << 20);
        for (bool halving : {false, true}) {
            ImageReader reader;
            reader.setHalving(halving);
            CancelAtRow canceller(reader, static_cast<unsigned int>(c.cancelAt));
            if (c.cancelAt > 0) reader.addMonitor(canceller);
            if (c.cancelAt == 0) reader.cancel();
            Image image;
            std::string refusal;
            const long long peak = peakOfRead(reader, name, bytes, image, refusal);
            EXPECT_LE(peak, bound) << c.name << ": " << bytes.size() << " bytes";
            if (c.cancelAt >= 0) {
                EXPECT_EQ(refusal, "") << c.name;
                EXPECT_TRUE(reader.isCanceled()) << c.name;
                EXPECT_LE(image.getHeight(), c.cancelAt) << c.name;
                EXPECT_TRUE(reader.takeHalvings().empty()) << c.name;
                continue;
            }
            EXPECT_NE(refusal, "") << c.name;
            EXPECT_NE(refusal, "another file") << c.name;
            EXPECT_EQ(image.getHeight(), 0) << c.name;
            if (c.pixels > 0) {
                EXPECT_NE(refusal.find(std::to_string(c.pixels)), std::string::npos) << c.name << ": " << refusal;
                EXPECT_NE(refusal.find(std::to_string(bytes.size())), std::string::npos) << c.name << ": " << refusal;
            }
        }
    }
    testing::internal::GetCapturedStderr();
}

}  // namespace

}  // namespace imageallocation_test
