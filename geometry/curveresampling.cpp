#include "geometry/curveresampling.h"

#include <cmath>
#include <cstddef>
#include <memory>
#include <type_traits>
#include <vector>

#include "foundation/exception.h"
#include "geometry/arclengthwalk.h"
#include "geometry/curve.h"
#include "linalg/vorlatypes.h"

// The two arc-length walks shared by the curve members and the tool class. Both keep
// an arc-length table L of the source in T and move forward only; a position that
// rounding pushes to or past the total length lands on the last edge.

namespace {

const char* const emptySource = "Cannot resample an empty curve";

// Grow-only scratch storage of one thread, reused from call to call without clearing.
template <class T>
class Scratch
{
public:
    T* get(std::size_t n)
    {
        if (n > capacity_) {
            data_.reset(new T[n]);
            capacity_ = n;
        }
        return data_.get();
    }

private:
    std::unique_ptr<T[]> data_;
    std::size_t capacity_ = 0;
};

template <class T>
struct WalkTables
{
    Scratch<T> points;
    Scratch<T> lengths;
};

template <class T>
WalkTables<T>& walkTables()
{
    thread_local WalkTables<T> tables;
    return tables;
}

// Copies the source's coordinates into one contiguous table, d per vertex (all of the
// first vertex's size, as the vector distance requires), and makes room for the
// arc-length table L; with closing set, entry m repeats vertex 0. Everything the walks
// read is copied first, so a target on the source's server can be written freely.
template <class T>
int gatherSource(const Curve<T>& source, bool closing, T*& points, T*& L)
{
    const int m = source.getNumVertices();
    const VertexServer<T>& server = *source.getServer();
    const int d = server[source.getIndex(0)].getSize();
    const std::size_t count = static_cast<std::size_t>(m + (closing ? 1 : 0));
    WalkTables<T>& tables = walkTables<T>();
    points = tables.points.get(count * static_cast<std::size_t>(d > 0 ? d : 1));
    L = tables.lengths.get(count);
    T* p = points;
    for (int k = 0; k < m; ++k, p += d) {
        const Vector<T>& v = server[source.getIndex(k)];
        if (v.getSize() != d)
            raise<SizeError>("T Vector<T>::sdistance(const Vector&) const", "The two vectors have different sizes");
        const T* x = v.data();
        for (int c = 0; c < d; ++c) p[c] = x[c];
    }
    if (closing)
        for (int c = 0; c < d; ++c) p[c] = points[c];
    return d;
}

// The coordinates of target vertex k, brought to d elements first (a shallow vertex
// of another size refuses).
template <class T>
inline T* targetPoint(Curve<T>& target, int k, int d)
{
    Vector<T>& v = target.vertex(k);
    if (v.getSize() != d) v.setSize(d);
    return v.data();
}

// Closed form into the n vertices of the target, which already has them.
template <class T>
void closedWalk(const Curve<T>& source, Curve<T>& target, int n)
{
    const int m = source.getNumVertices();
    T* p;
    T* L;
    const int d = gatherSource(source, true, p, L);
    arclength::closedWalk([p, d](int k) -> const T* { return p + k * d; }, m,
                          [&target, d](int i) { return targetPoint(target, i, d); }, n, d, L);
}

// Open form into the n vertices of the target, which already has them.
template <class T>
void openWalk(const Curve<T>& source, Curve<T>& target, int n)
{
    const int m = source.getNumVertices();
    if constexpr (std::is_same_v<T, int>) {
        // The integer norm refuses as soon as an edge is measured.
        if (source.getServer() == target.getServer()) {
            Curve<T> copy(source);
            copy.detach();
            openWalk(copy, target, n);
            return;
        }
        target.vertex(0) = source.vertex(0);
        target.vertex(n - 1) = source.vertex(m - 1);
        for (int k = 1; k < m; ++k) (source.vertex(k) - source.vertex(k - 1)).norm();
        for (int j = 1; j < n - 1; ++j) target.vertex(j) = source.vertex(0);
    } else {
        T* p;
        T* L;
        const int d = gatherSource(source, false, p, L);
        arclength::openWalk([p, d](int k) -> const T* { return p + k * d; }, m,
                            [&target, d](int i) { return targetPoint(target, i, d); }, n, d, L);
    }
}

// Brings the target to the source's space and n vertices, replacing it when either
// differs.
template <class T>
void sizeTarget(const Curve<T>& source, Curve<T>& target, int n)
{
    const int count = n > 0 ? n : 0;
    if (target.getSpace() != source.getSpace() || target.getNumVertices() != count)
        target = Curve<T>(source.getSpace(), count, 0, 0, target.isOpen());
}

// Euclidean distance over every coordinate.
template <class T>
T pointDistance(const Vector<T>& a, const Vector<T>& b)
{
    return a.distance(b);
}

}  // namespace

// Tool class.

template <class T>
void CurveResampling<T>::apply(const Curve<T>& source, Curve<T>& target, int n)
{
    if (source.isOpen()) {
        target.setOpen(true);
        resamplePolyline(source, target, n);
    } else {
        target.setOpen(false);
        resamplePolygon(source, target, n);
    }
}

