/*
 * Writes voxel matrices to binary streams and reads them back whole, as a header alone or one
 * slice at a time. A file starts with three 32-bit words: three zeros announce format 1, whose
 * 48-byte header adds version, type code, sizes and calibration, while other values are themselves
 * the sizes of a format-0 file. The elements follow slice by slice and row by row. Both load
 * functions end in loadStream, whereas loadHeader and loadPlane parse the start themselves; these
 * three pass the sizes through checkSizes before using them. save writes format 1 through an
 * AtomicFile and commits it last.
 */
#include "imaging/voxelmatrix.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <vector>

#include "foundation/atomicfile.h"
#include "foundation/exception.h"
#include "foundation/fileinfo.h"

// The file holds the elements as they lie in memory, which is little-endian here.
static_assert(std::endian::native == std::endian::little, "voxel-matrix files are little-endian");
static_assert(sizeof(int) == 4 && sizeof(float) == 4, "voxel-matrix header fields are 32-bit");

namespace {

const char* const kEndOfFile = "Unexpected end of file";

// Byte length of the file behind the stream, the stream left where it was.
long long remainingBytes(std::ifstream& in)
{
    const std::streampos here = in.tellg();
    in.seekg(0, std::ios::end);
    const std::streampos end = in.tellg();
    in.seekg(here);
    // With -1 checkSizes refuses the file whatever its sizes, since even a need of 0 bytes exceeds
    // it.
    if (here < 0 || end < 0 || !in) return -1;
    return static_cast<long long>(end - here);
}

// The most slices, counted with their rows, a file may give when its slices
// hold no element.
constexpr int kMaxEmptySlices = 1 << 16;

// Refuses negative sizes, sizes whose elements would not fit in the bytes the
// file has left (in 64-bit arithmetic), and slices of no element whose rows
// would cost more than kMaxEmptySlices.

void checkSizes(const int sizes[3], long long elementWidth, long long available, const std::string& fileName,
                const char* where)
{
    // Signs are settled first, because the divisions and products below assume sizes of 0 or more.
    for (int d = 0; d < 3; ++d)
        if (sizes[d] < 0) raiseFile<FileFormatError>(where, "Negative size in file header", fileName);
    // Dividing the bytes available instead of multiplying first keeps the product from
    // overflowing. With 4-byte elements, 100 bytes left and sizes 5, 5, 2, need goes 4, 20, 100,
    // and then 100 > 100 / 2 sets it to 101, one more than available, so the file is refused. A
    // size of 0 brings need to 0 even after such an excess.
    long long need = elementWidth;
    for (int d = 0; d < 3 && need > 0; ++d) {
        if (sizes[d] == 0)
            need = 0;
        else if (need > available / sizes[d])
            need = available + 1;
        else
            need *= sizes[d];
    }
    if (need > available) raiseFile<FileFormatError>(where, "File too short for the sizes in its header", fileName);
    // Slices of no element cost storage that no file byte backs: a few bytes
    // could otherwise claim billions of them.
    if ((sizes[0] == 0 || sizes[1] == 0) &&
        static_cast<long long>(sizes[2]) * (1 + static_cast<long long>(sizes[0])) > kMaxEmptySlices)
        raiseFile<FileFormatError>(where, "Too many empty slices in file header", fileName);
}

// Header fields in file order after the zero marks: nine of 4 bytes each, 36 bytes, which with the
// 12 bytes of marks make the 48-byte header.
struct Header1
{
    int version;
    // The dataTypeId() of the matrix that was saved.
    int typeCode;
    int sizes[3];
    int scale;
    // Voxel height, width and depth, in the order saveUnderFormat1 writes them.
    float voxel[3];
};

// The nine fields that follow the three marks of a format-1 file.
void readHeader1(std::ifstream& in, Header1& h, const std::string& fileName, const char* where)
{
    // Read as raw bytes and copied out by offset, so the file layout does not hang on how the
    // struct is laid out.
    unsigned char bytes[36];
    in.read(reinterpret_cast<char*>(bytes), sizeof bytes);
    if (in.gcount() != static_cast<std::streamsize>(sizeof bytes)) raiseFile<FileReadError>(where, kEndOfFile, fileName);
    std::memcpy(&h.version, bytes + 0, 4);
    std::memcpy(&h.typeCode, bytes + 4, 4);
    std::memcpy(h.sizes, bytes + 8, 12);
    std::memcpy(&h.scale, bytes + 20, 4);
    std::memcpy(h.voxel, bytes + 24, 12);
}

// Rebuilds the calibration that saveUnderFormat1 stored as a unit scale and three floats; the
// version field plays no part.
VoxelCalibration calibrationOf(const Header1& h)
{
    VoxelCalibration c;
    LengthUnit unit;
    unit.setScale(h.scale);
    c.setLengthUnit(unit);
    Vector<float> size(3u);
    for (int d = 0; d < 3; ++d) size[d] = h.voxel[d];
    c.setVoxelSize(size);
    return c;
}

}  // namespace

