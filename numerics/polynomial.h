#ifndef NUMERICS_POLYNOMIAL_H
#define NUMERICS_POLYNOMIAL_H

#include <iosfwd>
#include <string>
#include <vector>

#include "linalg/vorlavector.h"

// Polynomial in `dimension` real variables of total degree at most `degree`,
// with dense coefficients in descending lexicographic order of the exponent
// tuples (x1^degree first, the constant last). An exponent tree, one level per
// variable, drives coefficient lookup, evaluation and derivation without powers.
// Exists for float, double and long double; every operation computes in T.
template <class T>
class Polynomial
{
public:
    Polynomial(int degree, int dimension);
    Polynomial(const Polynomial<T>& p);
    ~Polynomial();
    Polynomial<T>& operator=(const Polynomial<T>& p);

    // Shape. Each of these leaves every coefficient 0; the tables are rebuilt only
    // when the degree or the dimension changes.
    void reset(int degree, int dimension);
    void setDegree(int degree);
    void setDimension(int dimension);
    // Leaves the empty polynomial of degree 0 and dimension 0.
    void destroy();
    // Tables and zero coefficients for the current degree and dimension.
    void create();

    int getDegree() const { return degree_; }
    int getDimension() const { return dimension_; }
    int numTerms() const;

    // Coefficient index of the term with the given exponents (one per variable),
    // or written as integers separated by commas ("2,0,1").
    int locate(const int* exponents) const;
    int locate(const std::string& exponents) const;
    T getCoeff(const int* exponents) const { return coeffs_[locate(exponents)]; }
    T getCoeff(const std::string& exponents) const { return coeffs_[locate(exponents)]; }
    void setCoeff(const int* exponents, T value) { coeffs_[locate(exponents)] = value; }
    void setCoeff(const std::string& exponents, T value) { coeffs_[locate(exponents)] = value; }

    // Value at a point by nested Horner steps; coordinates beyond the dimension are
    // ignored. Uses the polynomial's own work vector: one thread per polynomial.
    T eval(const Vector<T>& x) const;
    // Partial derivative with respect to variable k + 1.
    Polynomial<T> derivative(const int k) const;

    void operator+=(const Polynomial<T>& p);
    void operator-=(const Polynomial<T>& p);
    Polynomial<T> operator+(const Polynomial<T>& p) const;
    Polynomial<T> operator-(const Polynomial<T>& p) const;
    void operator*=(T x);
    void operator/=(T x);
    Polynomial<T> operator*(T x) const;
    Polynomial<T> operator/(T x) const;

    void print(const std::string& title, std::ostream& out) const;

    // Least squares over point sets (inner products are plain sums over the points).
    T innerProduct(const Polynomial<T>& q, const std::vector<Vector<T> >& points) const;
    // The monomials of the given shape, constant first, x1^degree last.
    static void buildBasis(int degree, int dimension, std::vector<Polynomial<T> >& basis);
    // Modified Gram-Schmidt over the values at the points; polynomials whose squared
    // norm is not above the tolerance are kept but take no further part.
    static void gramSchmidt(const std::vector<Polynomial<T> >& basis, const std::vector<Vector<T> >& points,
                            std::vector<Polynomial<T> >& result);
    // Projection of the values onto a basis orthogonal over the points.
    void approximate(const std::vector<Polynomial<T> >& basis, const std::vector<Vector<T> >& points,
                     const Vector<T>& values);
    // Least-squares fit of the given degree; the dimension is the points' size.
    void approximate(const std::vector<Vector<T> >& points, const Vector<T>& values, int degree);

private:
    static int termCount(int degree, int dimension);
    void checkShape(const Polynomial<T>& p, const char* where) const;

    int degree_;
    int dimension_;
    Vector<T> coeffs_;
    mutable Vector<T> work_;
    // Per level 0 ... dimension: node count, exponent of each node, position of each
    // node's first child in the next level (identity on the last level).
    std::vector<int> levelSizes_;
    std::vector<std::vector<int> > levelExponents_;
    std::vector<std::vector<int> > firstChild_;
};

extern template class Polynomial<float>;
extern template class Polynomial<double>;
extern template class Polynomial<long double>;

#endif
