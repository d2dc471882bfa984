// Contour tiling: preparation, the walk shared by the methods, open and closed stacks.
// The walks read the stack's coordinates once, laid end to end in global order, and
// each pair's contours as contiguous rotated copies.
#include "geometry/curvestacktriangulation.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <iostream>

#include "foundation/exception.h"
#include "geometry/curve.h"
#include "geometry/curvestack.h"
#include "geometry/triangle.h"
#include "geometry/vertexstack.h"
#include "geometry/vertices.h"

namespace {
namespace tiling {

// Squared and plain Euclidean distances, summed coordinate by coordinate from 0 as the
// vector distances do.
template <class T>
T sdistance(const T* a, const T* b, int d)
{
    T s = T(0);
    for (int c = 0; c < d; ++c) {
        const T e = b[c] - a[c];
        s = s + e * e;
    }
    return s;
}

template <class T>
T distance(const T* a, const T* b, int d)
{
    return std::sqrt(sdistance(a, b, d));
}

// The length of a contour of n vertices, in the curve's own order of summation: the
// closing edge first when closed, then the edges in order.
template <class T>
T contourLength(const T* v, int n, int d, bool closed)
{
    if (n == 0) return T(0);
    const std::size_t step = static_cast<std::size_t>(d);
    T sum = closed ? distance(v, v + (static_cast<std::size_t>(n) - 1) * step, d) : T(0);
    for (int k = 1; k < n; ++k) sum = sum + distance(v + (static_cast<std::size_t>(k) - 1) * step, v + k * step, d);
    return sum;
}

// One pair of contours (lower L of p vertices, upper U of q) with the maps from a
// contour position to a global index: the contours start at positions i0 and j0 of
// the levels.
template <class T>
struct Pair
{
    const T* L = nullptr;
    const T* U = nullptr;
    int p = 0;
    int q = 0;
    int d = 0;
    unsigned int offsetL = 0;
    unsigned int offsetU = 0;
    int i0 = 0;
    int j0 = 0;

    const T* l(int k) const { return L + static_cast<std::size_t>(k) * static_cast<std::size_t>(d); }
    const T* u(int k) const { return U + static_cast<std::size_t>(k) * static_cast<std::size_t>(d); }
    unsigned int lower(int k) const
    {
        const int r = i0 + k;
        return offsetL + static_cast<unsigned int>(r >= p ? r - p : r);
    }
    unsigned int upper(int k) const
    {
        const int r = j0 + k;
        return offsetU + static_cast<unsigned int>(r >= q ? r - q : r);
    }
};

// The coordinates of all stack vertices in global order.
template <class T>
struct Layout
{
    int space = 0;
    std::vector<int> sizes;
    std::vector<unsigned int> offsets;
    std::vector<T> coords;
    int total = 0;

    explicit Layout(const CurveStack<T>& stack)
    {
        space = stack.getSpace();
        const int n = stack.getHeight();
        sizes.resize(static_cast<std::size_t>(n));
        offsets.resize(static_cast<std::size_t>(n));
        std::size_t total = 0;
        for (int l = 0; l < n; ++l) {
            sizes[static_cast<std::size_t>(l)] = stack[l].getNumVertices();
            offsets[static_cast<std::size_t>(l)] = static_cast<unsigned int>(total);
            total += static_cast<std::size_t>(sizes[static_cast<std::size_t>(l)]);
        }
        this->total = static_cast<int>(total);
        coords.resize(total * static_cast<std::size_t>(space > 0 ? space : 0));
        T* out = coords.data();
        for (int l = 0; l < n; ++l) {
            const Vertices<T>& level = stack[l];
            for (int k = 0; k < sizes[static_cast<std::size_t>(l)]; ++k) {
                const Vector<T>& v = level.vertex(k);
                // Every distance between vertices of different sizes would be refused.
                if (v.getSize() != space)
                    raise<SizeError>("T Vector<T>::sdistance(const Vector&) const", "The two vectors have different sizes");
                for (int c = 0; c < space; ++c) *out++ = v[c];
            }
        }
    }

