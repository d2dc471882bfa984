#include "registration/globalshapesetgroupregistration.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "geometry/curvestack.h"
#include "geometry/quadmesh.h"
#include "geometry/shapeset.h"
#include "geometry/shapesetgroup.h"
#include "geometry/vertices.h"
#include "tests/common/errors.h"
#include "tests/foundation/progressrecorder.h"
#include "tests/geometry/shapes.h"
#include "tests/common/rigidtransforms.h"
#include "tests/registration/shapesettesting.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace globalshapesetgroupregistration_test {

namespace {

const char* const kApplyWhere = "void GlobalShapeSetGroupRegistration<T>::apply(ShapeSetGroup<T>&)";
const char* const kCaseWhere = "void GlobalShapeSetGroupRegistration<T>::applyQuadMeshCase(ShapeSetGroup<T>&)";
constexpr int kHeight = 3, kWidth = 12;

// A group of n sets, set g holding two closed tubes turned by its own origin shift and
// a non-reference marker, all moved by its own rigid map; the maps are small enough
// that the true origins match best.
template <class T>
struct TubeGroup
{
    int n;
    std::vector<Rows> G;
    std::vector<Point> v;
    std::vector<int> shifts;
    std::vector<std::unique_ptr<QuadMesh<T>>> meshes;
    std::vector<std::unique_ptr<Vertices<T>>> markers;
    std::vector<ShapeSet<T>> sets;
    ShapeSetGroup<T> group;
    const std::vector<Point> marker0 = {{0, 0, 6}, {4, -3, 1}, {-2, 2, 2}};

    // The two tubes of every set, by index.
    static QuadMesh<T> base(int k)
    {
        QuadMesh<T> m = tube<T>(kHeight, kWidth);
        if (k == 1) move(m, rotation3(1.1L, {1, 0, 0}), {0, 5, 0});
        return m;
    }

    TubeGroup(int count, int references) : n(count), sets(static_cast<std::size_t>(count))
    {
        for (int g = 0; g < n; ++g) {
            G.push_back(rotation3(0.05L + 0.04L * g, {1, -0.5L + g, 2}));
            v.push_back({0.1L * g, -0.15L * g, 0.05L * g * g});
            shifts.push_back((5 * g) % kWidth);
            for (int k = 0; k < references; ++k) {
                meshes.push_back(std::make_unique<QuadMesh<T>>(turned(base(k), shifts.back())));
                move(*meshes.back(), G.back(), v.back());
                sets[g].addShape(meshes.back().get(), true);
            }
            markers.push_back(std::make_unique<Vertices<T>>(Vertices<T>(3, 0, 0, 0)));
            for (const Point& p : movedPoints(marker0, G.back(), v.back()))
                markers.back()->append(vectorOf<T>({p[0], p[1], p[2]}));
            sets[g].addShape(markers.back().get(), false);
            group.addShapeSet(sets[g]);
        }
    }

    // Vertex (i, j) of tube k of set g when its origin is that of set `origin`.
    Point vertexOf(int g, int k, int i, int j, int origin) const
    {
        const QuadMesh<T> b = base(k);
        return affine(G[static_cast<std::size_t>(g)], pointOf(b[i].vertex((j + shifts[static_cast<std::size_t>(origin)]) % kWidth)),
                      v[static_cast<std::size_t>(g)]);
    }

