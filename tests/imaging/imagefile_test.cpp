/*
 * Drives the image reader and writer against TIFF and raw files that the tests make in a temporary
 * directory, and compares pixels, header fields, monitor events and exact error texts. Input comes
 * from fixtures, from TIFF bytes laid out by hand, from direct TIFF library calls, from the TIFF
 * tools and from the writer itself. Expected pixels come from a formula or from the library's
 * decoding of the same file. Most reads use the fixture's reader; cases that cancel midway make
 * their own, because a cancel request outlasts the read it ends.
 */
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/exception.h"
#include "foundation/progressmonitor.h"
#include "imaging/deptherror.h"
#include "imaging/image.h"
#include "imaging/imageheader.h"
#include "imaging/imagereader.h"
#include "imaging/imagewriter.h"
#include "imaging/pixelmatrix.h"
#include "tests/common/errors.h"
#include "tests/common/filesizelimit.h"
#include "tests/common/peakmemory.h"
#include "tests/common/specialfiles.h"
#include "tests/common/tempdir.h"
#include "tests/imaging/images.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace imagefile_test {

namespace {

using Bytes = std::vector<unsigned char>;

// The stream closes, and so flushes, when it goes out of scope, so a read started after the call
// sees the whole content. An empty vector still creates the file, which is how empty.tif comes
// about.
void writeBytes(const std::string& name, const Bytes& bytes)
{
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A file that cannot be opened gives an empty vector, the same as an empty file, so callers that
// index the result rely on the file having been written before.
Bytes readBytes(const std::string& name)
{
    std::ifstream in(name, std::ios::binary);
    // istreambuf_iterator takes the raw characters; istream_iterator would skip white space bytes
    // and shift binary content.
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The output of a command, for checking written files with the TIFF tools.
std::string run(const std::string& command)
{
    std::string out;
    // The pipe carries standard output alone, so commands whose messages matter append 2>&1. A
    // pipe that cannot be opened gives an empty string, in which the words a test looks for are
    // not found.
    FILE* p = popen(command.c_str(), "r");
    if (!p) return out;
    // fgets stops at a newline or after 511 characters; longer lines arrive in pieces and are
    // joined again by appending.
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, p)) out += buffer;
    // The exit status is dropped here, so a caller that needs it has the command echo a word on
    // success.
    pclose(p);
    return out;
}

// A little-endian TIFF of one uncompressed strip, with the given entries
// (tag, type, value) and strip bytes.
struct Entry
{
    unsigned short tag;
    unsigned short type;  // 3 SHORT, 4 LONG
    unsigned int value;
};

// The file is an 8-byte header, a directory and then the strip. The strip offset (273) and byte
// count (279) are added here, so entries must not hold them. stripCount is what the file claims
// and is independent of strip.size(), which lets a caller declare 4096 bytes and store 100.
Bytes handMadeTiff(std::vector<Entry> entries, const Bytes& strip, unsigned int stripCount)
{
    // The mark II for low byte first, version 42, and the directory offset 8, directly after these
    // eight bytes.
    Bytes b = {'I', 'I', 42, 0, 8, 0, 0, 0};
    // The two strip entries count as well, because their size moves the data. The six entries of
    // greyEntries give n = 8 and dataOffset = 8 + 2 + 96 + 4 = 110, exactly where the strip is
    // appended at the end.
    const unsigned int n = static_cast<unsigned int>(entries.size()) + 2;
    const unsigned int dataOffset = 8 + 2 + n * 12 + 4;
    entries.push_back({273, 4, dataOffset});
    entries.push_back({279, 4, stripCount});
    // TIFF wants directory entries in ascending tag order; sorting here frees the callers from
    // keeping it.
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& c) { return a.tag < c.tag; });
    // Low byte first, to agree with the II mark; the casts drop the higher bits.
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
        // One value an entry, so it fits the four-byte field and no entry but the strip offset
        // points elsewhere in the file.
        put32(1);
        // In a little-endian file a SHORT takes the first two bytes of the value field; the other
        // two are filled so that the entry keeps its 12 bytes.
        if (e.type == 3) {
            put16(e.value);
            put16(0);
        } else {
            put32(e.value);
        }
    }
    // A zero link ends the chain of directories.
    put32(0);
    b.insert(b.end(), strip.begin(), strip.end());
    return b;
}

// Rows per strip (278) equals the height, so one strip holds the whole image. Samples per pixel is
// left to the TIFF default of one. The compression entry is at index 3, and a caller that changes
// the codec relies on that position.
std::vector<Entry> greyEntries(unsigned int width, unsigned int height)
{
    return {{256, 4, width}, {257, 4, height}, {258, 3, 8}, {259, 3, 1}, {262, 3, 1}, {278, 4, height}};
}

// Turns the notifications of a read into a string, one letter a call, so that a test compares
// their number and order at once: a completed read of three rows gives SPPPF, a cancelled one ends
// in C.
class Recorder : public ProgressMonitor
{
public:
    void subjectStarted(const std::string&) override { events += "S"; }
    void subjectFinished(const std::string&) override { events += "F"; }
    void subjectCanceled(const std::string&) override { events += "C"; }
    void subjectProgressed(unsigned int done, unsigned int total) override
    {
        events += "P";
        lastDone = done;
        lastTotal = total;
    }
    std::string events;
    unsigned int lastDone = 0;
    unsigned int lastTotal = 0;
};

// googletest builds a new fixture for each test, so files, monitors and cancel requests do not
// carry over from one test to the next.
class ImageFiles : public testing::Test
{
protected:
    // Declared before the reader, so it is destroyed after it.
    TempDir dir;
    ImageReader reader;

    // Exceptions pass through to the caller and the header is lost with them; tests that look at a
    // header after a failure call the reader themselves.
    ImageHeader header(const std::string& name)
    {
        ImageHeader h;
        reader.read(h, name);
        return h;
    }
};

// Separates recognition from decoding: files whose first bytes look like TIFF reach the TIFF
// library, others are refused before it, and a file that cannot be opened leaves the header alone.
TEST_F(ImageFiles, Recognition)
{
    const std::string tiff = dir.file("a.tif");
    TiffFixture().write(tiff);
    Bytes b = readBytes(tiff);
    TiffFixture big;
    big.bigEndian = true;
    big.write(dir.file("m.tif"));
    EXPECT_EQ(header(dir.file("m.tif")).getWidth(), 4);
    Bytes m = readBytes(dir.file("m.tif"));
    // Guards the edits below: the byte of the version that recognition examines is at index 3 in
    // this big-endian file and at index 2 in the little-endian one, so the byte to spoil differs.
    ASSERT_EQ(m[0], 'M');
    // The byte not examined makes the version wrong: recognised as TIFF, then
    // refused by the TIFF library.
    b[3] = 99;
    writeBytes(dir.file("i.tif"), b);
    // The big-endian version becomes 7 * 256 + 42 = 1834, the little-endian one above 42 + 99 *
    // 256 = 25386.
    m[2] = 7;
    writeBytes(dir.file("m2.tif"), m);
    // The TIFF library prints its complaints to standard error by default. googletest allows one
    // capture at a time, so each is closed before the next begins.
    testing::internal::CaptureStderr();
    for (const char* name : {"i.tif", "m2.tif"})
        expectError<FileFormatError>([&] { header(dir.file(name)); },
                                     "void ImageReader::readHeader(ImageHeader&,const string&) const",
                                     "Cannot read TIFF file");
    testing::internal::GetCapturedStderr();

    const char* where = "void ImageReader::readHeader(ImageHeader&,const string&) const";
    // A mixed byte order mark; the two files after it hold three bytes, one too few for a version,
    // and none.
    writeBytes(dir.file("im.tif"), {'I', 'M', '*', 0, 0, 0});
    writeBytes(dir.file("short.tif"), {'I', 'I', '*'});
    writeBytes(dir.file("empty.tif"), {});
    for (const char* name : {"im.tif", "short.tif", "empty.tif"}) {
        ImageHeader h;
        expectError<FileFormatError>([&] { reader.read(h, dir.file(name)); }, where, "Unrecognized image file format");
        // The header is marked as unrecognized although the read threw, which is why h lives
        // outside the lambda.
        EXPECT_EQ(h.getImageFormat(), IMAGE_FORMAT_UNRECOGNIZED);
    }
    ImageHeader untouched;
    // A value set beforehand, to see that a failed opening comes before the first change to the
    // header.
    untouched.setWidth(9);
    try {
        reader.read(untouched, dir.file("missing.tif"));
        ADD_FAILURE();
    } catch (const FileReadError& e) {
        EXPECT_EQ(e.getWhat(), "Cannot open file for reading");
        // This text has no trailing const, unlike the one expected for unrecognized content; both
        // are compared exactly.
        EXPECT_EQ(e.getWhere(), "void ImageReader::readHeader(ImageHeader&,const string&)");
        EXPECT_EQ(e.getFile(), dir.file("missing.tif"));
    }
    EXPECT_EQ(untouched.getWidth(), 9);
}

