/*
 * Writes an image as a TIFF by letting the TIFF library call back into a C++ stream. write() opens
 * the library on a Sink around the stream of an AtomicFile, then sends the header fields, the
 * scanlines and, for images with a colormap, the palette. The fields must come first, because the
 * library derives the scanline size from them. The file is committed only after the library has
 * closed its handle without a stream failure.
 */
#include "imaging/imagewriter.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>

#include <tiffio.h>

#include "foundation/atomicfile.h"
#include "foundation/exception.h"
#include "foundation/fileinfo.h"
#include "imaging/colormap.h"
#include "imaging/image.h"
#include "imaging/tifflibrary.h"

namespace {

const char* const kWhere = "void ImageWriter::write(...)";

// The TIFF library writes through these into the stream of the temporary file.
struct Sink
{
    // Borrowed from the AtomicFile in write(), which outlives the TIFF handle.
    std::ofstream* out;
    // Stays set once a callback has failed. TIFFClose() returns no result, so this is how write()
    // learns of an error during closing.
    bool failed;
};

tmsize_t writeProc(thandle_t handle, void* buffer, tmsize_t size)
{
    Sink* sink = static_cast<Sink*>(handle);
    sink->out->write(static_cast<const char*>(buffer), static_cast<std::streamsize>(size));
    if (!*sink->out) {
        sink->failed = true;
        return -1;
    }
    return size;
}

// Delivers no bytes, since the sink is an output stream.
tmsize_t readProc(thandle_t, void*, tmsize_t)
{
    return 0;
}

toff_t seekProc(thandle_t handle, toff_t offset, int whence)
{
    Sink* sink = static_cast<Sink*>(handle);
    const std::ios::seekdir dir = whence == SEEK_SET ? std::ios::beg : whence == SEEK_CUR ? std::ios::cur : std::ios::end;
    sink->out->seekp(static_cast<std::streamoff>(offset), dir);
    // tellp() gives -1 on a failed stream, so a failed seek is caught here as well.
    const std::streamoff at = sink->out->tellp();
    if (!*sink->out || at < 0) {
        sink->failed = true;
        return static_cast<toff_t>(-1);
    }
    return static_cast<toff_t>(at);
}

// The AtomicFile owns the stream, so closing the TIFF handle must leave it open for commit().
int closeProc(thandle_t)
{
    return 0;
}

toff_t sizeProc(thandle_t handle)
{
    Sink* sink = static_cast<Sink*>(handle);
    const std::streampos here = sink->out->tellp();
    sink->out->seekp(0, std::ios::end);
    const std::streamoff end = sink->out->tellp();
    // Back to the old position, where the library expects its next write to land.
    sink->out->seekp(here);
    return end < 0 ? 0 : static_cast<toff_t>(end);
}

// A result of 0 tells the library that the file cannot be mapped into memory.
int mapProc(thandle_t, void**, toff_t*)
{
    return 0;
}

void unmapProc(thandle_t, void*, toff_t)
{
}

[[noreturn]] void writeFailed(TIFF* tif)
{
    raiseFile<FileWriteError>(kWhere, "Error writing file", TIFFFileName(tif));
}

void setField(TIFF* tif, ttag_t tag, unsigned int value)
{
    if (TIFFSetField(tif, tag, value) != 1) writeFailed(tif);
}

// Pairs _TIFFmalloc() with its own release function, also when writeFailed() throws past the
// buffer.
struct TiffFree
{
    void operator()(void* p) const { _TIFFfree(p); }
};

}  // namespace

ImageWriter::ImageWriter() = default;

ImageWriter::~ImageWriter() = default;