    // The group error after the first matching: sets 2 .. n-1 take the origin of set 1,
    // set 0 keeps its own.
    long double matchedError(int references) const
    {
        long double sum = 0;
        int count = 0;
        for (int g = 0; g < n; ++g)
            for (int h = g + 1; h < n; ++h)
                for (int k = 0; k < references; ++k, ++count) {
                    std::vector<Point> a, b;
                    for (int i = 0; i < kHeight; ++i)
                        for (int j = 0; j < kWidth; ++j) {
                            a.push_back(vertexOf(g, k, i, j, g == 0 ? 0 : 1));
                            b.push_back(vertexOf(h, k, i, j, 1));
                        }
                    sum += rms(a, b);
                }
        return sum / count;
    }
};

// The progress lines of k passes over n sets by the planned-pass rule.
std::vector<std::string> expectedProgress(int n, int passes)
{
    const int base = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n)))) + 3;
    std::vector<std::string> lines = {"started "};
    int planned = base;
    for (int p = 0; p < passes; ++p) {
        if (p == planned) planned = base + p;
        for (int g = 0; g < n; ++g)
            lines.push_back("progressed " + std::to_string(p * n + g) + "/" + std::to_string(n * planned));
    }
    lines.push_back("finished ");
    return lines;
}

// One apply under lowered bounds, every notification recorded.
template <class T>
void run(GlobalShapeSetGroupRegistration<T>& registration, ProgressRecorder& recorder, ShapeSetGroup<T>& group,
         int iterations, int passes)
{
    registration.setMaxShapeSetIterations(iterations);
    registration.setMaxPasses(passes);
    registration.addMonitor(recorder);
    registration.apply(group);
}

template <class T>
class GlobalShapeSetGroupRegistrationTest : public testing::Test
{
};

TYPED_TEST_SUITE(GlobalShapeSetGroupRegistrationTest, RealTypes);

TYPED_TEST(GlobalShapeSetGroupRegistrationTest, StartsEmpty)
{
    using T = TypeParam;
    GlobalShapeSetGroupRegistration<T> registration;
    EXPECT_EQ(registration.getMaxPasses(), 100);
    EXPECT_EQ(registration.getMaxShapeSetIterations(), 1000);
    EXPECT_TRUE(registration.getDynamics().empty());
    expectError<ValueError>([&] { registration.setMaxPasses(0); },
                            "void GlobalShapeSetGroupRegistration<T>::setMaxPasses(int)",
                            "The number of passes must be positive");
    EXPECT_EQ(registration.getMaxPasses(), 100);
}

