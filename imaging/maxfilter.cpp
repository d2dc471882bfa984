#include "imaging/maxfilter.h"

#include <limits>

#include "imaging/extremumfilterpasses.h"
#include "linalg/vorlavector.h"

namespace {

struct Better {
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
    template <class T>
    static T neutral()
    {
        if constexpr (std::numeric_limits<T>::has_infinity)
            return -std::numeric_limits<T>::infinity();
        else
            return std::numeric_limits<T>::lowest();
    }
};

}  // namespace

template <class T>
MaxFilter<T>::~MaxFilter() = default;

template <class T>
void MaxFilter<T>::apply(PixelMatrix<T>& matrix)
{
    if (getHalfSize() < 1) return;
    if (MaskPixelMatrixProcessing<T>::hasMask())
        apply(matrix, MaskPixelMatrixProcessing<T>::getMask());
    else
        imaging::extremum::filterMatrix<T>(matrix, nullptr, getHalfSize(), Better());
}

template <class T>
void MaxFilter<T>::apply(PixelMatrix<T>& matrix, const PixelMatrix<T>& mask)
{
    imaging::extremum::checkMask(matrix, mask, "void MaxFilter<T>::apply(PixelMatrix<T>&, const PixelMatrix<T>&)");
    imaging::extremum::filterMatrix(matrix, &mask, getHalfSize(), Better());
}

template <class T>
void MaxFilter<T>::apply(VoxelMatrix<T>& volume)
{
    if (getHalfSize() < 1) return;
    if (MaskVoxelMatrixProcessing<T>::hasMask())
        apply(volume, MaskVoxelMatrixProcessing<T>::getMask());
    else
        imaging::extremum::filterVolume<T>(volume, nullptr, getHalfSize(), Better(), *this);
}

template <class T>
void MaxFilter<T>::apply(VoxelMatrix<T>& volume, const VoxelMatrix<T>& mask)
{
    imaging::extremum::checkMask(volume, mask, "void MaxFilter<T>::apply(VoxelMatrix<T>&, const VoxelMatrix<T>&)");
    imaging::extremum::filterVolume(volume, &mask, getHalfSize(), Better(), *this);
}

template <class T>
void MaxFilter<T>::apply(const Vector<T>& in, Vector<T>& out)
{
    if (out.getSize() < in.getSize())
        raise<SizeError>("void MaxFilter<T>::apply(const Vector<T>&, Vector<T>&)",
                         "The output vector is shorter than the input vector");
    imaging::extremum::running(in.data(), in.getSize(), getHalfSize(), out.data(), Better());
}

template <class T>
void MaxFilter<T>::apply(const Vector<T>& in, Vector<T>& out, const Vector<T>& mask)
{
    if (out.getSize() < in.getSize() || mask.getSize() < in.getSize())
        raise<SizeError>("void MaxFilter<T>::apply(const Vector<T>&, Vector<T>&, const Vector<T>&)",
                         "The output vector or the mask is shorter than the input vector");
    imaging::extremum::masked(in.data(), in.getSize(), getHalfSize(), mask.data(), out.data(), Better());
}

IMAGING_FOR_FILTER_TYPES(template, MaxFilter)