// Opening a FIFO for reading can block until a writer comes, and /dev/zero never ends, so a reader
// that opened first and looked afterwards could hang here. Symbolic links are judged by their
// target: a link to a device is refused like the device.
TEST_F(ImageFiles, WhatIsNotARegularFileIsRefusedUnopened)
{
    UnblockedFifo tiffFifo(dir.file("fifo.tif"));
    UnblockedFifo rawFifo(dir.file("fifo.img"));
    // Without both pipes the loop would meet missing files and fail with another message.
    ASSERT_TRUE(tiffFifo.made() && rawFifo.made());
    std::filesystem::create_symlink("/dev/zero", dir.file("device.img"));
    std::filesystem::create_symlink("/dev/null", dir.file("device.tif"));
    std::filesystem::create_directory(dir.file("folder.tif"));
    for (const char* name : {"fifo.tif", "fifo.img", "device.img", "device.tif", "folder.tif"}) {
        const std::string file = dir.file(name);
        ImageHeader h;
        h.setWidth(9);
        expectError<FileReadError>([&] { reader.read(h, file); },
                                   "void ImageReader::readHeader(ImageHeader&,const string&)", "Not a regular file");
        EXPECT_EQ(h.getWidth(), 9) << name;
        // The pixel read has to refuse in the same way as the header read, under the same message
        // and file name.
        Image image;
        try {
            reader.read(image, file);
            ADD_FAILURE() << name;
        } catch (const FileReadError& e) {
            EXPECT_EQ(e.getWhat(), "Not a regular file");
            EXPECT_EQ(e.getFile(), file);
        }
    }
}

// A raw file is 12 header bytes and 512 x 512 bytes of 8-bit grey. The name counts as well as the
// content: with the same bytes, .img and .IMG are read while .Img and .raw are refused.
TEST_F(ImageFiles, RawImages)
{
    Bytes raw = {'0', '0', '0', '0', 1, 2, 3, 4, 5, 6, 7, 8};
    // 251 does not divide the row length, so neighbouring rows start at different values and a
    // wrong offset shows: row 1 starts with 512 % 251 = 10, and the last pixel is 262143 % 251 =
    // 99.
    for (int i = 0; i < 512 * 512; ++i) raw.push_back(static_cast<unsigned char>(i % 251));
    for (const char* name : {"a.img", "b.IMG", "c.Img", "d.raw"}) writeBytes(dir.file(name), raw);
    const ImageHeader h = header(dir.file("a.img"));
    EXPECT_EQ(h.getImageFormat(), IMAGE_FORMAT_IMG);
    EXPECT_EQ(h.getWidth(), 512);
    EXPECT_EQ(h.getHeight(), 512);
    EXPECT_EQ(h.getDepth(), 8);
    EXPECT_TRUE(h.getPixelCalibration() == PixelCalibration());
    EXPECT_EQ(header(dir.file("b.IMG")).getImageFormat(), IMAGE_FORMAT_IMG);
    for (const char* name : {"c.Img", "d.raw"}) {
        ImageHeader other;
        EXPECT_THROW(reader.read(other, dir.file(name)), FileFormatError);
    }
    // Added after the header checks, so the events come from the pixel read. The first and last
    // are compared and the number of progress calls is left open.
    Recorder recorder;
    reader.addMonitor(recorder);
    Image image;
    reader.read(image, dir.file("a.img"));
    EXPECT_EQ(image.getPixels()[0][0], 0);
    EXPECT_EQ(image.getPixels()[1][0], 512 % 251);
    EXPECT_EQ(image.getPixels()[511][511], (512 * 512 - 1) % 251);
    EXPECT_EQ(recorder.events.front(), 'S');
    EXPECT_EQ(recorder.events.back(), 'F');

    // Header and 511 rows, one fewer than the format needs; the read must end in an error that
    // carries the file name.
    raw.resize(12 + 512 * 511);
    writeBytes(dir.file("short.img"), raw);
    try {
        reader.read(image, dir.file("short.img"));
        ADD_FAILURE();
    } catch (const FileFormatError& e) {
        EXPECT_EQ(e.getFile(), dir.file("short.img"));
    }
}

// Bits are judged before samples: 1 bit with 2 samples must give the bits message. After a refusal
// the header shows no trace of the file, with width 0 and an unrecognized format.
TEST_F(ImageFiles, TiffHeaderRefusals)
{
    const char* where = "void ImageReader::readTiffHeader(ImageHeader&, TIFF*)";
    struct Row
    {
        int bits, samples;
        std::string what;
    } rows[] = {{8, 2, "Cannot read TIFF with 2 samples per pixel"},
                {1, 1, "Cannot read TIFF with 1 bits per sample"},
                {32, 1, "Cannot read TIFF with 32 bits per sample"},
                {1, 2, "Cannot read TIFF with 1 bits per sample"}};
    for (const Row& row : rows) {
        TiffFixture f;
        f.bits = row.bits;
        f.samples = row.samples;
        const std::string name = dir.file("bad.tif");
        // The same name is rewritten for each row, so a failed write would leave the previous
        // row's file to be tested.
        ASSERT_TRUE(f.write(name));
        ImageHeader h;
        try {
            reader.read(h, name);
            ADD_FAILURE() << row.what;
        } catch (const FileFormatError& e) {
            EXPECT_EQ(e.getWhere(), where);
            EXPECT_EQ(e.getWhat(), row.what);
            EXPECT_EQ(e.getFile(), name);
        }
        EXPECT_EQ(h.getImageFormat(), IMAGE_FORMAT_UNRECOGNIZED);
        EXPECT_EQ(h.getWidth(), 0);
    }
}

