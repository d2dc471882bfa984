#include "geometry/trimeshtriangles.h"

#include <algorithm>
#include <mutex>
#include <new>
#include <utility>

namespace {

// Guards the first making of the views of any list.
std::mutex viewMaking;

}  // namespace

TriMeshTriangles::TriMeshTriangles(const TriMeshTriangles& other)
{
    corners_ = other.corners_;
}

TriMeshTriangles& TriMeshTriangles::operator=(const TriMeshTriangles& other)
{
    if (&other != this) assign(other.data(), other.size());
    return *this;
}

TriMeshTriangles::~TriMeshTriangles()
{
    dropViews();
}

void TriMeshTriangles::dropViews()
{
    resizeViews(0);
    ::operator delete(views_);
    views_ = nullptr;
    viewCapacity_ = 0;
    live_.store(false, std::memory_order_relaxed);
}

void TriMeshTriangles::makeViews() const
{
    const std::lock_guard<std::mutex> lock(viewMaking);
    if (live()) return;
    grow(std::max<std::size_t>(size(), 16));
    resizeViews(size());
    live_.store(true, std::memory_order_release);
}

void TriMeshTriangles::resizeViews(std::size_t n) const
{
    for (; numViews_ > n; --numViews_) views_[numViews_ - 1].~Vector();
    // Built in place from the returned view: a copy would own its elements.
    for (; numViews_ < n; ++numViews_)
        ::new (views_ + numViews_) Vector<unsigned int>(Vector<unsigned int>::view(corners_.data() + 3 * numViews_, 3));
}

void TriMeshTriangles::grow(std::size_t capacity) const
{
    if (capacity <= viewCapacity_) return;
    // Both allocations come first, so that a failure changes nothing.
    auto* fresh = static_cast<Vector<unsigned int>*>(::operator new(capacity * sizeof(Vector<unsigned int>)));
    try {
        corners_.reserve(3 * capacity);
    } catch (...) {
        ::operator delete(fresh);
        throw;
    }
    const std::size_t n = numViews_;
    resizeViews(0);
    ::operator delete(views_);
    views_ = fresh;
    viewCapacity_ = capacity;
    resizeViews(n);
}

void TriMeshTriangles::add(unsigned int a, unsigned int b, unsigned int c)
{
    if (!live()) {
        corners_.push_back(a);
        corners_.push_back(b);
        corners_.push_back(c);
        return;
    }
    const std::size_t n = size();
    if (n == viewCapacity_) grow(std::max<std::size_t>(2 * viewCapacity_, 16));
    corners_.push_back(a);
    corners_.push_back(b);
    corners_.push_back(c);
    resizeViews(n + 1);
}

void TriMeshTriangles::assign(const unsigned int* corners, std::size_t count)
{
    if (!live()) {
        corners_.assign(corners, corners + 3 * count);
        return;
    }
    grow(count);
    resizeViews(std::min(numViews_, count));
    corners_.assign(corners, corners + 3 * count);
    resizeViews(count);
}

void TriMeshTriangles::assign(Corners&& corners)
{
    dropViews();
    corners_ = std::move(corners);
    corners_.resize(corners_.size() / 3 * 3);
}

void TriMeshTriangles::erase(std::size_t i)
{
    // The array keeps its place, so the views stay: the last one goes.
    corners_.erase(corners_.begin() + static_cast<std::ptrdiff_t>(3 * i),
                   corners_.begin() + static_cast<std::ptrdiff_t>(3 * i + 3));
    if (live()) resizeViews(size());
}

void TriMeshTriangles::clear()
{
    corners_.clear();
    resizeViews(0);
}

void TriMeshTriangles::reserve(std::size_t count)
{
    if (live())
        grow(count);
    else
        corners_.reserve(3 * count);
}

void TriMeshTriangles::swap(TriMeshTriangles& other)
{
    corners_.swap(other.corners_);
    std::swap(views_, other.views_);
    std::swap(numViews_, other.numViews_);
    std::swap(viewCapacity_, other.viewCapacity_);
    const bool mine = live();
    live_.store(other.live(), std::memory_order_relaxed);
    other.live_.store(mine, std::memory_order_relaxed);
}
