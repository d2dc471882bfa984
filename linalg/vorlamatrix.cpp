#include "linalg/vorlamatrix.h"

#include <memory>
#include <utility>

// ---------------------------------------------------------------------------
// Storage and construction

template <class T>
Matrix<T>::Matrix() : n_(0), p_(0), rows_(nullptr)
{
}

template <class T>
Matrix<T>::Matrix(unsigned int n, unsigned int p) : n_(0), p_(0), rows_(nullptr)
{
    Matrix<T>::setSize(static_cast<int>(n), static_cast<int>(p));
}

template <class T>
Matrix<T>::Matrix(const Matrix<T>& m) : n_(0), p_(0), rows_(nullptr)
{
    Matrix<T>::setSize(m.n_, m.p_);
    try {
        for (int i = 0; i < n_; ++i) rows_[i] = m.rows_[i];
    } catch (...) {
        delete[] rows_;
        throw;
    }
}

template <class T>
Matrix<T>::Matrix(const Vector<T>& v, bool asRow) : n_(0), p_(0), rows_(nullptr)
{
    const int s = v.getSize();
    if (asRow) {
        Matrix<T>::setSize(1, s);
        rows_[0] = v;
    } else {
        Matrix<T>::setSize(s, 1);
        for (int i = 0; i < s; ++i) rows_[i][0] = v[i];
    }
}

template <class T>
Matrix<T>::~Matrix()
{
    delete[] rows_;
}

template <class T>
void Matrix<T>::setSize(int n, int p)
{
    if (n == n_ && p == p_) return;
    delete[] rows_;
    rows_ = nullptr;
    // A failed allocation leaves an empty 0 x 0 matrix.
    n_ = 0;
    p_ = 0;
    std::unique_ptr<Vector<T>[]> fresh;
    if (n >= 1) {
        fresh.reset(new Vector<T>[n]);
        for (int i = 0; i < n; ++i) fresh[i].setSize(p);
    }
    rows_ = fresh.release();
    n_ = n;
    p_ = p;
}

template <class T>
void Matrix<T>::setSize(const Vector<int>& size)
{
    setSize(size[0], size[1]);
}

template <class T>
Vector<int> Matrix<T>::getSize() const
{
    Vector<int> size(2);
    size[0] = n_;
    size[1] = p_;
    return size;
}

template <class T>
Matrix<T>& Matrix<T>::operator=(const Matrix<T>& m)
{
    if (&m == this) return *this;
    setSize(m.n_, m.p_);
    for (int i = 0; i < n_; ++i) rows_[i] = m.rows_[i];
    return *this;
}

template <class T>
void Matrix<T>::swap(Matrix<T>& m)
{
    std::swap(n_, m.n_);
    std::swap(p_, m.p_);
    std::swap(rows_, m.rows_);
}

// ---------------------------------------------------------------------------

template class Matrix<bool>;
template class Matrix<char>;
template class Matrix<unsigned char>;
template class Matrix<short>;
template class Matrix<unsigned short>;
template class Matrix<int>;
template class Matrix<unsigned int>;
template class Matrix<float>;
template class Matrix<double>;
template class Matrix<long double>;
