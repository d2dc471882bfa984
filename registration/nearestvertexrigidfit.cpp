/*
 * Fits a set of shapes onto a target set by one scale, fixed at the start, and a series of rigid
 * moves. The constructor prepares point lists, search trees and surfaces of the target; start()
 * then makes a Candidate, which step() moves by nearest vertices and refine() by tangent planes,
 * and residuals() and error() measure it in both directions. The candidate carries the moved
 * points together with the map that produced them (linear, offset), and each move must update
 * both. The target side is only read after construction, so one object can serve many candidates.
 */
#include "registration/nearestvertexrigidfit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "geometry/constvertexiterator.h"
#include "geometry/quadmesh.h"
#include "geometry/shapeset.h"
#include "geometry/trimesh.h"
#include "geometry/trimeshquery.h"
#include "geometry/vertexstack.h"
#include "registration/leastsquaresrigidshaperegistration.h"

namespace {

// The vertices of a shape and of its attached shapes, as a point list of its own.
template <class T>
std::unique_ptr<Vertices<T>> ownPoints(const Shape<T>& shape)
{
    std::vector<const Vector<T>*> found;
    for (ConstVertexIterator<T> it(shape); it.current(); it++) found.push_back(it.current());
    // Declared outside the branch because found keeps pointers into it until the points are
    // appended.
    VertexStack<T> attached;
    if (shape.hasExtensions()) {
        attached = shape.getExtensions().asVertexStack();
        for (ConstVertexIterator<T> it(attached); it.current(); it++) found.push_back(it.current());
    }
    // A shape without vertices gives an empty list of dimension 0; the callers test the vertex
    // count before they read the first vertex.
    const int space = found.empty() ? 0 : found.front()->getSize();
    const int n = static_cast<int>(found.size());
    auto points = std::make_unique<Vertices<T>>(space, 0, n, n);
    for (const Vector<T>* p : found) points->append(*p);
    return points;
}

// The sum runs in double whatever T is, over as many coordinates as p has, so q must not be
// shorter. (1, 2) and (4, 6) give 9 + 16 = 25.
template <class T>
double squaredDistance(const Vector<T>& p, const Vector<T>& q)
{
    double sum = 0;
    for (int a = 0; a < p.getSize(); ++a) {
        const double d = static_cast<double>(p[a]) - static_cast<double>(q[a]);
        sum += d * d;
    }
    return sum;
}

// Centroid and root mean square distance from it of the vertices of point lists.
template <class T>
void spreadOf(const std::vector<Vertices<T>*>& lists, int space, std::vector<double>& centre, double& radius)
{
    centre.assign(static_cast<std::size_t>(space), 0.0);
    long long n = 0;
    for (const Vertices<T>* points : lists)
        for (int k = 0; k < points->getNumVertices(); ++k, ++n)
            for (int a = 0; a < space; ++a)
                centre[static_cast<std::size_t>(a)] += static_cast<double>((*points)[k][a]);
    // With no vertices at all the divisor is 1, so centre and radius come out as 0 instead of NaN.
    for (double& c : centre) c /= static_cast<double>(std::max(1LL, n));
    double sum = 0;
    for (const Vertices<T>* points : lists)
        for (int k = 0; k < points->getNumVertices(); ++k)
            for (int a = 0; a < space; ++a) {
                const double d = static_cast<double>((*points)[k][a]) - centre[static_cast<std::size_t>(a)];
                sum += d * d;
            }
    // Each vertex counts alike, so a densely sampled shape weighs more. The points 0 and 2 on a
    // line give centre 1 and radius 1.
    radius = std::sqrt(sum / static_cast<double>(std::max(1LL, n)));
}

// The triangles of a mesh of three-dimensional curves: its quads, and for closed curves
// its first and last curves closed by fans to their centroids; none for another shape.
template <class T>
std::unique_ptr<TriMesh<T>> surfaceOf(const Shape<T>& shape)
{
    const auto* mesh = dynamic_cast<const QuadMesh<T>*>(&shape);
    // One curve is enough here: it has no quads, but if closed it still gets its two fans.
    if (!mesh || mesh->getHeight() < 1) return nullptr;
    const int height = mesh->getHeight(), width = mesh->getWidth();
    if (width < 3) return nullptr;
    // Vertex numbers below are computed as level * width + position, which holds only if all
    // curves have the same number of points.
    for (int i = 0; i < height; ++i)
        if (mesh->level(i).getNumVertices() != width || mesh->level(i).vertex(0).getSize() != 3) return nullptr;
    const bool closed = !mesh->isOpen();
    const int body = height * width;
    // The curves' vertices come first, level by level; the two end centroids of a closed mesh
    // follow at body and body + 1.
    auto surface = std::make_unique<TriMesh<T>>(3, body + (closed ? 2 : 0), 0, 0);
    for (int i = 0, k = 0; i < height; ++i)
        for (int j = 0; j < width; ++j, ++k) surface->vertex(k) = mesh->level(i).vertex(j);
    std::vector<unsigned int> corners;
    const auto w = static_cast<unsigned int>(width);
    const unsigned int across = closed ? w : w - 1;
    for (unsigned int i = 1; i < static_cast<unsigned int>(height); ++i)
        for (unsigned int j = 0; j < across; ++j) {
            // The remainder closes the ring; on an open curve j stops at w - 2 and it has no
            // effect. With w = 4, i = 1, j = 3, a is 3 and b is 0, which gives the triangles 3 7 4
            // and 3 4 0.
            const unsigned int a = (i - 1) * w + j, b = (i - 1) * w + (j + 1) % w;
            corners.insert(corners.end(), {a, a + w, b + w, a, b + w, b});
        }
    if (closed) {
        // The fans must come after all quad triangles: surfacesOf() sets bodyFaces by this order,
        // and distance() tells the ends from the body by it.
        for (int end = 0; end < 2; ++end) {
            const int level = end == 0 ? 0 : height - 1;
            const auto centre = static_cast<unsigned int>(body + end);
            Vector<T>& c = surface->vertex(static_cast<int>(centre));
            c = mesh->level(level).cog();
            const unsigned int first = static_cast<unsigned int>(level) * w;
            for (unsigned int j = 0; j < w; ++j) corners.insert(corners.end(), {centre, first + j, first + (j + 1) % w});
        }
    }
    surface->setTriangles(std::move(corners));
    return surface;
}

using Point3 = std::array<double, 3>;

Point3 minus(const Point3& a, const Point3& b)
{
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}

Point3 cross(const Point3& a, const Point3& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

double norm(const Point3& a)
{
    return std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
}

// Volume, first and second moments of a solid, by the signed tetrahedra of its faces.
struct Moments {
    double volume = 0;
    // Integral of the position over the solid; divided by the volume it is the centroid.
    Point3 first{};
    // Integrals of the products of two coordinates, taken about the origin and not about the
    // centroid.
    double second[3][3] = {};

    // The tetrahedron of the origin and a triangle.
    void add(const Point3& a, const Point3& b, const Point3& c)
    {
        const Point3 bc = cross(b, c);
        // The sign tells which way the triangle turns as seen from the origin, so over a closed
        // surface the parts outside the solid cancel. The three unit vectors in order give 1/6.
        const double v = (a[0] * bc[0] + a[1] * bc[1] + a[2] * bc[2]) / 6.0;
        const Point3 s = {a[0] + b[0] + c[0], a[1] + b[1] + c[1], a[2] + b[2] + c[2]};
        volume += v;
        for (int i = 0; i < 3; ++i) {
            // The centroid of a tetrahedron with one corner at the origin is a quarter of the sum
            // of the other three.
            first[static_cast<std::size_t>(i)] += v * s[static_cast<std::size_t>(i)] / 4.0;
            for (int j = 0; j < 3; ++j) {
                const auto u = static_cast<std::size_t>(i), w = static_cast<std::size_t>(j);
                // Exact for a tetrahedron with a corner at the origin. For the unit vectors and i
                // = j = 0 it adds (1/6) / 20 * (1 + 1) = 1/60.
                second[i][j] += v / 20.0 * (a[u] * a[w] + b[u] * b[w] + c[u] * c[w] + s[u] * s[w]);
            }
        }
    }
    // A sign of -1 reverses a body whose faces turn inwards; volume and moments must change sign
    // together or the centroid would be wrong.
    void add(const Moments& m, double sign)
    {
        volume += sign * m.volume;
        for (std::size_t i = 0; i < 3; ++i) {
            first[i] += sign * m.first[i];
            for (std::size_t j = 0; j < 3; ++j) second[i][j] += sign * m.second[i][j];
        }
    }
};

// The moments of the body a mesh of closed curves encloses, its curves taken about the
// origin o. Beyond its first and last curves the body goes on as a paraboloid, to where
// the curves' areas, extrapolated from the last two, come to nothing (at most the end
// curve's radius, flat where they do not shrink): so that it does not depend on where
// the outer sections fall.
template <class T>
bool bodyMoments(const QuadMesh<T>& mesh, const Point3& o, Moments& out)
{
    const int height = mesh.getHeight();
    // Each dome is extrapolated from an end curve and its neighbour, so two curves are the least,
    // and open curves enclose no body.
    if (height < 2 || mesh.isOpen()) return false;
    const int width = mesh.getWidth();
    if (width < 3) return false;
    using Ring = std::vector<Point3>;
    std::vector<Ring> rings;
    for (int i = 0; i < height; ++i) {
        const Curve<T>& curve = mesh.level(i);
        if (curve.getNumVertices() != width || curve.vertex(0).getSize() != 3) return false;
        Ring ring;
        for (int j = 0; j < width; ++j) {
            const Vector<T>& p = curve.vertex(j);
            // Taking the points relative to o, which lies on one of the meshes, keeps the
            // tetrahedra small, so a body far from the origin does not lose its digits to
            // cancellation.
            ring.push_back({static_cast<double>(p[0]) - o[0], static_cast<double>(p[1]) - o[1],
                            static_cast<double>(p[2]) - o[2]});
        }
        rings.push_back(std::move(ring));
    }
    // The mean of the ring's vertices, which is not the centroid of its area when they are
    // unevenly spaced.
    const auto centroid = [](const Ring& ring) {
        Point3 c{};
        for (const Point3& p : ring)
            for (std::size_t a = 0; a < 3; ++a) c[a] += p[a] / static_cast<double>(ring.size());
        return c;
    };
    const auto area = [&centroid](const Ring& ring) {
        const Point3 c = centroid(ring);
        Point3 sum{};
        for (std::size_t j = 0; j < ring.size(); ++j) {
            // Half the sum of these products is the ring's vector area; for a flat ring its length
            // is the enclosed area.
            const Point3 n = cross(minus(ring[j], c), minus(ring[(j + 1) % ring.size()], c));
            for (std::size_t a = 0; a < 3; ++a) sum[a] += n[a] / 2;
        }
        return norm(sum);
    };
    // The dome beyond an end ring, from its neighbour inwards: rings of the end's shape,
    // shrunk by f at (1 - f^2) of the height, and its tip.
    const auto dome = [&](const Ring& end, const Ring& inner) {
        const Point3 c = centroid(end), towards = minus(c, centroid(inner));
        const double gap = norm(towards), a = area(end), before = area(inner);
        // The area is continued in a straight line to 0: an area of 10 before, 6 at the end and a
        // gap of 2 give 6 * 2 / 4 = 3. An area that does not shrink gives height 0, a flat lid.
        double h = before > a && gap > 0 ? a * gap / (before - a) : 0.0;
        // The cap is the radius of the circle of the same area; without it two nearly equal areas
        // would give an extremely long dome.
        h = std::min(h, std::sqrt(a / std::numbers::pi));
        std::vector<Ring> out;
        // Shrinking by f scales the area by f * f, so the area falls linearly with height: the
        // ring for 0.5 lies at 0.75 h. The last ring has all its points in the tip, which closes
        // the surface.
        for (const double f : {0.75, 0.5, 0.25, 0.0}) {
            Ring ring;
            for (const Point3& p : end) {
                Point3 q{};
                for (std::size_t k = 0; k < 3; ++k)
                    q[k] = c[k] + f * (p[k] - c[k]) + (gap > 0 ? (1 - f * f) * h * towards[k] / gap : 0.0);
                ring.push_back(q);
            }
            out.push_back(std::move(ring));
        }
        return out;
    };
    std::vector<Ring> begin = dome(rings.front(), rings[1]);
    std::vector<Ring> end = dome(rings.back(), rings[rings.size() - 2]);
    // The first dome was built outwards, so it is reversed: the rings then run from one tip along
    // the curves to the other.
    std::vector<Ring> all(begin.rbegin(), begin.rend());
    all.insert(all.end(), rings.begin(), rings.end());
    all.insert(all.end(), end.begin(), end.end());
    // Summed apart from out, because the sign has to be settled for this mesh alone before its
    // moments join those of others.
    Moments m;
    for (std::size_t i = 1; i < all.size(); ++i)
        for (std::size_t j = 0; j < static_cast<std::size_t>(width); ++j) {
            const std::size_t k = (j + 1) % static_cast<std::size_t>(width);
            // Every quad is split with the same order of corners, so all faces turn the same way
            // and their signed volumes add up. At a tip one of the two triangles has no area and
            // adds nothing.
            m.add(all[i - 1][j], all[i][j], all[i][k]);
            m.add(all[i - 1][j], all[i][k], all[i - 1][k]);
        }
    // Faces turned inwards give the volume's sign.
    out.add(m, m.volume < 0 ? -1.0 : 1.0);
    return true;
}

} // namespace

// Adds up the bodies of all reference meshes and turns the sums into volume, centroid and second
// moments per volume about the centroid. One reference that is not a suitable mesh makes the whole
// set count as having no body, since a partial volume would falsify the scale in start(). On
// failure body keeps its old contents.
template <class T>
bool NearestVertexRigidFit<T>::bodyOf(const ShapeSet<T>& set, Body& body)
{
    Moments sum;
    Point3 o{};
    bool found = false;
    for (int j = 0; j < set.getSize(); ++j) {
        if (!set.isReference(j) || !set[j]) continue;
        const auto* mesh = dynamic_cast<const QuadMesh<T>*>(set[j]);
        if (!mesh || mesh->getHeight() < 2) return false;
        if (!found) {
            const Vector<T>& p = mesh->level(0).vertex(0);
            if (p.getSize() != 3) return false;
            // The first vertex found serves all the meshes, because moments can be added only when
            // taken about the same point.
            o = {static_cast<double>(p[0]), static_cast<double>(p[1]), static_cast<double>(p[2])};
            found = true;
        }
        if (!bodyMoments(*mesh, o, sum)) return false;
    }
    // Written as a negated comparison so that a NaN volume is refused as well.
    if (!found || !(sum.volume > 0)) return false;
    body.volume = sum.volume;
    for (std::size_t i = 0; i < 3; ++i) {
        body.centroid[i] = o[i] + sum.first[i] / sum.volume;
        // The shift to the centroid subtracts the product of the means; o drops out. On one axis,
        // equal weights at 0 and 2 give a mean square of 2 less 1 * 1, which is 1.
        for (std::size_t j = 0; j < 3; ++j)
            body.second[i][j] = sum.second[i][j] / sum.volume - sum.first[i] * sum.first[j] / (sum.volume * sum.volume);
    }
    return true;
}

// Per slot of a set, its reference structure's surface (or its vertices alone).
template <class T>
struct NearestVertexRigidFit<T>::Surfaces {
    // A slot holds either a mesh with its query or points with their tree, or nothing when it
    // cannot be measured. Members are destroyed in reverse order, so the query goes before its
    // mesh and the tree before its points.
    struct Slot {
        std::unique_ptr<TriMesh<T>> mesh;
        std::unique_ptr<TriMeshQuery<T>> query;
        std::unique_ptr<Vertices<T>> points;
        std::unique_ptr<KDTree<T>> tree;
        // Of a mesh: its curves' vertices (listed first) and the faces between them (the
        // fans of its ends come after).
        int bodyVertices = std::numeric_limits<int>::max();
        // The largest int stands for no limit: for a slot of plain points the min() in residuals()
        // then takes the whole list.
        int bodyFaces = std::numeric_limits<int>::max();
    };
    // Indexed by the set's slot number, not by the position in targets_.
    std::vector<Slot> slots;
    // Of the set's body (0 without one).
    double volume = 0;

