#include "registration/surfacepairing.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "geometry/curvestack.h"
#include "geometry/quadmesh.h"
#include "tests/common/rigidtransforms.h"
#include "tests/registration/shapesettesting.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace surfacepairing_test {

namespace {

template <class T>
class SurfacePairingTest : public testing::Test
{
};

TYPED_TEST_SUITE(SurfacePairingTest, RealTypes);

// Sections at the given depths: n points of the outline radius(z, angle) about the
// centre (cx z, cy z), counter-clockwise from angle 0 unless clockwise.
template <class T>
CurveStack<T> sections(const std::vector<double>& depths, int n,
                       const std::function<double(double, double)>& radius, double cx = 0, double cy = 0,
                       bool clockwise = false)
{
    CurveStack<T> stack(3, static_cast<int>(depths.size()), n, 0, 0, false);
    for (std::size_t i = 0; i < depths.size(); ++i)
        for (int j = 0; j < n; ++j) {
            const double z = depths[i];
            const double a = (clockwise ? -2 : 2) * static_cast<double>(kPi) * j / n;
            const double r = radius(z, a);
            Vector<T>& p = stack[static_cast<int>(i)].vertex(j);
            p[0] = static_cast<T>(cx * z + r * std::cos(a));
            p[1] = static_cast<T>(cy * z + r * std::sin(a));
            p[2] = static_cast<T>(z);
        }
    return stack;
}

std::vector<double> depths(double from, double to, double step)
{
    std::vector<double> out;
    for (double z = from; z <= to + 1e-9; z += step) out.push_back(z);
    return out;
}

// An ellipsoid of semi-axes 9, 6 and 13 (along z): outline areas pi 54 (1 - z^2 / 169),
// quadratic in z, zero at z = -13 and 13, on any polygon of the outlines' points.
double ellipsoid(double z, double a)
{
    const double shrink = std::sqrt(1 - z * z / 169);
    return shrink / std::hypot(std::cos(a) / 9, std::sin(a) / 6);
}

// A double cone of radius 5 at z = 0 and apexes at z = -10 and 10: areas (10 - |z|)^2.
double bicone(double z, double) { return 5 * (1 - std::abs(z) / 10); }

double cylinder(double, double) { return 4; }

} // namespace

TYPED_TEST(SurfacePairingTest, EachEndLiesWhereItsOuterAreasReachNothing)
{
    using T = TypeParam;
    struct Row {
        const char* name;
        std::vector<double> at;
        std::function<double(double, double)> radius;
        double low, high;
    };
    const std::vector<Row> rows = {
        {"ellipsoid every 2", depths(-11, 11, 2), ellipsoid, -13, 13},
        {"ellipsoid every 0.5", depths(-12.75, 12.75, 0.5), ellipsoid, -13, 13},
        // Cut near one pole and through the middle at the other end: each end on its own.
        {"ellipsoid from -12 to 4", depths(-12, 4, 2), ellipsoid, -13, 13},
        {"bicone", depths(-9, 9, 2), bicone, -10, 10},
        // Areas that never shrink: half a spacing beyond the outer sections.
        {"cylinder", depths(0, 8, 2), cylinder, -1, 9},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(SurfacePairing<T>::suits(sections<T>(row.at, 96, row.radius)));
        const typename SurfacePairing<T>::Ends ends = SurfacePairing<T>::endsOf(sections<T>(row.at, 96, row.radius));
        EXPECT_NEAR(ends.low, row.low, 1e-3);
        EXPECT_NEAR(ends.high, row.high, 1e-3);
    }
}

TYPED_TEST(SurfacePairingTest, OnlyClosedPlanarSectionsAtDistinctDepthsSuit)
{
    using T = TypeParam;
    EXPECT_TRUE(SurfacePairing<T>::suits(sections<T>({0, 2}, 8, cylinder)));
    EXPECT_FALSE(SurfacePairing<T>::suits(sections<T>({0}, 8, cylinder)));
    EXPECT_FALSE(SurfacePairing<T>::suits(sections<T>({0, 0}, 8, cylinder)));
    EXPECT_FALSE(SurfacePairing<T>::suits(sections<T>({0, 2}, 2, cylinder)));
    CurveStack<T> open = sections<T>({0, 2}, 8, cylinder);
    open.setOpen(true);
    EXPECT_FALSE(SurfacePairing<T>::suits(open));
    CurveStack<T> tilted = sections<T>({0, 2}, 8, cylinder);
    tilted[1].vertex(3)[2] = T(2.5);
    EXPECT_FALSE(SurfacePairing<T>::suits(tilted));
}

