/*
 * Draws random point patterns from a spatial model and checks them against the curve or pixel
 * weights they came from. A model takes a boundary or a mask, a random generator and then
 * initialize(), after which drawSample() gives one pattern and drawSamples() a set. With a
 * boundary, candidates from its bounding box are kept when the curve contains them; with a mask,
 * points come from a sampler that initialize() loads with the weights. The tests follow this
 * through generators that count their draws and seeded ones that can be replayed.
 */
#include "analysis/spatialmodelcompleterandomness.h"

#include <gtest/gtest.h>

#include "analysistesting.h"
#include "foundation/exception.h"
#include "geometry/shapeset.h"
#include "imaging/pixelmatrix.h"
#include "tests/common/errors.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace spatialmodel_test {

namespace {

template <class T>
class SpatialModelTest : public testing::Test
{
};
TYPED_TEST_SUITE(SpatialModelTest, AnalysisTypes);

// Compares without tolerance, because patterns drawn from equal seeds must agree exactly. The
// counts are compared first, so the loop cannot index past the shorter pattern; two empty patterns
// are equal.
template <class T>
bool samePoints(const Vertices<T>& a, const Vertices<T>& b)
{
    if (a.getNumVertices() != b.getNumVertices()) return false;
    for (int k = 0; k < a.getNumVertices(); ++k)
        if (a[k] != b[k]) return false;
    return true;
}

TYPED_TEST(SpatialModelTest, DrawsInsideATriangleAtTwoAttemptsPerPoint)
{
    using T = TypeParam;
    const Curve<T> triangle = curveOf<T>({{0, 0}, {4, 0}, {0, 4}});
    CountingGenerator g;
    SpatialModelCompleteRandomness<T, T> model;
    model.setBoundary(triangle);
    model.setRandomGenerator(g.generator);
    model.initialize();
    // An attempt succeeds with probability 8 / 16, so the attempts per point have mean 2 and
    // variance 2. Over 10000 points their mean has a standard deviation of sqrt(2 / 10000), about
    // 0.014, seven of which make the tolerance of 0.1.
    const int n = 10000;
    const Vertices<T> v = model.drawSample(n);
    ASSERT_EQ(v.getNumVertices(), n);
    for (int k = 0; k < n; ++k) {
        EXPECT_TRUE(triangle.contains(v[k], 0, 1));
        EXPECT_TRUE(model.getBoundingBox().contains(v[k]));
    }
    // The box holds twice the triangle's area: two draws per attempt, two attempts
    // per point; seven standard deviations of the mean.
    EXPECT_NEAR(g.draws / 2.0 / n, 2.0, 0.1);

    // The reversed triangle accepts the same points from the same draws.
    const Curve<T> reversed = curveOf<T>({{0, 4}, {4, 0}, {0, 0}});
    auto drawIn = [](const Curve<T>& boundary) {
        auto seeded = seededGenerator(8);
        SpatialModelCompleteRandomness<T, T> m;
        m.setBoundary(boundary);
        m.setRandomGenerator(*seeded);
        m.initialize();
        return m.drawSample(1000);
    };
    const Vertices<T> a = drawIn(triangle);
    const Vertices<T> b = drawIn(reversed);
    // One candidate judged differently would put the two sequences out of step, so equality here
    // covers the rejected candidates as well as the accepted ones.
    for (int k = 0; k < 1000; ++k) EXPECT_EQ(a[k], b[k]);
}

TYPED_TEST(SpatialModelTest, OrientationAndSeedsFixThePatterns)
{
    using T = TypeParam;
    const Curve<T> forward = curveOf<T>({{0, 0}, {4, 0}, {5, 3}, {2, 1}, {0, 4}});
    const Curve<T> backward = curveOf<T>({{0, 4}, {2, 1}, {5, 3}, {4, 0}, {0, 0}});
    auto patterns = [](const Curve<T>& boundary) {
        auto g = seededGenerator(77);
        SpatialModelCompleteRandomness<T, T> model;
        model.setBoundary(boundary);
        model.setRandomGenerator(*g);
        model.initialize();
        std::vector<Vertices<T>> drawn;
        // The three patterns come from one generator without reseeding, so each continues the
        // sequence where the one before it stopped.
        for (int i = 0; i < 3; ++i) drawn.push_back(model.drawSample(200));
        return drawn;
    };
    const auto a = patterns(forward);
    const auto b = patterns(forward);
    const auto c = patterns(backward);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(samePoints(a[i], b[i]));
        EXPECT_TRUE(samePoints(a[i], c[i]));
        for (int k = 0; k < 200; ++k) EXPECT_TRUE(forward.contains(a[i][k], 0, 1));
    }
    EXPECT_FALSE(samePoints(a[0], a[1]));
}

