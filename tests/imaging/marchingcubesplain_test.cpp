// Marching cubes against its plain form: full edge index arrays cleared to -1, the
// vertex pass over half-cubes, the combined vertex list and the cube pass with the
// case resolution, all as written, compared bit for bit with the extractor's mesh.

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "geometry/marchingcubestables.h"
#include "geometry/trimesh.h"
#include "imaging/marchingcubes.h"
#include "imaging/voxelmatrix.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace marchingcubesplain_test {

namespace {

using Tables = MarchingCubesTables;

// Does all its work in the constructor: the vertex pass puts a vertex on each crossed edge, the
// three axis lists are joined, and the cube pass looks the vertices up to emit triangles. Results
// are three floats per vertex and three indices per triangle. Loop order and the order of
// arithmetic are part of the result, because expectPlain compares bits.
template <class T>
class PlainCubes
{
public:
    PlainCubes(const VoxelMatrix<T>& v, T level, bool closed) : v_(v), level_(level), closed_(closed)
    {
        s_[0] = v.getSize1();
        s_[1] = v.getSize2();
        s_[2] = v.getSize3();
        if (s_[0] <= 0 || s_[1] <= 0 || s_[2] <= 0) return;
        // Lets one size formula serve both modes. Closed mode has s + 1 edges along an axis and s
        // + 2 points across it, counting the outside layer; open mode has s - 1 and s, which n = s
        // - 2 yields from the same terms.
        for (int a = 0; a < 3; ++a) n_[a] = closed ? s_[a] : s_[a] - 2;
        idx_[0].assign(static_cast<std::size_t>((n_[0] + 1) * (n_[1] + 2) * (n_[2] + 2)), -1);
        idx_[1].assign(static_cast<std::size_t>((n_[0] + 2) * (n_[1] + 1) * (n_[2] + 2)), -1);
        idx_[2].assign(static_cast<std::size_t>((n_[0] + 2) * (n_[1] + 2) * (n_[2] + 1)), -1);
        // Closed mode starts one step outside, so that edges entering the volume are visited. In
        // the loops i varies slowest and k fastest, which fixes the vertex numbers.
        const int from = closed ? -1 : 0;
        for (i_ = from; i_ < s_[0]; ++i_)
            for (j_ = from; j_ < s_[1]; ++j_)
                for (k_ = from; k_ < s_[2]; ++k_) vertexPass();
        // Entries so far count within their own axis list. Joining the lists in the order x, y, z
        // shifts y entries by nx and z entries by nx + ny: with two x and two y vertices, z vertex
        // 0 becomes 4. Entries of -1 must stay, as they mark uncrossed edges.
        const int nx = static_cast<int>(list_[0].size() / 3), ny = static_cast<int>(list_[1].size() / 3);
        for (int a = 0; a < 3; ++a) vertices.insert(vertices.end(), list_[a].begin(), list_[a].end());
        for (int& e : idx_[1])
            if (e >= 0) e += nx;
        for (int& e : idx_[2])
            if (e >= 0) e += nx + ny;
        // Must be set before the cube pass, which numbers its inside vertices from here. They are
        // kept aside and appended after the pass, in the same order.
        edgeVertices_ = static_cast<int>(vertices.size() / 3);
        // An open cube needs a voxel at i + 1 and so starts at s - 2 at the latest; a closed one
        // may start at s - 1 and reach into the outside layer.
        const int to = closed ? 0 : -1;
        for (i_ = from; i_ < s_[0] + to; ++i_)
            for (j_ = from; j_ < s_[1] + to; ++j_)
                for (k_ = from; k_ < s_[2] + to; ++k_) cubePass();
        vertices.insert(vertices.end(), inside_.begin(), inside_.end());
    }

    std::vector<float> vertices;
    std::vector<unsigned int> triangles;

private:
    bool inVolume(int i, int j, int k) const { return i >= 0 && j >= 0 && k >= 0 && i < s_[0] && j < s_[1] && k < s_[2]; }
    // Values that are not numbers count as one below the level, as outside points do
    // (the extractor's choice where the text leaves them open).
    T at(int i, int j, int k) const
    {
        // A value that is not a number fails both h0 < 0 and c_[p] >= 0. Without the replacement
        // the vertex pass would take it as high and the cube pass as low.
        const T d = inVolume(i, j, k) ? T(v_(i, j, k) - level_) : T(-1);
        return std::isnan(d) ? T(-1) : d;
    }

