/*
 * Manages one drawn item: its integer vertices, one selection flag per vertex, and its links to a
 * model and a slice. The kind of geometry is read from the model, so queries that depend on it
 * need setModel first. The setters record the item with its owners, the attach methods put it in
 * their lists, and the destructor undoes both. Edits keep the flags in step with the vertices, and
 * those that add, move or remove vertices also leave the affected region in updateBox_. Hit tests
 * share one segment test and one way of reading coordinates.
 */
#include "stack/modelitem.h"

#include <algorithm>
#include <cstdint>

#include "foundation/trace.h"
#include "geometry/curve.h"
#include "stack/model.h"
#include "stack/modelproperties.h"
#include "stack/stackslice.h"

namespace {

using Wide = std::int64_t;

Vector<int> point(int x, int y)
{
    Vector<int> v(2);
    v[0] = x;
    v[1] = y;
    return v;
}

// Smallest box around the listed vertices. Repeated indexes do no harm; an empty list would give a
// box at the origin.
BoundingBox<int> boxOf(const Vertices<int>& vs, std::initializer_list<int> indexes)
{
    int lo[2] = {0, 0}, hi[2] = {0, 0};
    bool first = true;
    for (int k : indexes) {
        const Vector<int>& v = vs.vertex(k);
        for (int a = 0; a < 2; ++a) {
            if (first || v[a] < lo[a]) lo[a] = v[a];
            if (first || v[a] > hi[a]) hi[a] = v[a];
        }
        first = false;
    }
    return BoundingBox<int>(point(lo[0], lo[1]), point(hi[0], hi[1]));
}

// Calls f with an accessor from a position in the list to that vertex's first two
// coordinates: through the blocks of a server in place, else the vertex objects.
template <class F>
decltype(auto) withPositions(const Vertices<int>& vs, F&& f)
{
    // Reading the server's blocks directly spares a vertex object per access. Both branches must
    // return the same type from f, as the return type is deduced from the two together.
    const VertexServer<int>* server = vs.getServer();
    if (server && server->getSpace() >= 2 && server->inPlace()) {
        VertexServer<int>::Cursor<const int> at(*server);
        return f([&vs, &at](int k) { return at(vs.getIndex(k)); });
    }
    return f([&vs](int k) { return vs.vertex(k).data(); });
}

// Segment proximity on plain coordinates; products in 64 bits.
inline bool nearSegment(int ax, int ay, int bx, int by, int px, int py, Wide tol2, float tol2f, bool withEnds)
{
    // d is the projection of a-to-p on the segment, scaled by its length, and c is the cross
    // product, so the squared distance to the line is c * c / L. For a (0,0), b (10,0), p (4,3): d
    // is 40, L is 100, c is 30 and the squared distance 9, a hit from tolerance 3 on.
    const Wide ux = Wide(bx) - ax, uy = Wide(by) - ay;
    const Wide wx = Wide(px) - ax, wy = Wide(py) - ay;
    const Wide d = ux * wx + uy * wy;
    const Wide L = ux * ux + uy * uy;
    bool near = false;
    // Holds only when the foot of the perpendicular lies strictly between the ends. A segment of
    // length zero never passes, which also keeps L from being a zero divisor.
    if (0 < d && d < L) {
        const float c = static_cast<float>(ux * wy - uy * wx);
        near = tol2f >= c * (c / static_cast<float>(L));
    }
    if (near || !withEnds) return near;
    // Points beyond the ends, or at a segment of length zero, can only be hit through a disc
    // around either end.
    const Wide vx = Wide(px) - bx, vy = Wide(py) - by;
    return wx * wx + wy * wy <= tol2 || vx * vx + vy * vy <= tol2;
}

} // namespace

ModelItem::ModelItem()
    : model_(nullptr), slice_(nullptr), modelOwner_(nullptr), sliceOwner_(nullptr), vertices_(2, 0, 20, 20)
{
}

ModelItem::~ModelItem()
{
    // Leave the owners' lists first, then their recorders, so that neither keeps a pointer to the
    // destroyed item.
    detach();
    if (modelOwner_) modelOwner_->recorders_.erase(this);
    if (sliceOwner_) sliceOwner_->recorders_.erase(this);
}

