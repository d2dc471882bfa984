#include "imaging/resizexform.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "foundation/exception.h"
#include "imaging/colormap.h"
#include "imaging/image.h"
#include "imaging/matrixresize.h"
#include "imaging/pixelmatrix.h"

namespace {

// rintf of the single-precision quotient, as an int; 0 for a zero divisor, the
// quotient clamped to the range of int.
int roundedQuotient(long long numerator, int denominator)
{
    if (denominator == 0) return 0;
    const float q = std::rint(static_cast<float>(numerator) / static_cast<float>(denominator));
    if (!(q > static_cast<float>(INT_MIN))) return INT_MIN;
    if (!(q < static_cast<float>(INT_MAX))) return INT_MAX;
    return static_cast<int>(q);
}

// Copies the pixels of one output row from the source row through the column table.
template <int N>
void sampleRow(const unsigned char* source, const int* columns, int width, unsigned char* out)
{
    if constexpr (N == 1) {
        for (int x = 0; x < width; ++x) out[x] = source[columns[x]];
    } else if constexpr (N == 2) {
        for (int x = 0; x < width; ++x) std::memcpy(out + 2 * x, source + 2 * columns[x], 2);
    } else if constexpr (N == 3) {
        for (int x = 0; x < width; ++x) {
            const unsigned char* s = source + 3 * columns[x];
            out[3 * x] = s[0];
            out[3 * x + 1] = s[1];
            out[3 * x + 2] = s[2];
        }
    } else {
        for (int x = 0; x < width; ++x) std::memcpy(out + 4 * x, source + 4 * columns[x], 4);
    }
}

// Byte `offset` of every pixel of an image of `bpp` bytes per pixel into a matrix of
// the image's size, and back: the channel exchange of the halving.
void takeChannel(const Image& image, int offset, int bpp, PixelMatrix<unsigned char>& m)
{
    const int h = image.getHeight();
    const int w = image.getWidth();
    m.setSize(h, w);
    if (w <= 0) return;
    for (int r = 0; r < h; ++r) {
        const unsigned char* __restrict s = image.getPixels()[r] + offset;
        unsigned char* __restrict d = m[r].data();
        if (bpp == 1)
            std::memcpy(d, s, static_cast<std::size_t>(w));
        else if (bpp == 3)
            for (int x = 0; x < w; ++x) d[x] = s[3 * x];
        else
            for (int x = 0; x < w; ++x) d[x] = s[4 * x];
    }
}

void putChannel(Image& image, int offset, int bpp, const PixelMatrix<unsigned char>& m)
{
    const int h = image.getHeight();
    const int w = image.getWidth();
    if (w <= 0) return;
    for (int r = 0; r < h; ++r) {
        const unsigned char* __restrict s = m[r].data();
        unsigned char* __restrict d = image.getPixels()[r] + offset;
        if (bpp == 1)
            std::memcpy(d, s, static_cast<std::size_t>(w));
        else if (bpp == 3)
            for (int x = 0; x < w; ++x) d[3 * x] = s[x];
        else
            for (int x = 0; x < w; ++x) d[4 * x] = s[x];
    }
}

// An 8-bit destination without colormap stays plain when it is reused.
void dropColormap(Image& image)
{
    if (image.isIndexed()) image.setGrayscale(0);
}

}  // namespace

ResizeXForm::ResizeXForm(InterpolationMode m) : mode(m), aspectFriendly(false), targetWidth(0), targetHeight(0) {}

ResizeXForm::~ResizeXForm() = default;

void ResizeXForm::convertSize(int& width, int& height) const
{
    const int sw = width;
    const int sh = height;
    if (!aspectFriendly) {
        width = targetWidth;
        height = targetHeight;
        return;
    }
    const long long a = static_cast<long long>(targetHeight) * sw;
    const long long b = static_cast<long long>(targetWidth) * sh;
    if (a > b) {
        width = targetWidth;
        height = roundedQuotient(b, sw);
    } else {
        width = roundedQuotient(a, sh);
        height = targetHeight;
    }
}

void ResizeXForm::apply(Image& destination, const Image& source) const
{
    int w = source.getWidth();
    int h = source.getHeight();
    convertSize(w, h);
    if (w == source.getWidth() && h == source.getHeight()) {
        destination = source;
        if (!source.isIndexed()) dropColormap(destination);
        return;
    }
    // Only nearest-neighbour sampling is offered; the linear mode falls back to it.
    nearestResize(destination, source);
}

void ResizeXForm::apply(Image& image) const
{
    int w = image.getWidth();
    int h = image.getHeight();
    convertSize(w, h);
    if (w == image.getWidth() && h == image.getHeight()) return;
    Image resized;
    apply(resized, image);
    image.swap(resized);
}