    int numLevels() const { return static_cast<int>(sizes.size()); }
    int numVertices() const { return total; }
    const T* vertex(unsigned int g) const { return coords.data() + static_cast<std::size_t>(g) * static_cast<std::size_t>(space); }
    const T* level(int l) const { return vertex(offsets[static_cast<std::size_t>(l)]); }

    // Pair b (levels b-1 and b), unrotated.
    Pair<T> pair(int b) const
    {
        Pair<T> result;
        result.L = level(b - 1);
        result.U = level(b);
        result.p = sizes[static_cast<std::size_t>(b - 1)];
        result.q = sizes[static_cast<std::size_t>(b)];
        result.d = space;
        result.offsetL = offsets[static_cast<std::size_t>(b - 1)];
        result.offsetU = offsets[static_cast<std::size_t>(b)];
        return result;
    }
};

// The copy of n vertices starting at position s, cyclically.
template <class T>
void rotateInto(const T* v, int n, int d, int s, std::vector<T>& out)
{
    const std::size_t step = static_cast<std::size_t>(d);
    out.resize(static_cast<std::size_t>(n) * step);
    const std::size_t head = static_cast<std::size_t>(n - s) * step;
    std::copy(v + static_cast<std::size_t>(s) * step, v + static_cast<std::size_t>(n) * step, out.begin());
    std::copy(v, v + static_cast<std::size_t>(s) * step, out.begin() + static_cast<std::ptrdiff_t>(head));
}

// The pair rotated to start at (i0, j0), its contours in the buffers.
template <class T>
Pair<T> rotated(const Pair<T>& base, int i0, int j0, std::vector<T>& lower, std::vector<T>& upper)
{
    rotateInto(base.L, base.p, base.d, i0, lower);
    rotateInto(base.U, base.q, base.d, j0, upper);
    Pair<T> result = base;
    result.L = lower.data();
    result.U = upper.data();
    result.i0 = i0;
    result.j0 = j0;
    return result;
}

// Room for the closest-pair search: the inner contour's coordinates one array per
// axis, and one row of squared distances.
template <class T>
struct Search
{
    std::vector<T> x, y, z, row;
};

// The closest pair (i over L outside, j over U inside, or the other way round with
// upperOuter), the first strict minimum in that order. In three dimensions each row
// of squared distances is computed over separate coordinate arrays (the same
// operations per element, free to vectorise), then scanned in order.
template <class T>
void closestPair(const Pair<T>& pair, bool upperOuter, int& i0, int& j0, Search<T>& room)
{
    const int d = pair.d;
    i0 = 0;
    j0 = 0;
    T best = sdistance(pair.l(0), pair.u(0), d);
    const int outer = upperOuter ? pair.q : pair.p;
    const int inner = upperOuter ? pair.p : pair.q;
    const T* outerBase = upperOuter ? pair.U : pair.L;
    const T* innerBase = upperOuter ? pair.L : pair.U;
    const std::size_t step = static_cast<std::size_t>(d);
    auto take = [&](int a, int b) {
        i0 = upperOuter ? b : a;
        j0 = upperOuter ? a : b;
    };
    if (d == 3) {
        const std::size_t m = static_cast<std::size_t>(inner);
        room.x.resize(m);
        room.y.resize(m);
        room.z.resize(m);
        room.row.resize(m);
        for (std::size_t b = 0; b < m; ++b) {
            room.x[b] = innerBase[3 * b];
            room.y[b] = innerBase[3 * b + 1];
            room.z[b] = innerBase[3 * b + 2];
        }
        const T* X = room.x.data();
        const T* Y = room.y.data();
        const T* Z = room.z.data();
        T* S = room.row.data();
        for (int a = 0; a < outer; ++a) {
            const T* v = outerBase + static_cast<std::size_t>(a) * 3;
            const T v0 = v[0], v1 = v[1], v2 = v[2];
            // A square is never -0, so 0 + e0^2 is e0^2: the sum of sdistance.
            for (std::size_t b = 0; b < m; ++b) {
                const T e0 = X[b] - v0;
                const T e1 = Y[b] - v1;
                const T e2 = Z[b] - v2;
                S[b] = e0 * e0 + e1 * e1 + e2 * e2;
            }
            for (std::size_t b = 0; b < m; ++b)
                if (S[b] < best) {
                    best = S[b];
                    take(a, static_cast<int>(b));
                }
        }
        return;
    }
    for (int a = 0; a < outer; ++a) {
        const T* x = outerBase + static_cast<std::size_t>(a) * step;
        const T* y = innerBase;
        for (int b = 0; b < inner; ++b, y += step) {
            const T s = sdistance(x, y, d);
            if (s < best) {
                best = s;
                take(a, b);
            }
        }
    }
}

// The walk over a pair from (0, 0) to (p-1, q-1): a used-up contour makes the other
// advance, elsewhere upperFirst(i, j) decides. An upper advance emits (U_j, L_i, U_j+1),
// a lower one (U_j, L_i, L_i+1), as global indexes.
template <class T, class Rule, class Emit>
void walk(const Pair<T>& pair, Rule&& upperFirst, Emit&& emit)
{
    int i = 0;
    int j = 0;
    const int lastL = pair.p - 1;
    const int lastU = pair.q - 1;
    while (i < lastL || j < lastU) {
        bool upper;
        if (i == lastL)
            upper = true;
        else if (j == lastU)
            upper = false;
        else
            upper = upperFirst(i, j);
        if (upper) {
            emit(pair.upper(j), pair.lower(i), pair.upper(j + 1));
            ++j;
        } else {
            emit(pair.upper(j), pair.lower(i), pair.lower(i + 1));
            ++i;
        }
    }
}

// The quad L'_(p-1), L'_0, U'_0, U'_(q-1) split by its shorter diagonal.
template <class T, class Emit>
void closeBand(const Pair<T>& pair, Emit&& emit)
{
    const int lastL = pair.p - 1;
    const int lastU = pair.q - 1;
    const T delta1 = sdistance(pair.u(lastU), pair.l(0), pair.d);
    const T delta2 = sdistance(pair.l(lastL), pair.u(0), pair.d);
    if (delta2 > delta1) {
        emit(pair.lower(lastL), pair.lower(0), pair.upper(lastU));
        emit(pair.lower(0), pair.upper(0), pair.upper(lastU));
    } else {
        emit(pair.lower(lastL), pair.upper(0), pair.upper(lastU));
        emit(pair.lower(lastL), pair.lower(0), pair.upper(0));
    }
}

// The arc-length choice of one walk step: the contour whose normalised arc length,
// after the step, stays nearer the other's advances; ties and undefined mismatches
// advance the lower contour.
template <class T>
struct ArcLengthStep
{
    const Pair<T>& pair;
    int d;
    T lengthL, lengthU;
    T aL = 0, aU = 0, piL = 0, piU = 0;

