// Cyclic matching, point-wise mean, variance and closest-point maps of quad meshes.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <vector>

#include "foundation/exception.h"
#include "geometry/quadmesh.h"
#include "linalg/vorlaarithmetic.h"
#include "linalg/vorlamatrix.h"

namespace {

// Shifts scored in one pass over the coordinates, each in its own accumulator: four
// 16-byte vectors of them for float and double, sixteen otherwise.
template <class T>
constexpr int shiftBlock()
{
    return std::is_same_v<T, float> || std::is_same_v<T, double> ? 4 * 16 / static_cast<int>(sizeof(T)) : 16;
}

// Coordinates and sums of the matching: T for the floating types; for int the
// coordinates widened to 64 bits and every product and sum wrapping in unsigned
// 64-bit arithmetic, read back as a signed score.
template <class T>
struct MatchTypes
{
    using Value = T;
    using Sum = T;
    static T score(T s) { return s; }
};

template <>
struct MatchTypes<int>
{
    using Value = std::uint64_t;
    using Sum = std::uint64_t;
    static std::int64_t score(std::uint64_t s) { return static_cast<std::int64_t>(s); }
};

[[noreturn]] void raiseDotSize()
{
    raise<SizeError>("T Vector<T>::scalarProduct(const Vector&) const", "The two vectors have different sizes");
}

// Scores of the shifts s0 to s0 + shiftBlock - 1. a holds, per curve and coordinate,
// a row of rowLength values, the curve's coordinate at position p mod width in cell
// p; b the other mesh's points, curve-major and point by point. D is the dimension
// when fixed at compile time, else 0 and dims gives it. Every shift's dot products
// add their products in coordinate order and its score adds them curve by curve and
// position by position, as the plain sum does.
template <class V, class S, int D>
void scoreBlock(const V* a, const V* b, int height, int width, int dims, int rowLength, int s0, S* scores)
{
    constexpr int block = shiftBlock<V>();
    const int d = D > 0 ? D : dims;
    S acc[block];
    for (int k = 0; k < block; ++k) acc[k] = S(0);
    for (int i = 0; i < height; ++i) {
        const V* ai = a + static_cast<std::ptrdiff_t>(i) * d * rowLength + s0;
        const V* bi = b + static_cast<std::ptrdiff_t>(i) * width * d;
        for (int j = 0; j < width; ++j) {
            const V* aj = ai + j;
            const V* bj = bi + static_cast<std::ptrdiff_t>(j) * d;
            S dot[block];
            const V b0 = bj[0];
            for (int k = 0; k < block; ++k) dot[k] = aj[k] * b0;
            for (int c = 1; c < d; ++c) {
                const V* ac = aj + static_cast<std::ptrdiff_t>(c) * rowLength;
                const V bc = bj[c];
                for (int k = 0; k < block; ++k) dot[k] += ac[k] * bc;
            }
            for (int k = 0; k < block; ++k) acc[k] += dot[k];
        }
    }
    for (int k = 0; k < block; ++k) scores[k] = acc[k];
}

// The same for float and double with the accumulators held in four vector registers.
template <class T, int D>
void scoreBlockVector(const T* a, const T* b, int height, int width, int dims, int rowLength, int s0, T* scores)
{
    typedef T Lanes __attribute__((vector_size(16)));
    constexpr int n = 16 / static_cast<int>(sizeof(T));
    static_assert(shiftBlock<T>() == 4 * n);
    auto load = [](const T* p) {
        Lanes v;
        __builtin_memcpy(&v, p, sizeof(v));
        return v;
    };
    const int d = D > 0 ? D : dims;
    Lanes acc0 = {}, acc1 = {}, acc2 = {}, acc3 = {};
    for (int i = 0; i < height; ++i) {
        const T* ai = a + static_cast<std::ptrdiff_t>(i) * d * rowLength + s0;
        const T* bi = b + static_cast<std::ptrdiff_t>(i) * width * d;
        for (int j = 0; j < width; ++j) {
            const T* aj = ai + j;
            const T* bj = bi + static_cast<std::ptrdiff_t>(j) * d;
            Lanes bc = Lanes{} + bj[0];
            Lanes dot0 = load(aj) * bc;
            Lanes dot1 = load(aj + n) * bc;
            Lanes dot2 = load(aj + 2 * n) * bc;
            Lanes dot3 = load(aj + 3 * n) * bc;
            for (int c = 1; c < d; ++c) {
                const T* ac = aj + static_cast<std::ptrdiff_t>(c) * rowLength;
                bc = Lanes{} + bj[c];
                dot0 += load(ac) * bc;
                dot1 += load(ac + n) * bc;
                dot2 += load(ac + 2 * n) * bc;
                dot3 += load(ac + 3 * n) * bc;
            }
            acc0 += dot0;
            acc1 += dot1;
            acc2 += dot2;
            acc3 += dot3;
        }
    }
    __builtin_memcpy(scores, &acc0, sizeof(acc0));
    __builtin_memcpy(scores + n, &acc1, sizeof(acc1));
    __builtin_memcpy(scores + 2 * n, &acc2, sizeof(acc2));
    __builtin_memcpy(scores + 3 * n, &acc3, sizeof(acc3));
}

template <class V, class S, int D>
void scoreShifts(const V* a, const V* b, int height, int width, int dims, int rowLength, int s0, S* scores)
{
    if constexpr (std::is_same_v<V, S> && (std::is_same_v<V, float> || std::is_same_v<V, double>))
        scoreBlockVector<V, D>(a, b, height, width, dims, rowLength, s0, scores);
    else
        scoreBlock<V, S, D>(a, b, height, width, dims, rowLength, s0, scores);
}

} // namespace

