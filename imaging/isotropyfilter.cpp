/*
 * Replaces voxels by an index of how evenly the values around them spread in all directions. For a
 * cube of 2h + 1 voxels a side, ten moment sums of the offsets, weighted by the voxel values, give
 * a covariance matrix, and isotropyIndex() turns it into the index by the formula that analysis
 * selects. fastApply() updates the sums while it slides along the rows, slowApply() gathers them
 * anew for each voxel. The size has to be set through setHalfSize() of this class, which also
 * derives the tolerance epsilon used by the formulas.
 */
#include "imaging/isotropyfilter.h"

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <vector>

#include "imaging/voxelmatrix.h"
#include "linalg/vorlasquarematrix.h"
#include "linalg/vorlavector.h"

// The constants of the index formulas are double: for float the terms that hold
// them are evaluated in double and rounded when stored.

namespace {

constexpr double fourPi = 12.566370614359172;

// The covariance matrix of a cube from its ten moment sums.
template <class T>
struct Covariance {
    T vii, vjj, vkk, cij, cik, cjk;

    // n is the sum of the values, not the number of voxels, and must not be 0. Two voxels of value
    // 1 at row offsets 0 and 1 give n = 2, si = 1 and sii = 1, so vii = 1/2 - 1/4 = 0.25.
    // Subtracting the means makes the result independent of the origin of the offsets.
    Covariance(T n, T si, T sj, T sk, T sii, T sjj, T skk, T sij, T sik, T sjk)
    {
        const T mi = si / n;
        const T mj = sj / n;
        const T mk = sk / n;
        vii = sii / n - mi * mi;
        vjj = sjj / n - mj * mj;
        vkk = skk / n - mk * mk;
        cij = sij / n - mi * mj;
        cik = sik / n - mi * mk;
        cjk = sjk / n - mj * mk;
    }
};

// The ten moment sums of a cube, accumulated voxel by voxel.
template <class T>
struct Moments {
    T n = 0, si = 0, sj = 0, sk = 0, sii = 0, sjj = 0, skk = 0, sij = 0, sik = 0, sjk = 0;

    // The offsets di, dj and dk are taken from the centre of the cube, and the voxel value v is
    // their weight.
    void add(T v, T di, T dj, T dk)
    {
        n += v;
        si += di * v;
        sj += dj * v;
        sk += dk * v;
        sii += di * di * v;
        sjj += dj * dj * v;
        skk += dk * dk * v;
        sij += di * dj * v;
        sik += di * dk * v;
        sjk += dj * dk * v;
    }
};

}  // namespace

template <class T>
IsotropyFilter<T>::IsotropyFilter() : epsilon(0), analysis(IsotropyType2)
{
    // Sets the half size and epsilon together, so the 0 given to epsilon above does not last.
    setHalfSize(1u);
}

template <class T>
IsotropyFilter<T>::~IsotropyFilter() = default;

template <class T>
void IsotropyFilter<T>::setHalfSize(unsigned int h)
{
    NeighbourhoodFilter::setHalfSize(static_cast<int>(h));
    const T w = static_cast<T>(static_cast<int>(2u * h + 1u));
    // Grows with the number of voxels in the cube: a half size of 1 gives a factor of 27, a half
    // size of 2 gives 125.
    epsilon = Vector<T>::epsilon() * w * w * w;
}

template <class T>
T IsotropyFilter<T>::isotropyIndex(T n, T si, T sj, T sk, T sii, T sjj, T skk, T sij, T sik, T sjk) const
{
    switch (analysis) {
    case IsotropyType1:
        return isotropyIndexType1(n, si, sj, sk, sii, sjj, skk, sij, sik, sjk);
    case IsotropyType2:
        return isotropyIndexType2(n, si, sj, sk, sii, sjj, skk, sij, sik, sjk);
    }
    // Reached only when analysis holds neither of the two types.
    return T(0);
}

