#include "registration/principalaxesorientation.h"

#include <cmath>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "geometry/quadmesh.h"
#include "geometry/shapeset.h"
#include "registration/principalaxesshaperegistration.h"
#include "tests/registration/shapesettesting.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace principalaxesorientation_test {

namespace {

template <class T>
class PrincipalAxesOrientationTest : public testing::Test
{
};

TYPED_TEST_SUITE(PrincipalAxesOrientationTest, RealTypes);

// A closed ellipsoid of semi-axes 3, 2 and 1.4 (z), centred: the same after a half turn
// about any axis and after a mirror in any coordinate plane.
template <class T>
QuadMesh<T> ellipsoid(int height, int width, long double b = 2, long double c = 1.4L)
{
    QuadMesh<T> mesh(3, height, width, 0, 0, false);
    for (int i = 0; i < height; ++i) {
        const long double polar = kPi * (i + 0.5L) / height;
        for (int j = 0; j < width; ++j) {
            const long double a = 2 * kPi * j / width;
            Vector<T>& p = mesh[i].vertex(j);
            p[0] = static_cast<T>(3 * std::sin(polar) * std::cos(a));
            p[1] = static_cast<T>(b * std::sin(polar) * std::sin(a));
            p[2] = static_cast<T>(c * std::cos(polar));
        }
    }
    return mesh;
}

template <class T>
struct Sets {
    std::unique_ptr<ShapeSet<T>> first, later;
    SquareMatrix<T> firstAxes;
    std::vector<Point> target;  // the first set's vertices in its axes' frame
    ~Sets()
    {
        for (ShapeSet<T>* s : {first.get(), later.get()})
            if (s) s->clear();
    }
};

// The first set: the mesh moved into its principal axes' frame; the later set: the mesh
// moved by p -> G p + v.
template <class T>
void build(Sets<T>& sets, const QuadMesh<T>& mesh, const Rows& G, const Point& v)
{
    sets.first = std::make_unique<ShapeSet<T>>();
    auto* own = new QuadMesh<T>(mesh);
    own->detach();
    sets.first->addShape(own, true);
    PrincipalAxesShapeRegistration<T> axes;
    axes.fit(sets.first->referenceShapeSet());
    axes.apply(*sets.first);
    sets.firstAxes = axes.getRotationMatrix();
    sets.target = pointsIn(*(*sets.first)[0]);
    auto* copy = new QuadMesh<T>(mesh);
    copy->detach();
    move(*copy, G, v);
    sets.later = std::make_unique<ShapeSet<T>>();
    sets.later->addShape(copy, true);
}

template <class T>
const typename PrincipalAxesOrientation<T>::Decision& orientLater(Sets<T>& sets,
                                                                 PrincipalAxesOrientation<T>& orientation)
{
    PrincipalAxesShapeRegistration<T> axes;
    axes.fit(sets.later->referenceShapeSet());
    const auto& decision = orientation.fit(*sets.later, axes);
    orientation.apply(*sets.later);
    return decision;
}

Rows mirrorX(const Rows& G)
{
    Rows out = G;
    for (auto& row : out) row[0] = -row[0];
    return out;
}

} // namespace

// An asymmetric tube turned by 0, 100 and 180 degrees about z, and by 150 about an
// oblique axis, and shifted: one orientation fits, it is kept (its turn is the copy's)
// and the copy ends on the first set; nothing else fits about as well.
TYPED_TEST(PrincipalAxesOrientationTest, AnAsymmetricShapeIsToldWhateverItsTurn)
{
    using T = TypeParam;
    struct Case {
        long double degrees;
        Point axis;
    };
    for (const Case& c : {Case{0, {0, 0, 1}}, Case{100, {0, 0, 1}}, Case{180, {0, 0, 1}}, Case{150, {1, 2, 3}}}) {
        SCOPED_TRACE(static_cast<double>(c.degrees));
        Sets<T> sets;
        build(sets, tube<T>(6, 16), rotation3(c.degrees * kPi / 180, c.axis), {4, -3, 2});
        PrincipalAxesOrientation<T> orientation(*sets.first, sets.firstAxes);
        orientation.setDigitisation(0.01, 0.01);
        const auto& decision = orientLater(sets, orientation);
        EXPECT_TRUE(decision.decided());
        EXPECT_TRUE(decision.alternatives.empty());
        EXPECT_FALSE(decision.reflectionAlike);
        EXPECT_FALSE(decision.mirror);
        EXPECT_NEAR(decision.kept.turn, static_cast<double>(c.degrees), 0.1);
        EXPECT_LT(decision.kept.error, 1e-3);
        EXPECT_LT(double(rms(pointsIn(*(*sets.later)[0]), sets.target)), 1e-3);
    }
}

// The mirror image of the asymmetric tube: a reflection fits better than every turn.
TYPED_TEST(PrincipalAxesOrientationTest, AMirrorImageIsNamed)
{
    using T = TypeParam;
    Sets<T> sets;
    build(sets, tube<T>(6, 16), mirrorX(rotation3(kPi / 5, {0, 0, 1})), {1, 1, 1});
    PrincipalAxesOrientation<T> orientation(*sets.first, sets.firstAxes);
    orientation.setDigitisation(0.01, 0.01);
    const auto& decision = orientLater(sets, orientation);
    EXPECT_TRUE(decision.mirror);
    EXPECT_FALSE(decision.reflectionAlike);
    EXPECT_FALSE(decision.decided());
    // Only turned and moved: the kept map is a rotation.
    EXPECT_GT(static_cast<double>(orientation.getRotationMatrix().det()), 0.0);
}