// These codes are stored in format-1 files and compared on reading, so changing one makes existing
// files of that type raise TypeError. The char and short types, signed or not, share 0.
template <class T>
int VoxelMatrix<T>::dataTypeId() const
{
    if constexpr (std::is_same_v<T, int>)
        return 2;
    else if constexpr (std::is_same_v<T, unsigned int>)
        return 3;
    else if constexpr (std::is_same_v<T, float>)
        return 5;
    else if constexpr (std::is_same_v<T, double>)
        return 6;
    else if constexpr (std::is_same_v<T, long double>)
        return 7;
    else
        return 0;
}

// ---------------------------------------------------------------------------
// Writing

template <class T>
void VoxelMatrix<T>::writeElements(std::ofstream& out) const
{
    // A matrix whose storage does not match its sizes (a header-only matrix, or a
    // slice reshaped through operator[]) would write a file its header belies.
    bool consistent = numSlices == (size3 > 0 ? size3 : 0);
    // The row lengths are checked too, because the copy below takes rowBytes from each row
    // whatever its real length. Sizes of 0 or less skip this, as no element is then written.
    for (int k = 0; consistent && size1 > 0 && size2 > 0 && k < numSlices; ++k) {
        const PixelMatrix<T>& s = slices[k];
        consistent = s.getSize1() == size1;
        for (int i = 0; consistent && i < size1; ++i) consistent = s[i].getSize() == size2;
    }
    if (!consistent)
        raise<UsageError>("void VoxelMatrix<T>::saveUnderFormat1(ofstream&) const",
                          "Matrix storage does not match its sizes");
    // This return also keeps rowBytes above 0, which the block size below divides by.
    if (size1 <= 0 || size2 <= 0) return;
    // Rows are gathered into blocks of about a megabyte, so that the stream hands
    // the system few large writes instead of one per buffer of 8 KiB.
    const size_t rowBytes = static_cast<size_t>(size2) * sizeof(T);
    // The largest whole number of rows within 1 MiB. For 1000 doubles a row takes 8000 bytes, 131
    // rows fit, and the block has 1048000 bytes. A row of 1 MiB or more gives 0, meaning that rows
    // go straight to the stream.
    const size_t blockBytes = rowBytes >= (size_t(1) << 20) ? 0 : ((size_t(1) << 20) / rowBytes) * rowBytes;
    std::vector<char> block(blockBytes);
    size_t used = 0;
    // A failed stream ends the loop at the next slice; the callers test the stream afterwards and
    // raise the error.
    for (int k = 0; k < numSlices && out; ++k)
        for (int i = 0; i < size1; ++i) {
            const char* row = reinterpret_cast<const char*>(slices[k][i].data());
            if (blockBytes == 0) {
                out.write(row, static_cast<std::streamsize>(rowBytes));
                continue;
            }
            std::memcpy(block.data() + used, row, rowBytes);
            used += rowBytes;
            // Equality is enough, since blockBytes is a multiple of rowBytes and used grows by one
            // row at a time.
            if (used == blockBytes) {
                out.write(block.data(), static_cast<std::streamsize>(used));
                used = 0;
            }
        }
    // The last block is usually only partly filled and still has to go out.
    if (used > 0) out.write(block.data(), static_cast<std::streamsize>(used));
}

