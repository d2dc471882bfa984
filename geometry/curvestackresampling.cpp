#include "geometry/curvestack.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <string>
#include <type_traits>
#include <vector>

#include "foundation/exception.h"
#include "geometry/arclengthwalk.h"
#include "geometry/boundingbox.h"
#include "geometry/edge.h"
#include "geometry/kdtree.h"
#include "geometry/quadmesh.h"

// Curve stacks resampled into quad meshes, re-sliced at their own levels, and the
// resampling error and its search.
//
// The floating types resample without building curves: the levels are resampled into
// one contiguous work grid, aligned there, and the columns are resampled from the grid
// straight into the mesh's vertices. The walks repeat those of Curve<T>::resample
// operation by operation, so the mesh is the one that curve resampling and
// Vertices<T>::match would give, to the last bit, once every closed level turns the
// way of the first (in its first two coordinates). int keeps the curve operations,
// which refuse it.

namespace {

const char* const resampleWhere = "void CurveStack<T>::resample(QuadMesh<T>&) const";
const char* const resampleSizeWhere = "QuadMesh<T> CurveStack<T>::resample(int, int) const";
const char* const interpolateWhere = "QuadMesh<T> CurveStack<T>::interpolate(const QuadMesh<T>&) const";
const char* const errorWhere = "Vector<T> CurveStack<T>::resamplingError(const QuadMesh<T>&) const";
const char* const optimalWhere = "T CurveStack<T>::optimalResampling(T, unsigned int&, unsigned int&) const";
const char* const emptySource = "Cannot resample an empty curve";
const char* const polygonWhere = "void Curve<T>::resamplePolygon(Curve&) const";
const char* const polylineWhere = "void Curve<T>::resamplePolyline(Curve&) const";

// Widths beyond this end the doubling of optimalResampling.
const unsigned int maxWidth = 1u << 16;

// The curve walks over arrays of point pointers: p[k] source point k (closed: p[m] is
// p[0]), u[i] target point i.
template <class T>
void closedWalk(const T* const* p, int m, T* const* u, int n, int d, T* L)
{
    arclength::closedWalk([p](int k) { return p[k]; }, m, [u](int i) { return u[i]; }, n, d, L);
}

template <class T>
void openWalk(const T* const* p, int m, T* const* u, int n, int d, T* L)
{
    arclength::openWalk([p](int k) { return p[k]; }, m, [u](int i) { return u[i]; }, n, d, L);
}

[[noreturn]] void differentSizes(const char* where)
{
    raise<SizeError>(where, "The two vectors have different sizes");
}

// Scores of the cyclic shifts of a level against the level before: score[s] is the
// sum over p, from p = 0, of the dot product of cur[(p + s) mod w] with prev[p], each
// dot product summed from coordinate 0 (the order of Vertices<T>::match). Several
// shifts run side by side, one accumulator each, over the current level doubled
// coordinate by coordinate (cur2 + c * stride holds coordinate c of points 0 .. 2w-1,
// then padding) and the previous one (prev + c * w).
template <class T, int D>
void shiftScores(const T* cur2, std::size_t stride, const T* prev, int w, int d, T* score)
{
    constexpr int lanes = 8;
    const int dims = D > 0 ? D : d;
    for (int s0 = 0; s0 < w; s0 += lanes) {
        T acc[lanes];
        for (int l = 0; l < lanes; ++l) acc[l] = T(0);
        for (int p = 0; p < w; ++p) {
            T dot[lanes];
            if constexpr (D > 0) {
                // The first product stands for 0 + product: they differ only in the
                // sign of a zero, which the sums cannot show.
                const T* c0 = cur2 + p + s0;
                const T b0 = prev[p];
                for (int l = 0; l < lanes; ++l) dot[l] = c0[l] * b0;
                for (int c = 1; c < D; ++c) {
                    const T* cc = cur2 + static_cast<std::size_t>(c) * stride + p + s0;
                    const T bc = prev[static_cast<std::size_t>(c) * static_cast<std::size_t>(w) + p];
                    for (int l = 0; l < lanes; ++l) dot[l] = dot[l] + cc[l] * bc;
                }
            } else {
                for (int l = 0; l < lanes; ++l) dot[l] = T(0);
                for (int c = 0; c < dims; ++c) {
                    const T* cc = cur2 + static_cast<std::size_t>(c) * stride + p + s0;
                    const T bc = prev[static_cast<std::size_t>(c) * static_cast<std::size_t>(w) + p];
                    for (int l = 0; l < lanes; ++l) dot[l] = dot[l] + cc[l] * bc;
                }
            }
            for (int l = 0; l < lanes; ++l) acc[l] = acc[l] + dot[l];
        }
        const int count = std::min(lanes, w - s0);
        for (int l = 0; l < count; ++l) score[s0 + l] = acc[l];
    }
}

// The shift of Vertices<T>::findMatch: the first of the largest scores, 0 when none
// is larger than the score of shift 0.
template <class T>
int bestShift(const T* score, int w)
{
    int shift = 0;
    T best = T(0);
    for (int s = 0; s < w; ++s)
        if (s == 0 || score[s] > best) {
            best = score[s];
            shift = s;
        }
    return shift;
}

// Work storage of one resampling, sized once per call.
template <class T>
struct Work
{
    std::vector<T> grid;  // level i, point j, coordinate c at (i w + j) d + c
    std::vector<T> lengths;
    std::vector<const T*> source;
    std::vector<T*> target;
    std::vector<T> cur2;
    std::vector<T> prev;
    std::vector<T> score;
};

// The coordinate arrays of a level's vertices into work.source (with a closing
// repeat of vertex 0 for a closed level); every vertex must have d coordinates.
template <class T>
void gatherLevel(const Curve<T>& level, int d, bool closing, std::vector<const T*>& points)
{
    const int m = level.getNumVertices();
    points.resize(static_cast<std::size_t>(m + 1));
    const VertexServer<T>& server = *level.getServer();
    const int first = server[level.getIndex(0)].getSize();
    for (int k = 0; k < m; ++k) {
        const Vector<T>& v = server[level.getIndex(k)];
        if (v.getSize() != first) differentSizes("T Vector<T>::sdistance(const Vector&) const");
        points[static_cast<std::size_t>(k)] = v.data();
    }
    // A level of another dimension than the first could not be aligned on it.
    if (first != d) differentSizes("T Vector<T>::scalarProduct(const Vector&) const");
    if (closing) points[static_cast<std::size_t>(m)] = points[0];
}

// The sign of the area that the first m points enclose in their first two coordinates
// (1 anticlockwise, -1 clockwise, 0 none), summed about the first point.
template <class T>
int turning(const T* const* p, int m)
{
    using Sum = std::conditional_t<std::is_same_v<T, long double>, long double, double>;
    Sum twice = 0;
    const Sum x0 = p[0][0];
    const Sum y0 = p[0][1];
    for (int k = 1; k + 1 < m; ++k)
        twice += (Sum(p[k][0]) - x0) * (Sum(p[k + 1][1]) - y0) - (Sum(p[k][1]) - y0) * (Sum(p[k + 1][0]) - x0);
    return twice > 0 ? 1 : twice < 0 ? -1 : 0;
}

// Aligns grid level i on level i - 1 by the best cyclic shift, re-originating it.
template <class T>
void alignLevel(Work<T>& work, int i, int w, int d)
{
    if (w <= 1) return;
    const std::size_t row = static_cast<std::size_t>(w) * static_cast<std::size_t>(d);
    T* cur = work.grid.data() + static_cast<std::size_t>(i) * row;
    const T* before = cur - row;
    const std::size_t stride = 2 * static_cast<std::size_t>(w) + 8;
    for (int c = 0; c < d; ++c) {
        T* doubled = work.cur2.data() + static_cast<std::size_t>(c) * stride;
        T* previous = work.prev.data() + static_cast<std::size_t>(c) * static_cast<std::size_t>(w);
        for (int p = 0; p < w; ++p) {
            const T x = cur[static_cast<std::size_t>(p) * static_cast<std::size_t>(d) + c];
            doubled[p] = x;
            doubled[p + w] = x;
            previous[p] = before[static_cast<std::size_t>(p) * static_cast<std::size_t>(d) + c];
        }
    }
    if (d == 3)
        shiftScores<T, 3>(work.cur2.data(), stride, work.prev.data(), w, d, work.score.data());
    else if (d == 2)
        shiftScores<T, 2>(work.cur2.data(), stride, work.prev.data(), w, d, work.score.data());
    else
        shiftScores<T, 0>(work.cur2.data(), stride, work.prev.data(), w, d, work.score.data());
    const int shift = bestShift(work.score.data(), w);
    if (shift != 0) std::rotate(cur, cur + static_cast<std::size_t>(shift) * static_cast<std::size_t>(d), cur + row);
}

// The resampling of the floating types.
template <class T>
void resampleInto(const CurveStack<T>& stack, QuadMesh<T>& mesh)
{
    const bool open = stack.isOpen();
    mesh.setOpen(open);
    const int w = mesh.getWidth();
    const int n = mesh.getHeight();
    if (w <= 0) return;
    for (int k = 0; k < n; ++k)
        if (mesh.level(k).getNumVertices() != w) raise<SizeError>(resampleWhere, "The mesh's levels differ in width");
    const int m = stack.getHeight();
    if (m == 0) raise<SizeError>(polylineWhere, emptySource);

    int d = 0;
    int longest = 1;
    for (int i = 0; i < m; ++i) {
        const Curve<T>& level = stack.level(i);
        if (level.getNumVertices() == 0) raise<SizeError>(open ? polylineWhere : polygonWhere, emptySource);
        longest = std::max(longest, level.getNumVertices());
    }
    d = stack.level(0).vertex(0).getSize();

    Work<T> work;
    const std::size_t row = static_cast<std::size_t>(w) * static_cast<std::size_t>(d);
    work.grid.resize(static_cast<std::size_t>(m) * row);
    work.lengths.resize(static_cast<std::size_t>(std::max(longest, m) + 1));
    work.source.reserve(static_cast<std::size_t>(std::max(longest, m) + 1));
    work.target.resize(static_cast<std::size_t>(std::max(w, n)));
    work.cur2.resize(static_cast<std::size_t>(d) * (2 * static_cast<std::size_t>(w) + 8));
    work.prev.resize(static_cast<std::size_t>(d) * static_cast<std::size_t>(w));
    work.score.resize(static_cast<std::size_t>(w));

    // Levels, each into its grid row, aligned on the row before. A closed level that
    // turns the other way from the first level that turns at all is taken in reverse
    // order, so that no band of the surface twists.
    int direction = 0;
    for (int i = 0; i < m; ++i) {
        const Curve<T>& level = stack.level(i);
        gatherLevel(level, d, !open, work.source);
        if (!open && d >= 2) {
            const int count = level.getNumVertices();
            const int turn = turning(work.source.data(), count);
            if (direction == 0) {
                direction = turn;
            } else if (turn == -direction) {
                std::reverse(work.source.begin(), work.source.begin() + count);
                work.source[static_cast<std::size_t>(count)] = work.source[0];
            }
        }
        T* base = work.grid.data() + static_cast<std::size_t>(i) * row;
        for (int j = 0; j < w; ++j)
            work.target[static_cast<std::size_t>(j)] = base + static_cast<std::size_t>(j) * static_cast<std::size_t>(d);
        if (open)
            openWalk(work.source.data(), level.getNumVertices(), work.target.data(), w, d, work.lengths.data());
        else
            closedWalk(work.source.data(), level.getNumVertices(), work.target.data(), w, d, work.lengths.data());
        if (i > 0) alignLevel(work, i, w, d);
    }
    if (n == 0) return;

    // Columns, from the grid into the mesh's vertices.
    std::vector<Curve<T>*> meshLevels(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k) meshLevels[static_cast<std::size_t>(k)] = &mesh.level(k);
    work.source.resize(static_cast<std::size_t>(m));
    for (int j = 0; j < w; ++j) {
        for (int k = 0; k < m; ++k)
            work.source[static_cast<std::size_t>(k)] =
                work.grid.data() + static_cast<std::size_t>(k) * row + static_cast<std::size_t>(j) * static_cast<std::size_t>(d);
        for (int k = 0; k < n; ++k) {
            Curve<T>& level = *meshLevels[static_cast<std::size_t>(k)];
            Vector<T>& v = (*level.getServer())[level.getIndex(j)];
            if (v.getSize() != d) v.setSize(d);
            work.target[static_cast<std::size_t>(k)] = v.data();
        }
        openWalk(work.source.data(), m, work.target.data(), n, d, work.lengths.data());
    }
}

// The same through the curve operations, for int.
template <class T>
void resampleThroughCurves(const CurveStack<T>& stack, QuadMesh<T>& mesh)
{
    const bool open = stack.isOpen();
    mesh.setOpen(open);
    const int w = mesh.getWidth();
    const int m = stack.getHeight();
    const int n = mesh.getHeight();
    QuadMesh<T> work(stack.getSpace(), m, w, 0, 0, open);
    for (int i = 0; i < m; ++i) {
        stack.level(i).resample(work.level(i));
        if (i > 0) work.level(i).match(work.level(i - 1));
    }
    if (w <= 0) return;
    for (int k = 0; k < n; ++k)
        if (mesh.level(k).getNumVertices() != w) raise<SizeError>(resampleWhere, "The mesh's levels differ in width");
    Curve<T> source;
    Curve<T> target;
    if (work.getServer()) source.setServer(*work.getServer());
    if (mesh.getServer()) target.setServer(*mesh.getServer());
    source.setOpen(true);
    target.setOpen(true);
    source.setSize(m, false);
    target.setSize(n, false);
    for (int j = 0; j < w; ++j) {
        for (int k = 0; k < m; ++k) source.setIndex(k, work.level(k).getIndex(j));
        for (int k = 0; k < n; ++k) target.setIndex(k, mesh.level(k).getIndex(j));
        source.resample(target);
    }
}

// The third coordinate of a vertex of a three-dimensional shape.
template <class T>
inline T zOf(const Vector<T>& v, const char* what)
{
    if (v.getSize() < 3) raise<SizeError>(interpolateWhere, what);
    return v[2];
}

}  // namespace

