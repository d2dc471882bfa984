/*
 * Prepares a triangle mesh for repeated queries: the closest point on its faces, and whether a
 * point lies inside. Setting the mesh computes per-face data, sorts the faces into a hierarchy of
 * boxes, packs them into records in that order and finally builds a grid of view cells from the
 * records, so these steps cannot be swapped. Closest-point queries walk the hierarchy nearest box
 * first, while containment counts the faces crossed by a segment leaving the box, taking
 * candidates from the grid for the first segment and from the hierarchy for later ones. Faces too
 * degenerate for a usable box are kept apart and tested on their own.
 */
#include "geometry/trimeshquery.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cmath>
#include <limits>

#include "foundation/exception.h"
#include "geometry/edge.h"
#include "geometry/facetests.h"
#include "geometry/trimesh.h"

namespace {

// Faces per leaf of the hierarchy.
constexpr int leafSize = 8;

// The largest magnitude of three coordinates, 5 for (-5, 2, 3); the rounding margins grow in
// proportion to it.
template <class T>
T absMax3(const T* v)
{
    return std::max({std::fabs(v[0]), std::fabs(v[1]), std::fabs(v[2])});
}

// The segment p + t (q - p), t in [0, 1], with the inverse of its direction.
template <class T>
struct Segment
{
    // Only the pointer to the start is kept, so the coordinates must outlive the segment.
    Segment(const T* from, const T* to) : p(from)
    {
        for (int j = 0; j < 3; ++j) {
            d[j] = to[j] - from[j];
            // An axis without movement has no inverse; the 0 is a filler, and meets decides such
            // an axis by position alone.
            inverse[j] = d[j] == 0 ? T(0) : T(1) / d[j];
            // A direction tiny enough to have an infinite inverse also clears the flag, since
            // infinity times zero would bring a NaN into the branch-free test.
            moving = moving && d[j] != 0 && std::isfinite(inverse[j]);
        }
    }

    // Whether it meets the box [lo - m, hi + m]. The parameters are products with the
    // inverse: their rounding moves a box side by a few units in the last place of the
    // coordinates, far less than the margin m.
    bool meets(const T* lo, const T* hi, T m) const
    {
        T tmin = 0, tmax = 1;
        for (int j = 0; j < 3; ++j) {
            const T a = lo[j] - m, b = hi[j] + m;
            // Without movement on this axis the start must already lie between the two sides.
            if (d[j] == 0) {
                if (p[j] < a || p[j] > b) return false;
                continue;
            }
            // Parameters at which the segment passes the two sides. From 0 to 10 against sides 2
            // and 4 they are 0.2 and 0.4; in the reverse direction they come out swapped, hence
            // the exchange below.
            T t1 = (a - p[j]) * inverse[j], t2 = (b - p[j]) * inverse[j];
            if (t1 > t2) std::swap(t1, t2);
            tmin = std::max(tmin, t1);
            tmax = std::min(tmax, t2);
            // The segment has left one pair of sides before entering another, so no point of it is
            // in the box.
            if (tmin > tmax) return false;
        }
        return true;
    }

    // meets for a moving segment, with the same parameters and without branches:
    // tmin only grows and tmax only shrinks, so that one comparison at the end
    // decides as the early exits do.
    bool meetsMoving(const T* lo, const T* hi, T m) const
    {
        T tmin = 0, tmax = 1;
        for (int j = 0; j < 3; ++j) {
            const T t1 = (lo[j] - m - p[j]) * inverse[j], t2 = (hi[j] + m - p[j]) * inverse[j];
            tmin = std::max(tmin, std::min(t1, t2));
            tmax = std::min(tmax, std::max(t1, t2));
        }
        // Equal parameters count as a meeting, as in meets, so a segment that only touches the
        // widened box is kept.
        return !(tmin > tmax);
    }

    const T* p;
    T d[3], inverse[3];
    // Whether the segment moves along every axis with a finite inverse.
    bool moving = true;
};

// The view of x from e, (x0 - e0, x1 - e1) / (x0 - e0 + x1 - e1 + x2 - e2), for x
// above e on every axis: both lie in [0, 1], each within 6 units of rounding of the
// exact value; u grows with x0 and falls with x1 and x2, v likewise with x1.
template <class W>
void viewOf(const W* x, const W* e, W& u, W& v)
{
    // For x - e = (1, 1, 2) the sum is 4 and the view (0.25, 0.25). All points of a ray from e
    // share one view, because the differences and their sum scale together.
    const W d0 = x[0] - e[0], d1 = x[1] - e[1], d2 = x[2] - e[2];
    const W s = (d0 + d1) + d2;
    u = d0 / s;
    v = d1 / s;
}

// Declared ahead because buildView needs them before their definitions further down.
float floatBelow(long double x);
float floatAbove(long double x);

// Squared distance from p to the box, zero when p is inside. An axis contributes only when p is
// beyond one of its sides: 5 against [1, 3] adds 4.
template <class T>
T boxDistance2(const T* p, const T* lo, const T* hi)
{
    T s = 0;
    for (int j = 0; j < 3; ++j) {
        const T d = p[j] < lo[j] ? lo[j] - p[j] : (p[j] > hi[j] ? p[j] - hi[j] : T(0));
        s += d * d;
    }
    return s;
}

}  // namespace

// The null mesh marks a query that is not set up; getTriMesh turns it into an error.
template <class T>
TriMeshQuery<T>::TriMeshQuery() : mesh(nullptr)
{
}

// Member by member: the copy refers to the same mesh, and recordShift_ travels with the records it
// was computed for, so it still finds them in the copied data.
template <class T>
TriMeshQuery<T>::TriMeshQuery(const TriMeshQuery<T>& other) = default;