template <class T>
void VoxelMatrix<T>::saveUnderFormat1(std::ofstream& out) const
{
    // The three leading zeros are the marks by which load, loadHeader and loadPlane recognise
    // format 1. The nine words take 36 bytes and the three floats 12. Their order must stay in
    // step with readHeader1.
    const int words[9] = {0, 0, 0, 1, dataTypeId(), size1, size2, size3, voxelCalibration.getLengthUnit().getScale()};
    const float voxel[3] = {voxelCalibration.getVoxelHeight(), voxelCalibration.getVoxelWidth(),
                            voxelCalibration.getVoxelDepth()};
    char header[48];
    std::memcpy(header, words, 36);
    std::memcpy(header + 36, voxel, 12);
    out.write(header, sizeof header);
    writeElements(out);
    // One test after the elements covers the header as well, because a stream keeps its failed
    // state. The file name is unknown here; save adds it.
    if (!out) raise<FileWriteError>("void VoxelMatrix<T>::saveUnderFormat1(ofstream&) const", "Error writing file");
}

// Format 0 has room for the sizes alone, so the type and calibration are not stored and a reader
// must already know T.
template <class T>
void VoxelMatrix<T>::saveUnderFormat0(std::ofstream& out) const
{
    const int words[3] = {size1, size2, size3};
    out.write(reinterpret_cast<const char*>(words), sizeof words);
    writeElements(out);
    if (!out) raise<FileWriteError>("void VoxelMatrix<T>::saveUnderFormat0(ofstream&) const", "Error writing file");
}

template <class T>
void VoxelMatrix<T>::save(const std::string& fileName, bool overwrite) const
{
    const char* where = "void VoxelMatrix<T>::save(...) const";
    if (!overwrite && FileInfo::fileExists(fileName)) raiseFile<FileWriteError>(where, "File already exists", fileName);
    AtomicFile file(fileName, where);
    try {
        // FileWriteError is caught just to add the file name; the bare throw passes on the same
        // exception object.
        saveUnderFormat1(file.stream());
    } catch (FileWriteError& e) {
        e.setFile(fileName);
        throw;
    }
    // Reached only when header and elements were written without error, as any exception leaves
    // before it.
    file.commit();
}

// ---------------------------------------------------------------------------
// Reading

template <class T>
void VoxelMatrix<T>::readElements(std::ifstream& in, const std::string& fileName, const char* where)
{
    // Without this, rows of no element would still be visited; the file holds no bytes for them.
    if (size1 <= 0 || size2 <= 0) return;
    const std::streamsize rowBytes = static_cast<std::streamsize>(size2) * static_cast<std::streamsize>(sizeof(T));
    // Goes by the slices actually held, which the callers have made agree with size3.
    for (int k = 0; k < numSlices; ++k)
        for (int i = 0; i < size1; ++i) {
            in.read(reinterpret_cast<char*>(slices[k][i].data()), rowBytes);
            // A short read shows up in gcount, so a file that ends early raises an error instead
            // of leaving the rest of the row unnoticed.
            if (in.gcount() != rowBytes) raiseFile<FileReadError>(where, kEndOfFile, fileName);
        }
}

