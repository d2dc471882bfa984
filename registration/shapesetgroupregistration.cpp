#include "registration/shapesetgroupregistration.h"

#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <utility>

#include "foundation/exception.h"
#include "geometry/constvertexiterator.h"
#include "geometry/shape.h"
#include "geometry/shapeset.h"
#include "geometry/shapesetgroup.h"
#include "linalg/vorlakernel.h"
#include "registration/shapesetregistration.h"

namespace {

// The coordinates of one shape in walk order, axis by axis: coordinate c of vertex v
// at c * count + v. space is -1 where they cannot be read so (no vertex, vertices of
// distinct dimensions, a walk that does not match the vertex count); such shapes
// take the plain distance, which raises what it raises.
template <class T>
struct Coordinates
{
    const Shape<T>* shape = nullptr;
    int count = 0;
    int space = -1;
    std::vector<T> values;
};

template <class T>
Coordinates<T> gather(const Shape<T>& shape)
{
    Coordinates<T> c;
    c.shape = &shape;
    c.count = shape.getNumVertices();
    ConstVertexIterator<T> it(shape);
    if (c.count <= 0 || !it.current()) return c;
    const int d = it.current()->getSize();
    const std::size_t n = static_cast<std::size_t>(c.count);
    c.values.resize(static_cast<std::size_t>(d) * n);
    std::size_t v = 0;
    for (; it.current(); it++, ++v) {
        const Vector<T>& p = *it.current();
        if (v >= n || p.getSize() != d) return c;
        const T* x = p.data();
        for (int a = 0; a < d; ++a) c.values[static_cast<std::size_t>(a) * n + v] = x[a];
    }
    if (v == n) c.space = d;
    return c;
}

// One RMS distance of the error vector: shape a against shape b.
template <class T>
struct Pair
{
    const Coordinates<T>* a;
    const Coordinates<T>* b;
    int index;
};

template <class T>
bool contiguous(const Pair<T>& p)
{
    return p.a->shape != p.b->shape && p.a->space >= 0 && p.a->space == p.b->space && p.a->count == p.b->count;
}

// sq[v] = squared distance of vertices v0 + v, the axes added in order from +0 as the
// vector distance does (+0 + x is x for every square, so the first axis starts it).
template <class T>
void squares(const Pair<T>& p, int v0, int len, T* __restrict sq)
{
    using P = vorla::kernel::Lanes<T>;
    using V = typename P::V;
    constexpr int L = P::L;
    const int d = p.a->space;
    const std::size_t n = static_cast<std::size_t>(p.a->count);
    if (d == 0) {
        for (int v = 0; v < len; ++v) sq[v] = T(0);
        return;
    }
    for (int c = 0; c < d; ++c) {
        const T* __restrict x = p.a->values.data() + static_cast<std::size_t>(c) * n + v0;
        const T* __restrict y = p.b->values.data() + static_cast<std::size_t>(c) * n + v0;
        int v = 0;
        if constexpr (L > 1) {
            for (; v + L <= len; v += L) {
                const V e = vorla::kernel::load<V>(y + v) - vorla::kernel::load<V>(x + v);
                const V s = c == 0 ? e * e : vorla::kernel::load<V>(sq + v) + e * e;
                vorla::kernel::store(sq + v, s);
            }
        }
        for (; v < len; ++v) {
            const T e = y[v] - x[v];
            sq[v] = c == 0 ? e * e : sq[v] + e * e;
        }
    }
}

// The RMS distances of K pairs of equal vertex count and dimension: the squares are
// summed vertex after vertex for each pair, K running sums side by side.
template <class T, int K>
void rmsDistances(const Pair<T>* pairs, T* result)
{
    constexpr int block = 256;
    const int n = pairs[0].a->count;
    T sq[K][block];
    T sum[K] = {};
    for (int v0 = 0; v0 < n; v0 += block) {
        const int len = n - v0 < block ? n - v0 : block;
        for (int k = 0; k < K; ++k) squares(pairs[k], v0, len, sq[k]);
        int v = 0;
        if (v0 == 0) {
            for (int k = 0; k < K; ++k) sum[k] = sq[k][0];
            v = 1;
        }
        for (; v < len; ++v)
            for (int k = 0; k < K; ++k) sum[k] = sum[k] + sq[k][v];
    }
    for (int k = 0; k < K; ++k) result[pairs[k].index] = static_cast<T>(std::sqrt(sum[k] / static_cast<T>(n)));
}

} // namespace