// Computes 27 det / trace^3, which is 1 for three equal eigenvalues and falls to 0 as one of them
// vanishes. Eigenvalues 1, 1 and 4 give det = 4, t = 3 / 6 = 0.5 and the index 4 * 0.125 = 0.5.
template <class T>
T IsotropyFilter<T>::isotropyIndexType2(T n, T si, T sj, T sk, T sii, T sjj, T skk, T sij, T sik, T sjk) const
{
    using W = std::conditional_t<std::is_same_v<T, float>, double, T>;
    // Must come before the covariance, which divides by n; squaring makes the test independent of
    // the sign of n.
    if (epsilon > n * n) return T(0);
    const Covariance<T> m(n, si, sj, sk, sii, sjj, skk, sij, sik, sjk);
    const T det = 2.0 * m.cij * m.cik * m.cjk + m.vii * m.vjj * m.vkk -
                  (m.vii * m.cjk * m.cjk + m.vjj * m.cik * m.cik + m.vkk * m.cij * m.cij);
    // A determinant near 0 means that the values lie in a plane, on a line or at a point.
    if (det < epsilon) return T(0);
    const T t = 3.0 / (m.vii + m.vjj + m.vkk);
    // For float the product runs in double, so that the cube of t does not lose range or precision
    // on the way.
    const T r = static_cast<T>(static_cast<W>(det) * t * t * t);
    return r < epsilon ? T(0) : r;
}

// Computes the smallest eigenvalue over the largest in closed form. Eigenvalues 1, 1 and 4 give
// 0.25 here, where isotropyIndexType2() gives 0.5.
template <class T>
T IsotropyFilter<T>::isotropyIndexType1(T n, T si, T sj, T sk, T sii, T sjj, T skk, T sij, T sik, T sjk) const
{
    if (epsilon > n * n) return T(0);
    const Covariance<T> m(n, si, sj, sk, sii, sjj, skk, sij, sik, sjk);
    // Coefficients of the characteristic polynomial x^3 + c2 x^2 + c1 x + c0: minus the trace, the
    // sum of the principal 2 by 2 minors and minus the determinant.
    const T c2 = -(m.vii + m.vjj + m.vkk);
    const T c1 = m.vii * m.vjj + m.vii * m.vkk + m.vjj * m.vkk - (m.cij * m.cij + m.cik * m.cik + m.cjk * m.cjk);
    const T c0 = m.vii * m.cjk * m.cjk + m.vjj * m.cik * m.cik + m.vkk * m.cij * m.cij -
                 (2.0 * m.cij * m.cik * m.cjk + m.vii * m.vjj * m.vkk);
    const T d = 4.0 * c1 - c2 * c2;
    // Equals q^2 + 4 p^3 / 27, with p and q from the cubic y^3 + p y + q that the shift x = y - c2
    // / 3 produces. Its sign tells the cases apart: negative for three distinct real roots, 0 for
    // a repeated one.
    const T e = (c1 * c1 * d + c0 * (27.0 * c0 - 2.0 * c2 * (c1 + 2.0 * d))) / 27.0;
    const T p = c1 - c2 * c2 / 3.0;
    const T q = c0 - c2 * (c1 + 2.0 * d) / 27.0;
    if (e < -epsilon) {
        // Three distinct eigenvalues.
        const T phi = std::atan2(-std::sqrt(-e), -q);
        const T s = std::sqrt(static_cast<T>(-p / 3.0));
        // phi lies between -pi and 0, so phi / 3 gives the largest cosine and (phi + 4 pi) / 3 the
        // smallest; the middle root is not needed. Eigenvalues 1, 2 and 3 give p = -1, q = 0 and
        // phi = -pi / 2, hence lmin = 1, lmax = 3 and the index 1/3.
        const T lmin = 2.0 * s * std::cos((phi + fourPi) / 3.0) - c2 / 3.0;
        const T lmax = 2.0 * s * std::cos(phi / 3.0) - c2 / 3.0;
        return lmin <= epsilon ? T(0) : lmin / lmax;
    }
    // A positive e means a single real root. A symmetric matrix has three, so only rounding leads
    // here.
    if (e >= epsilon) return T(0);
    if (p < -epsilon) {
        // A repeated eigenvalue: the roots -2a and a of the depressed cubic, a of the
        // sign of q, shifted by -c2/3; the single root is the smaller one when q > 0.
        const T s = std::sqrt(-p / 3.0);
        const T a = q >= T(0) ? s : -s;
        // Eigenvalues 1, 1 and 4 give c2 = -6, p = -3 and q = -2, so a = -1, single = 2 + 2 = 4
        // and repeated = -1 + 2 = 1.
        const T single = -2.0 * a - c2 / 3.0;
        const T repeated = a - c2 / 3.0;
        const T lmin = std::min(single, repeated);
        const T lmax = std::max(single, repeated);
        return lmin < T(0) ? T(0) : lmin / lmax;
    }
    // With e and p both near 0 the three eigenvalues coincide, which is full isotropy.
    if (p < epsilon) return T(1);
    return T(0);
}