    int forIdx(int i, int j, int k, int axis) const
    {
        // Closed coordinates start at -1 and are moved up to start at 0. In the formulas i varies
        // fastest, and the edge's own axis has one entry fewer than the others.
        if (closed_) ++i, ++j, ++k;
        if (axis == 0) return i + (n_[0] + 1) * (j + (n_[1] + 2) * k);
        if (axis == 1) return i + (n_[0] + 2) * (j + (n_[1] + 1) * k);
        return i + (n_[0] + 2) * (j + (n_[1] + 2) * k);
    }

    void vertexPass()
    {
        const int g[3] = {i_, j_, k_};
        T h[4];
        if (closed_) {
            h[0] = at(i_, j_, k_);
            h[1] = at(i_ + 1, j_, k_);
            h[2] = at(i_, j_ + 1, k_);
            h[3] = at(i_, j_, k_ + 1);
        } else {
            h[0] = at(i_, j_, k_);
            // Beyond the last voxel h[0] is repeated, so an edge leaving the volume shows no
            // change of sign and gets no vertex.
            h[1] = i_ < s_[0] - 1 ? at(i_ + 1, j_, k_) : h[0];
            h[2] = j_ < s_[1] - 1 ? at(i_, j_ + 1, k_) : h[0];
            h[3] = k_ < s_[2] - 1 ? at(i_, j_, k_ + 1) : h[0];
        }
        for (int a = 0; a < 3; ++a) {
            const T h0 = h[0], ha = h[a + 1];
            // A crossing has one end below 0 and the other at or above it; exactly 0 counts as
            // high.
            if (!((h0 < 0) != (ha < 0))) continue;
            const int index = g[a];
            float c;
            if (h0 < 0)
                c = index < 0 ? float(index + 1) : float(index) + fraction(h0 / (ha - h0));
            else
                c = index == s_[a] - 1 ? float(index) : float(index) + fraction(h0 / (h0 - ha));
            float p[3] = {float(i_), float(j_), float(k_)};
            p[a] = c;
            list_[a].insert(list_[a].end(), p, p + 3);
            idx_[a][static_cast<std::size_t>(forIdx(i_, j_, k_, a))] = static_cast<int>(list_[a].size() / 3 - 1);
        }
    }

    // The quotient is formed in T and narrowed before the index is added; adding in T first could
    // round differently and break the bit comparison.
    static float fraction(T q) { return static_cast<float>(std::abs(q)); }

