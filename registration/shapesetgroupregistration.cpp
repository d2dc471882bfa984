#include "registration/shapesetgroupregistration.h"

#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <typeinfo>
#include <utility>

#include "foundation/exception.h"
#include "geometry/constvertexiterator.h"
#include "geometry/shape.h"
#include "geometry/shapeset.h"
#include "geometry/shapesetgroup.h"
#include "geometry/vertices.h"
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
    std::unique_ptr<T[]> values;
};

// Coordinate c of vertex v at to[c * n + v]; false at a vertex of another dimension.
template <class T>
bool put(const Vector<T>& p, int d, std::size_t n, T* to)
{
    if (p.getSize() != d) return false;
    const T* x = p.data();
    for (int a = 0; a < d; ++a) to[static_cast<std::size_t>(a) * n] = x[a];
    return true;
}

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
    c.values.reset(new T[static_cast<std::size_t>(d) * n]);
    T* const to = c.values.get();
    if (typeid(shape) == typeid(Vertices<T>)) {
        // A point list walks its index list in order.
        const auto& list = static_cast<const Vertices<T>&>(shape);
        for (std::size_t v = 0; v < n; ++v)
            if (!put(list[static_cast<int>(v)], d, n, to + v)) return c;
        c.space = d;
        return c;
    }
    std::size_t v = 0;
    for (; it.current(); it++, ++v)
        if (v >= n || !put(*it.current(), d, n, to + v)) return c;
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

// sq[v · stride] = squared distance of vertices v0 + v, the axes added in order from +0 as the
// vector distance does (+0 + x is x for every square, so the first axis starts it).
template <class T, int D>
void squaresOf(const Pair<T>& p, int d, int v0, int len, T* __restrict sq, int stride)
{
    using P = vorla::kernel::Lanes<T>;
    using V = typename P::V;
    constexpr int L = P::L;
    if constexpr (D > 0) d = D;
    const std::size_t n = static_cast<std::size_t>(p.a->count);
    const T* const x = p.a->values.get() + v0;
    const T* const y = p.b->values.get() + v0;
    int v = 0;
    if constexpr (L > 1) {
        for (; v + L <= len; v += L) {
            V e = vorla::kernel::load<V>(y + v) - vorla::kernel::load<V>(x + v);
            V s = e * e;
            for (int c = 1; c < d; ++c) {
                const std::size_t o = static_cast<std::size_t>(c) * n + static_cast<std::size_t>(v);
                e = vorla::kernel::load<V>(y + o) - vorla::kernel::load<V>(x + o);
                s = s + e * e;
            }
            for (int l = 0; l < L; ++l) sq[static_cast<std::ptrdiff_t>(v + l) * stride] = s[l];
        }
    }
    for (; v < len; ++v) {
        T e = y[v] - x[v];
        T s = e * e;
        for (int c = 1; c < d; ++c) {
            const std::size_t o = static_cast<std::size_t>(c) * n + static_cast<std::size_t>(v);
            e = y[o] - x[o];
            s = s + e * e;
        }
        sq[static_cast<std::ptrdiff_t>(v) * stride] = s;
    }
}

template <class T>
void squares(const Pair<T>& p, int v0, int len, T* sq, int stride)
{
    const int d = p.a->space;
    if (d == 0) {
        for (int v = 0; v < len; ++v) sq[static_cast<std::ptrdiff_t>(v) * stride] = T(0);
    } else if (d == 3) {
        squaresOf<T, 3>(p, d, v0, len, sq, stride);
    } else if (d == 2) {
        squaresOf<T, 2>(p, d, v0, len, sq, stride);
    } else {
        squaresOf<T, 0>(p, d, v0, len, sq, stride);
    }
}

// The sums over the vertices of a block of the squares of K pairs, sq[v · K + k] for
// pair k: vertex after vertex for each pair, the K running sums side by side in
// vector lanes. The first block starts each sum with its first square.
template <class T, int K>
void accumulate(const T* sq, T* sum, int len, bool first)
{
    using P = vorla::kernel::Lanes<T>;
    using V = typename P::V;
    constexpr int L = P::L;
    constexpr int W = K / L;
    V s[W];
    int v = 0;
    const T* from = first ? sq : sum;
#pragma GCC unroll 8
    for (int w = 0; w < W; ++w) s[w] = vorla::kernel::load<V>(from + w * L);
    if (first) v = 1;
    for (; v < len; ++v) {
        const T* row = sq + static_cast<std::ptrdiff_t>(v) * K;
#pragma GCC unroll 8
        for (int w = 0; w < W; ++w) s[w] = s[w] + vorla::kernel::load<V>(row + w * L);
    }
#pragma GCC unroll 8
    for (int w = 0; w < W; ++w) vorla::kernel::store(sum + w * L, s[w]);
}

// The RMS distances of pairs of equal vertex count and dimension, K at a time. Blocks
// of vertices run outermost, so that the coordinates of a block stay in the cache
// while every pair reads them.
template <class T>
void rmsDistances(const std::vector<Pair<T>>& pairs, T* result)
{
    constexpr int block = 128;
    constexpr int K = 8;
    const int n = pairs[0].a->count;
    const std::size_t m = pairs.size();
    // Lanes past the last pair sum whatever their slots hold and are not read.
    std::vector<T> sum(m + K);
    std::vector<T> sq(static_cast<std::size_t>(block) * K, T(0));
    for (int v0 = 0; v0 < n; v0 += block) {
        const int len = n - v0 < block ? n - v0 : block;
        for (std::size_t q = 0; q < m; q += K) {
            const int count = m - q < K ? static_cast<int>(m - q) : K;
            for (int k = 0; k < count; ++k) squares(pairs[q + static_cast<std::size_t>(k)], v0, len, sq.data() + k, K);
            accumulate<T, K>(sq.data(), sum.data() + q, len, v0 == 0);
        }
    }
    for (std::size_t q = 0; q < m; ++q)
        result[pairs[q].index] = static_cast<T>(std::sqrt(sum[q] / static_cast<T>(n)));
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
    for (const auto& [key, list] : alike) rmsDistances(list, out);
    return result;
}

template <class T>
void ShapeSetGroupRegistration<T>::registerShapeSet(ShapeSetRegistration<T>& registration, ShapeSet<T>& moving,
                                                    const ShapeSet<T>& target, int i)
{
    registration.setMaxIterations(maxShapeSetIterations_);
    registration.setCancelCheck([this] { return cancelRequested(); });
    registration.apply(moving, target);
    if (registration.wasCanceled()) canceled_ = true;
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
