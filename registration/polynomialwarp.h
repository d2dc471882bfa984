#ifndef REGISTRATION_POLYNOMIALWARP_H
#define REGISTRATION_POLYNOMIALWARP_H

#include <vector>

#include "linalg/vorlasquarematrix.h"
#include "numerics/polynomial.h"
#include "registration/shapewarp.h"

// Warp whose displacement of each coordinate is a polynomial of the chosen total
// degree in all coordinates, fitted by least squares over the source vertices (vertex
// i of the source paired with vertex i of the target, further target vertices
// ignored). A warp never fitted leaves points where they are and is valid everywhere.
//
// isValidAt writes a work matrix and the polynomials their work vectors: one thread
// at a time per warp.
template <class T>
class PolynomialWarp : public ShapeWarp<T>
{
public:
    PolynomialWarp();
    ~PolynomialWarp() override;

    // Takes effect at the next fit; any value is stored.
    void setDegree(int degree) { degree_ = degree; }
    int getDegree() const { return degree_; }

    using ShapeWarp<T>::apply;
    // x := x + d(x), every displacement evaluated at the point as it was.
    void apply(Vector<T>& x) const override;
    // True where det(I + J(x)) > 0 (a singular or undefined determinant is not).
    bool isValidAt(const Vector<T>& x) const override;
    // An empty source, or a target with fewer vertices, raises SizeError and a
    // negative degree ValueError, before anything changes. A failing fit keeps the
    // earlier one.
    void fit(const Shape<T>& source, const Shape<T>& target) override;
    // Derives the Jacobian polynomials from the displacements and sizes the work matrix.
    void computeJacobianMatrix();

private:
    int degree_;
    int dimension_;
    std::vector<Polynomial<T>> displacements_;
    // jacobian_[i][j]: derivative of displacement i with respect to coordinate j.
    std::vector<std::vector<Polynomial<T>>> jacobian_;
    mutable SquareMatrix<double> work_;
};

REGISTRATION_FOR_REAL_TYPES(extern template, PolynomialWarp)

#endif
