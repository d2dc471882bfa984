/*
 * Stores a polynomial in several variables, bounded in total degree, as one coefficient vector
 * whose order is fixed by a tree of exponents. Level i of the tree fixes the exponent of
 * coordinate i - 1, and each leaf is one monomial, numbered like its coefficient. Every change of
 * shape goes through reset, which has create rebuild the tables; locate, eval and derivative then
 * walk them and rely on that order. Fitting by least squares runs from buildBasis through
 * gramSchmidt, which makes the monomials orthogonal over the sample points, to approximate, which
 * sums one independent projection per basis polynomial.
 */
#include "numerics/polynomial.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <locale>
#include <sstream>
#include <type_traits>

#include "foundation/exception.h"
#include "foundation/stringtools.h"
#include "linalg/vorlamatrix.h"

namespace {

// Writes a value in the stream's number format; a float goes through double.
template <class T>
void writeNumber(std::ostream& out, T x)
{
    if constexpr (std::is_same_v<T, float>)
        out << static_cast<double>(x);
    else
        out << x;
}

// Imbues the classic locale for the lifetime of the guard, then restores the old one.
class ClassicLocale
{
public:
    // The imbue call returns the locale it replaces, so one expression both switches the stream
    // and saves what the destructor puts back, also when an exception leaves the scope.
    explicit ClassicLocale(std::ostream& out) : out_(out), old_(out.imbue(std::locale::classic())) {}
    ~ClassicLocale() { out_.imbue(old_); }
    // A copy would restore the locale a second time, at some later moment, so copying is ruled
    // out.
    ClassicLocale(const ClassicLocale&) = delete;
    ClassicLocale& operator=(const ClassicLocale&) = delete;

private:
    std::ostream& out_;
    std::locale old_;
};

const char* const gramSchmidtWhere = "void Polynomial<T>::gramSchmidt(...)";
// Reported by both approximate overloads.
const char* const approximateWhere =
    "void Polynomial<T>::approximate(const vector<Polynomial>&,const vector<Vector<T> >&,const Vector<T>&)";

}  // namespace

// ---------------------------------------------------------------------------
// Shape and tables

template <class T>
Polynomial<T>::Polynomial(int degree, int dimension) : degree_(0), dimension_(0)
{
    // The members start as the empty 0, 0 shape, so reset compares against defined values; for a
    // request of 0, 0 it builds no tables.
    reset(degree, dimension);
}

template <class T>
Polynomial<T>::Polynomial(const Polynomial<T>& p) : degree_(p.degree_), dimension_(p.dimension_)
{
    // The tables follow from the shape alone, so they are rebuilt and just the coefficients are
    // copied. The scratch vector is left to the first eval.
    create();
    coeffs_ = p.coeffs_;
}

template <class T>
Polynomial<T>::~Polynomial()
{
    destroy();
}

template <class T>
Polynomial<T>& Polynomial<T>::operator=(const Polynomial<T>& p)
{
    // Needed for correctness: reset would zero the coefficients before they could be copied from
    // the same object.
    if (&p == this) return *this;
    reset(p.degree_, p.dimension_);
    coeffs_ = p.coeffs_;
    return *this;
}

namespace {

// Whether C(dimension + degree, dimension), computed exactly, fits an int.
bool termsFitInt(int degree, int dimension)
{
    if (dimension <= 0 || degree < 0) return true;
    const long long m = dimension < degree ? dimension : degree;
    const long long M = dimension < degree ? degree : dimension;
    long long count = 1;
    for (long long e = 1; e <= m; ++e) {
        // After step e the count is C(M + e, e), so the division leaves no remainder: degree 2 in
        // dimension 3 gives 4, then 4 * 5 / 2 = 10. The count is at most INT_MAX before each
        // multiplication and M + e stays below 2^32, so the product fits a long long. The counts
        // never shrink, which allows the early exit.
        count = count * (M + e) / e;
        if (count > INT_MAX) return false;
    }
    return true;
}

}  // namespace

template <class T>
void Polynomial<T>::reset(int degree, int dimension)
{
    // Checked before anything is changed, so a refused shape leaves the polynomial as it was.
    if (!termsFitInt(degree, dimension))
        raise<SizeError>("void Polynomial<T>::reset(int,int)", "Number of terms exceeds the largest int");
    if (degree != degree_ || dimension != dimension_) {
        // The new shape is stored after destroy, which zeroes both fields, and before create,
        // which reads them. Either way the coefficients end up zero.
        destroy();
        degree_ = degree;
        dimension_ = dimension;
        create();
    } else {
        coeffs_.setZeros();
    }
}