    // Distance from p to the structure in slot j; negative where its nearest point lies on
    // an end of a mesh, beyond the outer sections, where the surface is not known.
    double distance(int j, const Vector<T>& p) const
    {
        const Slot& s = slots[static_cast<std::size_t>(j)];
        if (s.query) {
            Vector<T> on;
            int face = 0;
            const double d = static_cast<double>(s.query->closestPoint(p, on, face));
            return face < s.bodyFaces ? d : -1.0;
        }
        // Without a surface the distance goes to the nearest vertex, so it is never negative.
        return std::sqrt(squaredDistance(p, s.tree->nearestVertex(p)));
    }
    int bodyVertices(int j) const { return slots[static_cast<std::size_t>(j)].bodyVertices; }
    // distance() uses the index and the tree unchecked, so it may be called only for a slot that
    // passes here.
    bool has(int j) const
    {
        return j >= 0 && static_cast<std::size_t>(j) < slots.size() && (slots[static_cast<std::size_t>(j)].query ||
                                                                          slots[static_cast<std::size_t>(j)].tree);
    }
};

// Prepares just the slots named in targets_, so the constructor may call it only once targets_ and
// space_ are filled. Everything is built in the set's own, unmoved frame, which lets candidates of
// the same set share the result whatever their start.
template <class T>
std::shared_ptr<const typename NearestVertexRigidFit<T>::Surfaces> NearestVertexRigidFit<T>::surfacesOf(
    const ShapeSet<T>& set) const
{
    auto surfaces = std::make_shared<Surfaces>();
    surfaces->slots.resize(static_cast<std::size_t>(std::max(0, set.getSize())));
    Body body;
    if (bodyOf(set, body)) surfaces->volume = body.volume;
    for (const Target& target : targets_) {
        const int j = target.slot;
        if (j >= set.getSize() || !set.isReference(j) || !set[j]) continue;
        typename Surfaces::Slot& slot = surfaces->slots[static_cast<std::size_t>(j)];
        slot.mesh = surfaceOf(*set[j]);
        if (slot.mesh) {
            // The cast cannot fail, since surfaceOf() returns a surface only for a quad mesh.
            const auto& mesh = dynamic_cast<const QuadMesh<T>&>(*set[j]);
            slot.bodyVertices = mesh.getHeight() * mesh.getWidth();
            // Two triangles for each quad: 5 curves of 8 points give 2 * 4 * 8 = 64 faces when
            // closed and 2 * 4 * 7 = 56 when open.
            slot.bodyFaces = 2 * (mesh.getHeight() - 1) * (mesh.isOpen() ? mesh.getWidth() - 1 : mesh.getWidth());
            slot.query = std::make_unique<TriMeshQuery<T>>();
            slot.query->setTriMesh(*slot.mesh);
            continue;
        }
        slot.points = ownPoints(*set[j]);
        // Points of another dimension cannot be compared with the target; the slot stays empty and
        // has() reports it.
        if (slot.points->getNumVertices() == 0 || slot.points->vertex(0).getSize() != space_) {
            slot.points.reset();
            continue;
        }
        slot.tree = std::make_unique<KDTree<T>>();
        slot.tree->setShape(*slot.points);
        slot.tree->build();
    }
    return surfaces;
}

template <class T>
NearestVertexRigidFit<T>::NearestVertexRigidFit(const ShapeSet<T>& target)
{
    std::vector<Vertices<T>*> lists;
    for (int j = 0; j < target.getSize(); ++j) {
        if (!target.isReference(j) || !target[j]) continue;
        Target entry;
        entry.slot = j;
        entry.points = ownPoints(*target[j]);
        // An empty reference gets no entry, so positions in targets_ and slot numbers can differ:
        // a candidate's moving lists go by position, the surfaces by slot.
        if (entry.points->getNumVertices() == 0) continue;
        // All references must share one dimension, because spreadOf() reads this many coordinates
        // from every list.
        space_ = entry.points->vertex(0).getSize();
        entry.tree = std::make_unique<KDTree<T>>();
        entry.tree->setShape(*entry.points);
        entry.tree->build();
        lists.push_back(entry.points.get());
        // The list lives on the heap, so moving the entry does not change the address of the
        // points given to the tree.
        targets_.push_back(std::move(entry));
    }
    spreadOf(lists, space_, centre_, radius_);
    targetSurfaces_ = surfacesOf(target);
    targetVolume_ = targetSurfaces_->volume;
}

template <class T>
NearestVertexRigidFit<T>::~NearestVertexRigidFit() = default;

// Places the set by R and t, then scales it about its own vertex centroid and carries that
// centroid onto the target's. Surfaces from an earlier candidate of the same set can be passed in
// as own, which saves building them again.
template <class T>
typename NearestVertexRigidFit<T>::Candidate NearestVertexRigidFit<T>::start(const ShapeSet<T>& set,
                                                                             const SquareMatrix<T>& R,
                                                                             const Vector<T>& t,
                                                                             std::shared_ptr<const Surfaces> own) const
{
    Candidate c;
    // Collects only the rotations made after the start; R itself goes into linear.
    c.turn.setIdentity(space_);
    c.own = own ? std::move(own) : surfacesOf(set);
    c.moving.resize(targets_.size());
    std::vector<Vertices<T>*> lists;
    for (std::size_t s = 0; s < targets_.size(); ++s) {
        const int j = targets_[s].slot;
        // The entry stays null for a structure the set does not have, and the later loops skip it.
        if (j >= set.getSize() || !set.isReference(j) || !set[j]) continue;
        c.moving[s] = ownPoints(*set[j]);
        Vertices<T>& points = *c.moving[s];
        // An R of the wrong size drops every structure, so the candidate comes back settled and
        // empty.
        if (points.getNumVertices() == 0 || points.vertex(0).getSize() != space_ || R.getSize() != space_) {
            c.moving[s].reset();
            continue;
        }
        for (int k = 0; k < points.getNumVertices(); ++k) points[k] = R * points[k] + t;
        lists.push_back(&points);
    }
    if (lists.empty()) {
        // With nothing to move, step() returns at once and error() gives infinity.
        c.settled = true;
        return c;
    }
    std::vector<double> centre;
    double radius = 0;
    spreadOf(lists, space_, centre, radius);
    // The bodies' volumes where both have one, else the vertices' spreads.
    const double scale = targetVolume_ > 0 && c.own->volume > 0 ? std::cbrt(targetVolume_ / c.own->volume)
                         : radius > 0                           ? radius_ / radius
                                                                : 1.0;
    // The scale stays fixed from here on, since the steps only turn and shift. Volumes of 27 and 8
    // give the cube root of 3.375, which is 1.5; without volumes, vertices that all coincide have
    // radius 0 and keep scale 1.
    c.scale = scale;
    // p -> centre_ + scale (R p + t - centre).
    c.linear = R;
    // The copies of t only give offset and centre their length; every entry is overwritten below.
    c.offset = t;
    c.centre = t;
    for (int a = 0; a < space_; ++a) {
        const auto i = static_cast<std::size_t>(a);
        for (int b = 0; b < space_; ++b) c.linear[a][b] = static_cast<T>(scale * static_cast<double>(R[a][b]));
        // On one axis without a turn, with t = 1, centre 4, target centre 10 and scale 2, this is
        // 10 + 2 * (1 - 4) = 4. The point p = 3, placed at 4, then goes to 2 * 3 + 4 = 10.
        c.offset[a] = static_cast<T>(centre_[i] + scale * (static_cast<double>(t[a]) - centre[i]));
        c.centre[a] = static_cast<T>(centre[i]);
    }
    for (Vertices<T>* list : lists) {
        Vertices<T>& points = *list;
        for (int k = 0; k < points.getNumVertices(); ++k)
            for (int a = 0; a < space_; ++a) {
                const auto i = static_cast<std::size_t>(a);
                points[k][a] = static_cast<T>(centre_[i] + scale * (static_cast<double>(points[k][a]) - centre[i]));
            }
    }
    return c;
}

// Iterative closest point: pairs vertices with their nearest target vertices, fits rigidly and
// repeats until the pairs no longer change. The limit until counts all steps of the candidate so
// far, so a candidate can be advanced a little, compared with others and continued later.
template <class T>
void NearestVertexRigidFit<T>::step(Candidate& c, int until) const
{
    std::vector<const Vector<T>*> paired;
    while (!c.settled && c.steps < until) {
        Vertices<T> all(space_, 0, 0, 0), partners(space_, 0, 0, 0);
        paired.clear();
        double sum = 0;
        for (std::size_t s = 0; s < targets_.size(); ++s) {
            if (!c.moving[s]) continue;
            // An even share of each structure's vertices, in their order, steers the steps.
            const int n = c.moving[s]->getNumVertices();
            // Rounded up, so no structure gives more than StepPoints vertices: if that were 100,
            // 250 vertices would give a stride of 3 and 84 points.
            const int stride = (n + StepPoints - 1) / StepPoints;
            for (int k = 0; k < n; k += stride) {
                const Vector<T>& p = (*c.moving[s])[k];
                const Vector<T>& q = targets_[s].tree->nearestVertex(p);
                all.append(p);
                partners.append(q);
                // The addresses stand for the partners. They can be compared between steps because
                // the target's lists stay in place and the vertices are visited in the same order.
                paired.push_back(&q);
                sum += squaredDistance(p, q);
            }
        }
        // Measured before the move of this round, so it belongs to the pairs just found.
        c.stepError = std::sqrt(sum / static_cast<double>(paired.size()));
        // With the same partners the last fit was already the best one, and another would move
        // nothing.
        if (paired == c.paired) {
            c.settled = true;
            break;
        }
        paired.swap(c.paired);
        LeastSquaresRigidShapeRegistration<T> fit;
        fit.fit(all, partners);
        // A failed fit leaves the registration empty: the points stay where they are.
        if (fit.getRotationMatrix().getSize() != space_) {
            c.settled = true;
            break;
        }
        // Point by point: each vertex of the lists is its own.
        for (const auto& points : c.moving)
            if (points)
                for (int k = 0; k < points->getNumVertices(); ++k) fit.apply((*points)[k]);
        // All vertices were moved, not just the sampled ones, and the map must follow: a fit x ->
        // F x + f turns linear L and offset o into F L and F o + f.
        c.turn = fit.getRotationMatrix() * c.turn;
        c.linear = fit.getRotationMatrix() * c.linear;
        c.offset = fit.getRotationMatrix() * c.offset + fit.getTranslationVector();
        ++c.steps;
    }
}

// Point-to-plane steps for three-dimensional sets whose target has surfaces. It changes neither
// the step count nor the settled flag. With fewer than six usable vertices it returns at once and
// leaves the candidate where it is.
template <class T>
void NearestVertexRigidFit<T>::refine(Candidate& c, int steps) const
{
    // Each step the least-squares small turn w and shift u about the vertices' centroid g
    // that carry every vertex p onto the tangent plane of its nearest surface point q
    // (normal n): rows (p - g) x n, n against (q - p) . n; the turn then made exact.
    for (int n = 0; n < steps; ++n) {
        // The three lists run in parallel: entry k is a vertex, its nearest surface point and the
        // unit normal there.
        std::vector<std::array<double, 3>> from, onto, normals;
        for (std::size_t s = 0; s < targets_.size(); ++s) {
            if (!c.moving[s]) continue;
            const auto& slot = targetSurfaces_->slots[static_cast<std::size_t>(targets_[s].slot)];
            // A target structure without a surface has no normals, so it does not steer the step,
            // but its points are still moved along below.
            if (!slot.query) continue;
            const int size = c.moving[s]->getNumVertices();
            const int stride = (size + StepPoints - 1) / StepPoints;
            for (int k = 0; k < size; k += stride) {
                const Vector<T>& p = (*c.moving[s])[k];
                Vector<T> q = p;
                int face = 0;
                slot.query->closestPoint(p, q, face);
                const Vector<unsigned int>& corners = slot.mesh->getTriangleIndexes(static_cast<unsigned int>(face));
                std::array<double, 3> a{}, b{}, e{};
                for (int x = 0; x < 3; ++x) {
                    const auto at = static_cast<std::size_t>(x);
                    a[at] = static_cast<double>(slot.mesh->vertex(static_cast<int>(corners[1]))[x]) -
                            static_cast<double>(slot.mesh->vertex(static_cast<int>(corners[0]))[x]);
                    b[at] = static_cast<double>(slot.mesh->vertex(static_cast<int>(corners[2]))[x]) -
                            static_cast<double>(slot.mesh->vertex(static_cast<int>(corners[0]))[x]);
                }
                e = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
                const double length = std::sqrt(e[0] * e[0] + e[1] * e[1] + e[2] * e[2]);
                // A triangle without area has no normal, and dividing by its length would spread
                // NaN through the sums.
                if (!(length > 0)) continue;
                for (double& x : e) x /= length;
                from.push_back({static_cast<double>(p[0]), static_cast<double>(p[1]), static_cast<double>(p[2])});
                onto.push_back({static_cast<double>(q[0]), static_cast<double>(q[1]), static_cast<double>(q[2])});
                normals.push_back(e);
            }
        }
        // Three unknowns of the turn and three of the shift need at least six rows.
        if (from.size() < 6 || space_ != 3) return;
        std::array<double, 3> g{};
        for (const auto& p : from)
            for (std::size_t x = 0; x < 3; ++x) g[x] += p[x] / static_cast<double>(from.size());
        // Normal equations: columns 0 to 5 hold the products of the rows, column 6 the right-hand
        // side. Unknowns 0 to 2 are the turn, 3 to 5 the shift.
        double m[6][7] = {};
        double sum = 0;
        for (std::size_t k = 0; k < from.size(); ++k) {
            const auto& p = from[k];
            const auto& e = normals[k];
            const std::array<double, 3> r = {p[0] - g[0], p[1] - g[1], p[2] - g[2]};
            // A small turn w and shift u move the vertex by w x r + u; its part along the normal
            // is w . (r x e) + u . e, which gives these six factors.
            const double row[6] = {r[1] * e[2] - r[2] * e[1], r[2] * e[0] - r[0] * e[2], r[0] * e[1] - r[1] * e[0],
                                   e[0], e[1], e[2]};
            // Signed distance to the tangent plane. Reversing the normal changes the sign of row
            // and rhs together, so it does not matter which way a triangle faces.
            const double rhs = (onto[k][0] - p[0]) * e[0] + (onto[k][1] - p[1]) * e[1] + (onto[k][2] - p[2]) * e[2];
            sum += rhs * rhs;
            for (int a = 0; a < 6; ++a) {
                for (int b = 0; b < 6; ++b) m[a][b] += row[a] * row[b];
                m[a][6] += row[a] * rhs;
            }
        }
        c.stepError = std::sqrt(sum / static_cast<double>(from.size()));
        // Turns the surfaces do not tell (about a sphere's centre) are damped, not taken.
        double trace = 0;
        for (int a = 0; a < 6; ++a) trace += m[a][a];
        // Being proportional to the trace, the damping keeps its relative size whatever the number
        // of vertices.
        for (int a = 0; a < 6; ++a) m[a][a] += 1e-9 * trace + 1e-300;
        // Gauss-Jordan elimination with row pivoting: each column is cleared above and below the
        // pivot, so the matrix ends up diagonal and every unknown takes one division.
        for (int col = 0; col < 6; ++col) {
            int pivot = col;
            for (int r = col + 1; r < 6; ++r)
                if (std::abs(m[r][col]) > std::abs(m[pivot][col])) pivot = r;
            // Without a usable pivot the points and the map stay as the previous step left them.
            if (!(std::abs(m[pivot][col]) > 0)) return;
            for (int x = 0; x < 7; ++x) std::swap(m[col][x], m[pivot][x]);
            for (int r = 0; r < 6; ++r) {
                if (r == col) continue;
                const double f = m[r][col] / m[col][col];
                // Earlier columns of the pivot row are already 0, so the update can start at col.
                for (int x = col; x < 7; ++x) m[r][x] -= f * m[col][x];
            }
        }
        double w[3], u[3];
        for (int a = 0; a < 3; ++a) {
            w[a] = m[a][6] / m[a][a];
            u[a] = m[a + 3][6] / m[a + 3][a + 3];
        }
        const double angle = std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]);
        // Rodrigues: the turn by angle about w / angle.
        SquareMatrix<T> turn;
        turn.setIdentity(3);
        // Without a turn the identity stands; dividing by an angle of 0 would give no axis.
        if (angle > 0) {
            const double k[3] = {w[0] / angle, w[1] / angle, w[2] / angle};
            const double cs = std::cos(angle), sn = std::sin(angle);
            for (int a = 0; a < 3; ++a)
                for (int b = 0; b < 3; ++b) {
                    double v = (1 - cs) * k[a] * k[b] + (a == b ? cs : 0.0);
                    if (a != b) {
                        // The indices 0, 1 and 2 add up to 3, so this is the remaining axis. The
                        // sign is minus for (0, 1), (1, 2) and (2, 0): entry [0][1] gets -sn *
                        // k[2], entry [1][0] gets +sn * k[2].
                        const int other = 3 - a - b;
                        const double sign = ((a + 1) % 3 == b) ? -1.0 : 1.0;
                        v += sign * sn * k[other];
                    }
                    turn[a][b] = static_cast<T>(v);
                }
        }
        // p -> turn (p - g) + g + u.
        Vector<T> shift(3u);
        for (int a = 0; a < 3; ++a) {
            double v = g[static_cast<std::size_t>(a)] + u[a];
            for (int b = 0; b < 3; ++b) v -= static_cast<double>(turn[a][b]) * g[static_cast<std::size_t>(b)];
            shift[a] = static_cast<T>(v);
        }
        for (const auto& points : c.moving)
            if (points)
                for (int k = 0; k < points->getNumVertices(); ++k) (*points)[k] = turn * (*points)[k] + shift;
        // Because the turn is an exact rotation and not the linearised one, linear stays c.scale
        // times a rotation, which residuals() relies on to invert it by its transpose.
        c.turn = turn * c.turn;
        c.linear = turn * c.linear;
        c.offset = turn * c.offset + shift;
        // Tested after the move has been applied, so the last tiny step is kept. The limit for the
        // shift grows with the target's radius, the one for the angle needs no such measure.
        if (angle < 1e-7 && std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]) < 1e-7 * (1 + radius_)) return;
    }
}

