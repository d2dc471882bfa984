/*
 * Checks least-squares rigid registration: the rotation R and translation t that bring R p + t
 * closest to each vertex's partner. Points are written in long double, narrowed to the tested type
 * by listOf and fitted; the resulting matrix and vector are then compared with a map known
 * beforehand, a brute-force search or a stepwise recomputation. Partners come from equal position
 * in both shapes or from a list of locators. The refusal tests make a good fit first, since they
 * check that a throwing call leaves it in place.
 */
#include "registration/leastsquaresrigidshaperegistration.h"

#include <limits>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "geometry/constvertexiterator.h"
#include "geometry/vertexstack.h"
#include "geometry/vertices.h"
#include "tests/common/errors.h"
#include "tests/geometry/shapes.h"
#include "tests/common/rigidtransforms.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace leastsquaresrigidshaperegistration_test {

namespace {

using PointList = std::vector<Point>;

// The first point decides the dimension, so the others need at least as many coordinates; an empty
// list counts as three-dimensional.
template <class T>
Vertices<T> listOf(const PointList& points)
{
    const int d = points.empty() ? 3 : static_cast<int>(points[0].size());
    Vertices<T> list(d, 0, 0, 0);
    for (const Point& p : points) {
        Vector<T> v(static_cast<unsigned int>(d));
        for (int i = 0; i < d; ++i) v[i] = static_cast<T>(p[static_cast<std::size_t>(i)]);
        list.append(v);
    }
    return list;
}

PointList moved(const Rows& G, const Point& v, const PointList& points)
{
    PointList out;
    for (const Point& p : points) out.push_back(affine(G, p, v));
    return out;
}

// Six vertices that span space, centroid c = (1, 1, 0.5).
const PointList kSpread = {{0, 0, 0}, {3, 0, 0}, {0, 2, 0}, {0, 0, 1}, {2, 2, 1}, {1, 2, 1}};
// Worked by hand from kSpread, whose coordinates sum to 6, 6 and 3 over six vertices; change both
// together.
const Point kCentroid = {1, 1, 0.5L};

// The residual sum of squares of R p + t against the partners, in long double.
template <class T>
long double residual(const Rows& R, const Point& t, const Shape<T>& moving, const PointList& partners)
{
    // Partners are read by the iterator's running count k, so there must be at least one per
    // vertex, in the same order.
    long double sum = 0;
    std::size_t k = 0;
    for (ConstVertexIterator<T> it(moving); it.current(); it++, ++k) {
        const Point q = affine(R, pointOf(*it.current()), t);
        for (std::size_t i = 0; i < q.size(); ++i) sum += (q[i] - partners[k][i]) * (q[i] - partners[k][i]);
    }
    return sum;
}

Point centroid(const PointList& points)
{
    Point c(points[0].size(), 0.0L);
    for (const Point& p : points)
        for (std::size_t i = 0; i < c.size(); ++i) c[i] += p[i];
    for (auto& x : c) x /= static_cast<long double>(points.size());
    return c;
}

template <class T>
class LeastSquaresRigidShapeRegistrationTest : public testing::Test
{
};

TYPED_TEST_SUITE(LeastSquaresRigidShapeRegistrationTest, RealTypes);

TYPED_TEST(LeastSquaresRigidShapeRegistrationTest, RecoversKnownRigidMaps)
{
    using T = TypeParam;
    const Rows G = rotation3(0.7L, {1, -2, 0.5L});
    const Point v = {4, -3, 2.5L};
    // G about the centroid c, then v: p -> G (p - c) + c + v = G p + (c + v - G c).
    const Point Gc = affine(G, kCentroid, {});
    const Point expectedT = {kCentroid[0] + v[0] - Gc[0], kCentroid[1] + v[1] - Gc[1], kCentroid[2] + v[2] - Gc[2]};
    PointList about;
    for (const Point& p : kSpread) about.push_back(affine(G, p, expectedT));
    struct Case {
        PointList target;
        Rows R;
        Point t;
    };
    const Case cases[] = {{kSpread, identityRows(3), {0, 0, 0}},
                          {moved(identityRows(3), v, kSpread), identityRows(3), v},
                          {about, G, expectedT}};
    for (const Case& k : cases) {
        const Vertices<T> moving = listOf<T>(kSpread);
        const Vertices<T> target = listOf<T>(k.target);
        LeastSquaresRigidShapeRegistration<T> fit;
        fit.fit(moving, target);
        expectNear(fit.getRotationMatrix(), k.R, tolerance<T>());
        // The translation is the target centroid minus the turned moving centroid, so it inherits
        // the rotation's error multiplied by the centroid's coordinates.
        expectNear(fit.getTranslationVector(), k.t, 10 * tolerance<T>());
        // The centroid goes onto the target's.
        Vector<T> c = moving.cog();
        fit.apply(c);
        expectNear(c, pointOf(target.cog()), 10 * tolerance<T>());
    }
}

TYPED_TEST(LeastSquaresRigidShapeRegistrationTest, RecoversATurnInThePlane)
{
    using T = TypeParam;
    const PointList moving = {{0, 0}, {2, 0}, {0, 1}, {3, 3}};
    const Rows G = rotation2(-2.2L);
    const Point v = {-1.5L, 6};
    LeastSquaresRigidShapeRegistration<T> fit;
    fit.fit(listOf<T>(moving), listOf<T>(moved(G, v, moving)));
    expectNear(fit.getRotationMatrix(), G, tolerance<T>());
    expectNear(fit.getTranslationVector(), v, 10 * tolerance<T>());
}

// Pairs of vertex stacks pair vertex j of level k with vertex j of level k.
TYPED_TEST(LeastSquaresRigidShapeRegistrationTest, PairsVertexStacksLevelByLevel)
{
    using T = TypeParam;
    const Rows G = rotation3(-1.1L, {0.3L, 1, 1});
    const Point v = {0.5L, 0.25L, -8};
    VertexStack<T> moving, target;
    // Each level alone lies in a plane, z = 0 or z = 1; only both together span space. The target
    // is cut at the same place.
    moving.append(listOf<T>({kSpread[0], kSpread[1], kSpread[2]}));
    moving.append(listOf<T>({kSpread[3], kSpread[4], kSpread[5]}));
    const PointList image = moved(G, v, kSpread);
    target.append(listOf<T>({image[0], image[1], image[2]}));
    target.append(listOf<T>({image[3], image[4], image[5]}));
    LeastSquaresRigidShapeRegistration<T> fit;
    fit.fit(moving, target);
    expectNear(fit.getRotationMatrix(), G, tolerance<T>());
    expectNear(fit.getTranslationVector(), v, 10 * tolerance<T>());
}

// Mirror images: the best orthogonal map is a reflection, replaced by the proper
// rotation of smallest residual, which the brute force over V diag(+-1, ...) U^T finds.
// The first case has its smallest spread along x, so that its smallest singular value
// does not stand last in the decomposition's order.
TYPED_TEST(LeastSquaresRigidShapeRegistrationTest, AMirrorImageGivesTheBestProperRotation)
{
    using T = TypeParam;
    // The squares of the coordinates sum to 0.0225 along x, 19 along y and 9 along z, so x has by
    // far the smallest spread.
    const PointList flat = {{0.1L, 0, 0}, {-0.1L, 0, 0}, {0, 3, 0}, {0, -3, 0}, {0, 0, 2}, {0, 0, -2}, {0.05L, 1, 1}};
    struct Case {
        PointList moving;
        Rows turn;
        bool smallestFirst;
    };
    const Case cases[] = {{flat, identityRows(3), true},
                          {flat, rotation3(0.4L, {1, 1, 0}), false},
                          {kSpread, rotation3(2.0L, {0, 1, 3}), false}};
    for (const Case& k : cases) {
        PointList mirrored;
        // Negating x before the turn gives a map of determinant -1, which no proper rotation can
        // match on points that span space.
        for (const Point& p : k.moving) mirrored.push_back(affine(k.turn, {-p[0], p[1], p[2]}, {0.5L, 0, 1}));
        const Vertices<T> moving = listOf<T>(k.moving);
        const Vertices<T> target = listOf<T>(mirrored);

        // H, U and V as the fit forms them.
        const Point cm = centroid(k.moving), cq = centroid(mirrored);
        // The moving offset supplies the row and the target offset the column; swapping them would
        // turn V U^T into its inverse.
        Matrix<T> H(3, 3);
        H.setZeros();
        for (std::size_t n = 0; n < k.moving.size(); ++n)
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j)
                    H[i][j] += static_cast<T>((k.moving[n][i] - cm[i]) * (mirrored[n][j] - cq[j]));
        SquareMatrix<T> U, V;
        const Vector<T> s = H.svd(&U, &V);
        if (k.smallestFirst) {
            // Guards the premise of this case: with the smallest value in last place, a correction
            // at another position would go untested.
            ASSERT_LT(s[0], s[1]);
            ASSERT_LT(s[0], s[2]);
        }
        long double best = std::numeric_limits<long double>::infinity();
        // Bit m of signs flips the m-th singular direction, so 5 flips directions 0 and 2. U comes
        // out of svd already transposed, which is why the sum runs over its rows m.
        for (int signs = 0; signs < 8; ++signs) {
            Rows R(3, Point(3, 0.0L));
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j)
                    for (int m = 0; m < 3; ++m)
                        R[i][j] += static_cast<long double>(V[i][m]) * ((signs >> m) & 1 ? -1.0L : 1.0L) *
                                   static_cast<long double>(U[m][j]);
            // Each flip changes the sign of the determinant. For a mirror image the unflipped
            // product has determinant -1, so odd numbers of flips survive: signs 1, 2, 4 and 7.
            if (det3(R) < 0) continue;
            // For a given R the best translation carries one centroid onto the other, so only
            // rotations have to be searched.
            const Point Rc = affine(R, cm, {});
            best = std::min(best, residual(R, {cq[0] - Rc[0], cq[1] - Rc[1], cq[2] - Rc[2]}, moving, mirrored));
        }

