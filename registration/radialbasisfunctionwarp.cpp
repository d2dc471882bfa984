/*
 * Solves one dense linear system per fit and evaluates the resulting displacement field point by
 * point. fit fills a symmetric matrix from rbf, factors it once and keeps the coefficients with a
 * detached clone of the source. eval walks that clone in the same vertex order, so coefficient
 * column i has to stay matched to vertex i. A null source_ is what marks a warp as not fitted.
 */
#include "registration/radialbasisfunctionwarp.h"

#include <vector>

#include "foundation/exception.h"
#include "geometry/constvertexiterator.h"
#include "geometry/shape.h"
#include "linalg/vorlasquarematrix.h"

namespace {

// The pivot tolerance of the matrix inverse, so that the same systems count as singular.
constexpr double singularTolerance = 2.384185791015625e-6;

} // namespace

template <class T>
RadialBasisFunctionWarp<T>::RadialBasisFunctionWarp() = default;

template <class T>
RadialBasisFunctionWarp<T>::~RadialBasisFunctionWarp() = default;

template <class T>
void RadialBasisFunctionWarp<T>::apply(Vector<T>& x) const
{
    // eval returns its own vector before x changes, so every coordinate is computed from the old
    // point.
    x += eval(x);
}

template <class T>
Vector<T> RadialBasisFunctionWarp<T>::eval(const Vector<T>& x) const
{
    if (!source_) {
        Vector<T> zero;
        zero.setZeros(x.getSize());
        return zero;
    }
    const int d = source_->getSpace();
    // Recovers the vertex count from the N = n + d + 1 columns: 10 columns in 3-D give 10 - 3 - 1
    // = 6 weights per row.
    const int n = coefficients_.getSize2() - d - 1;
    Vector<T> r;
    r.setZeros(d);
    ConstVertexIterator<T> p(*source_);
    for (int i = 0; i < n; ++i, p++) {
        const T phi = rbf(x, *p.current());
        for (int j = 0; j < d; ++j) r[j] += coefficients_[j][i] * phi;
    }
    for (int k = 0; k < d; ++k)
        for (int j = 0; j < d; ++j) r[k] += coefficients_[k][n + j] * x[j];
    for (int j = 0; j < d; ++j) r[j] += coefficients_[j][n + d];
    return r;
}

// A = [K P; P^T 0] with K the kernels between sources and P rows (s_i, 1); the
// coefficients are the transpose of A^-1 R, R the displacements padded with d + 1
// zero rows, one LU solve per coordinate.
template <class T>
void RadialBasisFunctionWarp<T>::fit(const Shape<T>& source, const Shape<T>& target)
{
    this->checkPairs(source, target, "void RadialBasisFunctionWarp<T>::fit(const Shape<T>&, const Shape<T>&)");
    const int d = source.getSpace();
    const int n = source.getSize();
    const int N = n + d + 1;

    std::vector<const Vector<T>*> s;
    std::vector<Vector<T>> displacement;
    s.reserve(static_cast<std::size_t>(n));
    displacement.reserve(static_cast<std::size_t>(n));
    ConstVertexIterator<T> si(source), ti(target);
    for (int i = 0; i < n; ++i, si++, ti++) {
        displacement.push_back(*ti.current() - *si.current());
        s.push_back(si.current());
    }

    SquareMatrix<T> A(static_cast<unsigned int>(N));
    A.setZeros(N);
    for (int i = 0; i < n; ++i) {
        const Vector<T>& a = *s[static_cast<std::size_t>(i)];
        // The diagonal keeps its zeros and each kernel value is mirrored, so exact interpolation
        // needs an rbf that is symmetric and zero for coinciding points.
        for (int k = i + 1; k < n; ++k) A[i][k] = A[k][i] = rbf(a, *s[static_cast<std::size_t>(k)]);
        for (int j = 0; j < d; ++j) A[i][n + j] = A[n + j][i] = a[j];
        A[i][n + d] = A[n + d][i] = T(1);
    }
    Vector<int> permutation;
    A.luDecomp(permutation, static_cast<T>(singularTolerance));

    Matrix<T> coefficients(static_cast<unsigned int>(d), static_cast<unsigned int>(N));
    Vector<T> column(static_cast<unsigned int>(N));
    for (int j = 0; j < d; ++j) {
        for (int i = 0; i < n; ++i) column[i] = displacement[static_cast<std::size_t>(i)][j];
        // luSolve leaves the solution in column, so the zeros are written again for each
        // coordinate; they force the weights, and the weights times the source coordinates, to sum
        // to zero.
        for (int i = n; i < N; ++i) column[i] = T(0);
        A.luSolve(column, permutation);
        for (int c = 0; c < N; ++c) coefficients[j][c] = column[c];
    }

    // Cloning comes before either member is assigned, so an exception there leaves the earlier fit
    // whole.
    std::unique_ptr<Shape<T>> copy(source.clone());
    copy->detach();
    coefficients_ = coefficients;
    source_ = std::move(copy);
}

REGISTRATION_FOR_REAL_TYPES(template, RadialBasisFunctionWarp)
