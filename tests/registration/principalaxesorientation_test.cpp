#include "registration/principalaxesorientation.h"

#include <cmath>
#include <memory>
#include <string>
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

// A bump of a star-shaped surface: the radius grows by up to height towards the unit
// direction, as 1 + height exp(-(1 - cos theta) / width), theta the angle from it.
struct Bump {
    Point direction;
    long double height, width;
};

// The surface of semi-axes a, b and c (z) with bumps, as height curves at evenly spaced
// depths from -depth to depth (the outer sections of a cut), width points each, the
// first of them at phase of the points' spacing: rings of the ellipsoid, each point moved
// from the centre by the bumps' factor.
template <class T>
QuadMesh<T> surface(int height, int width, const Point& semi, long double depth, const std::vector<Bump>& bumps = {},
                    long double phase = 0)
{
    QuadMesh<T> mesh(3, height, width, 0, 0, false);
    for (int i = 0; i < height; ++i) {
        const long double z = -depth + 2 * depth * i / (height - 1);
        const long double shrink = std::sqrt(1 - z * z / (semi[2] * semi[2]));
        for (int j = 0; j < width; ++j) {
            const long double a = 2 * kPi * (j + phase) / width;
            Point p = {semi[0] * shrink * std::cos(a), semi[1] * shrink * std::sin(a), z};
            const long double r = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
            long double factor = 1;
            for (const Bump& b : bumps) {
                const long double cosine = (p[0] * b.direction[0] + p[1] * b.direction[1] + p[2] * b.direction[2]) / r;
                factor += b.height * std::exp(-(1 - cosine) / b.width);
            }
            Vector<T>& q = mesh[i].vertex(j);
            for (int k = 0; k < 3; ++k) q[k] = static_cast<T>(factor * p[static_cast<std::size_t>(k)]);
        }
    }
    return mesh;
}

Point unit(Point p)
{
    const long double n = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
    for (auto& x : p) x /= n;
    return p;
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

// The first set: the mesh moved into its principal axes' frame; the later set: the copy
// (the mesh itself unless given) moved by p -> G p + v.
template <class T>
void build(Sets<T>& sets, const QuadMesh<T>& mesh, const Rows& G, const Point& v, const QuadMesh<T>* other = nullptr)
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
    auto* copy = new QuadMesh<T>(other ? *other : mesh);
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

std::string described(long double a, int b, long double c)
{
    return std::to_string(static_cast<double>(a)) + " " + std::to_string(b) + " " + std::to_string(static_cast<double>(c));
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
// the noise sqrt(digitisation^2 + (0.6 better)^2).
// The ellipsoid's vertices lie on rings evenly spaced in polar angle, which crowd at the
// poles: their spreads along y and z are 2 / 2 and 1.4 / sqrt(2), within 1 % of each
// other, but the body's semi-axes 2 and 1.4 are 30 % apart, and so are its axes' extents:
// with a third semi-axis of 1.4 or 1 the axes are not nearly equal. A turned copy and a
// mirrored one alike may be a mirror image (the ellipsoid is its own), neither looks like
// one.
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
            EXPECT_FALSE(decision.nearlyRound);
            EXPECT_FALSE(decision.mirror);
            EXPECT_TRUE(decision.reflectionAlike);
            EXPECT_FALSE(decision.decided());
        }
    }
}