// Reads the rest of the header and the elements. Everything is checked against the
// file before any element changes. A volume of the current sizes is read in place,
// keeping its storage; one of other sizes is read into new storage, installed only
// once complete.
template <class T>
void VoxelMatrix<T>::loadStream(std::ifstream& in, const std::string& fileName, bool format1, const int words[3])
{
    const char* where = format1 ? "void VoxelMatrix<T>::load(ifstream&)" : "void VoxelMatrix<T>::load(const string&)";
    // Carries the new calibration in either case below, and the new elements too when the sizes
    // differ.
    VoxelMatrix<T> fresh;
    int sizes[3] = {words[0], words[1], words[2]};
    if (format1) {
        Header1 h;
        readHeader1(in, h, fileName, where);
        // The type comes before the sizes, because checkSizes counts bytes with sizeof(T).
        if (h.typeCode != dataTypeId())
            raise<TypeError>(where, "Type mismatch between template instantiation and file contents");
        for (int d = 0; d < 3; ++d) sizes[d] = h.sizes[d];
        checkSizes(sizes, sizeof(T), remainingBytes(in), fileName, where);
        fresh.voxelCalibration = calibrationOf(h);
    } else {
        checkSizes(sizes, sizeof(T), remainingBytes(in), fileName, where);
        // Format 0 stores no calibration, so the present one is kept; it has to be in fresh to
        // survive the swap.
        fresh.voxelCalibration = voxelCalibration;
    }
    // Equal sizes do not suffice: after loadHeader the sizes may match the file while the slices
    // were never allocated, so the slice count is compared as well.
    const bool sameStorage = sizes[0] == size1 && sizes[1] == size2 && sizes[2] == size3 &&
                             numSlices == (size3 > 0 ? size3 : 0);
    if (sameStorage) {
        readElements(in, fileName, where);
        // Set after the elements, so a failed read leaves the old calibration, though rows read
        // before the failure are already replaced.
        voxelCalibration = fresh.voxelCalibration;
        return;
    }
    fresh.setSize(sizes[0], sizes[1], sizes[2]);
    fresh.readElements(in, fileName, where);
    // fresh takes over the old contents and releases them on return. An exception before this
    // point leaves the matrix as it was.
    swap(fresh);
}

template <class T>
void VoxelMatrix<T>::load(std::ifstream& in)
{
    // Placeholders: for format 1 loadStream takes the sizes from the header that it reads next.
    const int marks[3] = {0, 0, 0};
    loadStream(in, std::string(), true, marks);
}