        LeastSquaresRigidShapeRegistration<T> fit;
        fit.fit(moving, target);
        EXPECT_NEAR(double(det3(fit.getRotationMatrix())), 1.0, double(tolerance<T>()));
        // For a mirror image the best residual is four times the smallest singular value: for flat
        // about 4 * 0.022 = 0.09, well above the lower bound of 0.01.
        const long double got =
            residual(rowsOf(fit.getRotationMatrix()), pointOf(fit.getTranslationVector()), moving, mirrored);
        EXPECT_NEAR(double(got), double(best), double(100 * tolerance<T>()));
        // A reflection would leave no residual: the fit is not one.
        EXPECT_GT(got, 1e-2L);
    }
}

// The fit as its steps read, with the vector and matrix operations: centroids, then
// H += (p - c_M)(q - c_Q)^T vertex by vertex, R = V U^T, t = c_Q - R c_M. The fit's
// own sums must give the same bits.
TYPED_TEST(LeastSquaresRigidShapeRegistrationTest, TheFitIsTheStepwiseComputationToTheBit)
{
    using T = TypeParam;
    std::mt19937 g(17);
    std::uniform_real_distribution<double> u(-10.0, 10.0);
    for (int d : {2, 3, 4}) {
        Vertices<T> moving(d, 0, 0, 0), target(d, 0, 0, 0);
        for (int k = 0; k < 257; ++k) {
            Vector<T> p(static_cast<unsigned int>(d)), q(static_cast<unsigned int>(d));
            for (int i = 0; i < d; ++i) p[i] = static_cast<T>(u(g));
            // Turns in the planes (0, 1) and (2, 3), a shift and some noise.
            for (int i = 0; i < d; ++i) {
                // Flipping the lowest bit pairs 0 with 1 and 2 with 3. In three dimensions axis 2
                // has no partner, so that coordinate is not turned.
                const int j = i ^ 1;
                // i / 2 is an integer division, so both axes of a plane share one angle: 0.3 in
                // the first plane, 1.3 in the second. The sine is subtracted on the even axis and
                // added on the odd one, which makes a rotation.
                const double c = std::cos(0.3 + i / 2), s = (i % 2 ? 1 : -1) * std::sin(0.3 + i / 2);
                q[i] = static_cast<T>(j < d ? c * double(p[i]) + s * double(p[j]) : double(p[i]));
                // The noise lies within 1 either way around a shift of 3, so no rigid map fits
                // exactly.
                q[i] = static_cast<T>(q[i] + 0.1 * u(g) + 3);
            }
            moving.append(p);
            target.append(q);
        }
        const Vector<T> cm = moving.cog(), cq = target.cog();
        Matrix<T> H(static_cast<unsigned int>(d), static_cast<unsigned int>(d));
        H.setZeros();
        for (int k = 0; k < moving.getSize(); ++k) {
            const Vector<T> b = target[k] - cq;
            const Vector<T> a = moving[k] - cm;
            H += a.outerProduct(b);
        }
        SquareMatrix<T> U, V;
        H.svd(&U, &V);
        SquareMatrix<T> R(V * U);
        // With a negative determinant the fit would return a corrected rotation, and the plain V
        // U^T would not be the value to compare with.
        ASSERT_GT(R.det(), T(0)) << "the data must not need the reflection correction";
        const Vector<T> t = cq - R * cm;

        LeastSquaresRigidShapeRegistration<T> fit;
        fit.fit(moving, target);
        for (int i = 0; i < d; ++i) {
            // Equality is exact, so regrouping sums or changing intermediate precision in the fit
            // can fail here even when the result is as accurate.
            EXPECT_EQ(fit.getTranslationVector()[i], t[i]) << d << ": " << i;
            for (int j = 0; j < d; ++j) EXPECT_EQ(fit.getRotationMatrix()[i][j], R[i][j]) << d << ": " << i << "," << j;
        }
    }
}

