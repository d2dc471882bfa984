/*
 * Exercises the nine optional attributes of a model: geometry, rendering mode, opacity, shininess,
 * two mesh sizes, the economic flag and two cap flags. Each is undefined until set, and reading an
 * undefined one throws. After the text conversions and the getters, the tests cover copying,
 * equality, update, intersection and defaults, mostly by changing a fully defined set and
 * comparing it with an expected one. The cap flags get extra attention, because false and
 * undefined must stay distinct for them.
 */
#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "foundation/exception.h"
#include "stack/modelproperties.h"
#include "tests/common/errors.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace modelproperties_test {

namespace {

// Used where a result hangs on comparing floats: NaN is unequal to every value, itself included.
const float notANumber = std::numeric_limits<float>::quiet_NaN();

// Defines all nine attributes in a new object, so callers can alter it freely. The caps differ,
// true at the beginning and false at the end, so mixing them up would show. Expected sets below
// repeat these literals and must follow any change here.
ModelProperties fullSet()
{
    ModelProperties p;
    p.setGeometry(Polyline);
    p.setRenderingMode(WireframeRendering);
    p.setSurfaceOpacity(128.0f);
    p.setSurfaceShininess(10.0f);
    p.setQuadMeshWidth(40u);
    p.setQuadMeshHeight(30u);
    p.setEconomicRendering(true);
    p.setBeginCapFlag(true);
    p.setEndCapFlag(false);
    return p;
}

// Holds a plain int so that the tables can list numbers without a named constant, such as 3 or -1
// for the geometry.
struct TextCase {
    int value;
    const char* text;
};

}  // namespace

TEST(ModelProperties, GeometryTexts)
{
    const TextCase printed[] = {{0, "Polygon"}, {1, "Polyline"}, {2, "Polypoint"}, {3, "Unknown"}, {-1, "Unknown"}};
    for (const TextCase& c : printed)
        EXPECT_EQ(ModelProperties::toString(static_cast<MPrimitive>(c.value)), c.text) << c.value;
    // Only the exact spelling is recognised, and all else gives 3, the first number after the
    // named geometries. "Curve" belongs to the rendering modes and is therefore unknown here.
    const TextCase parsed[] = {{0, "Polygon"}, {1, "Polyline"},  {2, "Polypoint"}, {3, "Unknown"},
                               {3, "polygon"}, {3, "Polygon "}, {3, ""},          {3, "Curve"}};
    for (const TextCase& c : parsed) EXPECT_EQ(ModelProperties::toPrimitive(c.text), c.value) << c.text;
}

TEST(ModelProperties, RenderingModeTexts)
{
    const TextCase printed[] = {{0, "Dot"},     {1, "Curve"},   {2, "Wireframe"},
                                {3, "Surface"}, {4, "Unknown"}, {-2, "Unknown"}};
    for (const TextCase& c : printed)
        EXPECT_EQ(ModelProperties::toString(static_cast<RenderingMode>(c.value)), c.text) << c.value;
    // Unrecognised text gives 4 here but 3 for geometries, as there are four modes and three
    // geometries. "Polygon" is valid only as a geometry, and a leading space is not skipped.
    const TextCase parsed[] = {{0, "Dot"},     {1, "Curve"},   {2, "Wireframe"}, {3, "Surface"},
                               {4, "Unknown"}, {4, "surface"}, {4, " Dot"},      {4, "Polygon"}};
    for (const TextCase& c : parsed) EXPECT_EQ(ModelProperties::toRenderingMode(c.text), c.value) << c.text;
}