template <class T>
ShapeSetGroupRegistration<T>::ShapeSetGroupRegistration()
    : maxShapeSetIterations_(ShapeSetRegistration<T>::defaultMaxIterations)
{
}

template <class T>
ShapeSetGroupRegistration<T>::~ShapeSetGroupRegistration() = default;

template <class T>
void ShapeSetGroupRegistration<T>::getDynamics(std::vector<T>& means, std::vector<T>& standardErrors) const
{
    means = means_;
    standardErrors = standardErrors_;
}

template <class T>
void ShapeSetGroupRegistration<T>::setMaxShapeSetIterations(int n)
{
    if (n < 1)
        raise<ValueError>("void ShapeSetGroupRegistration<T>::setMaxShapeSetIterations(int)",
                          "The number of iterations must be positive");
    maxShapeSetIterations_ = n;
}

template <class T>
void ShapeSetGroupRegistration<T>::checkReferences(const ShapeSetGroup<T>& group, const ShapeSet<T>* extra,
                                                   const char* where)
{
    int expected = -1;
    auto check = [&](const ShapeSet<T>& set) {
        const ShapeSet<T> references = set.referenceShapeSet();
        if (expected < 0) expected = references.getSize();
        if (references.getSize() != expected)
            raise<SizeError>(where, "The shape sets have distinct numbers of reference shapes");
        for (int k = 0; k < references.getSize(); ++k)
            if (!references[k]) raise<SizeError>(where, "A reference slot holds no shape");
    };
    if (extra) check(*extra);
    for (int i = 0; i < group.getNumShapeSets(); ++i) check(group[i]);
}

template <class T>
Vector<T> ShapeSetGroupRegistration<T>::errorType1(const ShapeSetGroup<T>& group)
{
    checkReferences(group, nullptr, "Vector<T> ShapeSetGroupRegistration<T>::errorType1(const ShapeSetGroup<T>&)");
    const int n = group.getNumShapeSets();
    if (n < 2) return Vector<T>();
    const int r = group[0].referenceShapeSet().getSize();
    // Every reference read once into contiguous coordinates; the pairs then read those.
    std::vector<std::vector<Coordinates<T>>> coordinates(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const ShapeSet<T> references = group[i].referenceShapeSet();
        for (int k = 0; k < r; ++k) coordinates[static_cast<std::size_t>(i)].push_back(gather(*references[k]));
    }
    std::vector<Pair<T>> pairs;
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j)
            for (int k = 0; k < r; ++k)
                pairs.push_back({&coordinates[static_cast<std::size_t>(i)][static_cast<std::size_t>(k)],
                                 &coordinates[static_cast<std::size_t>(j)][static_cast<std::size_t>(k)],
                                 static_cast<int>(pairs.size())});
    Vector<T> result(static_cast<unsigned int>(pairs.size()));
    // The pairs that cannot be read contiguously go the plain way, in order, so that
    // the first of them that fails raises its error.
    std::map<std::pair<int, int>, std::vector<Pair<T>>> alike;
    for (const Pair<T>& p : pairs) {
        if (contiguous(p))
            alike[{p.a->count, p.a->space}].push_back(p);
        else
            result[p.index] = p.a->shape->rmsDistance(*p.b->shape);
    }
    T* out = result.data();
    for (const auto& [key, list] : alike) {
        std::size_t q = 0;
        for (; q + 8 <= list.size(); q += 8) rmsDistances<T, 8>(list.data() + q, out);
        for (; q < list.size(); ++q) rmsDistances<T, 1>(list.data() + q, out);
    }
    return result;
}

template <class T>
void ShapeSetGroupRegistration<T>::registerShapeSet(ShapeSetRegistration<T>& registration, ShapeSet<T>& moving,
                                                    const ShapeSet<T>& target, int i)
{
    registration.setMaxIterations(maxShapeSetIterations_);
    registration.apply(moving, target);
    if (registration.reachedIterationLimit())
        notifyWarning("Shape-set registration of set " + std::to_string(i) + " stopped after " +
                      std::to_string(maxShapeSetIterations_) + " iterations");
}

template <class T>
void ShapeSetGroupRegistration<T>::recordErrors(const Vector<T>& errors, bool unbiased)
{
    means_.push_back(errors.mean());
    standardErrors_.push_back(errors.sem(unbiased));
}

REGISTRATION_FOR_REAL_TYPES(template, ShapeSetGroupRegistration)
