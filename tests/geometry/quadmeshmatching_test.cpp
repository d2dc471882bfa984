/*
 * Checks how a quad mesh is matched to a rotated one, averaged, measured for variance, mapped to
 * closest points, coloured and cut into triangles. The input meshes come from one builder that
 * fills a mesh from a function of curve, position and coordinate, and the random, rotated and
 * cylinder meshes are built through it. Matching results are compared with known rotations and
 * with a slow reference search that repeats the score definition. The other tests compare with
 * values small enough to work out by hand. Typed tests run the same body per coordinate type, with
 * branches where int truncates or has no NaN.
 */
#include "geometry/quadmesh.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/exception.h"
#include "geometry/trimesh.h"
#include "linalg/vorlamatrix.h"
#include "tests/common/errors.h"
#include "tests/common/matrices.h"
#include "tests/geometry/shapes.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace quadmeshmatching_test {

namespace {

// A mesh of height curves of width points whose coordinate c of point j of curve i is f(i, j, c).
template <class T, class F>
QuadMesh<T> meshOf(int space, int height, int width, bool open, F f)
{
    QuadMesh<T> mesh(space, height, width, 0, 0, open);
    // The order of these loops is part of the result when f draws from a random generator:
    // coordinates are drawn curve by curve, point by point. Changing the order changes the meshes
    // that a given seed produces.
    for (int i = 0; i < height; ++i)
        for (int j = 0; j < width; ++j)
            for (int c = 0; c < space; ++c) mesh[i].vertex(j)[c] = static_cast<T>(f(i, j, c));
    return mesh;
}

// Integer coordinates from lo to hi, exact in every type.
template <class T>
QuadMesh<T> randomIntegerMesh(int space, int height, int width, int lo, int hi, std::mt19937& g)
{
    // Both bounds are included, so -1 to 1 yields three values. The lambda ignores its indexes and
    // draws once per coordinate, advancing the caller's generator, so two calls in a row give
    // different meshes.
    std::uniform_int_distribution<int> d(lo, hi);
    return meshOf<T>(space, height, width, false, [&](int, int, int) { return d(g); });
}

// Real coordinates in [-1, 1) for the floating types.
template <class T>
QuadMesh<T> randomRealMesh(int space, int height, int width, std::mt19937& g)
{
    std::uniform_real_distribution<double> d(-1.0, 1.0);
    return meshOf<T>(space, height, width, false, [&](int, int, int) { return d(g); });
}

// The mesh whose point j of every curve is point (j + k) mod width of the source.
template <class T>
QuadMesh<T> rotated(const QuadMesh<T>& source, int k)
{
    // With w = 5 and k = 2, point 4 of the result is point (4 + 2) % 5 = 1 of the source. k must
    // not be negative, because % could then give a negative index. Only points and the open flag
    // are carried over, not caps or colours.
    const int w = source.getWidth();
    return meshOf<T>(source.getSpace(), source.getHeight(), w, source.isOpen(),
                     [&](int i, int j, int c) { return source[i].vertex((j + k) % w)[c]; });
}

// The matching score as stated: per shift a sum in T of the vector dot products,
// curve by curve and position by position (exact 64-bit sums for int); the first
// strictly greater score wins.
template <class T>
unsigned int bruteForceMatch(const QuadMesh<T>& a, const QuadMesh<T>& b)
{
    const int w = a.getWidth();
    // A width of 0 or 1 leaves no shift to choose, so the answer is 0 without any scoring.
    if (w <= 1) return 0;
    using S = std::conditional_t<std::is_same_v<T, int>, std::int64_t, T>;
    unsigned int best = 0;
    S bestScore = 0;
    for (int s = 0; s < w; ++s) {
        S score = 0;
        for (int i = 0; i < a.getHeight(); ++i)
            for (int j = 0; j < w; ++j) {
                // Shift s pairs point j + s of a with point j of b. If b is a rotated by k, shift
                // k pairs each point with itself and the score is the sum of squared lengths,
                // which no other shift can exceed.
                const Vector<T>& p = a[i].vertex((j + s) % w);
                const Vector<T>& q = b[i].vertex(j);
                if constexpr (std::is_same_v<T, int>) {
                    // Widening one factor first makes the product itself 64-bit; widening only the
                    // sum would let a product overflow int beforehand.
                    for (int c = 0; c < p.getSize(); ++c) score += std::int64_t(p[c]) * q[c];
                } else {
                    // The dot product of a pair is formed first and then added as one term. Adding
                    // coordinate by coordinate would round differently and could pick another
                    // shift when scores are close.
                    score += p.scalarProduct(q);
                }
            }
        // Shift 0 is accepted unconditionally because all scores may be negative, and a start
        // value of 0 would then beat them. The strict comparison keeps the smallest shift among
        // equal scores.
        if (s == 0 || score > bestScore) {
            bestScore = score;
            best = static_cast<unsigned int>(s);
        }
    }
    return best;
}

// Compares sizes and then coordinates for exact equality. The open flag, caps and colours are not
// looked at, so tests that care about them check them separately.
template <class T>
void expectSamePoints(const QuadMesh<T>& a, const QuadMesh<T>& b)
{
    // A failed ASSERT here leaves only this helper, which keeps the loops below from indexing past
    // the smaller mesh; the calling test goes on.
    ASSERT_EQ(a.getHeight(), b.getHeight());
    ASSERT_EQ(a.getWidth(), b.getWidth());
    for (int i = 0; i < a.getHeight(); ++i)
        for (int j = 0; j < a.getWidth(); ++j)
            EXPECT_EQ(coords(a[i].vertex(j)), coords(b[i].vertex(j))) << "curve " << i << " point " << j;
}

// Curves of width points evenly spaced on unit circles, counter-clockwise seen from
// above, curve i at height i.
template <class T>
QuadMesh<T> cylinder(int height, int width, bool open)
{
    return meshOf<T>(3, height, width, open, [&](int i, int j, int c) -> long double {
        // The product is a long double before the division, so j / width is never an integer
        // division. The last point stops one step short of the full turn: with width 4 the angles
        // are 0, 90, 180 and 270 degrees, and point 0 is not repeated.
        const long double a = 2 * 3.14159265358979323846L * j / width;
        return c == 0 ? std::cos(a) : c == 1 ? std::sin(a) : i;
    });
}

bool endsWith(const std::string& text, const std::string& tail)
{
    // The length test must come first: without it the unsigned subtraction would wrap for a text
    // shorter than the tail, and compare would throw.
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Colour tables with red k, green 255 - k and blue k / 2 at entry k.
struct Tables
{
    // Since red equals the entry number, a colour read back from a mesh tells which entry was
    // chosen, and green and blue confirm that all three tables were read at the same entry. This
    // holds for up to 256 entries, beyond which the byte would wrap.
    Vector<unsigned char> red, green, blue;
    explicit Tables(int n) : red(static_cast<unsigned int>(n)), green(static_cast<unsigned int>(n)), blue(static_cast<unsigned int>(n))
    {
        for (int k = 0; k < n; ++k) {
            red[k] = static_cast<unsigned char>(k);
            green[k] = static_cast<unsigned char>(255 - k);
            blue[k] = static_cast<unsigned char>(k / 2);
        }
    }
};

} // namespace

template <class T>
class QuadMeshMatchingTest : public testing::Test {};
TYPED_TEST_SUITE(QuadMeshMatchingTest, GeometryTypes);

// A suite without int, for tests whose sines, cosines or fractional coordinates would collapse
// when truncated to whole numbers.
template <class T>
class QuadMeshRealTest : public testing::Test {};
using RealTypes = testing::Types<float, double, long double>;
TYPED_TEST_SUITE(QuadMeshRealTest, RealTypes);

TYPED_TEST(QuadMeshMatchingTest, FindMatchRecoversARotation)
{
    using T = TypeParam;
    std::mt19937 g(7);
    for (const int w : {2, 5, 16, 23, 40}) {
        const QuadMesh<T> a = randomIntegerMesh<T>(3, 4, w, -50, 50, g);
        // For width 2 the list is 0, 1, 1, 1, so some shifts repeat; the smallest width still gets
        // its no-shift and last-shift cases.
        for (const int k : {0, 1, w / 2, w - 1}) {
            const QuadMesh<T> b = rotated(a, k);
            EXPECT_EQ(a.findMatch(b), static_cast<unsigned int>(k)) << "width " << w;
            // Swapping the two meshes inverts the rotation: with w = 5 and k = 2 the answer is 3.
            // The outer modulo turns w - 0 into 0 when k is 0.
            EXPECT_EQ(b.findMatch(a), static_cast<unsigned int>((w - k) % w)) << "width " << w;

            QuadMesh<T> moved(a);
            moved.detach();
            // Unlike findMatch, match also applies the shift it returns. Point j of moved becomes
            // its former point (j + k) % w, which is point j of b, so the two meshes must then
            // agree exactly.
            EXPECT_EQ(moved.match(b), static_cast<unsigned int>(k));
            expectSamePoints(moved, b);

            // Translating this mesh adds one constant to every shift's score.
            QuadMesh<T> translated(a);
            translated.detach();
            // The added constant is the dot product of the translation with the sum of all points
            // of b, whatever the pairing. The sums stay exact even in float: at most 4 * 40 * 3
            // products of 61 * 50 give 1,464,000, below 2^24.
            translated.translate(vectorOf<T>({3, -7, 11}));
            EXPECT_EQ(translated.findMatch(b), static_cast<unsigned int>(k)) << "width " << w;
        }
    }
}

TYPED_TEST(QuadMeshRealTest, FindMatchRecoversARotationOfRealCoordinates)
{
    using T = TypeParam;
    std::mt19937 g(11);
    const QuadMesh<T> a = randomRealMesh<T>(3, 10, 37, g);
    for (const int k : {3, 20, 36}) {
        const QuadMesh<T> b = rotated(a, k);
        EXPECT_EQ(a.findMatch(b), static_cast<unsigned int>(k));
        // No modulo is needed here because k is never 0: the shifts 3, 20 and 36 give 34, 17 and
        // 1.
        EXPECT_EQ(b.findMatch(a), static_cast<unsigned int>(37 - k));
    }
}

TYPED_TEST(QuadMeshMatchingTest, FindMatchEqualsTheStatedScoreOnRandomMeshes)
{
    using T = TypeParam;
    std::mt19937 g(3);
    for (const int space : {1, 2, 3, 4})
        for (const int w : {2, 3, 15, 16, 17, 33})
            for (const int h : {1, 3}) {
                // Coordinates from -1 to 1 make equal scores common: the smallest shift wins.
                for (int round = 0; round < 4; ++round) {
                    const QuadMesh<T> a = randomIntegerMesh<T>(space, h, w, -1, 1, g);
                    const QuadMesh<T> b = randomIntegerMesh<T>(space, h, w, -1, 1, g);
                    EXPECT_EQ(a.findMatch(b), bruteForceMatch(a, b)) << space << "-D, " << h << " x " << w;
                }
                // For int, real coordinates below 1 in size would truncate to 0, every shift would
                // tie and the comparison would show nothing.
                if constexpr (!std::is_same_v<T, int>) {
                    // Rounded sums: the same rounding steps in the same order.
                    const QuadMesh<T> a = randomRealMesh<T>(space, h, w, g);
                    const QuadMesh<T> b = randomRealMesh<T>(space, h, w, g);
                    EXPECT_EQ(a.findMatch(b), bruteForceMatch(a, b)) << space << "-D, " << h << " x " << w;
                }
            }
}

TEST(QuadMeshMatching, IntegerScoresBeyondThirtyTwoBits)
{
    // Products near 10^9 summed over 600 pairs: far past the 32-bit range.
    std::mt19937 g(5);
    for (int round = 0; round < 5; ++round) {
        const QuadMesh<int> a = randomIntegerMesh<int>(3, 10, 20, -40000, 40000, g);
        const QuadMesh<int> b = randomIntegerMesh<int>(3, 10, 20, -40000, 40000, g);
        EXPECT_EQ(a.findMatch(b), bruteForceMatch(a, b));
        // Here the best score is a sum of 600 squares, about 3 * 10^11 for coordinates of this
        // range, so a 32-bit sum would wrap and could favour a wrong shift.
        EXPECT_EQ(a.findMatch(rotated(a, 13)), 13u);
    }
}

TYPED_TEST(QuadMeshMatchingTest, FindMatchDegenerateMeshes)
{
    using T = TypeParam;
    // Every point the same: all shifts tie.
    const QuadMesh<T> same = meshOf<T>(3, 3, 6, false, [](int, int, int c) { return c + 1; });
    // Each shift scores 18 points times 1 + 4 + 9, which is 252. No later shift is strictly
    // greater, so shift 0 stays.
    EXPECT_EQ(same.findMatch(same), 0u);

    QuadMesh<T> single = meshOf<T>(3, 2, 1, false, [](int i, int, int c) { return i + c; });
    const QuadMesh<T> other = meshOf<T>(3, 2, 1, false, [](int i, int, int c) { return 5 - i - c; });
    // With one point per curve there is nothing to shift, so match returns 0 and must leave the
    // coordinates alone even though the two meshes differ.
    EXPECT_EQ(single.match(other), 0u);
    EXPECT_EQ(coords(single[1].vertex(0)), (std::vector<long double>{1, 2, 3}));

    // Two default meshes have equal sizes, so matching them is not an error: the result is 0 and
    // the mesh stays empty.
    QuadMesh<T> empty, otherEmpty;
    EXPECT_EQ(empty.match(otherEmpty), 0u);
    EXPECT_EQ(empty.getHeight(), 0);
}

TYPED_TEST(QuadMeshMatchingTest, FindMatchErrors)
{
    using T = TypeParam;
    const QuadMesh<T> a = meshOf<T>(3, 3, 4, false, [](int i, int j, int c) { return i + j + c; });
    // This mesh is open as well as one curve short. Expecting the size error for it fixes the
    // order of the checks: sizes are compared before openness.
    const QuadMesh<T> lower = meshOf<T>(3, 2, 4, true, [](int i, int j, int c) { return i * j + c; });
    const QuadMesh<T> narrower = meshOf<T>(3, 3, 5, false, [](int i, int j, int c) { return i - j + c; });
    const std::string sizeWhere = "unsigned int QuadMesh::findMatch(const QuadMesh&) const";
    expectError<SizeError>([&] { a.findMatch(lower); }, sizeWhere, "Incompatible mesh dimensions");
    expectError<SizeError>([&] { lower.findMatch(a); }, sizeWhere, "Incompatible mesh dimensions");
    expectError<SizeError>([&] { a.findMatch(narrower); }, sizeWhere, "Incompatible mesh dimensions");

    const QuadMesh<T> open = meshOf<T>(3, 3, 4, true, [](int i, int j, int c) { return i + 2 * j + c; });
    // The two errors name the method differently, without and with <T>, so the tests need two
    // separate strings.
    const std::string typeWhere = "unsigned int QuadMesh<T>::findMatch(const QuadMesh&) const";
    expectError<TypeError>([&] { a.findMatch(open); }, typeWhere, "Cannot match open meshes");
    // Two open meshes are refused just like a closed one with an open one, so being of the same
    // kind does not help.
    expectError<TypeError>([&] { open.findMatch(open); }, typeWhere, "Cannot match open meshes");

    // A failed match changes nothing.
    QuadMesh<T> moved(a);
    moved.detach();
    expectError<TypeError>([&] { moved.match(open); }, typeWhere, "Cannot match open meshes");
    expectSamePoints(moved, a);

    // Points of another dimension: the dot product's own error.
    const QuadMesh<T> flat = meshOf<T>(2, 3, 4, false, [](int i, int j, int c) { return i + j + c; });
    // Height, width and openness all agree, so the checks at the start of findMatch pass and the
    // failure only appears when a 3-D point meets a 2-D one.
    expectError<SizeError>([&] { a.findMatch(flat); }, "T Vector<T>::scalarProduct(const Vector&) const",
                           "The two vectors have different sizes");
}

TYPED_TEST(QuadMeshRealTest, MatchMovesCapsAndColours)
{
    using T = TypeParam;
    const int w = 8, k = 3;
    // The radius grows from 2.0 at point 0 to 2.7 at point 7, so no rotation maps a ring onto
    // itself and only shift k reaches the full score.
    QuadMesh<T> a = meshOf<T>(3, 3, w, false, [&](int i, int j, int c) -> long double {
        const long double t = 2 * 3.14159265358979323846L * j / w;
        return c == 0 ? (2 + 0.1L * j) * std::cos(t) : c == 1 ? (2 + 0.1L * j) * std::sin(t) : i;
    });
    a.buildCaps();
    // Red stores the position a colour started at and green its curve, so after the match the
    // colours show where each one came from. Nothing here deletes the new mesh once it is handed
    // over.
    a.setVertexColors(new QuadMesh<int>(meshOf<int>(3, 3, w, false, [](int i, int j, int c) { return c == 0 ? j : c == 1 ? i : 7; })));
    // Keeps the caps as they were before the match. The rotated mesh b cannot serve for that,
    // because its builder copies points only.
    const QuadMesh<T> before(a);
    const QuadMesh<T> b = rotated(a, k);

    ASSERT_EQ(a.match(b), static_cast<unsigned int>(k));
    expectSamePoints(a, b);
    // The caps are dereferenced below, so the test must stop here if either is absent.
    ASSERT_TRUE(a.hasAllCaps());
    for (const bool begin : {true, false}) {
        const QuadMesh<T>& cap = begin ? *a.getBeginCap() : *a.getEndCap();
        const QuadMesh<T>& old = begin ? *before.getBeginCap() : *before.getEndCap();
        for (int l = 0; l < 10; ++l)
            for (int j = 0; j < w; ++j) EXPECT_EQ(coords(cap[l].vertex(j)), coords(old[l].vertex((j + k) % w)));
    }
    const QuadMesh<int>& colors = *a.getVertexColors();
    // After a shift of 3 on width 8, position 6 holds the colour that was at (6 + 3) % 8 = 1.
    // Green still equals i because points move along their curve and never to another one.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < w; ++j)
            EXPECT_EQ(coords(colors[i].vertex(j)), (std::vector<long double>{static_cast<long double>((j + k) % w), static_cast<long double>(i), 7}));
}

TYPED_TEST(QuadMeshMatchingTest, MeanOfMeshes)
{
    using T = TypeParam;
    const QuadMesh<T> ones = meshOf<T>(3, 2, 3, false, [](int, int, int c) { return c == 2 ? -1 : 1; });
    const QuadMesh<T> twos = meshOf<T>(3, 2, 3, false, [](int, int, int c) { return c == 2 ? -2 : 2; });
    const QuadMesh<T> mean = QuadMesh<T>::mean({&ones, &twos});
    ASSERT_EQ(mean.getHeight(), 2);
    ASSERT_EQ(mean.getWidth(), 3);
    EXPECT_FALSE(mean.isOpen());
    // 1.5 truncates toward zero for int, both ways.
    const std::vector<long double> expected = std::is_same_v<T, int> ? std::vector<long double>{1, 1, -1}
                                                                       : std::vector<long double>{1.5, 1.5, -1.5};
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_EQ(coords(mean[i].vertex(j)), expected);

    const QuadMesh<T> threes = meshOf<T>(3, 2, 3, false, [](int i, int j, int c) { return 3 * (i + j + c); });
    // The list holds pointers and may name a mesh more than once; each entry counts. Multiples of
    // 3 keep the mean whole, for instance 45 / 3 = 15 at the largest coordinate, so int loses
    // nothing.
    const QuadMesh<T> mean3 = QuadMesh<T>::mean({&threes, &threes, &threes});
    expectSamePoints(mean3, threes);

    // An empty list yields an empty mesh, with no error and no division by a count of zero.
    EXPECT_EQ(QuadMesh<T>::mean({}).getHeight(), 0);

    // A single mesh: a copy on storage of its own.
    const QuadMesh<T> copy = QuadMesh<T>::mean({&threes});
    expectSamePoints(copy, threes);
    EXPECT_NE(copy.getServer(), threes.getServer());
}

TYPED_TEST(QuadMeshMatchingTest, MeanOfMeshesOfDifferentHeights)
{
    using T = TypeParam;
    const QuadMesh<T> a = meshOf<T>(3, 2, 3, false, [](int i, int j, int c) { return i + j + c; });
    const QuadMesh<T> b = meshOf<T>(3, 3, 3, false, [](int i, int j, int c) { return i * j * c; });
    try {
        // The first two entries fit together, so the error arises at the third, when a sum has
        // already been started. That makes the later check on a worthwhile: the partial sum must
        // not have been written into an input.
        QuadMesh<T>::mean({&a, &a, &b});
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        // The error keeps its kind on the way through.
        EXPECT_EQ(typeid(e), typeid(SizeError));
        EXPECT_EQ(e.getWhat(), "Incompatible mesh heights");
        EXPECT_EQ(e.getWhere(), "void QuadMesh<T>::operator+=(const QuadMesh&)");
        // The place of origin stays operator+=, while mean adds itself at the end of the call
        // stack as the error passes through it.
        EXPECT_TRUE(endsWith(e.callStack(), "QuadMesh<T> QuadMesh<T>::mean(...)")) << e.callStack();
    }
    // The inputs are left as they were.
    EXPECT_EQ(coords(a[1].vertex(2)), (std::vector<long double>{3, 4, 5}));
    // Another width: the curves' error, with its kind and the trail of both.
    const QuadMesh<T> wide = meshOf<T>(3, 2, 4, false, [](int, int, int) { return 1; });
    try {
        // Both meshes have two curves, so the height check passes and the refusal comes from
        // adding curves of 3 and 4 points, one level deeper than in the case above.
        QuadMesh<T>::mean({&a, &wide});
        ADD_FAILURE() << "no error";
    } catch (const UsageError& e) {
        EXPECT_EQ(e.getWhere(), "void Shape<T>::operator+=(const Shape&)");
        EXPECT_EQ(e.getWhat(), "Shapes are not compatible for addition");
        EXPECT_NE(e.callStack().find("void QuadMesh<T>::operator+=(const QuadMesh&)"), std::string::npos);
        EXPECT_TRUE(endsWith(e.callStack(), "QuadMesh<T> QuadMesh<T>::mean(...)")) << e.callStack();
    }
}

TYPED_TEST(QuadMeshRealTest, MeanKeepsTheCapsEveryMeshHas)
{
    using T = TypeParam;
    QuadMesh<T> a = cylinder<T>(3, 6, false);
    QuadMesh<T> b = cylinder<T>(3, 6, false);
    b.translate(vectorOf<T>({0, 0, 2}));
    a.buildCaps();
    // Only the begin cap is built on b, so the pair has one cap in common and one that a alone
    // owns.
    b.buildBeginCap();
    a.setVertexColors(new QuadMesh<int>(meshOf<int>(3, 3, 6, false, [](int i, int j, int c) { return i + j + c; })));

    const QuadMesh<T> alone = QuadMesh<T>::mean({&a});
    ASSERT_TRUE(alone.hasAllCaps());
    ASSERT_TRUE(alone.hasVertexColors());
    expectSamePoints(*alone.getEndCap(), *a.getEndCap());
    // Different servers show that the mean of a single mesh copies its caps as well, so changing
    // one mesh's cap points does not reach the other's.
    EXPECT_NE(alone.getBeginCap()->getServer(), a.getBeginCap()->getServer());

    const QuadMesh<T> mean = QuadMesh<T>::mean({&a, &b});
    ASSERT_TRUE(mean.hasBeginCap());
    // The end cap is dropped because b has none to average with.
    EXPECT_FALSE(mean.hasEndCap());
    ASSERT_TRUE(mean.hasVertexColors());
    // Colours follow another rule than caps: b has none, yet the mean carries those of a
    // unchanged.
    expectSamePoints(*mean.getVertexColors(), *a.getVertexColors());
    // The caps' rims are the first curves, 0 and 2 high: their mean is 1 high.
    for (int j = 0; j < 6; ++j) {
        EXPECT_EQ(mean[0].vertex(j)[2], T(1));
        EXPECT_EQ(mean.getBeginCap()->level(0).vertex(j)[2], T(1));
        // Level 0 and level 9 are both at height 1, so the averaged cap is flat like the two it
        // came from.
        EXPECT_EQ(mean.getBeginCap()->level(9).vertex(j)[2], T(1));
    }
}

TYPED_TEST(QuadMeshMatchingTest, VarianceMap)
{
    using T = TypeParam;
    // With a mean of all zeros, the squared distance of a point is simply its squared length,
    // which makes the map easy to compute by hand.
    const QuadMesh<T> mean = meshOf<T>(3, 2, 3, false, [](int, int, int) { return 0; });
    // Squared distances 1 and 4 at every point (0.5 and 2.5 at curve 1, point 2).
    const QuadMesh<T> a = meshOf<T>(3, 2, 3, false, [](int i, int j, int c) { return c == 0 ? 1 : (i == 1 && j == 2 && c == 1 ? 2 : 0); });
    const QuadMesh<T> b = meshOf<T>(3, 2, 3, false, [](int, int, int c) { return c == 2 ? -2 : 0; });
    const Matrix<T> map = QuadMesh<T>::varianceMap(mean, {&a, &b});
    ASSERT_EQ(map.getSize1(), 2);
    ASSERT_EQ(map.getSize2(), 3);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 3; ++j) {
            const bool odd = i == 1 && j == 2;
            // (1 + 4) / 2 and (5 + 4) / 2, truncated for int.
            const long double exact = odd ? 4.5L : 2.5L;
            // Int drops the fraction of the final quotient: 2.5 becomes 2 and 4.5 becomes 4.
            const long double expected = std::is_same_v<T, int> ? std::trunc(exact) : exact;
            EXPECT_EQ(static_cast<long double>(map(i, j)), expected);
        }