template <class T>
void VoxelMatrix<T>::load(const std::string& fileName)
{
    const char* where = "void VoxelMatrix<T>::load(const string&)";
    // A large stream buffer: one read call per megabyte instead of per 8 KiB.
    FileInfo::requireRegularFile(fileName, where);
    // Declared before the stream so that it outlives it, since the stream reads through this
    // memory until it is destroyed.
    std::vector<char> buffer(1 << 20);
    std::ifstream in;
    // Must precede open, as common library implementations ignore a buffer set on an open file.
    in.rdbuf()->pubsetbuf(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    in.open(fileName, std::ios::in | std::ios::binary);
    if (!in.is_open()) raiseFile<FileReadError>(where, "Cannot open file for reading", fileName);
    int words[3];
    in.read(reinterpret_cast<char*>(words), sizeof words);
    if (in.gcount() != static_cast<std::streamsize>(sizeof words)) raiseFile<FileReadError>(where, kEndOfFile, fileName);
    const bool format1 = words[0] == 0 && words[1] == 0 && words[2] == 0;
    loadStream(in, fileName, format1, words);
}

// Afterwards the sizes describe the file while the slices are still the old ones, so elements must
// not be accessed by the new sizes until load has run. writeElements detects such a mismatch and
// raises UsageError.
template <class T>
void VoxelMatrix<T>::loadHeader(const std::string& fileName)
{
    const char* where = "void VoxelMatrix<T>::loadHeader(const string&)";
    FileInfo::requireRegularFile(fileName, where);
    std::ifstream in(fileName, std::ios::in | std::ios::binary);
    if (!in.is_open()) raiseFile<FileReadError>(where, "Cannot open file for reading", fileName);
    int words[3];
    in.read(reinterpret_cast<char*>(words), sizeof words);
    if (in.gcount() != static_cast<std::streamsize>(sizeof words)) raiseFile<FileReadError>(where, kEndOfFile, fileName);
    if (!(words[0] == 0 && words[1] == 0 && words[2] == 0)) {
        // Format 0 names no type, so the elements are taken to be of type T. The calibration stays
        // as it is.
        checkSizes(words, sizeof(T), remainingBytes(in), fileName, where);
        size1 = words[0];
        size2 = words[1];
        size3 = words[2];
        return;
    }
    Header1 h;
    readHeader1(in, h, fileName, where);
    // The element width is known only for a file of this instance's type.
    checkSizes(h.sizes, h.typeCode == dataTypeId() ? sizeof(T) : 0, remainingBytes(in), fileName, where);
    // Assigned before the type is compared, so after a TypeError the matrix still reports the
    // file's sizes, with its calibration unchanged.
    size1 = h.sizes[0];
    size2 = h.sizes[1];
    size3 = h.sizes[2];
    if (h.typeCode != dataTypeId())
        raise<TypeError>(where, "Type mismatch between template instantiation and file contents");
    voxelCalibration = calibrationOf(h);
}

template <class T>
PixelMatrix<T> VoxelMatrix<T>::loadPlane(const std::string& fileName, int k)
{
    const char* where = "PixelMatrix<T> VoxelMatrix<T>::loadPlane(const string&, int)";
    FileInfo::requireRegularFile(fileName, where);
    std::ifstream in(fileName, std::ios::in | std::ios::binary);
    if (!in.is_open()) raiseFile<FileReadError>(where, "Cannot open file for reading", fileName);
    int sizes[3];
    in.read(reinterpret_cast<char*>(sizes), sizeof sizes);
    if (in.gcount() != static_cast<std::streamsize>(sizeof sizes)) raiseFile<FileReadError>(where, kEndOfFile, fileName);
    // Offset of the first element: three words in format 0, and 12 + 36 = 48 bytes in format 1.
    long long headerBytes = 12;
    if (sizes[0] == 0 && sizes[1] == 0 && sizes[2] == 0) {
        Header1 h;
        readHeader1(in, h, fileName, where);
        // A static function has no matrix to ask, so an empty one supplies the type code.
        if (h.typeCode != VoxelMatrix<T>().dataTypeId())
            raise<TypeError>(where, "Type mismatch between template instantiation and file contents");
        for (int d = 0; d < 3; ++d) sizes[d] = h.sizes[d];
        headerBytes = 48;
    }
    // The whole volume must fit in the file, not just slice k, which keeps the offset computed
    // below within the file.
    checkSizes(sizes, sizeof(T), remainingBytes(in), fileName, where);
    if (k < 0 || k >= sizes[2]) raise<RangeError>(where, "Plane index outside the volume");
    PixelMatrix<T> plane(sizes[0], sizes[1]);
    if (sizes[0] <= 0 || sizes[1] <= 0) return plane;
    const long long rowBytes = static_cast<long long>(sizes[1]) * static_cast<long long>(sizeof(T));
    // Offset from the start of the file. For slice 3 of a format-1 float volume with 100 rows and
    // 200 columns, a row takes 800 bytes and the slice starts at 48 + 3 * 100 * 800 = 240048.
    in.seekg(static_cast<std::streamoff>(headerBytes + static_cast<long long>(k) * sizes[0] * rowBytes));
    for (int i = 0; i < sizes[0]; ++i) {
        in.read(reinterpret_cast<char*>(plane[i].data()), static_cast<std::streamsize>(rowBytes));
        if (in.gcount() != static_cast<std::streamsize>(rowBytes)) raiseFile<FileReadError>(where, kEndOfFile, fileName);
    }
    return plane;
}

// Delegating to the default constructor completes the object first, so the destructor runs even if
// load throws.
template <class T>
VoxelMatrix<T>::VoxelMatrix(const std::string& fileName) : VoxelMatrix()
{
    try {
        load(fileName);
    } catch (Exception& e) {
        e.addCall("VoxelMatrix<T>::VoxelMatrix(const string&)");
        throw;
    }
}

// Instantiates the members defined up to this point; voxelmatrixstatistics.cpp does the same for
// those it defines.
IMAGING_FOR_VOXEL_TYPES(template, VoxelMatrix)
