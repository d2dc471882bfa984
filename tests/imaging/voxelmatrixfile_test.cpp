/*
 * Drives VoxelMatrix file input and output through real files: some are written by the class and
 * inspected byte by byte, others are assembled by hand and then loaded. The hand-made ones come
 * from header1, putInt and putFloat, so the expected layout does not depend on the class's own
 * writer. Refusals are matched on exact location and message text, and through expectFileError on
 * the file name too, so a reworded message in the class needs the same change here. Each test has
 * its own TempDir but often reuses one name inside it, so the order of writes and loads within a
 * test matters.
 */
#include <cstdint>
#include <functional>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/exception.h"
#include "tests/common/errors.h"
#include "tests/common/filesizelimit.h"
#include "tests/common/specialfiles.h"
#include "tests/common/tempdir.h"
#include "tests/common/vectors.h"
#include "tests/imaging/voxeltypes.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace voxelmatrixfile_test {

namespace {

using Bytes = std::vector<unsigned char>;

// A file that cannot be opened gives an empty vector, not an error, so callers notice a missing
// file through the size or content they compare. Stream buffer iterators take every byte,
// including those that formatted input would skip as whitespace.
Bytes readBytes(const std::string& name)
{
    std::ifstream in(name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Truncation lets one name serve several cases: a shorter file leaves no tail of the longer one
// before it. The stream closes on return, so the bytes are flushed before the caller loads the
// file.
void writeBytes(const std::string& name, const Bytes& bytes)
{
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Little-endian encodings, written out byte by byte.
void putInt(Bytes& b, std::int32_t v)
{
    // Going through the unsigned type gives negative values their two's complement bytes and keeps
    // the shifts well defined: -6 becomes FA FF FF FF, low byte first on any host.
    const auto u = static_cast<std::uint32_t>(v);
    for (int s = 0; s < 32; s += 8) b.push_back(static_cast<unsigned char>(u >> s));
}

void putFloat(Bytes& b, float f)
{
    std::uint32_t u;
    // Copies the bit pattern instead of converting the value: 0.5f is 0x3F000000 and ends up as 00
    // 00 00 3F.
    std::memcpy(&u, &f, 4);
    putInt(b, static_cast<std::int32_t>(u));
}

// Builds the 48 bytes of a format 1 header: nine integers and three floats of four bytes each. The
// three leading zeros mark the format, followed by version 1 at byte 12, the type code at 16, the
// sizes from 20, the unit scale at 32 and the calibration from 36. The scale comes before the
// three floats here, whereas calibration() takes it last.
Bytes header1(int type, int s1, int s2, int s3, int scale, float h, float w, float d)
{
    Bytes b;
    for (int v : {0, 0, 0, 1, type, s1, s2, s3, scale}) putInt(b, v);
    for (float f : {h, w, d}) putFloat(b, f);
    return b;
}

// Holds no state; it exists so that the typed suite can run its test body once for each element
// type.
template <class T>
class VoxelFileTyped : public testing::Test
{
};
TYPED_TEST_SUITE(VoxelFileTyped, VoxelElementTypes);

// T must be given explicitly, as it cannot be deduced from the arguments. Classes derived from T
// are accepted as well, while an unrelated exception leaves this function and fails the test
// through the framework. The checks are not fatal, so the caller goes on to examine what the
// failed call left behind.
template <class T>
void expectFileError(const std::function<void()>& f, const std::string& where, const std::string& what,
                     const std::string& file)
{
    try {
        f();
        ADD_FAILURE() << "no error raised, expected " << what;
    } catch (const T& e) {
        EXPECT_EQ(e.getWhere(), where);
        EXPECT_EQ(e.getWhat(), what);
        EXPECT_EQ(e.getFile(), file);
    }
}

}  // namespace

// The three sizes and the three calibration values all differ, so exchanging two dimensions or two
// header fields changes the bytes.
TEST(VoxelMatrixFile, ByteExactHeaderAndBody)
{
    TempDir dir;
    const std::string name = dir.file("v.vm");
    VoxelMatrix<float> v(2, 3, 4);
    // Each digit names one index, which makes a misplaced element recognisable: (1, 2, 3) holds
    // 312.5, a value that float represents exactly.
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 3; ++j) v(i, j, k) = static_cast<float>(100 * k + 10 * i + j) + 0.5f;
    v.setVoxelCalibration(calibration(0.5f, 0.25f, 2, -6));
    v.save(name, false);

    const Bytes b = readBytes(name);
    // 48 header bytes plus 2 * 3 * 4 elements of 4 bytes. The check is fatal because the iterator
    // ranges below would run past the end of a shorter vector.
    ASSERT_EQ(b.size(), 144u);
    // Read in groups of four: three zero marks, version 1, type code 5 for float, sizes 2, 3, 4,
    // scale -6, then height 0.5, width 0.25 and depth 2 as float bits.
    const Bytes expectedHeader = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 5, 0, 0, 0, 2, 0, 0, 0,
                                  3, 0, 0, 0, 4, 0, 0, 0, 0xFA, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x3F,
                                  0x00, 0x00, 0x80, 0x3E, 0x00, 0x00, 0x00, 0x40};
    EXPECT_EQ(Bytes(b.begin(), b.begin() + 48), expectedHeader);
    // Element (i, j, k) at 48 + ((k * size1 + i) * size2 + j) * 4, as float bits.
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 3; ++j) {
                Bytes e;
                putFloat(e, v(i, j, k));
                // For the last element, (1, 2, 3), this is 48 + ((3 * 2 + 1) * 3 + 2) * 4 = 140,
                // the start of the final four bytes of the 144.
                const size_t at = 48 + static_cast<size_t>(((k * 2 + i) * 3 + j) * 4);
                EXPECT_EQ(Bytes(b.begin() + at, b.begin() + at + 4), e) << i << j << k;
            }