template <class T>
void Polynomial<T>::setDegree(int degree)
{
    reset(degree, dimension_);
}

template <class T>
void Polynomial<T>::setDimension(int dimension)
{
    reset(degree_, dimension);
}

template <class T>
void Polynomial<T>::destroy()
{
    coeffs_.setSize(0);
    work_.setSize(0);
    levelSizes_.clear();
    levelExponents_.clear();
    firstChild_.clear();
    degree_ = 0;
    dimension_ = 0;
}

template <class T>
void Polynomial<T>::create()
{
    levelSizes_.clear();
    levelExponents_.clear();
    firstChild_.clear();
    coeffs_.setZeros(numTerms());
    // A negative shape is treated as having no terms.
    if (dimension_ <= 0 || degree_ < 0) return;

    const int n = dimension_;
    // Level i has C(i + degree, i) nodes, each from the one before: degree 2 in dimension 2 gives
    // 1, 3, 6. The product is taken in long long because it can exceed an int before the division.
    levelSizes_.assign(n + 1, 1);
    for (int i = 1; i <= n; ++i)
        levelSizes_[i] = static_cast<int>(static_cast<long long>(i + degree_) * levelSizes_[i - 1] / i);

    levelExponents_.resize(n + 1);
    firstChild_.resize(n + 1);
    for (int i = 0; i <= n; ++i) {
        levelExponents_[i].assign(levelSizes_[i], 0);
        firstChild_[i].assign(levelSizes_[i], 0);
    }

    // Partial degrees of the nodes of the current level, updated in place: the
    // children of parent t lie at or after position t, and the parents are taken
    // from the last, so no parent is overwritten before it is read.
    std::vector<int> partial(levelSizes_[n], 0);
    // Filling backwards with rising e leaves the children of a node in falling exponent order,
    // ending with 0. For degree 2 in dimension 2, level 1 holds 2, 1, 0 and level 2 holds 0 | 1, 0
    // | 2, 1, 0, so the leaves are x^2, xy, x, y^2, y, 1 and the first children are 0, 1, 3.
    // locate and eval depend on the closing 0.
    for (int i = 0; i < n; ++i) {
        int pos = levelSizes_[i + 1];
        for (int t = levelSizes_[i] - 1; t >= 0; --t) {
            const int used = partial[t];
            for (int e = 0; e <= degree_ - used; ++e) {
                --pos;
                levelExponents_[i + 1][pos] = e;
                partial[pos] = used + e;
            }
            firstChild_[i][t] = pos;
        }
    }
    for (int t = 0; t < levelSizes_[n]; ++t) firstChild_[n][t] = t;
}

template <class T>
int Polynomial<T>::termCount(int degree, int dimension)
{
    if (dimension <= 0 || degree < 0) return 0;
    const int m = dimension < degree ? dimension : degree;
    const int M = dimension < degree ? degree : dimension;
    double s = 0.0;
    for (int e = 1; e <= m; ++e)
        s += std::log(static_cast<double>(M) + static_cast<double>(e)) - std::log(static_cast<double>(e));
    // The sum of logarithms is that of the binomial coefficient; adding 0.5 before truncation
    // rounds to the nearest integer, so 9.9999 still becomes 10.
    const double count = std::exp(s) + 0.5;
    // Written as a negation so that infinity and NaN are refused too, before the conversion to
    // int.
    if (!(count < 2147483648.0))
        raise<SizeError>("int Polynomial<T>::termCount(int,int)", "Number of terms exceeds the largest int");
    return static_cast<int>(count);
}

template <class T>
int Polynomial<T>::numTerms() const
{
    return termCount(degree_, dimension_);
}

// ---------------------------------------------------------------------------
// Coefficient lookup

template <class T>
int Polynomial<T>::locate(const int* exponents) const
{
    // Without terms there is no tree to walk and the exponents are not read.
    if (dimension_ <= 0 || levelSizes_.empty()) return 0;
    int node = 0;
    for (int j = 0; j < dimension_; ++j) {
        const std::vector<int>& level = levelExponents_[j + 1];
        // Exponents 1, 1 in degree 2 and dimension 2 lead to node 1, whose children start at 1,
        // and there to leaf 1, the xy term. An exponent that no child has, such as one above the
        // degree still free, ends at the child with exponent 0.
        int pos = firstChild_[j][node];
        // A parent's children end with exponent 0, which bounds the search.
        while (level[pos] != exponents[j] && level[pos] != 0) ++pos;
        node = pos;
    }
    return node;
}