    bool operator()(int i, int j)
    {
        const T eU = distance(pair.u(j + 1), pair.u(j), d);
        const T eL = distance(pair.l(i + 1), pair.l(i), d);
        const T muU = CurveStackTriangulation<T>::absT((aU + eU) / lengthU - piL);
        const T muL = CurveStackTriangulation<T>::absT((aL + eL) / lengthL - piU);
        if (muU < muL) {
            aU = aU + eU;
            piU = aU / lengthU;
            return true;
        }
        aL = aL + eL;
        piL = aL / lengthL;
        return false;
    }
};

}  // namespace tiling

// A vertex stack of the given level sizes over flat per-vertex entries of dimension
// dim, for printing.
template <class U>
VertexStack<U> stackOf(const std::vector<U>& flat, int dim, const std::vector<int>& sizes)
{
    VertexStack<U> out;
    int total = 0;
    for (int s : sizes) total += s;
    if (sizes.empty() || dim <= 0) return out;
    Vertices<U> all(dim, total, 0, 0);
    for (int g = 0; g < total; ++g)
        for (int c = 0; c < dim; ++c)
            all.vertex(g)[c] = flat[static_cast<std::size_t>(g) * static_cast<std::size_t>(dim) + static_cast<std::size_t>(c)];
    int offset = 0;
    for (int s : sizes) {
        Vertices<U> level(all);
        if (s > 0)
            level.removeOutside(offset, offset + s - 1);
        else
            level.setSize(0, false);
        out.append(level);
        offset += s;
    }
    return out;
}

}  // namespace