    // The first argument is used as given and is not checked to be the mean of the list. Measured
    // against itself, a mesh has variance 0 however often it is listed.
    const Matrix<T> zero = QuadMesh<T>::varianceMap(a, {&a, &a, &a});
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_EQ(zero(i, j), T(0));

    // Without meshes the map still takes its size from the mean. The values are NaN for the real
    // types and 0 for int, which has no NaN.
    const Matrix<T> none = QuadMesh<T>::varianceMap(mean, {});
    ASSERT_EQ(none.getSize1(), 2);
    ASSERT_EQ(none.getSize2(), 3);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 3; ++j) {
            // The choice is made at compile time, so std::isnan is not instantiated for int.
            if constexpr (std::is_same_v<T, int>)
                EXPECT_EQ(none(i, j), 0);
            else
                EXPECT_TRUE(std::isnan(none(i, j)));
        }

    // A mesh that does not reach the mean's curves or positions is refused.
    const QuadMesh<T> lower = meshOf<T>(3, 1, 3, false, [](int, int, int) { return 0; });
    const QuadMesh<T> narrower = meshOf<T>(3, 2, 2, false, [](int, int, int) { return 0; });
    // One unsuitable mesh is enough for the refusal, even after one that fits.
    expectError<SizeError>([&] { QuadMesh<T>::varianceMap(mean, {&a, &lower}); }, "Matrix<T> QuadMesh<T>::varianceMap(...)",
                           "Incompatible mesh dimensions");
    expectError<SizeError>([&] { QuadMesh<T>::varianceMap(mean, {&narrower}); }, "Matrix<T> QuadMesh<T>::varianceMap(...)",
                           "Incompatible mesh dimensions");
    // Larger meshes are read up to the mean's size.
    const QuadMesh<T> larger = meshOf<T>(3, 3, 4, false, [](int, int, int c) { return c == 1 ? 3 : 0; });
    // A single mesh at distance 3 gives 9 / 1 = 9: the sum is divided by the number of meshes, not
    // by that number less one.
    EXPECT_EQ(QuadMesh<T>::varianceMap(mean, {&larger})(1, 2), T(9));
}

