#include "registration/nearestvertexrigidfit.h"

#include <algorithm>
#include <cmath>

#include "geometry/constvertexiterator.h"
#include "geometry/shapeset.h"
#include "geometry/vertexstack.h"
#include "registration/leastsquaresrigidshaperegistration.h"

namespace {

// The vertices of a shape and of its attached shapes, as a point list of its own.
template <class T>
std::unique_ptr<Vertices<T>> ownPoints(const Shape<T>& shape)
{
    std::vector<const Vector<T>*> found;
    for (ConstVertexIterator<T> it(shape); it.current(); it++) found.push_back(it.current());
    VertexStack<T> attached;
    if (shape.hasExtensions()) {
        attached = shape.getExtensions().asVertexStack();
        for (ConstVertexIterator<T> it(attached); it.current(); it++) found.push_back(it.current());
    }
    const int space = found.empty() ? 0 : found.front()->getSize();
    const int n = static_cast<int>(found.size());
    auto points = std::make_unique<Vertices<T>>(space, 0, n, n);
    for (const Vector<T>* p : found) points->append(*p);
    return points;
}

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

// Appends the distance from every vertex of the list to the nearest vertex of the tree.
template <class T>
void nearestDistances(const Vertices<T>& points, const KDTree<T>& tree, std::vector<double>& out)
{
    for (int k = 0; k < points.getNumVertices(); ++k)
        out.push_back(std::sqrt(squaredDistance(points[k], tree.nearestVertex(points[k]))));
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
    for (double& c : centre) c /= static_cast<double>(std::max(1LL, n));
    double sum = 0;
    for (const Vertices<T>* points : lists)
        for (int k = 0; k < points->getNumVertices(); ++k)
            for (int a = 0; a < space; ++a) {
                const double d = static_cast<double>((*points)[k][a]) - centre[static_cast<std::size_t>(a)];
                sum += d * d;
            }
    radius = std::sqrt(sum / static_cast<double>(std::max(1LL, n)));
}

} // namespace

template <class T>
NearestVertexRigidFit<T>::NearestVertexRigidFit(const ShapeSet<T>& target)
{
    std::vector<Vertices<T>*> lists;
    for (int j = 0; j < target.getSize(); ++j) {
        if (!target.isReference(j) || !target[j]) continue;
        Target entry;
        entry.slot = j;
        entry.points = ownPoints(*target[j]);
        if (entry.points->getNumVertices() == 0) continue;
        space_ = entry.points->vertex(0).getSize();
        entry.tree = std::make_unique<KDTree<T>>();
        entry.tree->setShape(*entry.points);
        entry.tree->build();
        lists.push_back(entry.points.get());
        targets_.push_back(std::move(entry));
    }
    spreadOf(lists, space_, centre_, radius_);
}

template <class T>
NearestVertexRigidFit<T>::~NearestVertexRigidFit() = default;

template <class T>
typename NearestVertexRigidFit<T>::Candidate NearestVertexRigidFit<T>::start(const ShapeSet<T>& set,
                                                                             const SquareMatrix<T>& R,
                                                                             const Vector<T>& t) const
{
    Candidate c;
    c.turn.setIdentity(space_);
    c.moving.resize(targets_.size());
    std::vector<Vertices<T>*> lists;
    for (std::size_t s = 0; s < targets_.size(); ++s) {
        const int j = targets_[s].slot;
        if (j >= set.getSize() || !set.isReference(j) || !set[j]) continue;
        c.moving[s] = ownPoints(*set[j]);
        Vertices<T>& points = *c.moving[s];
        if (points.getNumVertices() == 0 || points.vertex(0).getSize() != space_ || R.getSize() != space_) {
            c.moving[s].reset();
            continue;
        }
        for (int k = 0; k < points.getNumVertices(); ++k) points[k] = R * points[k] + t;
        lists.push_back(&points);
    }
    if (lists.empty()) {
        c.settled = true;
        return c;
    }
    std::vector<double> centre;
    double radius = 0;
    spreadOf(lists, space_, centre, radius);
    const double scale = radius > 0 ? radius_ / radius : 1.0;
    c.scale = scale;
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
            const int stride = (n + StepPoints - 1) / StepPoints;
            for (int k = 0; k < n; k += stride) {
                const Vector<T>& p = (*c.moving[s])[k];
                const Vector<T>& q = targets_[s].tree->nearestVertex(p);
                all.append(p);
                partners.append(q);
                paired.push_back(&q);
                sum += squaredDistance(p, q);
            }
        }
        c.stepError = std::sqrt(sum / static_cast<double>(paired.size()));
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
        c.turn = fit.getRotationMatrix() * c.turn;
        ++c.steps;
    }
}

template <class T>
std::vector<double> NearestVertexRigidFit<T>::residuals(const Candidate& c) const
{
    std::vector<double> out;
    for (std::size_t s = 0; s < targets_.size(); ++s) {
        if (!c.moving[s]) continue;
        KDTree<T> back;
        back.setShape(*c.moving[s]);
        back.build();
        nearestDistances(*c.moving[s], *targets_[s].tree, out);
        nearestDistances(*targets_[s].points, back, out);
    }
    return out;
}

template <class T>
double NearestVertexRigidFit<T>::error(const Candidate& c) const
{
    const std::vector<double> distances = residuals(c);
    if (distances.empty()) return std::numeric_limits<double>::infinity();
    double sum = 0;
    for (double d : distances) sum += d * d;
    return std::sqrt(sum / static_cast<double>(distances.size()));
}

REGISTRATION_FOR_REAL_TYPES(template, NearestVertexRigidFit)
