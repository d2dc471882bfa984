/*
 * Extracts the surface where a voxel volume crosses a level as a triangle mesh, by marching cubes
 * with extra tests for ambiguous cubes. buildMesh first counts the crossed grid edges per axis,
 * which fixes the vertex numbers, then sweeps the volume in layers: value differences live in
 * three rolling layers, vertex numbers in two, and cubes turn them into triangles through the case
 * tables. A cube may only be handled once the vertices of both its layers exist. The buffers are
 * members shared by the steps, so an object runs one buildMesh at a time.
 */
#include "imaging/marchingcubes.h"

#include <cmath>
#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstring>
#include <iostream>

#include "foundation/exception.h"
#include "geometry/marchingcubestables.h"
#include "geometry/trimesh.h"
#include "imaging/voxelmatrix.h"

namespace {

using Tables = MarchingCubesTables;

// Single-precision machine epsilon, the tolerance of the face and interior tests.
constexpr double kTolerance = 1.1920928955078125e-7;

__extension__ typedef __int128 Wide;

// Products of the tests: the value type, 128 bits for integers.
template <class V>
using Product = std::conditional_t<std::is_integral_v<V>, Wide, V>;

template <class V>
bool belowTolerance(Product<V> x)  // x < 2^-23
{
    // An integer is below 2^-23 exactly when it is at most 0, so no conversion to floating point
    // is needed.
    if constexpr (std::is_integral_v<V>)
        return x <= 0;
    else
        return x < static_cast<V>(kTolerance);
}

// Corners A, B, C, D of the six faces.
constexpr int kFaces[6][4] = {{0, 4, 5, 1}, {1, 5, 6, 2}, {2, 6, 7, 3}, {3, 7, 4, 0}, {0, 3, 2, 1}, {4, 7, 6, 5}};

// Reference edges: p, q, then B, C, D as start and end corners.
constexpr int kReferenceEdges[12][8] = {
    {0, 1, 3, 2, 7, 6, 4, 5}, {1, 2, 0, 3, 4, 7, 5, 6}, {2, 3, 1, 0, 5, 4, 6, 7}, {3, 0, 2, 1, 6, 5, 7, 4},
    {4, 5, 7, 6, 3, 2, 0, 1}, {5, 6, 4, 7, 0, 3, 1, 2}, {6, 7, 5, 4, 1, 0, 2, 3}, {7, 4, 6, 5, 2, 1, 3, 0},
    {0, 4, 3, 7, 2, 6, 1, 5}, {1, 5, 0, 4, 3, 7, 2, 6}, {2, 6, 1, 5, 0, 4, 3, 7}, {3, 7, 2, 6, 1, 5, 0, 4}};

// Axis of the grid edge of each edge code, and its lower end as steps x, y, z from
// the cube's lowest corner.
constexpr int kEdgeAxis[12] = {0, 1, 0, 1, 0, 1, 0, 1, 2, 2, 2, 2};
constexpr int kEdgeStart[12][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0}, {0, 0, 1}, {1, 0, 1},
                                   {0, 1, 1}, {0, 0, 1}, {0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
constexpr int kCorner[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                               {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
// The edges whose vertices make the inside vertex, in summation order.
constexpr int kInsideOrder[12] = {0, 2, 4, 6, 1, 3, 5, 7, 8, 9, 10, 11};
// The two corners of each edge code: the edge crosses the level when exactly one of
// their case index bits is set.
constexpr int kEdgeCorners[12][2] = {{0, 1}, {1, 2}, {3, 2}, {0, 3}, {4, 5}, {5, 6},
                                     {7, 6}, {4, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};

// Shifts both corner bits down to bit 0 and compares them. With caseIndex 1 only corner 0 is set,
// so edges 0, 3 and 8 cross; edge 1 joins corners 1 and 2, both clear, and does not.
bool crosses(unsigned char caseIndex, int edge)
{
    return ((caseIndex >> kEdgeCorners[edge][0]) ^ (caseIndex >> kEdgeCorners[edge][1])) & 1;
}

template <class V>
int sign(V v)
{
    return (v > 0) - (v < 0);
}

}  // namespace

template <class T>
MarchingCubes<T>::MarchingCubes() : volume_(nullptr), i_(0), j_(0), k_(0), closed_(false), level_(0)
{
}

template <class T>
MarchingCubes<T>::~MarchingCubes() = default;

// Grid axes x, y and z are the volume's rows, columns and slices. In closed mode a shell of
// outside points surrounds the volume, so a region touching the border is capped there; in open
// mode the surface simply ends at the border.
template <class T>
TriMesh<float> MarchingCubes<T>::buildMesh(const VoxelMatrix<T>& volume, T level, bool closed)
{
    volume_ = &volume;
    closed_ = closed;
    level_ = static_cast<Value>(level);
    TriMesh<float> mesh(3, 0, 0, 100);
    size_[0] = volume.getSize1();
    size_[1] = volume.getSize2();
    size_[2] = volume.getSize3();
    // An empty volume returns the empty mesh here. Later code relies on at least one voxel per
    // axis, for instance where countVertices forms n1 - 1 and n2 - 1.
    if (size_[0] <= 0 || size_[1] <= 0 || size_[2] <= 0) return mesh;

    // One extra point on each side: 4 voxels along an axis become 6 grid points in closed mode,
    // and voxel 0 is grid point 1. Subtracting pad turns a grid index back into a voxel index.
    const std::int64_t pad = closed ? 1 : 0;
    for (int a = 0; a < 3; ++a) g_[a] = size_[a] + 2 * pad;
    layer_ = g_[1] * g_[2];
    step_[0] = layer_;
    step_[1] = g_[2];
    step_[2] = 1;
    // Precomputes where a cube finds the vertex number of each of its edges, relative to its
    // lowest corner. edges_ holds two layers by parity, each with one block per axis, and an edge
    // starting in the cube's upper layer lies in the other parity. For parity 0, edge 10 (axis z,
    // start 1, 1, 0) gets block 1 * 3 + 2 = 5, plus one step in y.
    for (int parity = 0; parity < 2; ++parity)
        for (int e = 0; e < 12; ++e) {
            const int upper = kEdgeStart[e][0];
            const std::int64_t slot = ((parity ^ upper) * 3 + kEdgeAxis[e]) * layer_;
            edgeSlot_[parity][e] = slot + kEdgeStart[e][1] * step_[1] + kEdgeStart[e][2] * step_[2];
        }
    const std::size_t L = static_cast<std::size_t>(layer_);
    // Closed mode never visits the far layer of outside points.
    const std::int64_t lastLayer = g_[0] - 1 - pad;

    // Three layers of values minus the level; outside points and NaN differences are
    // -1. The padding of each layer is set here once: the layers are filled inside it.
    diff_.assign(3 * L, Value(-1));
    high_.assign(3 * L, 0);
    // Layers i, i + 1 and i + 2 have different remainders modulo 3, so filling i + 2 overwrites
    // only i - 1, which is no longer read.
    auto diffLayer = [&](std::int64_t i) { return diff_.data() + static_cast<std::size_t>(i % 3) * L; };

    // The vertex numbers of the y and z edges start after all x edges, those of z after
    // all y edges.
    countVertices();
    numEdgeVertices_ = count_[0] + count_[1] + count_[2];
    // This check comes before numbering because computeLayerVertices narrows the running numbers
    // to int.
    if (numEdgeVertices_ > INT_MAX)
        raise<SizeError>("TriMesh<float> MarchingCubes<T>::buildMesh(const VoxelMatrix<T>&, T, bool)",
                         "more vertices than 32-bit indexes hold");
    // Each axis starts where the previous one's count ends: counts of 10, 20 and 30 give the x
    // edges 0 to 9, the y edges 10 to 29 and the z edges 30 to 59.
    next_[0] = 0;
    next_[1] = count_[0];
    next_[2] = count_[0] + count_[1];
    for (int a = 0; a < 3; ++a) {
        coords_[a].clear();
        coords_[a].reserve(static_cast<std::size_t>(count_[a]) * 3);
    }
    // Entries are read only for edges that cross, which the vertex pass has just
    // written: the layers are never cleared.
    edges_.assign(6 * L, -1);
    rowFlags_.assign(static_cast<std::size_t>(g_[2]), 0);
    inside_.clear();
    triangles_.clear();
    // Room for about two triangles per vertex, as a closed surface has; the list
    // goes over to the mesh as it is.
    triangles_.reserve(static_cast<std::size_t>(numEdgeVertices_) * 7 + 64);

    // Vertex and cube pass: the cubes of layer i once the vertices of layers i and
    // i + 1 are known.
    fillDiffLayer(0, diffLayer(0));
    // With a single grid layer, layer 1 keeps its initial -1 and is not compared, as there are no
    // x edges. Such an open volume can still get vertices on its y and z edges, but it has no
    // cubes and so no triangles.
    if (g_[0] > 1) fillDiffLayer(1, diffLayer(1));
    computeLayerVertices(0, diffLayer(0), diffLayer(1));
    Value cube[8];
    std::vector<unsigned char> cases(static_cast<std::size_t>(g_[2]));
    for (std::int64_t i = 0; i + 1 < g_[0]; ++i) {
        // The vertices on the x edges of layer i + 1 need the differences of layer i + 2, so those
        // are filled first. The new vertex numbers replace those of layer i - 1, whose cubes are
        // already done.
        if (i + 1 <= lastLayer) {
            if (i + 2 < g_[0]) fillDiffLayer(i + 2, diffLayer(i + 2));
            computeLayerVertices(i + 1, diffLayer(i + 1), diffLayer(i + 2));
        }
        i_ = static_cast<int>(i - pad);
        slots_ = edgeSlot_[i & 1];
        const Value* lower = diffLayer(i);
        const Value* upper = diffLayer(i + 1);
        for (std::int64_t j = 0; j + 1 < g_[1]; ++j) {
            j_ = static_cast<int>(j - pad);
            const std::int64_t row = j * g_[2];
            caseRow(highOf(lower) + row, highOf(upper) + row, cases.data());
            const std::int64_t n = g_[2] - 1;
            for (std::int64_t k = 0; k < n; ++k) {
                // Looks at eight cubes at once: a word of all 0 or all 255 cases holds no surface.
                // The bound keeps the read inside this row's cases, and 7 is added because the
                // loop adds the eighth.
                if (k + 8 <= n) {
                    std::uint64_t word;
                    std::memcpy(&word, cases.data() + k, sizeof word);
                    if (word == 0 || word == ~std::uint64_t(0)) {
                        k += 7;
                        continue;
                    }
                }
                const unsigned char caseIndex = cases[static_cast<std::size_t>(k)];
                if (caseIndex == 0 || caseIndex == 255) continue;
                const std::int64_t r = row + k;
                fillCube(lower, upper, r, cube);
                k_ = static_cast<int>(k - pad);
                addTriangles(caseIndex, cube, r);
            }
        }
    }

    const std::size_t total = static_cast<std::size_t>(numEdgeVertices_) + inside_.size() / 3;
    mesh = TriMesh<float>(3, static_cast<int>(total), static_cast<int>(total), 100);
    VertexServer<float>& server = *mesh.getServer();
    int v = 0;
    auto put = [&](const std::vector<float>& list, auto&& at) {
        for (std::size_t n = 0; n < list.size(); n += 3, ++v) {
            float* x = at(v);
            x[0] = list[n];
            x[1] = list[n + 1];
            x[2] = list[n + 2];
        }
    };
    // The order must follow the numbering, x, y, z and then inside vertices, because v simply runs
    // on from list to list and the triangles refer to these positions.
    auto putAll = [&](auto&& at) {
        put(coords_[0], at);
        put(coords_[1], at);
        put(coords_[2], at);
        put(inside_, at);
    };
    if (server.inPlace())
        putAll(VertexServer<float>::Cursor<float>(server));
    else
        putAll([&](int n) { return server[n].data(); });
    mesh.setTriangles(std::move(triangles_));
    mesh.computeNormals();

    // Swapping with an empty temporary gives the memory back, which clear() would not do, so the
    // object does not hold layer-sized buffers between calls.
    std::vector<int>().swap(edges_);
    std::vector<Value>().swap(diff_);
    std::vector<unsigned char>().swap(high_);
    std::vector<unsigned char>().swap(rowFlags_);
    for (int a = 0; a < 3; ++a) std::vector<float>().swap(coords_[a]);
    std::vector<float>().swap(inside_);
    std::vector<unsigned int>().swap(triangles_);
    return mesh;
}

template <class T>
void MarchingCubes<T>::fillDiffLayer(std::int64_t i, Value* out)
{
    const std::int64_t pad = closed_ ? 1 : 0;
    // out must point into diff_: the same offset finds the matching layer of high_, so the two
    // arrays stay parallel.
    unsigned char* high = high_.data() + (out - diff_.data());
    const std::int64_t x = i - pad;
    // Grid layers in front of or behind the volume have no voxels to read. The whole layer is
    // rewritten because its slot may still hold a layer of real values.
    if (x < 0 || x >= size_[0]) {
        std::fill_n(out, static_cast<std::size_t>(layer_), Value(-1));
        std::fill_n(high, static_cast<std::size_t>(layer_), static_cast<unsigned char>(0));
        return;
    }
    const Value level = level_;
    // Voxel (x, j, k) lies in plane k, row x: read each plane's row in order. It goes
    // to J = j + pad, K = k + pad.
    const std::int64_t gy = g_[2];
    for (int k = 0; k < size_[2]; ++k) {
        const T* in = &(*volume_)(static_cast<int>(x), 0, k);
        const std::int64_t start = pad * gy + (k + pad);
        Value* column = out + start;
        unsigned char* h = high + start;
        for (int j = 0; j < size_[1]; ++j) {
            Value d = static_cast<Value>(in[j]) - level;
            // A NaN voxel, or an infinite voxel minus an equal infinite level, would fail every
            // comparison and spoil the interpolation; as -1 it is an ordinary outside point.
            if constexpr (std::is_floating_point_v<Value>)
                if (std::isnan(d)) d = Value(-1);
            // A voxel exactly at the level counts as inside. The case indexes, the crossing flags
            // and countVertices share this rule.
            h[j * gy] = d >= 0;
            column[j * gy] = d;
        }
    }
}

namespace {

// The sum of n bytes of 0 or 1, and of the exclusive or of two such runs.
std::uint64_t ones(const unsigned char* a, std::size_t n)
{
    std::uint64_t sum = 0;
    std::size_t k = 0;
    for (; k + 8 <= n; k += 8) {
        std::uint64_t w;
        std::memcpy(&w, a + k, sizeof w);
        // The multiplication adds all eight bytes into the top byte, and the shift extracts it.
        // With bytes of 0 or 1 the sum is at most 8, so no carry disturbs it.
        sum += (w * 0x0101010101010101ULL) >> 56;
    }
    for (; k < n; ++k) sum += a[k];
    return sum;
}

std::uint64_t changes(const unsigned char* a, const unsigned char* b, std::size_t n)
{
    std::uint64_t sum = 0;
    std::size_t k = 0;
    for (; k + 8 <= n; k += 8) {
        std::uint64_t u, w;
        std::memcpy(&u, a + k, sizeof u);
        std::memcpy(&w, b + k, sizeof w);
        // The exclusive or of two 0 or 1 bytes is again 0 or 1, so the same byte sum works: it
        // counts the positions where the runs differ.
        sum += ((u ^ w) * 0x0101010101010101ULL) >> 56;
    }
    for (; k < n; ++k) sum += a[k] ^ b[k];
    return sum;
}

}  // namespace

// Must find exactly the crossings that computeLayerVertices later turns into vertices. The counts
// set the first number of each axis, so one edge more or less would make the number ranges overlap
// or leave a gap against the coordinate lists.
template <class T>
void MarchingCubes<T>::countVertices()
{
    // A grid edge crosses the level where the sign bytes of its ends differ, outside
    // points counting below it. Along each line of voxels these are the changes
    // between neighbours, and in closed mode also its two ends when they are at or
    // above the level (the edges to the outside points).
    const std::size_t n1 = static_cast<std::size_t>(size_[0]);
    const std::size_t n2 = static_cast<std::size_t>(size_[1]);
    const int n3 = size_[2];
    const std::size_t plane = n1 * n2;
    const Value level = level_;
    const bool closed = closed_;
    std::vector<unsigned char> high(2 * plane);
    std::uint64_t n[3] = {0, 0, 0};
    for (int k = 0; k < n3; ++k) {
        // Two planes of sign bytes suffice: the parity of k picks the current one, and the other
        // still holds slice k - 1 for the z edges.
        unsigned char* h = high.data() + static_cast<std::size_t>(k & 1) * plane;
        const unsigned char* below = high.data() + static_cast<std::size_t>((k + 1) & 1) * plane;
        for (std::size_t i = 0; i < n1; ++i) {
            const T* in = &(*volume_)(static_cast<int>(i), 0, k);
            unsigned char* row = h + i * n2;
            // A difference that is not a number is below the level.
            for (std::size_t j = 0; j < n2; ++j) row[j] = static_cast<Value>(in[j]) - level >= 0;
            n[1] += changes(row, row + 1, n2 - 1);
            // Both ends count even when they are the same voxel: a single inside voxel in a closed
            // 1 x 1 x 1 volume gives 2 crossings along each axis, 6 vertices in all.
            if (closed) n[1] += row[0] + row[n2 - 1];
            if (i > 0) n[0] += changes(row - n2, row, n2);
            if (k > 0) n[2] += changes(below + i * n2, row, n2);
        }
        if (closed) {
            n[0] += ones(h, n2) + ones(h + (n1 - 1) * n2, n2);
            if (k == 0) n[2] += ones(h, plane);
            if (k == n3 - 1) n[2] += ones(h, plane);
        }
    }
    for (int a = 0; a < 3; ++a) count_[a] = static_cast<std::int64_t>(n[a]);
}

// Creates the vertices on the edges that start in grid layer i: x edges towards next, y and z
// edges within cur. Both layers must have been filled. Each edge belongs to its lower end, so
// neighbouring cubes share one vertex instead of making copies.
template <class T>
void MarchingCubes<T>::computeLayerVertices(std::int64_t i, const Value* cur, const Value* next)
{
    const std::int64_t pad = closed_ ? 1 : 0;
    const std::int64_t last[3] = {g_[0] - 1 - pad, g_[1] - 1 - pad, g_[2] - 1 - pad};
    const bool xEdges = i + 1 < g_[0];  // open mode: clamped, no crossing
    // The parity of i selects the half of edges_, in the same layout that edgeSlot_ assumes.
    int* edges = edges_.data() + (i & 1) * 3 * layer_;
    const std::int64_t gy = g_[2];
    std::int64_t idx[3];
    idx[0] = i;
    i_ = static_cast<int>(i - pad);
    for (idx[1] = 0; idx[1] <= last[1]; ++idx[1]) {
        j_ = static_cast<int>(idx[1] - pad);
        const std::int64_t row = idx[1] * g_[2];
        // Bit a of flags[k]: the grid edge along axis a from point k crosses the level.
        const unsigned char* h = highOf(cur) + row;
        const unsigned char* hx = highOf(next) + row;
        const unsigned char* hy = h + gy;
        const std::int64_t m = last[2] + 1;
        // In open mode the last point of a row has no z neighbour, so the z comparison stops one
        // point earlier; in closed mode that neighbour is the outside point.
        const std::int64_t mz = m < g_[2] ? m : g_[2] - 1;
        unsigned char* flags = rowFlags_.data();
        // This first pass assigns rather than combines, because flags still holds the previous
        // row's bits; the y and z passes then add theirs.
        if (xEdges)
            for (std::int64_t k = 0; k < m; ++k) flags[k] = h[k] ^ hx[k];
        else
            std::fill_n(flags, m, static_cast<unsigned char>(0));
        if (idx[1] + 1 < g_[1])
            for (std::int64_t k = 0; k < m; ++k)
                flags[k] = static_cast<unsigned char>(flags[k] | (h[k] ^ hy[k]) << 1);
        for (std::int64_t k = 0; k < mz; ++k)
            flags[k] = static_cast<unsigned char>(flags[k] | (h[k] ^ h[k + 1]) << 2);
        for (idx[2] = 0; idx[2] < m; ++idx[2]) {
            if (idx[2] + 8 <= m) {
                std::uint64_t word;
                std::memcpy(&word, flags + idx[2], sizeof word);
                if (word == 0) {
                    idx[2] += 7;
                    continue;
                }
            }
            const unsigned char crossing = flags[idx[2]];
            if (crossing == 0) continue;
            const std::int64_t r = row + idx[2];
            const Value h0 = cur[r];
            for (int a = 0; a < 3; ++a) {
                if (!(crossing & (1u << a))) continue;
                // The far end of an x edge lies in the next layer; the y and z ends are one stride
                // away in this one.
                const Value ha = a == 0 ? next[r] : cur[r + step_[a]];
                k_ = static_cast<int>(idx[2] - pad);
                const std::int64_t index = idx[a] - pad;
                float c;
                // Edges to the padding are not interpolated, since its -1 is no measured value:
                // the vertex goes onto the border voxel, index 0 here and size - 1 in the next
                // branch. The caps therefore stay within the volume.
                if (h0 < 0 && index < 0)
                    c = static_cast<float>(index + 1);
                else if (ha < 0 && index == size_[a] - 1)
                    c = static_cast<float>(index);
                else if constexpr (std::is_integral_v<Value>) {
                    // Integer division truncates, so the vertex lies on a grid point: h0 = -3 and
                    // ha = 5 give -3 / 8 = 0 and the lower end, while h0 = -3 and ha = 0 give -1
                    // and the upper end.
                    const Value q = h0 < 0 ? h0 / (ha - h0) : h0 / (h0 - ha);
                    c = static_cast<float>(index + (q < 0 ? -q : q));
                } else {
                    // Exactly one end is negative, so the divisor is the distance between the two
                    // values and not zero for a crossing edge. For h0 = -1 and ha = 3 the quotient
                    // is -1 / 4, which places the vertex at index + 0.25.
                    const Value q = h0 < 0 ? h0 / (ha - h0) : h0 / (h0 - ha);
                    c = static_cast<float>(index) + static_cast<float>(std::abs(q));
                }
                std::vector<float>& list = coords_[a];
                // The number is taken and the coordinates are appended together, so vertex v of an
                // axis is entry v minus that axis's first number in its list. buildInsideVertex
                // depends on this.
                edges[a * layer_ + r] = static_cast<int>(next_[a]++);
                const float at[3] = {static_cast<float>(i_), static_cast<float>(j_), static_cast<float>(k_)};
                for (int b = 0; b < 3; ++b) list.push_back(b == a ? c : at[b]);
            }
        }
    }
}

// Collects the eight corner differences around grid point r. Corners 0 to 3 go round the lower z
// side and 4 to 7 lie above them; the order must match the bits set in caseRow.
template <class T>
void MarchingCubes<T>::fillCube(const Value* lower, const Value* upper, std::int64_t r, Value* cube) const
{
    const std::int64_t y = step_[1];
    const Value* d = lower + r;
    const Value* u = upper + r;
    cube[0] = d[0];
    cube[1] = u[0];
    cube[2] = u[y];
    cube[3] = d[y];
    cube[4] = d[1];
    cube[5] = u[1];
    cube[6] = u[y + 1];
    cube[7] = d[y + 1];
}

// Case indexes of the g3 - 1 cubes of one row, lower and upper at the row's first
// grid point in the cube's two layers; bit c is set for corner c at or above the level.
template <class T>
void MarchingCubes<T>::caseRow(const unsigned char* lower, const unsigned char* upper, unsigned char* cases) const
{
    const std::int64_t y = step_[1];
    const std::int64_t n = g_[2] - 1;
    const unsigned char* d = lower;
    const unsigned char* u = upper;
    const unsigned char* dy = lower + y;
    const unsigned char* uy = upper + y;
    // Each bit comes from one corner's sign byte. If only u[k] is set, cube k gets case 2, which
    // is corner 1; the same point is corner 5 of cube k - 1 and gives case 32 there.
    for (std::int64_t k = 0; k < n; ++k)
        cases[k] = static_cast<unsigned char>(d[k] | u[k] << 1 | uy[k] << 2 | dy[k] << 3 | d[k + 1] << 4 |
                                              u[k + 1] << 5 | uy[k + 1] << 6 | dy[k + 1] << 7);
}

// Appends the mean of the cube's edge vertices as a new vertex and returns its number. Every call
// adds a vertex, so it is made only for the tiling that is actually chosen, and after both layers'
// edge vertices exist.
template <class T>
int MarchingCubes<T>::buildInsideVertex(unsigned char caseIndex, std::int64_t r)
{
    const std::int64_t nx = count_[0];
    const std::int64_t ny = count_[1];
    float sum[3] = {0.0f, 0.0f, 0.0f};
    int count = 0;
    // Float sums round, so a different edge order could change the last bits of the mean.
    for (int e : kInsideOrder) {
        if (!crosses(caseIndex, e)) continue;
        const std::int64_t v = edges_[static_cast<std::size_t>(slots_[e] + r)];
        // The number alone tells the axis: below nx it is an x edge vertex, in the next ny a y
        // edge vertex, otherwise a z edge vertex. Subtracting the range's start gives the entry in
        // that list.
        const float* x = v < nx ? &coords_[0][static_cast<std::size_t>(3 * v)]
                         : v < nx + ny ? &coords_[1][static_cast<std::size_t>(3 * (v - nx))]
                                       : &coords_[2][static_cast<std::size_t>(3 * (v - nx - ny))];
        for (int b = 0; b < 3; ++b) sum[b] += x[b];
        ++count;
    }
    for (int b = 0; b < 3; ++b) inside_.push_back(sum[b] / static_cast<float>(count));
    // The vertex has already been appended, hence the - 1: with 100 edge vertices the first inside
    // vertex gets number 100.
    const std::int64_t index = numEdgeVertices_ + static_cast<std::int64_t>(inside_.size() / 3) - 1;
    if (index > INT_MAX)
        raise<SizeError>("int MarchingCubes<T>::buildInsideVertex()", "more vertices than 32-bit indexes hold");
    return static_cast<int>(index);
}

template <class T>
void MarchingCubes<T>::addCubeTriangles(const signed char* run, unsigned char count, std::int64_t r, int inside)
{
    for (int t = 0; t < 3 * count; ++t) {
        const int e = run[t];
        // Edge codes 0 to 11 are looked up in the layers; code 12 stands for the inside vertex.
        const int v = e == 12 ? inside : edges_[static_cast<std::size_t>(slots_[e] + r)];
        triangles_.push_back(static_cast<unsigned int>(v));
    }
}

// Decides how an ambiguous face is connected by comparing the diagonal products A C and B D. The
// sign of face inverts the answer and also settles ties. With A = 3, B = -1, C = 2, D = -4, x is 6
// - 4 = 2: face 1 gives true, face -1 gives false.
template <class T>
bool MarchingCubes<T>::testFace(signed char face, const Value* cube) const
{
    const int f = face < 0 ? -face : face;
    if (f < 1 || f > 6) {
        std::cout << "Invalid face code " << static_cast<int>(face) << '\n';
        return face >= 0;
    }
    const Value A = cube[kFaces[f - 1][0]], B = cube[kFaces[f - 1][1]];
    const Value C = cube[kFaces[f - 1][2]], D = cube[kFaces[f - 1][3]];
    if constexpr (std::is_integral_v<Value>) {
        const Wide x = static_cast<Wide>(A) * C - static_cast<Wide>(B) * D;
        if (x == 0) return face >= 0;
        // Only signs are multiplied, so a third factor cannot overflow the wide product.
        return sign(static_cast<int>(face)) * sign(A) * sign(x) >= 0;
    } else {
        const Value x = A * C - B * D;
        if (std::abs(x) < static_cast<Value>(kTolerance)) return face >= 0;
        return static_cast<Value>(face) * A * x >= 0;
    }
}

// Decides whether the inside corners are joined through the cube's interior, from four values A,
// B, C, D on one cross-section. s sets the polarity: every path returns either s > 0 or s < 0, so
// negating a non-zero s inverts the answer.
template <class T>
bool MarchingCubes<T>::testInterior(signed char s, const Value* c, unsigned char caseNumber, unsigned char config,
                                    unsigned char subcase) const
{
    using P = Product<Value>;
    // If the case number or edge code is rejected below, the four values stay 0. Then test is 15
    // and the result is s < 0.
    P At = 0, Bt = 0, Ct = 0, Dt = 0;
    int edge = -1;
    switch (caseNumber) {
    case 4:
    case 10: {
        // Along the z direction A C - B D is a quadratic in the height t, with a as its t^2
        // coefficient and b as its linear one. The section is taken at its extremum, -b / (2a).
        const P a = P(c[4] - c[0]) * P(c[6] - c[2]) - P(c[7] - c[3]) * P(c[5] - c[1]);
        const P b = P(c[2]) * P(c[4] - c[0]) + P(c[0]) * P(c[6] - c[2]) - P(c[1]) * P(c[7] - c[3]) -
                    P(c[3]) * P(c[5] - c[1]);
        // Without a quadratic term there is no extremum, and the division below would be by zero.
        if (a == 0) return s > 0;
        const P t = -b / (2 * a);
        // An extremum below the bottom or above the top face says nothing about the inside of the
        // cube.
        if (t < 0 || t > 1) return s > 0;
        At = P(c[0]) + P(c[4] - c[0]) * t;
        Bt = P(c[3]) + P(c[7] - c[3]) * t;
        Ct = P(c[2]) + P(c[6] - c[2]) * t;
        Dt = P(c[1]) + P(c[5] - c[1]) * t;
        break;
    }
    case 6: edge = Tables::test6[config][2]; break;
    case 7: edge = Tables::test7[config][4]; break;
    case 12: edge = Tables::test12[config][3]; break;
    case 13: edge = Tables::tiling13_5_1[config][subcase][0]; break;
    default: std::cout << "Invalid ambiguous case " << static_cast<int>(caseNumber) << '\n'; break;
    }
    if (caseNumber == 6 || caseNumber == 7 || caseNumber == 12 || caseNumber == 13) {
        if (edge < 0 || edge > 11) {
            std::cout << "Invalid edge " << edge << '\n';
        } else {
            const int* r = kReferenceEdges[edge];
            // The section passes through the point where the reference edge meets the level, so A
            // is 0 there, and B, C and D are taken at the same t on the three parallel edges. For
            // edge 0 with c[0] = 1 and c[1] = -3, t is 1/4 and B is a quarter of the way from
            // corner 3 to corner 2.
            const P t = P(c[r[0]]) / P(c[r[0]] - c[r[1]]);
            At = 0;
            Bt = P(c[r[2]]) + P(c[r[3]] - c[r[2]]) * t;
            Ct = P(c[r[4]]) + P(c[r[5]] - c[r[4]]) * t;
            Dt = P(c[r[6]]) + P(c[r[7]] - c[r[6]]) * t;
        }
    }
    // One bit per value at or above the level: A 1, B 2, C 4, D 8. Values 5 and 10 are the
    // diagonal pairs, which need the product comparison; three or four high values take the
    // default.
    const int test = (At >= 0) + 2 * (Bt >= 0) + 4 * (Ct >= 0) + 8 * (Dt >= 0);
    switch (test) {
    case 0: case 1: case 2: case 3: case 4: case 6: case 8: case 9: case 12: return s > 0;
    // A and C are high and B and D low. With A = 2, C = 3, B = -1, D = -2 the difference is 6 - 2
    // = 4, so the diagonal is joined and the answer is s < 0.
    case 5: return belowTolerance<Value>(At * Ct - Bt * Dt) ? s > 0 : s < 0;
    case 10: return !belowTolerance<Value>(At * Ct - Bt * Dt) ? s > 0 : s < 0;
    default: return s < 0;
    }
}

// Looks up the cube's case number and configuration, then picks one tiling. Face tests come first,
// and the interior test runs only where they leave the choice open. The triangle count passed on
// must match the length of the chosen table row.
template <class T>
void MarchingCubes<T>::addTriangles(unsigned char caseIndex, const Value* v, std::int64_t r)
{
    const int caseNumber = Tables::cases[caseIndex][0];
    const int config = Tables::cases[caseIndex][1];
    const unsigned char cn = static_cast<unsigned char>(caseNumber);
    const unsigned char cf = static_cast<unsigned char>(config);
    switch (caseNumber) {
    case 1: addCubeTriangles(Tables::tiling1[config], 1, r, 0); break;
    case 2: addCubeTriangles(Tables::tiling2[config], 2, r, 0); break;
    case 3:
        if (testFace(Tables::test3[config], v))
            addCubeTriangles(Tables::tiling3_2[config], 4, r, 0);
        else
            addCubeTriangles(Tables::tiling3_1[config], 2, r, 0);
        break;
    case 4:
        if (testInterior(Tables::test4[config], v, cn, cf, 0))
            addCubeTriangles(Tables::tiling4_1[config], 2, r, 0);
        else
            addCubeTriangles(Tables::tiling4_2[config], 6, r, 0);
        break;
    case 5: addCubeTriangles(Tables::tiling5[config], 3, r, 0); break;
    case 6:
        if (testFace(Tables::test6[config][0], v))
            addCubeTriangles(Tables::tiling6_2[config], 5, r, 0);
        else if (testInterior(Tables::test6[config][1], v, cn, cf, 0))
            addCubeTriangles(Tables::tiling6_1_1[config], 3, r, 0);
        else
            addCubeTriangles(Tables::tiling6_1_2[config], 7, r, 0);
        break;
    case 7: {
        // Packs three face results into bits, so s = 5 means the first and third tests hold. One
        // set bit selects a 7_2 tiling, two bits a 7_3 tiling with an inside vertex, and all three
        // need the interior test.
        const int s = testFace(Tables::test7[config][0], v) + 2 * testFace(Tables::test7[config][1], v) +
                      4 * testFace(Tables::test7[config][2], v);
        switch (s) {
        case 0: addCubeTriangles(Tables::tiling7_1[config], 3, r, 0); break;
        case 1: addCubeTriangles(Tables::tiling7_2[config][0], 5, r, 0); break;
        case 2: addCubeTriangles(Tables::tiling7_2[config][1], 5, r, 0); break;
        case 4: addCubeTriangles(Tables::tiling7_2[config][2], 5, r, 0); break;
        case 3: addCubeTriangles(Tables::tiling7_3[config][0], 9, r, buildInsideVertex(caseIndex, r)); break;
        case 5: addCubeTriangles(Tables::tiling7_3[config][1], 9, r, buildInsideVertex(caseIndex, r)); break;
        case 6: addCubeTriangles(Tables::tiling7_3[config][2], 9, r, buildInsideVertex(caseIndex, r)); break;
        default:
            // testInterior reads its last argument only for case 13, so the 7 has no effect here.
            if (testInterior(Tables::test7[config][3], v, cn, cf, 7))
                addCubeTriangles(Tables::tiling7_4_2[config], 9, r, 0);
            else
                addCubeTriangles(Tables::tiling7_4_1[config], 5, r, 0);
            break;
        }
        break;
    }
    case 8: addCubeTriangles(Tables::tiling8[config], 2, r, 0); break;
    case 9: addCubeTriangles(Tables::tiling9[config], 4, r, 0); break;
    case 10:
    case 12: {
        // Cases 10 and 12 share one decision tree and differ only in their tables. When exactly
        // one face test holds, the tiling needs an inside vertex; when neither does, the interior
        // test decides.
        const signed char* test = caseNumber == 10 ? Tables::test10[config] : Tables::test12[config];
        const bool f0 = testFace(test[0], v);
        const bool f1 = testFace(test[1], v);
        const bool ten = caseNumber == 10;
        if (f0 && f1)
            addCubeTriangles(ten ? Tables::tiling10_1_1_[config] : Tables::tiling12_1_1_[config], 4, r, 0);
        else if (f0)
            addCubeTriangles(ten ? Tables::tiling10_2[config] : Tables::tiling12_2[config], 8, r, buildInsideVertex(caseIndex, r));
        else if (f1)
            addCubeTriangles(ten ? Tables::tiling10_2_[config] : Tables::tiling12_2_[config], 8, r,
                             buildInsideVertex(caseIndex, r));
        else if (testInterior(test[2], v, cn, cf, 0))
            addCubeTriangles(ten ? Tables::tiling10_1_1[config] : Tables::tiling12_1_1[config], 4, r, 0);
        else
            addCubeTriangles(ten ? Tables::tiling10_1_2[config] : Tables::tiling12_1_2[config], 8, r, 0);
        break;
    }
    case 11: addCubeTriangles(Tables::tiling11[config], 4, r, 0); break;
    case 13: {
        int s = 0;
        for (int b = 0; b < 6; ++b) s |= testFace(Tables::test13[config][b], v) << b;
        // The six face results form an index from 0 to 63, and the table maps it to a numbered
        // subcase. The ranges below subtract their first number: n = 20 uses
        // tiling13_4[config][1]. A negative entry prints a message and adds no triangles.
        const int n = Tables::subconfig13[s];
        if (n < 0)
            std::cout << "Marching Cubes: impossible case 13?\n";
        else if (n == 0)
            addCubeTriangles(Tables::tiling13_1[config], 4, r, 0);
        else if (n <= 6)
            addCubeTriangles(Tables::tiling13_2[config][n - 1], 6, r, 0);
        else if (n <= 18)
            addCubeTriangles(Tables::tiling13_3[config][n - 7], 10, r, buildInsideVertex(caseIndex, r));
        else if (n <= 22)
            addCubeTriangles(Tables::tiling13_4[config][n - 19], 12, r, buildInsideVertex(caseIndex, r));
        else if (n <= 26) {
            // m runs from 0 to 3 and serves twice: it selects the tiling, and testInterior takes
            // its reference edge from the first entry of tiling13_5_1[config][m].
            const int m = n - 23;
            if (testInterior(Tables::test13[config][6], v, cn, cf, static_cast<unsigned char>(m)))
                addCubeTriangles(Tables::tiling13_5_1[config][m], 6, r, 0);
            else
                addCubeTriangles(Tables::tiling13_5_2[config][m], 10, r, 0);
        } else if (n <= 38)
            addCubeTriangles(Tables::tiling13_3_[config][n - 27], 10, r, buildInsideVertex(caseIndex, r));
        else if (n <= 44)
            addCubeTriangles(Tables::tiling13_2_[config][n - 39], 6, r, 0);
        else
            addCubeTriangles(Tables::tiling13_1_[config], 4, r, 0);
        break;
    }
    case 14: addCubeTriangles(Tables::tiling14[config], 4, r, 0); break;
    default: break;
    }
}

GEOMETRY_INSTANTIATE(MarchingCubes)
