// Bounding box, second-order moments and rigid fits of Shape<T>, through the
// constant vertex walk.
#include <type_traits>
#include <vector>

#include "foundation/exception.h"
#include "geometry/axisorientation.h"
#include "geometry/boundingbox.h"
#include "geometry/constvertexiterator.h"
#include "geometry/shape.h"
#include "geometry/vertexstack.h"
#include "linalg/vorlasquarematrix.h"

namespace {

// Rotation and translation of the least-squares fit of centroid cm onto ct from the
// cross-covariance H = sum (p - cm)(q - ct)^T; outputs are written last.
template <class T>
void fitRigid(const SquareMatrix<T>& H, const Vector<T>& cm, const Vector<T>& ct, Vector<T>& t, SquareMatrix<T>& R)
{
    SquareMatrix<T> U;
    SquareMatrix<T> V;
    const Vector<T> s = H.svd(&U, &V);
    SquareMatrix<T> rotation(V * U);
    if (rotation.det() < T(0)) {
        // The proper rotation nearest in the least-squares sense reverses the pair of the
        // smallest singular value (the last of equal minima).
        const int d = s.getSize();
        int k = d - 1;
        for (int i = d - 1; i >= 0; --i)
            if (s[i] < s[k]) k = i;
        SquareMatrix<T> D;
        D.setIdentity(d);
        D[k][k] = SquareMatrix<T>(U * V).det();
        rotation = SquareMatrix<T>(V * D * U);
    }
    Vector<T> translation = ct - rotation * cm;
    t = translation;
    R = rotation;
}

// Whether the locator names an existing vertex of the shape.
template <class T>
bool locates(const Shape<T>& s, const Vector<unsigned int>& locator)
{
    if (!s.isComposite())
        return locator.getSize() >= 1 && locator[0] < static_cast<unsigned int>(s.getNumVertices());
    const auto* stack = dynamic_cast<const VertexStack<T>*>(&s);
    if (!stack) return true;
    return locator.getSize() >= 2 && locator[0] < static_cast<unsigned int>(stack->getHeight()) &&
           locator[1] < static_cast<unsigned int>((*stack)[static_cast<int>(locator[0])].getNumVertices());
}

// Appends the coordinates of a vertex of the given dimension to a flat array (the
// vector sum's SizeError, as the centroid raises it, for another dimension).
template <class T>
void appendCoordinates(const Vector<T>& v, int space, std::vector<T>& out)
{
    if (v.getSize() != space)
        raise<SizeError>("void Vector<T>::operator+=(const Vector&)", "Incompatible vector dimensions");
    const T* c = v.data();
    for (int i = 0; i < space; ++i) out.push_back(c[i]);
}

// The coordinates of the first count vertices of the shape in walk order, one vertex
// after another, read straight from its point lists.
template <class T>
void gatherCoordinates(const Shape<T>& s, int count, int space, std::vector<T>& out)
{
    out.clear();
    out.reserve(static_cast<std::size_t>(count > 0 ? count : 0) * static_cast<std::size_t>(space));
    int taken = 0;
    auto takeList = [&](const Vertices<T>& list) {
        const int n = list.getNumVertices();
        for (int k = 0; k < n && taken < count; ++k, ++taken) appendCoordinates(list.vertex(k), space, out);
    };
    if (const auto* list = dynamic_cast<const Vertices<T>*>(&s)) {
        takeList(*list);
    } else if (const auto* stack = dynamic_cast<const VertexStack<T>*>(&s)) {
        for (int l = 0; l < stack->getHeight() && taken < count; ++l) takeList((*stack)[l]);
    } else {
        for (ConstVertexIterator<T> it(s); it.current() && taken < count; it++, ++taken)
            appendCoordinates(*it.current(), space, out);
    }
}

// The sums of the two- and three-dimensional cases run in scalar accumulators; the
// additions are those of Shape<T>::cog and of the outer products, in the same order.
template <class T>
void sumCoordinates(const std::vector<T>& points, int space, T* sum)
{
    const T* p = points.data();
    const T* end = p + points.size();
    T s0 = T(0), s1 = T(0), s2 = T(0);
    if (space == 2) {
        for (; p != end; p += 2) {
            s0 = vorla::add(s0, p[0]);
            s1 = vorla::add(s1, p[1]);
        }
    } else {
        for (; p != end; p += 3) {
            s0 = vorla::add(s0, p[0]);
            s1 = vorla::add(s1, p[1]);
            s2 = vorla::add(s2, p[2]);
        }
        sum[2] = s2;
    }
    sum[0] = s0;
    sum[1] = s1;
}

template <class T>
void sumOuterProducts(const std::vector<T>& moving, const T* cm, const std::vector<T>& target, const T* ct,
                      int space, T* h)
{
    const T* p = moving.data();
    const T* end = p + moving.size();
    const T* q = target.data();
    using vorla::add;
    using vorla::mul;
    using vorla::sub;
    if (space == 2) {
        T h00 = T(0), h01 = T(0), h10 = T(0), h11 = T(0);
        for (; p != end; p += 2, q += 2) {
            const T b0 = sub(q[0], ct[0]), b1 = sub(q[1], ct[1]);
            const T a0 = sub(p[0], cm[0]);
            h00 = add(h00, mul(a0, b0));
            h01 = add(h01, mul(a0, b1));
            const T a1 = sub(p[1], cm[1]);
            h10 = add(h10, mul(a1, b0));
            h11 = add(h11, mul(a1, b1));
        }
        h[0] = h00, h[1] = h01, h[2] = h10, h[3] = h11;
        return;
    }
    T h00 = T(0), h01 = T(0), h02 = T(0), h10 = T(0), h11 = T(0), h12 = T(0), h20 = T(0), h21 = T(0), h22 = T(0);
    for (; p != end; p += 3, q += 3) {
        const T b0 = sub(q[0], ct[0]), b1 = sub(q[1], ct[1]), b2 = sub(q[2], ct[2]);
        const T a0 = sub(p[0], cm[0]);
        h00 = add(h00, mul(a0, b0));
        h01 = add(h01, mul(a0, b1));
        h02 = add(h02, mul(a0, b2));
        const T a1 = sub(p[1], cm[1]);
        h10 = add(h10, mul(a1, b0));
        h11 = add(h11, mul(a1, b1));
        h12 = add(h12, mul(a1, b2));
        const T a2 = sub(p[2], cm[2]);
        h20 = add(h20, mul(a2, b0));
        h21 = add(h21, mul(a2, b1));
        h22 = add(h22, mul(a2, b2));
    }
    h[0] = h00, h[1] = h01, h[2] = h02, h[3] = h10, h[4] = h11, h[5] = h12, h[6] = h20, h[7] = h21, h[8] = h22;
}

// The mean of the gathered vertices, as Shape<T>::cog computes it.
template <class T>
Vector<T> meanOf(const std::vector<T>& points, int space)
{
    Vector<T> sum(static_cast<unsigned int>(space));
    sum.setZeros();
    if (space == 0) return sum;
    if (space == 2 || space == 3)
        sumCoordinates(points, space, sum.data());
    else
        for (std::size_t k = 0; k < points.size(); k += static_cast<std::size_t>(space))
            for (int i = 0; i < space; ++i) sum[i] = vorla::add(sum[i], points[k + static_cast<std::size_t>(i)]);
    const T n = static_cast<T>(points.size() / static_cast<std::size_t>(space));
    for (int i = 0; i < space; ++i) sum[i] = static_cast<T>(sum[i] / n);
    return sum;
}

// H = sum over the gathered pairs of (p - cm)(q - ct)^T: b = q - ct, a = p - cm,
// H[i][j] += a[i] b[j].
template <class T>
SquareMatrix<T> crossCovariance(const std::vector<T>& moving, const Vector<T>& cm, const std::vector<T>& target,
                                const Vector<T>& ct, int space)
{
    SquareMatrix<T> H;
    H.setZeros(space);
    if (space == 0) return H;
    if (space == 2 || space == 3) {
        T h[9];
        sumOuterProducts(moving, cm.data(), target, ct.data(), space, h);
        for (int i = 0; i < space; ++i)
            for (int j = 0; j < space; ++j) H[i][j] = h[i * space + j];
        return H;
    }
    const std::size_t d = static_cast<std::size_t>(space);
    Vector<T> b(static_cast<unsigned int>(space));
    for (std::size_t k = 0; k < moving.size(); k += d) {
        for (int j = 0; j < space; ++j) b[j] = vorla::sub(target[k + static_cast<std::size_t>(j)], ct[j]);
        for (int i = 0; i < space; ++i) {
            const T a = vorla::sub(moving[k + static_cast<std::size_t>(i)], cm[i]);
            for (int j = 0; j < space; ++j) H[i][j] = vorla::add(H[i][j], vorla::mul(a, b[j]));
        }
    }
    return H;
}

} // namespace