void ImageWriter::write(const Image& image, const std::string& fileName, bool overwrite)
{
    if (!overwrite && FileInfo::fileExists(fileName)) raiseFile<FileWriteError>(kWhere, "File already exists", fileName);
    setUpTiffLibrary();
    AtomicFile file(fileName, kWhere);
    Sink sink{&file.stream(), false};
    // The handle is the address of the local sink, so the TIFF must be closed or cleaned up before
    // write() ends.
    TIFF* tif = TIFFClientOpen(fileName.c_str(), "w", static_cast<thandle_t>(&sink), readProc, writeProc, seekProc,
                               closeProc, sizeProc, mapProc, unmapProc);
    if (!tif) raiseFile<FileWriteError>(kWhere, "Cannot open file for writing", fileName);
    try {
        writeTIFF(image, tif);
        // Flushing here gives a result to test, which TIFFClose() does not.
        if (TIFFFlush(tif) != 1) writeFailed(tif);
    } catch (...) {
        // Frees the handle, which the rethrown error would otherwise leak; commit() is then not
        // reached.
        TIFFCleanup(tif);
        throw;
    }
    TIFFClose(tif);
    // Tested after TIFFClose(), because closing can still write through the sink.
    if (sink.failed) raiseFile<FileWriteError>(kWhere, "Error writing file", fileName);
    file.commit();
}

void ImageWriter::writeTIFF(const Image& image, TIFF* tif)
{
    writeTIFFHeader(image.getHeader(), tif);
    writeTIFFPixels(image, tif);
    if (image.getHeader().hasColormap()) writeTIFFColormap(image.getHeader(), tif);
}

void ImageWriter::writeTIFFHeader(const ImageHeader& header, TIFF* tif)
{
    const int depth = header.getDepth();
    unsigned int photometric = PHOTOMETRIC_RGB;
    if (depth == 8)
        photometric = header.hasColormap() ? PHOTOMETRIC_PALETTE : PHOTOMETRIC_MINISBLACK;
    else if (depth == 16)
        photometric = PHOTOMETRIC_MINISBLACK;
    // A depth of 24 gives 3 samples and 32 gives 4, each of 8 bits; a depth of 16 is one sample of
    // 16 bits.
    const unsigned int samples = depth == 16 ? 1u : static_cast<unsigned int>(depth / 8);
    // Must precede the casts below, which would turn -1 into 4294967295.
    if (header.getWidth() < 0 || header.getHeight() < 0) writeFailed(tif);
    setField(tif, TIFFTAG_PHOTOMETRIC, photometric);
    setField(tif, TIFFTAG_SAMPLESPERPIXEL, samples);
    setField(tif, TIFFTAG_BITSPERSAMPLE, depth == 16 ? 16u : 8u);
    setField(tif, TIFFTAG_IMAGELENGTH, static_cast<unsigned int>(header.getHeight()));
    setField(tif, TIFFTAG_IMAGEWIDTH, static_cast<unsigned int>(header.getWidth()));
    setField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
}

void ImageWriter::writeTIFFPixels(const Image& image, TIFF* tif)
{
    const int line = image.bytesPerLine();
    const tmsize_t size = TIFFScanlineSize(tif);
    // The buffer has size bytes and receives line bytes, so a shorter scanline would be overrun. A
    // scanline of no bytes counts as a write error too.
    if (size < line || size <= 0) writeFailed(tif);
    std::unique_ptr<void, TiffFree> buffer(_TIFFmalloc(size));
    if (!buffer) writeFailed(tif);
    for (int r = 0; r < image.getHeight(); ++r) {
        std::memcpy(buffer.get(), image.getPixels()[r], static_cast<std::size_t>(line));
        if (TIFFWriteScanline(tif, buffer.get(), static_cast<uint32_t>(r), 0) < 0) writeFailed(tif);
    }
}

void ImageWriter::writeTIFFColormap(const ImageHeader& header, TIFF* tif)
{
    // The tag holds 256 values per channel: a shorter colormap is padded with black.
    const Colormap& c = *header.getColormap();
    uint16_t red[256], green[256], blue[256];
    for (int i = 0; i < 256; ++i) {
        const bool inside = i < c.getSize();
        // The tag's values have 16 bits, so an entry moves into the high byte: 255 is stored as
        // 65280.
        red[i] = static_cast<uint16_t>(inside ? c.getRed()[i] << 8 : 0);
        green[i] = static_cast<uint16_t>(inside ? c.getGreen()[i] << 8 : 0);
        blue[i] = static_cast<uint16_t>(inside ? c.getBlue()[i] << 8 : 0);
    }
    // The library copies the three tables, so they may be local arrays.
    if (TIFFSetField(tif, TIFFTAG_COLORMAP, red, green, blue) != 1) writeFailed(tif);
}