template <class T>
unsigned int QuadMesh<T>::findMatch(const QuadMesh<T>& other) const
{
    const int height = this->getHeight();
    const int width = getWidth();
    if (other.getHeight() != height || (height > 0 && other.getWidth() != width))
        raise<SizeError>("unsigned int QuadMesh::findMatch(const QuadMesh&) const", "Incompatible mesh dimensions");
    if (this->isOpen() || other.isOpen())
        raise<TypeError>("unsigned int QuadMesh<T>::findMatch(const QuadMesh&) const", "Cannot match open meshes");
    if (width <= 1) return 0;

    using V = typename MatchTypes<T>::Value;
    using S = typename MatchTypes<T>::Sum;
    // Curves whose point counts stray from the width (only possible through the
    // unchecked inherited insertions or a file) are refused rather than read past.
    for (int i = 0; i < height; ++i)
        if ((*this)[i].getNumVertices() != width || other[i].getNumVertices() != width)
            raise<SizeError>("unsigned int QuadMesh::findMatch(const QuadMesh&) const", "Incompatible mesh dimensions");

    constexpr int block = shiftBlock<V>();
    const int dims = (*this)[0].vertex(0).getSize();
    const int blocks = (width + block - 1) / block;
    const int rowLength = width + blocks * block;
    std::vector<V> a(static_cast<std::size_t>(height) * dims * rowLength);
    std::vector<V> b(static_cast<std::size_t>(height) * width * dims);
    for (int i = 0; i < height; ++i) {
        const Curve<T>& mine = (*this)[i];
        const Curve<T>& theirs = other[i];
        V* ai = a.data() + static_cast<std::size_t>(i) * dims * rowLength;
        V* bi = b.data() + static_cast<std::size_t>(i) * width * dims;
        for (int j = 0; j < width; ++j) {
            const Vector<T>& p = mine.vertex(j);
            const Vector<T>& q = theirs.vertex(j);
            if (p.getSize() != dims || q.getSize() != dims) raiseDotSize();
            for (int c = 0; c < dims; ++c) {
                ai[static_cast<std::size_t>(c) * rowLength + j] = static_cast<V>(p[c]);
                bi[static_cast<std::size_t>(j) * dims + c] = static_cast<V>(q[c]);
            }
        }
        // The row continues cyclically so that every shift of a block reads forward.
        for (int c = 0; c < dims; ++c) {
            V* row = ai + static_cast<std::size_t>(c) * rowLength;
            for (int p = width; p < rowLength; ++p) row[p] = row[p % width];
        }
    }

    std::vector<S> scores(static_cast<std::size_t>(blocks) * block);
    for (int s0 = 0; s0 < width; s0 += block) {
        S* out = scores.data() + s0;
        if (dims == 3)
            scoreShifts<V, S, 3>(a.data(), b.data(), height, width, dims, rowLength, s0, out);
        else if (dims == 2)
            scoreShifts<V, S, 2>(a.data(), b.data(), height, width, dims, rowLength, s0, out);
        else if (dims > 0)
            scoreShifts<V, S, 0>(a.data(), b.data(), height, width, dims, rowLength, s0, out);
        else
            for (int k = 0; k < block; ++k) out[k] = S(0);
    }

    unsigned int best = 0;
    auto bestScore = MatchTypes<T>::score(scores[0]);
    for (int s = 1; s < width; ++s) {
        const auto score = MatchTypes<T>::score(scores[static_cast<std::size_t>(s)]);
        if (score > bestScore) {
            bestScore = score;
            best = static_cast<unsigned int>(s);
        }
    }
    return best;
}

