#include "imaging/imagereader.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <typeinfo>
#include <utility>
#include <vector>

#include <tiffio.h>

#include "foundation/exception.h"
#include "foundation/fileinfo.h"
#include "imaging/colormap.h"
#include "imaging/image.h"
#include "imaging/imageheader.h"
#include "imaging/imagemosaic.h"
#include "imaging/imagesourcefile.h"
#include "imaging/imagesourcefilemosaic.h"
#include "imaging/imagesourcevoxelmatrixplane.h"
#include "imaging/pixelmatrix.h"
#include "imaging/resizexform.h"
#include "imaging/tifflibrary.h"
#include "imaging/voxelmatrix.h"

namespace {

const char* const kOpenWhere = "void ImageReader::readHeader(ImageHeader&,const string&)";
const char* const kFormatWhere = "void ImageReader::readHeader(ImageHeader&,const string&) const";
const char* const kTiffHeaderWhere = "void ImageReader::readTiffHeader(ImageHeader&, TIFF*)";
const char* const kTiffPixelsWhere = "void Image::readTiffPixels(Image&, TIFF*)";
const char* const kImgPixelsWhere = "bool ImageReader::readImgPixels(Image&, const string&)";

// The bytes of one read of plain rows: a few hundred kilobytes, in cache for the
// halvings made from them.
const int kReadChunk = 256 * 1024;

// Plain rows of an image of at least this many bytes are read by up to this many
// threads side by side: a read copies the file's cached pages one at a time, so
// reads on several threads add up.
const std::size_t kSharedReadBytes = 4u << 20;
const unsigned int kReadThreads = 4;

// Offset and length of the pixels of a raw ".img" file.
const long long kImgPreamble = 12;
const long long kImgPixels = 512LL * 512LL;

struct TiffCloser
{
    void operator()(TIFF* tif) const { TIFFClose(tif); }
};
using TiffHandle = std::unique_ptr<TIFF, TiffCloser>;

struct TiffFree
{
    void operator()(void* p) const { _TIFFfree(p); }
};

// Opened without a memory mapping of the whole file: headers need a few small
// reads, plain rows are read straight into the image, and compressed strips are
// read into the library's buffer one at a time: on the machines measured, each is
// faster than through a mapping.
TiffHandle openTiff(const std::string& fileName)
{
    setUpTiffLibrary();
    TiffHandle tif(TIFFOpen(fileName.c_str(), "rm"));
    if (!tif) raiseFile<FileFormatError>(kFormatWhere, "Cannot read TIFF file", fileName);
    return tif;
}

// Rows decoded before the image is allocated are held apart until they make up
// this share of what the image allocates (pixels and row table): only then is the
// image allocated, so that a file that cannot deliver its rows fails before it, and
// one that fails later has first delivered a sixteenth of what it made the reader
// allocate. An honest file holds these rows beside the image for a moment.
const uint64_t kStagedShare = 16;

// What the strips (or tiles) of a file hold: the file's bytes they cover, each
// counted once however many strips share it, and the sum of their byte counts.
struct StripBytes
{
    uint64_t covered = 0;
    uint64_t counted = 0;
};

// Refuses strips (or tiles) that do not lie inside the file, and gives the bytes
// they hold. What they decode to is known only once decoded.
StripBytes checkTiffStrips(TIFF* tif, const std::string& fileName)
{
    const uint64_t fileSize = TIFFGetSizeProc(tif)(TIFFClientdata(tif));
    const uint32_t strips = TIFFNumberOfStrips(tif);
    if (strips == 0 || strips > fileSize)
        raiseFile<FileFormatError>(kTiffPixelsWhere, "TIFF strips do not fit the file", fileName);
    StripBytes bytes;
    std::vector<std::pair<uint64_t, uint64_t>> extents;
    extents.reserve(strips);
    for (uint32_t i = 0; i < strips; ++i) {
        const uint64_t offset = TIFFGetStrileOffset(tif, i);
        const uint64_t count = TIFFGetStrileByteCount(tif, i);
        if (offset > fileSize || count > fileSize - offset)
            raiseFile<FileFormatError>(kTiffPixelsWhere, "TIFF strips do not fit the file", fileName);
        bytes.counted = count > UINT64_MAX - bytes.counted ? UINT64_MAX : bytes.counted + count;
        if (count > 0) extents.emplace_back(offset, offset + count);
    }
    // The union of the extents, in the order of their starts.
    if (!std::is_sorted(extents.begin(), extents.end())) std::sort(extents.begin(), extents.end());
    uint64_t end = 0;
    for (const auto& [from, to] : extents) {
        if (to <= end) continue;
        bytes.covered += to - std::max(from, end);
        end = to;
    }
    return bytes;
}

// The most bytes one byte of a strip can decode to with the compression: a
// deflate match of 258 bytes takes at least two bits, an LZW code of at least nine
// bits gives at most the 4096 bytes of the longest table entry, a PackBits run of
// 128 bytes takes two, a zstd block regenerates at most 128 KiB and takes at least
// four bytes (a run-length block). Other schemes are not bounded here (0).
uint64_t largestExpansion(uint16_t compression)
{
    switch (compression) {
    case COMPRESSION_NONE: return 1;
    case COMPRESSION_PACKBITS: return 64;
    case COMPRESSION_ADOBE_DEFLATE:
    case COMPRESSION_DEFLATE: return 1032;
    case COMPRESSION_LZW: return 4096 * 8 / 9 + 1;
    case COMPRESSION_ZSTD: return (128 << 10) / 4;
    default: return 0;
    }
}

// The most heap a read asks for before the file has delivered the pixels it holds:
// 128 bytes for each byte of the file and 16 MiB.
uint64_t heapBound(uint64_t fileSize)
{
    return fileSize > (UINT64_MAX - (16u << 20)) / 128 ? UINT64_MAX : 128 * fileSize + (16u << 20);
}

// The bytes an image allocates (pixels and row table), and with it its halvings
// when they are made.
uint64_t imageAllocation(int width, int height, int depth, bool halved)
{
    const uint64_t pixel = static_cast<uint64_t>(depth / 8);
    uint64_t total = (static_cast<uint64_t>(width) * pixel + sizeof(unsigned char*)) * static_cast<uint64_t>(height);
    if (halved)
        for (int w = width, h = height; w > 63 && h > 63; w /= 2, h /= 2)
            total += (static_cast<uint64_t>(w / 2) * pixel + sizeof(unsigned char*)) * static_cast<uint64_t>(h / 2);
    return total;
}

std::string sizesText(const char* format, uint64_t first, uint64_t second)
{
    char text[160];
    std::snprintf(text, sizeof text, format, static_cast<unsigned long long>(first),
                  static_cast<unsigned long long>(second));
    return text;
}

// The window a ZSTD frame may claim whatever the file's size: the largest that the
// encoder gives a frame of unknown size below its ultra levels (level 19: 8 MiB).
const uint64_t kZstdCommonWindow = 8u << 20;

// The file's bytes from an offset up to an end, a few kilobytes a read, as the
// TIFF library hands them to the decoder (bits reversed for the other fill order).
class StripReader
{
public:
    StripReader(int fd, bool reversed) : fd_(fd), reversed_(reversed) {}

