#ifndef REGISTRATION_RADIALBASISFUNCTIONWARP_H
#define REGISTRATION_RADIALBASISFUNCTIONWARP_H

#include <memory>

#include "linalg/vorlamatrix.h"
#include "registration/shapewarp.h"

// Interpolating warp: d(x) = sum_i w_i rbf(x, s_i) + L x + b over the source
// vertices s_i of the last fit, solved so that every source vertex lands on its
// paired target vertex (vertex i with vertex i, further target vertices ignored).
// Row j of the coefficients holds the weights, then L's row j, then b_j. The kernel
// centres are a private copy of the source. A warp never fitted moves nothing.
template <class T>
class RadialBasisFunctionWarp : public ShapeWarp<T>
{
public:
    RadialBasisFunctionWarp();
    RadialBasisFunctionWarp(const RadialBasisFunctionWarp<T>&) = delete;
    RadialBasisFunctionWarp<T>& operator=(const RadialBasisFunctionWarp<T>&) = delete;
    ~RadialBasisFunctionWarp() override;

    using ShapeWarp<T>::apply;
    // x := x + eval(x).
    void apply(Vector<T>& x) const override;
    // An empty source or a target with fewer vertices raises SizeError, a singular
    // system (coincident sources) MathError; a failing fit keeps the earlier one.
    void fit(const Shape<T>& source, const Shape<T>& target) override;
    virtual T rbf(const Vector<T>& a, const Vector<T>& b) const = 0;

    // The displacement at x (zeros of x's size before any fit).
    Vector<T> eval(const Vector<T>& x) const;
    const Matrix<T>& getCoefficients() const { return coefficients_; }

private:
    std::unique_ptr<Shape<T>> source_;
    Matrix<T> coefficients_;
};

REGISTRATION_FOR_REAL_TYPES(extern template, RadialBasisFunctionWarp)

#endif