    const VoxelMatrix<float> back(name);
    EXPECT_TRUE(back == v);
    EXPECT_EQ(back.getVoxelCalibration().getVoxelHeight(), 0.5f);
    EXPECT_EQ(back.getVoxelCalibration().getVoxelWidth(), 0.25f);
    EXPECT_EQ(back.getVoxelCalibration().getVoxelDepth(), 2.0f);
    EXPECT_EQ(back.getVoxelCalibration().getLengthUnit().getScale(), -6);

    VoxelMatrix<float> header;
    header.loadHeader(name);
    EXPECT_EQ(header.getSize(), vectorOf<int>({2, 3, 4}));
    EXPECT_EQ(header.getVoxelCalibration().getVoxelDepth(), 2.0f);
    EXPECT_EQ(header.getVoxelCalibration().getLengthUnit().getScale(), -6);
}

TYPED_TEST(VoxelFileTyped, RoundTripAndSizes)
{
    using T = TypeParam;
    TempDir dir;
    const std::string name = dir.file("r.vm");
    VoxelMatrix<T> v = rampVolume<T>(3, 2, 2);
    v.setVoxelCalibration(calibration(1.5f, 2.5f, 3.5f, -3));
    v.save(name, true);
    // 3 * 2 * 2 elements follow the header, each as wide as T is in memory.
    EXPECT_EQ(readBytes(name).size(), 48u + 12u * sizeof(T));
    VoxelMatrix<T> back;
    back.load(name);
    EXPECT_TRUE(back == v);
    EXPECT_EQ(back.getVoxelCalibration().getVoxelWidth(), 2.5f);
    // Byte 16 is the low byte of the type code, after the three marks and the version.
    EXPECT_EQ(readBytes(name)[16], static_cast<unsigned char>(v.dataTypeId()));

    // An empty volume is a bare header and keeps the calibration.
    VoxelMatrix<T> empty;
    empty.setVoxelCalibration(calibration(4, 5, 6, -2));
    empty.save(name, true);
    EXPECT_EQ(readBytes(name).size(), 48u);
    // back still holds the twelve elements of the first load, so this also shows that loading an
    // empty volume shrinks a filled matrix.
    back.load(name);
    EXPECT_EQ(back.getSize(), vectorOf<int>({0, 0, 0}));
    EXPECT_EQ(back.getVoxelCalibration().getVoxelDepth(), 6.0f);
}