    // The n bytes at `at`, of at most 32; nullptr when they do not lie before `end`.
    const unsigned char* get(uint64_t at, unsigned int n, uint64_t end, const std::string& fileName)
    {
        if (at > end || n > end - at) return nullptr;
        if (at < start_ || at + n > start_ + length_) {
            const uint64_t want = std::min<uint64_t>(sizeof buffer_, end - at);
            std::size_t got = 0;
            while (got < want) {
                const ssize_t r = ::pread(fd_, buffer_ + got, want - got, static_cast<off_t>(at + got));
                if (r < 0 && errno == EINTR) continue;
                if (r <= 0) break;
                got += static_cast<std::size_t>(r);
            }
            if (got < n) raiseFile<FileReadError>(kTiffPixelsWhere, "Cannot read TIFF strip", fileName);
            if (reversed_) TIFFReverseBits(buffer_, static_cast<tmsize_t>(got));
            start_ = at;
            length_ = got;
        }
        return buffer_ + (at - start_);
    }

private:
    int fd_;
    bool reversed_;
    uint64_t start_ = 0;
    uint64_t length_ = 0;
    unsigned char buffer_[4096];
};

uint64_t littleEndian(const unsigned char* p, unsigned int n)
{
    uint64_t v = 0;
    for (unsigned int i = n; i > 0; --i) v = v << 8 | p[i - 1];
    return v;
}

// The ZSTD decoder allocates for each frame what its header claims, before the
// frame decodes a byte: the window, or the content size of a single segment, and
// the smaller of the two when a frame gives both. Walks the frames of every strip
// (a frame header, blocks of a 3-byte header each up to the one flagged last, and
// a checksum) and refuses a claim above kZstdCommonWindow and half of heapBound()
// of the file. A walk ends where the decoder would fail (not a frame, a reserved
// block type, the strip's end). Strips that start at one offset hold the same
// frames and are walked once; strips whose walks overlap take more header steps
// than a third of the bytes they cover and are refused.
void checkZstdFrames(TIFF* tif, uint64_t covered, const std::string& fileName)
{
    const uint64_t fileSize = TIFFGetSizeProc(tif)(TIFFClientdata(tif));
    const uint64_t allowed = std::max(kZstdCommonWindow, heapBound(fileSize) / 2);
    uint16_t fillOrder = FILLORDER_MSB2LSB;
    TIFFGetFieldDefaulted(tif, TIFFTAG_FILLORDER, &fillOrder);
    const int fd = TIFFFileno(tif);
    if (fd < 0) raiseFile<FileReadError>(kTiffPixelsWhere, "Cannot read TIFF strip", fileName);
    std::vector<std::pair<uint64_t, uint64_t>> walks;
    const uint32_t strips = TIFFNumberOfStrips(tif);
    walks.reserve(strips);
    for (uint32_t i = 0; i < strips; ++i) {
        const uint64_t offset = TIFFGetStrileOffset(tif, i);
        const uint64_t count = TIFFGetStrileByteCount(tif, i);
        if (count > 0) walks.emplace_back(offset, offset + count);
    }
    std::sort(walks.begin(), walks.end());
    // Of the walks from one offset, the one to the furthest end.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < walks.size(); ++i) {
        if (kept > 0 && walks[kept - 1].first == walks[i].first)
            walks[kept - 1].second = walks[i].second;
        else
            walks[kept++] = walks[i];
    }
    walks.resize(kept);
    uint64_t steps = covered / 3 + 2 * static_cast<uint64_t>(kept) + 16;
    const auto step = [&] {
        if (--steps == 0) raiseFile<FileFormatError>(kTiffPixelsWhere, "TIFF ZSTD strips overlap", fileName);
    };
    StripReader reader(fd, fillOrder == FILLORDER_LSB2MSB);
    for (const auto& [from, end] : walks) {
        uint64_t at = from;
        for (bool more = true; more;) {
            const unsigned char* h = reader.get(at, 5, end, fileName);
            if (!h || littleEndian(h, 4) != 0xFD2FB528u || (h[4] & 0x08) != 0) break;
            step();
            const unsigned int descriptor = h[4];
            const bool single = (descriptor & 0x20) != 0;
            const bool checksum = (descriptor & 0x04) != 0;
            const unsigned int dictionary = (descriptor & 3) == 3 ? 4 : descriptor & 3;
            const unsigned int flag = descriptor >> 6;
            const unsigned int sizeField = flag == 0 ? (single ? 1 : 0) : 1u << flag;
            const unsigned int length = 5 + (single ? 0 : 1) + dictionary + sizeField;
            h = reader.get(at, length, end, fileName);
            if (!h) break;
            uint64_t claimed = UINT64_MAX;
            if (!single) {
                const unsigned int exponent = h[5] >> 3;
                const uint64_t base = uint64_t{1} << (10 + exponent);
                claimed = base + (base >> 3) * (h[5] & 7);
            }
            if (sizeField > 0) {
                uint64_t size = littleEndian(h + length - sizeField, sizeField);
                if (sizeField == 2) size += 256;
                claimed = std::min(claimed, size);
            }
            if (claimed > allowed)
                raiseFile<FileFormatError>(
                    kTiffPixelsWhere,
                    sizesText("TIFF ZSTD frame claims a window of %llu bytes from a file of %llu bytes", claimed,
                              fileSize),
                    fileName);
            at += length;
            for (;;) {
                const unsigned char* b = reader.get(at, 3, end, fileName);
                if (!b) {
                    more = false;
                    break;
                }
                step();
                const uint64_t block = littleEndian(b, 3);
                const unsigned int type = static_cast<unsigned int>(block >> 1) & 3;
                if (type == 3) {
                    more = false;
                    break;
                }
                at += 3 + (type == 1 ? 1 : block >> 3);
                if (block & 1) break;
            }
            if (checksum) at += 4;
        }
    }
}