    void cubePass()
    {
        static const int corner[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
        unsigned int caseIndex = 0;
        for (int p = 0; p < 8; ++p) {
            c_[p] = at(i_ + corner[p][0], j_ + corner[p][1], k_ + corner[p][2]);
            // Must split at 0 just as the vertex pass does, or a tiling could name an edge whose
            // entry is -1.
            if (c_[p] >= 0) caseIndex |= 1u << p;
        }
        addTriangles(static_cast<unsigned char>(caseIndex));
    }

    int edgeEntry(int e) const
    {
        // An edge is found by its axis and its starting corner, the point whose half-cube stored
        // it: edge 5 runs along y from (1, 0, 1), edge 10 along z from (1, 1, 0).
        static const int axis[12] = {0, 1, 0, 1, 0, 1, 0, 1, 2, 2, 2, 2};
        static const int start[12][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0}, {0, 0, 1}, {1, 0, 1},
                                         {0, 1, 1}, {0, 0, 1}, {0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
        return idx_[axis[e]][static_cast<std::size_t>(forIdx(i_ + start[e][0], j_ + start[e][1], k_ + start[e][2], axis[e]))];
    }

    int buildInsideVertex()
    {
        // The x edges come first, then y, then z. Float sums depend on the order, so another one
        // could change the last bits of the mean.
        static const int order[12] = {0, 2, 4, 6, 1, 3, 5, 7, 8, 9, 10, 11};
        float sum[3] = {0, 0, 0};
        int count = 0;
        for (int e : order) {
            const int v = edgeEntry(e);
            if (v == -1) continue;
            for (int b = 0; b < 3; ++b) sum[b] += vertices[static_cast<std::size_t>(3 * v + b)];
            ++count;
        }
        for (int b = 0; b < 3; ++b) inside_.push_back(sum[b] / static_cast<float>(count));
        // With 10 edge vertices the first inside vertex gets 10 + 1 - 1 = 10. Each call adds a
        // vertex, so it may be made only once for a cube and only when its tiling uses the result.
        return edgeVertices_ + static_cast<int>(inside_.size() / 3) - 1;
    }

    void run(const signed char* codes, int count, int inside = 0)
    {
        // Codes 0 to 11 name edges of the current cube, and 12 stands for the inside vertex, which
        // the caller has to build beforehand.
        for (int t = 0; t < 3 * count; ++t)
            triangles.push_back(static_cast<unsigned int>(codes[t] == 12 ? inside : edgeEntry(codes[t])));
    }

    bool f(signed char face) const
    {
        static const int faces[6][4] = {{0, 4, 5, 1}, {1, 5, 6, 2}, {2, 6, 7, 3}, {3, 7, 4, 0}, {0, 3, 2, 1}, {4, 7, 6, 5}};
        // Faces are numbered from 1 because the sign carries meaning too: it chooses the sense of
        // the answer.
        const int m = face < 0 ? -face : face;
        const T A = c_[faces[m - 1][0]], B = c_[faces[m - 1][1]], C = c_[faces[m - 1][2]], D = c_[faces[m - 1][3]];
        // A and C are on one diagonal, B and D on the other. For a positive face, A = C = 1 with B
        // = D = -0.5 gives x = 0.75 and true; with B = D = -2, x is -3 and the result false. Near
        // ties are settled by the sign of face alone.
        const T x = A * C - B * D;
        if (std::abs(x) < T(1.1920928955078125e-7)) return face >= 0;
        return T(face) * A * x >= 0;
    }

    bool g(signed char s, int caseNumber, int config, int subcase) const
    {
        static const int ref[12][8] = {{0, 1, 3, 2, 7, 6, 4, 5}, {1, 2, 0, 3, 4, 7, 5, 6}, {2, 3, 1, 0, 5, 4, 6, 7},
                                       {3, 0, 2, 1, 6, 5, 7, 4}, {4, 5, 7, 6, 3, 2, 0, 1}, {5, 6, 4, 7, 0, 3, 1, 2},
                                       {6, 7, 5, 4, 1, 0, 2, 3}, {7, 4, 6, 5, 2, 1, 3, 0}, {0, 4, 3, 7, 2, 6, 1, 5},
                                       {1, 5, 0, 4, 3, 7, 2, 6}, {2, 6, 1, 5, 0, 4, 3, 7}, {3, 7, 2, 6, 1, 5, 0, 4}};
        const T* c = c_;
        T At, Bt, Ct, Dt;
        // In cases 4 and 10, At * Ct - Bt * Dt is quadratic in the height t between lower and
        // upper face, and it is tested at its turning point. With corners 0 and 6 at 1 and the
        // rest at -0.2, a = -1.44, b = 1.44 and t = 0.5. Without a turning point inside the cube,
        // s decides alone.
        if (caseNumber == 4 || caseNumber == 10) {
            const T a = (c[4] - c[0]) * (c[6] - c[2]) - (c[7] - c[3]) * (c[5] - c[1]);
            const T b = c[2] * (c[4] - c[0]) + c[0] * (c[6] - c[2]) - c[1] * (c[7] - c[3]) - c[3] * (c[5] - c[1]);
            if (a == 0) return s > 0;
            const T t = -b / (2 * a);
            if (t < 0 || t > 1) return s > 0;
            At = c[0] + (c[4] - c[0]) * t;
            Bt = c[3] + (c[7] - c[3]) * t;
            Ct = c[2] + (c[6] - c[2]) * t;
            Dt = c[1] + (c[5] - c[1]) * t;
        } else {
            // Other cases take their section through a crossing on a reference edge named by the
            // tables. The argument subcase matters for case 13 only.
            const int e = caseNumber == 6    ? Tables::test6[config][2]
                          : caseNumber == 7  ? Tables::test7[config][4]
                          : caseNumber == 12 ? Tables::test12[config][3]
                                             : Tables::tiling13_5_1[config][subcase][0];
            const int* r = ref[e];
            // Fraction of the reference edge at which the value is 0, e.g. 1 / (1 + 3) = 0.25 for
            // ends 1 and -3, hence At = 0. The others are read at the same fraction of the three
            // parallel edges.
            const T t = c[r[0]] / (c[r[0]] - c[r[1]]);
            At = 0;
            Bt = c[r[2]] + (c[r[3]] - c[r[2]]) * t;
            Ct = c[r[4]] + (c[r[5]] - c[r[4]]) * t;
            Dt = c[r[6]] + (c[r[7]] - c[r[6]]) * t;
        }
        // One bit for each high value, where A faces C and B faces D. Tests 7, 11, 13, 14 and 15,
        // left to the default, have an opposite pair high; in 5 and 10 one pair is high and the
        // other low, so the products must decide.
        const int test = (At >= 0) + 2 * (Bt >= 0) + 4 * (Ct >= 0) + 8 * (Dt >= 0);
        const T eps = T(1.1920928955078125e-7);
        switch (test) {
        case 0: case 1: case 2: case 3: case 4: case 6: case 8: case 9: case 12: return s > 0;
        // In the example above, 0.4 * 0.4 - 0.2 * 0.2 = 0.12 gives s < 0. With -0.4 at the low
        // corners it is 0.3 * 0.3 - 0.4 * 0.4 = -0.07, which gives s > 0. Differences just below
        // eps count as s > 0 here but as s < 0 in test 10.
        case 5: return At * Ct - Bt * Dt < eps ? s > 0 : s < 0;
        case 10: return At * Ct - Bt * Dt >= eps ? s > 0 : s < 0;
        default: return s < 0;
        }
    }

    void addTriangles(unsigned char caseIndex)
    {
        // n is the case and k its configuration, the row used in the test and tiling tables. The
        // number given to run is the count of triangles read from the chosen row.
        const int n = Tables::cases[caseIndex][0], k = Tables::cases[caseIndex][1];
        switch (n) {
        case 1: run(Tables::tiling1[k], 1); break;
        case 2: run(Tables::tiling2[k], 2); break;
        case 3: f(Tables::test3[k]) ? run(Tables::tiling3_2[k], 4) : run(Tables::tiling3_1[k], 2); break;
        case 4: g(Tables::test4[k], 4, k, 0) ? run(Tables::tiling4_1[k], 2) : run(Tables::tiling4_2[k], 6); break;
        case 5: run(Tables::tiling5[k], 3); break;
        case 6:
            if (f(Tables::test6[k][0]))
                run(Tables::tiling6_2[k], 5);
            else if (g(Tables::test6[k][1], 6, k, 0))
                run(Tables::tiling6_1_1[k], 3);
            else
                run(Tables::tiling6_1_2[k], 7);
            break;
        case 7: {
            // Three face tests form a 3-bit number. One set bit picks a tiling of five triangles,
            // two set bits pick one of nine around an inside vertex, and with all three set g
            // decides.
            const int s = f(Tables::test7[k][0]) + 2 * f(Tables::test7[k][1]) + 4 * f(Tables::test7[k][2]);
            if (s == 0) run(Tables::tiling7_1[k], 3);
            else if (s == 1 || s == 2 || s == 4) run(Tables::tiling7_2[k][s == 1 ? 0 : s == 2 ? 1 : 2], 5);
            else if (s == 3 || s == 5 || s == 6) {
                const int inside = buildInsideVertex();
                run(Tables::tiling7_3[k][s == 3 ? 0 : s == 5 ? 1 : 2], 9, inside);
            } else if (g(Tables::test7[k][3], 7, k, 7))
                run(Tables::tiling7_4_2[k], 9);
            else
                run(Tables::tiling7_4_1[k], 5);
            break;
        }
        case 8: run(Tables::tiling8[k], 2); break;
        case 9: run(Tables::tiling9[k], 4); break;
        case 10:
        case 12: {
            // Both cases resolve alike: two true face tests take four triangles, one takes eight
            // around an inside vertex, and none leaves the choice to g.
            const signed char* test = n == 10 ? Tables::test10[k] : Tables::test12[k];
            const bool f0 = f(test[0]), f1 = f(test[1]);
            if (f0 && f1) run(n == 10 ? Tables::tiling10_1_1_[k] : Tables::tiling12_1_1_[k], 4);
            else if (f0 || f1) {
                const int inside = buildInsideVertex();
                run(f0 ? (n == 10 ? Tables::tiling10_2[k] : Tables::tiling12_2[k]) : (n == 10 ? Tables::tiling10_2_[k] : Tables::tiling12_2_[k]),
                    8, inside);
            } else if (g(test[2], n, k, 0))
                run(n == 10 ? Tables::tiling10_1_1[k] : Tables::tiling12_1_1[k], 4);
            else
                run(n == 10 ? Tables::tiling10_1_2[k] : Tables::tiling12_1_2[k], 8);
            break;
        }
        case 11: run(Tables::tiling11[k], 4); break;
        case 13: {
            int s = 0;
            // Six face tests form a number from 0 to 63, which subconfig13 maps to m. Each range
            // of m is a family of tilings, and m less the start of its range is the row: m = 9
            // reads tiling13_3[k][2]. For an m outside the ranges the cube adds no triangles.
            for (int b = 0; b < 6; ++b) s += f(Tables::test13[k][b]) << b;
            const int m = Tables::subconfig13[s];
            if (m == 0) run(Tables::tiling13_1[k], 4);
            else if (m >= 1 && m <= 6) run(Tables::tiling13_2[k][m - 1], 6);
            else if (m >= 7 && m <= 18) { const int in = buildInsideVertex(); run(Tables::tiling13_3[k][m - 7], 10, in); }
            else if (m >= 19 && m <= 22) { const int in = buildInsideVertex(); run(Tables::tiling13_4[k][m - 19], 12, in); }
            else if (m >= 23 && m <= 26) {
                g(Tables::test13[k][6], 13, k, m - 23) ? run(Tables::tiling13_5_1[k][m - 23], 6) : run(Tables::tiling13_5_2[k][m - 23], 10);
            } else if (m >= 27 && m <= 38) { const int in = buildInsideVertex(); run(Tables::tiling13_3_[k][m - 27], 10, in); }
            else if (m >= 39 && m <= 44) run(Tables::tiling13_2_[k][m - 39], 6);
            else if (m == 45) run(Tables::tiling13_1_[k], 4);
            break;
        }
        case 14: run(Tables::tiling14[k], 4); break;
        default: break;
        }
    }

    // A reference is enough because the volume is read only during construction.
    const VoxelMatrix<T>& v_;
    T level_;
    bool closed_;
    int s_[3] = {0, 0, 0}, n_[3] = {0, 0, 0};
    // Position of the current half-cube or cube. The helpers read it in place of parameters, so
    // edgeEntry has meaning only within the cube pass.
    int i_ = 0, j_ = 0, k_ = 0;
    T c_[8] = {};
    std::vector<int> idx_[3];
    std::vector<float> list_[3];
    std::vector<float> inside_;
    int edgeVertices_ = 0;
};

template <class T>
void expectPlain(const VoxelMatrix<T>& v, T level, bool closed)
{
    const TriMesh<float> mesh = MarchingCubes<T>().buildMesh(v, level, closed);
    const PlainCubes<T> plain(v, level, closed);
    // Equal counts are required first, so that the loops stay inside both arrays. The byte
    // comparison also tells 0 from -0, which == would not.
    ASSERT_EQ(static_cast<std::size_t>(mesh.getNumVertices()) * 3, plain.vertices.size());
    for (int n = 0; n < mesh.getNumVertices(); ++n)
        ASSERT_EQ(std::memcmp(mesh.vertex(n).data(), plain.vertices.data() + 3 * n, 3 * sizeof(float)), 0) << "vertex " << n;
    ASSERT_EQ(static_cast<std::size_t>(mesh.getNumTriangles()) * 3, plain.triangles.size());
    for (std::size_t t = 0; t < plain.triangles.size(); ++t) ASSERT_EQ(mesh.getTriangleData()[t], plain.triangles[t]) << "corner " << t;
}

template <class T>
class MarchingCubesPlain : public testing::Test
{
};

using RealTypes = testing::Types<float, double, long double>;
TYPED_TEST_SUITE(MarchingCubesPlain, RealTypes);

TYPED_TEST(MarchingCubesPlain, AgreesBitForBitOnRandomTieHeavyAndDegenerateVolumes)
{
    using T = TypeParam;
    std::mt19937 rng(67);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    struct Kind
    {
        const char* name;
        int kind;
    };
    // Random values; small integers at and around the level (ties, zero face
    // products, corners at the level); a smooth blob; values that are not numbers.
    const Kind kinds[] = {{"random", 0}, {"integers", 1}, {"blob", 2}, {"not a number", 3}};
    for (const Kind& kind : kinds)
        for (int run = 0; run < 6; ++run) {
            // Run 0 gives 1 x 2 x 1 voxels, which hold no cube in open mode; run 3 gives 7 x 4 x
            // 2.
            const int s1 = 1 + run % 4 + 3 * (run / 3), s2 = 2 + run % 3 + 2 * (run / 3), s3 = 1 + (run * 5) % 7;
            VoxelMatrix<T> v(s1, s2, s3);
            for (int k = 0; k < s3; ++k)
                for (int i = 0; i < s1; ++i)
                    for (int j = 0; j < s2; ++j) {
                        T x;
                        if (kind.kind == 0) x = T(u(rng));
                        else if (kind.kind == 1) x = T(static_cast<int>(rng() % 3)) / T(2);
                        else if (kind.kind == 2) x = T(std::exp(-((i - s1 / 2.0) * (i - s1 / 2.0) + (j - 2.0) * (j - 2.0) + (k - 1.5) * (k - 1.5)) / 4));
                        else x = rng() % 5 == 0 ? std::numeric_limits<T>::quiet_NaN() : T(u(rng));
                        v(i, j, k) = x;
                    }
            for (bool closed : {true, false}) {
                SCOPED_TRACE(testing::Message() << kind.name << " run " << run << " closed " << closed);
                expectPlain(v, T(0.5), closed);
                if (testing::Test::HasFatalFailure()) return;
            }
        }
    // Deeper volumes, whose layers are filled over several blocks of planes and a
    // partial one.
    const int deep[][3] = {{3, 4, 37}, {2, 17, 33}, {4, 3, 16}};
    for (const auto& size : deep)
        for (int kind = 0; kind < 4; kind += 3) {
            // Steps of 3 leave two kinds: 0, all random, and 3, with about one value in five not a
            // number.
            VoxelMatrix<T> v(size[0], size[1], size[2]);
            for (int k = 0; k < size[2]; ++k)
                for (int i = 0; i < size[0]; ++i)
                    for (int j = 0; j < size[1]; ++j)
                        v(i, j, k) = kind == 3 && rng() % 5 == 0 ? std::numeric_limits<T>::quiet_NaN() : T(u(rng));
            for (bool closed : {true, false}) {
                SCOPED_TRACE(testing::Message() << "deep " << size[2] << " kind " << kind << " closed " << closed);
                expectPlain(v, T(0.5), closed);
                if (testing::Test::HasFatalFailure()) return;
            }
        }
    // Every case index of one cube, with values at the level in the mix.
    for (int caseIndex = 0; caseIndex < 256; ++caseIndex)
        for (int run = 0; run < 8; ++run) {
            VoxelMatrix<T> v(2, 2, 2);
            for (int p = 0; p < 8; ++p) {
                // p follows the corner table of cubePass, so p = 2 is (1, 1, 0) and bit p of
                // caseIndex is the bit that pass computes.
                const int i = (p == 1 || p == 2 || p == 5 || p == 6), j = (p == 2 || p == 3 || p == 6 || p == 7), k = p >= 4;
                const bool high = caseIndex >> p & 1;
                // Odd runs put the high corners exactly at the level, where they become 0 and
                // products in the face and interior tests vanish. Low corners stay at 0.49 or
                // less, so the case index is the intended one.
                v(i, j, k) = high ? (run % 2 ? T(0.5) : T(0.5 + u(rng))) : T(u(rng) * 0.49);
            }
            for (bool closed : {true, false}) {
                SCOPED_TRACE(testing::Message() << "case index " << caseIndex << " run " << run << " closed " << closed);
                expectPlain(v, T(0.5), closed);
                if (testing::Test::HasFatalFailure()) return;
            }
        }
}

}  // namespace

}  // namespace marchingcubesplain_test
