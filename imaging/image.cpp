/*
 * Stores a raster as one gap-free byte block plus a table of row pointers into it, with size,
 * depth and colormap kept in the header. Every length and loop bound is computed from that header,
 * so header and storage have to agree before pixels are touched. init() sets both together;
 * copying, channel extraction and the depth conversions build on it. The conversions that change
 * depth fill a temporary image and swap it in at the end, so a failure on the way leaves the
 * original as it was. Colour questions go to the colormap for indexed images and to the pixel
 * bytes otherwise.
 */
#include "imaging/image.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <utility>

#include "foundation/exception.h"
#include "geometry/boundingbox.h"
#include "imaging/colormap.h"
#include "imaging/colormaperror.h"
#include "imaging/colormaptables.h"
#include "imaging/deptherror.h"
#include "imaging/imagereader.h"
#include "imaging/imagewriter.h"
#include "imaging/pixelmatrix.h"
#include "linalg/maths.h"

namespace {

// The result 0 marks an unsupported depth; init() and holds() refuse such a depth by testing for
// it.
int bytesPerPixelOf(int depth)
{
    switch (depth) {
    case 8: return 1;
    case 16: return 2;
    case 24: return 3;
    case 32: return 4;
    default: return 0;
    }
}

const char* formatLabel(int format)
{
    switch (format) {
    case IMAGE_FORMAT_NONE: return "None";
    case IMAGE_FORMAT_UNRECOGNIZED: return "Unknwon";
    case IMAGE_FORMAT_IMG: return "IMG";
    case IMAGE_FORMAT_TIFF: return "Tiff";
    default: return "";
    }
}

}  // namespace

Image::Image() : data(nullptr), pixels(nullptr)
{
}

// Delegating to the default constructor first gives null pointers and a fully constructed object,
// so the destructor still runs and frees storage if init() throws.
Image::Image(int width, int height, int depth) : Image()
{
    init(width, height, depth);
}

Image::Image(const std::string& fileName, const std::string& directory) : Image()
{
    readFile(fileName, directory);
}

Image::Image(const Image& source) : Image()
{
    init(source.getWidth(), source.getHeight(), source.getDepth());
    const int n = dataLength();
    if (n > 0) std::memcpy(data, source.data, static_cast<std::size_t>(n));
    if (source.isIndexed()) setColormap(*source.getColormap());
}

Image& Image::operator=(const Image& source)
{
    // Assigning an image to itself would hand memcpy the same block as source and target, which is
    // undefined, so it stops here.
    if (this == &source) return *this;
    init(source.getWidth(), source.getHeight(), source.getDepth());
    const int n = dataLength();
    if (n > 0) std::memcpy(data, source.data, static_cast<std::size_t>(n));
    if (source.isIndexed()) setColormap(*source.getColormap());
    return *this;
}

Image::~Image()
{
    delete[] data;
    delete[] pixels;
}

bool Image::holds(long long width, long long height, int depth)
{
    const long long pixel = bytesPerPixelOf(depth);
    if (width < 0 || height < 0 || pixel == 0 || width > INT_MAX || height > INT_MAX) return false;
    // Pixels and row pointers together, as allocated.
    return width * height * pixel + height * static_cast<long long>(sizeof(unsigned char*)) <= INT_MAX;
}

void Image::init(int width, int height, int depth)
{
    // A matching image keeps its old pixel values, and a new block is unset, so a caller that
    // needs zeros must call clear() afterwards.
    if (data && width == getWidth() && height == getHeight() && depth == getDepth()) return;
    // Releasing before the checks is what leaves the image empty when one of them raises. It also
    // clears the header, so the sizes must be set after it.
    destroy();
    if (bytesPerPixelOf(depth) == 0) raise<DepthError>("void Image::init(...)", "Invalid depth value");
    if (!holds(width, height, depth)) raise<SizeError>("void Image::init(...)", "Invalid image size");
    header.setHeight(height);
    header.setWidth(width);
    header.setDepth(depth);
    allocatePixels();
}