// The double cone cut every 2 um from -9 to 9 with its centre drifting by 0.3 z and
// 0.1 z: ten levels in the middles of ten equal slabs between the apexes are the
// sections themselves, each point on its ray at the cone's radius; rays at multiples of
// 360 / 16 degrees meet the 64-point outlines at their points. Slices in reverse order
// give the levels from the other end; clockwise sections give clockwise levels.
TYPED_TEST(SurfacePairingTest, LevelsStandInTheMiddlesOfEqualSlabsBetweenTheEnds)
{
    using T = TypeParam;
    for (const bool reversed : {false, true})
        for (const bool clockwise : {false, true}) {
            SCOPED_TRACE(std::string(reversed ? "reversed" : "in order") + (clockwise ? ", clockwise" : ""));
            std::vector<double> at = depths(-9, 9, 2);
            if (reversed) std::reverse(at.begin(), at.end());
            const CurveStack<T> stack = sections<T>(at, 64, bicone, 0.3, 0.1, clockwise);
            const typename SurfacePairing<T>::Ends ends = SurfacePairing<T>::endsOf(stack);
            const QuadMesh<T> mesh = SurfacePairing<T>::resample(stack, ends, 0.05, 10, 16);
            ASSERT_EQ(mesh.getHeight(), 10);
            ASSERT_EQ(mesh.getWidth(), 16);
            EXPECT_FALSE(mesh.isOpen());
            for (int k = 0; k < 10; ++k) {
                const double z = reversed ? 9 - 2 * k : -9 + 2 * k;
                for (int j = 0; j < 16; ++j) {
                    const double a = (clockwise ? -2 : 2) * static_cast<double>(kPi) * j / 16;
                    const Vector<T>& p = mesh[k].vertex(j);
                    EXPECT_NEAR(static_cast<double>(p[0]), 0.3 * z + bicone(z, a) * std::cos(a), 2e-4) << k << " " << j;
                    EXPECT_NEAR(static_cast<double>(p[1]), 0.1 * z + bicone(z, a) * std::sin(a), 2e-4) << k << " " << j;
                    EXPECT_NEAR(static_cast<double>(p[2]), z, 2e-4) << k << " " << j;
                }
            }
        }
}

// The ellipsoid cut every 2 um from -11 to 11, in 13 levels: level 0 in the middle of
// the first slab, at -12, lies beyond the outer section, whose rays it keeps shrunk by
// the square root of the share of the distance to the end left, (13 - 12) / (13 - 11);
// level 1 at -10 lies halfway between the sections at -11 and -9.
TYPED_TEST(SurfacePairingTest, LevelsBeyondTheOuterSectionShrinkTowardsTheEnd)
{
    using T = TypeParam;
    const CurveStack<T> stack = sections<T>(depths(-11, 11, 2), 64, ellipsoid);
    const QuadMesh<T> mesh = SurfacePairing<T>::resample(stack, SurfacePairing<T>::endsOf(stack), 0.5 / 13, 13, 16);
    ASSERT_EQ(mesh.getHeight(), 13);
    // Rays meet the sections' 64-point polygons on chords, and the points spread evenly
    // along the 128 rays' polygon lie on chords again: within r (1 - cos(pi / 64)) +
    // r (1 - cos(pi / 128)) < 0.02 of the outline at their own angle.
    for (int j = 0; j < 16; ++j) {
        const Vector<T>& outer = mesh[0].vertex(j);
        const double x0 = static_cast<double>(outer[0]), y0 = static_cast<double>(outer[1]);
        EXPECT_NEAR(static_cast<double>(outer[2]), -12, 1e-3);
        EXPECT_NEAR(std::hypot(x0, y0), ellipsoid(-11, std::atan2(y0, x0)) * std::sqrt(0.5), 0.02) << j;
        const Vector<T>& between = mesh[1].vertex(j);
        const double x1 = static_cast<double>(between[0]), y1 = static_cast<double>(between[1]);
        const double a1 = std::atan2(y1, x1);
        EXPECT_NEAR(static_cast<double>(between[2]), -10, 1e-3);
        EXPECT_NEAR(std::hypot(x1, y1), (ellipsoid(-11, a1) + ellipsoid(-9, a1)) / 2, 0.02) << j;
    }
}