// Clears rows [from, height) of the image.
void clearRows(Image& image, int from)
{
    const int height = image.getHeight();
    if (from >= height || !image.getData()) return;
    const std::size_t line = static_cast<std::size_t>(image.bytesPerLine());
    std::memset(image.getData() + static_cast<std::size_t>(from) * line, 0,
                static_cast<std::size_t>(height - from) * line);
}

std::string formatted(const char* format, int value)
{
    char text[128];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Pastes the tiles at the given grid positions, each at x and y, the sums of the
// widths and heights before it, into the whole picture, which is allocated first
// within the bound of one image (SizeError beyond it).
template <class ReadTile>
void assembleMosaic(Image& image, int depth, const Colormap* colormap, const std::vector<std::pair<int, int>>& tiles,
                    const Vector<int>& heights, const Vector<int>& widths, ReadTile readTile)
{
    std::vector<long long> y(static_cast<std::size_t>(heights.getSize()) + 1, 0);
    std::vector<long long> x(static_cast<std::size_t>(widths.getSize()) + 1, 0);
    for (int r = 0; r < heights.getSize(); ++r) y[r + 1] = y[r] + heights[r];
    for (int c = 0; c < widths.getSize(); ++c) x[c + 1] = x[c] + widths[c];
    if (depth != 0 && !Image::holds(x.back(), y.back(), depth))
        raise<SizeError>("void Image::init(...)", "Invalid image size");
    image.init(static_cast<int>(x.back()), static_cast<int>(y.back()), depth);
    if (colormap) image.setColormap(*colormap);
    image.clear();
    Image scratch;
    for (const auto& [r, c] : tiles) {
        readTile(scratch, r, c);
        image.paste(scratch, static_cast<int>(x[c]), static_cast<int>(y[r]));
    }
}

// Where the rows of an uncompressed file lie when every strip holds its rows whole,
// byte for byte as the image keeps them (no bit reversal; 16-bit samples possibly
// in the other byte order). Such rows are read with a few large reads straight
// into the image, not scanline by scanline through the library.
class StoredRows
{
public:
    // Whether the file's rows can be read so; rows of `line` bytes, as many as the
    // image's height.
    bool find(TIFF* tif, int height, int line)
    {
        uint16_t compression = COMPRESSION_NONE;
        uint16_t fillOrder = FILLORDER_MSB2LSB;
        uint16_t bits = 8;
        uint32_t rowsPerStrip = 0;
        TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
        TIFFGetFieldDefaulted(tif, TIFFTAG_FILLORDER, &fillOrder);
        TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
        TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
        fd_ = TIFFFileno(tif);
        if (compression != COMPRESSION_NONE || fillOrder != FILLORDER_MSB2LSB || fd_ < 0 || height <= 0 || line <= 0 ||
            TIFFScanlineSize64(tif) != static_cast<uint64_t>(line))
            return false;
        rowsPerStrip_ =
            std::min<uint32_t>(rowsPerStrip == 0 ? UINT32_MAX : rowsPerStrip, static_cast<uint32_t>(height));
        const uint64_t strips = (static_cast<uint64_t>(height) + rowsPerStrip_ - 1) / rowsPerStrip_;
        if (TIFFNumberOfStrips(tif) < strips) return false;
        offsets_.resize(static_cast<std::size_t>(strips));
        for (uint32_t s = 0; s < strips; ++s) {
            const uint64_t rows =
                std::min<uint64_t>(rowsPerStrip_, static_cast<uint64_t>(height) - uint64_t{s} * rowsPerStrip_);
            if (TIFFGetStrileByteCount(tif, s) < rows * static_cast<uint64_t>(line)) return false;
            offsets_[s] = TIFFGetStrileOffset(tif, s);
        }
        line_ = line;
        swap16_ = bits == 16 && TIFFIsByteSwapped(tif);
        return true;
    }

    // Reads rows from `first` on, before `limit`, as many of them as lie one after
    // another in the file within one read of a bounded size, into the image; returns
    // the row after the last one read, or -1 when the file did not deliver them.
    int read(Image& image, int first, int limit) const
    {
        const uint64_t start = offset(first);
        const int most = std::max(1, kReadChunk / line_);
        int end = first + 1;
        while (end < limit && end - first < most &&
               offset(end) == start + static_cast<uint64_t>(end - first) * static_cast<uint64_t>(line_))
            ++end;
        unsigned char* target = image.getPixels()[first];
        const std::size_t bytes = static_cast<std::size_t>(end - first) * static_cast<std::size_t>(line_);
        std::size_t got = 0;
        while (got < bytes) {
            const ssize_t n = ::pread(fd_, target + got, bytes - got, static_cast<off_t>(start + got));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return -1;
            got += static_cast<std::size_t>(n);
        }
        if (swap16_) {
            for (std::size_t i = 0; i + 1 < bytes; i += 2) {
                std::uint16_t v;
                std::memcpy(&v, target + i, 2);
                v = static_cast<std::uint16_t>(v << 8 | v >> 8);
                std::memcpy(target + i, &v, 2);
            }
        }
        return end;
    }

private:
    uint64_t offset(int r) const
    {
        const uint32_t row = static_cast<uint32_t>(r);
        return offsets_[row / rowsPerStrip_] + uint64_t{row % rowsPerStrip_} * static_cast<uint64_t>(line_);
    }

    int fd_ = -1;
    int line_ = 0;
    uint32_t rowsPerStrip_ = 1;
    bool swap16_ = false;
    std::vector<uint64_t> offsets_;
};

// The halvings of an image whose rows arrive in order, or in runs of rows in order
// that start at multiples of band(): a row of a level is made as soon as the two
// rows above it exist, while they are still in cache.
class RowHalvings
{
public:
    // The even row of each level waiting for its odd neighbour, in one run.
    using Pending = std::vector<const unsigned char*>;

    RowHalvings(int width, int height, int depth) : depth_(depth)
    {
        for (int w = width, h = height; w > 63 && h > 63; w /= 2, h /= 2)
            levels_.push_back(std::make_unique<Image>(w / 2, h / 2, depth));
    }

    // The rows of a run whose halvings need no row of another run.
    int band() const { return 1 << levels_.size(); }
    Pending start() const { return Pending(levels_.size(), nullptr); }

    // Row r of the image (level 0) has arrived at `row`, in the run whose rows
    // waiting for a neighbour are `upper`.
    void add(Pending& upper, int r, const unsigned char* row) const
    {
        for (std::size_t level = 0; level < levels_.size(); ++level) {
            if (r % 2 == 0) {
                upper[level] = row;
                return;
            }
            Image& next = *levels_[level];
            r /= 2;
            if (r >= next.getHeight()) return;
            unsigned char* out = next.getPixels()[r];
            ResizeXForm::halveRow(upper[level], row, next.getWidth(), depth_, out);
            row = out;
        }
    }

    std::vector<std::unique_ptr<Image>> take() { return std::move(levels_); }

private:
    int depth_;
    std::vector<std::unique_ptr<Image>> levels_;
};

// Reads the rows of a plain file into the image in runs of whole bands of rows,
// the runs of a large image on several threads; a run's halvings are made from its
// rows as they arrive. The cancel flag is tested, and progress sent, for every row
// in order on the calling thread. Returns the rows read before a cancel, or -1
// when the file did not deliver them.
int readStoredRows(Image& image, const StoredRows& layout, const RowHalvings* halver, ProgressSubject& subject)
{
    const int height = image.getHeight();
    const std::size_t line = static_cast<std::size_t>(image.bytesPerLine());
    const long long band = halver ? halver->band() : 1;
    const long long chunkRows = std::max<long long>(1, kReadChunk / static_cast<long long>(line));
    const int run = static_cast<int>(std::min<long long>(height, (chunkRows + band - 1) / band * band));
    const int runs = (height + run - 1) / run;
    unsigned int threads = 1;
    if (line * static_cast<std::size_t>(height) >= kSharedReadBytes)
        threads = std::min({std::max(1u, std::thread::hardware_concurrency()), kReadThreads,
                            static_cast<unsigned int>(runs)});

    std::vector<std::atomic<bool>> ready(static_cast<std::size_t>(runs));
    std::atomic<int> next{0};
    std::atomic<bool> stop{false};
    std::atomic<bool> failed{false};
    // Takes the next run and reads it unless the read has stopped; false when none is left.
    const auto readRun = [&]() {
        const int k = next.fetch_add(1);
        if (k >= runs) return false;
        if (!stop.load() && !subject.isCanceled()) {
            RowHalvings::Pending upper = halver ? halver->start() : RowHalvings::Pending();
            const int last = static_cast<int>(std::min<long long>(height, static_cast<long long>(k + 1) * run));
            for (int r = k * run; r < last;) {
                const int end = layout.read(image, r, last);
                if (end < 0) {
                    failed = true;
                    stop = true;
                    break;
                }
                if (halver)
                    for (; r < end; ++r) halver->add(upper, r, image.getPixels()[r]);
                r = end;
            }
        }
        ready[static_cast<std::size_t>(k)].store(true, std::memory_order_release);
        return true;
    };
    struct Helpers
    {
        std::atomic<bool>& stop;
        std::vector<std::thread> threads;
        ~Helpers()
        {
            stop = true;
            for (std::thread& t : threads) t.join();
        }
    } helpers{stop, {}};
    // Without a thread to spare, the runs are read by the threads there are.
    try {
        for (unsigned int t = 1; t < threads; ++t)
            helpers.threads.emplace_back([&readRun] {
                while (readRun()) {
                }
            });
    } catch (const std::system_error&) {
    }

    int done = 0;
    // Reports the rows of the runs read so far; false once cancelled.
    const auto report = [&]() {
        for (; done < height && ready[static_cast<std::size_t>(done / run)].load(std::memory_order_acquire); ++done) {
            if (subject.isCanceled()) return false;
            subject.notifyProgressed(static_cast<unsigned int>(done + 1), static_cast<unsigned int>(height));
        }
        return true;
    };
    bool going = true;
    while (going && !failed && readRun()) going = report();
    // A cancelled read skips the runs not yet begun; every other run is read whole.
    if (!going) stop = true;
    for (std::thread& t : helpers.threads) t.join();
    helpers.threads.clear();
    if (failed) return -1;
    if (going) report();
    return done;
}

}  // namespace