// Rejection from the box by the closed boundary's own containment test, draw for
// draw: x, then y, until a point lies inside.
TYPED_TEST(SpatialModelTest, BoundaryDrawsFollowTheCurvesContainment)
{
    using T = TypeParam;
    // Shapes that strain a containment test: an L with a redundant vertex at (0, 2) in the middle
    // of its left edge, a two-peaked polygon whose repeated vertex (5, 1) makes an edge of zero
    // length, and a plain triangle.
    const std::vector<Curve<T>> boundaries = {curveOf<T>({{0, 0}, {4, 0}, {4, 2}, {2, 2}, {2, 4}, {0, 4}, {0, 2}}),
                                              curveOf<T>({{1, 1}, {5, 1}, {5, 1}, {3, 6}, {3, 2}, {1, 6}}),
                                              curveOf<T>({{0, 0}, {3, 0}, {0, 3}})};
    for (const Curve<T>& boundary : boundaries) {
        auto g = seededGenerator(19);
        SpatialModelCompleteRandomness<T, T> model;
        model.setBoundary(boundary);
        model.setRandomGenerator(*g);
        model.initialize();
        const Vertices<T> drawn = model.drawSample(2000);
        auto h = seededGenerator(19);
        const BoundingBox<T>& box = model.getBoundingBox();
        Vector<T> p(2);
        for (int k = 0; k < drawn.getNumVertices(); ++k) {
            do {
                // The order of the two calls matters: taking y first would hand each coordinate
                // the other's real. The casts to double and back to T allow the exact comparison
                // below.
                p[0] = static_cast<T>(h->uniformLF(static_cast<double>(box.min(0)), static_cast<double>(box.max(0))));
                p[1] = static_cast<T>(h->uniformLF(static_cast<double>(box.min(1)), static_cast<double>(box.max(1))));
            } while (!boundary.contains(p, 0, 1));
            // Stops at the first mismatch: after it the replay may be out of step, and later
            // differences would say nothing.
            ASSERT_EQ(drawn[k], p) << k;
        }
    }
}