TEST(VoxelMatrixFile, TypeCodesAndLongDoubleWidth)
{
    // The four narrow integer types share code 0, so the header alone cannot tell them apart;
    // SharedCodeZeroAndTypeMismatch shows what follows from that.
    EXPECT_EQ(VoxelMatrix<char>().dataTypeId(), 0);
    EXPECT_EQ(VoxelMatrix<unsigned char>().dataTypeId(), 0);
    EXPECT_EQ(VoxelMatrix<short>().dataTypeId(), 0);
    EXPECT_EQ(VoxelMatrix<unsigned short>().dataTypeId(), 0);
    EXPECT_EQ(VoxelMatrix<int>().dataTypeId(), 2);
    EXPECT_EQ(VoxelMatrix<unsigned int>().dataTypeId(), 3);
    EXPECT_EQ(VoxelMatrix<float>().dataTypeId(), 5);
    EXPECT_EQ(VoxelMatrix<double>().dataTypeId(), 6);
    EXPECT_EQ(VoxelMatrix<long double>().dataTypeId(), 7);

    TempDir dir;
    VoxelMatrix<long double> ld(1, 1, 1);
    ld(0, 0, 0) = 1.0L / 3.0L;
    ld.save(dir.file("ld.vm"), false);
    // 48 + 16 bytes: unlike the sizeof(T) check of the round trip, this fixes the width of long
    // double, and a platform with another width fails here.
    EXPECT_EQ(readBytes(dir.file("ld.vm")).size(), 64u);
    // One third has no finite binary expansion, so a detour through a narrower type would lose
    // digits and break the equality.
    EXPECT_EQ(VoxelMatrix<long double>(dir.file("ld.vm"))(0, 0, 0), 1.0L / 3.0L);
}

TEST(VoxelMatrixFile, SharedCodeZeroAndTypeMismatch)
{
    TempDir dir;
    const std::string name = dir.file("c.vm");
    VoxelMatrix<char> c(1, 2, 2);
    c(0, 0, 0) = -1;
    c(0, 1, 0) = 2;
    c(0, 0, 1) = 3;
    c(0, 1, 1) = 4;
    c.save(name, false);
    // The load succeeds because both types have code 0, and the byte FF written for -1 comes back
    // as 255.
    const VoxelMatrix<unsigned char> u(name);
    EXPECT_EQ(u(0, 0, 0), 255);
    EXPECT_EQ(u(0, 1, 1), 4);
    VoxelMatrix<short> s;
    // Code 0 passes for short, whose elements take two bytes: 4 bytes hold 2 of them.
    expectFileError<FileFormatError>([&] { s.load(name); }, "void VoxelMatrix<T>::load(ifstream&)",
                                     "File too short for the sizes in its header", name);

    VoxelMatrix<double> d = rampVolume<double>(1, 1, 2);
    d.save(name, true);
    VoxelMatrix<float> f = rampVolume<float>(2, 2, 1);
    // The nines differ from the calibration in the file, so a load that took over the header
    // before checking the type would show.
    f.setVoxelCalibration(calibration(9, 9, 9, 0));
    const VoxelMatrix<float> before(f);
    expectError<TypeError>([&] { f.load(name); }, "void VoxelMatrix<T>::load(ifstream&)",
                           "Type mismatch between template instantiation and file contents");
    EXPECT_TRUE(f == before);
    EXPECT_EQ(f.getVoxelCalibration().getVoxelWidth(), 9.0f);
    VoxelMatrix<float> h;
    expectError<TypeError>([&] { h.loadHeader(name); }, "void VoxelMatrix<T>::loadHeader(const string&)",
                           "Type mismatch between template instantiation and file contents");
    // Unlike load, loadHeader has already taken over the sizes when it reports the wrong type: a
    // caller that catches the error holds a changed matrix.
    EXPECT_EQ(h.getSize(), vectorOf<int>({1, 1, 2}));
    EXPECT_EQ(h.getVoxelCalibration().getVoxelWidth(), 1.0f);
}

