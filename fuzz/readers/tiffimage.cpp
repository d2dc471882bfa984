#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <tiffio.h>

#include "fuzz/fuzzreader.h"
#include "imaging/colormap.h"
#include "imaging/image.h"
#include "imaging/imageheader.h"
#include "imaging/imagereader.h"
#include "imaging/imagewriter.h"
#include "imaging/resizexform.h"

// What every image the reader returns must satisfy: the header alone gives the
// image's size and depth, and every pixel byte of that size is there.
void checkImageFile(const std::string& path)
{
    ImageReader reader;
    ImageHeader header;
    reader.read(header, path);
    Image image;
    reader.read(image, path);
    if (image.getWidth() != header.getWidth() || image.getHeight() != header.getHeight() ||
        image.getDepth() != header.getDepth())
        throw std::logic_error("header differs from the image read");
    const int depth = image.getDepth();
    if (depth != 8 && depth != 16 && depth != 24 && depth != 32) throw std::logic_error("depth outside 8, 16, 24, 32");
    if (image.getWidth() <= 0 || image.getHeight() <= 0) throw std::logic_error("image without pixels read");
    const long long bytes = static_cast<long long>(image.bytesPerLine()) * image.getHeight();
    if (image.dataLength() != bytes || !image.getData()) throw std::logic_error("pixel storage differs from the size");
    unsigned int sum = 0;
    for (long long i = 0; i < bytes; ++i) sum += image.getData()[i];
    for (int r = 0; r < image.getHeight(); ++r) sum += image.getPixels()[r][image.bytesPerLine() - 1];
    if (const Colormap* c = image.getColormap()) {
        if (c->getSize() < 1 || c->getSize() > 65536) throw std::logic_error("colormap size out of range");
        for (int i = 0; i < c->getSize(); ++i) sum += c->getRed()[i] + c->getGreen()[i] + c->getBlue()[i];
    }
    if (depth != 16) (void)image.colorContent();
    (void)sum;
}

namespace {

Image patterned(int width, int height, int depth)
{
    Image image(width, height, depth);
    for (int i = 0; i < image.dataLength(); ++i) image.getData()[i] = static_cast<unsigned char>(i * 37 + 11);
    return image;
}

using Bytes = std::vector<unsigned char>;

void writeBytes(const std::string& name, const Bytes& bytes)
{
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// An 8 x 8 TIFF written with the TIFF library itself, for the forms the
// system's writer does not make.
bool writeTiff(const std::string& name, int bits, int samples, int photometric, int compression, bool bigEndian,
               int planar = PLANARCONFIG_CONTIG, int tile = 0)
{
    const int size = tile > 0 ? 32 : 8;
    TIFF* tif = TIFFOpen(name.c_str(), bigEndian ? "wb" : "wl");
    if (!tif) return false;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, size);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, size);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, bits);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, photometric);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, planar);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, compression);
    TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_CENTIMETER);
    TIFFSetField(tif, TIFFTAG_XRESOLUTION, 100.0f);
    TIFFSetField(tif, TIFFTAG_YRESOLUTION, 50.0f);
    TIFFSetField(tif, TIFFTAG_IMAGEDESCRIPTION, "seed");
    if (photometric == PHOTOMETRIC_PALETTE) {
        std::vector<std::uint16_t> map(3 * (1u << bits));
        for (std::size_t i = 0; i < map.size(); ++i) map[i] = static_cast<std::uint16_t>(i * 997);
        const std::size_t n = map.size() / 3;
        TIFFSetField(tif, TIFFTAG_COLORMAP, map.data(), map.data() + n, map.data() + 2 * n);
    }
    bool ok = true;
    if (tile > 0) {
        TIFFSetField(tif, TIFFTAG_TILEWIDTH, tile);
        TIFFSetField(tif, TIFFTAG_TILELENGTH, tile);
        std::vector<unsigned char> t(static_cast<std::size_t>(TIFFTileSize(tif)), 3);
        for (int y = 0; y < size; y += tile)
            for (int x = 0; x < size; x += tile) ok = ok && TIFFWriteTile(tif, t.data(), x, y, 0, 0) >= 0;
    } else {
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 4);
        const int planes = planar == PLANARCONFIG_SEPARATE ? samples : 1;
        std::vector<unsigned char> line(static_cast<std::size_t>(TIFFScanlineSize(tif)));
        for (int s = 0; s < planes; ++s)
            for (int r = 0; r < size; ++r) {
                for (std::size_t i = 0; i < line.size(); ++i) line[i] = static_cast<unsigned char>(r * 31 + i * 7 + s);
                ok = ok && TIFFWriteScanline(tif, line.data(), static_cast<std::uint32_t>(r),
                                             static_cast<std::uint16_t>(s)) >= 0;
            }
    }
    TIFFClose(tif);
    return ok;
}