namespace {

// Angles of 16 points spread unevenly but symmetric about the centre (a + 180 degrees
// for every a), so that their polygon's centroid is its centre.
double uneven(int j)
{
    const double step = 2 * static_cast<double>(kPi) / 16;
    return step * j + 0.1 * std::sin(4 * step * j);
}

// Levels at z = 0 .. 3: circles of radius 2 about the z axis at the uneven angles.
template <class T>
QuadMesh<T> circles()
{
    QuadMesh<T> mesh(3, 4, 16, 0, 0, false);
    for (int k = 0; k < 4; ++k)
        for (int j = 0; j < 16; ++j) {
            Vector<T>& p = mesh[k].vertex(j);
            p[0] = static_cast<T>(2 * std::cos(uneven(j)));
            p[1] = static_cast<T>(2 * std::sin(uneven(j)));
            p[2] = static_cast<T>(k);
        }
    return mesh;
}

// Levels at z = 0.5 .. 3.5 (or the other way): squares of half side 3 about (1, -1),
// corners and three points a side, starting at the second point of a side.
template <class T>
QuadMesh<T> squares(bool downward)
{
    QuadMesh<T> mesh(3, 4, 16, 0, 0, false);
    const double h = 3;
    const double corners[5][2] = {{h, -h}, {h, h}, {-h, h}, {-h, -h}, {h, -h}};
    for (int k = 0; k < 4; ++k)
        for (int j = 0; j < 16; ++j) {
            const int at = (j + 1) % 16;
            const int side = at / 4;
            const double f = (at % 4) / 4.0;
            Vector<T>& p = mesh[k].vertex(j);
            p[0] = static_cast<T>(1 + corners[side][0] + f * (corners[side + 1][0] - corners[side][0]));
            p[1] = static_cast<T>(-1 + corners[side][1] + f * (corners[side + 1][1] - corners[side][1]));
            p[2] = static_cast<T>(downward ? 3.5 - k : 0.5 + k);
        }
    return mesh;
}

} // namespace

// Outlines that keep their size end half a level beyond the outer ones: the circles'
// levels lie in the middles of four slabs from -0.5 to 3.5, the squares' from 0 to 4.
// Point j of square level k moves to where the ray from the square's centre in the
// direction of point j of circle k crosses the square, (1, -1) + 3 / max(|cos a|,
// |sin a|) (cos a, sin a) with a the circle point's angle, at the depth 0.5 + k of the
// same share. Squares listed from the top pair from the other end, and take the
// circles' order.
TYPED_TEST(SurfacePairingTest, PairedPointsLieOnTheRaysOfTheOthersPoints)
{
    using T = TypeParam;
    const QuadMesh<T> target = circles<T>();
    for (const bool downward : {false, true}) {
        SCOPED_TRACE(downward ? "levels from the top" : "levels from the bottom");
        QuadMesh<T> moving = squares<T>(downward);
        SurfacePairing<T>::pair(moving, target);
        for (int k = 0; k < 4; ++k)
            for (int j = 0; j < 16; ++j) {
                const double a = uneven(j);
                const double t = 3 / std::max(std::abs(std::cos(a)), std::abs(std::sin(a)));
                const Vector<T>& p = moving[k].vertex(j);
                EXPECT_NEAR(static_cast<double>(p[0]), 1 + t * std::cos(a), 1e-4) << k << " " << j;
                EXPECT_NEAR(static_cast<double>(p[1]), -1 + t * std::sin(a), 1e-4) << k << " " << j;
                EXPECT_NEAR(static_cast<double>(p[2]), 0.5 + k, 1e-4) << k << " " << j;
            }
    }
}

// The double cone of the tests above and the same cone 1.25 times its size, cut every
// 2 um from -12 to 12 and resampled to ten levels from -12 to 12: the scaled cone's
// ends lie at -12.5 and 12.5, so that level k of the first (at z = -9 + 2k) pairs with
// the depth 1.25 z, and its point j with 1.25 times the first's point j. Levels between
// the scaled cone's levels about its middle straddle the apex, where the radius is
// interpolated across the kink: those (|z| = 1) are checked for their depth alone.
TYPED_TEST(SurfacePairingTest, LevelsPairAtTheSameShareOfDepthBetweenTheEnds)
{
    using T = TypeParam;
    const std::vector<double> first = depths(-9, 9, 2);
    const QuadMesh<T> target = SurfacePairing<T>::resample(sections<T>(first, 64, bicone), {-9, 9}, 0, 10, 16);
    const auto scaled = [](double z, double a) { return 1.25 * bicone(z / 1.25, a); };
    QuadMesh<T> moving = SurfacePairing<T>::resample(sections<T>(depths(-12, 12, 2), 64, scaled), {-12, 12}, 0, 10, 16);
    // The outlines start half a point further along.
    for (int k = 0; k < 10; ++k) moving[k].setOrigin(3);
    SurfacePairing<T>::pair(moving, target);
    for (int k = 0; k < 10; ++k) {
        const double z = first[static_cast<std::size_t>(k)];
        for (int j = 0; j < 16; ++j) {
            const Vector<T>& p = moving[k].vertex(j);
            const Vector<T>& q = target[k].vertex(j);
            EXPECT_NEAR(static_cast<double>(p[2]), 1.25 * z, 1e-3) << k << " " << j;
            if (std::abs(z) < 2) continue;
            EXPECT_NEAR(static_cast<double>(p[0]), 1.25 * static_cast<double>(q[0]), 1e-3) << k << " " << j;
            EXPECT_NEAR(static_cast<double>(p[1]), 1.25 * static_cast<double>(q[1]), 1e-3) << k << " " << j;
        }
    }
}

