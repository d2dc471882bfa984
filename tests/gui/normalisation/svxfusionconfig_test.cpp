/*
 * Checks the plain value types that hold the fusion settings: defaults first, then what survives a
 * copy. The tests fill an object through its setters, copy it, change the source and read the
 * copy, so a copy that shared or dropped a field would fail. The strategy is one plain class,
 * while the structure and config templates run for float, double and long double. A config stores
 * pointers, so its copies point to the same stacks but keep their own lists.
 */
#include <gtest/gtest.h>

#include "gui/normalisation/svxfusionconfig.h"
#include "tests/gui/normalisation/fusionfixture.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace svxfusionconfig_test {

TEST(SVXFusionStrategyTest, DefaultHasEveryStepOff)
{
    const SVXFusionStrategy s;
    EXPECT_FALSE(s.isAlignment());
    EXPECT_FALSE(s.isRegistration());
    EXPECT_FALSE(s.isWarping());
    EXPECT_EQ(s.getRegistrationAlgorithm(), SVXFusionGlobalRegistration);
    // The number is checked besides the name, so reordering the enumerators would show here even
    // where the line above still passes.
    EXPECT_EQ(static_cast<int>(s.getRegistrationAlgorithm()), 0);
    EXPECT_TRUE(s.getReferenceStack().isEmpty());
    EXPECT_EQ(s.getNumRegistrationIterations(), 10u);
    EXPECT_EQ(static_cast<int>(s.getWarpingModel()), 0);
    EXPECT_EQ(s.getPolynomialDegree(), 2u);
}

TEST(SVXFusionStrategyTest, CopiesEveryField)
{
    SVXFusionStrategy s;
    // Each value set here differs from the default checked above, such as 7 against 10 iterations
    // and degree 3 against 2, so a field missed by the assignment would show.
    s.setAlignment(true);
    s.setRegistration(true);
    s.setRegistrationAlgorithm(static_cast<SVXFusionRegistrationAlgorithm>(1));
    s.setReferenceStack(QStringLiteral("s2"));
    s.setNumRegistrationIterations(7);
    s.setWarping(true);
    s.setWarpingModel(SVXFusionThinPlateSplineWarping);
    s.setPolynomialDegree(3);
    SVXFusionStrategy c;
    c = s;
    s.setReferenceStack(QStringLiteral("other"));
    EXPECT_TRUE(c.isAlignment());
    EXPECT_TRUE(c.isRegistration());
    EXPECT_EQ(static_cast<int>(c.getRegistrationAlgorithm()), 1);
    EXPECT_EQ(c.getReferenceStack(), QStringLiteral("s2"));
    EXPECT_EQ(c.getNumRegistrationIterations(), 7u);
    EXPECT_TRUE(c.isWarping());
    EXPECT_EQ(static_cast<int>(c.getWarpingModel()), 1);
    EXPECT_EQ(c.getPolynomialDegree(), 3u);
}

template <class T>
class SVXFusionSurfaceStructureTest : public testing::Test
{
};
using RealTypes = testing::Types<float, double, long double>;
TYPED_TEST_SUITE(SVXFusionSurfaceStructureTest, RealTypes);

TYPED_TEST(SVXFusionSurfaceStructureTest, DefaultIsUnsetAndUncomputed)
{
    const SVXFusionSurfaceStructure<TypeParam> s;
    EXPECT_EQ(s.getName(), "");
    EXPECT_FALSE(s.isReference());
    EXPECT_EQ(s.getResamplingHeight(), -1);
    EXPECT_EQ(s.getResamplingWidth(), -1);
    EXPECT_EQ(s.getResamplingError(), TypeParam(-1.0));
}

TYPED_TEST(SVXFusionSurfaceStructureTest, ConfigCopiesShareTheStacks)
{
    // These two own the stacks and are declared before the configs, so they outlive the bare
    // pointers the configs store.
    auto a = fusionfixture::makeStack("a", {});
    auto b = fusionfixture::makeStack("b", {});
    SVXFusionSurfaceStructure<TypeParam> s;
    s.setName("m");
    s.setReference(true);
    s.setResamplingHeight(5);
    s.setResamplingWidth(8);
    // 0.25 is exact in binary, so the equality checks below need no tolerance in the three types.
    s.setResamplingError(TypeParam(0.25));
    SVXFusionConfig<TypeParam> config;
    EXPECT_TRUE(config.getName().isEmpty());
    EXPECT_TRUE(config.getStacks().empty());
    EXPECT_TRUE(config.getStructures().empty());
    EXPECT_FALSE(config.getStrategy().isAlignment());
    config.setName(QStringLiteral("normalization1"));
    config.setStacks({a.get(), b.get()});
    config.setStructures({s});
    SVXFusionStrategy strategy;
    strategy.setWarping(true);
    config.setStrategy(strategy);

    SVXFusionConfig<TypeParam> copy(config);
    SVXFusionConfig<TypeParam> assigned;
    assigned = config;
    // The source changes after both copies are made: its list of stacks drops from two to one,
    // while the copies must still report two.
    config.setName(QStringLiteral("changed"));
    config.setStacks({b.get()});
    config.setStructures({});
    for (const SVXFusionConfig<TypeParam>* c : {&copy, &assigned}) {
        EXPECT_EQ(c->getName(), QStringLiteral("normalization1"));
        ASSERT_EQ(c->getStacks().size(), 2u);
        EXPECT_EQ(c->getStacks()[0], a.get());
        EXPECT_EQ(c->getStacks()[1], b.get());
        ASSERT_EQ(c->getStructures().size(), 1u);
        EXPECT_EQ(c->getStructures()[0].getName(), "m");
        EXPECT_TRUE(c->getStructures()[0].isReference());
        EXPECT_EQ(c->getStructures()[0].getResamplingHeight(), 5);
        EXPECT_EQ(c->getStructures()[0].getResamplingWidth(), 8);
        EXPECT_EQ(c->getStructures()[0].getResamplingError(), TypeParam(0.25));
        EXPECT_TRUE(c->getStrategy().isWarping());
    }
}

}  // namespace svxfusionconfig_test
