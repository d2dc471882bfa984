// Registrations in float of sets that already coincide, or nearly, under the default
// bounds: they settle at once within rounding, and no step that raises the error is
// kept. Cancel requests stop them between steps.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/progresssubject.h"
#include "geometry/quadmesh.h"
#include "geometry/shapeset.h"
#include "geometry/shapesetgroup.h"
#include "registration/globalshapesetgroupregistration.h"
#include "registration/shapesetregistration.h"
#include "tests/common/rigidtransforms.h"
#include "tests/foundation/progressrecorder.h"
#include "tests/registration/shapesettesting.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace registrationsettling_test {

namespace {

// n sets of two closed tubes of 20 curves of 50 points (2 000 points a set); set g is
// moved by a rotation of g x angle about a skew axis and a shift of g x offset.
struct Group {
    std::vector<std::unique_ptr<QuadMesh<float>>> meshes;
    std::vector<ShapeSet<float>> sets;
    ShapeSetGroup<float> group;

    Group(int n, long double angle, long double offset) : sets(static_cast<std::size_t>(n))
    {
        for (int g = 0; g < n; ++g) {
            for (int k = 0; k < 2; ++k) {
                meshes.push_back(std::make_unique<QuadMesh<float>>(tube<float>(20, 50)));
                if (k == 1) move(*meshes.back(), rotation3(1.1L, {1, 0, 0}), {0, 5, 0});
                move(*meshes.back(), rotation3(angle * g, {1, -0.5L, 2}), {offset * g, -offset * g, 0.5L * offset * g});
                sets[static_cast<std::size_t>(g)].addShape(meshes.back().get(), true);
            }
            group.addShapeSet(sets[static_cast<std::size_t>(g)]);
        }
    }
};

} // namespace

TEST(RegistrationSettlingTest, GlobalRegistrationSettlesOnCoincidingAndNearlyCoincidingSets)
{
    const struct {
        const char* name;
        int sets;
        long double angle;
        long double offset;
    } rows[] = {{"two identical sets", 2, 0, 0}, {"three identical sets", 3, 0, 0},
                {"three sets a little apart", 3, 1e-3L, 1e-3L}, {"four sets a little apart", 4, 2e-3L, 5e-3L}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Group data(row.sets, row.angle, row.offset);
        GlobalShapeSetGroupRegistration<float> registration;
        ASSERT_EQ(registration.getMaxPasses(), 100);
        ASSERT_EQ(registration.getMaxShapeSetIterations(), 1000);
        ProgressRecorder recorder;
        registration.addMonitor(recorder);
        registration.apply(data.group);
        std::vector<float> means, errors;
        registration.getDynamics(means, errors);
        ASSERT_FALSE(means.empty());
        // Neither bound is reached: no inner registration and no pass runs to its end.
        EXPECT_FALSE(registration.reachedPassLimit());
        EXPECT_TRUE(warningsOf(recorder.lines).empty()) << warningsOf(recorder.lines).front();
        EXPECT_LE(means.size(), 6u);
        // The error never rises; sets that coincide stay within rounding of each other.
        for (std::size_t i = 1; i < means.size(); ++i) EXPECT_LE(means[i], means[i - 1]) << i;
        if (row.angle == 0) {
            EXPECT_EQ(means.front(), 0.0f);
            EXPECT_EQ(means.back(), 0.0f);
        } else {
            EXPECT_LT(means.back(), 0.1f * means.front());
        }
    }
}

TEST(RegistrationSettlingTest, ShapeSetRegistrationSettlesOnCoincidingSets)
{
    for (const long double offset : {0.0L, 1e-4L, 1e-2L}) {
        SCOPED_TRACE(static_cast<double>(offset));
        Group data(2, offset, offset);
        ShapeSetRegistration<float> registration;
        registration.apply(data.sets[1], data.sets[0]);
        const std::vector<float>& dynamics = registration.getDynamics();
        EXPECT_FALSE(registration.reachedIterationLimit());
        ASSERT_FALSE(dynamics.empty());
        EXPECT_LE(dynamics.size(), 5u);
        for (std::size_t i = 1; i < dynamics.size(); ++i) EXPECT_LE(dynamics[i], dynamics[i - 1]) << i;
        if (offset == 0) {
            EXPECT_EQ(dynamics.back(), 0.0f);
        }
    }
}

// The cancel flags of the registration and of its cancel source are read between the
// steps of a pass and between the iterations of each step.
TEST(RegistrationSettlingTest, CancelRequestsStopBetweenStepsAndIterations)
{
    {
        Group data(3, 0.05L, 0.2L);
        ProgressSubject source;
        source.cancel();
        GlobalShapeSetGroupRegistration<float> registration;
        registration.setCancelSource(&source);
        ProgressRecorder recorder;
        registration.addMonitor(recorder);
        const std::vector<float> before = {data.meshes[0]->level(0).vertex(0)[0], data.meshes[2]->level(3).vertex(7)[1]};
        registration.apply(data.group);
        EXPECT_TRUE(registration.wasCanceled());
        EXPECT_EQ(registration.getDynamics().size(), 1u);
        EXPECT_EQ(before, (std::vector<float>{data.meshes[0]->level(0).vertex(0)[0], data.meshes[2]->level(3).vertex(7)[1]}));
        for (const std::string& line : recorder.lines) EXPECT_NE(line.rfind("progressed ", 0), 0u) << line;
    }
    {
        // Cancelled at the first progress report: the pass stops after its first step.
        Group data(3, 0.05L, 0.2L);
        GlobalShapeSetGroupRegistration<float> registration;
        CancelingMonitor canceling;
        ProgressRecorder recorder;
        registration.addMonitor(canceling);
        registration.addMonitor(recorder);
        registration.apply(data.group);
        EXPECT_TRUE(registration.wasCanceled());
        EXPECT_FALSE(registration.reachedPassLimit());
        int progress = 0;
        for (const std::string& line : recorder.lines) progress += line.rfind("progressed ", 0) == 0;
        EXPECT_EQ(progress, 1);
    }
    {
        // A shape-set registration asked to stop before its first iteration fits nothing.
        Group data(2, 0.05L, 0.2L);
        ShapeSetRegistration<float> registration;
        registration.setCancelCheck([] { return true; });
        registration.apply(data.sets[1], data.sets[0]);
        EXPECT_TRUE(registration.wasCanceled());
        EXPECT_EQ(registration.getDynamics().size(), 1u);
    }
}

}  // namespace registrationsettling_test
