#ifndef IMAGING_VOXELMATRIX_H
#define IMAGING_VOXELMATRIX_H

#include <iosfwd>
#include <string>
#include <type_traits>

#include "imaging/imaginginstantiate.h"
#include "imaging/pixelmatrix.h"
#include "imaging/voxelcalibration.h"

namespace imaging {

// The element type pairs that VoxelMatrix<T>::toType<U>() converts between.
template <class T, class U>
inline constexpr bool offersConversion =
    !std::is_same_v<T, U> &&
    (std::is_same_v<T, unsigned char> || std::is_same_v<T, int> || std::is_floating_point_v<T>) &&
    (std::is_same_v<U, unsigned char> || std::is_same_v<U, int> || std::is_floating_point_v<U>) &&
    !(std::is_same_v<T, unsigned char> && std::is_same_v<U, unsigned char>);

}  // namespace imaging

// Three-dimensional numeric image of size1 rows, size2 columns and size3 slices,
// each slice a PixelMatrix<T> of size1 x size2, with the physical size of a voxel.
// Element (i, j, k) is row i, column j of slice k. A value type: copies are deep.
// Sizes are stored as given; a size of 0 or less holds no element along its axis.
// Exists for char, unsigned char, short, unsigned short, int, unsigned int, float,
// double and long double.
template <class T>
class VoxelMatrix
{
public:
    // Storage, sizes and access.
    VoxelMatrix();
    VoxelMatrix(int size1, int size2, int size3);
    VoxelMatrix(const VoxelMatrix<T>& m);
    // Reads a voxel-matrix file with load().
    explicit VoxelMatrix(const std::string& fileName);
    ~VoxelMatrix();

    // Nothing changes for the current sizes; otherwise fresh slices with unset
    // elements. A volume of more elements than an int counts is refused (SizeError).
    void setSize(int size1, int size2, int size3);
    void setSize(const Vector<int>& sizes);
    int getSize1() const { return size1; }
    int getSize2() const { return size2; }
    int getSize3() const { return size3; }
    Vector<int> getSize() const;
    int getSize(int dim) const;
    bool sameSizeAs(const VoxelMatrix<T>& m) const;

    VoxelMatrix<T>& operator=(const VoxelMatrix<T>& m);
    void swap(VoxelMatrix<T>& m);
    bool operator==(const VoxelMatrix<T>& m) const;
    bool operator!=(const VoxelMatrix<T>& m) const;

    bool contains(int i, int j, int k) const
    {
        return i >= 0 && i < size1 && j >= 0 && j < size2 && k >= 0 && k < size3;
    }
    bool contains(const Vector<int>& p) const { return contains(p[0], p[1], p[2]); }
    T& operator()(int i, int j, int k) { return slices[k][i][j]; }
    const T& operator()(int i, int j, int k) const { return slices[k][i][j]; }
    T& operator()(const Vector<int>& p) { return slices[p[2]][p[0]][p[1]]; }
    const T& operator()(const Vector<int>& p) const { return slices[p[2]][p[0]][p[1]]; }
    PixelMatrix<T>& operator[](int k) { return slices[k]; }
    const PixelMatrix<T>& operator[](int k) const { return slices[k]; }

    // Filling, mapping and element arithmetic (in T's own arithmetic).
    void fill(const T& v);
    void setZeros();
    void setOnes();
    void apply(T (*f)(T));
    void reverse();
    void operator+=(const T& v);
    void operator-=(const T& v);
    void operator*=(const T& v);
    void operator/=(const T& v);
    void operator+=(const VoxelMatrix<T>& m);
    void operator-=(const VoxelMatrix<T>& m);
    void operator*=(const VoxelMatrix<T>& m);

    void print(const std::string& title) const;

    void setVoxelCalibration(const VoxelCalibration& c) { voxelCalibration = c; }
    const VoxelCalibration& getVoxelCalibration() const { return voxelCalibration; }

    // Projections along the slices, range and histograms.
    PixelMatrix<T> min() const;
    PixelMatrix<T> max() const;
    PixelMatrix<T> sum() const;
    Vector<T> range() const;
    Vector<unsigned int> histogram(T origin, T width, unsigned int n) const;
    Vector<unsigned int> histogram(T origin, T width, unsigned int n, const VoxelMatrix<T>& mask) const;