// Depth is bits times samples, from 8 x 1 = 8 to 8 x 4 = 32. A palette image keeps its indexes as
// pixels and brings a colour map. Three samples of 16 bits pass the header read as depth 48 but
// are refused when the pixels are read.
TEST_F(ImageFiles, ReadsEveryDepthAndThePalette)
{
    struct Row
    {
        int bits, samples, photometric, depth;
    } rows[] = {{8, 1, PHOTOMETRIC_MINISBLACK, 8},
                {16, 1, PHOTOMETRIC_MINISBLACK, 16},
                {8, 3, PHOTOMETRIC_RGB, 24},
                {8, 4, PHOTOMETRIC_RGB, 32}};
    for (const Row& row : rows) {
        TiffFixture f;
        f.bits = row.bits;
        f.samples = row.samples;
        f.photometric = row.photometric;
        const std::string name = dir.file("d.tif");
        ASSERT_TRUE(f.write(name));
        Image image;
        reader.read(image, name);
        ASSERT_EQ(image.getDepth(), row.depth);
        EXPECT_EQ(image.getHeader().getImageFormat(), IMAGE_FORMAT_TIFF);
        for (int r = 0; r < f.height; ++r)
            for (int c = 0; c < f.width; ++c)
                for (int s = 0; s < row.samples; ++s) {
                    // The 16-bit samples are the fixture's values times 251, which from 2 upwards
                    // fills both bytes (2 gives 502 = 0x01F6), so swapped bytes would be seen.
                    if (row.bits == 16)
                        EXPECT_EQ(sample16(image, r, c), TiffFixture::value(r, c, s) * 251);
                    else
                        EXPECT_EQ(image.getPixels()[r][c * row.samples + s], TiffFixture::value(r, c, s));
                }
    }
    TiffFixture palette;
    palette.photometric = PHOTOMETRIC_PALETTE;
    // TIFF stores the map as 256 reds, 256 greens and 256 blues of 16 bits, so index 256 + 1 is
    // the green of entry 1. The reader keeps the high byte: 65535 gives 255, 256 gives 1 and
    // 0x1234 gives 0x12. The entry 255 gives 0, where rounding would give 1.
    palette.colormap.assign(3 * 256, 0);
    palette.colormap[1] = 65535;
    palette.colormap[2] = 256;
    palette.colormap[3] = 255;
    palette.colormap[256 + 1] = 0x1234;
    ASSERT_TRUE(palette.write(dir.file("p.tif")));
    Image indexed;
    reader.read(indexed, dir.file("p.tif"));
    ASSERT_TRUE(indexed.isIndexed());
    EXPECT_EQ(indexed.getColormap()->getSize(), 256);
    EXPECT_EQ(indexed.getColormap()->getRed()[1], 255);
    EXPECT_EQ(indexed.getColormap()->getRed()[2], 1);
    EXPECT_EQ(indexed.getColormap()->getRed()[3], 0);
    EXPECT_EQ(indexed.getColormap()->getGreen()[1], 0x12);
    EXPECT_EQ(indexed.getPixels()[2][3], TiffFixture::value(2, 3, 0));

    TiffFixture deep;
    deep.bits = 16;
    deep.samples = 3;
    deep.photometric = PHOTOMETRIC_RGB;
    ASSERT_TRUE(deep.write(dir.file("48.tif")));
    EXPECT_EQ(header(dir.file("48.tif")).getDepth(), 48);
    Image image;
    try {
        reader.read(image, dir.file("48.tif"));
        ADD_FAILURE();
    } catch (const DepthError& e) {
        EXPECT_EQ(e.getWhat(), "Invalid depth value");
        // Searched for within the stack, so other frames around it do not matter.
        EXPECT_NE(e.callStack().find("void ImageReader::read(...)"), std::string::npos);
    }
}

// Pixel size is the inverse of the resolution, in a unit given as a power of ten of the metre: 72
// per inch is 2.54 / 72 = 0.0353 at scale -2, that is centimetres. A -1 among the first three
// values leaves the tag out; with none of them the pixel is 1 x 1 at scale 0.
TEST_F(ImageFiles, Calibration)
{
    struct Row
    {
        int unit;
        float x, y;
        std::string description;
        float width, height;
        int scale;
    } rows[] = {
        {RESUNIT_INCH, 72, 72, "", 2.54f / 72.0f, 2.54f / 72.0f, -2},
        {RESUNIT_CENTIMETER, 100, 50, "", 0.01f, 0.02f, -2},
        {-1, -1, -1, "", 1.0f, 1.0f, 0},
        {RESUNIT_NONE, 4, 2, "x unit=mm and unit=nm", 0.25f, 0.5f, -9},
        {RESUNIT_INCH, 1, 1, "unit=micron", 2.54f, 2.54f, -2},
        {-1, 5, 5, "unit=\xC2\xB5m", 0.2f, 0.2f, -6},
        {-1, 5, 5, "unit=cm", 0.2f, 0.2f, -2},
        // One resolution alone gives square pixels.
        {RESUNIT_CENTIMETER, 100, -1, "", 0.01f, 0.01f, -2},
        {RESUNIT_CENTIMETER, -1, 50, "", 0.02f, 0.02f, -2},
        {RESUNIT_INCH, 72, -1, "", 2.54f / 72.0f, 2.54f / 72.0f, -2},
        {-1, 4, -1, "unit=mm", 0.25f, 0.25f, -3},
    };
    // The unit tag wins where it names a unit: inch with unit=micron stays at 2.54 and scale -2.
    // Otherwise the description decides, and of the two units in the fourth row the later one, nm,
    // counts (scale -9). The bytes C2 B5 are the micro sign in UTF-8, which gives scale -6.
    for (const Row& row : rows) {
        TiffFixture f;
        f.resolutionUnit = row.unit;
        f.xResolution = row.x;
        f.yResolution = row.y;
        f.description = row.description;
        ASSERT_TRUE(f.write(dir.file("c.tif")));
        const PixelCalibration c = header(dir.file("c.tif")).getPixelCalibration();
        EXPECT_FLOAT_EQ(c.getPixelWidth(), row.width) << row.description;
        EXPECT_FLOAT_EQ(c.getPixelHeight(), row.height) << row.description;
        // Height over width: 0.02 / 0.01 = 2 for the second row.
        EXPECT_FLOAT_EQ(c.getAspectRatio(), row.height / row.width);
        EXPECT_EQ(c.getLengthUnit().getScale(), row.scale) << row.description;
    }
}

TEST_F(ImageFiles, CancelAndProgress)
{
    TiffFixture f;
    ASSERT_TRUE(f.write(dir.file("a.tif")));
    Recorder recorder;
    reader.addMonitor(recorder);
    Image image;
    reader.read(image, dir.file("a.tif"));
    EXPECT_EQ(recorder.events, "SPPPF");
    EXPECT_EQ(recorder.lastDone, 3u);
    EXPECT_EQ(recorder.lastTotal, 3u);
    recorder.events.clear();
    // A cancel asked for between reads holds for the next one. That read still announces its
    // start, then ends as cancelled before the first row, without an exception, and the request is
    // still set afterwards.
    reader.cancel();
    reader.read(image, dir.file("a.tif"));
    EXPECT_EQ(recorder.events, "SC");
    EXPECT_TRUE(reader.isCanceled());
}

// Cancels its subject when a given row has been notified.
class Canceller : public Recorder
{
public:
    // The reader is held by reference and must outlive this monitor. Rows count from 1, so at = 0
    // never matches and gives a monitor that records without cancelling.
    Canceller(ImageReader& reader, unsigned int at) : reader_(reader), at_(at) {}
    void subjectProgressed(unsigned int done, unsigned int total) override
    {
        // Recording comes first, so the row that triggers the cancel is itself in events and
        // dones. The cancel then reaches the reader from inside its own notification.
        Recorder::subjectProgressed(done, total);
        dones.push_back(done);
        if (done == at_) reader_.cancel();
    }
    std::vector<unsigned int> dones;

private:
    ImageReader& reader_;
    unsigned int at_;
};