template <class T>
TriMeshQuery<T>& TriMeshQuery<T>::operator=(const TriMeshQuery<T>& other) = default;

template <class T>
TriMeshQuery<T>::~TriMeshQuery() = default;

template <class T>
const TriMesh<T>& TriMeshQuery<T>::getTriMesh() const
{
    if (!mesh) raise<ProgramError>("const TriMesh<T>& TriMeshQuery<T>::getTriMesh() const", "No triangular mesh was set");
    return *mesh;
}

// Keeps the address of m and prepares the tables from its present state. Later changes to the mesh
// do not reach the tables until this is called again.
template <class T>
void TriMeshQuery<T>::setTriMesh(const TriMesh<T>& m)
{
    mesh = &m;
    initialize(m);
}

// Rebuilds everything derived from the mesh. It leaves the mesh pointer alone, which setTriMesh
// sets.
template <class T>
void TriMeshQuery<T>::initialize(const TriMesh<T>& m)
{
    const int n = static_cast<int>(m.getNumTriangles());
    // The builders below append to some of these lists and return early when there are no faces,
    // so what an earlier mesh left must go first.
    nodes_.clear();
    pairs_.clear();
    // Zero cells mean that there is no view, and contains then walks the hierarchy for its first
    // segment too.
    viewCells_[0] = viewCells_[1] = 0;
    viewStart_.clear();
    viewEntries_.clear();
    viewAlways_.clear();
    order_.clear();
    always_.clear();
    faceBox_.clear();
    triangles.resize(static_cast<std::size_t>(n));
    box = m.boundingBox();
    minX.setSize(n);
    minY.setSize(n);
    minZ.setSize(n);
    e0e0.setSize(n);
    e0e1.setSize(n);
    e1e1.setSize(n);
    det.setSize(n);
    normals.setSize(n, 3);
    edges0.resize(static_cast<std::size_t>(n));
    edges1.resize(static_cast<std::size_t>(n));
    for (int f = 0; f < n; ++f) {
        Triangle<T>& t = triangles[static_cast<std::size_t>(f)];
        t.setOpen(false);
        t.setServer(const_cast<VertexServer<T>&>(*m.getServer()));
        t.Vertices<T>::setSize(3, true);
        const Vector<unsigned int>& corners = m.getTriangleIndexes(static_cast<unsigned int>(f));
        for (int k = 0; k < 3; ++k) t.setIndex(k, static_cast<int>(corners[k]));
        // Stored without scaling it here: buildHierarchy divides its tolerance by this vector's
        // length.
        normals[f] = t.normal(false);
        // The lowest coordinate of the face on each axis, with which examine rejects a face before
        // any exact test.
        minX[f] = t.vertex(t.findMin(0))[0];
        minY[f] = t.vertex(t.findMin(1))[1];
        minZ[f] = t.vertex(t.findMin(2))[2];
        // Both edges start at vertex 0, so a point of the face is V0 + s E0 + t E1.
        edges0[static_cast<std::size_t>(f)] = t.vertex(1) - t.vertex(0);
        edges1[static_cast<std::size_t>(f)] = t.vertex(2) - t.vertex(0);
        const Vector<T>& E0 = edges0[static_cast<std::size_t>(f)];
        const Vector<T>& E1 = edges1[static_cast<std::size_t>(f)];
        e0e0[f] = E0.scalarProduct(E0);
        e0e1[f] = E0.scalarProduct(E1);
        e1e1[f] = E1.scalarProduct(E1);
        // Zero when the edges are parallel: (1,0,0) and (2,0,0) give 1 * 4 - 2 * 2 = 0, whereas
        // (2,0,0) and (0,3,0) give 4 * 9 - 0 = 36. triangleClosestPoint branches on this zero.
        det[f] = e0e0[f] * e1e1[f] - e0e1[f] * e0e1[f];
    }
    // Fills order_, always_ and faceBox_, from which the records are laid out next.
    buildHierarchy();
    // The records, in the order in which the hierarchy hands the faces over.
    records_.assign(recordSize * static_cast<std::size_t>(n) + 64 / sizeof(T), T(0));
    // Records below order_.size() belong to the hierarchy, at the same positions as in order_, so
    // a leaf's range is also a range of records. Those after them are the faces without a box.
    recordFace_.assign(order_.begin(), order_.end());
    recordFace_.insert(recordFace_.end(), always_.begin(), always_.end());
    recordAxes_.assign(2 * static_cast<std::size_t>(n), 0);
    // Allocations are aligned to 16 bytes: the shift is a whole number of elements.
    const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(records_.data());
    // Elements to skip to reach a 64-byte boundary: an address 16 past one needs 48 bytes, which
    // is 6 doubles. The outer remainder turns 64 into 0 for an address already aligned. The extra
    // 64 / sizeof(T) elements allocated above leave room for the shift.
    recordShift_ = (64 - at % 64) % 64 / sizeof(T);
    T* base = records_.data() + recordShift_;
    for (std::size_t r = 0; r < recordFace_.size(); ++r) {
        const int f = recordFace_[r];
        const Triangle<T>& t = triangles[static_cast<std::size_t>(f)];
        // Layout of a record: the minima at 0 to 2, the three corners at 3 to 11, the normal at 12
        // to 14, the plane offset at 15 and, from recordBox, the lower and upper sides of the box.
        T* data = base + recordSize * r;
        data[0] = minX[f];
        data[1] = minY[f];
        data[2] = minZ[f];
        for (int k = 0; k < 3; ++k) {
            const Vector<T>& v = t.vertex(k);
            for (int c = 0; c < 3; ++c) data[3 + 3 * k + c] = v[c];
            data[12 + k] = normals[f][k];
        }
        // The plane's offset, corner 0 times the normal, computed once here and passed by examine
        // to the crossing test.
        data[15] = facetests::dot3(data + 3, data + 12);
        int i, j;
        facetests::projectionAxes(data + 12, i, j);
        recordAxes_[2 * r] = static_cast<signed char>(i);
        recordAxes_[2 * r + 1] = static_cast<signed char>(j);
        // Faces kept apart have no box to copy; contains examines them without a box test.
        if (r < order_.size())
            for (int c = 0; c < 6; ++c)
                data[recordBox + c] = faceBox_[6 * static_cast<std::size_t>(f) + static_cast<std::size_t>(c)];
    }
    // Comes last because it reads the boxes back from the finished records.
    buildView();
}