    // Sub-volumes (inclusive bounds), pasting, flattening and type conversion.
    VoxelMatrix<T> copy(int i0, int i1, int j0, int j1, int k0, int k1) const;
    void paste(int i, int j, int k, const VoxelMatrix<T>& block);
    Vector<T> cat() const;
    template <class U>
        requires imaging::offersConversion<T, U>
    VoxelMatrix<U> toType() const;

    // The voxel-matrix file: format 1 (48-byte header) is written, formats 0 and 1
    // are read. Readers check the header against the file before allocating.
    void save(const std::string& fileName, bool overwrite) const;
    void load(const std::string& fileName);
    // Reads the rest of a format-1 file after its three zero marks.
    void load(std::ifstream& in);
    // Sizes and (format 1) calibration only; no element storage is touched.
    void loadHeader(const std::string& fileName);
    // Slice k of a voxel-matrix file, reading that slice only (RangeError for a
    // slice outside the volume).
    static PixelMatrix<T> loadPlane(const std::string& fileName, int k);
    void saveUnderFormat1(std::ofstream& out) const;
    void saveUnderFormat0(std::ofstream& out) const;
    int dataTypeId() const;

private:
    void loadStream(std::ifstream& in, const std::string& fileName, bool format1, const int words[3]);
    void readElements(std::ifstream& in, const std::string& fileName, const char* where);
    void writeElements(std::ofstream& out) const;
    void releaseSlices();

    int size1;
    int size2;
    int size3;
    PixelMatrix<T>* slices;
    // The number of slices actually held, whatever the sizes say.
    int numSlices;
    VoxelCalibration voxelCalibration;
};

IMAGING_FOR_VOXEL_TYPES(extern template, VoxelMatrix)

#define IMAGING_VOXEL_CONVERSIONS(prefix)                                                   \
    prefix VoxelMatrix<unsigned char> VoxelMatrix<int>::toType<unsigned char>() const;       \
    prefix VoxelMatrix<unsigned char> VoxelMatrix<float>::toType<unsigned char>() const;     \
    prefix VoxelMatrix<unsigned char> VoxelMatrix<double>::toType<unsigned char>() const;    \
    prefix VoxelMatrix<unsigned char> VoxelMatrix<long double>::toType<unsigned char>() const; \
    prefix VoxelMatrix<int> VoxelMatrix<unsigned char>::toType<int>() const;                 \
    prefix VoxelMatrix<int> VoxelMatrix<float>::toType<int>() const;                         \
    prefix VoxelMatrix<int> VoxelMatrix<double>::toType<int>() const;                        \
    prefix VoxelMatrix<int> VoxelMatrix<long double>::toType<int>() const;                   \
    prefix VoxelMatrix<float> VoxelMatrix<unsigned char>::toType<float>() const;             \
    prefix VoxelMatrix<float> VoxelMatrix<int>::toType<float>() const;                       \
    prefix VoxelMatrix<float> VoxelMatrix<double>::toType<float>() const;                    \
    prefix VoxelMatrix<float> VoxelMatrix<long double>::toType<float>() const;               \
    prefix VoxelMatrix<double> VoxelMatrix<unsigned char>::toType<double>() const;           \
    prefix VoxelMatrix<double> VoxelMatrix<int>::toType<double>() const;                     \
    prefix VoxelMatrix<double> VoxelMatrix<float>::toType<double>() const;                   \
    prefix VoxelMatrix<double> VoxelMatrix<long double>::toType<double>() const;             \
    prefix VoxelMatrix<long double> VoxelMatrix<unsigned char>::toType<long double>() const; \
    prefix VoxelMatrix<long double> VoxelMatrix<int>::toType<long double>() const;           \
    prefix VoxelMatrix<long double> VoxelMatrix<float>::toType<long double>() const;         \
    prefix VoxelMatrix<long double> VoxelMatrix<double>::toType<long double>() const;

IMAGING_VOXEL_CONVERSIONS(extern template)

#endif