// Collects distances both ways, all in the target's units, from the moved vertices to the target
// and from the target's vertices to the set. One direction alone would hide a set that covers just
// part of the target. Bringing the target's vertices back into the set's frame avoids rebuilding
// its surfaces for every position.
template <class T>
std::vector<double> NearestVertexRigidFit<T>::residuals(const Candidate& c) const
{
    std::vector<double> out;
    // The target's vertices taken into the set's frame, p = linear^-1 (q - offset), where
    // linear^-1 = linear^T / scale^2; distances there are 1 / scale of the target's.
    const double scale = c.scale;
    Vector<T> q(static_cast<unsigned int>(space_));
    for (std::size_t s = 0; s < targets_.size(); ++s) {
        if (!c.moving[s]) continue;
        const int j = targets_[s].slot;
        // A structure that cannot be measured on one side is left out in both directions.
        if (!c.own || !c.own->has(j) || !targetSurfaces_->has(j)) continue;
        // Vertices of the outer sections' ends, or whose nearest point is on one, do not count.
        const Vertices<T>& moving = *c.moving[s];
        // The vertices of a mesh come before those of its attached shapes, so this bound leaves
        // the attached ones out.
        for (int k = 0; k < std::min(moving.getNumVertices(), c.own->bodyVertices(j)); ++k) {
            const double d = targetSurfaces_->distance(j, moving[k]);
            if (d >= 0) out.push_back(d);
        }
        const Vertices<T>& points = *targets_[s].points;
        for (int k = 0; k < std::min(points.getNumVertices(), targetSurfaces_->bodyVertices(j)); ++k) {
            for (int a = 0; a < space_; ++a) {
                double sum = 0;
                for (int b = 0; b < space_; ++b)
                    sum += static_cast<double>(c.linear[b][a]) *
                           (static_cast<double>(points[k][b]) - static_cast<double>(c.offset[b]));
                // Summing over the first index multiplies by the transpose, which for scale times
                // a rotation is the inverse times scale squared. Unturned with scale 2, a
                // difference of 6 gives 2 * 6 / 4 = 3.
                q[a] = static_cast<T>(sum / (scale * scale));
            }
            const double d = c.own->distance(j, q);
            // The negative mark for an end is tested before the distance is brought back to the
            // target's units: 3 in the set's frame at scale 2 counts as 6.
            if (d >= 0) out.push_back(scale * d);
        }
    }
    return out;
}

// Root mean square over both directions, every distance counting alike: 3 and 4 give the root of
// 12.5, about 3.54.
template <class T>
double NearestVertexRigidFit<T>::error(const Candidate& c) const
{
    const std::vector<double> distances = residuals(c);
    // Infinity lets a candidate with nothing to compare lose against one with a finite error,
    // where 0 would make it look perfect.
    if (distances.empty()) return std::numeric_limits<double>::infinity();
    double sum = 0;
    for (double d : distances) sum += d * d;
    return std::sqrt(sum / static_cast<double>(distances.size()));
}

REGISTRATION_FOR_REAL_TYPES(template, NearestVertexRigidFit)