// A little-endian TIFF of one uncompressed strip with the given entries (tag,
// type 3 SHORT or 4 LONG, value) and strip bytes.
struct Entry
{
    unsigned short tag;
    unsigned short type;
    unsigned int value;
};

Bytes handMadeTiff(std::vector<Entry> entries, const Bytes& strip, unsigned int stripCount)
{
    Bytes b = {'I', 'I', 42, 0, 8, 0, 0, 0};
    const unsigned int n = static_cast<unsigned int>(entries.size()) + 2;
    entries.push_back({273, 4, 8 + 2 + n * 12 + 4});
    entries.push_back({279, 4, stripCount});
    for (std::size_t i = 1; i < entries.size(); ++i)
        for (std::size_t j = i; j > 0 && entries[j].tag < entries[j - 1].tag; --j) std::swap(entries[j], entries[j - 1]);
    auto put16 = [&](unsigned int v) {
        b.push_back(static_cast<unsigned char>(v));
        b.push_back(static_cast<unsigned char>(v >> 8));
    };
    auto put32 = [&](unsigned int v) {
        for (int s = 0; s < 32; s += 8) b.push_back(static_cast<unsigned char>(v >> s));
    };
    put16(n);
    for (const Entry& e : entries) {
        put16(e.tag);
        put16(e.type);
        put32(1);
        if (e.type == 3) {
            put16(e.value);
            put16(0);
        } else {
            put32(e.value);
        }
    }
    put32(0);
    b.insert(b.end(), strip.begin(), strip.end());
    return b;
}

// A little-endian 8-bit grey TIFF of one-row strips that take turns on the given
// number of distinct rows of noise: a large image from the bytes of a few rows.
Bytes sharedRowsTiff(unsigned int width, unsigned int height, unsigned int distinct)
{
    Bytes b = {'I', 'I', 42, 0, 8, 0, 0, 0};
    auto put16 = [&](unsigned int v) {
        b.push_back(static_cast<unsigned char>(v));
        b.push_back(static_cast<unsigned char>(v >> 8));
    };
    auto put32 = [&](unsigned int v) {
        for (int s = 0; s < 32; s += 8) b.push_back(static_cast<unsigned char>(v >> s));
    };
    const unsigned int entries = 9;
    const unsigned int tables = 8 + 2 + entries * 12 + 4;
    const unsigned int data = tables + 8 * height;
    const struct
    {
        unsigned short tag, type;
        unsigned int count, value;
    } list[entries] = {{256, 4, 1, width}, {257, 4, 1, height}, {258, 3, 1, 8},      {259, 3, 1, 1},
                       {262, 3, 1, 1},     {273, 4, height, tables}, {277, 3, 1, 1}, {278, 4, 1, 1},
                       {279, 4, height, tables + 4 * height}};
    put16(entries);
    for (const auto& e : list) {
        put16(e.tag);
        put16(e.type);
        put32(e.count);
        put32(e.value);
    }
    put32(0);
    for (unsigned int r = 0; r < height; ++r) put32(data + width * (r % distinct));
    for (unsigned int r = 0; r < height; ++r) put32(width);
    std::uint32_t state = 2463534242u;
    for (unsigned int i = 0; i < width * distinct; ++i) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        b.push_back(static_cast<unsigned char>(state >> 24));
    }
    return b;
}

std::vector<Entry> greyEntries(unsigned int width, unsigned int height)
{
    return {{256, 4, width}, {257, 4, height}, {258, 3, 8}, {259, 3, 1}, {262, 3, 1}, {278, 4, height}};
}