TYPED_TEST(LeastSquaresRigidShapeRegistrationTest, DistinctSizesWithoutAListRaiseAndKeepTheFit)
{
    using T = TypeParam;
    const Vertices<T> five = listOf<T>({kSpread[0], kSpread[1], kSpread[2], kSpread[3], kSpread[4]});
    const Vertices<T> six = listOf<T>(moved(identityRows(3), {1, 2, 3}, kSpread));
    LeastSquaresRigidShapeRegistration<T> fit;
    // Fitting a shape to itself leaves the identity and a zero translation, the state that the
    // refused calls below must not disturb.
    fit.fit(six, six);
    expectError<ProgramError>([&] { fit.fit(five, six); }, "void RigidShapeRegistration<T>::fit(...)",
                              "Moving and target shapes have distinct sizes");
    expectError<ProgramError>([&] { fit.fit(six, five); }, "void RigidShapeRegistration<T>::fit(...)",
                              "Moving and target shapes have distinct sizes");
    expectNear(fit.getRotationMatrix(), identityRows(3), tolerance<T>());
    expectNear(fit.getTranslationVector(), {0, 0, 0}, tolerance<T>());

    const Vertices<T> none(3, 0, 0, 0);
    // Two empty shapes have equal sizes, so they pass the size check and are stopped when the
    // centroid is asked for.
    expectError<SizeError>([&] { fit.fit(none, none); }, "Vector<T> Shape<T>::cog() const",
                           "This shape contains no vertex");
    // Six vertices again, so the counts agree and the dimension, two against three, is the only
    // mismatch.
    const Vertices<T> flat = listOf<T>({{0, 0}, {1, 0}, {0, 1}, {1, 1}, {2, 2}, {3, 1}});
    EXPECT_THROW(fit.fit(flat, six), SizeError);
    EXPECT_EQ(fit.getRotationMatrix().getSize1(), 3);
    expectNear(fit.getTranslationVector(), {0, 0, 0}, tolerance<T>());
}