ImageReader::ImageReader() = default;

ImageReader::~ImageReader() = default;

// Recognises the file from its first bytes (and a raw file from its suffix and
// length); leaves the header cleared with the format found, or raises.
void ImageReader::recognise(ImageHeader& header, const std::string& fileName)
{
    FileInfo::requireRegularFile(fileName, kOpenWhere);
    const int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) raiseFile<FileReadError>(kOpenWhere, "Cannot open file for reading", fileName);
    unsigned char b[4] = {0, 0, 0, 0};
    ssize_t got = 0;
    while (got < 4) {
        const ssize_t n = ::read(fd, b + got, static_cast<std::size_t>(4 - got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += n;
    }
    const bool four = got == 4;
    header.clear();
    header.setImageFormat(IMAGE_FORMAT_UNRECOGNIZED);
    bool tiff = false;
    bool raw = false;
    if (four) {
        if (b[0] == 'I')
            tiff = b[1] == 'I' && b[2] == '*';
        else if (b[0] == 'M')
            tiff = b[1] == 'M' && b[3] == '*';
        else if (b[0] == '0' && b[1] == '0' && b[2] == '0' && b[3] == '0') {
            const std::string suffix = FileInfo::suffixName(fileName);
            raw = suffix == "img" || suffix == "IMG";
        }
    }
    long long length = -1;
    if (raw) length = static_cast<long long>(::lseek(fd, 0, SEEK_END));
    ::close(fd);
    if (raw) {
        if (length < kImgPreamble + kImgPixels)
            raiseFile<FileFormatError>(kFormatWhere, "File too short for a raw image", fileName);
        header.setHeight(512);
        header.setWidth(512);
        header.setDepth(8);
        header.setImageFormat(IMAGE_FORMAT_IMG);
        return;
    }
    if (!tiff) raiseFile<FileFormatError>(kFormatWhere, "Unrecognized image file format", fileName);
    header.setImageFormat(IMAGE_FORMAT_TIFF);
}

void ImageReader::read(ImageHeader& header, const std::string& fileName)
{
    recognise(header, fileName);
    if (header.getImageFormat() != IMAGE_FORMAT_TIFF) return;
    try {
        TiffHandle tif = openTiff(fileName);
        readTiffHeader(header, tif.get());
    } catch (...) {
        header.clear();
        header.setImageFormat(IMAGE_FORMAT_UNRECOGNIZED);
        throw;
    }
}

void ImageReader::readTiffHeader(ImageHeader& header, TIFF* tif)
{
    uint16_t samples = 1;
    uint16_t bits = 1;
    uint16_t photometric = PHOTOMETRIC_MINISBLACK;
    uint16_t planar = PLANARCONFIG_CONTIG;
    uint32_t length = 0;
    uint32_t width = 0;
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &length);
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
    const std::string file = TIFFFileName(tif);
    if (bits != 8 && bits != 16)
        raiseFile<FileFormatError>(kTiffHeaderWhere, formatted("Cannot read TIFF with %d bits per sample", bits), file);
    if (samples != 1 && samples != 3 && samples != 4)
        raiseFile<FileFormatError>(kTiffHeaderWhere, formatted("Cannot read TIFF with %d samples per pixel", samples),
                                   file);
    // Sizes that an image cannot hold (pixels and row pointers), in 64 bits.
    const long long line = static_cast<long long>(width) * (bits / 8) * samples;
    if (width > static_cast<uint32_t>(INT_MAX) || length > static_cast<uint32_t>(INT_MAX) ||
        (line + static_cast<long long>(sizeof(unsigned char*))) * static_cast<long long>(length) > INT_MAX)
        raiseFile<FileFormatError>(kTiffHeaderWhere, "Image size out of range", file);
    if (TIFFIsTiled(tif)) raiseFile<FileFormatError>(kTiffHeaderWhere, "Cannot read tiled TIFF", file);
    // Scanlines that do not hold a whole image row (subsampled data); separate
    // planes are refused when the pixels are read.
    if ((samples == 1 || planar == PLANARCONFIG_CONTIG) && static_cast<long long>(TIFFScanlineSize64(tif)) < line)
        raiseFile<FileFormatError>(kTiffHeaderWhere, "TIFF scanlines shorter than the image rows", file);
    header.setHeight(static_cast<int>(length));
    header.setWidth(static_cast<int>(width));
    header.setDepth(bits * samples);
    readTiffCalibration(header, tif);
    if (photometric == PHOTOMETRIC_PALETTE) readTiffColormap(header, tif);
}