template <class T>
void CurveResampling<T>::resamplePolygon(const Curve<T>& source, Curve<T>& target, int n)
{
    if (n >= 1 && source.getNumVertices() == 0)
        raise<SizeError>("void CurveResampling<T>::resamplePolygon(const Curve<T>&, Curve<T>&, int)", emptySource);
    sizeTarget(source, target, n);
    if (n >= 1) closedWalk(source, target, n);
}

template <class T>
void CurveResampling<T>::resamplePolyline(const Curve<T>& source, Curve<T>& target, int n)
{
    if (n >= 1 && source.getNumVertices() == 0)
        raise<SizeError>("void CurveResampling<T>::resamplePolyline(const Curve<T>&, Curve<T>&, int)", emptySource);
    sizeTarget(source, target, n);
    if (n >= 1) openWalk(source, target, n);
}

template class CurveResampling<float>;
template class CurveResampling<double>;
template class CurveResampling<long double>;

// Curve members.

template <class T>
Curve<T> Curve<T>::resample(int n) const
{
    Curve<T> result(this->getSpace(), n > 0 ? n : 0, 0, 0, false);
    resample(result);
    return result;
}

template <class T>
void Curve<T>::resample(Curve<T>& target) const
{
    target.setOpen(open_);
    if (open_)
        resamplePolyline(target);
    else
        resamplePolygon(target);
}

template <class T>
void Curve<T>::resamplePolygon(Curve<T>& target) const
{
    const std::string where = "void Curve<T>::resamplePolygon(Curve&) const";
    if constexpr (std::is_same_v<T, int>) {
        raise<TypeError>(where, "Method not available for type 'int'");
    } else {
        const int n = target.getNumVertices();
        if (n >= 1 && this->getNumVertices() == 0) raise<SizeError>(where, emptySource);
        CurveResampling<T>().apply(*this, target, n);
    }
}

template <class T>
void Curve<T>::resamplePolyline(Curve<T>& target) const
{
    const int n = target.getNumVertices();
    if (n < 1) return;
    if (this->getNumVertices() == 0) raise<SizeError>("void Curve<T>::resamplePolyline(Curve&) const", emptySource);
    openWalk(*this, target, n);
}

template <class T>
void Curve<T>::resamplingError(const Curve<T>& reference, Vector<T>& errors, int i, int j) const
{
    if constexpr (std::is_same_v<T, int>) {
        raise<TypeError>("void Curve<int>::resamplingError(...) const", "Method not available for type 'int'");
    } else {
        const std::string where = "void Curve<T>::resamplingError(...) const";
        const int c = this->getNumVertices();
        const int r = reference.getNumVertices();
        if (c == 0) raise<SizeError>(where, "The curve is empty");
        if (r < 2) raise<SizeError>(where, "The reference has fewer than two vertices");
        this->requireAxes(i, j, where.c_str());
        reference.requireAxes(i, j, where.c_str());
        errors.setSize(c);
        errors[0] = T(0);
        int a = 0;
        int b = 1;
        float lambda = static_cast<float>(pointDistance(reference.vertex(1), reference.vertex(0)));
        T s = T(0);
        for (int k = 1; k < c; ++k) {
            const Vector<T>& P = this->vertex(k);
            s = s + pointDistance(P, this->vertex(k - 1));
            while (s > static_cast<T>(lambda)) {
                if (b + 1 == r) {
                    a = r - 1;
                    b = 0;
                    break;
                }
                lambda = static_cast<float>(static_cast<T>(lambda) + pointDistance(reference.vertex(b + 1), reference.vertex(b)));
                a = b;
                b = b + 1;
            }
            const Vector<T>& A = reference.vertex(a);
            const Vector<T>& B = reference.vertex(b);
            const T bi = B[i] - A[i];
            const T bj = B[j] - A[j];
            const T pi = P[i] - A[i];
            const T pj = P[j] - A[j];
            const T den = std::sqrt(bi * bi + bj * bj);
            // A reference edge of no length: the distance to its point.
            errors[k] = den > T(0) ? std::fabs(pj * bi - pi * bj) / den : std::sqrt(pi * pi + pj * pj);
            lambda = static_cast<float>(s + pointDistance(B, P));
        }
    }
}

#define CURVE_RESAMPLING_MEMBERS(T)                                  \
    template Curve<T> Curve<T>::resample(int) const;                 \
    template void Curve<T>::resample(Curve<T>&) const;               \
    template void Curve<T>::resamplePolygon(Curve<T>&) const;        \
    template void Curve<T>::resamplePolyline(Curve<T>&) const;       \
    template void Curve<T>::resamplingError(const Curve<T>&, Vector<T>&, int, int) const;

CURVE_RESAMPLING_MEMBERS(int)
CURVE_RESAMPLING_MEMBERS(float)
CURVE_RESAMPLING_MEMBERS(double)
CURVE_RESAMPLING_MEMBERS(long double)
