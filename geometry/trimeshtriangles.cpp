/*
 * Stores triangles as one flat corner array, three indices each, and lazily builds a parallel
 * array of non-owning vector views into it. Edits go through changed, which drops views that no
 * longer fit and updates ready_; makeViews later builds the missing ones under a lock. The views
 * hold addresses inside corners_, so viewBase_ records which storage they were built on.
 */
#include "geometry/trimeshtriangles.h"

#include <algorithm>
#include <new>
#include <utility>

TriMeshTriangles::TriMeshTriangles(const TriMeshTriangles& other) : corners_(other.corners_)
{
    // The copy starts without views, so it is ready just when it has no triangles.
    ready_.store(corners_.empty(), std::memory_order_relaxed);
}

TriMeshTriangles& TriMeshTriangles::operator=(const TriMeshTriangles& other)
{
    if (&other != this) assign(other.data(), other.size());
    return *this;
}

TriMeshTriangles::~TriMeshTriangles()
{
    // Views sit in raw storage, so they are destroyed by hand before it is released.
    dropViews(0);
    ::operator delete(views_);
}

void TriMeshTriangles::dropViews(std::size_t n) const
{
    for (; numViews_ > n; --numViews_) views_[numViews_ - 1].~Vector();
}

void TriMeshTriangles::changed(std::size_t keep)
{
    // Reallocated corners leave every view dangling, whatever keep says.
    if (corners_.data() != viewBase_) keep = 0;
    dropViews(std::min(keep, numViews_));
    ready_.store(numViews_ == size(), std::memory_order_release);
}

void TriMeshTriangles::makeViews() const
{
    std::lock_guard<std::mutex> hold(lock_);
    // Another thread may have finished the build while this one waited for the lock.
    if (ready_.load(std::memory_order_relaxed)) return;
    const std::size_t n = size();
    if (corners_.data() != viewBase_) dropViews(0);
    if (n > viewCapacity_) {
        // Allocated before the old views go, so a failed allocation leaves them intact.
        const std::size_t capacity = std::max(n, 2 * viewCapacity_);
        auto* fresh = static_cast<Vector<unsigned int>*>(::operator new(capacity * sizeof(Vector<unsigned int>)));
        dropViews(0);
        ::operator delete(views_);
        views_ = fresh;
        viewCapacity_ = capacity;
    }
    // Built in place from the returned view: a copy would own its elements.
    unsigned int* base = const_cast<unsigned int*>(corners_.data());
    for (; numViews_ < n; ++numViews_)
        ::new (views_ + numViews_) Vector<unsigned int>(Vector<unsigned int>::view(base + 3 * numViews_, 3));
    viewBase_ = corners_.data();
    ready_.store(true, std::memory_order_release);
}

void TriMeshTriangles::add(unsigned int a, unsigned int b, unsigned int c)
{
    // The old count: without reallocation, existing views survive and just the new one is missing.
    const std::size_t n = size();
    // Room first, so that a failure adds nothing.
    if (corners_.size() + 3 > corners_.capacity()) corners_.reserve(std::max<std::size_t>(2 * corners_.capacity(), 48));
    corners_.push_back(a);
    corners_.push_back(b);
    corners_.push_back(c);
    changed(n);
}

void TriMeshTriangles::assign(const unsigned int* corners, std::size_t count)
{
    corners_.assign(corners, corners + 3 * count);
    changed(0);
}

void TriMeshTriangles::take(std::vector<unsigned int>& corners)
{
    // Drops an incomplete last triangle: 8 indices become 6.
    corners.resize(corners.size() / 3 * 3);
    corners_.swap(corners);
    std::vector<unsigned int>().swap(corners);
    changed(0);
}

void TriMeshTriangles::erase(std::size_t i)
{
    corners_.erase(corners_.begin() + static_cast<std::ptrdiff_t>(3 * i),
                   corners_.begin() + static_cast<std::ptrdiff_t>(3 * i + 3));
    // The array keeps its place: the views before i still name their triangles.
    changed(i);
}

void TriMeshTriangles::clear()
{
    corners_.clear();
    changed(0);
}

void TriMeshTriangles::reserve(std::size_t count)
{
    corners_.reserve(3 * count);
    // Keeps all views unless reserving moved the array.
    changed(numViews_);
}

void TriMeshTriangles::swap(TriMeshTriangles& other)
{
    if (&other == this) return;
    corners_.swap(other.corners_);
    // The views follow their arrays.
    std::swap(views_, other.views_);
    std::swap(numViews_, other.numViews_);
    std::swap(viewCapacity_, other.viewCapacity_);
    std::swap(viewBase_, other.viewBase_);
    // Recomputes ready_, which was not swapped.
    changed(numViews_);
    other.changed(other.numViews_);
}