// The sample's ellipsoid (22.5 / 15 / 13 um), its first stack resampled 12 x 64 between
// sections 1 um inside its poles, its copy between sections 0.4 um inside them with the
// points half a step along, turned 0 and 40 degrees about z; outlines at 0.25 um pixels.
// The half turns of either fit alike, whatever the vertices: the copy's own turn is
// kept and the three half turns are the alternatives; a mirror fits as well.
TYPED_TEST(PrincipalAxesOrientationTest, HalfTurnsOfASymmetricCellFitAlikeWhereverTheVerticesFall)
{
    using T = TypeParam;
    const Point semi = {22.5L, 15, 13};
    const QuadMesh<T> first = surface<T>(12, 64, semi, 12), copy = surface<T>(12, 64, semi, 12.6L, {}, 0.5L);
    for (const long double degrees : {0.0L, 40.0L}) {
        SCOPED_TRACE(static_cast<double>(degrees));
        Sets<T> sets;
        build(sets, first, rotation3(degrees * kPi / 180, {0, 0, 1}), {3, -2, 1}, &copy);
        PrincipalAxesOrientation<T> orientation(*sets.first, sets.firstAxes);
        orientation.setDigitisation(0.25 / std::sqrt(12.0), 0.25 / std::sqrt(12.0));
        const auto& decision = orientLater(sets, orientation);
        EXPECT_NEAR(decision.kept.turn, static_cast<double>(degrees), 2.0);
        ASSERT_EQ(decision.alternatives.size(), 3u);
        for (const auto& a : decision.alternatives) EXPECT_NEAR(a.turn, 180.0, 2.0);
        EXPECT_TRUE(decision.reflectionAlike);
        EXPECT_FALSE(decision.mirror);
    }
}

// Nearly equal axes are those of the enclosed body: a sphere of radius 15 resampled to
// 16 to 28 curves between outer sections 0.25 to 2 from its poles (where the
// vertices' spread along the depth falls by up to 16 %) has three, an ellipsoid of
// semi-axes 16, 15 and 14 (7 % apart) none, however it is cut.
TYPED_TEST(PrincipalAxesOrientationTest, NearlyEqualAxesAreThoseOfTheEnclosedBody)
{
    using T = TypeParam;
    struct Case {
        Point semi;
        bool round;
    };
    struct Cut {
        int height;
        long double inside;
    };
    const std::vector<Cut> cuts = {{16, 0.25L}, {16, 2.0L}, {24, 1.25L}, {28, 0.25L}, {28, 2.0L}};
    for (const Case& c : {Case{{15, 15, 15}, true}, Case{{16, 15, 14}, false}})
        for (const auto& [height, inside] : cuts) {
                SCOPED_TRACE(described(c.semi[0], height, inside));
                const QuadMesh<T> mesh = surface<T>(height, 64, c.semi, c.semi[2] - inside);
                Sets<T> sets;
                build(sets, mesh, rotation3(kPi / 6, {1, 2, 3}), {1, 2, 3});
                PrincipalAxesOrientation<T> orientation(*sets.first, sets.firstAxes);
                orientation.setDigitisation(0.01, 0.01);
                const auto& decision = orientLater(sets, orientation);
                EXPECT_EQ(decision.nearlyRound, c.round);
            }
}

// A sphere of radius 15 with a small bump and a smaller one 50 degrees from it: its one
// symmetry a mirror in the plane of the two. Turned by 120 or 280 degrees about an
// oblique axis (no turn in a plane of its axes), it is told and lands on the first set;
// it fits as well mirrored (it is its own mirror image), and so does its mirror image
// turned by 200 degrees, which does not look like one. Outlines at 0.25 um pixels.
TYPED_TEST(PrincipalAxesOrientationTest, ABumpedSphereIsToldWhateverItsTurn)
{
    using T = TypeParam;
    const std::vector<Bump> bumps = {{unit({0.55L, -0.45L, 0.7L}), 0.2L, 0.08L}, {unit({0.9L, 0.3L, -0.3L}), 0.1L, 0.05L}};
    const QuadMesh<T> mesh = surface<T>(24, 64, {15, 15, 15}, 14.5L, bumps);
    struct Case {
        bool mirrored;
        long double degrees;
    };
    for (const auto& [mirrored, degrees] : {Case{false, 120}, Case{false, 280}, Case{true, 200}}) {
            SCOPED_TRACE(described(mirrored ? 1 : 0, 0, degrees));
            const Rows turn = rotation3(degrees * kPi / 180, {1, 2, 3});
            Sets<T> sets;
            build(sets, mesh, mirrored ? mirrorX(turn) : turn, {2, -1, 3});
            PrincipalAxesOrientation<T> orientation(*sets.first, sets.firstAxes);
            orientation.setDigitisation(0.25 / std::sqrt(12.0), 0.25 / std::sqrt(12.0));
            const auto& decision = orientLater(sets, orientation);
            EXPECT_TRUE(decision.nearlyRound);
            EXPECT_TRUE(decision.alternatives.empty());
            EXPECT_TRUE(decision.reflectionAlike);
            EXPECT_FALSE(decision.mirror);
            EXPECT_LT(decision.kept.error, 0.1);
            if (!mirrored) {
                const long double turned = degrees > 180 ? 360 - degrees : degrees;
                EXPECT_NEAR(decision.kept.turn, static_cast<double>(turned), 1.0);
                EXPECT_LT(double(rms(pointsIn(*(*sets.later)[0]), sets.target)), 0.1);
            }
        }
}