template <class T>
int TriMeshQuery<T>::viewIndex(int axis, Wide w) const
{
    // Monotonic in w, so that a point between two bounds falls between their cells.
    const Wide t = (w - viewLo_[axis]) * viewScale_[axis];
    // Written as a negation so that a NaN also lands in cell 0. An axis of zero width has scale 0
    // and ends here as well.
    if (!(t > 0)) return 0;
    // The upper end belongs to the last cell: with 4 cells from 0 to 1, a view of 0.6 gives 2.4
    // and cell 2, while 1.0 gives 4 and is brought back to 3.
    if (!(t < static_cast<Wide>(viewCells_[axis]))) return viewCells_[axis] - 1;
    return static_cast<int>(t);
}

// The cell of a point seen from the eye. x must lie above the eye on every axis, which holds for
// points of the box because the eye is below its lower corner.
template <class T>
void TriMeshQuery<T>::viewCell(const Wide* x, int& i, int& j) const
{
    const Wide eye[3] = {viewEye_[0], viewEye_[1], viewEye_[2]};
    Wide u, v;
    viewOf(x, eye, u, v);
    i = viewIndex(0, u);
    j = viewIndex(1, v);
}

// The axis on which the direction through the middle of a cell moves most. buildView sorts the
// cell's entries by it and contains stops its scan by it, so both must get the same answer; it
// depends only on the stored grid.
template <class T>
int TriMeshQuery<T>::viewAxis(int i, int j) const
{
    // With lower end 0.2 and 10 cells per unit, cell 3 has its middle at 0.2 + 3.5 / 10 = 0.55.
    const Wide u = viewScale_[0] > 0 ? viewLo_[0] + (static_cast<Wide>(i) + Wide(0.5)) / viewScale_[0] : viewLo_[0];
    const Wide v = viewScale_[1] > 0 ? viewLo_[1] + (static_cast<Wide>(j) + Wide(0.5)) / viewScale_[1] : viewLo_[1];
    // The three shares of a direction add up to 1, so the third follows from the two stored.
    const Wide w = 1 - u - v;
    if (u >= v && u >= w) return 0;
    return v >= w ? 1 : 2;
}