template <class T>
CurveStackTriangulation<T>::CurveStackTriangulation(const CurveStack<T>& stack, int method) : method_(method)
{
    if (!check(stack)) return;
    // A level without vertices leaves the mesh empty, as a single level does.
    for (int l = 0; l < stack.getHeight(); ++l)
        if (stack[l].getNumVertices() == 0) return;
    initArrays(stack);
    if (stack.isOpen())
        triangulateOpenCurveStack(stack);
    else
        triangulateClosedCurveStack(stack);
    triMesh_.computeNormals();
}

template <class T>
CurveStackTriangulation<T>::~CurveStackTriangulation() = default;

template <class T>
bool CurveStackTriangulation<T>::check(const CurveStack<T>& stack)
{
    return stack.getHeight() > 1;
}

template <class T>
void CurveStackTriangulation<T>::initArrays(const CurveStack<T>& stack)
{
    const tiling::Layout<T> layout(stack);
    const int d = layout.space;
    const int n = layout.numLevels();
    const int total = layout.numVertices();

    TriMesh<T> mesh(d, total, 0, 0);
    for (int g = 0; g < total; ++g) {
        T* out = mesh.vertex(g).data();
        const T* in = layout.vertex(static_cast<unsigned int>(g));
        for (int c = 0; c < d; ++c) out[c] = in[c];
    }

    // E = 2N - s_0 - s_(n-1), less two per pair for open contours.
    long long expected = 2LL * total - layout.sizes.front() - layout.sizes.back();
    if (stack.isOpen()) expected -= 2LL * (n - 1);
    if (expected < 0) expected = 0;
    mesh.reserveTriangles(static_cast<std::size_t>(expected));
    triMesh_ = mesh;

    triangles_.assign(3 * static_cast<std::size_t>(expected), 0u);
    normals_.assign(static_cast<std::size_t>(total) * static_cast<std::size_t>(d > 0 ? d : 0), T(0));
    nFacets_.assign(static_cast<std::size_t>(total), 0);
    levelSizes_ = layout.sizes;
    space_ = d;
    nextTriangle_ = 0;
}

template <class T>
void CurveStackTriangulation<T>::setTriangle(unsigned int t, unsigned int i, unsigned int j, unsigned int k)
{
    unsigned int* corners = triangles_.data() + 3 * static_cast<std::size_t>(t);
    corners[0] = i;
    corners[1] = j;
    corners[2] = k;
    const Triangle<T> triangle(triMesh_, static_cast<int>(i), static_cast<int>(j), static_cast<int>(k));
    const Vector<T> n = triangle.normal(true);
    if (n.getSize() != space_)
        raise<SizeError>("void Vector<T>::operator+=(const Vector&)", "Incompatible vector dimensions");
    for (unsigned int g : {i, j, k}) {
        T* sum = normals_.data() + static_cast<std::size_t>(g) * static_cast<std::size_t>(space_);
        for (int c = 0; c < space_; ++c) sum[c] += n[c];
        nFacets_[g] += 1;
    }
}

template <class T>
void CurveStackTriangulation<T>::triangulateOpenCurveStack(const CurveStack<T>& stack)
{
    triangulateOpenCurveStackMethod1(stack);
}

template <class T>
void CurveStackTriangulation<T>::triangulateOpenCurveStackMethod1(const CurveStack<T>& stack)
{
    const tiling::Layout<T> layout(stack);
    const int d = layout.space;
    for (int b = 1; b < layout.numLevels(); ++b) {
        const tiling::Pair<T> pair = layout.pair(b);
        if (pair.p == 0 || pair.q == 0) continue;
        tiling::walk(
            pair,
            [&](int i, int j) {
                const T dL = tiling::sdistance(pair.u(j), pair.l(i + 1), d);
                const T dU = tiling::sdistance(pair.u(j + 1), pair.l(i), d);
                return !(dU > dL);
            },
            [&](unsigned int a, unsigned int c, unsigned int e) { triMesh_.addTriangle(a, c, e); });
    }
}