TYPED_TEST(SpatialModelTest, DrawsSetsOfPatterns)
{
    using T = TypeParam;
    const Curve<T> square = curveOf<T>({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    CountingGenerator g;
    SpatialModelCompleteRandomness<T, T> model;
    model.setBoundary(square);
    model.setRandomGenerator(g.generator);
    model.initialize();

    const Vertices<T> none = model.drawSample(0);
    EXPECT_EQ(none.getNumVertices(), 0);
    EXPECT_EQ(g.draws, 0);
    ShapeSet<T> empty = model.drawSamples(0, 5);
    EXPECT_EQ(empty.getSize(), 0);
    EXPECT_EQ(model.drawSamples(-2, 5).getSize(), 0);

    ShapeSet<T> set = model.drawSamples(3, 5);
    ASSERT_EQ(set.getSize(), 3);
    for (int i = 0; i < 3; ++i) {
        const auto* v = dynamic_cast<const Vertices<T>*>(set[i]);
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->getNumVertices(), 5);
        EXPECT_FALSE(set.isReference(i));
    }
    // Distinct pointers rule out one pattern entered twice, and distinct points rule out a copy of
    // it.
    EXPECT_NE(set[0], set[1]);
    EXPECT_FALSE(samePoints(*dynamic_cast<Vertices<T>*>(set[0]), *dynamic_cast<Vertices<T>*>(set[1])));
    set.clear();
}

TYPED_TEST(SpatialModelTest, BoundaryWinsOverTheMask)
{
    using T = TypeParam;
    const Curve<T> square = curveOf<T>({{10, 10}, {12, 10}, {12, 12}, {10, 12}});
    // Weights that no sampler would take: the mask is never read.
    PixelMatrix<T> mask(2, 2);
    mask[0][0] = mask[0][1] = mask[1][0] = mask[1][1] = T(-1);
    CountingGenerator g;
    SpatialModelCompleteRandomness<T, T> model;
    // The boundary must win although the mask is set first. If initialize() loaded these weights,
    // which sum to -4, it would raise an error instead of returning.
    model.setMask(mask);
    model.setBoundary(square);
    model.setRandomGenerator(g.generator);
    model.initialize();
    const Vertices<T> v = model.drawSample(50);
    for (int k = 0; k < 50; ++k) EXPECT_TRUE(square.contains(v[k], 0, 1));
}

TYPED_TEST(SpatialModelTest, DrawsOverTheMaskAfterInitialize)
{
    using T = TypeParam;
    PixelMatrix<T> mask(3, 4);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) mask[r][c] = T(0);
    // The only pixel with weight, so the points must all fall in it. Pixel centres lie at index
    // times pixel size, the first index going with x: x is 2 * 0.5 = 1 give or take 0.25, and y is
    // 1 * 2 = 2 give or take 1.
    mask[2][1] = T(5);
    Vector<T> size(2u);
    size[0] = T(0.5);
    size[1] = T(2);
    CountingGenerator g;
    SpatialModelCompleteRandomness<T, T> model;
    model.setRandomGenerator(g.generator);
    model.setMask(mask);
    model.setPixelSize(size);
    EXPECT_EQ(model.getPixelSize(), size);
    // The model refers to the caller's mask, so the mask must outlive it. This is also why the
    // second initialize() below sees the changed weight.
    EXPECT_EQ(&model.getMask(), &mask);
    expectError<UsageError>([&] { model.drawSample(1); },
                            "Vertices<CoordType> SpatialModelCompleteRandomness<CoordType,PixelType>::drawSample(int)",
                            "The model is not initialized");
    model.initialize();
    // The sampler copied the weights: a later change does not reach it.
    mask[2][1] = T(0);
    const Vertices<T> v = model.drawSample(300);
    // Nothing is rejected over a mask: the cost is three draws per point, 900 in all.
    EXPECT_EQ(g.draws, 3 * 300);
    for (int k = 0; k < 300; ++k) {
        EXPECT_GE(v[k][0], T(0.75));
        EXPECT_LE(v[k][0], T(1.25));
        EXPECT_GE(v[k][1], T(1));
        EXPECT_LE(v[k][1], T(3));
    }
    // A failing initialize leaves the model unready.
    expectError<ValueError>([&] { model.initialize(); },
                            "void PixelSampler<CoordType,PixelType>::setPixelMatrix(const PixelMatrix<PixelType>&)",
                            "The weights do not sum to a positive finite total");
    expectError<UsageError>([&] { model.drawSample(1); },
                            "Vertices<CoordType> SpatialModelCompleteRandomness<CoordType,PixelType>::drawSample(int)",
                            "The model is not initialized");
}