// Checks three things for each file: no progress after the cancelling row, progress in row order
// even for a large file, and correct pixels in the rows up to the cancel.
TEST_F(ImageFiles, CancelIsTestedAndProgressSentBeforeEveryRow)
{
    // One strip of ten rows, and 30 rows in strips of eight.
    TiffFixture one;
    one.height = 10;
    ASSERT_TRUE(one.write(dir.file("one.tif")));
    TiffFixture many;
    many.width = 1000;
    many.height = 30;
    many.compression = COMPRESSION_ADOBE_DEFLATE;
    many.rowsPerStrip = 8;
    ASSERT_TRUE(many.write(dir.file("many.tif")));
    // A large plain file, whose rows are read on several threads.
    TiffFixture large;
    // 3000 x 1500 = 4,500,000 bytes, a little over 4 MiB. The rows per strip are left unset; the
    // 750 strips expected below mean two rows each.
    large.width = 3000;
    large.height = 1500;
    ASSERT_TRUE(large.write(dir.file("large.tif")));
    // The cancelling rows lie in different places: row 5 of many.tif is in its first strip of
    // eight, row 12 in its second. Row 1100 of large.tif is far into the file, where rows read
    // ahead on other threads must not send progress past the cancel.
    const struct
    {
        const char* name;
        unsigned int height, strips, at;
    } rows[] = {{"one.tif", 10, 1, 4},    {"one.tif", 10, 1, 1},        {"many.tif", 30, 4, 5},
                {"many.tif", 30, 4, 12}, {"large.tif", 1500, 750, 3}, {"large.tif", 1500, 750, 1100}};
    for (const auto& row : rows) {
        // Confirms the layout with the library itself, since the cases lose their point if the
        // rows fall into other strips.
        TIFF* tif = TIFFOpen(dir.file(row.name).c_str(), "r");
        ASSERT_TRUE(tif);
        EXPECT_EQ(TIFFNumberOfStrips(tif), row.strips);
        TIFFClose(tif);
        // A reader for each case, so that the cancel request of one cannot reach the next. It is
        // declared before the monitor that refers to it and so outlives it.
        ImageReader fresh;
        Canceller canceller(fresh, row.at);
        fresh.addMonitor(canceller);
        Image image;
        fresh.read(image, dir.file(row.name));
        // For at = 4 this is SPPPPC: the cancel takes effect before row 5, and the read returns
        // without an exception.
        EXPECT_EQ(canceller.events, "S" + std::string(row.at, 'P') + "C") << row.name << " " << row.at;
        std::vector<unsigned int> expected;
        for (unsigned int r = 1; r <= row.at; ++r) expected.push_back(r);
        EXPECT_EQ(canceller.dones, expected);
        EXPECT_EQ(canceller.lastTotal, row.height);
        // The image has its size; the rows read hold their pixels.
        ASSERT_EQ(image.getHeight(), static_cast<int>(row.height));
        // The cancelling row counts as read: with at = 4, rows 0 to 3 are checked. The mask
        // reduces the fixture's value to the byte that an 8-bit file stores.
        for (unsigned int r = 0; r < row.at; ++r)
            EXPECT_EQ(image.getPixels()[r][1], TiffFixture::value(static_cast<int>(r), 1, 0) & 0xff);
    }
    // Without cancelling every row is notified once, in order.
    for (const auto& [name, height] : {std::pair{"many.tif", 30u}, std::pair{"large.tif", 1500u}}) {
        ImageReader fresh;
        Canceller all(fresh, 0);
        fresh.addMonitor(all);
        Image image;
        fresh.read(image, dir.file(name));
        EXPECT_EQ(all.events, "S" + std::string(height, 'P') + "F") << name;
        std::vector<unsigned int> expected(height);
        for (unsigned int r = 0; r < height; ++r) expected[r] = r + 1;
        EXPECT_EQ(all.dones, expected) << name;
    }
}

// A grey TIFF of one strip whose compressed data decode to the given bytes, which
// may be fewer than the size it claims.
bool writeOneStrip(const std::string& name, unsigned int width, unsigned int height, int compression,
                     const Bytes& pixels)
{
    TIFF* tif = TIFFOpen(name.c_str(), "w");
    if (!tif) return false;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, compression);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, height);
    // The library takes a writable buffer and may change it while encoding, so the caller's bytes
    // are copied.
    Bytes copy = pixels;
    // The directory promises height rows, but the strip gets as many bytes as there are. The call
    // returns the number of bytes taken, or -1 on failure.
    const bool ok = TIFFWriteEncodedStrip(tif, 0, copy.data(), static_cast<tmsize_t>(copy.size())) > 0;
    // The directory is written on closing; before that the file cannot be read back.
    TIFFClose(tif);
    return ok;
}

// Storage has to grow with the rows that decode, not with the height claimed. The header names
// 8,388,608 rows, whose pointers at 8 bytes each come to 64 MiB, while the data hold 5000.
TEST_F(ImageFiles, MemoryFollowsThePixelsTheFileReallyHolds)
{
    // About 5 kB of deflated data that decode to 5000 rows of an image that claims
    // 8 Mi rows of one byte: its row table alone would take 64 MB.
    Bytes noise(5000);
    // A xorshift generator with a fixed seed: repeatable, and irregular enough that deflate cannot
    // shrink it, which keeps the file near 5000 bytes.
    std::uint32_t state = 2463534242u;
    for (unsigned char& b : noise) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        b = static_cast<unsigned char>(state >> 24);
    }
    const std::string tall = dir.file("tall.tif");
    ASSERT_TRUE(writeOneStrip(tall, 1, 8u << 20, COMPRESSION_ADOBE_DEFLATE, noise));
    // Large enough for the file to pass as a 2048-fold compression.
    ASSERT_GT(std::filesystem::file_size(tall), 4096u);
    // 8,388,608 / 2048 = 4096, so a smaller file could be refused by its size alone and decoding
    // would not be reached. The upper bound confirms that the file is tiny next to its claim.
    ASSERT_LT(std::filesystem::file_size(tall), 8000u);
    testing::internal::CaptureStderr();
    Image image = makeImage(2, 2, 8, [](int, int, int) { return 9; });
    try {
        reader.read(image, tall);
        ADD_FAILURE() << "read";
    } catch (const FileReadError& e) {
        EXPECT_EQ(e.getWhere(), "void Image::readTiffPixels(Image&, TIFF*)");
        EXPECT_EQ(e.getFile(), tall);
    } catch (const Exception& e) {
        ADD_FAILURE() << e.getWhere() << ": " << e.getWhat();
    }
    // A refused file leaves the image as it was.
    EXPECT_EQ(image.getWidth(), 2);
    EXPECT_EQ(image.getPixels()[1][1], 9);
    // The failing read is repeated with a new reader and image. The limit of 16 MiB leaves room
    // for buffers and lies far below the 64 MiB row table.
    const long long growth = peakMemoryGrowth([&] {
        Image scratch;
        ImageReader().read(scratch, tall);
    });
    testing::internal::GetCapturedStderr();
    EXPECT_GE(growth, 0);
    EXPECT_LT(growth, 16LL << 20);
}