// Takes the eigenvalues from a numerical decomposition of the full matrix instead of solving the
// cubic.
template <class T>
T IsotropyFilter<T>::slowIsotropyIndex(T n, T si, T sj, T sk, T sii, T sjj, T skk, T sij, T sik, T sjk) const
{
    if (epsilon > n * n) return T(0);
    const Covariance<T> c(n, si, sj, sk, sii, sjj, skk, sij, sik, sjk);
    SquareMatrix<T> m(3u);
    m(0, 0) = c.vii;
    m(0, 1) = c.cij;
    m(0, 2) = c.cik;
    m(1, 0) = c.cij;
    m(1, 1) = c.vjj;
    m(1, 2) = c.cjk;
    m(2, 0) = c.cik;
    m(2, 1) = c.cjk;
    m(2, 2) = c.vkk;
    Vector<T> values;
    SquareMatrix<T> vectors;
    m.eigenJacobi(values, vectors, false);
    const Vector<T> range = values.range();
    return range[0] <= epsilon ? T(0) : range[0] / range[1];
}

template <class T>
void IsotropyFilter<T>::apply(VoxelMatrix<T>& volume)
{
    fastApply(volume);
}

// Walks down the rows of each (j, k) column with a window of 2h + 1 row sums. A step reads one new
// row rectangle instead of the whole cube: at most 25 voxels instead of 125 for a half size of 2.
template <class T>
void IsotropyFilter<T>::fastApply(VoxelMatrix<T>& volume)
{
    const int h = getHalfSize();
    // Returns before a notification is sent, with the volume unchanged.
    if (h < 1) return;
    const int R = std::max(volume.getSize1(), 0);
    const int C = std::max(volume.getSize2(), 0);
    const int S = std::max(volume.getSize3(), 0);
    const int w = 2 * h + 1;
    // P[a][p]: the sums of the row at offset p - h over its rectangle of the cube.
    std::vector<T> planes(static_cast<size_t>(6 * w));
    T* P[6];
    for (int a = 0; a < 6; ++a) P[a] = planes.data() + a * w;
    this->notifyStarted("");
    VoxelMatrix<T> result;
    result.setSize(volume.getSize());
    result.setZeros();
    result.setVoxelCalibration(volume.getVoxelCalibration());
    const unsigned int total = static_cast<unsigned int>(C) * static_cast<unsigned int>(S);
    for (int k = 0; k < S; ++k)
        for (int j = 0; j < C; ++j) {
            // The cube is cut off at the borders of the volume; voxels outside add nothing.
            const int k0 = std::max(0, k - h), k1 = std::min(S - 1, k + h);
            const int j0 = std::max(0, j - h), j1 = std::min(C - 1, j + h);
            // Fills slot p with the six sums of row r that do not depend on the row offset: of v,
            // dj v, dk v, dj^2 v, dk^2 v and dj dk v.
            auto rowSums = [&](int r, int p) {
                T s0 = 0, s1 = 0, s2 = 0, s3 = 0, s4 = 0, s5 = 0;
                for (int kk = k0; kk <= k1; ++kk) {
                    const T dk = static_cast<T>(kk - k);
                    const T* row = volume[kk][r].data();
                    for (int jj = j0; jj <= j1; ++jj) {
                        const T v = row[jj];
                        const T dj = static_cast<T>(jj - j);
                        s0 += v;
                        s1 += dj * v;
                        s2 += dk * v;
                        s3 += dj * dj * v;
                        s4 += dk * dk * v;
                        s5 += dk * dj * v;
                    }
                }
                P[0][p] = s0;
                P[1][p] = s1;
                P[2][p] = s2;
                P[3][p] = s3;
                P[4][p] = s4;
                P[5][p] = s5;
            };
            std::fill(planes.begin(), planes.end(), T(0));
            // For i = 0 the row r lies at offset r, hence in slot h + r. The slots below h stand
            // for rows before the volume and keep their zeros.
            for (int r = 0; r <= std::min(h, R - 1); ++r) rowSums(r, h + r);
            T tot[6];
            for (int a = 0; a < 6; ++a) {
                tot[a] = 0;
                for (int p = 0; p < w; ++p) tot[a] += P[a][p];
            }
            T si, sii, sij, sik;
            // A row's offset from the centre changes with every step, so these four sums are
            // rebuilt from the slots, while the totals in tot are only updated.
            auto offsetSums = [&]() {
                si = sii = sij = sik = 0;
                for (int p = 0; p < w; ++p) {
                    const T d = static_cast<T>(p - h);
                    si += d * P[0][p];
                    sii += d * d * P[0][p];
                    sij += d * P[1][p];
                    sik += d * P[2][p];
                }
            };
            auto index = [&]() {
                return isotropyIndex(tot[0], si, tot[1], tot[2], sii, tot[3], tot[4], sij, sik, tot[5]);
            };
            offsetSums();
            // A voxel of 0 gets no index and keeps the 0 that result was filled with.
            if (R > 0 && volume(0, j, k) != T(0)) result(0, j, k) = index();
            for (int i = 1; i < R; ++i) {
                for (int a = 0; a < 6; ++a) {
                    // The row leaving the cube must come off the totals before the shift
                    // overwrites slot 0.
                    tot[a] -= P[a][0];
                    // The ranges overlap, which std::copy allows because the destination begins
                    // before the source.
                    std::copy(P[a] + 1, P[a] + w, P[a]);
                }
                if (i + h < R) {
                    rowSums(i + h, 2 * h);
                    for (int a = 0; a < 6; ++a) tot[a] += P[a][2 * h];
                } else
                    for (int a = 0; a < 6; ++a) P[a][2 * h] = 0;
                offsetSums();
                if (volume(i, j, k) != T(0)) result(i, j, k) = index();
            }
            this->notifyProgressed(static_cast<unsigned int>(k * C + j + 1), total);
            // Cancelling drops result, so the volume keeps its old values and no finish is
            // notified.
            if (this->isCanceled()) return;
        }
    volume.swap(result);
    this->notifyFinished("");
}

