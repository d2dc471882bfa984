/*
 * Converts between pixel matrices and images. Reading resizes the matrix to the image, copies grey
 * samples or one colour channel row by row and takes over the pixel calibration. Writing always
 * produces an 8-bit image, by one of three routes: the low byte of each value, the matrix's own
 * range mapped onto two given bytes, or a given window mapped onto them. The mapping routes
 * compute one factor up front with mappingFactor and then pass each element through mapped, which
 * ends in toByte for types other than bool.
 */
#include <cmath>
#include <cstdint>

#include "imaging/colormap.h"
#include "imaging/colormaptables.h"
#include "imaging/image.h"
#include "imaging/imagewriter.h"
#include "imaging/pixelmatrix.h"
#include "linalg/vorlaarithmetic.h"

namespace {

// A value of the matrix as an image byte: reals truncated toward zero, then the
// low 8 bits.
template <class T>
inline unsigned char toByte(T v)
{
    // Values wrap rather than saturate: 300 becomes 44, and -1.5 is truncated to -1 and becomes
    // 255.
    if constexpr (vorla::isBool<T>)
        return v ? 1 : 0;
    else if constexpr (vorla::isFloating<T>)
        return static_cast<unsigned char>(vorla::truncToInt(v));
    else
        return static_cast<unsigned char>(v);
}

// The mapping factor (b - a) / span in the arithmetic of T.
template <class T>
T mappingFactor(unsigned char a, unsigned char b, T span)
{
    // The span must not be zero; both callers deal with that case before calling. For reals, a =
    // 0, b = 255 and span 2 give 127.5. An integer T cannot hold a fraction, so its factor is a
    // whole number. The bytes are subtracted as int, so b may be smaller than a, which gives a
    // falling ramp for signed and real types.
    if constexpr (vorla::isBool<T>)
        return a != b;
    else if constexpr (vorla::isFloating<T>)
        return static_cast<T>(static_cast<int>(b) - static_cast<int>(a)) / span;
    else
        return vorla::div(static_cast<T>(static_cast<int>(b) - static_cast<int>(a)), span);
}

// a + (v - origin) * s, in the arithmetic of T, as an image byte.
template <class T>
inline unsigned char mapped(T v, T origin, T s, unsigned char a)
{
    // With origin -1, factor 127.5 and a = 0, the real value 0 scales to 127.5 and is stored as
    // 127.
    const T scaled = vorla::mul(vorla::sub(v, origin), s);
    if constexpr (vorla::isFloating<T>) {
        // A NaN element maps onto a.
        if (std::isnan(scaled)) return a;
    }
    // For a signed 8-bit T, a byte such as 200 turns into -56 on conversion, and toByte brings it
    // back to 200.
    if constexpr (vorla::isBool<T>)
        return static_cast<unsigned char>(a + (scaled ? 1 : 0));
    else
        return toByte(vorla::add(static_cast<T>(a), scaled));
}

}  // namespace

template <class T>
PixelMatrix<T>::PixelMatrix(const Image& image)
{
    convertFromImage(image);
}

template <class T>
void PixelMatrix<T>::convertFromImage(const Image& image)
{
    const int h = image.getHeight();
    const int w = image.getWidth();
    this->setSize(h, w);
    // The stored bytes are copied as they are, so an indexed image yields its colormap indices,
    // not colours. For depths other than 8 and 16 no pixel is copied here; only the size and the
    // calibration are taken over.
    if (image.getDepth() == 8) {
        for (int i = 0; i < h; ++i) {
            const unsigned char* s = image.getPixels()[i];
            T* d = this->rows_[i].data();
            for (int j = 0; j < w; ++j) d[j] = static_cast<T>(s[j]);
        }
    } else if (image.getDepth() == 16) {
        for (int i = 0; i < h; ++i) {
            // Each row is read as 16-bit samples in the machine's own byte order; a narrower
            // integer T keeps only their low bits.
            const auto* s = reinterpret_cast<const std::uint16_t*>(image.getPixels()[i]);
            T* d = this->rows_[i].data();
            for (int j = 0; j < w; ++j) d[j] = static_cast<T>(s[j]);
        }
    }
    setPixelCalibration(image.getHeader().getPixelCalibration());
}

template <class T>
void PixelMatrix<T>::convertFromImage(const Image& image, ImageChannel channel)
{
    const int depth = image.getDepth();
    const int offset = static_cast<int>(channel);
    // These images have one sample per pixel, so the channel plays no part and the plain
    // conversion does all the work, calibration included.
    if ((depth == 8 && !image.isIndexed()) || depth == 16) {
        convertFromImage(image);
        return;
    }
    const int h = image.getHeight();
    const int w = image.getWidth();
    this->setSize(h, w);
    // An indexed image has just the three table channels, so a channel value of 3 copies nothing
    // here, though it is valid for 32-bit pixels below.
    if (depth == 8 && offset >= 0 && offset < 3) {
        // The tables are built once before the loops, which leaves one lookup per pixel.
        const ColormapTables t(*image.getColormap());
        const unsigned char* table = offset == 0 ? t.red : offset == 1 ? t.green : t.blue;
        for (int i = 0; i < h; ++i) {
            const unsigned char* s = image.getPixels()[i];
            T* d = this->rows_[i].data();
            for (int j = 0; j < w; ++j) d[j] = static_cast<T>(table[s[j]]);
        }
    } else if ((depth == 24 || depth == 32) && offset >= 0 && offset < depth / 8) {
        // The channel's value is the byte position inside a pixel: in a 24-bit image, channel 2
        // reads bytes 2, 5, 8 and so on of each row. The bound depth / 8 keeps it from running
        // into the next pixel.
        const int bpp = depth / 8;
        for (int i = 0; i < h; ++i) {
            const unsigned char* s = image.getPixels()[i] + offset;
            T* d = this->rows_[i].data();
            for (int j = 0; j < w; ++j, s += bpp) d[j] = static_cast<T>(*s);
        }
    }
    setPixelCalibration(image.getHeader().getPixelCalibration());
}

