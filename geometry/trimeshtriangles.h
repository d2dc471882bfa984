#ifndef GEOMETRY_TRIMESHTRIANGLES_H
#define GEOMETRY_TRIMESHTRIANGLES_H

#include <atomic>
#include <cstddef>
#include <vector>

#include "geometry/blockcache.h"
#include "linalg/vorlavector.h"

// The triangle list of a mesh: one flat array of three vertex numbers per triangle,
// and a three-element view of each triangle into it. The views are made when one is
// first asked for, and from then on kept in step with the array.
class TriMeshTriangles
{
public:
    // A flat array of three numbers per triangle.
    using Corners = std::vector<unsigned int, BlockCacheAllocator<unsigned int>>;

    TriMeshTriangles() = default;
    TriMeshTriangles(const TriMeshTriangles& other);
    TriMeshTriangles& operator=(const TriMeshTriangles& other);
    ~TriMeshTriangles();

    std::size_t size() const { return corners_.size() / 3; }
    bool empty() const { return corners_.empty(); }
    // Triangle i as a view of its three numbers; valid until the list changes.
    const Vector<unsigned int>& operator[](std::size_t i) const
    {
        if (!live_.load(std::memory_order_acquire)) makeViews();
        return views_[i];
    }
    // The numbers of all triangles, three per triangle.
    const unsigned int* data() const { return corners_.data(); }

    void add(unsigned int a, unsigned int b, unsigned int c);
    // Replaces the list by count triangles of three numbers each.
    void assign(const unsigned int* corners, std::size_t count);
    // Takes the array of three numbers per triangle over.
    void assign(Corners&& corners);
    void erase(std::size_t i);
    void clear();
    void reserve(std::size_t count);
    // Exchanges the lists; the views stay on their arrays.
    void swap(TriMeshTriangles& other);

private:
    // Builds the views of the triangles there are, once, also when several readers
    // ask at the same time.
    void makeViews() const;
    // With views, the array and the views never move except here: both take room for
    // at least capacity triangles, or nothing changes when an allocation fails.
    void grow(std::size_t capacity) const;
    // Destroys or builds views at the end until there are n.
    void resizeViews(std::size_t n) const;
    bool live() const { return live_.load(std::memory_order_relaxed); }
    // Drops the views: the array may move again.
    void dropViews();

    // The views point into the array, so it is changed only by the members that keep
    // them in step.
    mutable Corners corners_;
    mutable Vector<unsigned int>* views_ = nullptr;
    mutable std::size_t numViews_ = 0;
    mutable std::size_t viewCapacity_ = 0;
    mutable std::atomic<bool> live_{false};
};

#endif