TYPED_TEST(QuadMeshMatchingTest, ClosestPointMap)
{
    using T = TypeParam;
    std::mt19937 g(9);
    // Distinct points: coordinate 0 numbers them.
    const QuadMesh<T> a = meshOf<T>(3, 3, 5, false, [&](int i, int j, int c) { return c == 0 ? 10 * i + j : int(g() % 3); });
    // Each point of the result holds two integers, the curve and the position of the closest
    // point. Mapped onto itself, every point is at distance 0 from itself alone, so it must return
    // its own indexes.
    const QuadMesh<int> self = a.closestPointMap(a);
    ASSERT_EQ(self.getHeight(), 3);
    ASSERT_EQ(self.getWidth(), 5);
    EXPECT_FALSE(self.isOpen());
    EXPECT_EQ(self.getSpace(), 2);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 5; ++j) EXPECT_EQ(coords(self[i].vertex(j)), (std::vector<long double>{static_cast<long double>(i), static_cast<long double>(j)}));

    // Onto a rotated copy: point j is the copy's point j - 2; onto a mesh of one
    // curve, every point maps into curve 0.
    const QuadMesh<int> map = a.closestPointMap(rotated(a, 2));
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 5; ++j) EXPECT_EQ(coords(map[i].vertex(j)), (std::vector<long double>{static_cast<long double>(i), static_cast<long double>((j + 3) % 5)}));
    const QuadMesh<T> ring = meshOf<T>(3, 1, 2, false, [](int, int j, int c) { return c == 0 ? 100 * j : 0; });
    const QuadMesh<int> toRing = a.closestPointMap(ring);
    // This point has first coordinate 24, much closer to 0 than to 100; the other coordinates are
    // at most 2 and cannot change the choice.
    EXPECT_EQ(coords(toRing[2].vertex(4)), (std::vector<long double>{0, 0}));
}