template <class T>
void PixelMatrix<T>::convertToImage(Image& image) const
{
    const int n = this->n_;
    const int p = this->p_;
    // The image takes width before height, the reverse of the matrix's rows and columns. The
    // calibration is not passed on to the image.
    image.init(p, n, 8);
    for (int i = 0; i < n; ++i) {
        const T* s = this->rows_[i].data();
        unsigned char* d = image.getPixels()[i];
        for (int j = 0; j < p; ++j) d[j] = toByte(s[j]);
    }
}

template <class T>
void PixelMatrix<T>::convertToImage(Image& image, unsigned char a, unsigned char b) const
{
    const Vector<T> r = this->range();
    const T min = r[0];
    const T max = r[1];
    const int n = this->n_;
    const int p = this->p_;
    image.init(p, n, 8);
    // A constant matrix has a span of 0, which the factor would divide by, so every pixel gets a
    // instead.
    if (max == min) {
        for (int i = 0; i < n; ++i) {
            unsigned char* d = image.getPixels()[i];
            for (int j = 0; j < p; ++j) d[j] = a;
        }
        return;
    }
    const T s = mappingFactor<T>(a, b, vorla::sub(max, min));
    for (int i = 0; i < n; ++i) {
        const T* v = this->rows_[i].data();
        unsigned char* d = image.getPixels()[i];
        for (int j = 0; j < p; ++j) d[j] = mapped(v[j], min, s, a);
    }
}

template <class T>
void PixelMatrix<T>::convertToImage(Image& image, T low, T high, unsigned char a, unsigned char b) const
{
    const int n = this->n_;
    const int p = this->p_;
    image.init(p, n, 8);
    // With high equal to low no value lies strictly inside the window.
    const T s = high == low ? T(0) : mappingFactor<T>(a, b, vorla::sub(high, low));
    for (int i = 0; i < n; ++i) {
        const T* v = this->rows_[i].data();
        unsigned char* d = image.getPixels()[i];
        for (int j = 0; j < p; ++j) {
            // The ends are stored directly, so they are exactly a and b whatever the factor rounds
            // to. The order matters when low equals high: at 5, the value 5 gives a and 6 gives b.
            // A real NaN fails both tests and reaches mapped, which returns a.
            if (v[j] <= low)
                d[j] = a;
            else if (v[j] >= high)
                d[j] = b;
            else
                d[j] = mapped(v[j], low, s, a);
        }
    }
}

template <class T>
void PixelMatrix<T>::saveAsImage(const std::string& fileName, bool overwrite) const
{
    Image image;
    // The unscaled conversion is used, so reals between 0 and 1 are written as 0 or 1; to save a
    // stretched picture, convert with a range first and write that image.
    convertToImage(image);
    ImageWriter writer;
    writer.write(image, fileName, overwrite);
}

// Members are instantiated one by one because their bodies are visible only in this translation
// unit. A member template defined here needs its own line in the macro, or callers elsewhere fail
// to link; a new element type needs its own use below.
#define IMAGING_PIXELMATRIX_IMAGE(T)                                                                         \
    template PixelMatrix<T>::PixelMatrix(const Image&);                                                      \
    template void PixelMatrix<T>::convertFromImage(const Image&);                                            \
    template void PixelMatrix<T>::convertFromImage(const Image&, ImageChannel);                              \
    template void PixelMatrix<T>::convertToImage(Image&) const;                                              \
    template void PixelMatrix<T>::convertToImage(Image&, unsigned char, unsigned char) const;                \
    template void PixelMatrix<T>::convertToImage(Image&, T, T, unsigned char, unsigned char) const;          \
    template void PixelMatrix<T>::saveAsImage(const std::string&, bool) const;

IMAGING_PIXELMATRIX_IMAGE(bool)
IMAGING_PIXELMATRIX_IMAGE(char)
IMAGING_PIXELMATRIX_IMAGE(unsigned char)
IMAGING_PIXELMATRIX_IMAGE(short)
IMAGING_PIXELMATRIX_IMAGE(unsigned short)
IMAGING_PIXELMATRIX_IMAGE(int)
IMAGING_PIXELMATRIX_IMAGE(unsigned int)
IMAGING_PIXELMATRIX_IMAGE(float)
IMAGING_PIXELMATRIX_IMAGE(double)
IMAGING_PIXELMATRIX_IMAGE(long double)
