/*
 * Builds the inputs of the imaging tests at three levels: images in memory whose pixels come from
 * a formula, TIFF files written through libtiff, and TIFF files put together byte by byte.
 * TiffFixture can make just what the library agrees to write, while StripLayout lays out header,
 * directory and strip tables itself, so its strips can overlap. noiseBytes and encodedStrip
 * produce payloads, raw or compressed, of the kind StripLayout takes as data. A 16-bit image
 * sample lies at byte 2 * c of its row in the host's byte order, which makeImage writes and
 * sample16 reads back.
 */
#ifndef TESTS_IMAGING_IMAGES_H
#define TESTS_IMAGING_IMAGES_H

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <tiffio.h>

#include "foundation/progressmonitor.h"
#include "imaging/colormap.h"
#include "imaging/image.h"
#include "imaging/imagereader.h"

// Cancels the reader once the given row has been reported.
class CancelAtRow : public ProgressMonitor
{
public:
    CancelAtRow(ImageReader& reader, unsigned int row) : reader_(reader), row_(row) {}
    void subjectProgressed(unsigned int done, unsigned int) override
    {
        // Equality, not "at least": if reports came as 8, 16, 24, a row_ of 10 would cancel
        // nothing.
        if (done == row_) reader_.cancel();
    }

private:
    // Held by reference, so the reader has to outlive this monitor.
    ImageReader& reader_;
    unsigned int row_;
};

// An image whose byte b of pixel (r, c) is f(r, c, b); 16-bit images take one
// sample f(r, c, 0).
template <class F>
Image makeImage(int width, int height, int depth, F f)
{
    Image image(width, height, depth);
    for (int r = 0; r < height; ++r) {
        unsigned char* row = image.getPixels()[r];
        for (int c = 0; c < width; ++c) {
            if (depth == 16) {
                // Keeps the low 16 bits of f; memcpy then stores them without asking for an
                // aligned address in the byte row.
                const std::uint16_t v = static_cast<std::uint16_t>(f(r, c, 0));
                std::memcpy(row + 2 * c, &v, 2);
            } else {
                // At depth 24, pixel c = 2 fills bytes 6, 7 and 8 from b = 0, 1 and 2.
                for (int b = 0; b < depth / 8; ++b)
                    row[c * (depth / 8) + b] = static_cast<unsigned char>(f(r, c, b));
            }
        }
    }
    return image;
}

inline std::uint16_t sample16(const Image& image, int r, int c)
{
    std::uint16_t v;
    std::memcpy(&v, image.getPixels()[r] + 2 * c, 2);
    return v;
}

inline Colormap rampColormap(int n, int redStep, int greenStep, int blueStep)
{
    Colormap map(n);
    for (int i = 0; i < n; ++i) {
        // Products wrap modulo 256: entry 100 with step 3 is 300, stored as 44.
        map.getRed()[i] = static_cast<unsigned char>(i * redStep);
        map.getGreen()[i] = static_cast<unsigned char>(i * greenStep);
        map.getBlue()[i] = static_cast<unsigned char>(i * blueStep);
    }
    return map;
}

// A TIFF written directly through the TIFF library, for the reader's tests.
struct TiffFixture
{
    int width = 4;
    int height = 3;
    int bits = 8;
    int samples = 1;
    int photometric = PHOTOMETRIC_MINISBLACK;
    int planar = PLANARCONFIG_CONTIG;
    int resolutionUnit = -1;  // absent
    // A negative resolution leaves its tag out of the file, while 0 is written as a value.
    float xResolution = -1.0f;
    float yResolution = -1.0f;
    std::string description;
    std::vector<std::uint16_t> colormap;  // 3 x 2^bits entries, red then green then blue
    int tileSize = 0;                     // tiled when positive
    bool bigEndian = false;
    int compression = COMPRESSION_NONE;
    int rowsPerStrip = 0;  // the library's default when 0

    // Byte (or 16-bit sample) of sample s of pixel (r, c).
    static unsigned int value(int r, int c, int s) { return static_cast<unsigned int>(r * 40 + c * 7 + s * 3); }