// Why the cells hold every face the first segment of a point p of the box can examine:
// the segment's test accepts a face box only when the exact segment from p to the eye
// meets that box widened by twice the slack (its rounding moves the sides by far
// less), and the slack of a box point is at most slackMax. A point x of the segment
// in the box C widened by 4 slackMax, whose lower corner lies above the eye, has the
// exact view of p; the view is monotonic on each axis over C, so that p's exact view
// lies between the views of C's corners, and the computed views are within 12 units
// of rounding of them. Widened by far more than that, the bounds take in p's cell.
template <class T>
void TriMeshQuery<T>::buildView()
{
    // Any return before the grid is sized leaves zero cells, and queries fall back on the
    // hierarchy.
    viewCells_[0] = viewCells_[1] = 0;
    viewStart_.clear();
    viewEntries_.clear();
    viewAlways_.clear();
    const std::size_t n = order_.size();
    // The face limit keeps the largest entry count accepted below, 16 n + 4096, within the int
    // offsets used to fill the cells.
    if (n == 0 || n > static_cast<std::size_t>(std::numeric_limits<int>::max() / 64)) return;
    const T* lower = box.getVertex1().data();
    const T* upper = box.getVertex2().data();
    Wide eye[3], lo[3], hi[3];
    for (int j = 0; j < 3; ++j) {
        // The end of every first segment, as contains computes it (k = 0).
        viewEye_[j] = lower[j] - T(1);
        // With large coordinates the subtraction can be lost to rounding: in float, 1e9 - 1 is
        // still 1e9. The eye would then not be below the box, so no view is built.
        if (!(std::isfinite(viewEye_[j]) && std::isfinite(upper[j]) && viewEye_[j] < lower[j])) return;
        eye[j] = viewEye_[j];
        lo[j] = lower[j];
        hi[j] = upper[j];
    }
    const T u = std::numeric_limits<T>::epsilon();
    const T scale = std::max(absMax3(lower), absMax3(upper));
    // An upper bound for the slack contains computes on its first segment: p is in the box, so its
    // coordinates do not exceed scale, and the segment's end is the eye.
    const Wide slackMax = static_cast<Wide>(margin_ + 1024 * u * (scale + absMax3(viewEye_.data())));
    const Wide widen = 4 * slackMax;
    const Wide m = 64 * std::numeric_limits<Wide>::epsilon();
    // The range of the views of the box's points.
    Wide range[2][2], ua, va;
    {
        // The first share is smallest at the lowest x0 with the highest x1 and x2, and largest at
        // the opposite corner. For a cube of side 2 the differences from the eye run from 1 to 3,
        // so it ranges from 1/7 to 3/5.
        const Wide c0[3] = {lo[0], hi[1], hi[2]}, c1[3] = {hi[0], lo[1], lo[2]};
        const Wide c2[3] = {hi[0], lo[1], hi[2]}, c3[3] = {lo[0], hi[1], lo[2]};
        viewOf(c0, eye, range[0][0], va);
        viewOf(c1, eye, range[0][1], va);
        viewOf(c2, eye, ua, range[1][0]);
        viewOf(c3, eye, ua, range[1][1]);
    }
    // Each record's bounds, or none when its widened box reaches down to the eye.
    std::vector<Wide> bounds(4 * n);
    std::vector<char> always(n, 0);
    for (std::size_t r = 0; r < n; ++r) {
        const T* b = record(r) + recordBox;
        Wide cl[3], ch[3];
        for (int j = 0; j < 3; ++j) {
            cl[j] = static_cast<Wide>(b[j]) - widen;
            ch[j] = static_cast<Wide>(b[3 + j]) + widen;
            // The view is monotonic only above the eye. A box that reaches down to it gets no
            // cells and is put on the list visited for every point.
            if (!(cl[j] > eye[j])) always[r] = 1;
        }
        if (always[r]) {
            viewAlways_.push_back(static_cast<int>(r));
            continue;
        }
        const Wide c0[3] = {cl[0], ch[1], ch[2]}, c1[3] = {ch[0], cl[1], cl[2]};
        const Wide c2[3] = {ch[0], cl[1], ch[2]}, c3[3] = {cl[0], ch[1], cl[2]};
        Wide* out = &bounds[4 * r];
        viewOf(c0, eye, out[0], va);
        viewOf(c1, eye, out[1], va);
        viewOf(c2, eye, ua, out[2]);
        viewOf(c3, eye, ua, out[3]);
        out[0] -= m;
        out[1] += m;
        out[2] -= m;
        out[3] += m;
    }
    // Faces that every point examines make the view pointless.
    if (viewAlways_.size() > 64 && viewAlways_.size() > n / 4) {
        // With 1000 faces, 251 on this list are enough to give up. The cell counts are still zero,
        // so contains uses the hierarchy.
        viewAlways_.clear();
        return;
    }
    // About four cells a face, roughly square; fewer when the faces cover too many.
    const Wide target = 2 * static_cast<Wide>(n);
    const Wide width[2] = {range[0][1] - range[0][0], range[1][1] - range[1][0]};
    int cells[2] = {1, 1};
    if (width[0] > 0 && width[1] > 0) {
        // Splits the target in proportion to the widths, which makes the cells square. For 800
        // faces the target is 1600, and widths 0.4 and 0.1 give sqrt(6400) = 80 by 20 cells.
        const Wide c0 = std::sqrt(target * width[0] / width[1]);
        cells[0] = static_cast<int>(std::clamp(c0, Wide(1), Wide(2048)));
        cells[1] = static_cast<int>(std::clamp(target / static_cast<Wide>(cells[0]), Wide(1), Wide(2048)));
    } else if (width[0] > 0) {
        cells[0] = static_cast<int>(std::clamp(target, Wide(1), Wide(2048)));
    } else if (width[1] > 0) {
        cells[1] = static_cast<int>(std::clamp(target, Wide(1), Wide(2048)));
    }
    // Limit on the entries of all cells together, since a face is stored once in each cell it
    // covers.
    const std::size_t budget = 16 * n + 4096;
    std::vector<int> span(4 * n);
    std::size_t total = 0;
    for (;;) {
        for (int a = 0; a < 2; ++a) {
            viewCells_[a] = cells[a];
            viewLo_[a] = range[a][0];
            // A zero width gets scale 0 instead of a division by zero, and viewIndex then answers
            // cell 0.
            viewScale_[a] = width[a] > 0 ? static_cast<Wide>(cells[a]) / width[a] : Wide(0);
        }
        total = 0;
        for (std::size_t r = 0; r < n; ++r) {
            if (always[r]) continue;
            const Wide* b = &bounds[4 * r];
            int* s = &span[4 * r];
            // The bounds are ordered low and high of the first share, then of the second, so k / 2
            // selects the axis.
            for (int k = 0; k < 4; ++k) s[k] = viewIndex(k / 2, b[k]);
            // Columns 3 to 5 and rows 1 to 2 make 3 * 2 = 6 entries for this face.
            total += static_cast<std::size_t>(s[1] - s[0] + 1) * static_cast<std::size_t>(s[3] - s[2] + 1);
        }
        // Halving ends at a single cell at the latest, which is accepted even over budget; the
        // average per cell is checked after the loop.
        if (total <= budget || (cells[0] == 1 && cells[1] == 1)) break;
        cells[0] = std::max(1, cells[0] / 2);
        cells[1] = std::max(1, cells[1] / 2);
    }
    const std::size_t count = static_cast<std::size_t>(cells[0]) * static_cast<std::size_t>(cells[1]);
    if (total > 64 * count) {
        // The sizing loop has already set the cell counts, so they must return to zero for
        // contains to ignore the view.
        viewCells_[0] = viewCells_[1] = 0;
        viewAlways_.clear();
        return;
    }
    // Counts go one place to the right, so that the running sum below turns them into starts:
    // counts 2, 0, 3 become 0, 2, 2, 5, and cell c owns the entries from start c up to start c +
    // 1.
    viewStart_.assign(count + 1, 0);
    for (std::size_t r = 0; r < n; ++r) {
        if (always[r]) continue;
        const int* s = &span[4 * r];
        for (int j = s[2]; j <= s[3]; ++j)
            for (int i = s[0]; i <= s[1]; ++i) ++viewStart_[static_cast<std::size_t>(j) * static_cast<std::size_t>(cells[0]) + static_cast<std::size_t>(i) + 1];
    }
    for (std::size_t c = 0; c < count; ++c) viewStart_[c + 1] += viewStart_[c];
    viewEntries_.resize(total);
    // The next free place of each cell. A copy is needed because viewStart_ must keep the starts
    // for the queries.
    std::vector<int> fill(viewStart_.begin(), viewStart_.end() - 1);
    for (std::size_t r = 0; r < n; ++r) {
        if (always[r]) continue;
        ViewEntry entry;
        const T* b = record(r) + recordBox;
        for (int k = 0; k < 3; ++k) {
            // Rounded outwards, so the smaller float box still contains the exact one and a first
            // test on it loses no face.
            entry.lo[k] = floatBelow(b[k]);
            entry.hi[k] = floatAbove(b[3 + k]);
        }
        entry.record = static_cast<int>(r);
        const int* s = &span[4 * r];
        for (int j = s[2]; j <= s[3]; ++j)
            for (int i = s[0]; i <= s[1]; ++i)
                viewEntries_[static_cast<std::size_t>(fill[static_cast<std::size_t>(j) * static_cast<std::size_t>(cells[0]) + static_cast<std::size_t>(i)]++)] = entry;
    }
    for (int j = 0; j < cells[1]; ++j)
        for (int i = 0; i < cells[0]; ++i) {
            const std::size_t c = static_cast<std::size_t>(j) * static_cast<std::size_t>(cells[0]) + static_cast<std::size_t>(i);
            const int axis = viewAxis(i, j);
            // Ascending lower sides let contains stop at the first entry that is not below the
            // segment's top on this axis.
            std::sort(viewEntries_.begin() + viewStart_[c], viewEntries_.begin() + viewStart_[c + 1],
                      [axis](const ViewEntry& a, const ViewEntry& b) { return a.lo[axis] < b.lo[axis]; });
        }
}