// Drops the links without calling back into the owner. The two tests are independent because the
// model and slice links are kept separately.
void ModelItem::forgetOwner(const ModelItemOwner* owner)
{
    if (modelOwner_ == owner) {
        model_ = nullptr;
        modelOwner_ = nullptr;
    }
    if (sliceOwner_ == owner) {
        slice_ = nullptr;
        sliceOwner_ = nullptr;
    }
}

// Dereferences the model unchecked, as the other geometry queries do: an item without a model must
// not be asked.
bool ModelItem::isConnected() const { return model_->getProperties().getGeometry() != Polypoint; }

bool ModelItem::isClosed() const { return model_->getProperties().getGeometry() == Polygon; }

// Records the item with the new model and takes it out of the old model's list. It does not enter
// the new list until attachToModel is called, even when the model is the same as before.
void ModelItem::setModel(Model* model)
{
    if (model) static_cast<ModelItemOwner*>(model)->recorders_.insert(this);
    if (modelOwner_) {
        modelOwner_->removeItem(this);
        // With an unchanged model the record inserted above has to stay.
        if (modelOwner_ != model) modelOwner_->recorders_.erase(this);
    }
    model_ = model;
    modelOwner_ = model;
}

void ModelItem::setSlice(StackSlice* slice)
{
    // Sets up the record and link only; attachToSlice does the listing. Call detachFromSlice
    // beforehand to leave the old slice's list, since afterwards sliceOwner_ names the new slice.
    if (slice) static_cast<ModelItemOwner*>(slice)->recorders_.insert(this);
    if (sliceOwner_ && sliceOwner_ != slice) sliceOwner_->recorders_.erase(this);
    slice_ = slice;
    sliceOwner_ = slice;
}

void ModelItem::attachToModel()
{
    // Without a model this does nothing, so setModel has to come first.
    if (modelOwner_) modelOwner_->addItem(this);
}

void ModelItem::attachToSlice()
{
    if (sliceOwner_) sliceOwner_->addItem(this);
}

void ModelItem::attach()
{
    attachToModel();
    attachToSlice();
}

void ModelItem::detachFromModel()
{
    if (modelOwner_) modelOwner_->removeItem(this);
}

void ModelItem::detachFromSlice()
{
    if (sliceOwner_) sliceOwner_->removeItem(this);
}

void ModelItem::detach()
{
    detachFromModel();
    detachFromSlice();
}

void ModelItem::setVertices(const Vertices<int>& list)
{
    vertices_ = list;
    // One flag per vertex is the rule the selection depends on, so its size follows the new list.
    // updateBox_ is left as it was.
    selection.reset(getSize());
}

// The caller's list receives the item's former vertices, and no vertex is copied one by one here.
void ModelItem::exchangeVertices(Vertices<int>& list)
{
    vertices_.swapVertices(list);
    selection.reset(getSize());
}

void ModelItem::appendVertex(const Vector<int>& p)
{
    const int n = getSize();
    // The start of the new segment is copied before the append. The first vertex stands in for its
    // own predecessor, which gives a box of one point.
    Vector<int> from = n == 0 ? p : vertices_.vertex(n - 1);
    vertices_.append(p);
    selection.reset(n + 1);
    BoundingBox<int> box(from, p);
    // The new vertex may lie left of or below the previous one, so the corners have to be put in
    // order.
    box.rectify();
    updateBox_ = box;
}

void ModelItem::appendVertices(const Vertices<int>& list)
{
    // An empty list leaves the selection and updateBox_ untouched.
    if (list.getNumVertices() == 0) return;
    if (getSize() == 0)
        vertices_ = list;
    else
        vertices_.append(list);
    selection.reset(getSize());
    updateBox_ = boundingBox();
}

void ModelItem::insertVertex(int i, const Vector<int>& p)
{
    vertices_.insert(i, p);
    selection.insert(i, false);
    // Computed after the insertion, so the box covers the new vertex and its neighbours.
    computeVertexUpdateBox(i);
}

void ModelItem::removeVertex(int i)
{
    // Has to precede the removal: afterwards index i would name another vertex, or none if the
    // last was removed.
    computeVertexUpdateBox(i);
    vertices_.remove(i);
    selection.remove(i);
}

void ModelItem::removeVertices(int first, int last)
{
    // Taken while the vertices to be removed still count, so the region they occupied is covered.
    updateBox_ = boundingBox();
    vertices_.remove(first, last);
    selection.remove(first, last);
}