template <class T>
void CurveStack<T>::resample(QuadMesh<T>& mesh) const
{
    if constexpr (std::is_same_v<T, int>)
        resampleThroughCurves(*this, mesh);
    else
        resampleInto(*this, mesh);
}

template <class T>
QuadMesh<T> CurveStack<T>::resample(int height, int width) const
{
    if (height < 0 || width < 0) raise<SizeError>(resampleSizeWhere, "Negative mesh size");
    // Every coordinate of the mesh is counted by an int, checked before allocating.
    const long long coordinates = static_cast<long long>(height) * width * std::max(this->getSpace(), 1);
    if (coordinates > INT_MAX) raise<SizeError>(resampleSizeWhere, "The mesh would be too large");
    QuadMesh<T> mesh(this->getSpace(), height, width, 0, 0, open_);
    resample(mesh);
    return mesh;
}

template <class T>
QuadMesh<T> CurveStack<T>::interpolate(const QuadMesh<T>& mesh) const
{
    const int height = this->getHeight();
    const int w = mesh.getWidth();
    const int last = mesh.getHeight() - 1;
    QuadMesh<T> result(3, height, w, 0, 0, mesh.isOpen());
    if (height == 0 || w == 0) return result;
    if (last < 1) raise<SizeError>(interpolateWhere, "The mesh has fewer than two levels");
    std::vector<const Curve<T>*> levels(static_cast<std::size_t>(last + 1));
    for (int l = 0; l <= last; ++l) {
        levels[static_cast<std::size_t>(l)] = &mesh.level(l);
        if (mesh.level(l).getNumVertices() != w) raise<SizeError>(interpolateWhere, "The mesh's levels differ in width");
    }
    const char* const flatMesh = "The mesh is not three-dimensional";
    auto zk = [&](int l, int k) { return zOf(levels[static_cast<std::size_t>(l)]->vertex(k), flatMesh); };

    Edge<T> edge(3);
    Vector<T> normal(3u);
    normal[0] = T(0);
    normal[1] = T(0);
    normal[2] = T(1);
    int j = 1;
    for (int i = 0; i < height; ++i) {
        const Curve<T>& level = this->level(i);
        if (level.getNumVertices() == 0) raise<SizeError>(interpolateWhere, "A level of the curve stack has no vertices");
        const T z = zOf(level.vertex(0), "The curve stack is not three-dimensional");
        Curve<T>& out = result.level(i);
        for (int k = 0; k < w; ++k) {
            int c;
            if (j > 1 && zk(j - 1, k) > z) {
                c = j - 2;
                while (c > 0 && zk(c, k) > z) --c;
            } else {
                while (j < last && z > zk(j, k)) ++j;
                c = j - 1;
            }
            const Vector<T>& a = levels[static_cast<std::size_t>(c)]->vertex(k);
            const Vector<T>& b = levels[static_cast<std::size_t>(c + 1)]->vertex(k);
            edge.vertex(0) = a;
            edge.vertex(1) = b;
            Vector<T>& v = out.vertex(k);
            if (edge.intersects(normal, z, v) == 0) {
                // The column does not reach the plane: the bracket point nearer to it.
                const T da = std::abs(a[2] - z);
                const T db = std::abs(b[2] - z);
                v = db < da ? b : a;
            }
        }
    }
    return result;
}