TYPED_TEST(SpatialModelTest, MissingInputsRaise)
{
    using T = TypeParam;
    SpatialModelCompleteRandomness<T, T> model;
    EXPECT_FALSE(model.hasBoundary());
    const std::string maskWhere = "const PixelMatrix<PixelType>& SpatialModel<CoordType,PixelType>::getMask() const";
    expectError<ProgramError>([&] { model.getMask(); }, maskWhere, "No mask is set");
    // Without a boundary, initialize() turns to the mask, so the error is the one from getMask().
    expectError<ProgramError>([&] { model.initialize(); }, maskWhere, "No mask is set");
    expectError<UsageError>([&] { model.drawSample(1); },
                            "Vertices<CoordType> SpatialModelCompleteRandomness<CoordType,PixelType>::drawSample(int)",
                            "The model is not initialized");
    const std::string boundaryWhere =
        "const Curve<CoordType>& SpatialModel2D<CoordType,PixelType>::getBoundary() const";
    expectError<UsageError>([&] { model.getBoundary(); }, boundaryWhere, "There is currently no boundary set");
    CountingGenerator g;
    model.setRandomGenerator(g.generator);
    EXPECT_EQ(&model.getRandomGenerator(), &g.generator);
    // The boundary is looked up even when zero points are asked for.
    expectError<UsageError>([&] { model.drawSampleFromBoundary(0); }, boundaryWhere,
                            "There is currently no boundary set");
    SpatialModelCompleteRandomness<T, T> without;
    const Curve<T> square = curveOf<T>({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    without.setBoundary(square);
    EXPECT_TRUE(without.hasBoundary());
    EXPECT_EQ(&without.getBoundary(), &square);
    // With a boundary set, the missing generator is what gets reported, although initialize() was
    // never called on this model.
    expectError<UsageError>([&] { without.drawSample(1); },
                            "RandomGenerator& SpatialModel<CoordType,PixelType>::getRandomGenerator() const",
                            "No random generator is set");
}

TYPED_TEST(SpatialModelTest, DegenerateBoundaryEndsInAnError)
{
    using T = TypeParam;
    const std::string where =
        "Vertices<CoordType> SpatialModelCompleteRandomness<CoordType,PixelType>::drawSampleFromBoundary(int)";
    const std::string what = "No point could be drawn inside the boundary";
    const long attempts = SpatialModelCompleteRandomness<T, T>::maxAttempts;
    // Reals that never land on a vertex of these curves.
    const std::vector<double> reals = {0.3, 0.7, 0.55, 0.15};
    // The first curve has the vertices of a proper triangle but passes true to curveOf, and no
    // point counts as inside it. The second is flat, so its box has no height. The third lies on a
    // diagonal: its box has an area, but the curve encloses none of it.
    const Curve<T> curves[] = {
        curveOf<T>({{0, 0}, {4, 0}, {0, 4}}, true),
        curveOf<T>({{0, 0}, {1, 0}, {2, 0}}),
        curveOf<T>({{0, 0}, {1, 1}, {2, 2}}),
    };
    for (const Curve<T>& c : curves) {
        CountingGenerator g(reals);
        SpatialModelCompleteRandomness<T, T> model;
        model.setBoundary(c);
        model.setRandomGenerator(g.generator);
        model.initialize();
        // Three points are asked for, but the first one already uses up the attempts, so the total
        // stays at one run of maxAttempts.
        expectError<MathError>([&] { model.drawSample(3); }, where, what);
        // Every attempt made its two draws.
        EXPECT_EQ(g.draws, 2 * attempts);
    }
}

TYPED_TEST(SpatialModelTest, EmptyBoundaryEndsInAnError)
{
    using T = TypeParam;
    // A curve without vertices passes initialize() without an error; the failure shows only when a
    // point is drawn.
    const Curve<T> empty(2, 0, 0, 0, false);
    CountingGenerator g;
    SpatialModelCompleteRandomness<T, T> model;
    model.setBoundary(empty);
    model.setRandomGenerator(g.generator);
    model.initialize();
    expectError<MathError>(
        [&] { model.drawSample(1); },
        "Vertices<CoordType> SpatialModelCompleteRandomness<CoordType,PixelType>::drawSampleFromBoundary(int)",
        "No point could be drawn inside the boundary");
}

TEST(SpatialModelMixedTypes, DrawsOverAFloatMask)
{
    // The mixed instances keep only the base's services.
    struct Model : SpatialModel<double, float>
    {
        void initialize() override {}
        Vertices<double> drawSample(int n) override { return Vertices<double>(2, n, 0, 0); }
    };
    Model model;
    PixelMatrix<float> mask(1, 1);
    model.setMask(mask);
    EXPECT_EQ(&model.getMask(), &mask);
    // The base's drawSamples() gets its patterns through the override above, so the set can be
    // filled without any generator.
    ShapeSet<double> set = model.drawSamples(2, 3);
    EXPECT_EQ(set.getSize(), 2);
    set.clear();
}

}  // namespace

}  // namespace spatialmodel_test
