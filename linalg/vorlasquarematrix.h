#ifndef LINALG_VORLASQUAREMATRIX_H
#define LINALG_VORLASQUAREMATRIX_H

#include "linalg/quaternion.h"
#include "linalg/vorlamatrix.h"

// A matrix whose row count always equals its column count. The full method set
// exists for int, float, double and long double; the other six element types have
// only the empty state, the destructor and the size rule.
template <class T>
class SquareMatrix : public Matrix<T>
{
public:
    // Construction, fills and diagonals.
    SquareMatrix();
    explicit SquareMatrix(unsigned int n);
    SquareMatrix(const SquareMatrix<T>& m) = default;
    SquareMatrix(const Matrix<T>& m);
    SquareMatrix(const Quaternion<T>& q, bool homogeneous);
    ~SquareMatrix() override;

    SquareMatrix<T>& operator=(const SquareMatrix<T>& m) = default;
    using Matrix<T>::operator=;

    using Matrix<T>::setSize;
    void setSize(int n, int p) override;
    void setSize(int n);
    using Matrix<T>::getSize;
    int getSize() const;

    using Matrix<T>::setZeros;
    using Matrix<T>::setOnes;
    void setZeros(int n);
    void setOnes(int n);
    void setIdentity();
    void setIdentity(int n);
    void setHilbert(int n);
    void setDiagonal(T x);
    void setDiagonal(const Vector<T>& d);
    void setUpperBidiagonal(const Vector<T>& d, const Vector<T>& e);
    void setLowerBidiagonal(const Vector<T>& d, const Vector<T>& e);
    void setTridiagonal(const Vector<T>& d, const Vector<T>& e, const Vector<T>& f);
    void pasteDiagonal(const Vector<T>& v);
    void pasteUpperDiagonal(const Vector<T>& v);
    void pasteUpperDiagonal2(const Vector<T>& v);
    void pasteLowerDiagonal(const Vector<T>& v);
    void pasteLowerDiagonal2(const Vector<T>& v);
    Vector<T> diagonal() const;
    Vector<T> upperDiagonal() const;
    Vector<T> lowerDiagonal() const;

    // Tests of symmetry, handedness and trace.
    bool isSymmetrical() const;
    bool isAntiSymmetrical() const;
    bool isRHSystem() const;
    T trace() const;

    // LU decomposition, inverse and determinant.
    int luDecomp(Vector<int>& permutation, T tolerance);
    void luSolve(Vector<T>& b, const Vector<int>& permutation) const;
    SquareMatrix<T> inverse() const;
    T det() const;

    // Jacobi eigen-decomposition: eigenvectors are the columns of the second output.
    void eigenJacobi(Vector<T>& eigenvalues, SquareMatrix<T>& eigenvectors, bool sort) const;
    Vector<T> eigenValues(bool sort) const;
    void jacobiRotate(int i, int j, int k, int l, T s, T tau);
    static void eigenSort(Vector<T>& eigenvalues, SquareMatrix<T>& eigenvectors);

    // Tridiagonal systems.
    static void tridiagSolve(Vector<T>& x, const Vector<T>& d, const Vector<T>& e, const Vector<T>& f);
    static void cyclicTridiagSolve(Vector<T>& x, const Vector<T>& d, const Vector<T>& e, const Vector<T>& f, T alpha,
                                   T beta);
    static void tridiagInverse(SquareMatrix<T>& result, const Vector<T>& d, const Vector<T>& e,
                               const Vector<T>& f);
};

extern template class SquareMatrix<int>;
extern template class SquareMatrix<float>;
extern template class SquareMatrix<double>;
extern template class SquareMatrix<long double>;

#endif