TEST(VoxelMatrixFile, OtherVersionsAndUnitsAreAccepted)
{
    TempDir dir;
    const std::string name = dir.file("v.vm");
    // Type code 2 is int, and the unit scale 42 must come back as given.
    Bytes b = header1(2, 1, 1, 1, 42, 1, 1, 1);
    b[12] = 7;  // version 7
    putInt(b, -123);
    writeBytes(name, b);
    const VoxelMatrix<int> v(name);
    EXPECT_EQ(v(0, 0, 0), -123);
    EXPECT_EQ(v.getVoxelCalibration().getLengthUnit().getScale(), 42);
}

TEST(VoxelMatrixFile, LegacyFormatZero)
{
    TempDir dir;
    const std::string name = dir.file("old.vm");
    // Format 0 is just the three sizes followed by the elements. It has no type code to compare
    // and no calibration.
    Bytes b;
    for (int s : {1, 2, 1}) putInt(b, s);
    putInt(b, 11);
    putInt(b, -22);
    writeBytes(name, b);
    VoxelMatrix<int> v;
    v.setVoxelCalibration(calibration(3, 3, 3, -2));
    v.load(name);
    EXPECT_EQ(v.getSize(), vectorOf<int>({1, 2, 1}));
    EXPECT_EQ(v(0, 1, 0), -22);
    // With no calibration in the file, load leaves the one that the matrix already had; the fresh
    // matrix below therefore reports its default depth of 1.
    EXPECT_EQ(v.getVoxelCalibration().getVoxelDepth(), 3.0f);
    VoxelMatrix<int> h;
    h.loadHeader(name);
    EXPECT_EQ(h.getSize(), vectorOf<int>({1, 2, 1}));
    EXPECT_EQ(h.getVoxelCalibration().getVoxelDepth(), 1.0f);

    // saveUnderFormat0 writes the same layout.
    {
        // The inner block closes the stream, which flushes it before the file is read back.
        std::ofstream out(dir.file("w0.vm"), std::ios::binary);
        v.saveUnderFormat0(out);
    }
    EXPECT_EQ(readBytes(dir.file("w0.vm")), b);

    // Sizes 0, 0, 0 read as the marks of format 1, whose header is then missing.
    Bytes zeros;
    for (int s : {0, 0, 0}) putInt(zeros, s);
    writeBytes(name, zeros);
    // The twelve bytes are enough for the marks, so the failure is located in the stream overload,
    // which reads the rest of the header.
    expectFileError<FileReadError>([&] { v.load(name); }, "void VoxelMatrix<T>::load(ifstream&)",
                                   "Unexpected end of file", name);
}

