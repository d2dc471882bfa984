#include "linalg/vorlavector.h"

#include <string>

#include "foundation/exception.h"

// ---------------------------------------------------------------------------
// Storage, views and element access

template <class T>
Vector<T>::Vector() : size_(0), data_(nullptr), shallow_(false)
{
}

template <class T>
Vector<T>::Vector(unsigned int n) : size_(static_cast<int>(n)), data_(n ? new T[n] : nullptr), shallow_(false)
{
}

template <class T>
Vector<T>::Vector(const Vector<T>& v) : size_(v.size_), data_(nullptr), shallow_(false)
{
    if (size_ >= 1) {
        data_ = new T[size_];
        for (int i = 0; i < size_; ++i) data_[i] = v.data_[i];
    }
}

template <class T>
Vector<T>::Vector(T* elements, int n, ViewTag) : size_(n), data_(elements), shallow_(true)
{
}

template <class T>
Vector<T>::~Vector()
{
    if (!shallow_) delete[] data_;
}

template <class T>
Vector<T> Vector<T>::view(T* elements, int n)
{
    return Vector<T>(elements, n, ViewTag{});
}

template <class T>
void Vector<T>::setSize(int n)
{
    if (n == size_) return;
    if (shallow_) raise<UsageError>("void Vector<T>::setSize(const int)", "This is a shallow vector (cannot be resized)");
    T* fresh = n >= 1 ? new T[n] : nullptr;
    delete[] data_;
    data_ = fresh;
    size_ = n;
}

template <class T>
Vector<T>& Vector<T>::operator=(const Vector<T>& v)
{
    if (&v == this) return *this;
    setSize(v.size_);
    for (int i = 0; i < size_; ++i) data_[i] = v.data_[i];
    return *this;
}

template <class T>
void Vector<T>::swap(Vector<T>& v)
{
    if (&v == this) return;
    if (!shallow_ && !v.shallow_) {
        std::swap(size_, v.size_);
        std::swap(data_, v.data_);
        return;
    }
    if (size_ != v.size_)
        raise<UsageError>("void Vector<T>::swap(Vector&)", "Vector size differ and at least one of them is shallow");
    for (int i = 0; i < size_; ++i) std::swap(data_[i], v.data_[i]);
}

template <class T>
bool Vector<T>::operator==(const Vector<T>& v) const
{
    if (size_ != v.size_) return false;
    for (int i = 0; i < size_; ++i)
        if (!(data_[i] == v.data_[i])) return false;
    return true;
}

template <class T>
bool Vector<T>::operator!=(const Vector<T>& v) const
{
    return !(*this == v);
}

// ---------------------------------------------------------------------------
// Building, slicing and rearranging

template <class T>
void Vector<T>::paste(int p, const Vector<T>& v)
{
    const int m = v.size_ > 0 ? v.size_ : 0;
    if (static_cast<long long>(p) + m > size_)
        raise<SizeError>("Vector Vector<T>::paste(...)", "Vector to large to be pasted at specified position");
    for (int k = 0; k < m; ++k) data_[p + k] = v.data_[k];
}

// ---------------------------------------------------------------------------

template class Vector<bool>;
template class Vector<char>;
template class Vector<unsigned char>;
template class Vector<short>;
template class Vector<unsigned short>;
template class Vector<int>;
template class Vector<unsigned int>;
template class Vector<float>;
template class Vector<double>;
template class Vector<long double>;

// Column storage of data tables: only storage, access, swap and paste.
#define VORLA_STORAGE_ONLY(T)                                   \
    template Vector<T>::Vector();                               \
    template Vector<T>::Vector(unsigned int);                   \
    template Vector<T>::Vector(const Vector<T>&);               \
    template Vector<T>::~Vector();                              \
    template Vector<T> Vector<T>::view(T*, int);                \
    template void Vector<T>::setSize(int);                      \
    template Vector<T>& Vector<T>::operator=(const Vector<T>&); \
    template void Vector<T>::swap(Vector<T>&);                  \
    template void Vector<T>::paste(int, const Vector<T>&);

VORLA_STORAGE_ONLY(long)
VORLA_STORAGE_ONLY(std::string)