// A grey TIFF whose strips of the given rows are compressed: large images in
// small files. Only the first `decoded` bytes of pixels are written, so a file
// may claim far more rows than its data decode to.
bool writeCompressed(const std::string& name, unsigned int width, unsigned int height, unsigned int rowsPerStrip,
                     int compression, long long decoded, bool noise)
{
    if (!TIFFIsCODECConfigured(static_cast<uint16_t>(compression))) return false;
    TIFF* tif = TIFFOpen(name.c_str(), "wl");
    if (!tif) return false;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, compression);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, rowsPerStrip);
    const long long stripBytes = static_cast<long long>(width) * rowsPerStrip;
    std::vector<unsigned char> strip(static_cast<std::size_t>(stripBytes));
    std::uint32_t state = 2463534242u;
    bool ok = true;
    long long left = decoded;
    for (std::uint32_t s = 0; ok && left > 0 && s < TIFFNumberOfStrips(tif); ++s) {
        const long long n = left < stripBytes ? left : stripBytes;
        for (long long i = 0; i < n; ++i) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            strip[static_cast<std::size_t>(i)] = noise ? static_cast<unsigned char>(state >> 24) : 0;
        }
        ok = TIFFWriteEncodedStrip(tif, s, strip.data(), static_cast<tmsize_t>(n)) >= 0;
        left -= n;
    }
    TIFFClose(tif);
    return ok;
}

}  // namespace

// The halvings a read makes while the rows arrive: for a plain 8- or 16-bit image
// every level down to the last above 63 pixels a side, each the halving of the one
// before it; none otherwise.
void checkHalvings(const std::string& path)
{
    ImageReader reader;
    reader.setHalving(true);
    Image image;
    reader.read(image, path);
    const std::vector<std::unique_ptr<Image>> levels = reader.takeHalvings();
    std::size_t expected = 0;
    if ((image.getDepth() == 8 || image.getDepth() == 16) && !image.getColormap())
        for (int w = image.getWidth(), h = image.getHeight(); w > 63 && h > 63; w /= 2, h /= 2) ++expected;
    if (levels.size() != expected) throw std::logic_error("halvings missing or beyond the plain levels");
    // Compared in bands of rows, so that the check holds little beside the read.
    const int band = 64;
    const Image* previous = &image;
    for (const std::unique_ptr<Image>& level : levels) {
        if (!level || level->getWidth() != previous->getWidth() / 2 || level->getHeight() != previous->getHeight() / 2 ||
            level->getDepth() != previous->getDepth())
            throw std::logic_error("halving read of the wrong size");
        const std::size_t line = static_cast<std::size_t>(previous->bytesPerLine());
        for (int r = 0; r < level->getHeight(); r += band) {
            const int rows = std::min(2 * band, previous->getHeight() - 2 * r);
            Image part(previous->getWidth(), rows, previous->getDepth());
            std::memcpy(part.getData(), previous->getPixels()[2 * r], line * static_cast<std::size_t>(rows));
            Image halved;
            ResizeXForm(NearestNeighbour).halve(halved, part);
            const int compared = std::min(band, level->getHeight() - r);
            if (halved.getWidth() != level->getWidth() || halved.getHeight() != compared ||
                std::memcmp(level->getPixels()[r], halved.getData(),
                            static_cast<std::size_t>(level->bytesPerLine()) * static_cast<std::size_t>(compared)) != 0)
                throw std::logic_error("halving read differs from the halving of the level before");
        }
        previous = level.get();
    }
}

void readTiffImage(const std::string& path)
{
    checkImageFile(path);
    checkHalvings(path);
}

