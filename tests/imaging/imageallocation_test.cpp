// Heap use of TIFF reading: the pixels are held once, and a file that cannot deliver
// its rows fails before they are allocated. Under AddressSanitizer every block is
// counted; otherwise what operator new hands out.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <tiffio.h>

#include "foundation/exception.h"
#include "imaging/image.h"
#include "imaging/imagereader.h"
#include "tests/common/errors.h"
#include "tests/common/heapprobe.h"
#include "tests/common/tempdir.h"
#include "tests/imaging/images.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace imageallocation_test {

#ifndef SERIVO_CORPUS_DIR
#error "SERIVO_CORPUS_DIR names the fuzz corpus folder"
#endif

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
// read, in `refusal` the text of a file error that names the file, and in `format`
// whether that error is a format error.
long long peakOfRead(ImageReader& reader, const std::string& name, const std::vector<unsigned char>& bytes,
                     Image& image, std::string& refusal, bool& format)
{
    std::ofstream(name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    return peakHeapGrowth([&] {
        try {
            reader.read(image, name);
        } catch (const FileError& e) {
            refusal = e.getFile() == name ? e.getWhat() : "another file";
            format = dynamic_cast<const FileFormatError*>(&e) != nullptr;
        }
    });
}

long long peakOfRead(ImageReader& reader, const std::string& name, const std::vector<unsigned char>& bytes,
                     Image& image, std::string& refusal)
{
    bool format = false;
    return peakOfRead(reader, name, bytes, image, refusal, format);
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
        // 200 strips of 1 190 000 rows of a byte on one region of 7 400 bytes, as
        // few as ZSTD could make them from (32 768 a byte): a ZSTD stream of 1 000
        // rows, then noise.
        StripLayout l;
        l.height = 238000000;
        l.rowsPerStrip = 1190000;
        l.compression = COMPRESSION_ZSTD;
        l.data = encodedStrip(scratch, COMPRESSION_ZSTD, noiseBytes(1000));
        ASSERT_FALSE(l.data.empty());
        ASSERT_LT(l.data.size(), 7400u);
        const std::vector<unsigned char> tail = noiseBytes(7400 - l.data.size(), 99);
        l.data.insert(l.data.end(), tail.begin(), tail.end());
        l.offsets.assign(200, 0);
        l.counts.assign(200, 7400);
        cases.push_back({"zstd-shared-cancelled-at-row-1", l, 1});
        cases.push_back({"zstd-shared-cancelled-before", l, 0});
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
    ASSERT_LT(cases[0].layout.bytes().size(), 10000u);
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

// Two files fuzzing found, each asking for more heap than the fuzzing bound of its
// size (128 bytes a byte and 16 MiB): ZSTD strips of 560 bytes whose frame header
// claims a window of 72 MiB (exponent 16, mantissa 1: 2^26 + 2^23 bytes), and 2 048
// PackBits strips 8 bytes apart whose byte counts of about 28 900 overlap, so that
// 36 890 bytes of the file stand for 32 MiB of pixels. Each is refused with a format
// error that names the file and its sizes, within that bound.
TEST(TiffReadingHeap, FoundFilesAreRefusedWithinTheFuzzingBound)
{
    const struct
    {
        const char* name;
        std::vector<std::string> sizes;  // in the refusal's text
    } files[] = {
        {"zstd-window.tif", {"75497472", "803"}},
        {"packbits-shared-strips.tif", {"33554432", "36890"}},
    };
    TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    testing::internal::CaptureStderr();
    for (const auto& f : files) {
        const std::string source = std::string(SERIVO_CORPUS_DIR) + "/tiff/" + f.name;
        std::ifstream in(source, std::ios::binary);
        const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_FALSE(bytes.empty()) << source;
        const std::string name = dir.file(f.name);
        ImageReader reader;
        Image image;
        std::string refusal;
        bool format = false;
        const long long peak = peakOfRead(reader, name, bytes, image, refusal, format);
        const long long bound = 128 * static_cast<long long>(bytes.size()) + (16LL << 20);
        EXPECT_LE(peak, bound) << f.name;
        EXPECT_TRUE(format) << f.name << ": " << refusal;
        for (const std::string& size : f.sizes)
            EXPECT_NE(refusal.find(size), std::string::npos) << f.name << ": " << refusal;
        EXPECT_EQ(image.getHeight(), 0) << f.name;
    }
    testing::internal::GetCapturedStderr();
}

// A ZSTD frame as the format lays it out: the magic number, the frame header
// descriptor (content size field flag, single segment flag), the window descriptor
// (exponent and mantissa) unless the frame is a single segment, the content size in
// the field's bytes (a 2-byte field holds it less 256), and raw blocks of at most
// `block` bytes holding the content, the last one flagged when the frame ends.
struct ZstdFrame
{
    int window = 0;            // the window descriptor; a single segment when negative
    int sizeField = 0;         // bytes of the content size field: 0, 1, 2, 4 or 8
    unsigned long long size = 0;  // the content size it gives
    std::size_t block = 256;
    bool ends = true;

    void append(std::vector<unsigned char>& out, const std::vector<unsigned char>& content) const
    {
        const unsigned char flag = sizeField == 8 ? 3 : sizeField == 4 ? 2 : sizeField == 2 ? 1 : 0;
        out.insert(out.end(), {0x28, 0xB5, 0x2F, 0xFD});
        out.push_back(static_cast<unsigned char>(flag << 6 | (window < 0 ? 1 << 5 : 0)));
        if (window >= 0) out.push_back(static_cast<unsigned char>(window));
        const unsigned long long field = sizeField == 2 ? size - 256 : size;
        for (int i = 0; i < sizeField; ++i) out.push_back(static_cast<unsigned char>(field >> (8 * i)));
        for (std::size_t at = 0; at < content.size(); at += block) {
            const std::size_t n = std::min(block, content.size() - at);
            const bool last = ends && at + n == content.size();
            const auto header = static_cast<std::uint32_t>(n << 3 | (last ? 1 : 0));  // block type 0: raw
            for (int i = 0; i < 3; ++i) out.push_back(static_cast<unsigned char>(header >> (8 * i)));
            out.insert(out.end(), content.begin() + static_cast<std::ptrdiff_t>(at),
                       content.begin() + static_cast<std::ptrdiff_t>(at + n));
        }
    }
};

// What a ZSTD strip makes the decoder allocate is what its frames' headers claim,
// however few bytes the strip decodes to: a window (exponent e and mantissa m of the
// descriptor: 2^(10+e) + m 2^(7+e) bytes) or, for a single segment, the content size,
// and the smaller of the two when a frame gives both. A frame may claim 8 MiB (the
// most the encoder gives a frame of unknown size below its ultra levels) whatever the
// file's size, or what the file's size justifies; more is refused before decoding,
// naming the size claimed and the file's. Strips of raw blocks of noise, each of one
// frame or of two, the second taking over at a row, and a window justified by an
// image of 512 kB.
TEST(TiffReadingHeap, ZstdFramesClaimNoMoreThanTheFileJustifies)
{
    if (!TIFFIsCODECConfigured(COMPRESSION_ZSTD)) GTEST_SKIP() << "no ZSTD codec";
    TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    const ZstdFrame kib{0x00};                 // 1 KiB
    const ZstdFrame eightMib{13 << 3, 0, 0, 128 << 10};
    const ZstdFrame found{16 << 3 | 1};        // 2^26 + 2^23: 72 MiB
    const ZstdFrame huge{17 << 3, 0, 0, 128 << 10};     // 128 MiB
    const ZstdFrame thirtyTwoMib{15 << 3, 0, 0, 128 << 10};
    ZstdFrame sized = found;                   // 72 MiB, but content of one strip
    sized.sizeField = 2;
    sized.size = 512;
    ZstdFrame segment{-1, 4, 64ull << 20};      // a single segment of 64 MiB, cut short
    segment.ends = false;
    struct Case
    {
        const char* name;
        std::uint32_t width;
        std::vector<ZstdFrame> frames;  // one frame a strip, or two: half of its rows each
        unsigned long long claimed;     // refused with this size when not 0
    };
    const std::vector<Case> cases = {
        {"window-1-kib", 64, {kib}, 0},
        {"window-8-mib", 64, {eightMib}, 0},
        {"window-72-mib", 64, {found}, 75497472},
        {"window-128-mib", 64, {huge}, 134217728},
        {"window-72-mib-content-512", 64, {sized}, 0},
        {"single-segment-64-mib", 64, {segment}, 67108864},
        {"two-frames", 64, {kib, kib}, 0},
        {"second-frame-72-mib", 64, {kib, found}, 75497472},
        {"window-32-mib-small-image", 64, {thirtyTwoMib}, 33554432},
        {"window-32-mib-image-512-kb", 16384, {thirtyTwoMib}, 0},
    };
    testing::internal::CaptureStderr();
    for (const Case& c : cases) {
        StripLayout l;
        l.width = c.width;
        l.height = 32;
        l.rowsPerStrip = 8;
        l.compression = COMPRESSION_ZSTD;
        const std::vector<unsigned char> pixels = noiseBytes(static_cast<std::size_t>(c.width) * 32, 21);
        const std::size_t strip = static_cast<std::size_t>(c.width) * 8;
        for (std::size_t s = 0; s < 4; ++s) {
            const std::size_t start = l.data.size();
            const std::size_t parts = c.frames.size();
            for (std::size_t f = 0; f < parts; ++f) {
                const auto from = static_cast<std::ptrdiff_t>(s * strip + f * strip / parts);
                const auto to = static_cast<std::ptrdiff_t>(s * strip + (f + 1) * strip / parts);
                c.frames[f].append(l.data, std::vector<unsigned char>(pixels.begin() + from, pixels.begin() + to));
            }
            l.offsets.push_back(static_cast<std::uint32_t>(start));
            l.counts.push_back(static_cast<std::uint32_t>(l.data.size() - start));
        }
        const std::vector<unsigned char> bytes = l.bytes();
        const std::string name = dir.file(std::string(c.name) + ".tif");
        ImageReader reader;
        Image image;
        std::string refusal;
        bool format = false;
        const long long peak = peakOfRead(reader, name, bytes, image, refusal, format);
        EXPECT_LE(peak, 128 * static_cast<long long>(bytes.size()) + (16LL << 20)) << c.name;
        if (c.claimed > 0) {
            EXPECT_TRUE(format) << c.name << ": " << refusal;
            EXPECT_NE(refusal.find(" " + std::to_string(c.claimed) + " "), std::string::npos) << c.name << ": " << refusal;
            EXPECT_NE(refusal.find(" " + std::to_string(bytes.size()) + " "), std::string::npos)
                << c.name << ": " << refusal;
            EXPECT_EQ(image.getHeight(), 0) << c.name;
            continue;
        }
        EXPECT_EQ(refusal, "") << c.name;
        ASSERT_EQ(image.getHeight(), 32) << c.name;
        ASSERT_EQ(image.bytesPerLine(), static_cast<int>(c.width)) << c.name;
        EXPECT_EQ(std::memcmp(image.getData(), pixels.data(), pixels.size()), 0) << c.name;
    }
    testing::internal::GetCapturedStderr();
}

// The frames are walked as the decoder sees them: in a file of the other fill order
// the TIFF library reverses the bits of each byte first (a window descriptor of 0x81,
// 72 MiB, reads the same either way). Strips that start one frame apart, each running
// to the end of a chain of empty frames of 9 bytes, would take steps of the square of
// their number and are refused.
TEST(TiffReadingHeap, ZstdFramesAreWalkedAsTheDecoderSeesThem)
{
    if (!TIFFIsCODECConfigured(COMPRESSION_ZSTD)) GTEST_SKIP() << "no ZSTD codec";
    TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    const std::string name = dir.file("reversed.tif");
    const std::vector<unsigned char> pixels = noiseBytes(64 * 32, 5);
    TIFF* tif = TIFFOpen(name.c_str(), "w");
    ASSERT_TRUE(tif);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, 64);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, 32);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_ZSTD);
    TIFFSetField(tif, TIFFTAG_FILLORDER, FILLORDER_LSB2MSB);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 8);
    for (std::uint32_t r = 0; r < 32; ++r) {
        std::vector<unsigned char> row(pixels.begin() + 64 * r, pixels.begin() + 64 * (r + 1));
        ASSERT_GE(TIFFWriteScanline(tif, row.data(), r, 0), 0);
    }
    TIFFClose(tif);
    tif = TIFFOpen(name.c_str(), "r");
    ASSERT_TRUE(tif);
    const uint64_t first = TIFFGetStrileOffset(tif, 0);
    TIFFClose(tif);
    std::ifstream in(name, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_LT(first + 6, bytes.size());
    // The magic number 28 B5 2F FD with the bits of each byte reversed.
    ASSERT_EQ(std::vector<unsigned char>(bytes.begin() + static_cast<std::ptrdiff_t>(first),
                                         bytes.begin() + static_cast<std::ptrdiff_t>(first) + 4),
              (std::vector<unsigned char>{0x14, 0xAD, 0xF4, 0xBF}));
    {
        ImageReader reader;
        Image image;
        reader.read(image, name);
        ASSERT_EQ(image.getHeight(), 32);
        EXPECT_EQ(std::memcmp(image.getData(), pixels.data(), pixels.size()), 0);
    }
    bytes[first + 5] = 0x81;
    const std::string wide = dir.file("reversed-72-mib.tif");
    std::ofstream(wide, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    expectError<FileFormatError>(
        [&] {
            ImageReader reader;
            Image image;
            reader.read(image, wide);
        },
        "void Image::readTiffPixels(Image&, TIFF*)",
        "TIFF ZSTD frame claims a window of 75497472 bytes from a file of " + std::to_string(bytes.size()) + " bytes");

    // 4 000 strips of a row, strip i from frame i to the end of the chain.
    StripLayout chain;
    chain.width = 1;
    chain.height = 4000;
    chain.compression = COMPRESSION_ZSTD;
    for (std::uint32_t i = 0; i < 4000; ++i) {
        chain.data.insert(chain.data.end(), {0x28, 0xB5, 0x2F, 0xFD, 0x00, 0x00, 0x01, 0x00, 0x00});
        chain.offsets.push_back(9 * i);
        chain.counts.push_back(9 * (4000 - i));
    }
    const std::string chained = dir.file("chained.tif");
    const std::vector<unsigned char> chainBytes = chain.bytes();
    std::ofstream(chained, std::ios::binary).write(reinterpret_cast<const char*>(chainBytes.data()),
                                                   static_cast<std::streamsize>(chainBytes.size()));
    expectError<FileFormatError>(
        [&] {
            ImageReader reader;
            Image image;
            reader.read(image, chained);
        },
        "void Image::readTiffPixels(Image&, TIFF*)", "TIFF ZSTD strips overlap");
}

}  // namespace

}  // namespace imageallocation_test