TYPED_TEST(QuadMeshMatchingTest, VertexColorsFromValues)
{
    using T = TypeParam;
    const Tables tables(256);
    // Fractions 0, 1/4, 1/2 and 1 of the range: entries 0, 63, 127 and 255.
    const Matrix<T> values = matrixOf<T>({{-4, 0, 4}, {12, 4, -4}});
    const QuadMesh<int> colors = QuadMesh<T>::buildVertexColors(values, tables.red, tables.green, tables.blue);
    ASSERT_EQ(colors.getHeight(), 2);
    ASSERT_EQ(colors.getWidth(), 3);
    EXPECT_EQ(colors.getSpace(), 3);
    EXPECT_FALSE(colors.isOpen());
    // The fraction of the range is scaled by 255 and truncated: for values from -4 to 12, 0 gives
    // 4 / 16 * 255 = 63.75, hence 63, and 4 gives 127.5, hence 127.
    const int entries[2][3] = {{0, 63, 127}, {255, 127, 0}};
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 3; ++j) {
            const int k = entries[i][j];
            EXPECT_EQ(coords(colors[i].vertex(j)), (std::vector<long double>{static_cast<long double>(k), static_cast<long double>(255 - k), static_cast<long double>(k / 2)}))
                << i << ", " << j;
        }

    // A mesh of the matrix's size takes them.
    QuadMesh<T> mesh = meshOf<T>(3, 2, 3, false, [](int i, int j, int c) { return i + j + c; });
    mesh.setVertexColors(new QuadMesh<int>(colors));
    EXPECT_TRUE(mesh.hasVertexColors());

    // No range: entry 0 everywhere.
    const QuadMesh<int> flat = QuadMesh<T>::buildVertexColors(matrixOf<T>({{5, 5}, {5, 5}}), tables.red, tables.green, tables.blue);
    // All values are equal, so their fraction of the range would be 0 / 0; entry 0 is chosen
    // instead, whose colour is 0, 255, 0.
    EXPECT_EQ(coords(flat[1].vertex(1)), (std::vector<long double>{0, 255, 0}));

    // Only the red table is one entry short, which is enough to be refused. The temporary Tables
    // object lives until the call has ended.
    expectError<SizeError>([&] { QuadMesh<T>::buildVertexColors(values, Tables(255).red, tables.green, tables.blue); },
                           "QuadMesh<int> QuadMesh<T>::buildVertexColors(const Matrix<T>&, ...)", "The colormap has fewer than 256 entries");
    try {
        QuadMesh<T>::buildVertexColors(Matrix<T>(), tables.red, tables.green, tables.blue);
        ADD_FAILURE() << "no error";
    } catch (const SizeError& e) {
        EXPECT_EQ(e.getWhat(), "This vector is empty.");
    }
}

