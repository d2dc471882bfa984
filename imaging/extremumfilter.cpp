/*
 * Implements minimum and maximum filters as one template whose Order parameter supplies the
 * comparison, the neutral value and the error texts. The overloads without a mask argument for
 * matrices and volumes look for a stored mask and hand over to the masked overload when there is
 * one. The filtering itself is done by the functions of imaging::extremum, so the members here
 * mainly validate sizes and choose between masked and unmasked runs.
 */
#include "imaging/extremumfilter.h"

#include <limits>

#include "imaging/extremumfilterpasses.h"
#include "linalg/vorlavector.h"

struct MinimumOrder {
    template <class T>
    bool operator()(const T& s, const T& m) const
    {
        return s < m;
    }
    struct Pick {
        template <class T>
        T operator()(const T& a, const T& b) const
        {
            // Equal values, and for reals a comparison with NaN, yield the second argument, so the
            // order of the arguments matters when NaN can occur.
            return a < b ? a : b;
        }
    };
    // No element exceeds this value, so picking between it and an element gives the element:
    // infinity for reals, 32767 for a 16-bit short.
    template <class T>
    static T neutral()
    {
        if constexpr (std::numeric_limits<T>::has_infinity)
            return std::numeric_limits<T>::infinity();
        else
            return std::numeric_limits<T>::max();
    }
    // These texts go to checkMask and raise, so that errors from the shared template name the
    // concrete filter and overload.
    static constexpr const char* matrixWhere = "void MinFilter<T>::apply(PixelMatrix<T>&, const PixelMatrix<T>&)";
    static constexpr const char* volumeWhere = "void MinFilter<T>::apply(VoxelMatrix<T>&, const VoxelMatrix<T>&)";
    static constexpr const char* lineWhere = "void MinFilter<T>::apply(const Vector<T>&, Vector<T>&)";
    static constexpr const char* maskedLineWhere =
        "void MinFilter<T>::apply(const Vector<T>&, Vector<T>&, const Vector<T>&)";
};

struct MaximumOrder {
    template <class T>
    bool operator()(const T& s, const T& m) const
    {
        return s > m;
    }
    struct Pick {
        template <class T>
        T operator()(const T& a, const T& b) const
        {
            return a > b ? a : b;
        }
    };
    // The mirror image of the minimum's value: minus infinity for reals, and 0 for the unsigned
    // types, below which no element can lie.
    template <class T>
    static T neutral()
    {
        if constexpr (std::numeric_limits<T>::has_infinity)
            return -std::numeric_limits<T>::infinity();
        else
            return std::numeric_limits<T>::lowest();
    }
    static constexpr const char* matrixWhere = "void MaxFilter<T>::apply(PixelMatrix<T>&, const PixelMatrix<T>&)";
    static constexpr const char* volumeWhere = "void MaxFilter<T>::apply(VoxelMatrix<T>&, const VoxelMatrix<T>&)";
    static constexpr const char* lineWhere = "void MaxFilter<T>::apply(const Vector<T>&, Vector<T>&)";
    static constexpr const char* maskedLineWhere =
        "void MaxFilter<T>::apply(const Vector<T>&, Vector<T>&, const Vector<T>&)";
};

template <class T, class Order>
ExtremumFilter<T, Order>::~ExtremumFilter() = default;

template <class T, class Order>
void ExtremumFilter<T, Order>::apply(PixelMatrix<T>& matrix)
{
    // A half size below 1 leaves the matrix unchanged, and a stored mask is not even looked up.
    // The overload that takes a mask has no such shortcut and passes the half size on as it is.
    if (getHalfSize() < 1) return;
    if (MaskPixelMatrixProcessing<T>::hasMask())
        apply(matrix, MaskPixelMatrixProcessing<T>::getMask());
    else
        imaging::extremum::filterMatrix<T>(matrix, nullptr, getHalfSize(), Order());
}

template <class T, class Order>
void ExtremumFilter<T, Order>::apply(PixelMatrix<T>& matrix, const PixelMatrix<T>& mask)
{
    imaging::extremum::checkMask(matrix, mask, Order::matrixWhere);
    imaging::extremum::filterMatrix(matrix, &mask, getHalfSize(), Order());
}

template <class T, class Order>
void ExtremumFilter<T, Order>::apply(VoxelMatrix<T>& volume)
{
    if (getHalfSize() < 1) return;
    // The qualified call asks for the volume mask, which is queried separately from the one the
    // matrix overload uses.
    if (MaskVoxelMatrixProcessing<T>::hasMask())
        apply(volume, MaskVoxelMatrixProcessing<T>::getMask());
    else
        imaging::extremum::filterVolume<T>(volume, nullptr, getHalfSize(), Order(), *this);
}

template <class T, class Order>
void ExtremumFilter<T, Order>::apply(VoxelMatrix<T>& volume, const VoxelMatrix<T>& mask)
{
    // The check runs before filterVolume gets the volume to work on.
    imaging::extremum::checkMask(volume, mask, Order::volumeWhere);
    imaging::extremum::filterVolume(volume, &mask, getHalfSize(), Order(), *this);
}

template <class T, class Order>
void ExtremumFilter<T, Order>::apply(const Vector<T>& in, Vector<T>& out)
{
    // Only the input's length is passed on, so a longer output is accepted, and an empty input
    // passes the test with an output of any size.
    if (out.getSize() < in.getSize())
        raise<SizeError>(Order::lineWhere, "The output vector is shorter than the input vector");
    imaging::extremum::running(in.data(), in.getSize(), getHalfSize(), out.data(), Order());
}

template <class T, class Order>
void ExtremumFilter<T, Order>::apply(const Vector<T>& in, Vector<T>& out, const Vector<T>& mask)
{
    if (out.getSize() < in.getSize() || mask.getSize() < in.getSize())
        raise<SizeError>(Order::maskedLineWhere, "The output vector or the mask is shorter than the input vector");
    imaging::extremum::masked(in.data(), in.getSize(), getHalfSize(), mask.data(), out.data(), Order());
}

IMAGING_EXTREMUM_FILTER(template, short)
IMAGING_EXTREMUM_FILTER(template, unsigned short)
IMAGING_EXTREMUM_FILTER(template, int)
IMAGING_EXTREMUM_FILTER(template, unsigned int)
IMAGING_EXTREMUM_FILTER(template, float)
IMAGING_EXTREMUM_FILTER(template, double)
IMAGING_EXTREMUM_FILTER(template, long double)