template <class T>
void CurveStackTriangulation<T>::triangulateOpenCurveStackMethod2(const CurveStack<T>& stack)
{
    const tiling::Layout<T> layout(stack);
    const int d = layout.space;
    if (layout.numLevels() < 2) return;
    T lengthU = tiling::contourLength(layout.level(0), layout.sizes[0], d, false);
    for (int b = 1; b < layout.numLevels(); ++b) {
        const tiling::Pair<T> pair = layout.pair(b);
        const T lengthL = lengthU;
        lengthU = tiling::contourLength(pair.U, pair.q, d, false);
        if (pair.p == 0 || pair.q == 0) continue;
        tiling::ArcLengthStep<T> step{pair, d, lengthL, lengthU};
        tiling::walk(
            pair,
            step,
            [&](unsigned int a, unsigned int c, unsigned int e) {
                triMesh_.addTriangle(a, c, e);
                setTriangle(nextTriangle_++, a, c, e);
            });
    }
}

template <class T>
void CurveStackTriangulation<T>::triangulateClosedCurveStack(const CurveStack<T>& stack)
{
    switch (method_) {
    case 1:
        triangulateClosedCurveStackMethod1(stack);
        break;
    case 2:
        closedCaseGanapathy(stack);
        break;
    case 3:
        triangulateClosedCurveStackMethod3(stack);
        break;
    case 4:
        optimal(stack);
        break;
    default:
        std::cerr << "no such method" << std::endl;
        break;
    }
}

template <class T>
void CurveStackTriangulation<T>::triangulateClosedCurveStackMethod1(const CurveStack<T>& stack)
{
    const tiling::Layout<T> layout(stack);
    const int d = layout.space;
    std::vector<T> lower, upper;
    tiling::Search<T> search;
    auto emit = [&](unsigned int a, unsigned int b, unsigned int c) { triMesh_.addTriangle(a, b, c); };
    for (int b = 1; b < layout.numLevels(); ++b) {
        const tiling::Pair<T> base = layout.pair(b);
        if (base.p == 0 || base.q == 0) continue;
        int i0, j0;
        tiling::closestPair(base, false, i0, j0, search);
        const tiling::Pair<T> pair = tiling::rotated(base, i0, j0, lower, upper);
        tiling::walk(
            pair,
            [&](int i, int j) {
                const T dL = tiling::sdistance(pair.u(j), pair.l(i + 1), d);
                const T dU = tiling::sdistance(pair.u(j + 1), pair.l(i), d);
                return !(dU > dL);
            },
            emit);
        tiling::closeBand(pair, emit);
    }
}

template <class T>
void CurveStackTriangulation<T>::closedCaseGanapathy(const CurveStack<T>& stack)
{
    const tiling::Layout<T> layout(stack);
    const int d = layout.space;
    if (layout.numLevels() < 2) return;
    std::vector<T> lower, upper;
    tiling::Search<T> search;
    auto emit = [&](unsigned int a, unsigned int b, unsigned int c) { triMesh_.addTriangle(a, b, c); };
    // Perimeters of the levels as they stand; each is handed on to the next pair.
    T lengthU = tiling::contourLength(layout.level(0), layout.sizes[0], d, true);
    for (int b = 1; b < layout.numLevels(); ++b) {
        const tiling::Pair<T> base = layout.pair(b);
        const T lengthL = lengthU;
        lengthU = tiling::contourLength(base.U, base.q, d, true);
        if (base.p == 0 || base.q == 0) continue;
        int i0, j0;
        tiling::closestPair(base, false, i0, j0, search);
        const tiling::Pair<T> pair = tiling::rotated(base, i0, j0, lower, upper);
        tiling::ArcLengthStep<T> step{pair, d, lengthL, lengthU};
        tiling::walk(
            pair,
            step,
            emit);
        tiling::closeBand(pair, emit);
    }
}