void ResizeXForm::nearestResize(Image& destination, const Image& source) const
{
    if (&destination == &source) {
        const Image copy(source);
        nearestResize(destination, copy);
        return;
    }
    const int sw = source.getWidth();
    const int sh = source.getHeight();
    int w = sw;
    int h = sh;
    convertSize(w, h);
    destination.init(w, h, source.getDepth());
    if (source.isIndexed())
        destination.setColormap(*source.getColormap());
    else
        dropColormap(destination);
    if (w <= 0 || h <= 0) return;
    if (sw <= 0 || sh <= 0)
        raise<SizeError>("void ResizeXForm::nearestResize(Image&, const Image&) const", "Cannot resize an empty image");

    std::vector<int> columns(static_cast<std::size_t>(w));
    for (int x = 0; x < w; ++x)
        columns[x] = static_cast<int>(
            std::floor(static_cast<float>(static_cast<long long>(x) * sw) / static_cast<float>(w)));

    const int bpp = source.bytesPerPixel();
    const std::size_t lineBytes = static_cast<std::size_t>(w) * static_cast<std::size_t>(bpp);
    const unsigned char* data = source.getData();
    const std::size_t sourceLine = static_cast<std::size_t>(source.bytesPerLine());
    unsigned char* out = destination.getData();
    int previous = -1;
    for (int y = 0; y < h; ++y, out += lineBytes) {
        const int sy = static_cast<int>(
            std::floor(static_cast<double>(static_cast<long long>(y) * sh) / static_cast<double>(h)));
        // An enlarged image repeats source rows: copy the output row already made.
        if (sy == previous) {
            std::memcpy(out, out - lineBytes, lineBytes);
            continue;
        }
        previous = sy;
        const unsigned char* row = data + static_cast<std::size_t>(sy) * sourceLine;
        switch (bpp) {
        case 1: sampleRow<1>(row, columns.data(), w, out); break;
        case 2: sampleRow<2>(row, columns.data(), w, out); break;
        case 3: sampleRow<3>(row, columns.data(), w, out); break;
        case 4: sampleRow<4>(row, columns.data(), w, out); break;
        default: break;
        }
    }
}

void ResizeXForm::halve(Image& destination, const Image& source)
{
    // The destination is allocated before the source is read.
    if (&destination == &source) {
        if (source.bytesPerPixel() == 0) return;
        const Image copy(source);
        halve(destination, copy);
        return;
    }
    switch (source.getDepth()) {
    case 8:
        if (!source.isIndexed() || source.getColormap()->isIdentity()) {
            halveGrayscaleImage(destination, source);
        } else {
            Image colour(source);
            colour.make24bits();
            halveTrueColorImage(destination, colour);
        }
        break;
    case 16: halve16(destination, source); break;
    case 24:
    case 32: halveTrueColorImage(destination, source); break;
    default: break;
    }
}

void ResizeXForm::halveGrayscaleImage(Image& destination, const Image& source) const
{
    destination.init(source.getWidth() / 2, source.getHeight() / 2, 8);
    dropColormap(destination);
    // A plain image or one indexed through the identity: the bytes are the grey levels.
    PixelMatrix<unsigned char> channel;
    takeChannel(source, 0, 1, channel);
    MatrixResize<float> halver;
    halver.halve(channel);
    putChannel(destination, 0, 1, channel);
}

void ResizeXForm::halveTrueColorImage(Image& destination, const Image& source)
{
    const int depth = source.getDepth();
    destination.init(source.getWidth() / 2, source.getHeight() / 2, depth);
    MatrixResize<float> halver;
    halver.addMonitor(*this);
    PixelMatrix<unsigned char> channel;
    const int channels = depth / 8;
    for (int c = 0; c < channels; ++c) {
        takeChannel(source, c, channels, channel);
        halver.halve(channel);
        putChannel(destination, c, channels, channel);
    }
}

// Truncated means of the 2 x 2 blocks of 16-bit samples.
void ResizeXForm::halve16(Image& destination, const Image& source) const
{
    const int w = source.getWidth() / 2;
    const int h = source.getHeight() / 2;
    destination.init(w, h, 16);
    for (int y = 0; y < h; ++y) {
        const unsigned char* a = source.getPixels()[2 * y];
        const unsigned char* b = source.getPixels()[2 * y + 1];
        unsigned char* out = destination.getPixels()[y];
        for (int x = 0; x < w; ++x) {
            std::uint16_t s[4];
            std::memcpy(s, a + 4 * x, 4);
            std::memcpy(s + 2, b + 4 * x, 4);
            const std::uint16_t mean =
                static_cast<std::uint16_t>((static_cast<unsigned int>(s[0]) + s[1] + s[2] + s[3]) >> 2);
            std::memcpy(out + 2 * x, &mean, 2);
        }
    }
}