TEST(QuadMeshColors, ExtremeIntegersAndNaN)
{
    const Tables tables(256);
    // The range hi - lo is 2^32 - 1 and does not fit in an int, so scaling must be done in a wider
    // type.
    const int lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
    Matrix<int> values(1, 3);
    values(0, 0) = lo;
    values(0, 1) = 0;
    values(0, 2) = hi;
    const QuadMesh<int> colors = QuadMesh<int>::buildVertexColors(values, tables.red, tables.green, tables.blue);
    // 2^31 / (2^32 - 1) of the range: just over a half.
    EXPECT_EQ(colors[0].vertex(0)[0], 0);
    // The fraction just over a half gives about 127.50000003 when scaled by 255, which truncates
    // to 127.
    EXPECT_EQ(colors[0].vertex(1)[0], 127);
    EXPECT_EQ(colors[0].vertex(2)[0], 255);

    Matrix<double> withNaN = matrixOf<double>({{0, 1, 2}});
    withNaN(0, 2) = std::numeric_limits<double>::quiet_NaN();
    const QuadMesh<int> c2 = QuadMesh<double>::buildVertexColors(withNaN, tables.red, tables.green, tables.blue);
    // The value 1 gets the last entry, so the NaN did not take part in finding the range, which is
    // 0 to 1. The NaN itself falls back to entry 0.
    EXPECT_EQ(c2[0].vertex(1)[0], 255);
    EXPECT_EQ(c2[0].vertex(2)[0], 0);
}