template <class T>
void IsotropyFilter<T>::slowApply(VoxelMatrix<T>& volume)
{
    const int h = getHalfSize();
    if (h < 1) return;
    const int R = std::max(volume.getSize1(), 0);
    const int C = std::max(volume.getSize2(), 0);
    const int S = std::max(volume.getSize3(), 0);
    // Results go to the copy, so that later cubes still read the original values from volume.
    VoxelMatrix<T> copy(volume);
    this->notifyStarted("");
    const unsigned int total = static_cast<unsigned int>(R) * static_cast<unsigned int>(S);
    for (int k = 0; k < S; ++k)
        for (int i = 0; i < R; ++i) {
            for (int j = 0; j < C; ++j) {
                Moments<T> m;
                for (int kk = std::max(0, k - h); kk <= std::min(S - 1, k + h); ++kk)
                    for (int ii = std::max(0, i - h); ii <= std::min(R - 1, i + h); ++ii)
                        for (int jj = std::max(0, j - h); jj <= std::min(C - 1, j + h); ++jj)
                            m.add(volume(ii, jj, kk), static_cast<T>(ii - i), static_cast<T>(jj - j),
                                  static_cast<T>(kk - k));
                copy(i, j, k) = isotropyIndex(m.n, m.si, m.sj, m.sk, m.sii, m.sjj, m.skk, m.sij, m.sik, m.sjk);
            }
            // Progress counts the rows done over all slices: with R = 10, row 3 of slice 2 reports
            // 24.
            this->notifyProgressed(static_cast<unsigned int>(k * R + i + 1), total);
            if (this->isCanceled()) return;
        }
    volume.swap(copy);
    this->notifyFinished("");
}

IMAGING_FOR_REAL_TYPES(template, IsotropyFilter)
