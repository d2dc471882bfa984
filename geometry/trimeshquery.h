#ifndef GEOMETRY_TRIMESHQUERY_H
#define GEOMETRY_TRIMESHQUERY_H

#include <array>
#include <cstddef>
#include <type_traits>
#include <vector>

#include "geometry/boundingbox.h"
#include "geometry/triangle.h"
#include "linalg/vorlamatrix.h"
#include "linalg/vorlavector.h"

template <class T>
class TriMesh;

// Inside test and closest point against one triangle mesh from per-face data
// computed once by setTriMesh. The mesh is not owned; it must outlive the query and
// stay unchanged while it is used. A bounding-volume hierarchy over the faces, and
// for the inside test's first segment cells of the faces seen from its end, only
// skip faces that cannot change an answer: every answer is that of the scan of all
// faces. Const queries touch only local scratch data.
template <class T>
class TriMeshQuery
{
public:
    TriMeshQuery();
    TriMeshQuery(const TriMeshQuery<T>& other);
    TriMeshQuery<T>& operator=(const TriMeshQuery<T>& other);
    ~TriMeshQuery();

    // The attached mesh; ProgramError without one.
    const TriMesh<T>& getTriMesh() const;
    // Attaches the mesh and recomputes everything.
    void setTriMesh(const TriMesh<T>& mesh);
    void initialize(const TriMesh<T>& mesh);

    // Nearest point of one face (not checked) in out, and its distance.
    T triangleClosestPoint(int face, const Vector<T>& p, Vector<T>& out) const;
    // Nearest point of the surface in out, the first minimal face in face; the distance.
    T closestPoint(const Vector<T>& p, Vector<T>& out, int& face) const;
    T closestPoint(const Vector<T>& p, Vector<T>& out) const;
    // Whether p lies inside the closed surface, or on a face whose minima are all
    // strictly below p; the face count is taken from the mesh (at most the stored one).
    bool contains(const TriMesh<T>& mesh, const Vector<T>& p) const;
    bool contains(const Vector<T>& p) const;

private:
    struct Node
    {
        T lo[3];
        T hi[3];
        // Leaf: faces order_[first .. first + count); inner: children first, first + 1.
        int first;
        int count;
    };

    // The children of an inner node for the inside test: their boxes rounded outwards
    // to float, so that both come in one cache line.
    struct alignas(64) Pair
    {
        float lo[2][3];
        float hi[2][3];
        // Leaf child: its first record and count; inner child: its pair, count 0.
        int index[2];
        int count[2];
    };

    // The arithmetic of the view: double, long double for long double.
    using Wide = std::conditional_t<std::is_same_v<T, long double>, long double, double>;

    void buildHierarchy();
    void buildView();
    // The view's cell (i, j) of a point whose coordinates all exceed those of the eye.
    void viewCell(const Wide* x, int& i, int& j) const;
    int viewIndex(int axis, Wide w) const;
    // The axis of the largest direction from the eye to the centre of cell (i, j).
    int viewAxis(int i, int j) const;
    // The pair of the children of inner node node; returns its index.
    int buildPair(int node);
    void buildNode(int node, int begin, int end, const std::vector<T>& centre);
    // Counts the face of record r for p and the segment to q, unless its minima are not
    // all below top.
    void examine(std::size_t r, const T* p, const T* q, const T* top, int& inside, int& crossings,
                 int& degenerate) const;

    const TriMesh<T>* mesh;
    BoundingBox<T> box;
    Vector<T> minX, minY, minZ;
    Matrix<T> normals;
    std::vector<Triangle<T>> triangles;
    Vector<T> e0e0, e0e1, e1e1, det;
    std::vector<Vector<T>> edges0, edges1;

    // Hierarchy: boxes of the faces widened by their plane tolerance and a rounding
    // margin; faces whose tolerance is unbounded (no normal) are always examined.
    std::vector<Node> nodes_;
    std::vector<Pair> pairs_;
    std::vector<int> order_;
    std::vector<int> always_;
    std::vector<T> faceBox_;  // six numbers per face: lo x, y, z, hi x, y, z
    T margin_ = 0;
    // The inside test's records of the faces, those of order_ in its order and then
    // those of always_: the minima, V0, V1, V2, the normal, V0 . normal and, for
    // those of order_, the face's box of faceBox_; each record a whole number of
    // cache lines from recordShift_ elements on, the first line boundary of
    // records_ when it was filled (copies keep the shift). The face number and the
    // two projection axes beside.
    static constexpr int recordSize = sizeof(T) == 4 ? 32 : 24;
    static constexpr int recordBox = 16;
    std::vector<T> records_;
    std::vector<int> recordFace_;
    std::vector<signed char> recordAxes_;
    std::size_t recordShift_ = 0;
    const T* record(std::size_t r) const { return records_.data() + recordShift_ + recordSize * r; }

    // The view of the faces from the end shared by every first segment, the eye below
    // the box: a point x maps to (x0 - e0, x1 - e1) / (x0 + x1 + x2 - e0 - e1 - e2),
    // the same for every point of a segment to the eye. Cell lists hold the records
    // of order_ whose widened boxes can reach each cell's points; viewAlways_ those
    // whose boxes reach down to the eye. No cells (viewCells_[0] 0) without the view.
    std::array<T, 3> viewEye_{};
    std::array<Wide, 2> viewLo_{};
    std::array<Wide, 2> viewScale_{};
    std::array<int, 2> viewCells_{};
    // A record of a cell with its face's box rounded outwards to float; each
    // cell's entries ascend by the lower side on the cell's axis (viewAxis).
    struct ViewEntry
    {
        float lo[3];
        float hi[3];
        int record;
    };
    std::vector<int> viewStart_;
    std::vector<ViewEntry> viewEntries_;
    std::vector<int> viewAlways_;
};

extern template class TriMeshQuery<float>;
extern template class TriMeshQuery<double>;
extern template class TriMeshQuery<long double>;

#endif