template <class T>
int Polynomial<T>::locate(const std::string& exponents) const
{
    const std::vector<std::string> tokens = StringTools::tokenize(exponents, ",");
    // Missing exponents read as 0.
    const std::size_t needed = dimension_ > 0 ? static_cast<std::size_t>(dimension_) : 0;
    // Surplus tokens get room here but are not looked at by the walk, which reads one exponent per
    // dimension. A token that is not a number reads as 0.
    std::vector<int> e(tokens.size() > needed ? tokens.size() : needed, 0);
    for (std::size_t i = 0; i < tokens.size(); ++i)
        e[i] = static_cast<int>(std::strtol(tokens[i].c_str(), nullptr, 10));
    return locate(e.data());
}

// ---------------------------------------------------------------------------
// Evaluation and derivation

template <class T>
T Polynomial<T>::eval(const Vector<T>& x) const
{
    if (levelSizes_.empty()) return T(0);
    // The scratch vector is written even though the method is const, so one object must not be
    // evaluated by two threads at once.
    if (work_.getSize() != coeffs_.getSize()) work_.setSize(coeffs_.getSize());
    // The first level reads the coefficients, the others the previous level's
    // results, which each level overwrites from the front.
    const T* in = coeffs_.data();
    T* w = work_.data();
    for (int i = dimension_; i >= 1; --i) {
        // Coordinates the point lacks read as 0.
        const T a = i - 1 < x.getSize() ? x[i - 1] : T(0);
        const int* level = levelExponents_[i].data();
        int pos = 0;
        // Horner's rule over the children of each parent: exponents 2, 1, 0 with coefficients 3,
        // 4, 5 at a = 2 give 3, then 3 * 2 + 4 = 10, then 10 * 2 + 5 = 25. Every parent has at
        // least one child, so t never passes pos and reading and writing the same array is
        // harmless.
        for (int t = 0; t < levelSizes_[i - 1]; ++t) {
            T b = in[pos];
            while (level[pos] != 0) {
                ++pos;
                b = b * a + in[pos];
            }
            ++pos;
            w[t] = b;
        }
        in = w;
    }
    return in[0];
}

template <class T>
Polynomial<T> Polynomial<T>::derivative(const int k) const
{
    if (k < 0 || k >= dimension_)
        raise<RangeError>("Polynomial<T> Polynomial<T>::derivative(const int) const", "Index of derivation out of range");
    // A constant has no lower degree to go to; its derivative is the zero polynomial of the same
    // shape.
    if (degree_ == 0) return Polynomial<T>(0, dimension_);

    Polynomial<T> d(degree_ - 1, dimension_);
    if (levelSizes_.empty()) return d;
    // First leaf below a node of level k + 1.
    auto firstLeaf = [this, k](int node) {
        for (int level = k + 1; level < dimension_; ++level) node = firstChild_[level][node];
        return node;
    };
    const int nodes = levelSizes_[k + 1];
    const int leaves = levelSizes_[dimension_];
    int out = 0;
    // Lowering the exponent of coordinate k by one keeps the surviving leaves in their order, so
    // they fill d from the front without a lookup. With degree 2, dimension 2 and k = 0, leaf 0
    // (x^2) goes doubled to x, and leaves 1 and 2 (xy, x) go to y and 1.
    for (int node = 0; node < nodes; ++node) {
        const int c = levelExponents_[k + 1][node];
        if (c <= 0) continue;
        const int begin = firstLeaf(node);
        const int end = node + 1 < nodes ? firstLeaf(node + 1) : leaves;
        const T factor = static_cast<T>(c);
        for (int t = begin; t < end; ++t) d.coeffs_[out++] = coeffs_[t] * factor;
    }
    return d;
}

// ---------------------------------------------------------------------------
// Arithmetic

template <class T>
void Polynomial<T>::checkShape(const Polynomial<T>& p, const char* where) const
{
    // Equal degree and dimension imply the same order of monomials, which lets the callers combine
    // coefficients index by index.
    if (p.degree_ != degree_) raise<SizeError>(where, "Degree mismatch");
    if (p.dimension_ != dimension_) raise<SizeError>(where, "Dimension mismatch");
}

template <class T>
void Polynomial<T>::operator+=(const Polynomial<T>& p)
{
    checkShape(p, "void Polynomial<T>::operator+=(const Polynomial&)");
    for (int i = 0; i < coeffs_.getSize(); ++i) coeffs_[i] = coeffs_[i] + p.coeffs_[i];
}