template <class T>
SquareMatrix<T> Shape<T>::inertia(Vector<T>& centroid) const
{
    const int d = getSpace();
    SquareMatrix<T> I;
    I.setZeros(d);
    const Vector<T> c = cog();
    Vector<T> e(static_cast<unsigned int>(d));
    for (ConstVertexIterator<T> it(*this); it.current(); it++) {
        const Vector<T>& p = *it.current();
        for (int i = 0; i < d; ++i) e[i] = vorla::sub(p[i], c[i]);
        for (int i = 0; i < d; ++i) {
            T* row = I[i].data();
            for (int j = 0; j <= i; ++j) row[j] = vorla::add(row[j], vorla::mul(e[j], e[i]));
        }
    }
    for (int i = 0; i < d; ++i)
        for (int j = 0; j < i; ++j) I[j][i] = I[i][j];
    centroid = c;
    return I;
}

template <class T>
SquareMatrix<T> Shape<T>::inertia() const
{
    Vector<T> c;
    return inertia(c);
}

template <class T>
SquareMatrix<T> Shape<T>::principalAxes(Vector<T>& variances) const
{
    const T n = static_cast<T>(getNumVertices());
    Vector<T> c;
    SquareMatrix<T> C = inertia(c);
    const int d = C.getSize1();
    for (int i = 0; i < d; ++i)
        for (int j = 0; j < d; ++j) C[i][j] = vorla::div(C[i][j], n);
    Vector<T> values;
    SquareMatrix<T> vectors;
    C.eigenJacobi(values, vectors, true);
    variances = values;
    return vectors;
}