namespace {

// Keeps the order of the triangles and the order of the corners within each, so a comparison also
// notices a reversed triangle or one that starts at another corner.
std::vector<std::vector<unsigned int>> triangleList(const TriMesh<float>& mesh)
{
    std::vector<std::vector<unsigned int>> list;
    for (unsigned int t = 0; t < mesh.getNumTriangles(); ++t) {
        const Vector<unsigned int>& v = mesh.getTriangleIndexes(t);
        list.push_back({v[0], v[1], v[2]});
    }
    return list;
}

} // namespace

TEST(QuadMeshTriangles, IndexListsOfTwoCurves)
{
    for (const bool open : {false, true}) {
        const QuadMesh<float> mesh = meshOf<float>(3, 2, 3, open, [](int i, int j, int c) { return 10 * i + j + 0.5 * c; });
        const TriMesh<float> tri = mesh.toTriMesh(open);
        ASSERT_EQ(tri.getNumVertices(), 6);
        // Vertices are numbered curve by curve: vertex 4 is point 4 % 3 = 1 of curve 4 / 3 = 1.
        for (int k = 0; k < 6; ++k) EXPECT_EQ(coords(tri.vertex(k)), coords(mesh[k / 3].vertex(k % 3)));
        // The cell between positions j and j + 1 becomes {j, j + 1, j + 3} and {j + 3, j + 1, j +
        // 4}, which share the diagonal from j + 1 to j + 3 and turn the same way.
        std::vector<std::vector<unsigned int>> expected = {{0, 1, 3}, {3, 1, 4}, {1, 2, 4}, {4, 2, 5}};
        // A closed mesh has a third cell joining position 2 back to 0, giving six triangles
        // instead of four.
        if (!open) {
            expected.push_back({2, 0, 5});
            expected.push_back({5, 0, 3});
        }
        EXPECT_EQ(triangleList(tri), expected) << (open ? "open" : "closed");
    }
}

