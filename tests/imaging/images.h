#ifndef TESTS_IMAGING_IMAGES_H
#define TESTS_IMAGING_IMAGES_H

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <tiffio.h>

#include "imaging/colormap.h"
#include "imaging/image.h"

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
                const std::uint16_t v = static_cast<std::uint16_t>(f(r, c, 0));
                std::memcpy(row + 2 * c, &v, 2);
            } else {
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
            const std::size_t n = colormap.size() / 3;
            TIFFSetField(tif, TIFFTAG_COLORMAP, colormap.data(), colormap.data() + n, colormap.data() + 2 * n);
        }
        const int bytes = bits / 8;
        bool ok = true;
        if (tileSize > 0) {
            TIFFSetField(tif, TIFFTAG_TILEWIDTH, tileSize);
            TIFFSetField(tif, TIFFTAG_TILELENGTH, tileSize);
            std::vector<unsigned char> tile(static_cast<std::size_t>(TIFFTileSize(tif)), 0);
            for (int y = 0; y < height; y += tileSize)
                for (int x = 0; x < width; x += tileSize)
                    ok = ok && TIFFWriteTile(tif, tile.data(), x, y, 0, 0) >= 0;
        } else if (bits != 8 && bits != 16) {
            std::vector<unsigned char> line(static_cast<std::size_t>(TIFFScanlineSize(tif)), 0);
            for (int r = 0; r < height; ++r) ok = ok && TIFFWriteScanline(tif, line.data(), r, 0) >= 0;
        } else if (planar == PLANARCONFIG_SEPARATE) {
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
                            line[(c * samples + s)] = static_cast<unsigned char>(v);
                        } else {
                            const std::uint16_t w = static_cast<std::uint16_t>(v * 251);
                            std::memcpy(&line[(c * samples + s) * 2], &w, 2);
                        }
                    }
                ok = ok && TIFFWriteScanline(tif, line.data(), r, 0) >= 0;
            }
        }
        TIFFClose(tif);
        return ok;
    }
};

#endif