TEST(ModelProperties, FreshSetDefinesNothingAndGettersRefuse)
{
    // Const, so the queries and getters below must all be callable on a set that cannot change.
    const ModelProperties p;
    EXPECT_FALSE(p.definesGeometry());
    EXPECT_FALSE(p.definesRenderingMode());
    EXPECT_FALSE(p.definesSurfaceOpacity());
    EXPECT_FALSE(p.definesSurfaceShininess());
    EXPECT_FALSE(p.definesQuadMeshWidth());
    EXPECT_FALSE(p.definesQuadMeshHeight());
    EXPECT_FALSE(p.definesEconomicRendering());
    EXPECT_FALSE(p.hasBeginCapFlag());
    EXPECT_FALSE(p.hasEndCapFlag());

    // Checks the exception type together with the signature and the message, so each getter must
    // name its own attribute. A getter returning false or zero for an undefined attribute would
    // fail here.
    expectError<ProgramError>([&] { p.getBeginCapFlag(); }, "bool ModelProperties::getBeginCapFlag() const",
                              "Begin cap flag: undefined attribute");
    expectError<ProgramError>([&] { p.getEndCapFlag(); }, "bool ModelProperties::getEndCapFlag() const",
                              "End cap flag: undefined attribute");
    expectError<ProgramError>([&] { p.getGeometry(); }, "MPrimitive ModelProperties::getGeometry() const",
                              "Geometry: undefined attribute");
    expectError<ProgramError>([&] { p.getRenderingMode(); },
                              "RenderingMode ModelProperties::getRenderingMode() const",
                              "Rendering mode: undefined attribute");
    expectError<ProgramError>([&] { p.getSurfaceOpacity(); }, "float ModelProperties::getSurfaceOpacity() const",
                              "Surface opacity: undefined attribute");
    expectError<ProgramError>([&] { p.getSurfaceShininess(); },
                              "float ModelProperties::getSurfaceShininess() const",
                              "Surface shininess: undefined attribute");
    expectError<ProgramError>([&] { p.getQuadMeshWidth(); },
                              "unsigned int ModelProperties::getQuadMeshWidth() const",
                              "Quad mesh width: undefined attribute");
    expectError<ProgramError>([&] { p.getQuadMeshHeight(); },
                              "unsigned int ModelProperties::getQuadMeshHeight() const",
                              "Quad mesh height: undefined attribute");
    expectError<ProgramError>([&] { p.getEconomicRendering(); },
                              "bool ModelProperties::getEconomicRendering() const",
                              "Economic rendering: undefined attribute");
}

TEST(ModelProperties, SettersStoreValuesUnchecked)
{
    ModelProperties p = fullSet();
    // Neither a negative opacity nor a geometry outside the named ones is refused: the setters
    // leave range checks to the caller. The remaining attributes are read back to show that no
    // setter touches its neighbours.
    p.setSurfaceOpacity(-7.5f);
    p.setGeometry(static_cast<MPrimitive>(3));
    EXPECT_EQ(p.getGeometry(), 3);
    EXPECT_EQ(p.getRenderingMode(), WireframeRendering);
    EXPECT_EQ(p.getSurfaceOpacity(), -7.5f);
    EXPECT_EQ(p.getSurfaceShininess(), 10.0f);
    EXPECT_EQ(p.getQuadMeshWidth(), 40u);
    EXPECT_EQ(p.getQuadMeshHeight(), 30u);
    EXPECT_TRUE(p.getEconomicRendering());
    EXPECT_TRUE(p.getBeginCapFlag());
    EXPECT_FALSE(p.getEndCapFlag());
    p.clear();
    // After clear() the set equals a new one, so values alone do not linger as defined attributes.
    EXPECT_EQ(p, ModelProperties());
}

TEST(ModelProperties, CopyKeepsUndefinedCapFlags)
{
    ModelProperties p = fullSet();
    // q defines seven attributes and leaves out both cap flags. The copy has to carry over that
    // gap and not turn it into false.
    ModelProperties q;
    q.setGeometry(Polypoint);
    q.setRenderingMode(DotRendering);
    q.setSurfaceOpacity(1.0f);
    q.setSurfaceShininess(2.0f);
    q.setQuadMeshWidth(3u);
    q.setQuadMeshHeight(4u);
    q.setEconomicRendering(false);
    const ModelProperties copy(q);
    EXPECT_FALSE(copy.hasBeginCapFlag());
    EXPECT_FALSE(copy.hasEndCapFlag());
    EXPECT_EQ(copy, q);
    // Asking the copy for the value confirms it: the getter still throws.
    expectError<ProgramError>([&] { copy.getBeginCapFlag(); }, "bool ModelProperties::getBeginCapFlag() const",
                              "Begin cap flag: undefined attribute");
    // Assignment replaces, it does not merge.
    p = q;
    // p had both cap flags from fullSet(), so they must become undefined again.
    EXPECT_FALSE(p.hasBeginCapFlag());
    EXPECT_EQ(p, q);
    // Assigning a set to itself must not clear it before its values are read.
    p = p;
    EXPECT_EQ(p, q);
}