// A sphere with three bumps of different sizes in no common plane through its centre
// has no mirror symmetry: turned, it is told; mirrored, it looks like a mirror image,
// though its axes are nearly equal.
TYPED_TEST(PrincipalAxesOrientationTest, AChiralNearSphereIsToldFromItsMirrorImage)
{
    using T = TypeParam;
    const std::vector<Bump> bumps = {{unit({1, 0, 0.2L}), 0.2L, 0.08L},
                                     {unit({0, 1, 0.5L}), 0.14L, 0.06L},
                                     {unit({-0.4L, -0.3L, 1}), 0.1L, 0.05L}};
    const QuadMesh<T> mesh = surface<T>(24, 64, {15, 15, 15}, 14.5L, bumps);
    for (const bool mirrored : {false, true}) {
        SCOPED_TRACE(mirrored ? "mirrored" : "turned");
        const Rows turn = rotation3(200 * kPi / 180, {1, -2, 3});
        Sets<T> sets;
        build(sets, mesh, mirrored ? mirrorX(turn) : turn, {1, 1, -2});
        PrincipalAxesOrientation<T> orientation(*sets.first, sets.firstAxes);
        orientation.setDigitisation(0.25 / std::sqrt(12.0), 0.25 / std::sqrt(12.0));
        const auto& decision = orientLater(sets, orientation);
        EXPECT_TRUE(decision.nearlyRound);
        EXPECT_EQ(decision.mirror, mirrored);
        EXPECT_FALSE(decision.reflectionAlike);
        if (!mirrored) {
            EXPECT_TRUE(decision.decided());
            EXPECT_NEAR(decision.kept.turn, 160.0, 1.0);
            EXPECT_LT(double(rms(pointsIn(*(*sets.later)[0]), sets.target)), 0.1);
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
        {0, 1, 1.166, true},        {0, 1, 1.167, false},      // sqrt(1.36)
        {0.1, 0.062, 0.189, false}, {0.1, 0.083, 0.098, true}, // spread threefold; within the noise
        {0.1, 0.3, 0.3, true},      {0.1, 1.0, 1.4, false},
        // Coarse pixels: the better fit carries all of the digitisation's noise already.
        {0.82, 0.70, 1.11, false},  {0.82, 0.70, 0.80, true},  {0.82, 0.82, 0.91, true}};
    for (const Case& c : cases)
        EXPECT_EQ(PrincipalAxesOrientation<T>::alike(c.better, c.worse, c.digitisation), c.alike)
            << c.digitisation << " " << c.better << " " << c.worse;
}

// A copy twice the size of the first set is halved by the fit, its digitisation with
// it: the noise is 0.67 of sqrt(0.03^2 + (0.08 / 2)^2) = 0.05, the share of it left
// between the surfaces.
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
    EXPECT_NEAR(decision.digitisation, 0.0335, 1e-5);
    EXPECT_TRUE(decision.decided());
    EXPECT_NEAR(decision.kept.turn, 60.0, 0.1);
}

} // namespace principalaxesorientation_test