TEST(VoxelMatrixFile, UntrustedFilesAreRefusedWithTheirName)
{
    TempDir dir;
    const std::string name = dir.file("bad.vm");
    // Filled on purpose: after each refused load it is compared with its copy to show that nothing
    // was changed.
    VoxelMatrix<int> target = rampVolume<int>(1, 1, 2);
    const VoxelMatrix<int> before(target);
    const char* loadWhere = "void VoxelMatrix<T>::load(ifstream&)";
    const char* headerWhere = "void VoxelMatrix<T>::loadHeader(const string&)";
    struct Case {
        const char* label;
        Bytes bytes;
        bool format;  // FileFormatError, else FileReadError
        const char* what;
    };
    // Two int elements after the header, 56 bytes in all. The truncated case is this file less one
    // byte, and the intact one is loaded at the end to show that target is still usable.
    Bytes full = header1(2, 2, 1, 1, 0, 1, 1, 1);
    putInt(full, 1);
    putInt(full, 2);
    Bytes truncated = full;
    truncated.pop_back();
    Bytes negative = header1(2, -1, 1, 1, 0, 1, 1, 1);
    // The product of these sizes is close to 2 to the power 93, so multiplying them without an
    // overflow check could wrap to a count that seems to fit.
    Bytes huge = header1(2, 2147483647, 2147483647, 2147483647, 0, 1, 1, 1);
    // Claims 1000000000 elements of four bytes, while the body holds a single one.
    Bytes oversized = header1(2, 1000, 1000, 1000, 0, 1, 1, 1);
    putInt(oversized, 5);
    // Billions of slices of no element in 48 bytes.
    Bytes emptySlices = header1(2, 0, 3, 2000000000, 0, 1, 1, 1);
    // Rows of no element: 65535 row pointers in each of 256 slices.
    Bytes emptyRows = header1(2, 65535, 0, 256, 0, 1, 1, 1);
    Bytes shortHeader = header1(2, 1, 1, 1, 0, 1, 1, 1);
    // Thirty bytes keep the marks, the version and the type code but break off within the sizes.
    shortHeader.resize(30);
    const Case cases[] = {
        {"truncated body", truncated, true, "File too short for the sizes in its header"},
        {"negative size", negative, true, "Negative size in file header"},
        {"sizes overflowing 64 bits", huge, true, "File too short for the sizes in its header"},
        {"oversized", oversized, true, "File too short for the sizes in its header"},
        {"empty slices beyond the bound", emptySlices, true, "Too many empty slices in file header"},
        {"empty rows beyond the bound", emptyRows, true, "Too many empty slices in file header"},
        {"short header", shortHeader, false, "Unexpected end of file"},
        {"empty file", Bytes(), false, "Unexpected end of file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        writeBytes(name, c.bytes);
        // Twelve bytes are the three marks. A file that ends within them fails in the overload
        // taking a name, a later failure is located in the stream overload, and loadHeader reports
        // its own location for both.
        const bool inMarks = c.bytes.size() < 12;
        const char* where = inMarks ? "void VoxelMatrix<T>::load(const string&)" : loadWhere;
        if (c.format)
            expectFileError<FileFormatError>([&] { target.load(name); }, where, c.what, name);
        else
            expectFileError<FileReadError>([&] { target.load(name); }, where, c.what, name);
        EXPECT_TRUE(target == before);
        VoxelMatrix<int> h;
        if (c.format)
            expectFileError<FileFormatError>([&] { h.loadHeader(name); }, headerWhere, c.what, name);
        else
            expectFileError<FileReadError>([&] { h.loadHeader(name); }, headerWhere, c.what, name);
        // These refusals leave a fresh matrix without sizes, in contrast to the type mismatch,
        // where loadHeader keeps those it read.
        EXPECT_EQ(h.getSize(), vectorOf<int>({0, 0, 0}));
    }

    // A legacy file whose sizes claim more than it holds.
    Bytes legacy;
    // 64 elements need 256 bytes, but only one element follows. Legacy files are refused from the
    // overload taking a name, not from the stream overload.
    for (int s : {4, 4, 4}) putInt(legacy, s);
    putInt(legacy, 1);
    writeBytes(name, legacy);
    expectFileError<FileFormatError>([&] { target.load(name); }, "void VoxelMatrix<T>::load(const string&)",
                                     "File too short for the sizes in its header", name);

    // The same in a legacy file; a few slices of no element still load.
    Bytes legacyEmpty;
    for (int s : {3, 0, 2000000000}) putInt(legacyEmpty, s);
    writeBytes(name, legacyEmpty);
    expectFileError<FileFormatError>([&] { target.load(name); }, "void VoxelMatrix<T>::load(const string&)",
                                     "Too many empty slices in file header", name);
    writeBytes(name, header1(2, 0, 3, 5, 0, 1, 1, 1));
    VoxelMatrix<int> empty;
    empty.load(name);
    EXPECT_EQ(empty.getSize(), vectorOf<int>({0, 3, 5}));

    // The complete file still loads.
    writeBytes(name, full);
    target.load(name);
    // The load also reshapes target from 1 x 1 x 2 to 2 x 1 x 1, so the second value of the file
    // is now found at row 1.
    EXPECT_EQ(target(1, 0, 0), 2);
}

// The kind of file has to be examined before opening: opening a pipe for reading can block until a
// writer appears, and the zero device supplies bytes without end, which would even pass for the
// marks of format 1.
TEST(VoxelMatrixFile, WhatIsNotARegularFileIsRefusedUnopened)
{
    TempDir dir;
    const std::string fifo = dir.file("fifo.vm");
    UnblockedFifo unblocked(fifo);
    ASSERT_TRUE(unblocked.made());
    const std::string device = dir.file("device.vm");
    // The device is reached through a link, so a check that accepted links without following them
    // would fail here.
    std::filesystem::create_symlink("/dev/zero", device);
    const std::string directory = dir.file("folder.vm");
    std::filesystem::create_directory(directory);
    for (const std::string& name : {fifo, device, directory}) {
        VoxelMatrix<float> v(2, 2, 2);
        expectError<FileReadError>([&] { v.load(name); }, "void VoxelMatrix<T>::load(const string&)",
                                   "Not a regular file");
        expectError<FileReadError>([&] { v.loadHeader(name); }, "void VoxelMatrix<T>::loadHeader(const string&)",
                                   "Not a regular file");
        expectError<FileReadError>([&] { VoxelMatrix<float>::loadPlane(name, 0); },
                                   "PixelMatrix<T> VoxelMatrix<T>::loadPlane(const string&, int)", "Not a regular file");
        try {
            // expectError is given no file name to compare, so the call is repeated to look at it;
            // that it throws has been checked above.
            v.load(name);
        } catch (const FileReadError& e) {
            EXPECT_EQ(e.getFile(), name);
        }
        EXPECT_EQ(v.getSize1(), 2);
    }
}

TEST(VoxelMatrixFile, SavesCutShortKeepThePreviousFile)
{
    TempDir dir;
    const std::string name = dir.file("v.vm");
    VoxelMatrix<double> small(1, 1, 1);
    small.setZeros();
    small.save(name, true);
    const Bytes previous = readBytes(name);
    VoxelMatrix<double> large(40, 40, 10);
    large.setZeros();
    // The small file takes 56 bytes and stays below the limit, while the large one needs 48 +
    // 16000 * 8 = 128048 and is cut off in the middle of writing.
    const LimitedCall call = callUnderFileSizeLimit(4096, [&] { large.save(name, true); });
    EXPECT_TRUE(call.returned);
    EXPECT_EQ(call.outcome, "FileWriteError");
    EXPECT_EQ(call.file, name);
    EXPECT_EQ(readBytes(name), previous);
    // The directory holds nothing but the earlier file, so a failed save must also remove whatever
    // partial output it made.
    EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"v.vm"});
}

