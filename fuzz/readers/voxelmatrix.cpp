/*
 * Tries a voxel matrix file with nine element types in turn and cross-checks the ways of reading
 * it. An Exception from the full load means the type is refused, while a mismatch found afterwards
 * throws std::logic_error, which nothing here catches, so it leaves readVoxelMatrix. The second
 * half writes starting files: small volumes saved by VoxelMatrix itself, and byte sequences built
 * by hand for headers and lengths that a normal save would not give.
 */
#include <exception>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "foundation/exception.h"
#include "fuzz/fuzzreader.h"
#include "imaging/pixelmatrix.h"
#include "imaging/voxelmatrix.h"

namespace {

// Loads the file as a volume of T, then its header and its first and last
// slices alone. Returns whether the whole file read; an error of the system's
// family is kept in failure.
template <class T>
bool readAs(const std::string& path, std::exception_ptr& failure)
{
    VoxelMatrix<T> m;
    try {
        m.load(path);
    } catch (const Exception&) {
        // Keeps the exception with its own type, so that it can be rethrown after the other types
        // were tried. Each refusal replaces the one before.
        failure = std::current_exception();
        return false;
    }
    // Widened before the first product: 1300 x 1300 x 1300 is 2197000000, already more than a
    // 32-bit int holds.
    const long long elements = static_cast<long long>(m.getSize1()) * m.getSize2() * m.getSize3();
    if (m.getSize1() < 0 || m.getSize2() < 0 || m.getSize3() < 0) throw std::logic_error("negative size read");
    if (elements > 0) {
        // Every element is reachable: the storage matches the sizes.
        const Vector<T> all = m.cat();
        if (all.getSize() != elements) throw std::logic_error("element count differs from the sizes");
        (void)m.range();
    }

    // A fresh object, so that the sizes compared below come from the header read alone and not
    // from the load above.
    VoxelMatrix<T> h;
    h.loadHeader(path);
    if (h.getSize() != m.getSize()) throw std::logic_error("header sizes differ from the loaded sizes");
    if (m.getSize3() > 0) {
        // With a single slice both indices are 0 and the same slice is read twice.
        for (int k : {0, m.getSize3() - 1}) {
            const PixelMatrix<T> plane = VoxelMatrix<T>::loadPlane(path, k);
            if (plane.getSize1() != m.getSize1() || plane.getSize2() != m.getSize2())
                throw std::logic_error("plane sizes differ from the volume");
            // A NaN in the plane is unequal even to itself, so the second condition exempts it; a
            // number in the plane against a NaN in the volume still counts as a difference.
            for (int i = 0; i < m.getSize1(); ++i)
                for (int j = 0; j < m.getSize2(); ++j)
                    if (!(plane[i][j] == m(i, j, k)) && plane[i][j] == plane[i][j])
                        throw std::logic_error("plane differs from the volume");
        }
    }
    return true;
}

// Fills the volume slice by slice, row by row, with 0, 3, 6 and so on modulo 101. The values stay
// within 0 to 100, which every element type used here can hold, and the first 101 are distinct, so
// swapped elements show. Sizes of 0 skip the loops and save an empty volume.
template <class T>
void saveSeed(const std::string& folder, const char* name, int s1, int s2, int s3)
{
    VoxelMatrix<T> m(s1, s2, s3);
    int n = 0;
    for (int k = 0; k < s3; ++k)
        for (int i = 0; i < s1; ++i)
            for (int j = 0; j < s2; ++j) m(i, j, k) = static_cast<T>(n++ * 3 % 101);
    m.save(folder + "/writer-" + name + ".vm", true);
}

void writeBytes(const std::string& name, const std::vector<unsigned char>& bytes)
{
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Appends v in four bytes, lowest first, whatever the byte order of the machine: 1 becomes 1, 0,
// 0, 0.
void putInt(std::vector<unsigned char>& b, unsigned int v)
{
    for (int s = 0; s < 32; s += 8) b.push_back(static_cast<unsigned char>(v >> s));
}

// A format-1 header: marks, version, type, sizes, unit and unit voxel sizes.
std::vector<unsigned char> header1(int type, int s1, int s2, int s3)
{
    std::vector<unsigned char> b;
    // Nine values here and three below, four bytes each, make 48 bytes. A negative size goes
    // through unsigned, so -1 is stored as four bytes of 255.
    for (int v : {0, 0, 0, 1, type, s1, s2, s3, 0}) putInt(b, static_cast<unsigned int>(v));
    // The bit pattern of 1.0f, since putInt takes integers only.
    for (int i = 0; i < 3; ++i) putInt(b, 0x3f800000u);
    return b;
}

}  // namespace

// The element type is in the file: the load succeeds for one type at most, and
// the file is refused with the last error when none takes it.
void readVoxelMatrix(const std::string& path)
{
    std::exception_ptr failure;
    bool read = false;
    // The call stands left of ||, so it runs even after an earlier type succeeded; the other way
    // round the remaining types would be skipped.
    read = readAs<char>(path, failure) || read;
    read = readAs<unsigned char>(path, failure) || read;
    read = readAs<short>(path, failure) || read;
    read = readAs<unsigned short>(path, failure) || read;
    read = readAs<int>(path, failure) || read;
    read = readAs<unsigned int>(path, failure) || read;
    read = readAs<float>(path, failure) || read;
    read = readAs<double>(path, failure) || read;
    read = readAs<long double>(path, failure) || read;
    // failure is normally set even after a success, by the types that did not fit, so read has to
    // be tested too.
    if (!read && failure) std::rethrow_exception(failure);
}

void writeVoxelMatrixSeeds(const std::string& folder)
{
    saveSeed<char>(folder, "char", 2, 3, 2);
    saveSeed<unsigned char>(folder, "uchar", 3, 2, 2);
    saveSeed<short>(folder, "short", 2, 2, 2);
    saveSeed<unsigned short>(folder, "ushort", 2, 2, 3);
    saveSeed<int>(folder, "int", 2, 2, 2);
    saveSeed<unsigned int>(folder, "uint", 1, 2, 3);
    saveSeed<float>(folder, "float", 2, 2, 2);
    saveSeed<double>(folder, "double", 2, 1, 2);
    saveSeed<long double>(folder, "longdouble", 1, 2, 2);
    saveSeed<float>(folder, "empty", 0, 0, 0);

    // The refused files of the reader's tests.
    std::vector<unsigned char> full = header1(2, 2, 1, 1);
    // Two values for the 2 x 1 x 1 elements announced, 56 bytes in all; the copy below loses the
    // last one and ends inside the second element.
    putInt(full, 1);
    putInt(full, 2);
    std::vector<unsigned char> truncated = full;
    truncated.pop_back();
    writeBytes(folder + "/hostile-truncated.vm", truncated);
    writeBytes(folder + "/hostile-negative.vm", header1(2, -1, 1, 1));
    // The product of these sizes is near 2 to the power 93, beyond 64-bit integers as well.
    writeBytes(folder + "/hostile-huge.vm", header1(2, 2147483647, 2147483647, 2147483647));
    // Announces 1000000000 elements and brings a single value.
    std::vector<unsigned char> oversized = header1(2, 1000, 1000, 1000);
    putInt(oversized, 5);
    writeBytes(folder + "/hostile-oversized.vm", oversized);
    std::vector<unsigned char> shortHeader = header1(2, 1, 1, 1);
    // 30 bytes end inside the eighth value, the third size, which takes bytes 28 to 31.
    shortHeader.resize(30);
    writeBytes(folder + "/hostile-short-header.vm", shortHeader);
    // These two files start with non-zero values where header1 writes its zero marks. Taken as
    // sizes, 4 x 4 x 4 asks for 64 elements and one value follows; 2 x 1 x 1 asks for two, and
    // both follow.
    std::vector<unsigned char> legacy;
    for (int s : {4, 4, 4, 1}) putInt(legacy, static_cast<unsigned int>(s));
    writeBytes(folder + "/hostile-legacy-short.vm", legacy);
    std::vector<unsigned char> legacyFull;
    for (int s : {2, 1, 1, 7, 9}) putInt(legacyFull, static_cast<unsigned int>(s));
    writeBytes(folder + "/hostile-legacy.vm", legacyFull);
}
