#ifndef IMAGING_ISOTROPYFILTER_H
#define IMAGING_ISOTROPYFILTER_H

#include "imaging/imaginginstantiate.h"
#include "imaging/neighbourhoodfilter.h"
#include "imaging/voxelmatrixprocessing.h"

template <class T>
class VoxelMatrix;

// The isotropy index of a filter: type 1 is the smallest over the largest eigenvalue
// of the intensity covariance, type 2 the determinant over the cube of the mean
// eigenvalue. Any other value gives 0 (the underlying type is fixed, so that every int
// is a valid value).
enum IsotropyAnalysis : int { IsotropyType1 = 0, IsotropyType2 = 1 };

// Replaces every non-zero voxel by an isotropy index of the intensity in the cube of
// side 2h + 1 around it, clipped to the volume: the values are masses at their
// offsets from the centre, M their weighted covariance. Polls the cancel request
// after every line; a cancelled run leaves the volume as it was.
// Exists for float, double and long double.
template <class T>
class IsotropyFilter : public NeighbourhoodFilter, public VoxelMatrixProcessing<T>
{
public:
    IsotropyFilter();
    ~IsotropyFilter() override;

    // Also sets the tolerance to epsilon (2h + 1)^3. Hides the base's setHalfSize(int),
    // which changes the cube but not the tolerance.
    void setHalfSize(unsigned int h);
    T getEpsilon() const { return epsilon; }
    void setAnalysis(IsotropyAnalysis a) { analysis = a; }
    IsotropyAnalysis getAnalysis() const { return analysis; }

    void apply(VoxelMatrix<T>& volume) override;
    // Running sums along the rows; only non-zero voxels get an index.
    void fastApply(VoxelMatrix<T>& volume);
    // The moments summed directly at every voxel.
    void slowApply(VoxelMatrix<T>& volume);

    // The index from the ten moment sums of a cube: n, Si, Sj, Sk, Sii, Sjj, Skk,
    // Sij, Sik, Sjk (i rows, j columns, k slices, offsets from the centre).
    T isotropyIndex(T n, T si, T sj, T sk, T sii, T sjj, T skk, T sij, T sik, T sjk) const;
    T isotropyIndexType1(T n, T si, T sj, T sk, T sii, T sjj, T skk, T sij, T sik, T sjk) const;
    T isotropyIndexType2(T n, T si, T sj, T sk, T sii, T sjj, T skk, T sij, T sik, T sjk) const;
    // Type 1 through the Jacobi eigenvalues of M.
    T slowIsotropyIndex(T n, T si, T sj, T sk, T sii, T sjj, T skk, T sij, T sik, T sjk) const;

private:
    T epsilon;
    IsotropyAnalysis analysis;
};

IMAGING_FOR_REAL_TYPES(extern template, IsotropyFilter)

#endif
