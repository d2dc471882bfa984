#ifndef GEOMETRY_TRIMESHTRIANGLES_H
#define GEOMETRY_TRIMESHTRIANGLES_H

#include <atomic>
#include <cstddef>
#include <mutex>
#include <vector>

#include "linalg/vorlavector.h"

// The triangle list of a mesh: one flat array of three vertex numbers per triangle,
// and a three-element view of each triangle into it. The views are made when one is
// first asked for after the list changed (under a lock, so that readers may share a
// list), and stay in place until the list changes again.
class TriMeshTriangles
{
public:
    TriMeshTriangles() = default;
    TriMeshTriangles(const TriMeshTriangles& other);
    TriMeshTriangles& operator=(const TriMeshTriangles& other);
    ~TriMeshTriangles();

    std::size_t size() const { return corners_.size() / 3; }
    bool empty() const { return corners_.empty(); }
    // Triangle i as a view of its three numbers; valid until the list changes.
    const Vector<unsigned int>& operator[](std::size_t i) const
    {
        if (!ready_.load(std::memory_order_acquire)) makeViews();
        return views_[i];
    }
    // The numbers of all triangles, three per triangle.
    const unsigned int* data() const { return corners_.data(); }

    void add(unsigned int a, unsigned int b, unsigned int c);
    // Replaces the list by count triangles of three numbers each.
    void assign(const unsigned int* corners, std::size_t count);
    // Takes the numbers over (three per triangle; a partial triangle at the end is
    // dropped), leaving corners empty.
    void take(std::vector<unsigned int>& corners);
    void erase(std::size_t i);
    void clear();
    void reserve(std::size_t count);
    // Exchanges the lists.
    void swap(TriMeshTriangles& other);

private:
    // Views of every triangle on the current array; those already made on it stay.
    void makeViews() const;
    // Destroys views at the end until there are n.
    void dropViews(std::size_t n) const;
    // The list changed: views beyond keep (or all, when the array moved) are stale.
    void changed(std::size_t keep);

    std::vector<unsigned int> corners_;
    mutable std::mutex lock_;
    mutable std::atomic<bool> ready_{true};
    mutable Vector<unsigned int>* views_ = nullptr;
    mutable std::size_t numViews_ = 0;
    mutable std::size_t viewCapacity_ = 0;
    // The array the views refer to.
    mutable const unsigned int* viewBase_ = nullptr;
};

#endif
