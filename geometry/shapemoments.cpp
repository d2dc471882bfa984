// Bounding box, second-order moments and rigid fits of Shape<T>, through the
// constant vertex walk.
#include <type_traits>
#include <vector>

#include "foundation/exception.h"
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

// The mean of the listed vertices, summed in list order as Shape<T>::cog does.
template <class T>
Vector<T> meanOf(const std::vector<const Vector<T>*>& points, int space)
{
    Vector<T> sum(static_cast<unsigned int>(space));
    sum.setZeros();
    for (const Vector<T>* p : points) sum += *p;
    const T n = static_cast<T>(points.size());
    for (int i = 0; i < sum.getSize(); ++i) sum[i] = static_cast<T>(sum[i] / n);
    return sum;
}

// Adds (p - cm)(q - ct)^T to H.
template <class T>
void addOuter(SquareMatrix<T>& H, const Vector<T>& p, const Vector<T>& cm, const Vector<T>& q, const Vector<T>& ct,
              Vector<T>& dq)
{
    const int d = H.getSize1();
    for (int j = 0; j < d; ++j) dq[j] = vorla::sub(q[j], ct[j]);
    for (int i = 0; i < d; ++i) {
        const T a = vorla::sub(p[i], cm[i]);
        T* row = H[i].data();
        for (int j = 0; j < d; ++j) row[j] = vorla::add(row[j], vorla::mul(a, dq[j]));
    }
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
    const Vector<T> cm = cog();
    Vector<T> ct = target.cog();
    const int d = getSpace();
    SquareMatrix<T> H;
    H.setZeros(d);
    if (target.getSpace() != d)
        raise<SizeError>("void Matrix<T>::operator+=(const Matrix&)", "The dimensions of the two matrices differ");
    const int n = getNumVertices();
    if (target.getNumVertices() < n)
        raise<SizeError>("void Shape<T>::computeLSRegistration(Vector<T>&, SquareMatrix<T>&, const Shape<T>&) const",
                         "The target has fewer vertices than this shape");
    // The target's vertices past the n paired ones do not count in its centroid.
    if (target.getNumVertices() > n) {
        std::vector<const Vector<T>*> paired;
        paired.reserve(static_cast<std::size_t>(n));
        for (ConstVertexIterator<T> q(target); q.current() && static_cast<int>(paired.size()) < n; q++)
            paired.push_back(q.current());
        ct = meanOf(paired, d);
    }
    Vector<T> dq(static_cast<unsigned int>(d));
    ConstVertexIterator<T> q(target);
    for (ConstVertexIterator<T> p(*this); p.current(); p++, q++) addOuter(H, *p.current(), cm, *q.current(), ct, dq);
    fitRigid(H, cm, ct, t, R);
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
    SquareMatrix<T> H;
    H.setZeros(d);
    if (target.getSpace() != d)
        raise<SizeError>("void Matrix<T>::operator+=(const Matrix&)", "The dimensions of the two matrices differ");
    const int n = getNumVertices();
    if (correspondences.size() < static_cast<std::size_t>(n))
        raise<SizeError>(where, "The correspondence list is shorter than this shape");
    for (int k = 0; k < n; ++k)
        if (!locates(target, correspondences[static_cast<std::size_t>(k)]))
            raise<RangeError>(where, "The correspondence list names a vertex outside the target");
    // The centroid of the partners, each counted as often as it is named: target
    // vertices that no pair names do not count.
    std::vector<const Vector<T>*> partners;
    partners.reserve(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k) partners.push_back(&target[correspondences[static_cast<std::size_t>(k)]]);
    const Vector<T> ct = meanOf(partners, d);
    Vector<T> dq(static_cast<unsigned int>(d));
    std::size_t k = 0;
    for (ConstVertexIterator<T> p(*this); p.current(); p++, ++k) addOuter(H, *p.current(), cm, *partners[k], ct, dq);
    fitRigid(H, cm, ct, t, R);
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