void writeTiffImageSeeds(const std::string& folder)
{
    // The system's writer: grey, 16-bit grey, palette, RGB and four samples.
    ImageWriter writer;
    writer.write(patterned(8, 8, 8), folder + "/writer-grey8.tif", true);
    writer.write(patterned(8, 8, 16), folder + "/writer-grey16.tif", true);
    Image palette = patterned(8, 8, 8);
    palette.setColormap(Colormap::flag());
    writer.write(palette, folder + "/writer-palette.tif", true);
    writer.write(patterned(8, 8, 24), folder + "/writer-rgb.tif", true);
    writer.write(patterned(7, 5, 32), folder + "/writer-rgba.tif", true);
    // Large enough to be halved while read: odd sizes, 8-bit and 16-bit.
    writer.write(patterned(131, 67, 8), folder + "/writer-halved-grey8.tif", true);
    writer.write(patterned(65, 129, 16), folder + "/writer-halved-grey16.tif", true);

    // The TIFF library: big-endian, compressed, white-is-zero and calibrated forms.
    writeTiff(folder + "/writer-lib-grey8-be-lzw.tif", 8, 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_LZW, true);
    writeTiff(folder + "/writer-lib-grey8-white.tif", 8, 1, PHOTOMETRIC_MINISWHITE, COMPRESSION_NONE, false);
    writeTiff(folder + "/writer-lib-grey16-be.tif", 16, 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_NONE, true);
    writeTiff(folder + "/writer-lib-palette-packbits.tif", 8, 1, PHOTOMETRIC_PALETTE, COMPRESSION_PACKBITS, false);
    writeTiff(folder + "/writer-lib-rgb-deflate.tif", 8, 3, PHOTOMETRIC_RGB, COMPRESSION_ADOBE_DEFLATE, false);
    writeTiff(folder + "/writer-lib-rgba.tif", 8, 4, PHOTOMETRIC_RGB, COMPRESSION_NONE, true);
    // Large images that compress well: zeros in one deflated, ZSTD or LZMA strip,
    // and a tall one-column image in many strips.
    writeCompressed(folder + "/writer-lib-zeros-deflate.tif", 2048, 2048, 2048, COMPRESSION_ADOBE_DEFLATE,
                    2048LL * 2048, false);
    writeCompressed(folder + "/writer-lib-zeros-zstd.tif", 2048, 2048, 2048, COMPRESSION_ZSTD, 2048LL * 2048, false);
    writeCompressed(folder + "/writer-lib-zeros-lzma.tif", 1024, 1024, 256, COMPRESSION_LZMA, 1024LL * 1024, false);
    writeCompressed(folder + "/writer-lib-tall-lzw.tif", 1, 65536, 4096, COMPRESSION_LZW, 65536, false);
    // Noise in LZW strips of 16 rows, halved while read.
    writeCompressed(folder + "/writer-lib-halved-lzw.tif", 130, 66, 16, COMPRESSION_LZW, 130LL * 66, true);

    // The refused files of the reader's tests.
    writeBytes(folder + "/hostile-huge.tif", handMadeTiff(greyEntries(0x80000000u, 1), Bytes(16, 0), 16));
    writeBytes(folder + "/hostile-large.tif", handMadeTiff(greyEntries(100000, 100000), Bytes(16, 0), 16));
    writeBytes(folder + "/hostile-truncated.tif", handMadeTiff(greyEntries(64, 64), Bytes(100, 1), 64 * 64));
    const std::vector<Entry> ycbcr = {{256, 4, 8}, {257, 4, 8}, {258, 3, 8}, {259, 3, 1},
                                      {262, 3, 6}, {277, 3, 3}, {278, 4, 8}, {530, 3, 2 | (2 << 16)}};
    writeBytes(folder + "/hostile-ycbcr.tif", handMadeTiff(ycbcr, Bytes(96, 0), 96));
    writeTiff(folder + "/hostile-tiled.tif", 8, 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_NONE, false,
              PLANARCONFIG_CONTIG, 16);
    writeTiff(folder + "/hostile-planes.tif", 8, 3, PHOTOMETRIC_RGB, COMPRESSION_NONE, false, PLANARCONFIG_SEPARATE);
    writeTiff(folder + "/hostile-bits1.tif", 1, 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_NONE, false);
    writeBytes(folder + "/hostile-junk.tif", {'I', 'I', '*', 0, 0xff, 0xff, 0xff, 0x7f});
    // A few kilobytes of deflated noise for an image that claims 8 Mi rows of one
    // byte, and zeros that stop after a tenth of the image.
    writeCompressed(folder + "/hostile-tall-short.tif", 1, 8u << 20, 8u << 20, COMPRESSION_ADOBE_DEFLATE, 5000, true);
    writeCompressed(folder + "/hostile-zeros-short.tif", 4096, 4096, 4096, COMPRESSION_ADOBE_DEFLATE,
                    4096LL * 409, false);
    // Plain strips on the bytes of two rows for an image of 32 MiB, and an image of
    // four distinct rows that reads; a row of 64 MiB under a compression the TIFF
    // library does not know.
    writeBytes(folder + "/hostile-shared-rows-wide.tif", sharedRowsTiff(16384, 2048, 2));
    writeBytes(folder + "/writer-shared-rows.tif", sharedRowsTiff(256, 256, 4));
    std::vector<Entry> unknown = {{256, 4, 33554656}, {257, 4, 1}, {258, 3, 16}, {259, 3, 40000}, {262, 3, 1},
                                  {278, 4, 1}};
    writeBytes(folder + "/hostile-unknown-compression.tif", handMadeTiff(unknown, Bytes(800, 7), 800));
}