// Takes its sizes from the header, which must be filled in first, and frees whatever storage the
// image had.
void Image::allocatePixels()
{
    delete[] data;
    delete[] pixels;
    // Both pointers are null before new runs, so an allocation that throws cannot leave them
    // pointing at freed memory for the destructor to delete again.
    data = nullptr;
    pixels = nullptr;
    const int n = dataLength();
    const int h = getHeight();
    // A zero length still yields a non-null pointer, so an image of zero width or height counts as
    // holding data in init() and print().
    data = new unsigned char[n > 0 ? static_cast<std::size_t>(n) : 0u];
    pixels = new unsigned char*[h > 0 ? static_cast<std::size_t>(h) : 0u];
    const int line = bytesPerLine();
    // Row r starts at r * line: for width 10 and depth 24 a line is 30 bytes, and row 2 starts at
    // byte 60.
    for (int r = 0; r < h; ++r) pixels[r] = data + static_cast<std::ptrdiff_t>(r) * line;
}

void Image::clear()
{
    const int n = dataLength();
    if (data && n > 0) std::memset(data, 0, static_cast<std::size_t>(n));
}

// Forgets the storage without freeing it. The caller must already have released the blocks or
// taken them over, as destroy() does; otherwise they leak.
void Image::reset()
{
    data = nullptr;
    pixels = nullptr;
    header.clear();
}

void Image::destroy()
{
    delete[] data;
    delete[] pixels;
    reset();
}

int Image::bytesPerPixel() const
{
    return bytesPerPixelOf(getDepth());
}

int Image::bytesPerLine() const
{
    return static_cast<int>(static_cast<long long>(getWidth()) * bytesPerPixel());
}

int Image::dataLength() const
{
    // The product is formed in long long and then narrowed; sizes accepted by init() fit an int
    // because holds() bounds the whole allocation.
    return static_cast<int>(static_cast<long long>(getHeight()) * bytesPerLine());
}

Vector<int> Image::getSize() const
{
    Vector<int> size(2u);
    size[0] = getHeight();
    size[1] = getWidth();
    return size;
}

void Image::setHeader(const ImageHeader& h)
{
    // Lengths and row loops follow the new header at once, so a header with another size or depth
    // needs allocatePixels() before any pixel access.
    if (header != h) header = h;
}

void Image::swap(Image& image)
{
    header.swap(image.header);
    // The row table points into the data block, so the two pointers must move together, and the
    // header that describes them with them.
    std::swap(data, image.data);
    std::swap(pixels, image.pixels);
}

void Image::paste(const Image& image, int x, int y)
{
    const char* where = "void Image::paste(...)";
    if (image.getDepth() != getDepth()) raise<DepthError>(where, "Incompatible image depths");
    // An indexed target accepts just an image with an equal colormap, since raw indices are copied
    // and would otherwise change colour. A target without a colormap makes no such check.
    if ((isIndexed() && !image.isIndexed()) ||
        (isIndexed() && image.isIndexed() && *getColormap() != *image.getColormap()))
        raise<ColormapError>(where, "Incompatible image colormaps");
    // The sums are widened to long long so that a large x or y cannot overflow int and slip past
    // the bounds test.
    if (x < 0 || y < 0 || static_cast<long long>(x) + image.getWidth() > getWidth() ||
        static_cast<long long>(y) + image.getHeight() > getHeight())
        raise<SizeError>(where, "Incompatible size and position");
    const int line = image.bytesPerLine();
    if (line <= 0) return;
    // The column is turned into bytes: x = 5 at depth 24 starts 15 bytes into the row. Equal
    // depths, checked above, make this valid for both images.
    const std::ptrdiff_t offset = static_cast<std::ptrdiff_t>(x) * bytesPerPixel();
    for (int r = 0; r < image.getHeight(); ++r)
        std::memcpy(pixels[y + r] + offset, image.pixels[r], static_cast<std::size_t>(line));
}

