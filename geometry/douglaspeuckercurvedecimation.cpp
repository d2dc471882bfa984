#include "geometry/douglaspeuckercurvedecimation.h"

#include <cmath>
#include <utility>
#include <vector>

#include "foundation/exception.h"
#include "geometry/curve.h"
#include "geometry/edge.h"

namespace {

// Distance of q to the line through a and b, in single precision; the point distance
// when a and b coincide.
inline float lineDistance(float qx, float qy, float ax, float ay, float bx, float by)
{
    const float dx = bx - ax;
    const float dy = by - ay;
    const float len2 = dx * dx + dy * dy;
    if (!(len2 > 0.0f)) {
        const float ex = ax - qx;
        const float ey = ay - qy;
        return std::sqrt(ex * ex + ey * ey);
    }
    const float t = ((qx - ax) * dx + (qy - ay) * dy) / len2;
    const float ex = ax + t * dx - qx;
    const float ey = ay + t * dy - qy;
    return std::sqrt(ex * ex + ey * ey);
}

template <class T>
float vertexDistance(const Vector<T>& q, const Vector<T>& a, const Vector<T>& b)
{
    return lineDistance(static_cast<float>(q[0]), static_cast<float>(q[1]), static_cast<float>(a[0]),
                        static_cast<float>(a[1]), static_cast<float>(b[0]), static_cast<float>(b[1]));
}

}  // namespace

template <class T>
float DouglasPeuckerCurveDecimation<T>::findVertexDistance(const Vector<T>& point, const Edge<T>& edge) const
{
    return vertexDistance(point, edge.vertex(0), edge.vertex(1));
}

template <class T>
void DouglasPeuckerCurveDecimation<T>::findVerticesDistances(const Curve<T>& curve, int a, int b)
{
    const Vector<T>& A = curve.vertex(a);
    const Vector<T>& B = curve.vertex(b);
    const float ax = static_cast<float>(A[0]), ay = static_cast<float>(A[1]);
    const float bx = static_cast<float>(B[0]), by = static_cast<float>(B[1]);
    float* d = distances_.data();
    for (int k = a + 1; k < b; ++k) {
        const Vector<T>& Q = curve.vertex(k);
        d[k] = lineDistance(static_cast<float>(Q[0]), static_cast<float>(Q[1]), ax, ay, bx, by);
    }
}

template <class T>
void DouglasPeuckerCurveDecimation<T>::apply(const Curve<T>& curve, Vector<bool>& keep, int a, int b)
{
    if (curve.getNumVertices() <= 2) return;
    const float tol = tolerance();
    // The ranges still to split, on a stack of their own: a split vertex gives the
    // range before it and the range after it, and the ranges never overlap, so the
    // order in which they are split does not change what is kept.
    std::vector<std::pair<int, int>> ranges{{a, b}};
    while (!ranges.empty()) {
        const auto [from, to] = ranges.back();
        ranges.pop_back();
        findVerticesDistances(curve, from, to);
        // The running maximum starts at 0, as over a cleared buffer; the first
        // largest wins.
        float d = 0.0f;
        int p = 0;
        const float* dist = distances_.data();
        for (int k = from + 1; k < to; ++k)
            if (dist[k] > d) {
                d = dist[k];
                p = k;
            }
        if (!(d > tol)) continue;
        keep[p] = true;
        ranges.emplace_back(p, to);
        ranges.emplace_back(from, p);
    }
}

template <class T>
void DouglasPeuckerCurveDecimation<T>::postProcess(Curve<T>& curve, Vector<bool>& keep)
{
    if (curve.isOpen()) return;
    const int n = curve.getNumVertices();
    const float tol = tolerance();
    keep[n - 1] = vertexDistance(curve.vertex(n - 1), curve.vertex(0), curve.vertex(n - 2)) > tol;
    if (keep[n - 1]) keep[0] = vertexDistance(curve.vertex(0), curve.vertex(1), curve.vertex(n - 1)) > tol;
}