template <class T>
void Polynomial<T>::operator-=(const Polynomial<T>& p)
{
    checkShape(p, "void Polynomial<T>::operator-=(const Polynomial&)");
    for (int i = 0; i < coeffs_.getSize(); ++i) coeffs_[i] = coeffs_[i] - p.coeffs_[i];
}

template <class T>
Polynomial<T> Polynomial<T>::operator+(const Polynomial<T>& p) const
{
    // Checked here as well as in the compound operator, so that the error names the operator the
    // caller used.
    checkShape(p, "Polynomial<T> Polynomial<T>::operator+(const Polynomial&) const");
    Polynomial<T> r(*this);
    r += p;
    return r;
}

template <class T>
Polynomial<T> Polynomial<T>::operator-(const Polynomial<T>& p) const
{
    checkShape(p, "Polynomial<T> Polynomial<T>::operator-(const Polynomial&) const");
    Polynomial<T> r(*this);
    r -= p;
    return r;
}

template <class T>
void Polynomial<T>::operator*=(T x)
{
    for (int i = 0; i < coeffs_.getSize(); ++i) coeffs_[i] = coeffs_[i] * x;
}

template <class T>
void Polynomial<T>::operator/=(T x)
{
    for (int i = 0; i < coeffs_.getSize(); ++i) coeffs_[i] = coeffs_[i] / x;
}

template <class T>
Polynomial<T> Polynomial<T>::operator*(T x) const
{
    Polynomial<T> r(*this);
    r *= x;
    return r;
}

template <class T>
Polynomial<T> Polynomial<T>::operator/(T x) const
{
    Polynomial<T> r(*this);
    r /= x;
    return r;
}

// ---------------------------------------------------------------------------
// Report

template <class T>
void Polynomial<T>::print(const std::string& title, std::ostream& out) const
{
    ClassicLocale classic(out);
    out << (title.empty() ? std::string("Polynomial ") : title) << std::endl;
    out << "  Dimension " << dimension_ << std::endl;
    out << "  Degree    " << degree_ << std::endl;
    out << "  Terms     " << numTerms() << std::endl;
    out << "  Coeffs    ";
    for (int i = 0; i < coeffs_.getSize(); ++i) {
        writeNumber(out, coeffs_[i]);
        out << ' ';
    }
    out << std::endl;
}

// ---------------------------------------------------------------------------
// Bases and least squares

template <class T>
T Polynomial<T>::innerProduct(const Polynomial<T>& q, const std::vector<Vector<T> >& points) const
{
    T s = T(0);
    for (const Vector<T>& x : points) {
        // A polynomial paired with itself is evaluated once per point instead of twice.
        if (&q == this) {
            const T v = eval(x);
            s = s + v * v;
        } else {
            s = s + eval(x) * q.eval(x);
        }
    }
    return s;
}

template <class T>
void Polynomial<T>::buildBasis(int degree, int dimension, std::vector<Polynomial<T> >& basis)
{
    const int n = termCount(degree, dimension);
    basis.resize(n, Polynomial<T>(0, 0));
    for (int i = 0; i < n; ++i) {
        // Elements already in the vector keep old coefficients through resize; reset clears them.
        // Counting from the last leaf puts the constant first: 1, y, y^2, x, xy, x^2 for degree 2
        // in dimension 2.
        basis[i].reset(degree, dimension);
        basis[i].coeffs_[n - 1 - i] = T(1);
    }
}

