/*
 * Draws random points by inverting a cumulative sum of pixel weights. setPixelMatrix checks the
 * weights and stores their running total in column order; generateVertex then looks up one uniform
 * number in it, first among the column totals and then within the chosen column, and jitters the
 * point inside the pixel. generateVertices repeats this for a list and redraws points that fall
 * too close to earlier ones. A generator and a weight matrix must be set before the first draw.
 */
#include "analysis/pixelsampler.h"

#include <algorithm>
#include <cmath>

#include "analysis/pointgrid.h"
#include "foundation/exception.h"
#include "geometry/vertices.h"
#include "imaging/pixelmatrix.h"
#include "numerics/randomgenerator.h"

namespace {

// The first of the n non-decreasing values not less than u; the last one when u
// exceeds them all, which only the rounding of the weight draw can cause.
template <class T>
int firstNotLess(const T* values, int n, T u)
{
    // For the values 1, 3, 3, 6 a draw of 2 or 3 gives index 1. Index 2 has weight zero and merely
    // repeats the total before it, so the search stops ahead of it.
    const int k = static_cast<int>(std::lower_bound(values, values + n, u) - values);
    return k < n ? k : n - 1;
}

}  // namespace

// The defaults are unit pixels and no hard-core condition. The generator is held by pointer and
// not owned, so it has to outlive the draws.
template <class C, class P>
PixelSampler<C, P>::PixelSampler() : generator_(nullptr), pixelSize_(2u), hardcore_(C(0))
{
    pixelSize_[0] = C(1);
    pixelSize_[1] = C(1);
}

template <class C, class P>
PixelSampler<C, P>::~PixelSampler() = default;

template <class C, class P>
void PixelSampler<C, P>::setPixelSize(const Vector<C>& size)
{
    if (size.getSize() != 2)
        raise<SizeError>("void PixelSampler<CoordType,PixelType>::setPixelSize(const Vector<CoordType>&)",
                         "The pixel size needs two elements");
    pixelSize_ = size;
}

template <class C, class P>
void PixelSampler<C, P>::setPixelMatrix(const PixelMatrix<P>& weights)
{
    const char* where = "void PixelSampler<CoordType,PixelType>::setPixelMatrix(const PixelMatrix<PixelType>&)";
    const int rows = weights.getSize1();
    const int columns = weights.getSize2();
    if (rows <= 0 || columns <= 0) raise<ValueError>(where, "The weight matrix has no pixels");
    for (int r = 0; r < rows; ++r) {
        if (weights[r].getSize() != columns) raise<ValueError>(where, "The weight matrix has rows of unequal length");
        for (int c = 0; c < columns; ++c)
            if (!std::isfinite(weights[r][c]) || weights[r][c] < P(0))
                raise<ValueError>(where, "A weight is negative or not finite");
    }
    // The sums are built in locals and swapped in only after the last check, so a rejected matrix
    // leaves the previous weights in place.
    Vector<P> totals(static_cast<unsigned int>(columns));
    Matrix<P> cumulative(static_cast<unsigned int>(rows), static_cast<unsigned int>(columns));
    Vector<P> columnMajor(static_cast<unsigned int>(rows) * static_cast<unsigned int>(columns));
    // The sum runs on across columns and is not reset. Rows (1, 2) and (3, 4) give the
    // column-major sums 1, 4, 6, 10 and the column totals 4, 10.
    P s = P(0);
    for (int c = 0; c < columns; ++c) {
        for (int r = 0; r < rows; ++r) {
            s += weights[r][c];
            cumulative[r][c] = s;
            columnMajor[c * rows + r] = s;
        }
        totals[c] = s;
    }
    // Finite weights can still add up to infinity, hence the second test on the total.
    if (!(s > P(0)) || !std::isfinite(s)) raise<ValueError>(where, "The weights do not sum to a positive finite total");
    columnTotals_.swap(totals);
    cumulative_.swap(cumulative);
    columnMajor_.swap(columnMajor);
}

template <class C, class P>
void PixelSampler<C, P>::generateVertex(Vector<C>& v) const
{
    const char* where = "void PixelSampler<CoordType,PixelType>::generateVertex(Vector<CoordType>&) const";
    if (!generator_) raise<UsageError>(where, "No random generator is set");
    const int columns = columnTotals_.getSize();
    if (columns == 0) raise<UsageError>(where, "No weights are set");
    const int rows = cumulative_.getSize1();
    const P u = static_cast<P>(generator_->uniformLF(0.0, static_cast<double>(columnTotals_[columns - 1])));
    // With the column totals 4, 10 and u = 5 this picks column 1; its slice 6, 10 then gives row
    // 0. The slice holds sums from the very first pixel, so u is searched as it is, without
    // subtracting the earlier columns.
    const int c = firstNotLess(columnTotals_.data(), columns, u);
    const int r = firstNotLess(columnMajor_.data() + static_cast<std::ptrdiff_t>(c) * rows, rows, u);
    v.setSize(2);
    // Pixel centres sit at whole multiples of the pixel size: row 2 with size 0.5 covers 0.75 to
    // 1.25. The row offset is drawn before the column offset, and swapping them would change the
    // points obtained from a given generator state.
    v[0] = static_cast<C>((static_cast<double>(r) + generator_->uniformLF(-0.5, 0.5)) *
                          static_cast<double>(pixelSize_[0]));
    v[1] = static_cast<C>((static_cast<double>(c) + generator_->uniformLF(-0.5, 0.5)) *
                          static_cast<double>(pixelSize_[1]));
}

template <class C, class P>
void PixelSampler<C, P>::generateVertices(Vertices<C>& v) const
{
    const int n = v.getNumVertices();
    for (int k = 0; k < n; ++k) {
        int attempts = 0;
        do {
            // The counter is tested before it is increased, so exactly maxAttempts draws are made
            // for a point before the error.
            if (attempts++ == maxAttempts)
                raise<MathError>("void PixelSampler<CoordType,PixelType>::generateVertices(Vertices<CoordType>&) const",
                                 "No room left for a point at the hard-core distance");
            generateVertex(v[k]);
        } while (!hardcoreConditionSatisfied(v, k));
    }
}

template <class C, class P>
Vertices<C> PixelSampler<C, P>::generateVertices(int n) const
{
    // A negative n is treated as 0 and gives an empty list.
    Vertices<C> v(2, n > 0 ? n : 0, 0, 0);
    generateVertices(v);
    return v;
}

// Compares point k with the points before it only, so the entries after k may still be unset.
// Squared distances avoid the root, and a point exactly at the limit passes: distance 2 gives 4 >
// 4, which is false.
template <class C, class P>
bool PixelSampler<C, P>::hardcoreConditionSatisfied(const Vertices<C>& v, int k) const
{
    if (!(hardcore_ > C(0)) || k <= 0) return true;
    const C limit = hardcore_ * hardcore_;
    const Vector<C>& p = v[k];
    for (int i = 0; i < k; ++i)
        if (limit > v[i].sdistance(p)) return false;
    return true;
}

template <class C, class P>
bool PixelSampler<C, P>::hardcoreConditionSatisfied(const Vertices<C>& v) const
{
    // Fewer than two points have no neighbour distance to take a minimum of.
    if (!(hardcore_ > C(0)) || v.getNumVertices() < 2) return true;
    return PointGrid<C>::squareNearestNeighborDistances(v).min() >= hardcore_ * hardcore_;
}

template class PixelSampler<float, float>;
template class PixelSampler<double, double>;
template class PixelSampler<long double, long double>;