TEST(VoxelMatrixFile, MissingFilesAndTheConstructorTrail)
{
    TempDir dir;
    const std::string name = dir.file("missing.vm");
    VoxelMatrix<float> v;
    expectFileError<FileReadError>([&] { v.load(name); }, "void VoxelMatrix<T>::load(const string&)",
                                   "Cannot open file for reading", name);
    expectFileError<FileReadError>([&] { v.loadHeader(name); }, "void VoxelMatrix<T>::loadHeader(const string&)",
                                   "Cannot open file for reading", name);
    try {
        VoxelMatrix<float> w(name);
        ADD_FAILURE() << "no error";
    } catch (const FileReadError& e) {
        // The location stays that of load, where the error arose; the constructor only adds itself
        // to the end of the call stack.
        EXPECT_EQ(e.getWhere(), "void VoxelMatrix<T>::load(const string&)");
        EXPECT_EQ(e.getFile(), name);
        const std::string trail = e.callStack();
        const std::string last = "VoxelMatrix<T>::VoxelMatrix(const string&)";
        // Fatal, because the subtraction below is unsigned: with a shorter trail it would wrap and
        // substr would throw.
        ASSERT_GE(trail.size(), last.size());
        EXPECT_EQ(trail.substr(trail.size() - last.size()), last);
    }
}

TEST(VoxelMatrixFile, OverwriteRulesKeepOrReplaceTheFile)
{
    TempDir dir;
    const std::string name = dir.file("o.vm");
    const Bytes old = {'o', 'l', 'd'};
    writeBytes(name, old);
    const VoxelMatrix<double> big = rampVolume<double>(4, 4, 4);
    expectFileError<FileWriteError>([&] { big.save(name, false); }, "void VoxelMatrix<T>::save(...) const",
                                    "File already exists", name);
    EXPECT_EQ(readBytes(name), old);

    big.save(name, true);
    const VoxelMatrix<double> small = rampVolume<double>(1, 1, 1);
    small.save(name, true);
    EXPECT_EQ(readBytes(name).size(), 56u);  // nothing of the longer file remains
    EXPECT_TRUE(VoxelMatrix<double>(name) == small);

    // save does not create missing parent directories.
    expectFileError<FileWriteError>([&] { small.save(dir.file("no/such/dir.vm"), true); },
                                    "void VoxelMatrix<T>::save(...) const", "Cannot open file for writing",
                                    dir.file("no/such/dir.vm"));
}