template <class T>
void DouglasPeuckerCurveDecimation<T>::split(int a, int b)
{
    const float tol = tolerance();
    const float* x = x_.data();
    const float* y = y_.data();
    ranges_.clear();
    ranges_.emplace_back(a, b);
    while (!ranges_.empty()) {
        const auto [from, to] = ranges_.back();
        ranges_.pop_back();
        const float ax = x[from], ay = y[from];
        const float dx = x[to] - ax, dy = y[to] - ay;
        const float len2 = dx * dx + dy * dy;
        // The first largest distance above 0, as the running maximum over the buffer
        // finds it. The root is taken only for a square above every earlier one: the
        // root is monotonic, so no other square can give a larger distance.
        float d = 0.0f, largest = 0.0f;
        int p = 0;
        auto consider = [&](int k, float e2) {
            if (!(e2 > largest)) return;
            largest = e2;
            const float dk = std::sqrt(e2);
            if (dk > d) {
                d = dk;
                p = k;
            }
        };
        if (len2 > 0.0f) {
            for (int k = from + 1; k < to; ++k) {
                const float qx = x[k], qy = y[k];
                const float t = ((qx - ax) * dx + (qy - ay) * dy) / len2;
                const float ex = ax + t * dx - qx;
                const float ey = ay + t * dy - qy;
                consider(k, ex * ex + ey * ey);
            }
        } else {
            for (int k = from + 1; k < to; ++k) {
                const float ex = ax - x[k];
                const float ey = ay - y[k];
                consider(k, ex * ex + ey * ey);
            }
        }
        if (!(d > tol)) continue;
        keep_[static_cast<std::size_t>(p)] = 1;
        ranges_.emplace_back(p, to);
        ranges_.emplace_back(from, p);
    }
}

template <class T>
void DouglasPeuckerCurveDecimation<T>::apply(Curve<T>& curve)
{
    const int n = curve.getNumVertices();
    if (n == 0 || (n == 1 && curve.isClosed())) return;
    for (int k = 0; k < n; ++k)
        if (curve.vertex(k).getSize() < 2)
            raise<SizeError>("void DouglasPeuckerCurveDecimation<T>::apply(Curve<T>&)", Curve<T>::axesWhat);
    distances_.setSize(n);
    const std::size_t count = static_cast<std::size_t>(n);
    x_.resize(count);
    y_.resize(count);
    keep_.assign(count, 0);
    for (int k = 0; k < n; ++k) {
        const Vector<T>& v = curve.vertex(k);
        x_[static_cast<std::size_t>(k)] = static_cast<float>(v[0]);
        y_[static_cast<std::size_t>(k)] = static_cast<float>(v[1]);
    }
    keep_[0] = 1;
    keep_[count - 1] = 1;
    if (n > 2) split(0, n - 1);
    if (curve.isClosed()) {
        // The last vertex against the line through vertices 0 and n - 2, then vertex 0
        // against the line through vertices 1 and n - 1.
        const float tol = tolerance();
        const std::size_t last = count - 1;
        keep_[last] = lineDistance(x_[last], y_[last], x_[0], y_[0], x_[last - 1], y_[last - 1]) > tol;
        if (keep_[last]) keep_[0] = lineDistance(x_[0], y_[0], x_[1], y_[1], x_[last], y_[last]) > tol;
    }
    const bool open = curve.isOpen();
    int kept = 0;
    for (char k : keep_) kept += k != 0;
    Curve<T> result(2, kept, 0, 0, open);
    int r = 0;
    for (int k = 0; k < n; ++k)
        if (keep_[static_cast<std::size_t>(k)]) {
            const Vector<T>& v = curve.vertex(k);
            Vector<T>& w = result.vertex(r++);
            w[0] = v[0];
            w[1] = v[1];
        }
    curve = result;
    curve.setOpen(open);
}

GEOMETRY_INSTANTIATE(DouglasPeuckerCurveDecimation)
