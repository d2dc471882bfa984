// The sample stack and copies of it moved, turned and scaled in the image plane,
// normalised as a user would: the spots end where the same spots of the other stacks do.
#ifdef SERIVO_HAVE_EXAMPLES

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QtTest/QSignalSpy>

#include "examples/samplestack.h"
#include "geometry/constvertexiterator.h"
#include "geometry/shapeset.h"
#include "geometry/vertexstack.h"
#include "geometry/vertices.h"
#include "gui/framework/svxstack.h"
#include "gui/normalisation/svxfusion.h"
#include "linalg/vorlavector.h"
#include "stack/model.h"
#include "stack/modelitem.h"
#include "stack/stackreader.h"
#include "tests/common/tempdir.h"
#include "tests/gui/normalisation/fusionfixture.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace svxfusionsamplestacks_test {

namespace {

struct Placement {
    std::string name;
    double dx = 0;  // pixels
    double dy = 0;
    double degrees = 0;
    double scale = 1;
};

// The sample stack read from its file, every item vertex p moved to
// c + scale * turn(p - c) + (dx, dy), c the middle of the slices, rounded to pixels.
std::unique_ptr<SVXStack> placed(const std::string& file, const Placement& at)
{
    auto stack = std::make_unique<SVXStack>();
    StackReader reader;
    EXPECT_TRUE(reader.read(*stack, file));
    stack->setName(at.name);
    const double a = at.degrees * std::numbers::pi / 180;
    const double c = std::cos(a), s = std::sin(a);
    for (int m = 0; m < stack->getNumModels(); ++m) {
        Model& model = *stack->getModel(m);
        for (int i = 0; i < model.getNumItems(); ++i) {
            ModelItem& item = *model.getItem(i);
            Vertices<int> vertices(item.getVertices());
            vertices.detach();
            for (int k = 0; k < vertices.getNumVertices(); ++k) {
                const double x = vertices[k][0] - SampleStack::CentreX, y = vertices[k][1] - SampleStack::CentreY;
                vertices[k][0] =
                    static_cast<int>(std::lround(SampleStack::CentreX + at.scale * (c * x - s * y) + at.dx));
                vertices[k][1] =
                    static_cast<int>(std::lround(SampleStack::CentreY + at.scale * (s * x + c * y) + at.dy));
            }
            item.setVertices(vertices);
        }
    }
    return stack;
}

std::vector<std::vector<double>> pointsOf(const Shape<float>& shape)
{
    std::vector<std::vector<double>> points;
    for (ConstVertexIterator<float> it(shape); it.current(); it++) {
        const Vector<float>& p = *it.current();
        points.push_back({p[0], p[1], p[2]});
    }
    return points;
}

} // namespace

// The sample; a copy moved by +20/-10 pixels, turned by 15 degrees and scaled by 1.1;
// one turned by -25 degrees; one scaled by 1.25. Aligned by their cells' principal
// axes, registered globally and warped by polynomials, every spot lies within 1 um of
// the same spot of every other stack.
TEST(SVXFusionSampleStacksTest, SpotsOfMovedTurnedAndScaledCopiesMeet)
{
    TempDir dir;
    const std::string file = SampleStack::write(dir.file("sample"));
    const std::vector<Placement> placements = {{"sample"},
                                               {"moved", 20, -10, 15, 1.1},
                                               {"turned", 0, 0, -25, 1},
                                               {"scaled", 0, 0, 0, 1.25}};
    std::vector<std::unique_ptr<SVXStack>> stacks;
    for (const Placement& p : placements) stacks.push_back(placed(file, p));

    SVXFusionStrategy strategy;
    strategy.setAlignment(true);
    strategy.setRegistration(true);
    strategy.setRegistrationAlgorithm(SVXFusionGlobalRegistration);
    strategy.setWarping(true);
    strategy.setWarpingModel(SVXFusionPolynomialWarping);
    SVXFusionConfig<float> config;
    config.setName(QStringLiteral("normalization1"));
    config.setStacks(fusionfixture::pointers(stacks));
    config.setStructures({fusionfixture::structure(SampleStack::CellModel, true, 24, 64)});
    config.setStrategy(strategy);

    SVXFusion fusion;
    fusion.setConfig(config);
    QSignalSpy completed(&fusion, &SVXFusion::completed);
    fusion.run();
    ASSERT_EQ(completed.count(), 1) << fusion.getLog().toStdString();
    EXPECT_FALSE(fusion.getLog().contains(QStringLiteral("is a guess"))) << fusion.getLog().toStdString();

    // Slots in byte order of the names: "cell", then "spots".
    const std::vector<ShapeSet<float>*>& sets = fusion.getShapeSets();
    ASSERT_EQ(sets.size(), placements.size());
    std::vector<std::vector<std::vector<double>>> spots;
    for (const ShapeSet<float>* set : sets) {
        ASSERT_EQ(set->getSize(), 2);
        ASSERT_NE((*set)[1], nullptr);
        EXPECT_EQ((*set)[1]->getName(), SampleStack::SpotsModel);
        spots.push_back(pointsOf(*(*set)[1]));
        ASSERT_EQ(spots.back().size(), static_cast<std::size_t>(SampleStack::NumSpots));
    }
    for (std::size_t a = 0; a < spots.size(); ++a)
        for (std::size_t b = a + 1; b < spots.size(); ++b)
            for (int k = 0; k < SampleStack::NumSpots; ++k) {
                const std::vector<double>& p = spots[a][static_cast<std::size_t>(k)];
                const std::vector<double>& q = spots[b][static_cast<std::size_t>(k)];
                EXPECT_LT(std::hypot(p[0] - q[0], p[1] - q[1], p[2] - q[2]), 1.0)
                    << "spot " << k << " of " << placements[a].name << " and " << placements[b].name;
            }
}

} // namespace svxfusionsamplestacks_test

#endif