TYPED_TEST(QuadMeshRealTest, TriangleCountsAndOrientation)
{
    using T = TypeParam;
    for (const bool open : {false, true}) {
        const QuadMesh<T> mesh = cylinder<T>(4, 5, open);
        for (const bool flag : {false, true}) {
            const TriMesh<T> tri = mesh.toTriMesh(flag);
            EXPECT_EQ(tri.getNumVertices(), 20);
            // Between 4 curves lie 3 bands. Each has 5 cells when closed and 4 when open, at two
            // triangles a cell: 30 or 24. The flag makes no difference to a mesh without caps.
            EXPECT_EQ(tri.getNumTriangles(), open ? 2u * 4 * 3 : 2u * 5 * 3);
            for (unsigned int t = 0; t < tri.getNumTriangles(); ++t) {
                const Vector<unsigned int>& v = tri.getTriangleIndexes(t);
                const Vector<T>& p0 = tri.vertex(static_cast<int>(v[0]));
                const Vector<T> e1 = tri.vertex(static_cast<int>(v[1])) - p0;
                const Vector<T> e2 = tri.vertex(static_cast<int>(v[2])) - p0;
                const Vector<T> n = e1.vectorProduct(e2);
                // Away from the axis: towards the triangle's centre seen from the axis.
                const T cx = tri.vertex(int(v[0]))[0] + tri.vertex(int(v[1]))[0] + tri.vertex(int(v[2]))[0];
                const T cy = tri.vertex(int(v[0]))[1] + tri.vertex(int(v[1]))[1] + tri.vertex(int(v[2]))[1];
                // The cross product follows the corner order, so a positive value means the
                // triangle faces outward. The sums are three times the centre's coordinates, which
                // does not alter the sign.
                EXPECT_GT(n[0] * cx + n[1] * cy, T(0)) << "triangle " << t;
            }
        }
    }

    // A single curve has no neighbour to form a band with, so its points are kept but no triangle
    // results.
    const TriMesh<T> single = cylinder<T>(1, 4, false).toTriMesh(false);
    EXPECT_EQ(single.getNumVertices(), 4);
    EXPECT_EQ(single.getNumTriangles(), 0u);
    const TriMesh<T> empty = QuadMesh<T>().toTriMesh(false);
    EXPECT_EQ(empty.getNumVertices(), 0);
    EXPECT_EQ(empty.getNumTriangles(), 0u);
}