    // Returns false when the file cannot be opened or a pixel write fails; the results of
    // TIFFSetField do not enter into it. Tiled images and depths other than 8 and 16 get zero
    // pixels, the others get value().
    bool write(const std::string& name) const
    {
        TIFF* tif = TIFFOpen(name.c_str(), bigEndian ? "wb" : "wl");
        if (!tif) return false;
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height);
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, bits);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, samples);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, photometric);
        TIFFSetField(tif, TIFFTAG_PLANARCONFIG, planar);
        TIFFSetField(tif, TIFFTAG_COMPRESSION, compression);
        if (rowsPerStrip > 0) TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, rowsPerStrip);
        if (resolutionUnit >= 0) TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, resolutionUnit);
        if (xResolution >= 0) TIFFSetField(tif, TIFFTAG_XRESOLUTION, xResolution);
        if (yResolution >= 0) TIFFSetField(tif, TIFFTAG_YRESOLUTION, yResolution);
        if (!description.empty()) TIFFSetField(tif, TIFFTAG_IMAGEDESCRIPTION, description.c_str());
        if (!colormap.empty()) {
            // libtiff takes three pointers and reads 2^bits entries from each, so BITSPERSAMPLE
            // has to be set before. With 8 bits the 768 entries split at 256 and 512.
            const std::size_t n = colormap.size() / 3;
            TIFFSetField(tif, TIFFTAG_COLORMAP, colormap.data(), colormap.data() + n, colormap.data() + 2 * n);
        }
        const int bytes = bits / 8;
        bool ok = true;
        if (tileSize > 0) {
            TIFFSetField(tif, TIFFTAG_TILEWIDTH, tileSize);
            TIFFSetField(tif, TIFFTAG_TILELENGTH, tileSize);
            // TIFFTileSize depends on the tile tags just set. One zero buffer serves for the whole
            // grid, and x, y name the tile's first pixel: width 40 with tiles of 16 gives x = 0,
            // 16, 32.
            std::vector<unsigned char> tile(static_cast<std::size_t>(TIFFTileSize(tif)), 0);
            for (int y = 0; y < height; y += tileSize)
                for (int x = 0; x < width; x += tileSize)
                    ok = ok && TIFFWriteTile(tif, tile.data(), x, y, 0, 0) >= 0;
        } else if (bits != 8 && bits != 16) {
            std::vector<unsigned char> line(static_cast<std::size_t>(TIFFScanlineSize(tif)), 0);
            for (int r = 0; r < height; ++r) ok = ok && TIFFWriteScanline(tif, line.data(), r, 0) >= 0;
        } else if (planar == PLANARCONFIG_SEPARATE) {
            // A line of one plane holds a single sample per pixel, and the last argument of
            // TIFFWriteScanline picks the plane. Planes go out one after the other.
            std::vector<unsigned char> line(static_cast<std::size_t>(width * bytes));
            for (int s = 0; s < samples; ++s)
                for (int r = 0; r < height; ++r) {
                    for (int c = 0; c < width; ++c) line[c * bytes] = static_cast<unsigned char>(value(r, c, s));
                    ok = ok && TIFFWriteScanline(tif, line.data(), r, static_cast<uint16_t>(s)) >= 0;
                }
        } else {
            std::vector<unsigned char> line(static_cast<std::size_t>(width * samples * bytes));
            for (int r = 0; r < height; ++r) {
                for (int c = 0; c < width; ++c)
                    for (int s = 0; s < samples; ++s) {
                        const unsigned int v = value(r, c, s);
                        if (bytes == 1) {
                            // Fits a byte at the default size, where the largest value is 2 * 40 +
                            // 3 * 7 = 101; in larger images it wraps.
                            line[(c * samples + s)] = static_cast<unsigned char>(v);
                        } else {
                            // The factor spreads small values over both bytes, so that swapped or
                            // dropped bytes show: 101 becomes 25351, or 0x6307.
                            const std::uint16_t w = static_cast<std::uint16_t>(v * 251);
                            std::memcpy(&line[(c * samples + s) * 2], &w, 2);
                        }
                    }
                ok = ok && TIFFWriteScanline(tif, line.data(), r, 0) >= 0;
            }
        }
        // Reached after failed writes too, since a false ok skips the remaining writes without
        // leaving the loops. Closing also writes the directory.
        TIFFClose(tif);
        return ok;
    }
};

// Bytes that look like noise (a xorshift sequence), for data that compresses badly.
inline std::vector<unsigned char> noiseBytes(std::size_t n, std::uint32_t state = 2463534242u)
{
    std::vector<unsigned char> bytes(n);
    for (unsigned char& b : bytes) {
        // A state of 0 would stay 0 through these shifts and give zero bytes, so callers must pass
        // another seed. Equal seeds give equal bytes.
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        b = static_cast<unsigned char>(state >> 24);
    }
    return bytes;
}