TYPED_TEST(SurfacePairingTest, MeshesOfOtherSizesAndLevelsWithoutAPlaneStayAsTheyAre)
{
    using T = TypeParam;
    const QuadMesh<T> before = squares<T>(false);
    const auto changed = [&before](const QuadMesh<T>& mesh, int k) {
        bool any = false;
        for (int j = 0; j < 16; ++j)
            for (int c = 0; c < 3; ++c) any = any || mesh[k].vertex(j)[c] != before[k].vertex(j)[c];
        return any;
    };
    QuadMesh<T> moving = squares<T>(false);
    moving.detach();
    SurfacePairing<T>::pair(moving, tube<T>(4, 12));
    SurfacePairing<T>::pair(moving, tube<T>(5, 16));
    for (int k = 0; k < 4; ++k) EXPECT_FALSE(changed(moving, k)) << k;
    EXPECT_EQ(SurfacePairing<T>::distances(moving, tube<T>(4, 12)).pairs, 0.0);
    // A target level of one point has no plane; levels at one depth (caps spliced in)
    // have no share of depth.
    QuadMesh<T> flat = circles<T>();
    for (int j = 1; j < 16; ++j) flat[2].vertex(j) = flat[2].vertex(0);
    SurfacePairing<T>::pair(moving, flat);
    QuadMesh<T> capped = circles<T>();
    for (int j = 0; j < 16; ++j) capped[1].vertex(j)[2] = T(0);
    SurfacePairing<T>::pair(moving, capped);
    for (int k = 0; k < 4; ++k) EXPECT_FALSE(changed(moving, k)) << k;
    SurfacePairing<T>::pair(moving, circles<T>());
    for (int k = 0; k < 4; ++k) EXPECT_TRUE(changed(moving, k)) << k;
}

// One surface with its points turned one place along every level: no vertex lies off
// the other's surface, while the pairs lie as far apart as neighbouring points. The
// same surface stretched along the axes lies apart, and scaled back lies on it.
TYPED_TEST(SurfacePairingTest, PairsSlideWhereTheyLieFartherApartThanTheSurfaces)
{
    using T = TypeParam;
    const QuadMesh<T> a = tube<T>(6, 24);
    const typename SurfacePairing<T>::Distances same = SurfacePairing<T>::distances(a, a);
    EXPECT_NEAR(same.pairs, 0.0, 1e-12);
    EXPECT_NEAR(same.surfaces, 0.0, 1e-5);

    const QuadMesh<T> b = turned(a, 1);
    double sum = 0;
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 24; ++j) {
            const Vector<T>& p = a[i].vertex(j);
            const Vector<T>& q = a[i].vertex((j + 1) % 24);
            sum += std::pow(static_cast<double>(p[0] - q[0]), 2) + std::pow(static_cast<double>(p[1] - q[1]), 2);
        }
    const typename SurfacePairing<T>::Distances sliding = SurfacePairing<T>::distances(a, b);
    EXPECT_NEAR(sliding.pairs, std::sqrt(sum / (6 * 24)), 1e-4);
    EXPECT_NEAR(sliding.surfaces, 0.0, 1e-4);

    // Stretched along the axes and moved: (2x + 5, 0.5y - 1, 1.5z); a shear is not undone.
    QuadMesh<T> twice = tube<T>(6, 24);
    twice.detach();
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 24; ++j) {
            Vector<T>& p = twice[i].vertex(j);
            const double x = static_cast<double>(p[0]), y = static_cast<double>(p[1]), z = static_cast<double>(p[2]);
            p[0] = static_cast<T>(2 * x + 5);
            p[1] = static_cast<T>(0.5 * y - 1);
            p[2] = static_cast<T>(1.5 * z);
        }
    const typename SurfacePairing<T>::Distances unscaled = SurfacePairing<T>::distances(twice, a);
    EXPECT_GT(unscaled.pairs, 5.0);
    const typename SurfacePairing<T>::Distances scaled = SurfacePairing<T>::distances(twice, a, true);
    EXPECT_NEAR(scaled.pairs, 0.0, 1e-4);
    EXPECT_NEAR(scaled.surfaces, 0.0, 1e-4);

    // Sheared by 0.5 z along x: levels k of the two lie 0.75 k apart in x, the RMS over
    // the six levels less what the scaling along x takes back.
    QuadMesh<T> sheared = tube<T>(6, 24);
    sheared.detach();
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 24; ++j) sheared[i].vertex(j)[0] += static_cast<T>(0.5 * 1.5 * i);
    EXPECT_GT(SurfacePairing<T>::distances(sheared, a, true).pairs, 0.5);
}

} // namespace surfacepairing_test
