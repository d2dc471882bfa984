#include "geometry/trimeshquery.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "foundation/exception.h"
#include "geometry/edge.h"
#include "geometry/facetests.h"
#include "geometry/trimesh.h"

namespace {

// Faces per leaf of the hierarchy.
constexpr int leafSize = 4;

template <class T>
T absMax3(const T* v)
{
    return std::max({std::fabs(v[0]), std::fabs(v[1]), std::fabs(v[2])});
}

// Whether the segment p + t (q - p), t in [0, 1], meets the box [lo - m, hi + m].
template <class T>
bool segmentMeetsBox(const T* p, const T* q, const T* lo, const T* hi, T m)
{
    T tmin = 0, tmax = 1;
    for (int j = 0; j < 3; ++j) {
        const T a = lo[j] - m, b = hi[j] + m, d = q[j] - p[j];
        if (d == 0) {
            if (p[j] < a || p[j] > b) return false;
            continue;
        }
        T t1 = (a - p[j]) / d, t2 = (b - p[j]) / d;
        if (t1 > t2) std::swap(t1, t2);
        tmin = std::max(tmin, t1);
        tmax = std::min(tmax, t2);
        if (tmin > tmax) return false;
    }
    return true;
}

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

template <class T>
TriMeshQuery<T>::TriMeshQuery() : mesh(nullptr)
{
}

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

template <class T>
void TriMeshQuery<T>::setTriMesh(const TriMesh<T>& m)
{
    mesh = &m;
    initialize(m);
}

template <class T>
void TriMeshQuery<T>::initialize(const TriMesh<T>& m)
{
    const int n = static_cast<int>(m.getNumTriangles());
    nodes_.clear();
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
    faces_.assign(faceStride * static_cast<std::size_t>(n), T(0));
    axes_.assign(2 * static_cast<std::size_t>(n), 0);
    for (int f = 0; f < n; ++f) {
        Triangle<T>& t = triangles[static_cast<std::size_t>(f)];
        t.setOpen(false);
        t.setServer(const_cast<VertexServer<T>&>(*m.getServer()));
        t.Vertices<T>::setSize(3, true);
        const Vector<unsigned int>& corners = m.getTriangleIndexes(static_cast<unsigned int>(f));
        for (int k = 0; k < 3; ++k) t.setIndex(k, static_cast<int>(corners[k]));
        normals[f] = t.normal(false);
        minX[f] = t.vertex(t.findMin(0))[0];
        minY[f] = t.vertex(t.findMin(1))[1];
        minZ[f] = t.vertex(t.findMin(2))[2];
        edges0[static_cast<std::size_t>(f)] = t.vertex(1) - t.vertex(0);
        edges1[static_cast<std::size_t>(f)] = t.vertex(2) - t.vertex(0);
        const Vector<T>& E0 = edges0[static_cast<std::size_t>(f)];
        const Vector<T>& E1 = edges1[static_cast<std::size_t>(f)];
        e0e0[f] = E0.scalarProduct(E0);
        e0e1[f] = E0.scalarProduct(E1);
        e1e1[f] = E1.scalarProduct(E1);
        det[f] = e0e0[f] * e1e1[f] - e0e1[f] * e0e1[f];
        T* data = &faces_[faceStride * static_cast<std::size_t>(f)];
        for (int k = 0; k < 3; ++k) {
            const Vector<T>& v = t.vertex(k);
            for (int c = 0; c < 3; ++c) data[3 * k + c] = v[c];
            data[9 + k] = normals[f][k];
        }
        data[12] = facetests::dot3(data, data + 9);
        int i, j;
        facetests::projectionAxes(data + 9, i, j);
        axes_[2 * static_cast<std::size_t>(f)] = static_cast<signed char>(i);
        axes_[2 * static_cast<std::size_t>(f) + 1] = static_cast<signed char>(j);
    }
    buildHierarchy();
}

template <class T>
void TriMeshQuery<T>::buildHierarchy()
{
    const int n = static_cast<int>(triangles.size());
    if (n == 0) return;
    const T u = std::numeric_limits<T>::epsilon();
    const T eps = Vector<T>::epsilon();
    T scale = std::max(absMax3(box.getVertex1().data()), absMax3(box.getVertex2().data()));
    margin_ = 1024 * u * (scale + 1);
    faceBox_.assign(6 * static_cast<std::size_t>(n), T(0));
    std::vector<T> centre(3 * static_cast<std::size_t>(n));
    for (int f = 0; f < n; ++f) {
        const Triangle<T>& t = triangles[static_cast<std::size_t>(f)];
        const T* v[3] = {t.vertex(0).data(), t.vertex(1).data(), t.vertex(2).data()};
        const T len = normals[f].norm();
        // A point within eps of the plane in |n| units is at most eps / |n| away.
        const T widen = 2 * eps / len;
        if (!(len > 0) || !std::isfinite(widen)) {
            always_.push_back(f);
            continue;
        }
        T* b = &faceBox_[6 * static_cast<std::size_t>(f)];
        for (int j = 0; j < 3; ++j) {
            b[j] = std::min({v[0][j], v[1][j], v[2][j]}) - widen;
            b[3 + j] = std::max({v[0][j], v[1][j], v[2][j]}) + widen;
            centre[3 * static_cast<std::size_t>(f) + j] = (b[j] + b[3 + j]) / 2;
        }
        order_.push_back(f);
    }
    if (order_.empty()) return;
    nodes_.reserve(2 * order_.size() / leafSize + 2);
    nodes_.push_back(Node{});
    buildNode(0, 0, static_cast<int>(order_.size()), centre);
}

template <class T>
void TriMeshQuery<T>::buildNode(int node, int begin, int end, const std::vector<T>& centre)
{
    Node box0;
    for (int j = 0; j < 3; ++j) {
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
    int axis = 0;
    for (int j = 1; j < 3; ++j)
        if (chi[j] - clo[j] > chi[axis] - clo[axis]) axis = j;
    const int mid = begin + (end - begin) / 2;
    std::nth_element(order_.begin() + begin, order_.begin() + mid, order_.begin() + end, [&](int a, int b) {
        return centre[3 * static_cast<std::size_t>(a) + axis] < centre[3 * static_cast<std::size_t>(b) + axis];
    });
    const int child = static_cast<int>(nodes_.size());
    box0.first = child;
    box0.count = 0;
    nodes_[static_cast<std::size_t>(node)] = box0;
    nodes_.push_back(Node{});
    nodes_.push_back(Node{});
    buildNode(child, begin, mid, centre);
    buildNode(child + 1, mid, end, centre);
}

template <class T>
T TriMeshQuery<T>::triangleClosestPoint(int face, const Vector<T>& p, Vector<T>& out) const
{
    const std::size_t f = static_cast<std::size_t>(face);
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
    T bestD = triangleClosestPoint(0, p, scratch);
    auto consider = [&](int f) {
        if (f == 0) return;
        const T d = triangleClosestPoint(f, p, scratch);
        if (d < bestD || (d == bestD && f < best)) {
            bestD = d;
            best = f;
        }
    };
    if (bestD == bestD) {
        for (int f : always_) consider(f);
        if (!nodes_.empty()) {
            const T* q = p.data();
            const T slack = margin_ + 1024 * std::numeric_limits<T>::epsilon() * absMax3(q);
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
    return triangles[static_cast<std::size_t>(best)].closestPoint(p, out);
}

template <class T>
T TriMeshQuery<T>::closestPoint(const Vector<T>& p, Vector<T>& out) const
{
    int face = 0;
    return closestPoint(p, out, face);
}

template <class T>
void TriMeshQuery<T>::examine(int f, const T* p, const T* q, const T* top, int& inside, int& crossings,
                              int& degenerate) const
{
    if (!(top[0] > minX[f] && top[1] > minY[f] && top[2] > minZ[f])) return;
    const T* data = &faces_[faceStride * static_cast<std::size_t>(f)];
    const int i = axes_[2 * static_cast<std::size_t>(f)];
    const int j = axes_[2 * static_cast<std::size_t>(f) + 1];
    const T eps = Vector<T>::epsilon();
    if (facetests::contains(data, data + 3, data + 6, data + 9, i, j, p, eps)) {
        ++inside;
        return;
    }
    T out[3];
    const int code = facetests::intersects(data, data + 3, data + 6, data + 9, data[12], i, j, p, q, eps, out);
    if (code == 1)
        ++crossings;
    else if (code == 2)
        ++degenerate;
}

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
        const T q[3] = {lower[0] - T(k + 1), lower[1] - T(2 * k + 1), lower[2] - T(3 * k + 1)};
        T top[3];
        for (int j = 0; j < 3; ++j) top[j] = std::max(p[j], q[j]);
        inside = crossings = degenerate = 0;
        for (int f : always_)
            if (f < limit) examine(f, point, q, top, inside, crossings, degenerate);
        if (!nodes_.empty()) {
            const T slack = margin_ + 1024 * u * (absMax3(point) + absMax3(q));
            int stack[128];
            int depth = 0;
            stack[depth++] = 0;
            while (depth > 0) {
                const Node& node = nodes_[static_cast<std::size_t>(stack[--depth])];
                // Faces whose minimum is not below p on some axis are never examined.
                if (node.lo[0] >= top[0] || node.lo[1] >= top[1] || node.lo[2] >= top[2]) continue;
                if (!segmentMeetsBox(point, q, node.lo, node.hi, slack)) continue;
                if (node.count > 0) {
                    for (int i = node.first; i < node.first + node.count; ++i) {
                        const int f = order_[static_cast<std::size_t>(i)];
                        if (f < limit) examine(f, point, q, top, inside, crossings, degenerate);
                    }
                    continue;
                }
                stack[depth++] = node.first;
                stack[depth++] = node.first + 1;
            }
        }
        if (degenerate == 0) break;
    }
    return inside > 0 || crossings % 2 == 1;
}

template <class T>
bool TriMeshQuery<T>::contains(const Vector<T>& p) const
{
    return contains(getTriMesh(), p);
}

template class TriMeshQuery<float>;
template class TriMeshQuery<double>;
template class TriMeshQuery<long double>;