void ImageReader::readTiffCalibration(ImageHeader& header, TIFF* tif)
{
    PixelCalibration calibration;
    calibration.clear();
    LengthUnit unit;
    unit.setScale(0);
    float factor = 1.0f;
    uint16_t resolutionUnit = 0;
    if (TIFFGetField(tif, TIFFTAG_RESOLUTIONUNIT, &resolutionUnit) == 1 && resolutionUnit != RESUNIT_NONE) {
        unit.setScale(-2);
        factor = resolutionUnit == RESUNIT_INCH ? 2.54f : 1.0f;
    } else {
        char* description = nullptr;
        if (TIFFGetField(tif, TIFFTAG_IMAGEDESCRIPTION, &description) == 1 && description) {
            const std::string text(description);
            static const struct
            {
                const char* key;
                int scale;
            } units[] = {{"unit=cm", -2},      {"unit=mm", -3}, {"unit=micron", -6},
                         {"unit=\xC2\xB5m", -6}, {"unit=um", -6}, {"unit=nm", -9}};
            for (const auto& u : units)
                if (text.find(u.key) != std::string::npos) unit.setScale(u.scale);
        }
    }
    // The TIFF library keeps both resolutions under one flag and reports the one
    // a file lacks as 0: a resolution is taken as present only when positive.
    float x = 0.0f;
    float y = 0.0f;
    if (TIFFGetField(tif, TIFFTAG_XRESOLUTION, &x) == 1 && x > 0.0f) calibration.setPixelWidth(factor / x);
    if (TIFFGetField(tif, TIFFTAG_YRESOLUTION, &y) == 1 && y > 0.0f) calibration.setPixelHeight(factor / y);
    calibration.setLengthUnit(unit);
    calibration.compute();
    header.setPixelCalibration(calibration);
}