template <class T>
Vector<T> CurveStack<T>::resamplingError(const QuadMesh<T>& mesh) const
{
    if constexpr (std::is_same_v<T, int>) {
        (void)mesh;
        raise<TypeError>(errorWhere, "Undocumented type error");
    } else {
        const int height = this->getHeight();
        // A level without vertices has no largest distance.
        if (mesh.getWidth() > 0)
            for (int i = 0; i < height; ++i)
                if (this->level(i).getNumVertices() == 0) raise<SizeError>("T Vector<T>::max() const", "This vector is empty.");
        QuadMesh<T> m = interpolate(mesh);
        KDTree<T> tree;
        tree.setShape(m);
        tree.build();
        Vector<T> e(static_cast<unsigned int>(height));
        for (int i = 0; i < height; ++i) {
            const Curve<T>& level = this->level(i);
            const int c = level.getNumVertices();
            Vector<T> d(static_cast<unsigned int>(c));
            for (int k = 0; k < c; ++k) {
                const Vector<T>& v = level.vertex(k);
                d[k] = v.sdistance(tree.nearestVertex(v));
            }
            e[i] = d.max();
        }
        for (int i = 0; i < height; ++i) e[i] = std::sqrt(e[i]);
        return e;
    }
}

namespace {

// The height that goes with width w for a reference level: the stack's extent along
// z over the distance of the level's first two points resampled to w, to the nearest
// integer (halves to even).
template <class T>
unsigned int heightFor(const Curve<T>& reference, unsigned int w, T extent)
{
    const Curve<T> r = reference.resample(static_cast<int>(w));
    const T s = r.vertex(0).distance(r.vertex(1));
    if (!(s > T(0))) raise<SizeError>(optimalWhere, "The first two resampled points of the reference level coincide");
    T q;
    if constexpr (std::is_same_v<T, int>)
        q = extent / s;
    else
        q = std::nearbyint(extent / s);
    if (!(q >= T(0) && q <= static_cast<T>(INT_MAX / 2))) raise<SizeError>(optimalWhere, "The height is out of range");
    return static_cast<unsigned int>(q);
}

// Whether a mesh of h x w points stays within the largest size a matrix may hold.
bool gridFits(unsigned long long h, unsigned long long w)
{
    return h * w <= static_cast<unsigned long long>(INT_MAX);
}

// The largest resampling error of the stack resampled to h x w.
template <class T>
T largestError(const CurveStack<T>& stack, unsigned int h, unsigned int w)
{
    if (!gridFits(h, w)) raise<SizeError>(optimalWhere, "The mesh exceeds the largest matrix size");
    return stack.resamplingError(stack.resample(static_cast<int>(h), static_cast<int>(w))).max();
}

}  // namespace

