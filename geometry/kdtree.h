#ifndef GEOMETRY_KDTREE_H
#define GEOMETRY_KDTREE_H

#include <cstddef>
#include <memory>
#include <vector>

#include "geometry/geometryinstantiate.h"
#include "geometry/vertices.h"
#include "linalg/vorlavector.h"

template <class T>
class Shape;

// Nearest-vertex search over one shape. The tree keeps the server indexes of the
// shape's vertices in a heap-ordered array (the children of position p are 2p+1, the
// lower side, and 2p+2, the upper side; -1 marks an empty position) and reads the
// coordinates from the shape's vertex server. It is not told of changes: after the
// shape's vertices moved, call setShape and build again.
template <class T>
class KDTree
{
public:
    KDTree();
    ~KDTree();

    Shape<T>* getShape() const { return shape_; }
    // Records the shape without building; a shape without vertices, or a stack whose
    // levels use several vertex servers, is refused and the tree left as it was.
    void setShape(Shape<T>& s);
    void build();

    // The server's coordinate vector of the vertex nearest to p.
    const Vector<T>& nearestVertex(const Vector<T>& p) const;
    // The k vertices nearest to p, nearest first, as a point list on the shape's
    // server; equal distances keep the order in which the search found them.
    void nearestVertices(Vertices<T>& out, const Vector<T>& p, int k) const;

    // One step of each search on the subtree at position node (nothing for a position
    // that holds no vertex): best is a position, bestDist and dist squared distances;
    // idx holds server indexes, -1 when empty, in k slots at least.
    void nearestNeighbour(int& best, T& bestDist, int node, const Vector<T>& p) const;
    void kNearestNeighbours(Vector<int>& idx, Vector<T>& dist, int node, const Vector<T>& p, int k) const;

private:
    // The vertex server shared by every vertex of the shape.
    static VertexServer<T>* serverOf(Shape<T>& s, const char* where);
    T squaredDistance(int node, const Vector<T>& p) const;
    const T* point(int node) const { return coords_.get() + static_cast<std::ptrdiff_t>(node) * space_; }
    void checkQuery(const Vector<T>& p, const char* where) const;
    // Whether the position holds a vertex; a point of another dimension is refused.
    bool holds(int node, const Vector<T>& p) const;
    // The descents of the two searches. off holds, per axis, the squared distance from p
    // to the cell of the subtree (0 inside), and bound its sum: a lower bound of the
    // distance of every vertex of the subtree, so that a subtree whose bound is not
    // below the current best is skipped without changing any result.
    // D is the dimension when it is known at compile time, 0 otherwise.
    template <int D>
    void descendNearest(int& best, T& bestDist, int node, const T* p, T* off, T bound) const;
    template <int D>
    void descendKNearest(int* idx, T* dist, int node, const T* p, int k, T* off, T bound) const;

    Shape<T>* shape_;
    Vertices<T> vertices_;
    Vector<int> nodes_;
    Vector<int> axes_;
    int space_;
    // Per position, a copy of its vertex's coordinates made by build, so that a search
    // reads the positions it visits from one array (unset when empty).
    std::unique_ptr<T[]> coords_;
    std::size_t coordsSize_;
};

GEOMETRY_EXTERN_TEMPLATE(KDTree)

#endif