void ImageReader::readTiffColormap(ImageHeader& header, TIFF* tif)
{
    // Only an 8-bit header keeps a colormap.
    if (header.getDepth() != 8) return;
    uint16_t bits = 8;
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
    uint16_t* red = nullptr;
    uint16_t* green = nullptr;
    uint16_t* blue = nullptr;
    if (TIFFGetField(tif, TIFFTAG_COLORMAP, &red, &green, &blue) != 1 || !red || !green || !blue) return;
    const int n = 1 << bits;
    Colormap c(n);
    for (int i = 0; i < n; ++i) {
        c.getRed()[i] = static_cast<unsigned char>(red[i] >> 8);
        c.getGreen()[i] = static_cast<unsigned char>(green[i] >> 8);
        c.getBlue()[i] = static_cast<unsigned char>(blue[i] >> 8);
    }
    header.setColormap(c);
}

std::vector<std::unique_ptr<Image>> ImageReader::takeHalvings()
{
    return std::move(halvings_);
}

void ImageReader::read(Image& image, const std::string& fileName)
{
    readFile(image, fileName, halving_);
}

void ImageReader::readFile(Image& image, const std::string& fileName, bool halve)
{
    halvings_.clear();
    try {
        ImageHeader header;
        recognise(header, fileName);
        if (header.getImageFormat() == IMAGE_FORMAT_IMG) {
            image.init(header.getWidth(), header.getHeight(), header.getDepth());
            image.setHeader(header);
            notifyStarted("");
            if (!readImgPixels(image, fileName))
                raiseFile<FileReadError>(kImgPixelsWhere, "Cannot read the raw image pixels", fileName);
            notifyProgressed(1, 1);
            notifyFinished("");
            return;
        }
        // One opening serves the header and the pixels.
        TiffHandle tif = openTiff(fileName);
        readTiffHeader(header, tif.get());
        // The rows decode into an image of their own; the given image takes it once
        // every row is read or the read is cancelled, and stays as it was when the
        // file fails.
        Image pixels(header.getWidth(), 0, header.getDepth());
        std::vector<std::unique_ptr<Image>> halvings;
        const bool plain = (header.getDepth() == 8 || header.getDepth() == 16) && !header.hasColormap();
        readTiffPixels(pixels, tif.get(), halve && plain ? &halvings : nullptr);
        // A read cancelled before the image was allocated keeps only the rows decoded.
        header.setHeight(pixels.getHeight());
        pixels.setHeader(header);
        if (header.hasColormap()) pixels.setColormap(*header.getColormap());
        image.swap(pixels);
        halvings_ = std::move(halvings);
    } catch (Exception& e) {
        e.addWhere("void ImageReader::read(...)");
        throw;
    }
}