// Four sets: every set ends on the others, so R_g G_g and R_g v_g + t_g are the same
// for every g; the markers, which are never re-originated, move by the composed maps;
// the first error is that after the first matching; the progress follows the planned
// passes, whose total grows after the fifth pass.
TYPED_TEST(GlobalShapeSetGroupRegistrationTest, RigidCopiesEndOnOneAnotherByTheComposedMaps)
{
    using T = TypeParam;
    TubeGroup<T> data(4, 2);
    GlobalShapeSetGroupRegistration<T> registration;
    ProgressRecorder recorder;
    run(registration, recorder, data.group, 8, 20);

    const std::vector<std::string> lines = withoutWarnings(recorder.lines);
    std::vector<T> means, errors;
    registration.getDynamics(means, errors);
    ASSERT_GE(means.size(), 2u);
    ASSERT_EQ(errors.size(), means.size());
    const int passes = static_cast<int>(means.size()) - 1;
    // The error falls by about a tenth per pass: the stop rule cannot hold before the
    // sixth, so the planned total of 4 · 5 grows to 4 · 10 at pass 5.
    ASSERT_GT(passes, 5);
    ASSERT_LE(passes, 20);
    EXPECT_EQ(lines, expectedProgress(4, passes));
    EXPECT_EQ(lines[1], "progressed 0/20");
    EXPECT_EQ(lines[20], "progressed 19/20");
    EXPECT_EQ(lines[21], "progressed 20/40");
    // The error never rises from pass to pass; the run ends on the stop rule unless
    // it reports the bound.
    for (std::size_t i = 1; i < means.size(); ++i) EXPECT_LE(means[i], means[i - 1]) << i;
    const std::string bound = "warning Global registration stopped after 20 passes";
    if (!registration.reachedPassLimit()) {
        EXPECT_EQ(std::count(recorder.lines.begin(), recorder.lines.end(), bound), 0);
    } else {
        EXPECT_EQ(passes, 20);
        EXPECT_EQ(recorder.lines[recorder.lines.size() - 2], bound);
    }
    const long double first = data.matchedError(2);
    EXPECT_NEAR(double(means[0]), double(first), double(first * tolerance<T>()));
    EXPECT_NEAR(double(means.back()), 0.0, double(10 * tolerance<T>()));

    ASSERT_EQ(registration.getRotationMatrices().size(), 4u);
    ASSERT_EQ(registration.getTranslationVectors().size(), 4u);
    Rows common;
    Point shift;
    for (int g = 0; g < 4; ++g) {
        const Rows R = rowsOf(registration.getRotationMatrices()[static_cast<std::size_t>(g)]);
        const Point t = pointOf(registration.getTranslationVectors()[static_cast<std::size_t>(g)]);
        EXPECT_NEAR(double(det3(registration.getRotationMatrices()[static_cast<std::size_t>(g)])), 1.0,
                    double(tolerance<T>()));
        Rows RG(3, Point(3, 0));
        for (int p = 0; p < 3; ++p)
            for (int q = 0; q < 3; ++q)
                for (int s = 0; s < 3; ++s) RG[p][q] += R[p][s] * data.G[static_cast<std::size_t>(g)][s][q];
        const Point w = affine(R, data.v[static_cast<std::size_t>(g)], t);
        if (g == 0) {
            common = RG;
            shift = w;
        }
        for (int p = 0; p < 3; ++p) {
            for (int q = 0; q < 3; ++q) EXPECT_NEAR(double(RG[p][q]), double(common[p][q]), double(10 * tolerance<T>()));
            EXPECT_NEAR(double(w[p]), double(shift[p]), double(100 * tolerance<T>()));
        }
        // The marker: from its start by the composed map.
        std::vector<Point> start = movedPoints(data.marker0, data.G[static_cast<std::size_t>(g)],
                                               data.v[static_cast<std::size_t>(g)]);
        expectPoints(*data.markers[static_cast<std::size_t>(g)], movedPoints(start, R, t), 100 * tolerance<T>());
    }
    // Every tube holds the base tube under the common map, with the origin of set 1.
    for (int g = 0; g < 4; ++g)
        for (int k = 0; k < 2; ++k) {
            const QuadMesh<T>& mesh = *data.meshes[static_cast<std::size_t>(2 * g + k)];
            const QuadMesh<T> b = TubeGroup<T>::base(k);
            for (int i = 0; i < kHeight; ++i)
                for (int j = 0; j < kWidth; ++j)
                    expectNear(mesh[i].vertex(j),
                               affine(common, pointOf(b[i].vertex((j + data.shifts[1]) % kWidth)), shift),
                               100 * tolerance<T>());
        }

    // A second call records only its own passes.
    recorder.lines.clear();
    registration.apply(data.group);
    registration.getDynamics(means, errors);
    int progress = 0;
    for (const std::string& l : recorder.lines) progress += l.rfind("progressed ", 0) == 0;
    EXPECT_EQ(static_cast<int>(means.size()), progress / 4 + 1);
    EXPECT_EQ(errors.size(), means.size());
    EXPECT_NEAR(double(means[0]), 0.0, double(10 * tolerance<T>()));
}

// Two sets of one mesh: the error vector has one value, so every standard error is
// the biased one of a single value, 0.
TYPED_TEST(GlobalShapeSetGroupRegistrationTest, TwoSetsOfOneMeshHaveNoStandardError)
{
    using T = TypeParam;
    TubeGroup<T> data(2, 1);
    GlobalShapeSetGroupRegistration<T> registration;
    ProgressRecorder recorder;
    run(registration, recorder, data.group, 8, 6);
    std::vector<T> means, errors;
    registration.getDynamics(means, errors);
    ASSERT_GE(means.size(), 2u);
    EXPECT_EQ(errors, std::vector<T>(means.size(), T(0)));
    const std::vector<std::string> lines = withoutWarnings(recorder.lines);
    EXPECT_EQ(lines, expectedProgress(2, static_cast<int>(means.size()) - 1));
    // Set 0 meets set 1 (its own average) with its origin unmatched.
    EXPECT_NEAR(double(means[0]), double(data.matchedError(1)), double(data.matchedError(1) * tolerance<T>()));
    EXPECT_NEAR(double(means.back()), 0.0, double(10 * tolerance<T>()));
}