// The bytes the TIFF library's encoder makes of the given ones as one strip with
// the compression; empty when it cannot (a codec not configured). The file is
// written to `scratch`.
inline std::vector<unsigned char> encodedStrip(const std::string& scratch, int compression,
                                               const std::vector<unsigned char>& bytes)
{
    std::vector<unsigned char> raw;
    if (bytes.empty() || !TIFFIsCODECConfigured(static_cast<uint16_t>(compression))) return raw;
    TIFF* tif = TIFFOpen(scratch.c_str(), "w");
    if (!tif) return raw;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(bytes.size()));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, 1);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, compression);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 1);
    // The library takes a non-const buffer and may work in it, so it gets a copy.
    std::vector<unsigned char> copy = bytes;
    const bool ok = TIFFWriteEncodedStrip(tif, 0, copy.data(), static_cast<tmsize_t>(copy.size())) > 0;
    // The file must be closed before it is read again, as this completes the strip and its
    // directory.
    TIFFClose(tif);
    if (!ok || !(tif = TIFFOpen(scratch.c_str(), "r"))) return raw;
    // This is the encoded size, which may be smaller or larger than bytes.size(). A short read
    // below empties the result.
    raw.resize(static_cast<std::size_t>(TIFFGetStrileByteCount(tif, 0)));
    if (TIFFReadRawStrip(tif, 0, raw.data(), static_cast<tmsize_t>(raw.size())) != static_cast<tmsize_t>(raw.size()))
        raw.clear();
    TIFFClose(tif);
    return raw;
}

// A little-endian grey TIFF of 8- or 16-bit samples whose strips lie where the
// layout says: strip i holds counts[i] bytes at offsets[i] of the data, which
// follows the directory and the two strip tables. Strips may share or overlap.
struct StripLayout
{
    std::uint32_t width = 1;
    std::uint32_t height = 1;
    std::uint32_t rowsPerStrip = 1;
    std::uint16_t bits = 8;
    std::uint16_t compression = COMPRESSION_NONE;
    std::vector<unsigned char> data;
    // Counted from the start of data, not of the file. At least one entry is needed, with as many
    // in counts, because bytes() reads the first of both for a single strip.
    std::vector<std::uint32_t> offsets;
    std::vector<std::uint32_t> counts;

    std::vector<unsigned char> bytes() const
    {
        // Header: byte order mark, the number 42 and the directory's offset, 8, which is right
        // behind these eight bytes.
        std::vector<unsigned char> b = {'I', 'I', 42, 0, 8, 0, 0, 0};
        const auto put16 = [&](unsigned int v) {
            b.push_back(static_cast<unsigned char>(v));
            b.push_back(static_cast<unsigned char>(v >> 8));
        };
        const auto put32 = [&](std::uint32_t v) {
            for (int s = 0; s < 32; s += 8) b.push_back(static_cast<unsigned char>(v >> s));
        };
        const auto strips = static_cast<std::uint32_t>(offsets.size());
        const std::uint32_t entries = 9;
        // 8 header bytes, 2 for the entry count, 9 * 12 for the entries and 4 for the next
        // directory's offset make 122.
        const std::uint32_t tables = 8 + 2 + entries * 12 + 4;
        const std::uint32_t start = tables + (strips > 1 ? 8 * strips : 0);
        const auto entry = [&](unsigned int tag, unsigned int type, std::uint32_t count, std::uint32_t value) {
            put16(tag);
            put16(type);
            put32(count);
            // A type 3 value is 16 bits wide and sits at the front of the four-byte value field,
            // hence the padding after it.
            if (type == 3) {
                put16(value);
                put16(0);
            } else {
                put32(value);
            }
        };
        put16(entries);
        // TIFF wants the entries in ascending order of tag. Adding one means raising entries as
        // well, or the offsets computed from it are wrong.
        entry(256, 4, 1, width);
        entry(257, 4, 1, height);
        entry(258, 3, 1, bits);
        entry(259, 3, 1, compression);
        entry(262, 3, 1, PHOTOMETRIC_MINISBLACK);
        // A single offset fits in the entry itself; several need a table. With three strips the
        // offsets lie at 122, the counts at 134 and the data at 146.
        entry(273, 4, strips, strips > 1 ? tables : start + offsets[0]);
        entry(277, 3, 1, 1);
        entry(278, 4, 1, rowsPerStrip);
        entry(279, 4, strips, strips > 1 ? tables + 4 * strips : counts[0]);
        put32(0);
        if (strips > 1) {
            for (std::uint32_t o : offsets) put32(start + o);
            for (std::uint32_t c : counts) put32(c);
        }
        b.insert(b.end(), data.begin(), data.end());
        return b;
    }
};

#endif