// The image arrives with the TIFF's width and depth and no row, and leaves with
// the TIFF's height (a read cancelled before the image is allocated: with the rows
// decoded so far); its pixels are allocated once, at their full size. A compression
// the TIFF library cannot decode, strips that cannot decode to the pixels with it,
// and rows larger than the file could fill are refused first. Plain strips that
// cover the pixels with bytes of their own go straight into the image, whose
// allocation then follows the file's size; plain strips that share their bytes may
// make the image allocate no more than heapBound() of the file. The rows of a
// compressed file are decoded once, in order: the first into rows of their own,
// which grow from what the file could hold stored plainly, until they make up
// kStagedShare of the image's allocation; then the image is allocated, takes them,
// and the rest decode into it.
void ImageReader::readTiffPixels(Image& image, TIFF* tif, std::vector<std::unique_ptr<Image>>* halvings)
{
    notifyStarted("");
    const int depth = image.getDepth();
    uint32_t length = 0;
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &length);
    const int height = static_cast<int>(std::min<uint32_t>(length, static_cast<uint32_t>(INT_MAX)));
    const int width = image.getWidth();
    const int line = image.bytesPerLine();
    bool rows = depth == 8 || depth == 16;
    if (depth == 24 || depth == 32) {
        uint16_t planar = PLANARCONFIG_CONTIG;
        TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
        if (planar == PLANARCONFIG_SEPARATE)
            raiseFile<FileFormatError>(kTiffPixelsWhere, "Cannot read TIFF with separate planes", TIFFFileName(tif));
        rows = planar == PLANARCONFIG_CONTIG;
    }
    int done = 0;
    if (rows && height > 0) {
        const StripBytes strips = checkTiffStrips(tif, TIFFFileName(tif));
        const tmsize_t size = TIFFScanlineSize(tif);
        if (size < line || size <= 0 || line <= 0)
            raiseFile<FileFormatError>(kTiffPixelsWhere, "TIFF scanlines shorter than the image rows", TIFFFileName(tif));
        uint16_t compression = COMPRESSION_NONE;
        TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
        if (!TIFFIsCODECConfigured(compression))
            raiseFile<FileFormatError>(kTiffPixelsWhere, formatted("Cannot read TIFF with compression %d", compression),
                                       TIFFFileName(tif));
        // Each strip decodes on its own, to at most its bytes times the expansion.
        const uint64_t pixels = static_cast<uint64_t>(line) * static_cast<uint64_t>(height);
        const uint64_t expansion = largestExpansion(compression);
        if (expansion > 0 && strips.counted <= UINT64_MAX / expansion && strips.counted * expansion < pixels)
            raiseFile<FileReadError>(kTiffPixelsWhere, "Cannot read TIFF scanline", TIFFFileName(tif));
        const uint64_t fileSize = TIFFGetSizeProc(tif)(TIFFClientdata(tif));
        const uint64_t bound = heapBound(fileSize);
        const bool plain = compression == COMPRESSION_NONE;
        // Compressed strips that share their bytes would let a few bytes stand for
        // any number of rows: the pixels are bounded by the bytes the strips cover.
        if (!plain && expansion > 0 && strips.covered <= UINT64_MAX / expansion && strips.covered * expansion < pixels)
            raiseFile<FileFormatError>(
                kTiffPixelsWhere,
                sizesText("TIFF strips share their bytes: %llu bytes of pixels from %llu bytes of strips", pixels,
                          strips.covered),
                TIFFFileName(tif));
        if (compression == COMPRESSION_ZSTD) checkZstdFrames(tif, strips.covered, TIFFFileName(tif));
        const bool halved = halvings && (depth == 8 || depth == 16);
        // Plain strips that share their bytes deliver rows at no cost to the file:
        // what they make the reader allocate is bounded by the file's size alone.
        if (plain && pixels > strips.covered && imageAllocation(width, height, depth, halved) > bound)
            raiseFile<FileFormatError>(
                kTiffPixelsWhere,
                sizesText("TIFF strips share their bytes: %llu bytes of pixels from a file of %llu bytes", pixels,
                          fileSize),
                TIFFFileName(tif));
        // A compressed row is decoded whole: no larger than the file could fill.
        const uint64_t scanline = std::max<uint64_t>(static_cast<uint64_t>(size), static_cast<uint64_t>(line));
        if (!plain && (scanline > bound || (expansion > 0 && scanline / expansion > fileSize)))
            raiseFile<FileFormatError>(kTiffPixelsWhere,
                                       sizesText("TIFF rows of %llu bytes cannot come from a file of %llu bytes",
                                                 scanline, fileSize),
                                       TIFFFileName(tif));
        // Rows of exactly a scanline are decoded in place; others through one buffer.
        const bool direct = size == line;
        std::unique_ptr<void, TiffFree> buffer(direct ? nullptr : _TIFFmalloc(size));
        if (!direct && !buffer)
            raiseFile<FileReadError>(kTiffPixelsWhere, "Cannot allocate a TIFF scanline", TIFFFileName(tif));
        const std::size_t bytes = static_cast<std::size_t>(line);
        std::unique_ptr<unsigned char[]> staged;
        bool allocated = false;
        std::unique_ptr<RowHalvings> halver;
        RowHalvings::Pending upper;
        // Allocates the image of the given rows, which takes the rows staged so far.
        const auto allocate = [&](int rowCount) {
            image.init(width, rowCount, depth);
            allocated = true;
            if (done > 0) std::memcpy(image.getData(), staged.get(), static_cast<std::size_t>(done) * bytes);
            staged.reset();
            if (halved && rowCount == height && !isCanceled()) {
                halver = std::make_unique<RowHalvings>(width, height, depth);
                upper = halver->start();
                for (int r = 0; r < done; ++r) halver->add(upper, r, image.getPixels()[r]);
            }
        };
        bool stored = false;
        if (plain) {
            allocate(height);
            StoredRows layout;
            stored = direct && pixels <= strips.covered && layout.find(tif, height, line);
            if (stored && (done = readStoredRows(image, layout, halver.get(), *this)) < 0)
                raiseFile<FileReadError>(kTiffPixelsWhere, "Cannot read TIFF scanline", TIFFFileName(tif));
        }
        if (!stored) {
            // The rows staged before the image is allocated, and the room they have,
            // at first what the file could hold stored plainly.
            const uint64_t allocation = (static_cast<uint64_t>(line) + sizeof(unsigned char*)) * height;
            const int share = static_cast<int>(
                std::clamp<uint64_t>((allocation / kStagedShare + bytes - 1) / bytes, 1, static_cast<uint64_t>(height)));
            int room = static_cast<int>(std::clamp<uint64_t>(fileSize / bytes, 1, static_cast<uint64_t>(share)));
            if (!allocated) staged.reset(new unsigned char[static_cast<std::size_t>(room) * bytes]);
            // The cancel flag is tested, and progress sent, for every row in order.
            for (; done < height; ++done) {
                if (isCanceled()) break;
                if (staged && done == room) {
                    if (done == share) {
                        allocate(height);
                    } else {
                        room = std::min(2 * room, share);
                        std::unique_ptr<unsigned char[]> more(new unsigned char[static_cast<std::size_t>(room) * bytes]);
                        std::memcpy(more.get(), staged.get(), static_cast<std::size_t>(done) * bytes);
                        staged = std::move(more);
                    }
                }
                unsigned char* row =
                    staged ? staged.get() + static_cast<std::size_t>(done) * bytes : image.getPixels()[done];
                if (TIFFReadScanline(tif, direct ? row : buffer.get(), static_cast<uint32_t>(done), 0) < 0)
                    raiseFile<FileReadError>(kTiffPixelsWhere, "Cannot read TIFF scanline", TIFFFileName(tif));
                if (!direct) std::memcpy(row, buffer.get(), bytes);
                if (halver) halver->add(upper, done, row);
                notifyProgressed(static_cast<unsigned int>(done + 1), static_cast<unsigned int>(height));
            }
            // Every row staged; or cancelled, when the image keeps the rows staged.
            if (!allocated) allocate(done);
        }
        // No halvings after a cancelled read, even one cancelled at its last row.
        if (halver && done == height && !isCanceled()) *halvings = halver->take();
    } else {
        image.init(width, height, depth);
    }
    // Rows not read (cancelled, or none to read) are cleared.
    clearRows(image, done);
    if (isCanceled())
        notifyCanceled("");
    else
        notifyFinished("");
}