// Gives each face a widened box and splits the faces between order_, which goes into the tree, and
// always_, which the queries test one by one.
template <class T>
void TriMeshQuery<T>::buildHierarchy()
{
    const int n = static_cast<int>(triangles.size());
    if (n == 0) return;
    const T u = std::numeric_limits<T>::epsilon();
    const T eps = Vector<T>::epsilon();
    T scale = std::max(absMax3(box.getVertex1().data()), absMax3(box.getVertex2().data()));
    // The added 1 keeps the margin above zero for a mesh whose coordinates are all zero.
    margin_ = 1024 * u * (scale + 1);
    faceBox_.assign(6 * static_cast<std::size_t>(n), T(0));
    std::vector<T> centre(3 * static_cast<std::size_t>(n));
    for (int f = 0; f < n; ++f) {
        const Triangle<T>& t = triangles[static_cast<std::size_t>(f)];
        const T* v[3] = {t.vertex(0).data(), t.vertex(1).data(), t.vertex(2).data()};
        const T len = normals[f].norm();
        // A point within eps of the plane in |n| units is at most eps / |n| away.
        const T widen = 2 * eps / len;
        // A zero or NaN normal length, or one so small that the widening overflows, leaves no
        // usable box.
        if (!(len > 0) || !std::isfinite(widen)) {
            always_.push_back(f);
            continue;
        }
        T* b = &faceBox_[6 * static_cast<std::size_t>(f)];
        for (int j = 0; j < 3; ++j) {
            b[j] = std::min({v[0][j], v[1][j], v[2][j]}) - widen;
            b[3 + j] = std::max({v[0][j], v[1][j], v[2][j]}) + widen;
            // Indexed by face number and not by position, so buildNode can reorder order_ without
            // touching it.
            centre[3 * static_cast<std::size_t>(f) + j] = (b[j] + b[3 + j]) / 2;
        }
        order_.push_back(f);
    }
    // With no boxed faces nodes_ stays empty, which the queries test before walking the tree.
    if (order_.empty()) return;
    nodes_.reserve(2 * order_.size() / leafSize + 2);
    nodes_.push_back(Node{});
    buildNode(0, 0, static_cast<int>(order_.size()), centre);
    // Pairs describe the children of inner nodes. A root that is itself a leaf has none, and
    // contains handles it directly.
    if (nodes_[0].count == 0) {
        // The nodes are the root plus two for each inner node, so 17 nodes mean 8 inner ones and 8
        // pairs.
        pairs_.reserve(nodes_.size() / 2);
        buildPair(0);
    }
}

namespace {

// The largest float not above x. The conversion rounds to nearest and can land above: 0.1 becomes
// about 0.1000000015, and one step down gives about 0.0999999940.
float floatBelow(long double x)
{
    float f = static_cast<float>(x);
    if (static_cast<long double>(f) > x) f = std::nextafter(f, -std::numeric_limits<float>::infinity());
    return f;
}

// The counterpart for upper sides: 0.7 converts to about 0.699999988, which is below it, and one
// step up gives about 0.700000048.
float floatAbove(long double x)
{
    float f = static_cast<float>(x);
    if (static_cast<long double>(f) < x) f = std::nextafter(f, std::numeric_limits<float>::infinity());
    return f;
}

}  // namespace