template <class T>
void Polynomial<T>::gramSchmidt(const std::vector<Polynomial<T> >& basis, const std::vector<Vector<T> >& points,
                                std::vector<Polynomial<T> >& result)
{
    if (basis.empty()) {
        result.clear();
        return;
    }
    for (std::size_t i = 1; i < basis.size(); ++i) {
        if (basis[i].degree_ != basis[0].degree_) raise<SizeError>(gramSchmidtWhere, "Degree mismatch");
        if (basis[i].dimension_ != basis[0].dimension_) raise<SizeError>(gramSchmidtWhere, "Dimension mismatch");
    }
    // eval accepts points of any length by reading missing coordinates as 0, so unequal sizes have
    // to be caught here.
    for (std::size_t k = 1; k < points.size(); ++k)
        if (points[k].getSize() != points[0].getSize()) raise<SizeError>(gramSchmidtWhere, "Size mismatch");
    if (!points.empty() && points[0].getSize() != basis[0].dimension_)
        raise<SizeError>(gramSchmidtWhere, "Dimension mismatch");

    const int m = static_cast<int>(basis.size());
    const int N = static_cast<int>(points.size());
    Vector<T> norms(static_cast<unsigned int>(m));
    norms.setZeros();
    Matrix<T> rows(static_cast<unsigned int>(m), static_cast<unsigned int>(N));
    // Bound on the squared norm over the points; it is absolute, not relative to the size of the
    // values.
    const T tau = Vector<T>::epsilon() * static_cast<T>(m);

    result.resize(m, Polynomial<T>(0, 0));
    int discarded = 0;
    for (int i = 0; i < m; ++i) {
        Vector<T>& row = rows[i];
        try {
            result[i] = basis[i];
            for (int k = 0; k < N; ++k) row[k] = result[i].eval(points[k]);
        } catch (Exception& e) {
            e.addCall(gramSchmidtWhere);
            throw;
        }
        for (int j = 0; j < i; ++j) {
            // A polynomial that vanishes on the points, up to tau, has no direction to project on,
            // and dividing by its norm would blow up. The negated test skips NaN as well.
            if (!(norms[j] > tau)) continue;
            const Vector<T>& other = rows[j];
            T s = T(0);
            for (int k = 0; k < N; ++k) s = s + row[k] * other[k];
            // The same multiple is subtracted from the coefficients and from the sampled values,
            // so row keeps matching result[i] without another evaluation. Each s uses the already
            // reduced row (modified Gram-Schmidt), which loses less orthogonality to rounding.
            // Points 0 and 2 turn 1, x into 1, x - 1.
            const T r = s / norms[j];
            Vector<T>& c = result[i].coeffs_;
            const Vector<T>& cj = result[j].coeffs_;
            for (int t = 0; t < c.getSize(); ++t) c[t] = c[t] - r * cj[t];
            for (int k = 0; k < N; ++k) row[k] = row[k] - r * other[k];
        }
        T norm = T(0);
        for (int k = 0; k < N; ++k) norm = norm + row[k] * row[k];
        norms[i] = norm;
        // Discarded polynomials are counted but stay in result, so its size and indexes still
        // match the basis.
        if (norm <= tau) ++discarded;
    }

    if (discarded > 0) {
        std::ostringstream text;
        text.imbue(std::locale::classic());
        text << "Polynomial<T>::gramSchmidt(...): warning: " << discarded << " polynomial(s) discarded.\n"
             << "epsilon = ";
        writeNumber(text, tau);
        text << '\n';
        std::cerr << text.str() << std::flush;
    }
}

template <class T>
void Polynomial<T>::approximate(const std::vector<Polynomial<T> >& basis, const std::vector<Vector<T> >& points,
                                const Vector<T>& values)
{
    if (static_cast<std::size_t>(values.getSize()) != points.size())
        raise<SizeError>(approximateWhere, "Sizes of input vectors x and y differ.");
    if (basis.empty()) {
        reset(0, 0);
        return;
    }
    // Clears this polynomial before the basis is evaluated, so it must not itself be an element of
    // basis.
    reset(basis[0].degree_, basis[0].dimension_);
    const T tau = Vector<T>::epsilon() * static_cast<T>(numTerms());
    const int N = static_cast<int>(points.size());
    // Each coefficient a / b is taken from the values alone, not from a remainder, which is right
    // only if the basis is orthogonal over the points. With values 1 and 5 at 0 and 2, x - 1 gets
    // 4 / 2 and 1 gets 6 / 2, together 2x + 1. Polynomials with a squared norm up to tau add
    // nothing.
    for (std::size_t i = basis.size(); i-- > 0;) {
        const Polynomial<T>& q = basis[i];
        T a = T(0);
        T b = T(0);
        for (int k = 0; k < N; ++k) {
            const T v = q.eval(points[k]);
            a = a + values[k] * v;
            b = b + v * v;
        }
        if (std::abs(b) > tau) *this += q * (a / b);
    }
}

template <class T>
void Polynomial<T>::approximate(const std::vector<Vector<T> >& points, const Vector<T>& values, int degree)
{
    if (points.empty()) {
        if (values.getSize() != 0) raise<SizeError>(approximateWhere, "Sizes of input vectors x and y differ.");
        // No point tells the dimension, so the result has dimension 0 and no terms.
        reset(degree, 0);
        return;
    }
    std::vector<Polynomial<T> > monomials;
    // The first point sets the dimension; gramSchmidt raises SizeError if another point differs,
    // and the last call compares the number of values with the number of points.
    buildBasis(degree, points[0].getSize(), monomials);
    std::vector<Polynomial<T> > orthogonal;
    gramSchmidt(monomials, points, orthogonal);
    approximate(orthogonal, points, values);
}

template class Polynomial<float>;
template class Polynomial<double>;
template class Polynomial<long double>;