// Five moving vertices whose partners, listed out of order, are five of six target
// vertices moved by a known map: the map is recovered whatever the unnamed sixth
// vertex is, since only the partners centre the target.
TYPED_TEST(LeastSquaresRigidShapeRegistrationTest, APartnerListPairsFiveVerticesWithFiveOfSix)
{
    using T = TypeParam;
    const Rows G = rotation3(1.3L, {2, 1, -1});
    const Point v = {-2, 0.5L, 7};
    const PointList five = {kSpread[0], kSpread[1], kSpread[2], kSpread[3], kSpread[4]};
    const PointList image = moved(G, v, five);
    // Target vertex order: image 3, 0, far vertex, 4, 1, 2.
    const PointList targetPoints = {image[3], image[0], {50, -40, 30}, image[4], image[1], image[2]};
    // Entry k names the target position of moving vertex k: vertex 0 has its image at position 1,
    // vertex 1 at position 4. The sixth entry names the far vertex, but no sixth moving vertex
    // exists to pair with it.
    std::vector<Vector<unsigned int>> partners = {locatorOf({1}), locatorOf({4}), locatorOf({5}), locatorOf({0}),
                                                  locatorOf({3}), locatorOf({2})};
    const Vertices<T> moving = listOf<T>(five);
    const Vertices<T> target = listOf<T>(targetPoints);
    LeastSquaresRigidShapeRegistration<T> fit;
    fit.fit(moving, target, partners);
    expectNear(fit.getRotationMatrix(), G, tolerance<T>());
    expectNear(fit.getTranslationVector(), v, 10 * tolerance<T>());
}