TYPED_TEST(QuadMeshRealTest, TrianglesWithCaps)
{
    using T = TypeParam;
    QuadMesh<T> mesh = cylinder<T>(3, 6, false);
    mesh.buildCaps();
    // Building caps alone does not add them to the triangles: the counts are still 3 * 6 vertices
    // and 2 * 6 * 2 triangles, even with the flag set.
    const TriMesh<T> without = mesh.toTriMesh(true);
    EXPECT_EQ(without.getNumVertices(), 18);
    EXPECT_EQ(without.getNumTriangles(), 2u * 6 * 2);

    mesh.extendToCaps();
    mesh.detach();
    const TriMesh<T> with = mesh.toTriMesh(true);
    // Extending turns 3 curves into 21, nine more for each cap, and 21 curves have 20 bands
    // between them.
    EXPECT_EQ(with.getNumVertices(), 21 * 6);
    EXPECT_EQ(with.getNumTriangles(), 2u * 6 * 20);
    // The first ring is the begin cap's one-hundredth ring, about the axis.
    EXPECT_NEAR(static_cast<double>(with.vertex(0)[0]), 0.01, 1e-6);
}

TEST(QuadMeshTriangles, RefusedForInt)
{
    const QuadMesh<int> mesh = meshOf<int>(3, 2, 3, false, [](int i, int j, int c) { return i + j + c; });
    // The mesh is an ordinary closed 3-D one, so only its coordinate type can be the cause of the
    // refusal.
    expectError<TypeError>([&] { mesh.toTriMesh(false); }, "TriMesh<int> QuadMesh<int>::toTriMesh(const bool) const",
                           "Method undefined for type 'int'");
}

}  // namespace quadmeshmatching_test
