#ifndef GEOMETRY_CURVESTACKTRIANGULATION_H
#define GEOMETRY_CURVESTACKTRIANGULATION_H

#include <cstddef>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "geometry/trimesh.h"
#include "linalg/vorlavector.h"

template <class T>
class Curve;
template <class T>
class CurveStack;

// Tiling of a contour stack into a triangle mesh: the band between every two
// successive levels (pair b: lower level b-1, upper level b) is covered by triangles
// whose corners are contour vertices, named by global index (the position of a vertex
// when all levels are laid end to end). The constructor does all the work.
//
// The walks store each triangle as (current upper, current lower, new vertex), which
// gives the normal t x u (t: contour direction, u: lower to upper); the least-area
// method (4) winds the other way. Contours are tiled in the directions they have.
//
// Open stacks are tiled by the shortest-diagonal walk, closed ones by the method:
// 1 closest start and shortest new edge, 2 normalised arc length, 3 sums of squared
// sides with an acute-triangle test, 4 least total area by dynamic programming.
// A stack of fewer than two levels, or with a level without vertices, gives an empty
// mesh. For float, double and long double.
template <class T>
class CurveStackTriangulation
{
public:
    CurveStackTriangulation(const CurveStack<T>& stack, int method);
    ~CurveStackTriangulation();
    CurveStackTriangulation(const CurveStackTriangulation<T>&) = delete;
    CurveStackTriangulation<T>& operator=(const CurveStackTriangulation<T>&) = delete;

    TriMesh<T>& getTriMesh() { return triMesh_; }
    const TriMesh<T>& getTriMesh() const { return triMesh_; }

    // Only later closed tilings see the new method; nothing is tiled again.
    void setMethod(int method) { method_ = method; }

    // Whether the stack has more than one level.
    static bool check(const CurveStack<T>& stack);
    static T absT(T x) { return x < 0 ? -x : x; }

    // Per vertex, whether the curve turns left or runs straight there (twice the signed
    // area of the vertex and its cyclic neighbours in coordinates 0 and 1 is at least 0).
    Vector<bool> convexityMap(const Curve<T>& curve) const;

    // Diagnostic dump: the title (standard error, when not empty), every pre-built
    // triangle, then "Normals:" and "NFacets:" (labels on standard error) with the
    // per-vertex sums and counts (standard output).
    void print(const std::string& title) const;

protected:
    // Fresh mesh of all stack vertices in global order, E pre-built triangles (0, 0, 0),
    // zero normal sums and facet counts.
    void initArrays(const CurveStack<T>& stack);
    // Gives pre-built triangle t the corners i, j, k and adds its unit normal and one
    // facet to each corner. No range checks: t below E, corners below N.
    void setTriangle(unsigned int t, unsigned int i, unsigned int j, unsigned int k);

    void triangulateOpenCurveStack(const CurveStack<T>& stack);
    void triangulateOpenCurveStackMethod1(const CurveStack<T>& stack);
    void triangulateOpenCurveStackMethod2(const CurveStack<T>& stack);
    void triangulateClosedCurveStack(const CurveStack<T>& stack);
    void triangulateClosedCurveStackMethod1(const CurveStack<T>& stack);
    void closedCaseGanapathy(const CurveStack<T>& stack);
    void triangulateClosedCurveStackMethod3(const CurveStack<T>& stack);
    void optimal(const CurveStack<T>& stack);

    // Cleared memory of the given size, and its release: large blocks as fresh pages of
    // their own, which the system gives cleared and which stay untouched until written
    // (a block from the heap would be cleared by writing), small ones from the heap.
    static void* zeroedMemory(std::size_t bytes);
    static void releaseZeroed(void* p, std::size_t bytes);

    // Storage of arrays that start as zeros: the memory comes cleared from the system,
    // and elements made without a value are left as they are, so that the pages of an
    // array that is never written are never touched.
    template <class U>
    struct Zeroed
    {
        using value_type = U;
        Zeroed() = default;
        template <class V>
        Zeroed(const Zeroed<V>&)
        {
        }
        U* allocate(std::size_t n) { return static_cast<U*>(zeroedMemory(n * sizeof(U))); }
        void deallocate(U* p, std::size_t n) { releaseZeroed(p, n * sizeof(U)); }
        template <class V>
        void construct(V* p)
        {
            ::new (static_cast<void*>(p)) V;
        }
        template <class V, class... A>
        void construct(V* p, A&&... a)
        {
            ::new (static_cast<void*>(p)) V(std::forward<A>(a)...);
        }
        friend bool operator==(const Zeroed&, const Zeroed&) { return true; }
    };
    template <class U>
    using ZeroedArray = std::vector<U, Zeroed<U>>;

    int method_;
    TriMesh<T> triMesh_;
    // Pre-built triangles, three global indexes each; filled only by setTriangle.
    ZeroedArray<unsigned int> triangles_;
    // Per vertex (global index): the sum of the unit normals (dimension entries each)
    // and the number of triangles that setTriangle gave it.
    ZeroedArray<T> normals_;
    ZeroedArray<int> nFacets_;
    // The vertex counts of the levels, and the dimension of the vertices.
    std::vector<int> levelSizes_;
    int space_ = 0;
    // The next pre-built triangle of the arc-length walk.
    unsigned int nextTriangle_ = 0;
};

extern template class CurveStackTriangulation<float>;
extern template class CurveStackTriangulation<double>;
extern template class CurveStackTriangulation<long double>;

#endif