void ModelItem::moveVertex(int i, const Vector<int>& p)
{
    // The region needs both states: the segments at the old position have to vanish and those at
    // the new one appear.
    const BoundingBox<int> before = neighbourhoodBox(i);
    Vector<int>& v = vertices_.vertex(i);
    v[0] = p[0];
    v[1] = p[1];
    updateBox_ = before.merge(neighbourhoodBox(i));
}

namespace {

// Keeps, in order, the vertices whose selection flag is the given one, in one pass
// over the index list so that removing many vertices stays linear.
void keepVertices(Vertices<int>& vertices, const ModelItemSelection& selection, bool selected)
{
    // kept never exceeds i, so an index is read before its place is overwritten. Keeping the
    // unselected of three vertices with only the middle one selected moves index 2 to place 1 and
    // leaves a size of 2.
    int kept = 0;
    for (int i = 0; i < vertices.getNumVertices(); ++i)
        if (selection.isSelected(i) == selected) vertices.setIndex(kept++, vertices.getIndex(i));
    vertices.setSize(kept, false);
}

} // namespace

void ModelItem::removeSelectedVertices()
{
    // With nothing selected, updateBox_ also keeps its earlier value.
    if (selection.isEmpty()) return;
    updateBox_ = boundingBox();
    keepVertices(vertices_, selection, false);
    selection.reset(getSize());
}

void ModelItem::removeUnselectedVertices()
{
    if (selection.isComplete()) return;
    updateBox_ = boundingBox();
    keepVertices(vertices_, selection, true);
    selection.reset(getSize());
    // Everything left was selected before, so the selection is restored over the shortened list.
    selection.set(true);
}

void ModelItem::removeSelection()
{
    OBSOLETE("void ModelItem::removeSelection()", "void ModelItem::removeSelectedVertices()");
    removeSelectedVertices();
}

Vertices<int> ModelItem::selectedVertices() const
{
    // The size argument is held at 1 or more, even when no vertex is selected.
    Vertices<int> out(2, 0, std::max(selection.getSize(), 1), 20);
    for (int i = 0; i < getSize(); ++i)
        if (selection.isSelected(i)) out.append(vertices_.vertex(i));
    return out;
}

Vertices<int> ModelItem::unselectedVertices() const
{
    Vertices<int> out(2, 0, std::max(getSize() - selection.getSize(), 1), 20);
    for (int i = 0; i < getSize(); ++i)
        if (!selection.isSelected(i)) out.append(vertices_.vertex(i));
    return out;
}

// The sign of twice the enclosed area decides, clockwise being meant for a y axis that points up.
// (0,0), (0,1), (1,0) sums to -1 and is clockwise; a contour of zero area is not.
bool ModelItem::isClockwise() const
{
    if (model_->getProperties().getGeometry() != Polygon) return false;
    const int n = getSize();
    if (n < 3) return false;
    // Exact for any int coordinates: each term lies within 2^63, the sum of fewer
    // than 2^31 of them within 2^94.
    return withPositions(vertices_, [n](auto at) {
        __int128 sum = 0;
        // Starting from the last vertex brings the closing edge into the sum.
        const int* a = at(n - 1);
        Wide ax = a[0], ay = a[1];
        for (int i = 0; i < n; ++i) {
            const int* b = at(i);
            sum += static_cast<__int128>(ax * b[1]) - ay * b[0];
            ax = b[0];
            ay = b[1];
        }
        return sum < 0;
    });
}

void ModelItem::setClockwise(bool clockwise)
{
    if (model_->getProperties().getGeometry() != Polygon) return;
    if (isClockwise() != clockwise) reverse();
}

void ModelItem::reverse()
{
    // Each vertex keeps its selection flag (one flag per vertex).
    const int n = getSize();
    vertices_.reverse();
    // Flags are swapped pairwise from the ends inwards; with an odd count the middle one stays.
    for (int i = 0, j = n - 1; i < j; ++i, --j) {
        const bool a = selection.isSelected(i);
        const bool b = selection.isSelected(j);
        selection.set(b, i, false);
        selection.set(a, j, false);
    }
}

// True at the first vertex of the other item that the contour contains. Only vertices are tested,
// not crossing edges, and two items that both lack a slice count as being on the same one.
bool ModelItem::partiallyContains(const ModelItem& other) const
{
    if (!isClosed() || slice_ != other.slice_) return false;
    const Curve<int> contour(vertices_, false);
    for (int i = 0; i < other.getSize(); ++i)
        if (contour.contains(other.vertices_.vertex(i), 0, 1)) return true;
    return false;
}

