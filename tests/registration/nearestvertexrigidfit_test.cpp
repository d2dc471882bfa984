#include "registration/nearestvertexrigidfit.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "geometry/quadmesh.h"
#include "geometry/shapeset.h"
#include "tests/common/vectors.h"
#include "tests/registration/shapesettesting.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace nearestvertexrigidfit_test {

namespace {

template <class T>
class NearestVertexRigidFitTest : public testing::Test
{
};

TYPED_TEST_SUITE(NearestVertexRigidFitTest, RealTypes);

template <class T>
SquareMatrix<T> identity3()
{
    SquareMatrix<T> m(3u);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) m[r][c] = r == c ? T(1) : T(0);
    return m;
}

// A set whose one reference shape is the given mesh.
template <class T>
ShapeSet<T>* setOf(const QuadMesh<T>& mesh)
{
    auto* set = new ShapeSet<T>;
    set->addShape(new QuadMesh<T>(mesh), true);
    return set;
}

template <class T>
void release(ShapeSet<T>* set)
{
    set->clear();
    delete set;
}

// The ellipsoid of semi-axes a, a and c (z) as height rings at evenly spaced depths from
// -depth to depth, width points each, the first at phase of the points' spacing.
template <class T>
QuadMesh<T> rings(int height, int width, long double a, long double c, long double depth, long double phase)
{
    QuadMesh<T> mesh(3, height, width, 0, 0, false);
    for (int i = 0; i < height; ++i) {
        const long double z = -depth + 2 * depth * (i + phase) / height;
        const long double r = a * std::sqrt(1 - z * z / (c * c));
        for (int j = 0; j < width; ++j) {
            const long double t = 2 * kPi * (j + phase) / width;
            Vector<T>& p = mesh[i].vertex(j);
            p[0] = static_cast<T>(r * std::cos(t));
            p[1] = static_cast<T>(r * std::sin(t));
            p[2] = static_cast<T>(z);
        }
    }
    return mesh;
}

} // namespace

// The root mean square distance of the target's vertices from their centroid: for the
// six points (+-3, 0, 0), (0, +-2, 0), (0, 0, +-1), sqrt((9 + 9 + 4 + 4 + 1 + 1) / 6).
TYPED_TEST(NearestVertexRigidFitTest, TheRadiusIsTheTargetsSpread)
{
    using T = TypeParam;
    QuadMesh<T> mesh(3, 3, 2, 0, 0, false);
    const long double points[6][3] = {{3, 0, 0}, {-3, 0, 0}, {0, 2, 0}, {0, -2, 0}, {0, 0, 1}, {0, 0, -1}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 2; ++j) {
            const long double* p = points[2 * i + j];
            mesh[i].vertex(j) = vectorOf<T>({p[0], p[1], p[2]});
        }
    ShapeSet<T>* target = setOf(mesh);
    const NearestVertexRigidFit<T> fit(*target);
    EXPECT_NEAR(fit.radius(), std::sqrt(28.0 / 6.0), 1e-6);
    EXPECT_EQ(fit.space(), 3);
    release(target);
}

// A copy of an asymmetric tube turned by 4 degrees about an oblique axis, shifted and
// scaled by 2: brought to the target's size and fitted, it ends on the target (error
// near 0) and the steps' turn is the inverse of the copy's.
TYPED_TEST(NearestVertexRigidFitTest, ATurnedScaledCopyEndsOnTheTarget)
{
    using T = TypeParam;
    const QuadMesh<T> mesh = tube<T>(6, 16);
    const Rows turn = rotation3(4 * kPi / 180, {1, 2, 3});
    QuadMesh<T> copy(mesh);
    copy.detach();
    Rows scaled = turn;
    for (auto& row : scaled)
        for (auto& x : row) x *= 2;
    move(copy, scaled, {5, -1, 2});
    ShapeSet<T>* target = setOf(mesh);
    ShapeSet<T>* set = setOf(copy);
    const NearestVertexRigidFit<T> fit(*target);
    auto candidate = fit.start(*set, identity3<T>(), vectorOf<T>({0, 0, 0}));
    EXPECT_NEAR(candidate.scale, 0.5, 1e-5);
    EXPECT_GT(fit.error(candidate), 0.05);
    fit.step(candidate, NearestVertexRigidFit<T>::Iterations);
    EXPECT_LT(fit.error(candidate), 1e-3);
    EXPECT_GT(candidate.steps, 0);
    Rows inverse(3, Point(3));
    for (std::size_t r = 0; r < 3; ++r)
        for (std::size_t c = 0; c < 3; ++c) inverse[r][c] = turn[c][r];
    expectNear(candidate.turn, inverse, 1e-3L);
    release(set);
    release(target);
}

// A set without any structure of the target has no vertices to fit: infinite error.
TYPED_TEST(NearestVertexRigidFitTest, NoStructureInCommonHasNoError)
{
    using T = TypeParam;
    ShapeSet<T>* target = setOf(tube<T>(4, 8));
    ShapeSet<T> empty;
    empty.addShape(nullptr, false);
    const NearestVertexRigidFit<T> fit(*target);
    auto candidate = fit.start(empty, identity3<T>(), vectorOf<T>({0, 0, 0}));
    EXPECT_TRUE(candidate.settled);
    fit.step(candidate, NearestVertexRigidFit<T>::Iterations);
    EXPECT_EQ(fit.error(candidate), std::numeric_limits<double>::infinity());
    release(target);
}

// Two samplings of one ellipsoid (10 / 10 / 6), the copy's rings and points half a step
// along: their vertices lie up to about 1 apart, their surfaces meet. The error is the
// vertices' distance from the other surface, no more than the chords' sagitta (under
// 0.06 here), and the fit ends where the surfaces meet. Cut nearer its poles (rings to
// +-5.5 against +-4), the copy's vertices spread 5 % wider, its body not: brought to the
// target's size, it keeps its own within 2 %.
TYPED_TEST(NearestVertexRigidFitTest, TheErrorIsTheDistanceToTheOtherSurface)
{
    using T = TypeParam;
    struct Case {
        long double depth, phase;
    };
    ShapeSet<T>* target = setOf(rings<T>(16, 64, 10, 6, 4, 0.5L));
    NearestVertexRigidFit<T> fit(*target);
    for (const Case& c : {Case{4, 0}, Case{5.5L, 0.25L}}) {
        SCOPED_TRACE(static_cast<double>(c.depth));
        ShapeSet<T>* set = setOf(rings<T>(16, 64, 10, 6, c.depth, c.phase));
        auto candidate = fit.start(*set, identity3<T>(), vectorOf<T>({0, 0, 0}));
        EXPECT_NEAR(candidate.scale, 1.0, 0.02);
        fit.step(candidate, NearestVertexRigidFit<T>::Iterations);
        fit.refine(candidate, NearestVertexRigidFit<T>::RefineIterations);
        if (c.depth == 4) {
            EXPECT_LT(fit.error(candidate), 0.06);
        }
        release(set);
    }
    release(target);
}

} // namespace nearestvertexrigidfit_test