// Stores the boxes of both children of an inner node in one entry, so that contains can decide
// them together, and returns the entry's number.
template <class T>
int TriMeshQuery<T>::buildPair(int node)
{
    const int k = static_cast<int>(pairs_.size());
    pairs_.push_back(Pair{});
    const int first = nodes_[static_cast<std::size_t>(node)].first;
    for (int c = 0; c < 2; ++c) {
        const Node& child = nodes_[static_cast<std::size_t>(first + c)];
        Pair& pair = pairs_[static_cast<std::size_t>(k)];
        for (int j = 0; j < 3; ++j) {
            pair.lo[c][j] = floatBelow(child.lo[j]);
            pair.hi[c][j] = floatAbove(child.hi[j]);
        }
        pair.count[c] = child.count;
        // A positive count marks a leaf, with index its first record; a zero count marks an inner
        // child, with index the number of its pair, filled in after the recursion.
        pair.index[c] = child.count > 0 ? child.first : 0;
        if (child.count == 0) {
            const int index = buildPair(first + c);
            // Reached again by number, because the recursive call appends to pairs_ and may move
            // its elements.
            pairs_[static_cast<std::size_t>(k)].index[c] = index;
        }
    }
    return k;
}

// Builds the subtree over positions begin to end - 1 of order_, reordering only that range, and
// writes it into the node already reserved.
template <class T>
void TriMeshQuery<T>::buildNode(int node, int begin, int end, const std::vector<T>& centre)
{
    Node box0;
    for (int j = 0; j < 3; ++j) {
        // Starting from reversed infinities, the first face sets every side.
        box0.lo[j] = std::numeric_limits<T>::infinity();
        box0.hi[j] = -std::numeric_limits<T>::infinity();
    }
    T clo[3], chi[3];
    for (int j = 0; j < 3; ++j) {
        clo[j] = std::numeric_limits<T>::infinity();
        chi[j] = -std::numeric_limits<T>::infinity();
    }
    for (int k = begin; k < end; ++k) {
        const std::size_t f = static_cast<std::size_t>(order_[static_cast<std::size_t>(k)]);
        const T* b = &faceBox_[6 * f];
        for (int j = 0; j < 3; ++j) {
            box0.lo[j] = std::min(box0.lo[j], b[j]);
            box0.hi[j] = std::max(box0.hi[j], b[3 + j]);
            clo[j] = std::min(clo[j], centre[3 * f + j]);
            chi[j] = std::max(chi[j], centre[3 * f + j]);
        }
    }
    box0.first = begin;
    box0.count = end - begin;
    if (end - begin <= leafSize) {
        nodes_[static_cast<std::size_t>(node)] = box0;
        return;
    }
    // Splitting where the centres spread widest keeps the children's boxes small.
    int axis = 0;
    for (int j = 1; j < 3; ++j)
        if (chi[j] - clo[j] > chi[axis] - clo[axis]) axis = j;
    // Halving by count gives two non-empty parts even when all centres coincide, and keeps the
    // depth logarithmic: 9 faces split into 4 and 5.
    const int mid = begin + (end - begin) / 2;
    std::nth_element(order_.begin() + begin, order_.begin() + mid, order_.begin() + end, [&](int a, int b) {
        return centre[3 * static_cast<std::size_t>(a) + axis] < centre[3 * static_cast<std::size_t>(b) + axis];
    });
    // Both children are appended together before either is built, so the second is found at first
    // + 1 and only the first is stored.
    const int child = static_cast<int>(nodes_.size());
    box0.first = child;
    box0.count = 0;
    nodes_[static_cast<std::size_t>(node)] = box0;
    nodes_.push_back(Node{});
    nodes_.push_back(Node{});
    buildNode(child, begin, mid, centre);
    buildNode(child + 1, mid, end, centre);
}

// Closest point of one face from the edges and products prepared by initialize; returns the
// distance and writes the point to out.
template <class T>
T TriMeshQuery<T>::triangleClosestPoint(int face, const Vector<T>& p, Vector<T>& out) const
{
    const std::size_t f = static_cast<std::size_t>(face);
    // The parameters cannot be solved for with parallel edges, so the Triangle's own method takes
    // over.
    if (det[face] == 0) return triangles[f].closestPoint(p, out);
    const Vector<T>& V0 = triangles[f].vertex(0);
    const Vector<T>& E0 = edges0[f];
    const Vector<T>& E1 = edges1[f];
    if (p.getSize() != V0.getSize())
        raise<SizeError>("Vector<T> Vector<T>::operator-(const Vector&) const", "Incompatible vector dimensions");
    const int dim = p.getSize();
    const T* v0 = V0.data();
    const T* e0 = E0.data();
    const T* e1 = E1.data();
    T d = 0, e = 0;
    for (int k = 0; k < dim; ++k) {
        // d and e become the products of each edge with V0 - p. With V0 at the origin, unit edges
        // along x and y and p = (0.2, 0.3, 5), they are -0.2 and -0.3; the closest point is (0.2,
        // 0.3, 0), at distance 5.
        const T dk = v0[k] - p[k];
        d += e0[k] * dk;
        e += e1[k] * dk;
    }
    T s, t;
    Triangle<T>::closestParameters(e0e0[face], e0e1[face], e1e1[face], d, e, det[face], s, t);
    if (out.getSize() != dim) out.setSize(dim);
    T sum = 0;
    for (int k = 0; k < dim; ++k) {
        const T x = (v0[k] + s * e0[k]) + t * e1[k];
        const T diff = x - p[k];
        sum += diff * diff;
        out[k] = x;
    }
    return std::sqrt(sum);
}