bool ModelItem::pointNearSegment(const Vector<int>& a, const Vector<int>& b, const Vector<int>& p, int tolerance,
                                 bool withEnds)
{
    // Squared distances are compared throughout, which avoids square roots.
    const Wide tol2 = Wide(tolerance) * tolerance;
    return nearSegment(a[0], a[1], b[0], b[1], p[0], p[1], tol2, static_cast<float>(tol2), withEnds);
}

int ModelItem::findNearestVertex(const Vector<int>& p, int tolerance) const
{
    const Wide tol2 = Wide(tolerance) * tolerance;
    const int px = p[0], py = p[1];
    const int n = getSize();
    return withPositions(vertices_, [&](auto at) {
        int best = -1;
        Wide bestDistance = 0;
        for (int i = 0; i < n; ++i) {
            const int* v = at(i);
            const Wide dx = Wide(v[0]) - px, dy = Wide(v[1]) - py;
            const Wide d = dx * dx + dy * dy;
            // The tolerance is inclusive, and the strict comparison lets the lowest index win a
            // tie. If no vertex is in reach, -1 is returned.
            if (d <= tol2 && (best < 0 || d < bestDistance)) {
                best = i;
                bestDistance = d;
            }
        }
        return best;
    });
}

// Returns the first hit in list order, not the closest. For lines and contours the index is that
// of the vertex ending the segment, so 0 on a polygon means the closing segment.
int ModelItem::findNearVertex(const Vector<int>& p, int tolerance) const
{
    const Wide tol2 = Wide(tolerance) * tolerance;
    const float tol2f = static_cast<float>(tol2);
    const int px = p[0], py = p[1];
    const int n = getSize();
    switch (model_->getProperties().getGeometry()) {
    case Polypoint:
        return withPositions(vertices_, [&](auto at) {
            for (int i = 0; i < n; ++i) {
                const int* v = at(i);
                const Wide dx = Wide(v[0]) - px, dy = Wide(v[1]) - py;
                if (dx * dx + dy * dy <= tol2) return i;
            }
            return -1;
        });
    case Polyline:
    case Polygon: {
        // Each segment starts where the previous one ended: one vertex read per step.
        const bool closed = model_->getProperties().getGeometry() == Polygon;
        // An empty list has no vertex to start from, and an open line needs two. A polygon of one
        // vertex goes on as a segment of length zero, hit through its ends.
        if (n == 0 || (!closed && n < 2)) return -1;
        return withPositions(vertices_, [&](auto at) {
            const int* first = at(closed ? n - 1 : 0);
            int ax = first[0], ay = first[1];
            for (int i = closed ? 0 : 1; i < n; ++i) {
                const int* b = at(i);
                const int bx = b[0], by = b[1];
                if (nearSegment(ax, ay, bx, by, px, py, tol2, tol2f, true)) return i;
                ax = bx;
                ay = by;
            }
            return -1;
        });
    }
    default:
        return -1;
    }
}

int ModelItem::findInsertion(const Vector<int>& p, int tolerance) const
{
    const MPrimitive geometry = model_->getProperties().getGeometry();
    const int n = getSize();
    // Loose points have no segments to split, so the new one goes at the end.
    if (geometry == Polypoint) return n;
    if (geometry != Polygon && geometry != Polyline) return -1;
    const Wide tol2 = Wide(tolerance) * tolerance;
    const float tol2f = static_cast<float>(tol2);
    const int px = p[0], py = p[1];
    if (n < 2) return -1;
    int ax = vertices_.vertex(0)[0], ay = vertices_.vertex(0)[1];
    for (int i = 0; i + 1 < n; ++i) {
        const Vector<int>& b = vertices_.vertex(i + 1);
        const int bx = b[0], by = b[1];
        // The result is the position to pass to insertVertex. Ends are excluded, since a point
        // that projects onto a vertex splits no segment.
        if (nearSegment(ax, ay, bx, by, px, py, tol2, tol2f, false)) return i + 1;
        ax = bx;
        ay = by;
    }
    if (geometry == Polygon && n >= 2) {
        const Vector<int>& a = vertices_.vertex(n - 1);
        const Vector<int>& b = vertices_.vertex(0);
        // The closing segment yields n. On the square (0,0), (10,0), (10,10), (0,10) with
        // tolerance 1, the point (0,5) gives 4.
        if (nearSegment(a[0], a[1], b[0], b[1], px, py, tol2, tol2f, false)) return n;
    }
    return -1;
}