ImageColorContent Image::colorContent(unsigned char r, unsigned char g, unsigned char b) const
{
    // Equal components are tested first, so black (0, 0, 0) counts as grey and not as one of the
    // pure colours.
    if (r == g && r == b) return COLOR_CONTENT_GRAY;
    if (r != 0) return (g == 0 && b == 0) ? COLOR_CONTENT_RED : COLOR_CONTENT_COLOR;
    // Red is 0 from here on, and the grey test has excluded black, so a zero green means that blue
    // is set. (0, 0, 200) is blue, (0, 200, 0) green and (0, 10, 10) colour.
    if (g == 0) return COLOR_CONTENT_BLUE;
    return b == 0 ? COLOR_CONTENT_GREEN : COLOR_CONTENT_COLOR;
}

ImageColorContent Image::colorContent() const
{
    if (isIndexed()) {
        const Colormap& c = *getColormap();
        if (c.isGrayscale()) return COLOR_CONTENT_GRAY;
        if (c.isRedOnly()) return COLOR_CONTENT_RED;
        if (c.isGreenOnly()) return COLOR_CONTENT_GREEN;
        if (c.isBlueOnly()) return COLOR_CONTENT_BLUE;
        return COLOR_CONTENT_COLOR;
    }
    const int bpp = bytesPerPixel();
    if (bpp < 3 || !data || getWidth() <= 0 || getHeight() <= 0) return COLOR_CONTENT_GRAY;
    // The first pixel sets the class and the scan stops at the first one that differs. Black is
    // grey here, so red pixels mixed with black give COLOR_CONTENT_COLOR, although isRedOnly()
    // accepts them.
    const ImageColorContent first = colorContent(data[0], data[1], data[2]);
    const int w = getWidth();
    for (int r = 0; r < getHeight(); ++r) {
        const unsigned char* p = pixels[r];
        for (int c = 0; c < w; ++c, p += bpp)
            if (colorContent(p[0], p[1], p[2]) != first) return COLOR_CONTENT_COLOR;
    }
    return first;
}

namespace {

// True when every pixel of a 24- or 32-bit image passes the test on its first three bytes.
template <class Test>
bool everyPixel(const Image& image, Test test)
{
    const int bpp = image.bytesPerPixel();
    const int w = image.getWidth();
    for (int r = 0; r < image.getHeight(); ++r) {
        const unsigned char* p = image.getPixels()[r];
        for (int c = 0; c < w; ++c, p += bpp)
            if (!test(p)) return false;
    }
    // An image without pixels passes whatever the test is.
    return true;
}

}  // namespace

bool Image::isGrayscale() const
{
    if (isIndexed()) return getColormap()->isGrayscale();
    if (getDepth() == 8 || getDepth() == 16) return true;
    // Depths 8 and 16 have returned already, so this catches an image with no valid depth, which
    // answers true to all four of these questions.
    if (bytesPerPixel() < 3) return true;
    return everyPixel(*this, [](const unsigned char* p) { return p[0] == p[1] && p[0] == p[2]; });
}

bool Image::isRedOnly() const
{
    if (isIndexed()) return getColormap()->isRedOnly();
    if (getDepth() == 8 || getDepth() == 16) return false;
    if (bytesPerPixel() < 3) return true;
    // Red itself is not examined, so a wholly black image passes too; the green and blue tests
    // behave in the same way.
    return everyPixel(*this, [](const unsigned char* p) { return p[1] == 0 && p[2] == 0; });
}

bool Image::isGreenOnly() const
{
    if (isIndexed()) return getColormap()->isGreenOnly();
    if (getDepth() == 8 || getDepth() == 16) return false;
    if (bytesPerPixel() < 3) return true;
    return everyPixel(*this, [](const unsigned char* p) { return p[0] == 0 && p[2] == 0; });
}