TEST(ModelProperties, Equality)
{
    EXPECT_EQ(ModelProperties(), ModelProperties());
    // False is defined here, and a defined false is not equal to an undefined flag.
    ModelProperties e;
    e.setEconomicRendering(false);
    EXPECT_NE(ModelProperties(), e);
    EXPECT_EQ(fullSet(), fullSet());
    ModelProperties other = fullSet();
    other.setQuadMeshHeight(31u);
    EXPECT_NE(fullSet(), other);
    // A NaN equals nothing, not even itself.
    ModelProperties n = fullSet();
    n.setSurfaceShininess(notANumber);
    // Both operators are called directly, since they have to stay opposites even when a NaN is
    // involved.
    EXPECT_FALSE(n == n);
    EXPECT_TRUE(n != n);
}

TEST(ModelProperties, UpdateTakesOnlyWhatTheOtherDefines)
{
    ModelProperties p = fullSet();
    // Nothing is defined in the argument, so no attribute of p may be reset.
    p.update(ModelProperties());
    EXPECT_EQ(p, fullSet());

    ModelProperties q;
    q.setGeometry(Polypoint);
    // p changes from false to true at the end cap, while the beginning cap, undefined in q, keeps
    // its true.
    q.setEndCapFlag(true);
    p.update(q);
    ModelProperties expected = fullSet();
    expected.setGeometry(Polypoint);
    expected.setEndCapFlag(true);
    EXPECT_EQ(p, expected);

    ModelProperties empty;
    // Updating an empty set gives exactly q: two attributes defined and the other seven still
    // undefined.
    empty.update(q);
    EXPECT_EQ(empty, q);
}

TEST(ModelProperties, Intersection)
{
    EXPECT_EQ(fullSet().intersection(ModelProperties()), ModelProperties());
    EXPECT_EQ(fullSet().intersection(fullSet()), fullSet());

    ModelProperties other = fullSet();
    // Opacity 127 against 128 and begin cap false against true: these two drop out, and the seven
    // equal attributes remain.
    other.setSurfaceOpacity(127.0f);
    other.setBeginCapFlag(false);
    ModelProperties expected = fullSet();
    expected.clear();
    expected.setGeometry(Polyline);
    expected.setRenderingMode(WireframeRendering);
    expected.setSurfaceShininess(10.0f);
    expected.setQuadMeshWidth(40u);
    expected.setQuadMeshHeight(30u);
    expected.setEconomicRendering(true);
    // Both sides hold false here, so the result must define the flag as false and not leave it
    // undefined.
    expected.setEndCapFlag(false);
    EXPECT_EQ(fullSet().intersection(other), expected);

    // A NaN attribute is dropped even against itself.
    ModelProperties n = fullSet();
    n.setSurfaceOpacity(notANumber);
    const ModelProperties r = n.intersection(n);
    EXPECT_FALSE(r.definesSurfaceOpacity());
    // The NaN costs only its own attribute, and the others still match.
    EXPECT_TRUE(r.definesSurfaceShininess());
}

TEST(ModelProperties, SetDefaultsOverwritesEverything)
{
    ModelProperties p;
    // Geometry and opacity start with values other than the defaults, so the checks below prove
    // replacement. The other seven start undefined and must be defined afterwards, or their
    // getters would throw.
    p.setGeometry(Polypoint);
    p.setSurfaceOpacity(3.0f);
    p.setDefaults();
    EXPECT_EQ(p.getGeometry(), Polygon);
    EXPECT_EQ(p.getRenderingMode(), SurfaceRendering);
    EXPECT_EQ(p.getSurfaceOpacity(), 255.0f);
    EXPECT_EQ(p.getSurfaceShininess(), 32.0f);
    EXPECT_EQ(p.getQuadMeshWidth(), 100u);
    EXPECT_EQ(p.getQuadMeshHeight(), 100u);
    EXPECT_FALSE(p.getEconomicRendering());
    EXPECT_FALSE(p.getBeginCapFlag());
    EXPECT_FALSE(p.getEndCapFlag());
}

}  // namespace modelproperties_test