// An ellipsoid turned by 30 degrees about z: the kept orientation is that turn, the
// nearest to the first set's, and its half turns about the three axes fit as well
// (alternatives turned by 180 degrees), as does a reflection: not decided.
TYPED_TEST(PrincipalAxesOrientationTest, ASymmetricShapeFitsAsWellTurnedByHalfTurnsAndMirrored)
{
    using T = TypeParam;
    Sets<T> sets;
    build(sets, ellipsoid<T>(12, 24), rotation3(kPi / 6, {0, 0, 1}), {2, 0, -1});
    PrincipalAxesOrientation<T> orientation(*sets.first, sets.firstAxes);
    orientation.setDigitisation(0.01, 0.01);
    const auto& decision = orientLater(sets, orientation);
    EXPECT_FALSE(decision.decided());
    EXPECT_FALSE(decision.mirror);
    EXPECT_TRUE(decision.reflectionAlike);
    EXPECT_NEAR(decision.kept.turn, 30.0, 0.1);
    ASSERT_EQ(decision.alternatives.size(), 3u);
    for (const auto& a : decision.alternatives) EXPECT_NEAR(a.turn, 180.0, 0.5);
    EXPECT_LT(double(rms(pointsIn(*(*sets.later)[0]), sets.target)), 1e-3);
}

// Fits are alike when the worse one's extra misfit, sqrt(worse^2 - better^2), is below
// the noise sqrt(digitisation^2 + (better / 2)^2).
// The ellipsoid's vertices lie on rings evenly spaced in polar angle, which crowd at the
// poles: their spreads along y and z are 2 / 2 and 1.4 / sqrt(2), within 1 % of each
// other, and about such axes the fits tell a mirror image from a turn by chance. A turned
// copy and a mirrored one alike may be a mirror image, and neither looks like one; with
// a third semi-axis of 1 (spreads 30 % apart) the axes are not nearly equal.
TYPED_TEST(PrincipalAxesOrientationTest, NearlyEqualAxesTellNoMirrorImage)
{
    using T = TypeParam;
    for (const bool mirrored : {false, true}) {
        SCOPED_TRACE(mirrored ? "mirrored" : "turned");
        const Rows turn = rotation3(kPi / 5, {1, 2, 3});
        for (const long double c : {1.4L, 1.0L}) {
            Sets<T> sets;
            build(sets, ellipsoid<T>(12, 24, 2, c), mirrored ? mirrorX(turn) : turn, {1, 0, 2});
            PrincipalAxesOrientation<T> orientation(*sets.first, sets.firstAxes);
            orientation.setDigitisation(0.01, 0.01);
            const auto& decision = orientLater(sets, orientation);
            EXPECT_EQ(decision.nearlyRound, c > 1.2L);
            EXPECT_FALSE(decision.mirror);
            // An ellipsoid fits itself mirrored whatever its axes.
            EXPECT_TRUE(decision.reflectionAlike);
            EXPECT_FALSE(decision.decided());
        }
    }
}

TYPED_TEST(PrincipalAxesOrientationTest, FitsAreAlikeWithinTheirNoise)
{
    using T = TypeParam;
    struct Case {
        double digitisation, better, worse;
        bool alike;
    };
    const std::vector<Case> cases = {
        {0.1, 0, 0.099, true},      {0.1, 0, 0.101, false},    // the digitisation alone
        {0, 1, 1.118, true},        {0, 1, 1.119, false},      // sqrt(1.25)
        {0.1, 0.062, 0.189, false}, {0.1, 0.083, 0.098, true}, // spread threefold; within the noise
        {0.1, 0.3, 0.3, true},      {0.1, 1.0, 1.4, false},
        // Coarse pixels: the better fit carries all of the digitisation's noise already.
        {0.82, 0.70, 1.11, false},  {0.82, 0.70, 0.80, true},  {0.82, 0.82, 0.91, true}};
    for (const Case& c : cases)
        EXPECT_EQ(PrincipalAxesOrientation<T>::alike(c.better, c.worse, c.digitisation), c.alike)
            << c.digitisation << " " << c.better << " " << c.worse;
}

// A copy twice the size of the first set is halved by the fit, its digitisation with
// it: the noise is sqrt(0.03^2 + (0.08 / 2)^2) = 0.05.
TYPED_TEST(PrincipalAxesOrientationTest, TheDigitisationOfAScaledSetIsScaledWithIt)
{
    using T = TypeParam;
    Sets<T> sets;
    Rows doubled = rotation3(kPi / 3, {0, 0, 1});
    for (auto& row : doubled)
        for (auto& x : row) x *= 2;
    build(sets, tube<T>(6, 16), doubled, {1, 2, 3});
    PrincipalAxesOrientation<T> orientation(*sets.first, sets.firstAxes);
    orientation.setDigitisation(0.03, 0.08);
    const auto& decision = orientLater(sets, orientation);
    EXPECT_NEAR(decision.digitisation, 0.05, 1e-5);
    EXPECT_TRUE(decision.decided());
    EXPECT_NEAR(decision.kept.turn, 60.0, 0.1);
}

} // namespace principalaxesorientation_test