template <class T>
void CurveStackTriangulation<T>::triangulateClosedCurveStackMethod3(const CurveStack<T>& stack)
{
    const tiling::Layout<T> layout(stack);
    const int d = layout.space;
    std::vector<T> lower, upper;
    tiling::Search<T> search;
    auto emit = [&](unsigned int a, unsigned int b, unsigned int c) { triMesh_.addTriangle(a, b, c); };
    auto acute = [](T x, T y, T z) { return x < y + z && y < x + z && z < x + y; };
    for (int b = 1; b < layout.numLevels(); ++b) {
        const tiling::Pair<T> base = layout.pair(b);
        if (base.p == 0 || base.q == 0) continue;
        int i0, j0;
        tiling::closestPair(base, false, i0, j0, search);
        const tiling::Pair<T> pair = tiling::rotated(base, i0, j0, lower, upper);
        tiling::walk(
            pair,
            [&](int i, int j) {
                // A = (U_j, L_i, U_j+1) by an upper advance, B = (U_j, L_i, L_i+1) by a lower one.
                const T s = tiling::sdistance(pair.u(j), pair.l(i), d);
                const T eU = tiling::distance(pair.u(j + 1), pair.u(j), d);
                const T eL = tiling::distance(pair.l(i + 1), pair.l(i), d);
                const T eU2 = eU * eU;
                const T eL2 = eL * eL;
                const T f = tiling::sdistance(pair.l(i), pair.u(j + 1), d);
                const T g = tiling::sdistance(pair.u(j), pair.l(i + 1), d);
                const bool acuteA = acute(s, eU2, f);
                const bool acuteB = acute(s, eL2, g);
                // Of one acute and one not, the one that is not acute is taken.
                if (acuteA != acuteB) return acuteB;
                const T sumA = s + eU2 + f;
                const T sumB = s + eL2 + g;
                return sumB > sumA;
            },
            emit);
        tiling::closeBand(pair, emit);
    }
}

template <class T>
void CurveStackTriangulation<T>::optimal(const CurveStack<T>& stack)
{
    const tiling::Layout<T> layout(stack);
    const int d = layout.space;
    std::vector<T> lower, upper;
    tiling::Search<T> search;
    // Cost and choice tables of (q + 1) x (p + 1), row u at u (p + 1); the squared
    // distances |U'_(u mod q) - L'_(v mod p)|^2 of the rows u - 1 and u.
    std::vector<T> cost;
    std::vector<unsigned char> upperStep;
    std::vector<T> previousRow, row;
    std::vector<T> edgeU, edgeL;
    // Four times the area of a triangle of squared sides a, b and contour edge c;
    // undefined when rounding makes the radicand negative.
    auto area4 = [](T a, T b, T c) { return std::sqrt(c * (T(2) * (a + b) - c) - (a - b) * (a - b)); };
    for (int b = 1; b < layout.numLevels(); ++b) {
        const tiling::Pair<T> base = layout.pair(b);
        if (base.p == 0 || base.q == 0) continue;
        int i0, j0;
        tiling::closestPair(base, true, i0, j0, search);
        const tiling::Pair<T> pair = tiling::rotated(base, i0, j0, lower, upper);
        const int p = pair.p;
        const int q = pair.q;
        const std::size_t width = static_cast<std::size_t>(p) + 1;
        cost.resize((static_cast<std::size_t>(q) + 1) * width);
        upperStep.resize(cost.size());
        previousRow.resize(width);
        row.resize(width);
        edgeU.resize(static_cast<std::size_t>(q) + 1);
        edgeL.resize(width);
        for (int u = 1; u <= q; ++u) edgeU[static_cast<std::size_t>(u)] = tiling::sdistance(pair.u(u % q), pair.u(u - 1), d);
        for (int v = 1; v <= p; ++v) edgeL[static_cast<std::size_t>(v)] = tiling::sdistance(pair.l(v % p), pair.l(v - 1), d);

        auto fillRow = [&](std::vector<T>& out, int u) {
            for (int v = 0; v <= p; ++v) out[static_cast<std::size_t>(v)] = tiling::sdistance(pair.u(u % q), pair.l(v % p), d);
        };
        fillRow(row, 0);
        cost[0] = T(0);
        upperStep[0] = 0;
        for (int v = 1; v <= p; ++v) {
            cost[static_cast<std::size_t>(v)] =
                cost[static_cast<std::size_t>(v) - 1] +
                area4(row[static_cast<std::size_t>(v) - 1], row[static_cast<std::size_t>(v)], edgeL[static_cast<std::size_t>(v)]);
            upperStep[static_cast<std::size_t>(v)] = 0;
        }
        for (int u = 1; u <= q; ++u) {
            previousRow.swap(row);
            fillRow(row, u);
            const std::size_t at = static_cast<std::size_t>(u) * width;
            const std::size_t above = at - width;
            const T eU = edgeU[static_cast<std::size_t>(u)];
            cost[at] = cost[above] + area4(previousRow[0], row[0], eU);
            upperStep[at] = 1;
            for (int v = 1; v <= p; ++v) {
                const std::size_t k = static_cast<std::size_t>(v);
                const T x = row[k];
                const T costU = cost[above + k] + area4(previousRow[k], x, eU);
                const T costL = cost[at + k - 1] + area4(row[k - 1], x, edgeL[k]);
                // Ties take the upper step, undefined costs the lower one.
                if (costU <= costL) {
                    cost[at + k] = costU;
                    upperStep[at + k] = 1;
                } else {
                    cost[at + k] = costL;
                    upperStep[at + k] = 0;
                }
            }
        }

        // Back from the closing edge (U'_0, L'_0), winding against the walk's triangles.
        int u = q;
        int v = p;
        unsigned int currentU = pair.upper(0);
        unsigned int currentL = pair.lower(0);
        while (u > 0 || v > 0) {
            const bool stepUp = v == 0 || (u > 0 && upperStep[static_cast<std::size_t>(u) * width + static_cast<std::size_t>(v)]);
            if (stepUp) {
                const unsigned int next = pair.upper(u - 1);
                triMesh_.addTriangle(currentU, currentL, next);
                currentU = next;
                --u;
            } else {
                const unsigned int next = pair.lower(v - 1);
                triMesh_.addTriangle(currentU, currentL, next);
                currentL = next;
                --v;
            }
        }
    }
}