template <class T>
T CurveStack<T>::optimalResampling(T tolerance, unsigned int& height, unsigned int& width) const
{
    const T extent = this->boundingBox().width(2);
    if (!(extent > T(0))) raise<SizeError>(optimalWhere, "The curve stack has no extent along z");
    // The level with the most vertices (the first of them), with at least 3.
    unsigned int b = 3;
    int reference = 0;
    for (int i = 0; i < this->getHeight(); ++i)
        if (static_cast<unsigned int>(this->level(i).getNumVertices()) > b) {
            reference = i;
            b = static_cast<unsigned int>(this->level(i).getNumVertices());
        }
    height = heightFor(this->level(reference), b, extent);
    unsigned int lower = 3;

    T e = largestError(*this, height, b);
    while (e > tolerance) {
        if (b > maxWidth / 2) raise<MathError>(optimalWhere, "No width up to 65536 points per level meets the tolerance");
        if (height > static_cast<unsigned int>(INT_MAX / 2)) raise<SizeError>(optimalWhere, "The height is out of range");
        if (!gridFits(2ULL * height, 2ULL * b))
            raise<MathError>(optimalWhere, "No mesh up to the largest matrix size meets the tolerance");
        lower = b;
        height = 2 * height;
        b = 2 * b;
        e = largestError(*this, height, b);
    }
    if (lower >= b) {
        width = 3;
        return T(0);
    }

    const Curve<T>& first = this->getFirstCurve();
    while (b != lower + 1) {
        width = (lower + b) / 2;
        height = heightFor(first, width, extent);
        e = largestError(*this, height, width);
        if (e < tolerance)
            b = width;
        else if (e > tolerance)
            lower = width;
        else
            return e;
        if (lower >= b) return e;
    }

    width = lower;
    height = heightFor(first, lower, extent);
    const T eL = largestError(*this, height, lower);
    const unsigned int hB = heightFor(first, b, extent);
    const T eB = largestError(*this, hB, b);
    if (eL > eB) {
        height = hB;
        width = b;
        return eB;
    }
    return eL;
}

#define CURVE_STACK_RESAMPLING_MEMBERS(T)                                       \
    template void CurveStack<T>::resample(QuadMesh<T>&) const;                  \
    template QuadMesh<T> CurveStack<T>::resample(int, int) const;               \
    template QuadMesh<T> CurveStack<T>::interpolate(const QuadMesh<T>&) const;  \
    template Vector<T> CurveStack<T>::resamplingError(const QuadMesh<T>&) const; \
    template T CurveStack<T>::optimalResampling(T, unsigned int&, unsigned int&) const;

CURVE_STACK_RESAMPLING_MEMBERS(int)
CURVE_STACK_RESAMPLING_MEMBERS(float)
CURVE_STACK_RESAMPLING_MEMBERS(double)
CURVE_STACK_RESAMPLING_MEMBERS(long double)