template <class T>
unsigned int QuadMesh<T>::match(const QuadMesh<T>& other)
{
    const unsigned int shift = findMatch(other);
    if (shift == 0) return 0;
    const int s = static_cast<int>(shift);
    auto reorigin = [s](auto& mesh) {
        for (int i = 0; i < mesh.getHeight(); ++i) mesh[i].setOrigin(s);
    };
    auto reoriginWithCaps = [&reorigin](auto& mesh) {
        reorigin(mesh);
        if (auto* cap = mesh.getBeginCap()) reorigin(*cap);
        if (auto* cap = mesh.getEndCap()) reorigin(*cap);
    };
    reoriginWithCaps(*this);
    if (QuadMesh<int>* colors = getVertexColors()) reoriginWithCaps(*colors);
    return shift;
}

template <class T>
QuadMesh<T> QuadMesh<T>::mean(const std::vector<const QuadMesh<T>*>& meshes)
{
    QuadMesh<T> result;
    if (meshes.empty()) return result;
    result = *meshes[0];
    result.detach();
    try {
        for (std::size_t k = 1; k < meshes.size(); ++k) result += *meshes[k];
    } catch (Exception& e) {
        // The error passes on with its kind and texts.
        e.addCall("QuadMesh<T> QuadMesh<T>::mean(...)");
        throw;
    }
    result /= static_cast<T>(meshes.size());
    return result;
}

template <class T>
Matrix<T> QuadMesh<T>::varianceMap(const QuadMesh<T>& mean, const std::vector<const QuadMesh<T>*>& meshes)
{
    const int height = mean.getHeight();
    const int width = mean.getWidth();
    // Every mesh must reach the mean's curves and positions; the mean's own curves
    // are read up to its width.
    for (int i = 0; i < height; ++i)
        if (mean[i].getNumVertices() < width)
            raise<SizeError>("Matrix<T> QuadMesh<T>::varianceMap(...)", "Incompatible mesh dimensions");
    for (const QuadMesh<T>* mesh : meshes) {
        bool fits = mesh->getHeight() >= height;
        for (int i = 0; fits && i < height; ++i) fits = (*mesh)[i].getNumVertices() >= width;
        if (!fits) raise<SizeError>("Matrix<T> QuadMesh<T>::varianceMap(...)", "Incompatible mesh dimensions");
    }

    Matrix<T> map(static_cast<unsigned int>(height), static_cast<unsigned int>(width));
    map.setZeros();
    if (meshes.empty()) {
        // Nothing to average over: no value for the floating types, 0 for int.
        if constexpr (std::numeric_limits<T>::has_quiet_NaN) map.fill(std::numeric_limits<T>::quiet_NaN());
        return map;
    }
    for (const QuadMesh<T>* mesh : meshes)
        for (int i = 0; i < height; ++i) {
            const Curve<T>& curve = (*mesh)[i];
            const Curve<T>& reference = mean[i];
            Vector<T>& row = map[i];
            for (int j = 0; j < width; ++j) row[j] = vorla::add(row[j], curve.vertex(j).sdistance(reference.vertex(j)));
        }
    map /= static_cast<T>(meshes.size());
    return map;
}

template <class T>
QuadMesh<int> QuadMesh<T>::closestPointMap(const QuadMesh<T>& other) const
{
    return QuadMesh<int>(CurveStack<T>::closestPointMap(other));
}

#define QUADMESH_MATCHING_MEMBERS(T)                                                                     \
    template unsigned int QuadMesh<T>::findMatch(const QuadMesh<T>&) const;                              \
    template unsigned int QuadMesh<T>::match(const QuadMesh<T>&);                                        \
    template QuadMesh<T> QuadMesh<T>::mean(const std::vector<const QuadMesh<T>*>&);                      \
    template Matrix<T> QuadMesh<T>::varianceMap(const QuadMesh<T>&, const std::vector<const QuadMesh<T>*>&); \
    template QuadMesh<int> QuadMesh<T>::closestPointMap(const QuadMesh<T>&) const;

QUADMESH_MATCHING_MEMBERS(int)
QUADMESH_MATCHING_MEMBERS(float)
QUADMESH_MATCHING_MEMBERS(double)
QUADMESH_MATCHING_MEMBERS(long double)

#undef QUADMESH_MATCHING_MEMBERS