TYPED_TEST(LeastSquaresRigidShapeRegistrationTest, APartnerListAddressesLevelsOfAVertexStack)
{
    using T = TypeParam;
    const Rows G = rotation3(-0.6L, {0, 0, 1});
    const Point v = {3, 3, 3};
    const PointList image = moved(G, v, kSpread);
    VertexStack<T> target;
    target.append(listOf<T>({image[5], image[1], image[3]}));
    target.append(listOf<T>({image[2], image[0], image[4]}));
    // A locator for a stack gives the level, then the vertex: image[0] is vertex 1 of level 1,
    // image[3] is vertex 2 of level 0, hence {1, 1} first and {0, 2} fourth.
    const std::vector<Vector<unsigned int>> partners = {locatorOf({1, 1}), locatorOf({0, 1}), locatorOf({1, 0}),
                                                        locatorOf({0, 2}), locatorOf({1, 2}), locatorOf({0, 0})};
    LeastSquaresRigidShapeRegistration<T> fit;
    fit.fit(listOf<T>(kSpread), target, partners);
    expectNear(fit.getRotationMatrix(), G, tolerance<T>());
    expectNear(fit.getTranslationVector(), v, 10 * tolerance<T>());
}

TYPED_TEST(LeastSquaresRigidShapeRegistrationTest, BadPartnerListsRaiseBeforeAnythingIsFitted)
{
    using T = TypeParam;
    const Vertices<T> moving = listOf<T>({kSpread[0], kSpread[1], kSpread[2]});
    const Vertices<T> list = listOf<T>({kSpread[3], kSpread[4], kSpread[5]});
    VertexStack<T> stack;
    stack.append(listOf<T>({kSpread[3], kSpread[4]}));
    stack.append(listOf<T>({kSpread[5]}));
    using Locators = std::vector<Vector<unsigned int>>;
    LeastSquaresRigidShapeRegistration<T> fit;
    fit.fit(moving, moving);
    // range tells the refusals apart: RangeError for an index beyond the target, SizeError for a
    // wrong number of locators or of entries in one. The target pointer refers to the local shapes
    // above and owns nothing.
    struct Case {
        const Shape<T>* target;
        Locators partners;
        bool range;
    };
    // In order: two locators for three vertices, index 3 in a list of three, an empty locator,
    // vertex 1 of a one-vertex level, level 2 of two levels, and a single entry where a stack
    // needs two.
    const Case cases[] = {
        {&list, {locatorOf({0}), locatorOf({1})}, false},
        {&list, {locatorOf({0}), locatorOf({1}), locatorOf({3})}, true},
        {&list, {locatorOf({0}), Vector<unsigned int>(), locatorOf({2})}, false},
        {&stack, {locatorOf({0, 0}), locatorOf({0, 1}), locatorOf({1, 1})}, true},
        {&stack, {locatorOf({0, 0}), locatorOf({2, 0}), locatorOf({1, 0})}, true},
        {&stack, {locatorOf({0, 0}), locatorOf({1}), locatorOf({1, 0})}, false},
    };
    for (const Case& k : cases) {
        if (k.range)
            EXPECT_THROW(fit.fit(moving, *k.target, k.partners), RangeError);
        else
            EXPECT_THROW(fit.fit(moving, *k.target, k.partners), SizeError);
        // Checked after each refusal, so a fit that stored part of a result before meeting the bad
        // locator would show.
        expectNear(fit.getRotationMatrix(), identityRows(3), tolerance<T>());
        expectNear(fit.getTranslationVector(), {0, 0, 0}, tolerance<T>());
    }
    // Entries past the moving shape's vertex count are not read.
    fit.fit(moving, list, {locatorOf({0}), locatorOf({1}), locatorOf({2}), locatorOf({99})});
    // The three partners are no rigid image of the moving vertices, so only the result's size is
    // checked; reading locator 99 would have raised.
    EXPECT_EQ(fit.getTranslationVector().getSize(), 3);
}

} // namespace

}  // namespace leastsquaresrigidshaperegistration_test
