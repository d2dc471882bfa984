#ifndef BENCH_TIFFVIEWPEER_H
#define BENCH_TIFFVIEWPEER_H

// The slice-step peer of the benchmarks: a TIFF file of side x side pixels opened
// with libtiff, its scanlines read one by one, the rows and columns of a square view
// of viewSide pixels sampled and brought to 8 bits (the high byte of 16-bit samples).

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <tiffio.h>

inline bool libtiffView(const std::string& name, int side, int depth, int viewSide, std::vector<unsigned char>& view)
{
    view.resize(static_cast<std::size_t>(viewSide) * viewSide);
    std::vector<int> columns(static_cast<std::size_t>(viewSide));
    for (int x = 0; x < viewSide; ++x) columns[x] = static_cast<int>(static_cast<long long>(x) * side / viewSide);
    TIFF* tif = TIFFOpen(name.c_str(), "r");
    if (!tif) return false;
    std::vector<unsigned char> line(static_cast<std::size_t>(TIFFScanlineSize(tif)));
    int next = 0;
    for (int r = 0; r < side; ++r) {
        TIFFReadScanline(tif, line.data(), static_cast<uint32_t>(r), 0);
        while (next < viewSide && static_cast<long long>(next) * side / viewSide == r) {
            unsigned char* out = view.data() + static_cast<std::size_t>(next) * viewSide;
            if (depth == 16) {
                for (int x = 0; x < viewSide; ++x) {
                    std::uint16_t v;
                    std::memcpy(&v, line.data() + 2 * columns[x], 2);
                    out[x] = static_cast<unsigned char>(v >> 8);
                }
            } else {
                for (int x = 0; x < viewSide; ++x) out[x] = line[static_cast<std::size_t>(columns[x])];
            }
            ++next;
        }
    }
    TIFFClose(tif);
    return true;
}

#endif