// With one iteration per set and two passes, neither loop can settle: both bounds
// are reported, the pass bound last before the end.
TYPED_TEST(GlobalShapeSetGroupRegistrationTest, BothBoundsAreReported)
{
    using T = TypeParam;
    TubeGroup<T> data(3, 1);
    GlobalShapeSetGroupRegistration<T> registration;
    ProgressRecorder recorder;
    run(registration, recorder, data.group, 1, 2);
    ASSERT_EQ(registration.getDynamics().size(), 3u);
    ASSERT_GE(recorder.lines.size(), 3u);
    EXPECT_EQ(recorder.lines[1], "warning Shape-set registration of set 0 stopped after 1 iterations");
    EXPECT_EQ(recorder.lines[2], "progressed 0/15");
    EXPECT_EQ(recorder.lines[recorder.lines.size() - 2], "warning Global registration stopped after 2 passes");
    EXPECT_EQ(recorder.lines.back(), "finished ");
    const std::vector<std::string> warnings = warningsOf(recorder.lines);
    for (std::size_t i = 0; i + 1 < warnings.size(); ++i)
        EXPECT_EQ(warnings[i].find("warning Shape-set registration of set "), 0u) << warnings[i];
}

// References that are not all closed quad meshes, missing, or in a group too small,
// are refused before anything changes.
TYPED_TEST(GlobalShapeSetGroupRegistrationTest, UnfitGroupsChangeNothing)
{
    using T = TypeParam;
    TubeGroup<T> data(2, 1);
    QuadMesh<T> open(3, kHeight, kWidth, 0, 0, true);
    const QuadMesh<T> closed = tube<T>(kHeight, kWidth);
    for (int i = 0; i < kHeight; ++i)
        for (int j = 0; j < kWidth; ++j) open[i].vertex(j) = closed[i].vertex(j);
    CurveStack<T> stack(open);
    QuadMesh<T> extra = tube<T>(kHeight, kWidth);
    const std::vector<Point> before = pointsIn(*data.meshes[0]);

    GlobalShapeSetGroupRegistration<T> registration;
    ProgressRecorder recorder;
    registration.addMonitor(recorder);
    const std::string quads = "At least some references are not quadrangular surfaces";
    struct Case
    {
        Shape<T>* shape;
        bool reference;
    };
    for (const Case& c : {Case{&open, true}, Case{&stack, true}, Case{nullptr, true}, Case{&extra, false}}) {
        ShapeSet<T> third;
        third.addShape(c.shape, c.reference);
        ShapeSetGroup<T> group = data.group;
        group.addShapeSet(third);
        expectError<UsageError>([&] { registration.apply(group); }, kApplyWhere, quads);
    }
    ShapeSetGroup<T> one;
    one.addShapeSet(data.sets[0]);
    expectError<UsageError>([&] { registration.apply(one); }, kCaseWhere, "The group needs at least two shape sets");
    ShapeSet<T> twice;
    twice.addShape(&extra, true);
    twice.addShape(&extra, true);
    ShapeSetGroup<T> uneven = data.group;
    uneven.addShapeSet(twice);
    expectError<SizeError>([&] { registration.apply(uneven); }, kCaseWhere,
                           "The shape sets have distinct numbers of reference shapes");
    EXPECT_TRUE(recorder.lines.empty());
    EXPECT_TRUE(registration.getDynamics().empty());
    EXPECT_TRUE(registration.getRotationMatrices().empty());
    EXPECT_EQ(pointsIn(*data.meshes[0]), before);
}

} // namespace

}  // namespace globalshapesetgroupregistration_test