// The loop asks one thing of all these files: a file error of one of two kinds that carries the
// right name. The checks after it pin down the exact message for four of them.
TEST_F(ImageFiles, HostileTiffsAreRefusedWithTheFileName)
{
    // Sizes beyond an int, and beyond the bytes an image can hold.
    writeBytes(dir.file("huge.tif"), handMadeTiff(greyEntries(0x80000000u, 1), Bytes(16, 0), 16));
    // 100000 x 100000 makes 10^10 bytes although each side fits an int; the width of huge.tif,
    // 2^31, is one more than the largest int.
    writeBytes(dir.file("large.tif"), handMadeTiff(greyEntries(100000, 100000), Bytes(16, 0), 16));
    // Strips far shorter than the image they claim, stored plainly (refused before
    // any pixel is allocated) or deflated (refused when they fail to decode).
    writeBytes(dir.file("sparse.tif"), handMadeTiff(greyEntries(31240, 1793), Bytes(16, 0), 16));
    std::vector<Entry> deflated = greyEntries(31240, 1793);
    // Index 3 is the compression entry, so this depends on the order of greyEntries. The header
    // claims 31240 x 1793 bytes, about 56 million, against 16 stored.
    deflated[3].value = COMPRESSION_ADOBE_DEFLATE;
    writeBytes(dir.file("deflated.tif"), handMadeTiff(deflated, Bytes(16, 0), 16));
    // A strip that claims more bytes than the file has.
    writeBytes(dir.file("truncated.tif"), handMadeTiff(greyEntries(64, 64), Bytes(100, 1), 64 * 64));
    // Subsampled YCbCr: scanlines shorter than an image row.
    std::vector<Entry> ycbcr = {{256, 4, 8}, {257, 4, 8},  {258, 3, 8},     {259, 3, 1},
                                {262, 3, 6}, {277, 3, 3},  {278, 4, 8},     {530, 3, 2 | (2 << 16)}};
    writeBytes(dir.file("ycbcr.tif"), handMadeTiff(ycbcr, Bytes(96, 0), 96));
    // Tiles, and the separate planes below, are valid TIFF that the reader does not take, so here
    // the refusal comes from the layout and not from damage.
    TiffFixture tiled;
    tiled.width = 32;
    tiled.height = 32;
    tiled.tileSize = 16;
    ASSERT_TRUE(tiled.write(dir.file("tiled.tif")));
    TiffFixture planes;
    planes.samples = 3;
    planes.photometric = PHOTOMETRIC_RGB;
    planes.planar = PLANARCONFIG_SEPARATE;
    ASSERT_TRUE(planes.write(dir.file("planes.tif")));
    // A correct mark and version, then a directory offset of 0x7fffffff in a file of eight bytes.
    Bytes junk = {'I', 'I', '*', 0, 0xff, 0xff, 0xff, 0x7f};
    writeBytes(dir.file("junk.tif"), junk);

    testing::internal::CaptureStderr();
    for (const char* name : {"huge.tif", "large.tif", "sparse.tif", "deflated.tif", "truncated.tif", "ycbcr.tif",
                             "tiled.tif", "planes.tif", "junk.tif"}) {
        Image image;
        try {
            reader.read(image, dir.file(name));
            ADD_FAILURE() << name << " was read";
        } catch (const FileError& e) {
            EXPECT_EQ(e.getFile(), dir.file(name)) << name;
            // The kind depends on where the file fails: a format error where the layout is judged,
            // a read error where decoding breaks off.
            EXPECT_TRUE(dynamic_cast<const FileFormatError*>(&e) || dynamic_cast<const FileReadError*>(&e));
        }
    }
    testing::internal::GetCapturedStderr();
    ImageHeader h;
    try {
        reader.read(h, dir.file("planes.tif"));
    } catch (...) {
        ADD_FAILURE() << "separate planes are refused when the pixels are read";
    }
    Image image;
    // The TIFF library cuts a single plain strip into rows of its own, which then
    // lie past the end of the file.
    expectError<FileFormatError>([&] { reader.read(image, dir.file("sparse.tif")); },
                                 "void Image::readTiffPixels(Image&, TIFF*)", "TIFF strips do not fit the file");
    testing::internal::CaptureStderr();
    expectError<FileReadError>([&] { reader.read(image, dir.file("deflated.tif")); },
                               "void Image::readTiffPixels(Image&, TIFF*)", "Cannot read TIFF scanline");
    testing::internal::GetCapturedStderr();
    expectError<FileFormatError>([&] { reader.read(image, dir.file("truncated.tif")); },
                                 "void Image::readTiffPixels(Image&, TIFF*)", "TIFF strips do not fit the file");
    expectError<FileFormatError>([&] { reader.read(image, dir.file("planes.tif")); },
                                 "void Image::readTiffPixels(Image&, TIFF*)", "Cannot read TIFF with separate planes");
}

// Three codecs on a patterned image, then the other extreme: zeros that shrink so much that a
// limit on plausible compression must still let them through.
TEST_F(ImageFiles, CompressedTiffsReadBack)
{
    for (int compression : {COMPRESSION_LZW, COMPRESSION_ADOBE_DEFLATE, COMPRESSION_PACKBITS}) {
        TiffFixture f;
        f.width = 300;
        f.height = 200;
        f.compression = compression;
        ASSERT_TRUE(f.write(dir.file("c.tif")));
        Image image;
        reader.read(image, dir.file("c.tif"));
        ASSERT_EQ(image.getWidth(), 300);
        for (int r = 0; r < 200; r += 37)
            for (int c = 0; c < 300; c += 41)
                ASSERT_EQ(image.getPixels()[r][c], static_cast<unsigned char>(TiffFixture::value(r, c, 0)))
                    << compression;
    }
    // One deflated strip of zeros shrinks about a thousandfold and is still read.
    TIFF* tif = TIFFOpen(dir.file("zeros.tif").c_str(), "w");
    ASSERT_TRUE(tif);
    const int side = 2048;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, side);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, side);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
    TIFFSetField(tif, TIFFTAG_ZIPQUALITY, 9);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, side);
    std::vector<unsigned char> zeros(static_cast<std::size_t>(side) * side, 0);
    ASSERT_GT(TIFFWriteEncodedStrip(tif, 0, zeros.data(), static_cast<tmsize_t>(zeros.size())), 0);
    TIFFClose(tif);
    // 4,194,304 / 500 is 8388 bytes; the bound makes sure that the file really is an extreme case.
    EXPECT_LT(std::filesystem::file_size(dir.file("zeros.tif")), static_cast<std::uintmax_t>(side) * side / 500);
    Image image;
    reader.read(image, dir.file("zeros.tif"));
    EXPECT_EQ(image.getHeight(), side);
    EXPECT_EQ(image.getPixels()[side - 1][side - 1], 0);
    // Codecs that shrink such an image far more than a thousandfold.
    for (int compression : {COMPRESSION_ZSTD, COMPRESSION_LZMA}) {
        // These codecs are optional parts of the TIFF library, so a build without one skips it.
        if (!TIFFIsCODECConfigured(static_cast<uint16_t>(compression))) continue;
        const std::string name = dir.file("zeros-" + std::to_string(compression) + ".tif");
        ASSERT_TRUE(writeOneStrip(name, side, side, compression, Bytes(zeros.size(), 0)));
        // Under 2048 bytes for 4,194,304 pixels. Deflate cannot go much beyond 1000 to 1, so a
        // limit fitted to it would refuse these valid files.
        EXPECT_LT(std::filesystem::file_size(name), static_cast<std::uintmax_t>(side) * side / 2048) << compression;
        Image highly;
        reader.read(highly, name);
        ASSERT_EQ(highly.getHeight(), side) << compression;
        EXPECT_EQ(highly.getPixels()[side - 1][side - 1], 0);
    }
}