template <class T>
SquareMatrix<T> Shape<T>::principalAxes() const
{
    Vector<T> values;
    return principalAxes(values);
}

template <class T>
void Shape<T>::computePAT(Vector<T>& t, SquareMatrix<T>& R) const
{
    Vector<T> c;
    const SquareMatrix<T> I = inertia(c);
    // The int instance fails in the decomposition with the centroid already given out.
    if constexpr (std::is_same_v<T, int>) t = c;
    Vector<T> values;
    SquareMatrix<T> vectors;
    I.eigenJacobi(values, vectors, true);
    SquareMatrix<T> rotation(vectors.transpose());
    // Of the sign choices of the solver's axes, the proper rotation that turns least.
    orientAxes(rotation);
    t = -c;
    R = rotation;
}

template <class T>
void Shape<T>::applyPAT()
{
    Vector<T> t;
    SquareMatrix<T> R;
    computePAT(t, R);
    translate(t);
    multiply(R);
}

template <class T>
void Shape<T>::computeLSRegistration(Vector<T>& t, SquareMatrix<T>& R, const Shape<T>& target) const
{
    // The centroids' errors for shapes without vertices, this shape's first.
    if (getNumVertices() == 0) cog();
    if (target.getNumVertices() == 0) target.cog();
    const int d = getSpace();
    if (target.getSpace() != d)
        raise<SizeError>("void Matrix<T>::operator+=(const Matrix&)", "The dimensions of the two matrices differ");
    const int n = getNumVertices();
    if (target.getNumVertices() < n)
        raise<SizeError>("void Shape<T>::computeLSRegistration(Vector<T>&, SquareMatrix<T>&, const Shape<T>&) const",
                         "The target has fewer vertices than this shape");
    // One walk per shape; the target's vertices past the n paired ones do not count.
    std::vector<T> moving;
    std::vector<T> paired;
    gatherCoordinates(*this, n, d, moving);
    gatherCoordinates(target, n, d, paired);
    const Vector<T> cm = meanOf(moving, d);
    const Vector<T> ct = meanOf(paired, d);
    fitRigid(crossCovariance(moving, cm, paired, ct, d), cm, ct, t, R);
}