TEST(VoxelMatrixFile, HeaderOnlyMatrixRefusesToSave)
{
    TempDir dir;
    const std::string name = dir.file("h.vm");
    rampVolume<float>(2, 2, 2).save(name, false);
    VoxelMatrix<float> h;
    h.loadHeader(name);
    // loadHeader gave h the sizes 2 x 2 x 2 without storage to match, so there are no elements to
    // write.
    expectError<UsageError>([&] { h.save(dir.file("copy.vm"), false); },
                            "void VoxelMatrix<T>::saveUnderFormat1(ofstream&) const",
                            "Matrix storage does not match its sizes");
    // The refusal must not leave a file behind; failing to open it for reading serves as the test
    // for its absence.
    EXPECT_FALSE(std::ifstream(dir.file("copy.vm")).is_open());
}

TEST(VoxelMatrixFile, OnePlaneOfAFile)
{
    TempDir dir;
    const std::string name = dir.file("p.vm");
    VoxelMatrix<double> v = rampVolume<double>(2, 3, 4);
    v.save(name, false);
    const PixelMatrix<double> plane = VoxelMatrix<double>::loadPlane(name, 2);
    EXPECT_TRUE(plane == v[2]);
    EXPECT_EQ(plane.getPixelCalibration(), PixelCalibration());
    const char* where = "PixelMatrix<T> VoxelMatrix<T>::loadPlane(const string&, int)";
    // Valid planes are 0 to 3, so these are the nearest indices outside on either side.
    for (int k : {-1, 4})
        expectError<RangeError>([&] { VoxelMatrix<double>::loadPlane(name, k); }, where,
                                "Plane index outside the volume");
    expectError<TypeError>([&] { VoxelMatrix<float>::loadPlane(name, 0); }, where,
                           "Type mismatch between template instantiation and file contents");

    // Legacy layout, and a file cut short.
    Bytes legacy;
    for (int s : {1, 2, 2}) putInt(legacy, s);
    for (int x : {1, 2, 3, 4}) putInt(legacy, x);
    writeBytes(name, legacy);
    // Plane 1 starts after the 12 bytes of sizes and the 8 bytes of plane 0, which leads to the
    // values 3 and 4.
    const PixelMatrix<int> last = VoxelMatrix<int>::loadPlane(name, 1);
    EXPECT_EQ(last[0][0], 3);
    EXPECT_EQ(last[0][1], 4);
    legacy.pop_back();
    writeBytes(name, legacy);
    // The lost byte belongs to plane 1, yet plane 0 is refused as well: the file is measured
    // against all its sizes, not just against the plane asked for.
    expectFileError<FileFormatError>([&] { VoxelMatrix<int>::loadPlane(name, 0); }, where,
                                     "File too short for the sizes in its header", name);
}

TEST(VoxelMatrixFile, LoadingTheSameSizesKeepsTheStorage)
{
    TempDir dir;
    const std::string name = dir.file("s.vm");
    VoxelMatrix<int> source = rampVolume<int>(2, 2, 2);
    source.setVoxelCalibration(calibration(2, 3, 4, -3));
    source.save(name, false);
    VoxelMatrix<int> target(2, 2, 2);
    target.setZeros();
    // With equal sizes load must fill the existing storage, so that pointers to elements stay
    // valid. After a reallocation this address would differ.
    const int* element = &target(1, 1, 1);
    target.load(name);
    EXPECT_EQ(&target(1, 1, 1), element);
    EXPECT_TRUE(target == source);
    EXPECT_EQ(target.getVoxelCalibration().getVoxelDepth(), 4.0f);
}

}  // namespace voxelmatrixfile_test