// Uncompressed strips wherever they lie in the file read as the TIFF library decodes
// them row by row: strips written last to first or odd before even, one row or
// several a strip, a last strip of fewer rows, both byte orders, every depth, and
// pixels that fill several large reads.
TEST_F(ImageFiles, UncompressedStripsReadAsTheLibraryDecodesThem)
{
    enum Order { Forward, Backward, OddFirst };
    const struct
    {
        int width, height, bits, samples, rowsPerStrip;
        Order order;
        bool bigEndian;
    } files[] = {
        {37, 23, 8, 1, 1, Backward, false},   {37, 23, 8, 1, 4, OddFirst, false},
        {37, 23, 16, 1, 5, Backward, true},   {37, 23, 16, 1, 23, Forward, true},
        {19, 11, 8, 3, 2, OddFirst, false},   {19, 11, 8, 4, 3, Backward, true},
        {1000, 700, 8, 1, 64, OddFirst, false}, {1000, 700, 16, 1, 700, Forward, true},
        {1000, 700, 16, 1, 9, Forward, false},
        // 4 MB and more: runs of rows read on several threads.
        {2100, 2100, 8, 1, 64, Backward, false}, {1100, 2001, 16, 1, 7, OddFirst, true},
    };
    for (const auto& f : files) {
        const std::string name = dir.file("strips.tif");
        // The letter after w sets the byte order of the file whatever the machine's own is: b for
        // big-endian, l for little-endian.
        TIFF* out = TIFFOpen(name.c_str(), f.bigEndian ? "wb" : "wl");
        ASSERT_TRUE(out);
        TIFFSetField(out, TIFFTAG_IMAGEWIDTH, f.width);
        TIFFSetField(out, TIFFTAG_IMAGELENGTH, f.height);
        TIFFSetField(out, TIFFTAG_BITSPERSAMPLE, f.bits);
        TIFFSetField(out, TIFFTAG_SAMPLESPERPIXEL, f.samples);
        TIFFSetField(out, TIFFTAG_PHOTOMETRIC, f.samples == 1 ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB);
        TIFFSetField(out, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(out, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
        TIFFSetField(out, TIFFTAG_ROWSPERSTRIP, f.rowsPerStrip);
        // Bytes a row without padding: 37 pixels of 16 bits give 74, 19 pixels of three 8-bit
        // samples give 57. The image's bytesPerLine() must agree.
        const std::size_t line = static_cast<std::size_t>(f.width) * f.samples * f.bits / 8;
        Bytes pixels(line * static_cast<std::size_t>(f.height));
        // The second term adds 7 for each row, so that a misplaced strip is noticed: with lines of
        // 2000 bytes, row 0 starts with 0 and row 1 with 262007 % 256 = 119.
        for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<unsigned char>(i * 131 + i / line * 7);
        // Rounds up: 23 rows by 4 make (23 + 3) / 4 = 6 strips, the last with min(4, 23 - 20) = 3
        // rows.
        const int strips = (f.height + f.rowsPerStrip - 1) / f.rowsPerStrip;
        // Strip data are appended as they are written, so this is their order on disk, while the
        // index s still decides which rows they hold. Six strips go 5 4 3 2 1 0 backward and 1 3 5
        // 0 2 4 with the odd ones first.
        std::vector<int> order;
        for (int s = 0; s < strips; ++s) order.push_back(f.order == Backward ? strips - 1 - s : s);
        if (f.order == OddFirst)
            std::stable_partition(order.begin(), order.end(), [](int s) { return s % 2 == 1; });
        for (int s : order) {
            const int rows = std::min(f.rowsPerStrip, f.height - s * f.rowsPerStrip);
            ASSERT_GE(TIFFWriteEncodedStrip(out, static_cast<uint32_t>(s),
                                            pixels.data() + static_cast<std::size_t>(s) * f.rowsPerStrip * line,
                                            static_cast<tmsize_t>(rows * line)),
                      0);
        }
        TIFFClose(out);

        Image image;
        reader.read(image, name);
        ASSERT_EQ(image.getHeight(), f.height);
        ASSERT_EQ(image.bytesPerLine(), static_cast<int>(line));
        // The measure is the library's decoding of the file, not the array written: when the
        // file's byte order is not the machine's, the library may swap 16-bit samples in the
        // caller's buffer.
        TIFF* in = TIFFOpen(name.c_str(), "r");
        ASSERT_TRUE(in);
        Bytes row(line);
        for (int r = 0; r < f.height; ++r) {
            ASSERT_GE(TIFFReadScanline(in, row.data(), static_cast<uint32_t>(r), 0), 0);
            ASSERT_EQ(std::memcmp(image.getPixels()[r], row.data(), line), 0)
                << f.width << " x " << f.height << ", " << f.bits << " bits, " << f.rowsPerStrip
                << " rows a strip, row " << r;
        }
        TIFFClose(in);
    }
}

// A plain strip whose bytes are fewer than its rows fails as rows the file cannot
// deliver, with the file's name.
TEST_F(ImageFiles, PlainStripShorterThanItsRows)
{
    const std::string name = dir.file("short.tif");
    TIFF* out = TIFFOpen(name.c_str(), "w");
    ASSERT_TRUE(out);
    TIFFSetField(out, TIFFTAG_IMAGEWIDTH, 64);
    TIFFSetField(out, TIFFTAG_IMAGELENGTH, 64);
    TIFFSetField(out, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(out, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(out, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    TIFFSetField(out, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    TIFFSetField(out, TIFFTAG_ROWSPERSTRIP, 32);
    Bytes rows(64 * 32, 5);
    // Raw writes record the byte count they are given: 2048 for the first strip and 64 * 31 =
    // 1984, one row short, for the second. Both lie inside the file, so the failure comes from
    // reading a row and not from the check that strips fit the file.
    ASSERT_GE(TIFFWriteRawStrip(out, 0, rows.data(), 64 * 32), 0);
    ASSERT_GE(TIFFWriteRawStrip(out, 1, rows.data(), 64 * 31), 0);
    TIFFClose(out);
    Image image;
    testing::internal::CaptureStderr();
    expectError<FileReadError>([&] { reader.read(image, name); }, "void Image::readTiffPixels(Image&, TIFF*)",
                               "Cannot read TIFF scanline");
    testing::internal::GetCapturedStderr();
}

// The bytes this process has read from files so far (-1 when the system does not say).
long long bytesReadSoFar()
{
    // On Linux this gives lines of a name and a number; rchar counts the bytes that read calls
    // returned, from the page cache as well as from disk. Where the file is missing the loop ends
    // at once and -1 is returned.
    std::ifstream in("/proc/self/io");
    std::string key;
    long long value = -1;
    while (in >> key >> value)
        if (key == "rchar:") return value;
    return -1;
}

// A compressed file is read, and so decoded, once: the reader reads little more than
// the file's bytes. 1024 x 1024 bytes of noise in strips of 64 rows.
TEST_F(ImageFiles, CompressedFilesAreReadOnce)
{
    if (bytesReadSoFar() < 0) GTEST_SKIP() << "no count of the bytes read";
    const int side = 1024;
    // Noise hardly shrinks, so the files stay near 1 MiB or above and the fixed costs of a read
    // are small beside them.
    const Bytes pixels = noiseBytes(static_cast<std::size_t>(side) * side);
    for (int compression :
         {COMPRESSION_LZW, COMPRESSION_ADOBE_DEFLATE, COMPRESSION_PACKBITS, COMPRESSION_ZSTD, COMPRESSION_LZMA}) {
        if (!TIFFIsCODECConfigured(static_cast<uint16_t>(compression))) continue;
        const std::string name = dir.file("noise-" + std::to_string(compression) + ".tif");
        TIFF* out = TIFFOpen(name.c_str(), "w");
        ASSERT_TRUE(out);
        TIFFSetField(out, TIFFTAG_IMAGEWIDTH, side);
        TIFFSetField(out, TIFFTAG_IMAGELENGTH, side);
        TIFFSetField(out, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(out, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(out, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
        TIFFSetField(out, TIFFTAG_COMPRESSION, compression);
        TIFFSetField(out, TIFFTAG_ROWSPERSTRIP, 64);
        for (int r = 0; r < side; ++r) {
            // A writable copy for the library, which leaves pixels intact for the comparison
            // below.
            Bytes row(pixels.begin() + static_cast<std::ptrdiff_t>(r) * side,
                      pixels.begin() + static_cast<std::ptrdiff_t>(r + 1) * side);
            ASSERT_GE(TIFFWriteScanline(out, row.data(), static_cast<uint32_t>(r), 0), 0);
        }
        TIFFClose(out);
        const auto size = static_cast<long long>(std::filesystem::file_size(name));
        Image image;
        // The count covers the whole process, so no other reading may stand between the two calls.
        const long long before = bytesReadSoFar();
        reader.read(image, name);
        const long long read = bytesReadSoFar() - before;
        ASSERT_EQ(image.getHeight(), side);
        EXPECT_EQ(std::memcmp(image.getData(), pixels.data(), pixels.size()), 0) << compression;
        // The lower bound shows that the count sees the reader's input at all. The upper bound
        // lies between one pass and two, and leaves a quarter of the size for repeated headers and
        // buffers.
        EXPECT_GE(read, size) << compression;
        EXPECT_LT(static_cast<double>(read), 1.25 * static_cast<double>(size)) << compression;
    }
}

// ZSTD and PackBits files of the TIFF tools read with their pixels: copies made by
// tiffcp (ZSTD without and with the horizontal predictor, PackBits) of 8- and 16-bit
// images in strips of 16 rows, and ZSTD written at level 19, whose frames claim a
// window of 8 MiB (the most below the ultra levels) for strips of a few kilobytes.
TEST_F(ImageFiles, ZstdAndPackBitsFilesOfTheTiffToolsRead)
{
    // Here ZSTD is required and not skipped as in other tests, and tiffcp has to be on the path.
    ASSERT_TRUE(TIFFIsCODECConfigured(COMPRESSION_ZSTD));
    for (int bits : {8, 16}) {
        TiffFixture f;
        f.width = 300;
        f.height = 200;
        f.bits = bits;
        f.rowsPerStrip = 16;
        const std::string source = dir.file("plain-" + std::to_string(bits) + ".tif");
        ASSERT_TRUE(f.write(source));
        std::vector<std::string> names;
        for (const char* scheme : {"zstd", "zstd:2", "packbits"}) {
            names.push_back(dir.file("copy-" + std::string(scheme) + "-" + std::to_string(bits) + ".tif"));
            // zstd:2 asks tiffcp for predictor 2, horizontal differencing. Its colon becomes a
            // hyphen in the file name but stays in the command.
            std::replace(names.back().begin(), names.back().end(), ':', '-');
            // The word copied appears when tiffcp ends with success; otherwise its messages,
            // joined by 2>&1, are shown with the failure.
            const std::string out = run("tiffcp -c " + std::string(scheme) + " '" + source + "' '" + names.back() +
                                        "' 2>&1 && echo copied");
            ASSERT_NE(out.find("copied"), std::string::npos) << scheme << ": " << out;
        }
        names.push_back(dir.file("level-19-" + std::to_string(bits) + ".tif"));
        {
            TIFF* out = TIFFOpen(names.back().c_str(), "w");
            ASSERT_TRUE(out);
            TIFFSetField(out, TIFFTAG_IMAGEWIDTH, f.width);
            TIFFSetField(out, TIFFTAG_IMAGELENGTH, f.height);
            TIFFSetField(out, TIFFTAG_BITSPERSAMPLE, bits);
            TIFFSetField(out, TIFFTAG_SAMPLESPERPIXEL, 1);
            TIFFSetField(out, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
            TIFFSetField(out, TIFFTAG_COMPRESSION, COMPRESSION_ZSTD);
            TIFFSetField(out, TIFFTAG_ZSTD_LEVEL, 19);
            TIFFSetField(out, TIFFTAG_ROWSPERSTRIP, 16);
            // Both forms of a row are filled and the one that fits bits is handed over. The 16-bit
            // values are the fixture's times 251, as in the copies, so one comparison serves all
            // four files.
            std::vector<std::uint16_t> row(static_cast<std::size_t>(f.width));
            Bytes row8(row.size());
            for (int r = 0; r < f.height; ++r) {
                for (int c = 0; c < f.width; ++c) {
                    row[c] = static_cast<std::uint16_t>(TiffFixture::value(r, c, 0) * 251);
                    row8[c] = static_cast<unsigned char>(TiffFixture::value(r, c, 0));
                }
                void* data = bits == 8 ? static_cast<void*>(row8.data()) : static_cast<void*>(row.data());
                ASSERT_GE(TIFFWriteScanline(out, data, static_cast<uint32_t>(r), 0), 0);
            }
            TIFFClose(out);
        }
        // The window descriptor of the first frame (after the magic number and a
        // frame header descriptor without a content size): 2^(10 + 13) bytes.
        const Bytes written = readBytes(names.back());
        TIFF* check = TIFFOpen(names.back().c_str(), "r");
        ASSERT_TRUE(check);
        const uint64_t first = TIFFGetStrileOffset(check, 0);
        TIFFClose(check);
        // first is where the data of strip 0 begin. Four bytes of magic number come before the two
        // examined here, and the check keeps these accesses inside the file.
        ASSERT_LT(first + 6, written.size());
        EXPECT_EQ(written[first + 4], 0x00);
        // The exponent is in the upper five bits and the mantissa in the lower three: 13 << 3 =
        // 104 means exponent 13, mantissa 0 and a window of 2^23 = 8,388,608 bytes.
        EXPECT_EQ(written[first + 5], 13 << 3);
        for (const std::string& name : names) {
            Image image;
            reader.read(image, name);
            ASSERT_EQ(image.getWidth(), 300) << name;
            ASSERT_EQ(image.getHeight(), 200) << name;
            ASSERT_EQ(image.getDepth(), bits) << name;
            for (int r = 0; r < 200; ++r)
                for (int c = 0; c < 300; ++c) {
                    const unsigned int v = TiffFixture::value(r, c, 0);
                    if (bits == 8)
                        ASSERT_EQ(image.getPixels()[r][c], static_cast<unsigned char>(v)) << name << " " << r << " " << c;
                    else
                        ASSERT_EQ(sample16(image, r, c), static_cast<std::uint16_t>(v * 251)) << name << " " << r << " " << c;
                }
        }
    }
}

// Strips that share their bytes or overlap read as the TIFF library decodes them:
// plain rows of one row's bytes, strips of two rows each overlapping the next by a
// row, a large image of four distinct rows, and compressed strips that all hold the
// same encoded rows.
TEST_F(ImageFiles, SharedAndOverlappingStripsReadAsTheLibraryDecodesThem)
{
    std::vector<StripLayout> files;
    {
        StripLayout l;
        l.width = 300;
        l.height = 200;
        l.data = noiseBytes(300, 7);
        // 200 strips of one row point to the same 300 bytes, so an image of 60,000 pixels rests on
        // 300 bytes of data.
        l.offsets.assign(200, 0);
        l.counts.assign(200, 300);
        files.push_back(l);
    }
    {
        StripLayout l;
        l.width = 257;
        l.height = 100;
        l.bits = 16;
        l.rowsPerStrip = 2;
        // Rows are 257 x 2 = 514 bytes. Strip i takes data rows i and i + 1, so 50 strips need 51
        // rows, and image rows 1 and 2 are equal because both are data row 1.
        l.data = noiseBytes(514 * 51, 8);
        for (std::uint32_t i = 0; i < 50; ++i) {
            l.offsets.push_back(514 * i);
            l.counts.push_back(2 * 514);
        }
        files.push_back(l);
    }
    {
        StripLayout l;
        l.width = 2048;
        l.height = 2048;
        l.bits = 16;
        // Four rows of 4096 bytes are stored and image row i uses row i % 4, so rows 1 and 5 share
        // their bytes. The image itself comes to 8 MiB, large enough for reading on several
        // threads.
        l.data = noiseBytes(4 * 4096, 9);
        for (std::uint32_t i = 0; i < 2048; ++i) {
            l.offsets.push_back(4096 * (i % 4));
            l.counts.push_back(4096);
        }
        files.push_back(l);
    }
    for (int compression : {COMPRESSION_ADOBE_DEFLATE, COMPRESSION_LZW, COMPRESSION_ZSTD, COMPRESSION_LZMA}) {
        StripLayout l;
        l.width = 500;
        l.height = 300;
        l.rowsPerStrip = 16;
        l.compression = static_cast<std::uint16_t>(compression);
        l.data = encodedStrip(dir.file("scratch.tif"), compression, noiseBytes(500 * 16, 10));
        // No encoded bytes means no case for this codec.
        if (l.data.empty()) continue;
        // 300 rows by 16 make 19 strips. The last covers 12 rows but decodes to 16, so the reader
        // has to stop at the image's height.
        l.offsets.assign(19, 0);
        l.counts.assign(19, static_cast<std::uint32_t>(l.data.size()));
        files.push_back(l);
    }
    int n = 0;
    for (const StripLayout& l : files) {
        const std::string name = dir.file("shared-" + std::to_string(n++) + ".tif");
        writeBytes(name, l.bytes());
        Image image;
        reader.read(image, name);
        ASSERT_EQ(image.getHeight(), static_cast<int>(l.height)) << name;
        const std::size_t line = static_cast<std::size_t>(l.width) * (l.bits / 8);
        ASSERT_EQ(image.bytesPerLine(), static_cast<int>(line));
        TIFF* in = TIFFOpen(name.c_str(), "r");
        ASSERT_TRUE(in);
        Bytes row(line);
        for (std::uint32_t r = 0; r < l.height; ++r) {
            ASSERT_GE(TIFFReadScanline(in, row.data(), r, 0), 0) << name;
            ASSERT_EQ(std::memcmp(image.getPixels()[r], row.data(), line), 0) << name << " row " << r;
        }
        TIFFClose(in);
    }
}

TEST_F(ImageFiles, WrittenTiffsReadBackAndPassTheTiffTools)
{
    // The largest values are 2 * 50 + 4 = 104 here and 2 * 20000 + 4 = 40004 in the 16-bit image,
    // which sets the top bit and would show samples taken as signed.
    Image grey = makeImage(5, 3, 8, [](int r, int c, int) { return r * 50 + c; });
    Image wide = makeImage(5, 3, 16, [](int r, int c, int) { return r * 20000 + c; });
    // A copy of grey; the isIndexed comparison below also shows that giving the copy a map leaves
    // grey without one.
    Image indexed = grey;
    Colormap map = rampColormap(200, 1, 2, 3);
    indexed.setColormap(map);
    Image rgb = makeImage(5, 3, 24, [](int r, int c, int b) { return r + c + 60 * b; });
    Image rgba = makeImage(5, 3, 32, [](int r, int c, int b) { return r + c + 50 * b; });
    struct Row
    {
        const Image* image;
        const char* name;
        const char* photometric;
        const char* bits;
        const char* samples;
    } rows[] = {{&grey, "grey.tif", "min-is-black", "Bits/Sample: 8", "Samples/Pixel: 1"},
                {&wide, "wide.tif", "min-is-black", "Bits/Sample: 16", "Samples/Pixel: 1"},
                {&indexed, "palette.tif", "palette color", "Bits/Sample: 8", "Samples/Pixel: 1"},
                {&rgb, "rgb.tif", "RGB color", "Bits/Sample: 8", "Samples/Pixel: 3"},
                {&rgba, "rgba.tif", "RGB color", "Bits/Sample: 8", "Samples/Pixel: 4"}};
    ImageWriter writer;
    for (const Row& row : rows) {
        const std::string name = dir.file(row.name);
        writer.write(*row.image, name, false);
        const std::string info = run("tiffinfo '" + name + "' 2>&1");
        EXPECT_NE(info.find("Image Width: 5 Image Length: 3"), std::string::npos) << info;
        EXPECT_NE(info.find(row.photometric), std::string::npos) << info;
        EXPECT_NE(info.find(row.bits), std::string::npos) << info;
        EXPECT_NE(info.find(row.samples), std::string::npos) << info;
        // Without its first letter the word matches both Error and error.
        EXPECT_EQ(info.find("rror"), std::string::npos) << info;
        Image back;
        reader.read(back, name);
        ASSERT_EQ(back.getDepth(), row.image->getDepth());
        EXPECT_EQ(std::memcmp(back.getData(), row.image->getData(), static_cast<std::size_t>(back.dataLength())), 0);
        EXPECT_TRUE(back.getHeader().getPixelCalibration() == PixelCalibration());
        EXPECT_EQ(back.getHeader().getPixelCalibration().getLengthUnit().getScale(), 0);
        EXPECT_EQ(back.isIndexed(), row.image == &indexed);
    }
    Image back;
    reader.read(back, dir.file("palette.tif"));
    // The map had 200 colours, but a TIFF palette for 8 bits has 2^8 = 256 entries; the remaining
    // 56 come back as zeros.
    ASSERT_EQ(back.getColormap()->getSize(), 256);
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(back.getColormap()->getRed()[i], i < 200 ? map.getRed()[i] : 0);
        EXPECT_EQ(back.getColormap()->getBlue()[i], i < 200 ? map.getBlue()[i] : 0);
    }
}

TEST_F(ImageFiles, WritingReplacesOnlyWhenAskedAndOnlyWhenComplete)
{
    const std::string name = dir.file("a.tif");
    // Recognizable content that is no image; it is compared after the first two failures and
    // replaced by the successful write.
    writeBytes(name, {'o', 'l', 'd'});
    Image image = makeImage(2, 2, 8, [](int, int, int) { return 3; });
    ImageWriter writer;
    try {
        writer.write(image, name, false);
        ADD_FAILURE();
    } catch (const FileWriteError& e) {
        EXPECT_EQ(e.getWhat(), "File already exists");
        EXPECT_EQ(e.getWhere(), "void ImageWriter::write(...)");
        EXPECT_EQ(e.getFile(), name);
    }
    EXPECT_EQ(readBytes(name), (Bytes{'o', 'l', 'd'}));
    // An image without pixels cannot be written: the old file stays.
    testing::internal::CaptureStderr();
    // Overwriting is allowed here, so the refusal comes from the image and not from the existing
    // file.
    EXPECT_THROW(writer.write(Image(), name, true), FileWriteError);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(readBytes(name), (Bytes{'o', 'l', 'd'}));
    writer.write(image, name, true);
    EXPECT_EQ(header(name).getWidth(), 2);
    expectError<FileWriteError>([&] { writer.write(image, dir.file("no/such/dir.tif"), true); },
                                "void ImageWriter::write(...)", "Cannot open file for writing");
    // One success and three failures came before; none of them may leave a temporary file in the
    // directory.
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos);
}

TEST_F(ImageFiles, WritesCutShortKeepThePreviousFile)
{
    const std::string name = dir.file("a.tif");
    ImageWriter writer;
    const Image small = makeImage(2, 2, 8, [](int, int, int) { return 3; });
    writer.write(small, name, true);
    const Bytes previous = readBytes(name);
    const Image large = makeImage(300, 200, 24, [](int r, int c, int b) { return r + c + b; });
    PixelMatrix<float> plane(200, 300);
    plane.fill(7.0f);
    testing::internal::CaptureStderr();
    // The image needs 300 x 200 x 3 = 180,000 bytes, far over the limit of 8192, so the write
    // breaks off midway. The matrix has 60,000 elements and exceeds the limit even at one byte
    // each.
    const LimitedCall written = callUnderFileSizeLimit(8192, [&] { writer.write(large, name, true); });
    const LimitedCall saved = callUnderFileSizeLimit(8192, [&] { plane.saveAsImage(name, true); });
    testing::internal::GetCapturedStderr();
    // Both ways of writing must end in the ordinary write error, with the name asked for and not
    // that of a temporary file.
    for (const LimitedCall& call : {written, saved}) {
        EXPECT_TRUE(call.returned);
        EXPECT_EQ(call.outcome, "FileWriteError");
        EXPECT_EQ(call.file, name);
    }
    EXPECT_EQ(readBytes(name), previous);
    // The directory holds this one name, so no partial file is left beside the previous one.
    EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"a.tif"});
}

// Writing puts a separator between directory and name, while reading joins its two strings as they
// are. The files made here are dir/a.tif, inside the directory, and dira.tif beside it.
TEST_F(ImageFiles, ImageFileNames)
{
    std::filesystem::create_directory(dir.file("dir"));
    Image image = makeImage(2, 2, 8, [](int, int, int) { return 3; });
    image.writeFile("a.tif", dir.file("dir"), false);
    EXPECT_TRUE(std::filesystem::exists(dir.file("dir/a.tif")));
    const std::string prefix = dir.file("dir");
    image.writeFile(prefix + "a.tif", "", false);
    Image joined;
    joined.readFile("a.tif", prefix);  // reads "<dir>a.tif"
    EXPECT_EQ(joined.getWidth(), 2);
    // The constructor joins like readFile, so the slash has to be given to reach dir/a.tif.
    Image fromDir("a.tif", prefix + "/");
    EXPECT_EQ(fromDir.getPixels()[1][1], 3);
}

}  // namespace

}  // namespace imagefile_test