template <class T>
void Shape<T>::computeLSRegistration(Vector<T>& t, SquareMatrix<T>& R, const Shape<T>& target,
                                     const std::vector<Vector<unsigned int>>& correspondences) const
{
    static const char* where =
        "void Shape<T>::computeLSRegistration(Vector<T>&, SquareMatrix<T>&, const Shape<T>&, const "
        "std::vector<Vector<unsigned int> >&) const";
    const Vector<T> cm = cog();
    // Raises the centroid's error for a target without vertices.
    target.cog();
    const int d = getSpace();
    if (target.getSpace() != d)
        raise<SizeError>("void Matrix<T>::operator+=(const Matrix&)", "The dimensions of the two matrices differ");
    const int n = getNumVertices();
    if (correspondences.size() < static_cast<std::size_t>(n))
        raise<SizeError>(where, "The correspondence list is shorter than this shape");
    // A vertex list is addressed by one index, a vertex stack by a level and an index.
    const auto* targetStack = dynamic_cast<const VertexStack<T>*>(&target);
    const int addressSize = !target.isComposite() ? 1 : (targetStack ? 2 : 0);
    if (addressSize > 0)
        for (int k = 0; k < n; ++k)
            if (correspondences[static_cast<std::size_t>(k)].getSize() != addressSize)
                raise<SizeError>(where, "The correspondence list holds an address of the wrong size");
    for (int k = 0; k < n; ++k)
        if (!locates(target, correspondences[static_cast<std::size_t>(k)]))
            raise<RangeError>(where, "The correspondence list names a vertex outside the target");
    // The centroid of the partners, each counted as often as it is named: target
    // vertices that no pair names do not count.
    std::vector<T> partners;
    partners.reserve(static_cast<std::size_t>(n) * static_cast<std::size_t>(d));
    for (int k = 0; k < n; ++k) appendCoordinates(target[correspondences[static_cast<std::size_t>(k)]], d, partners);
    const Vector<T> ct = meanOf(partners, d);
    std::vector<T> moving;
    gatherCoordinates(*this, n, d, moving);
    fitRigid(crossCovariance(moving, cm, partners, ct, d), cm, ct, t, R);
}

template <class T>
BoundingBox<T> Shape<T>::boundingBox() const
{
    const int d = getSpace();
    Vector<T> lo;
    Vector<T> hi;
    ConstVertexIterator<T> it(*this);
    if (!it.current()) {
        lo.setZeros(d);
        hi.setZeros(d);
    } else {
        lo = *it.current();
        hi = lo;
        for (it++; it.current(); it++) {
            const Vector<T>& p = *it.current();
            for (int i = 0; i < d; ++i) {
                if (p[i] < lo[i]) lo[i] = p[i];
                if (p[i] > hi[i]) hi[i] = p[i];
            }
        }
    }
    BoundingBox<T> box;
    box.setVertex1(lo);
    box.setVertex2(hi);
    return box;
}

#define SHAPE_MOMENTS_INSTANTIATE(T)                                                                        \
    template SquareMatrix<T> Shape<T>::inertia(Vector<T>&) const;                                          \
    template SquareMatrix<T> Shape<T>::inertia() const;                                                    \
    template SquareMatrix<T> Shape<T>::principalAxes(Vector<T>&) const;                                    \
    template SquareMatrix<T> Shape<T>::principalAxes() const;                                              \
    template void Shape<T>::computePAT(Vector<T>&, SquareMatrix<T>&) const;                                \
    template void Shape<T>::applyPAT();                                                                    \
    template void Shape<T>::computeLSRegistration(Vector<T>&, SquareMatrix<T>&, const Shape<T>&) const;    \
    template void Shape<T>::computeLSRegistration(Vector<T>&, SquareMatrix<T>&, const Shape<T>&,           \
                                                  const std::vector<Vector<unsigned int>>&) const;         \
    template BoundingBox<T> Shape<T>::boundingBox() const;

SHAPE_MOMENTS_INSTANTIATE(int)
SHAPE_MOMENTS_INSTANTIATE(float)
SHAPE_MOMENTS_INSTANTIATE(double)
SHAPE_MOMENTS_INSTANTIATE(long double)