template <class T>
T TriMeshQuery<T>::closestPoint(const Vector<T>& p, Vector<T>& out, int& face) const
{
    const int n = static_cast<int>(triangles.size());
    if (n == 0) raise<SizeError>("int Vector<T>::minPos() const", "This vector is empty.");
    if (p.getSize() != 3)
        raise<SizeError>("T TriMeshQuery<T>::closestPoint(const Vector<T>&, Vector<T>&, int&) const",
                         "Incompatible vector dimensions");
    Vector<T> scratch(3);
    // The first minimum of all face distances, as a scan keeps it: a face 0 that is
    // not a number wins, any other is never taken.
    int best = 0;
    // Face 0 supplies a real distance before the walk, so boxes can be discarded from the start.
    T bestD = triangleClosestPoint(0, p, scratch);
    auto consider = [&](int f) {
        if (f == 0) return;
        const T d = triangleClosestPoint(f, p, scratch);
        // The tree visits faces out of numerical order; preferring the lower number on a tie gives
        // the same face as a scan from 0 upwards.
        if (d < bestD || (d == bestD && f < best)) {
            bestD = d;
            best = f;
        }
    };
    // False only for a NaN, in which case face 0 stays the answer.
    if (bestD == bestD) {
        for (int f : always_) consider(f);
        if (!nodes_.empty()) {
            const T* q = p.data();
            // Box distances carry rounding errors. Without this allowance a box holding an equally
            // near face with a lower number could be discarded.
            const T slack = margin_ + 1024 * std::numeric_limits<T>::epsilon() * absMax3(q);
            // Taking an inner node off and putting two back adds one entry per level, and the
            // halving in buildNode keeps the levels far below 128.
            int stack[128];
            int top = 0;
            stack[top++] = 0;
            while (top > 0) {
                const Node& node = nodes_[static_cast<std::size_t>(stack[--top])];
                if (std::sqrt(boxDistance2(q, node.lo, node.hi)) > bestD + slack) continue;
                if (node.count > 0) {
                    for (int k = node.first; k < node.first + node.count; ++k) consider(order_[static_cast<std::size_t>(k)]);
                    continue;
                }
                const Node& a = nodes_[static_cast<std::size_t>(node.first)];
                const Node& b = nodes_[static_cast<std::size_t>(node.first + 1)];
                // The nearer child is taken first.
                if (boxDistance2(q, a.lo, a.hi) <= boxDistance2(q, b.lo, b.hi)) {
                    // The last one pushed is taken first; reaching the nearer box early shrinks
                    // bestD and lets more of the rest be skipped.
                    stack[top++] = node.first + 1;
                    stack[top++] = node.first;
                } else {
                    stack[top++] = node.first;
                    stack[top++] = node.first + 1;
                }
            }
        }
    }
    face = best;
    // The distance and point returned come from the Triangle's own method on the winning face; the
    // prepared values served only to choose it.
    return triangles[static_cast<std::size_t>(best)].closestPoint(p, out);
}

template <class T>
T TriMeshQuery<T>::closestPoint(const Vector<T>& p, Vector<T>& out) const
{
    int face = 0;
    return closestPoint(p, out, face);
}

// Tests one record against the segment from p to q and adds the outcome to one of the three
// counters. top is the higher of p and q on each axis.
template <class T>
void TriMeshQuery<T>::examine(std::size_t r, const T* p, const T* q, const T* top, int& inside, int& crossings,
                              int& degenerate) const
{
    const T* data = record(r);
    // A face whose lowest coordinate is not below top on some axis is left out. The box tests in
    // contains use the same strict rule, so they drop no face that would pass here.
    if (!(top[0] > data[0] && top[1] > data[1] && top[2] > data[2])) return;
    const int i = recordAxes_[2 * r];
    const int j = recordAxes_[2 * r + 1];
    const T eps = Vector<T>::epsilon();
    const T* v0 = data + 3;
    const T* n = data + 12;
    // A point on the face settles the matter for this face, so its crossing is not examined.
    if (facetests::contains(v0, v0 + 3, v0 + 6, n, i, j, p, eps)) {
        ++inside;
        return;
    }
    T out[3];
    const int code = facetests::intersects(v0, v0 + 3, v0 + 6, n, data[15], i, j, p, q, eps, out);
    if (code == 1)
        ++crossings;
    else if (code == 2)
        ++degenerate;
}