BoundingBox<int> ModelItem::rectifyBox(const BoundingBox<int>& box) const
{
    if (!box.isValid()) return box;
    const ModelItemProperties& defaults = model_->getItemProperties();
    const float size = properties_.definesPointSize() ? properties_.getPointSize() : defaults.getPointSize();
    const float width = properties_.definesLineWidth() ? properties_.getLineWidth() : defaults.getLineWidth();
    // The item's own sizes take precedence over the model's. Point size 3 and line width 1 give a
    // margin of 3, so (10,10)-(20,20) grows to (7,7)-(24,24), the upper side getting one more.
    const int m = std::max(static_cast<int>(size), static_cast<int>(width));
    Vector<int> lo(box.getVertex1()), hi(box.getVertex2());
    for (int a = 0; a < lo.getSize(); ++a) lo[a] -= m;
    for (int a = 0; a < hi.getSize(); ++a) hi[a] += m + 1;
    return BoundingBox<int>(lo, hi);
}

BoundingBox<int> ModelItem::boundingBox() const
{
    const int n = getSize();
    // No vertices give a default box, as there is no first vertex to start the minimum and maximum
    // from.
    if (n == 0) return BoundingBox<int>();
    int lo[2], hi[2];
    withPositions(vertices_, [&](auto at) {
        const int* v = at(0);
        lo[0] = hi[0] = v[0];
        lo[1] = hi[1] = v[1];
        for (int i = 1; i < n; ++i) {
            v = at(i);
            lo[0] = std::min(lo[0], v[0]);
            hi[0] = std::max(hi[0], v[0]);
            lo[1] = std::min(lo[1], v[1]);
            hi[1] = std::max(hi[1], v[1]);
        }
        return 0;
    });
    return rectifyBox(BoundingBox<int>(point(lo[0], lo[1]), point(hi[0], hi[1])));
}

// Box of vertex i and the vertices joined to it, without the drawing margin; i must be a valid
// index. Lists of one or two vertices are settled first, so the later cases can count on three. In
// a closed contour of five, i = 0 takes vertices 4, 0 and 1.
BoundingBox<int> ModelItem::neighbourhoodBox(int i) const
{
    const int n = getSize();
    if (model_->getProperties().getGeometry() == Polypoint) return boxOf(vertices_, {i});
    if (n == 1) return boxOf(vertices_, {0});
    if (n == 2) return boxOf(vertices_, {0, 1});
    if (isClosed()) return boxOf(vertices_, {i == 0 ? n - 1 : i - 1, i, i == n - 1 ? 0 : i + 1});
    if (i == 0) return boxOf(vertices_, {0, 1});
    if (i == n - 1) return boxOf(vertices_, {n - 2, n - 1});
    return boxOf(vertices_, {i - 1, i, i + 1});
}

void ModelItem::computeVertexUpdateBox(int i) { updateBox_ = neighbourhoodBox(i); }

// Copies the vertices into a new shape of coordinate type T, which the caller has to delete. A
// geometry other than the three handled gives a null pointer.
template <class T>
Shape<T>* ModelItem::toShape() const
{
    const int n = getSize();
    Vertices<T>* shape = nullptr;
    switch (model_->getProperties().getGeometry()) {
    case Polygon: shape = new Curve<T>(2, 0, std::max(n, 1), 20, false); break;
    case Polyline: shape = new Curve<T>(2, 0, std::max(n, 1), 20, true); break;
    case Polypoint: shape = new Vertices<T>(2, 0, std::max(n, 1), 20); break;
    default: return nullptr;
    }
    Vector<T> v(2);
    for (int i = 0; i < n; ++i) {
        const Vector<int>& p = vertices_.vertex(i);
        v[0] = static_cast<T>(p[0]);
        v[1] = static_cast<T>(p[1]);
        shape->append(v);
    }
    return shape;
}

// The template is defined in this file, so other files can link only against the coordinate types
// listed here.
template Shape<int>* ModelItem::toShape<int>() const;
template Shape<float>* ModelItem::toShape<float>() const;
template Shape<double>* ModelItem::toShape<double>() const;
template Shape<long double>* ModelItem::toShape<long double>() const;