bool ImageReader::readImgPixels(Image& image, const std::string& fileName)
{
    if (image.getWidth() != 512 || image.getHeight() != 512 || image.getDepth() != 8 || !image.getData()) return false;
    std::FILE* f = std::fopen(fileName.c_str(), "rb");
    if (!f) return false;
    unsigned char preamble[kImgPreamble];
    bool complete = std::fread(preamble, 1, sizeof preamble, f) == sizeof preamble;
    if (complete)
        complete = std::fread(image.getData(), 1, static_cast<std::size_t>(kImgPixels), f) ==
                   static_cast<std::size_t>(kImgPixels);
    std::fclose(f);
    return complete;
}

void ImageReader::read(Image& image, const ImageSource& source)
{
    halvings_.clear();
    if (const auto* file = dynamic_cast<const ImageSourceFile*>(&source))
        read(image, *file);
    else if (const auto* mosaic = dynamic_cast<const ImageSourceFileMosaic*>(&source))
        read(image, *mosaic);
    else if (const auto* plane = dynamic_cast<const ImageSourceVoxelMatrixPlane*>(&source))
        read(image, *plane);
}

void ImageReader::read(Image& image, const ImageSourceFile& source)
{
    read(image, source.getFilename());
}

void ImageReader::read(Image& image, const ImageSourceFileMosaic& source)
{
    halvings_.clear();
    notifyStarted("");
    // The sizes first: a grid of no rows or columns raises the error of its sums.
    source.getSize1();
    source.getSize2();
    assembleMosaic(image, source.getDepth(), source.getColormap(), source.tilePositions(), source.rowHeights(),
                   source.colWidths(),
                   [&](Image& scratch, int r, int c) { readFile(scratch, source.getFilename(r, c), false); });
    notifyFinished("");
}

void ImageReader::read(Image& image, const ImageSourceVoxelMatrixPlane& source)
{
    halvings_.clear();
    notifyStarted("");
    const PixelMatrix<float> plane = VoxelMatrix<float>::loadPlane(source.getVoxelMatrixFilename(), source.getPlane());
    plane.convertToImage(image);
    notifyFinished("");
}

void ImageReader::read(Image& image, const ImageMosaic& mosaic)
{
    halvings_.clear();
    if (mosaic.getRows() == 1 && mosaic.getCols() == 1) {
        try {
            readFile(image, mosaic.getItemPathname(0, 0) + mosaic.getItemFilename(0, 0), false);
        } catch (Exception& e) {
            e.addWhere("void ImageReader::read(Image&, const ImageMosaic&)");
            throw;
        }
        return;
    }
    mosaic.getHeight();
    mosaic.getWidth();
    std::vector<std::pair<int, int>> tiles;
    for (int r = 0; r < mosaic.getRows(); ++r)
        for (int c = 0; c < mosaic.getCols(); ++c)
            if (!mosaic.getItemFilename(r, c).empty()) tiles.emplace_back(r, c);
    assembleMosaic(image, mosaic.getDepth(), mosaic.getColormap(), tiles, mosaic.rowHeights(), mosaic.colWidths(),
                   [&](Image& scratch, int r, int c) {
                       readFile(scratch, mosaic.getItemPathname(r, c) + mosaic.getItemFilename(r, c), false);
                   });
}