// Counts crossings as TriMesh::contains does, on the prepared records. Only faces numbered below
// m's triangle count take part, so m may have fewer faces than the prepared mesh but not more.
template <class T>
bool TriMeshQuery<T>::contains(const TriMesh<T>& m, const Vector<T>& p) const
{
    const int limit = static_cast<int>(m.getNumTriangles());
    if (limit > static_cast<int>(triangles.size()))
        raise<UsageError>("bool TriMeshQuery<T>::contains(const TriMesh<T>&, const Vector<T>&) const",
                          "The mesh has more faces than the query was prepared for");
    if (p.getSize() != 3)
        raise<SizeError>("bool TriMeshQuery<T>::contains(const TriMesh<T>&, const Vector<T>&) const",
                         "Incompatible vector dimensions");
    if (!box.contains(p)) return false;
    if (limit == 0) return false;
    const T* lower = box.getVertex1().data();
    const T u = std::numeric_limits<T>::epsilon();
    const T* point = p.data();
    int inside = 0, crossings = 0, degenerate = 0;
    for (int k = 0; k < 10000; ++k) {
        // For k = 0 the end is the lower corner minus (1, 1, 1), the eye for which buildView made
        // the cells; k = 1 subtracts (2, 3, 4). Changing the first end point means changing the
        // eye with it.
        const T q[3] = {lower[0] - T(k + 1), lower[1] - T(2 * k + 1), lower[2] - T(3 * k + 1)};
        T top[3];
        for (int j = 0; j < 3; ++j) top[j] = std::max(p[j], q[j]);
        // Results of a segment with an undecided face are dropped before the next one is tried.
        inside = crossings = degenerate = 0;
        // These records have no box and are in neither the tree nor the view, so each segment
        // examines them here.
        for (std::size_t r = order_.size(); r < recordFace_.size(); ++r)
            if (recordFace_[r] < limit) examine(r, point, q, top, inside, crossings, degenerate);
        if (!nodes_.empty()) {
            const T slack = margin_ + 1024 * u * (absMax3(point) + absMax3(q));
            const Segment<T> segment(point, q);
            // The hierarchy walked with the segment test meets(lo, hi); a face whose own
            // box the segment misses is passed over as a leaf is.
            auto walk = [&](auto&& meets) {
                auto leaf = [&](int first, int count) {
                    const std::size_t end = static_cast<std::size_t>(first + count);
                    for (std::size_t r = static_cast<std::size_t>(first); r < end; ++r) {
                        const T* b = record(r) + recordBox;
                        if (recordFace_[r] < limit && meets(b, b + 3)) examine(r, point, q, top, inside, crossings, degenerate);
                    }
                };
                // Faces whose minimum is not below p on some axis are never examined.
                const Node& root = nodes_[0];
                if (!(root.lo[0] < top[0] && root.lo[1] < top[1] && root.lo[2] < top[2] && meets(root.lo, root.hi)))
                    return;
                if (root.count > 0) {
                    leaf(root.first, root.count);
                    return;
                }
                int stack[128];
                int depth = 0;
                stack[depth++] = 0;
                while (depth > 0) {
                    const Pair& pair = pairs_[static_cast<std::size_t>(stack[--depth])];
                    // Both children decided before either is followed.
                    bool take[2];
                    for (int c = 0; c < 2; ++c) {
                        const T lo[3] = {pair.lo[c][0], pair.lo[c][1], pair.lo[c][2]};
                        const T hi[3] = {pair.hi[c][0], pair.hi[c][1], pair.hi[c][2]};
                        // The plain & evaluates every test without branching, and the negated
                        // comparisons keep a child whose side is a NaN.
                        take[c] = !(lo[0] >= top[0]) & !(lo[1] >= top[1]) & !(lo[2] >= top[2]) & meets(lo, hi);
                    }
                    for (int c = 0; c < 2; ++c) {
                        if (!take[c]) continue;
                        if (pair.count[c] > 0) {
                            leaf(pair.index[c], pair.count[c]);
                        } else {
                            stack[depth++] = pair.index[c];
                        }
                    }
                }
            };
            // The first segment ends at the eye of the view: the faces of p's cell.
            auto view = [&](auto&& meets) {
                // The point has passed the box test above, so it lies above the eye, as viewCell
                // requires.
                const Wide x[3] = {point[0], point[1], point[2]};
                int ci, cj;
                viewCell(x, ci, cj);
                const std::size_t cell = static_cast<std::size_t>(cj) * static_cast<std::size_t>(viewCells_[0]) + static_cast<std::size_t>(ci);
                const int axis = viewAxis(ci, cj);
                auto visit = [&](int index) {
                    const std::size_t r = static_cast<std::size_t>(index);
                    const T* b = record(r) + recordBox;
                    if (recordFace_[r] < limit && meets(b, b + 3)) examine(r, point, q, top, inside, crossings, degenerate);
                };
                for (int r : viewAlways_) visit(r);
                // The boxes rounded outwards first: a box that contains another meets
                // the segment when that one does, with the same rounding. Past the
                // first lower side not below top on the axis, no face is examined.
                // The records are fetched ahead while the entries are read.
                const ViewEntry* e = viewEntries_.data() + viewStart_[cell];
                const ViewEntry* end = viewEntries_.data() + viewStart_[cell + 1];
                int pending[32];
                int count = 0;
                for (; e != end; ++e) {
                    if (!(static_cast<T>(e->lo[axis]) < top[axis])) break;
                    const T lo[3] = {e->lo[0], e->lo[1], e->lo[2]};
                    if (!(lo[0] < top[0] && lo[1] < top[1] && lo[2] < top[2])) continue;
                    const T hi[3] = {e->hi[0], e->hi[1], e->hi[2]};
                    if (!meets(lo, hi)) continue;
                    const T* data = record(static_cast<std::size_t>(e->record));
                    for (std::size_t at = 0; at < recordSize * sizeof(T); at += 64)
                        __builtin_prefetch(reinterpret_cast<const char*>(data) + at);
                    // Full buffer: the waiting records are visited before the next is added. Their
                    // order does not matter, since examine only adds to counters.
                    if (count == 32) {
                        for (int k = 0; k < count; ++k) visit(pending[k]);
                        count = 0;
                    }
                    pending[count++] = e->record;
                }
                // The records still waiting when the scan ends.
                for (int k = 0; k < count; ++k) visit(pending[k]);
            };
            auto run = [&](auto&& meets) {
                // The cells hold candidates for segments ending at the eye, so only the first
                // attempt may use them.
                if (k == 0 && viewCells_[0] > 0)
                    view(meets);
                else
                    walk(meets);
            };
            // Chosen once per segment, so the branch-free test never meets an axis with zero
            // movement or an infinite inverse.
            if (segment.moving)
                run([&](const T* lo, const T* hi) { return segment.meetsMoving(lo, hi, slack); });
            else
                run([&](const T* lo, const T* hi) { return segment.meets(lo, hi, slack); });
        }
        if (degenerate == 0) break;
    }
    // A point on a face counts as inside; otherwise an odd number of crossings does.
    return inside > 0 || crossings % 2 == 1;
}

// Uses the mesh given to setTriMesh; without one, getTriMesh raises the error.
template <class T>
bool TriMeshQuery<T>::contains(const Vector<T>& p) const
{
    return contains(getTriMesh(), p);
}

// Only the floating-point types are instantiated; there is no query for int meshes.
template class TriMeshQuery<float>;
template class TriMeshQuery<double>;
template class TriMeshQuery<long double>;
