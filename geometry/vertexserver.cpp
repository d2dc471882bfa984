#include "geometry/vertexserver.h"

#include <new>
#include <ostream>

#include "foundation/exception.h"

template <class T>
VertexServer<T>::VertexServer(int space, int size, int capacity, int growth)
    : space_(space), size_(size), growth_(growth > 0 ? growth : size), refs_(0)
{
    // A positive capacity below the size is raised to the size: every position in use
    // has its vector.
    int c = capacity > 0 ? capacity : size;
    if (c < size) c = size;
    setCapacity(c);
}

template <class T>
VertexServer<T>::VertexServer(const VertexServer<T>& other) : space_(0), size_(0), growth_(0), refs_(0)
{
    *this = other;
}

template <class T>
VertexServer<T>& VertexServer<T>::operator=(const VertexServer<T>& other)
{
    if (this == &other) return *this;
    clear();
    refs_ = 0;
    space_ = other.space_;
    size_ = other.size_;
    growth_ = other.growth_;
    vectors_.reserve(other.vectors_.size());
    try {
        for (const Vector<T>* v : other.vectors_) vectors_.push_back(new Vector<T>(*v));
    } catch (...) {
        clear();
        throw;
    }
    return *this;
}

template <class T>
VertexServer<T>::~VertexServer()
{
    clear();
}

template <class T>
void VertexServer<T>::clear()
{
    for (Vector<T>* v : vectors_) delete v;
    vectors_.clear();
    vectors_.shrink_to_fit();
    size_ = 0;
}

template <class T>
void VertexServer<T>::setSize(int n)
{
    const int capacity = getCapacity();
    if (n > capacity) {
        const long long step = growth_ > 0 ? growth_ : 1;
        long long c = static_cast<long long>(capacity) + step;
        if (c < n) c += ((n - c + step - 1) / step) * step;
        if (c > 0x7fffffffLL) throw std::bad_alloc();
        setCapacity(static_cast<int>(c));
    }
    size_ = n;
}

template <class T>
void VertexServer<T>::setCapacity(int c)
{
    const int capacity = getCapacity();
    if (c == capacity) return;
    if (c < 0) throw std::bad_alloc();
    if (c < capacity) {
        for (int i = c; i < capacity; ++i) delete vectors_[static_cast<std::size_t>(i)];
        vectors_.resize(static_cast<std::size_t>(c));
        if (size_ > c) size_ = c;
        return;
    }
    // Reserve first, then allocate: a failure leaves the previous list as it was.
    if (static_cast<std::size_t>(c) > vectors_.capacity()) {
        std::size_t reserve = vectors_.capacity() * 2;
        if (reserve < static_cast<std::size_t>(c)) reserve = static_cast<std::size_t>(c);
        vectors_.reserve(reserve);
    }
    const unsigned int dimension = space_ > 0 ? static_cast<unsigned int>(space_) : 0u;
    try {
        for (int i = capacity; i < c; ++i) vectors_.push_back(new Vector<T>(dimension));
    } catch (...) {
        for (std::size_t i = static_cast<std::size_t>(capacity); i < vectors_.size(); ++i) delete vectors_[i];
        vectors_.resize(static_cast<std::size_t>(capacity));
        throw;
    }
}

template <class T>
void VertexServer<T>::deref()
{
    if (refs_ <= 0) return;
    if (--refs_ == 0) delete this;
}

template <class T>
void VertexServer<T>::append(const VertexServer<T>& other)
{
    const std::string where = "void VertexServer<T>::append(const VertexServer&)";
    if (&other == this) raise<ValueError>(where, "Cannot append server to itself");
    if (other.space_ != space_) raise<ValueError>(where, "Incompatible server space dimension");
    const int m = size_;
    setSize(m + other.size_);
    for (int i = 0; i < other.size_; ++i) (*this)[m + i] = other[i];
}

template <class T>
void VertexServer<T>::print(const std::string& title, std::ostream& os) const
{
    if (!title.empty()) os << title << std::endl;
    os << "  address  = " << static_cast<const void*>(this) << std::endl;
    os << "  refs     = " << refs_ << std::endl;
    os << "  space    = " << space_ << std::endl;
    os << "  capacity = " << getCapacity() << std::endl;
    os << "  size     = " << size_ << std::endl;
    os << "  growth   = " << growth_ << std::endl;
    for (int i = 0; i < size_; ++i) {
        os << "    " << i << ": " << std::flush;
        (*this)[i].print("", os);
        os.flush();
    }
}

GEOMETRY_INSTANTIATE(VertexServer)
