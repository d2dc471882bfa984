/*
 * Fits one displacement polynomial per coordinate by projecting the vertex differences onto
 * polynomials made orthogonal over the source points, so no linear system is solved. A fit also
 * derives the Jacobian polynomials that the validity test evaluates. Until a fit sets the
 * dimension, it is zero and both point queries return early.
 */
#include "registration/polynomialwarp.h"

#include <cmath>

#include "foundation/exception.h"
#include "geometry/constvertexiterator.h"
#include "geometry/shape.h"

template <class T>
PolynomialWarp<T>::PolynomialWarp() : degree_(1), dimension_(0)
{
}

template <class T>
PolynomialWarp<T>::~PolynomialWarp() = default;

template <class T>
void PolynomialWarp<T>::apply(Vector<T>& x) const
{
    if (dimension_ == 0) return;
    // Without this copy later coordinates would read updated ones: with displacements (y, x), the
    // point (1, 2) must go to (3, 3), not (3, 5).
    const Vector<T> before(x);
    for (int i = 0; i < dimension_; ++i) x[i] += displacements_[static_cast<std::size_t>(i)].eval(before);
}

template <class T>
bool PolynomialWarp<T>::isValidAt(const Vector<T>& x) const
{
    if (dimension_ == 0) return true;
    for (int i = 0; i < dimension_; ++i) {
        const std::vector<Polynomial<T>>& row = jacobian_[static_cast<std::size_t>(i)];
        for (int j = 0; j < dimension_; ++j)
            work_[i][j] = static_cast<double>(row[static_cast<std::size_t>(j)].eval(x)) + (i == j ? 1.0 : 0.0);
    }
    // A displacement of -2x along the first axis alone gives a diagonal entry of 1 - 2 = -1 and a
    // negative determinant: the map folds there.
    return work_.det() > 0.0;
}

template <class T>
void PolynomialWarp<T>::fit(const Shape<T>& source, const Shape<T>& target)
{
    static const char* const where = "void PolynomialWarp<T>::fit(const Shape<T>&, const Shape<T>&)";
    this->checkPairs(source, target, where);
    if (degree_ < 0) raise<ValueError>(where, "The degree of the warp is negative");
    const int m = source.getSize();
    const int n = source.getSpace();

    std::vector<Vector<T>> points;
    points.reserve(static_cast<std::size_t>(m));
    Matrix<T> displacement(static_cast<unsigned int>(n), static_cast<unsigned int>(m));
    ConstVertexIterator<T> s(source), t(target);
    // The source's count bounds both iterators, so checkPairs has to run first to rule out a
    // shorter target.
    for (int k = 0; k < m; ++k, s++, t++) {
        const Vector<T> v = *t.current() - *s.current();
        points.push_back(*s.current());
        for (int i = 0; i < n; ++i) displacement[i][k] = v[i];
    }

    std::vector<Polynomial<T>> basis, orthogonal;
    Polynomial<T>::buildBasis(degree_, n, basis);
    Polynomial<T>::gramSchmidt(basis, points, orthogonal);
    // Polynomial::approximate for every coordinate at once: each orthogonal member is
    // evaluated once for all of them, the sums taken in the same order.
    std::vector<Polynomial<T>> displacements(static_cast<std::size_t>(n), Polynomial<T>(degree_, n));
    const T tau = Vector<T>::epsilon() * static_cast<T>(Polynomial<T>(degree_, n).numTerms());
    Vector<T> values(static_cast<unsigned int>(m));
    // The test precedes the decrement, so the unsigned index ends after 0: size 3 visits 2, 1, 0.
    for (std::size_t q = orthogonal.size(); q-- > 0;) {
        const Polynomial<T>& p = orthogonal[q];
        T b = T(0);
        for (int k = 0; k < m; ++k) {
            const T v = p.eval(points[static_cast<std::size_t>(k)]);
            values[k] = v;
            b = b + v * v;
        }
        // A member that vanishes on the points, as when all share one x, would make a / b blow up;
        // the negated test also skips a NaN.
        if (!(std::abs(b) > tau)) continue;
        for (int i = 0; i < n; ++i) {
            const Vector<T>& row = displacement[i];
            T a = T(0);
            for (int k = 0; k < m; ++k) a = a + row[k] * values[k];
            // For the constant member 1 and displacements 1, 2, 3, a = 6 and b = 3, which adds
            // their mean, 2.
            displacements[static_cast<std::size_t>(i)] += p * (a / b);
        }
    }

    displacements_.swap(displacements);
    dimension_ = n;
    computeJacobianMatrix();
}

template <class T>
void PolynomialWarp<T>::computeJacobianMatrix()
{
    const std::size_t n = displacements_.size();
    std::vector<std::vector<Polynomial<T>>> jacobian(n);
    for (std::size_t i = 0; i < n; ++i) {
        jacobian[i].reserve(n);
        for (std::size_t j = 0; j < n; ++j) jacobian[i].push_back(displacements_[i].derivative(static_cast<int>(j)));
    }
    jacobian_.swap(jacobian);
    // Old entries may stay when the size is unchanged, because isValidAt overwrites the whole
    // matrix before taking its determinant.
    if (work_.getSize() != static_cast<int>(n)) work_.setSize(static_cast<int>(n));
}

// The template bodies live here, so this instantiation supplies what the header declares extern.
REGISTRATION_FOR_REAL_TYPES(template, PolynomialWarp)