bool Image::isBlueOnly() const
{
    if (isIndexed()) return getColormap()->isBlueOnly();
    if (getDepth() == 8 || getDepth() == 16) return false;
    if (bytesPerPixel() < 3) return true;
    return everyPixel(*this, [](const unsigned char* p) { return p[0] == 0 && p[1] == 0; });
}

void Image::setGrayscale(int n)
{
    // Just the header changes below. The pixel bytes keep their values and turn from grey levels
    // into indices, or back.
    if (getDepth() != 8) return;
    if (n <= 0) {
        header.deleteColormap();
        return;
    }
    Colormap ramp(n);
    ramp.makeGrayscale();
    header.setColormap(ramp);
}

void Image::make8bitsGrayscale()
{
    const int depth = getDepth();
    if (depth == 8) {
        // An indexed image stays indexed: its colormap becomes grey and the pixel indices are
        // untouched.
        if (isIndexed()) getColormap()->convertToGrayscale();
        return;
    }
    if (depth != 16 && depth != 24 && depth != 32) return;
    const int w = getWidth();
    const int h = getHeight();
    Image grey(w, h, 8);
    if (depth == 16) {
        std::uint16_t m = 0;
        for (int r = 0; r < h; ++r) {
            const auto* s = reinterpret_cast<const std::uint16_t*>(pixels[r]);
            for (int c = 0; c < w; ++c)
                if (s[c] > m) m = s[c];
        }
        // One table entry per sample value up to the largest.
        unsigned char table[65536];
        // Samples are stretched so that the largest becomes 255: with m = 1020 the factor is 0.25
        // and 400 becomes 100. When m is at most 255 the values already fit a byte and are kept.
        // Entries above m stay unset, but no sample can reach them.
        if (m > 255) {
            const double f = 255.0 / m;
            // The counter is an int because a 16-bit one would wrap at m = 65535 and never end the
            // loop.
            for (int v = 0; v <= m; ++v) table[v] = static_cast<unsigned char>(Maths::fround<double>(v * f));
        } else {
            for (int v = 0; v <= m; ++v) table[v] = static_cast<unsigned char>(v);
        }
        for (int r = 0; r < h; ++r) {
            const auto* s = reinterpret_cast<const std::uint16_t*>(pixels[r]);
            unsigned char* d = grey.pixels[r];
            for (int c = 0; c < w; ++c) d[c] = table[s[c]];
        }
    } else {
        const int bpp = depth / 8;
        // The integer mean of three bytes, for every possible sum.
        unsigned char third[766];
        // Three bytes sum to at most 765, hence 766 entries. The division truncates: (10, 20, 31)
        // sums to 61 and gives 20.
        for (int s = 0; s < 766; ++s) third[s] = static_cast<unsigned char>(s / 3);
        for (int r = 0; r < h; ++r) {
            const unsigned char* p = pixels[r];
            unsigned char* d = grey.pixels[r];
            // The step of bpp skips the fourth byte of a 32-bit pixel, which has no part in the
            // mean.
            for (int c = 0; c < w; ++c, p += bpp) d[c] = third[p[0] + p[1] + p[2]];
        }
    }
    // The old storage and header pass to the temporary and are released with it; this image takes
    // the new header, in which init() set size and depth.
    swap(grey);
}