template <class T>
Vector<bool> CurveStackTriangulation<T>::convexityMap(const Curve<T>& curve) const
{
    const int n = curve.getNumVertices();
    Vector<bool> result(static_cast<unsigned int>(n));
    for (int k = 0; k < n; ++k) {
        const Vector<T>& va = curve.vertex((k + n - 1) % n);
        const Vector<T>& vb = curve.vertex(k);
        const Vector<T>& vc = curve.vertex((k + 1) % n);
        if (va.getSize() < 2 || vb.getSize() < 2 || vc.getSize() < 2)
            raise<SizeError>("Vector<bool> CurveStackTriangulation<T>::convexityMap(const Curve<T>&) const",
                             "The curve's vertices have fewer than two coordinates");
        const T* a = va.data();
        const T* b = vb.data();
        const T* c = vc.data();
        // The shoelace sum of the closed triangle (a, b, c), from the closing edge c -> a.
        T sum = c[0] * a[1] - c[1] * a[0];
        sum = sum + (a[0] * b[1] - a[1] * b[0]);
        sum = sum + (b[0] * c[1] - b[1] * c[0]);
        result[k] = sum >= 0;
    }
    return result;
}

template <class T>
void CurveStackTriangulation<T>::print(const std::string& title) const
{
    if (!title.empty()) std::cerr << title << std::endl;
    const std::size_t count = triangles_.size() / 3;
    for (std::size_t t = 0; t < count; ++t) {
        const unsigned int* c = triangles_.data() + 3 * t;
        const Triangle<T> triangle(triMesh_, static_cast<int>(c[0]), static_cast<int>(c[1]), static_cast<int>(c[2]));
        triangle.print("", std::cout);
    }
    std::cerr << "Normals:" << std::endl;
    stackOf(normals_, space_, levelSizes_).print("", std::cout);
    std::cerr << "NFacets:" << std::endl;
    stackOf(nFacets_, 1, levelSizes_).print("", std::cout);
}

template class CurveStackTriangulation<float>;
template class CurveStackTriangulation<double>;
template class CurveStackTriangulation<long double>;