void Image::make24bits()
{
    const int depth = getDepth();
    if (depth == 24) return;
    // Depths 16 and 32 raise before anything is built, so the image is unchanged.
    if (depth != 8) raise<DepthError>("void Image::make24bits()", "Cannot convert non-8 bits images");
    const int w = getWidth();
    const int h = getHeight();
    Image colour(w, h, 24);
    if (isIndexed()) {
        // The colormap is unpacked once into byte tables, making each pixel three plain lookups by
        // its index.
        const ColormapTables t(*getColormap());
        for (int r = 0; r < h; ++r) {
            const unsigned char* s = pixels[r];
            unsigned char* d = colour.pixels[r];
            for (int c = 0; c < w; ++c, d += 3) {
                d[0] = t.red[s[c]];
                d[1] = t.green[s[c]];
                d[2] = t.blue[s[c]];
            }
        }
    } else {
        for (int r = 0; r < h; ++r) {
            const unsigned char* s = pixels[r];
            unsigned char* d = colour.pixels[r];
            for (int c = 0; c < w; ++c, d += 3) d[0] = d[1] = d[2] = s[c];
        }
    }
    swap(colour);
}

void Image::make32bits()
{
    // Other depths are left alone silently, whereas make24bits() raises for those it cannot
    // convert.
    if (getDepth() != 24) return;
    const int w = getWidth();
    const int h = getHeight();
    Image colour(w, h, 32);
    for (int r = 0; r < h; ++r) {
        const unsigned char* s = pixels[r];
        unsigned char* d = colour.pixels[r];
        for (int c = 0; c < w; ++c, s += 3, d += 4) {
            d[0] = s[0];
            d[1] = s[1];
            d[2] = s[2];
            d[3] = 0;
        }
    }
    swap(colour);
}

Image Image::channel(ImageChannel c) const
{
    const int w = getWidth();
    const int h = getHeight();
    const int depth = getDepth();
    // The channel value serves directly as a byte offset inside the pixel: 0, 1 and 2 for red,
    // green and blue, 3 for the fourth byte.
    const int offset = static_cast<int>(c);
    // A plain grey image has the same values in red, green and blue, so each of these is a copy of
    // it. Channel 3 falls through to the zero image.
    if (depth == 8 && !isIndexed() && offset >= 0 && offset < 3) {
        Image copy(w, h, 8);
        copy = *this;
        return copy;
    }
    Image result(w, h, 8);
    // New pixels are unset, so they are zeroed first; the cases that fill nothing, such as depth
    // 16 or channel 3 of a 24-bit image, then return all zeros.
    result.clear();
    if (offset < 0 || offset > 3) return result;
    if (depth == 24 || depth == 32) {
        const int bpp = depth / 8;
        if (offset >= bpp) return result;
        for (int r = 0; r < h; ++r) {
            const unsigned char* s = pixels[r] + offset;
            unsigned char* d = result.pixels[r];
            for (int x = 0; x < w; ++x, s += bpp) d[x] = *s;
        }
    } else if (isIndexed() && offset < 3) {
        const ColormapTables t(*getColormap());
        const unsigned char* table = offset == 0 ? t.red : offset == 1 ? t.green : t.blue;
        for (int r = 0; r < h; ++r) {
            const unsigned char* s = pixels[r];
            unsigned char* d = result.pixels[r];
            for (int x = 0; x < w; ++x) d[x] = table[s[x]];
        }
    }
    return result;
}

void Image::setChannel(ImageChannel c, const PixelMatrix<unsigned char>& matrix)
{
    const char* where = "void Image::setChannel(...)";
    if (matrix.getSize1() != getHeight() || matrix.getSize2() != getWidth())
        raise<SizeError>(where, "This image and pixelMatrix have different sizes");
    const int depth = getDepth();
    const int bpp = bytesPerPixel();
    int offset = 0;
    if (depth == 24 || depth == 32) {
        offset = static_cast<int>(c);
        // A byte beyond the pixel would land in the next pixel or past the block.
        if (offset < 0 || offset >= bpp) raise<ValueError>(where, "Invalid channel for this image depth");
    }
    // A depth without pixel bytes leaves nothing to write.
    if (bpp == 0) return;
    const int w = getWidth();
    for (int r = 0; r < getHeight(); ++r) {
        const unsigned char* s = matrix[r].data();
        // Starting at the channel's byte and stepping by whole pixels leaves the other channels
        // untouched. At depth 8 the offset is 0 whatever channel is passed.
        unsigned char* d = pixels[r] + offset;
        for (int x = 0; x < w; ++x, d += bpp) *d = s[x];
    }
}

void Image::print(const std::string& title, bool hideData) const
{
    std::fflush(stdout);
    if (!title.empty()) std::printf("%s\n", title.c_str());
    std::printf("Rows:     %d\n", getHeight());
    std::printf("Cols:     %d\n", getWidth());
    std::printf("Depth:    %d\n", getDepth());
    if (isIndexed())
        std::printf("Colormap: %d cells\n", getColormap()->getSize());
    else
        std::printf("Colormap:  none\n");
    std::printf("Size:     %d octets\n", dataLength());
    std::printf("Format:   %s\n", formatLabel(header.getImageFormat()));
    const PixelCalibration& cal = header.getPixelCalibration();
    std::printf("Pixel width:  %g\n", static_cast<double>(cal.getPixelWidth()));
    std::printf("Pixel height: %g\n", static_cast<double>(cal.getPixelHeight()));
    std::printf("Length unit:  %s\n", cal.getLengthUnit().name().c_str());
    if (!data) {
        std::printf("[No data allocated yet.]\n");
    } else if (hideData) {
        std::printf("Data: (not shown).\n");
    } else {
        const int w = getWidth();
        const int h = getHeight();
        const int depth = getDepth();
        if (depth == 8) {
            const bool indexed = isIndexed();
            const bool grey = indexed && getColormap()->isGrayscale();
            // The tables must exist for the whole loop, so an image without a colormap builds them
            // from an empty one and never reads them.
            const ColormapTables t(indexed ? *getColormap() : Colormap());
            for (int r = 0; r < h; ++r) {
                for (int c = 0; c < w; ++c) {
                    const unsigned char v = pixels[r][c];
                    if (!indexed)
                        std::printf("%4d", v);
                    else if (grey)
                        std::printf("%4d", t.red[v]);
                    else
                        std::printf("(%3d.%3d.%3d) ", t.red[v], t.green[v], t.blue[v]);
                }
                std::printf("\n");
            }
        } else if (depth == 16) {
            PixelMatrix<int> samples;
            samples.convertFromImage(*this);
            std::printf("\n");
            for (int r = 0; r < h; ++r) {
                for (int c = 0; c < w; ++c) std::printf(c == 0 ? "%d" : " %d", samples[r][c]);
                std::printf("\n");
            }
        } else if (depth == 24 || depth == 32) {
            for (int r = 0; r < h; ++r) {
                const unsigned char* p = pixels[r];
                for (int c = 0; c < w; ++c, p += depth / 8) {
                    if (depth == 24)
                        std::printf("(%3d.%3d.%3d) ", p[0], p[1], p[2]);
                    else
                        std::printf("(%3d.%3d.%3d.%3d) ", p[0], p[1], p[2], p[3]);
                }
                std::printf("\n");
            }
        }
    }
    std::fflush(stdout);
}

void Image::readFile(const std::string& fileName, const std::string& directory)
{
    ImageReader reader;
    reader.read(*this, directory + fileName);
}

void Image::writeFile(const std::string& fileName, const std::string& directory, bool overwrite) const
{
    ImageWriter writer;
    writer.write(*this, directory.empty() ? fileName : directory + "/" + fileName, overwrite);
}

BoundingBox<int> Image::boundingBox() const
{
    Vector<int> lower(2u);
    lower.setZeros();
    Vector<int> upper(2u);
    // Corners are inclusive and in (x, y) order, the reverse of getSize(): a 640 x 480 image gives
    // (639, 479) here and (480, 640) there. A zero width or height gives -1.
    upper[0] = getWidth() - 1;
    upper[1] = getHeight() - 1;
    return BoundingBox<int>(lower, upper);
}
