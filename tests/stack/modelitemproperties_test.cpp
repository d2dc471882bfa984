/*
 * Exercises a set of six optional attributes, each either undefined or holding a value: colour,
 * line width, point size, vertex symbol, symbol filling and visibility. The cases go from text
 * conversion and undefined getters through single setters to the operations that combine two sets.
 * Most expectations start from one fully defined set and compare whole sets with ==, so the
 * equality test carries much of the weight of the others. NaN values show where an operation
 * depends on comparing values and where only on whether an attribute is defined.
 */
#include <cmath>
#include <limits>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "foundation/exception.h"
#include "stack/modelitemproperties.h"
#include "tests/common/errors.h"
#include "tests/common/vectors.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace modelitemproperties_test {

namespace {

// NaN is unequal to itself, so it shows whether a result depends on comparing values or only on an
// attribute being defined.
const float notANumber = std::numeric_limits<float>::quiet_NaN();

Vector<int> rgb(int r, int g, int b)
{
    return vectorOf<int>({r, g, b});
}

// Builds a new object on each call, so a test may change its own set and still compare with an
// untouched one. The literals are repeated in the expected sets and in the printed text below, so
// changing one here means changing it there too. Filling is false on purpose: a false flag must
// still count as defined.
ModelItemProperties fullSet()
{
    ModelItemProperties p;
    p.setColor(rgb(10, 20, 30));
    p.setLineWidth(2.5f);
    p.setPointSize(4.0f);
    p.setVertexSymbol(DiamondSymbol);
    p.setVertexSymbolFilling(false);
    p.setRenderingVisibility(true);
    return p;
}

std::string printed(const ModelItemProperties& p)
{
    std::ostringstream out;
    out << p;
    return out.str();
}

// The value is an int rather than the enumeration, so that one table can also hold numbers outside
// the named symbols, such as -1.
struct TextCase {
    int value;
    const char* text;
};

}  // namespace

TEST(ModelItemProperties, VertexSymbolTexts)
{
    // 5 and -1 lie on either side of the named range 0 to 4, and both give "Unknown".
    const TextCase printedCases[] = {{0, "Cube"},        {1, "Dot"},     {2, "Diamond"}, {3, "Sphere"},
                                     {4, "Tetrahedron"}, {5, "Unknown"}, {-1, "Unknown"}};
    for (const TextCase& c : printedCases)
        EXPECT_EQ(ModelItemProperties::toString(static_cast<VertexSymbol>(c.value)), c.text) << c.value;
    // Parsing is an exact match: a lower-case letter or a trailing space is enough to give 5. The
    // text "Unknown" also gives 5, so 5 printed and parsed again stays 5.
    const TextCase parsed[] = {{0, "Cube"},    {1, "Dot"},  {2, "Diamond"}, {3, "Sphere"}, {4, "Tetrahedron"},
                               {5, "Unknown"}, {5, "cube"}, {5, "Sphere "}, {5, ""},       {5, "Surface"}};
    for (const TextCase& c : parsed) EXPECT_EQ(ModelItemProperties::toVertexSymbol(c.text), c.value) << c.text;
}

TEST(ModelItemProperties, FreshSetDefinesNothingAndGettersRefuse)
{
    const ModelItemProperties p;
    EXPECT_FALSE(p.definesAny());
    EXPECT_FALSE(p.definesColor());
    // An undefined attribute is reported by an exception, not by a default value. The two strings
    // are the getter's signature and the message, so changing either in the class needs the same
    // change here.
    expectError<ProgramError>([&] { p.getColor(); }, "const Vector<int>& ModelItemProperties::getColor() const",
                              "Color: undefined attribute");
    expectError<ProgramError>([&] { p.getLineWidth(); }, "float ModelItemProperties::getLineWidth() const",
                              "Line width: undefined attribute");
    expectError<ProgramError>([&] { p.getPointSize(); }, "float ModelItemProperties::getPointSize() const",
                              "Point size: undefined attribute");
    expectError<ProgramError>([&] { p.getVertexSymbol(); },
                              "VertexSymbol ModelItemProperties::getVertexSymbol() const",
                              "Vertex symbol: undefined attribute");
    expectError<ProgramError>([&] { p.getVertexSymbolFilling(); },
                              "bool ModelItemProperties::getVertexSymbolFilling() const",
                              "Vertex symbol filling: undefined attribute");
    expectError<ProgramError>([&] { p.getRenderingVisibility(); },
                              "bool ModelItemProperties::getRenderingVisibility() const",
                              "Rendering visibility: undefined attribute");
}

TEST(ModelItemProperties, DefinesAnyWithAnyOneAttribute)
{
    // Each object defines one attribute, with black, zero, false or NaN where the type allows it.
    // A definesAny() that judged by the values instead of by what was set would miss some of
    // these.
    ModelItemProperties a;
    a.setColor(rgb(0, 0, 0));
    ModelItemProperties b;
    b.setLineWidth(0.0f);
    ModelItemProperties c;
    c.setPointSize(notANumber);
    ModelItemProperties d;
    d.setVertexSymbol(CubeSymbol);
    ModelItemProperties e;
    e.setVertexSymbolFilling(false);
    ModelItemProperties f;
    f.setRenderingVisibility(false);
    for (const ModelItemProperties* p : {&a, &b, &c, &d, &e, &f}) EXPECT_TRUE(p->definesAny());
}

TEST(ModelItemProperties, ColorTakesTheSizeOfItsSource)
{
    ModelItemProperties p;
    // Four components followed by three: the stored vector has to shrink as well as grow, or a
    // stale fourth component would break the comparison after the next call.
    p.setColor(vectorOf<int>({1, 2, 3, 4}));
    EXPECT_EQ(p.getColor(), vectorOf<int>({1, 2, 3, 4}));
    p.setColor(rgb(7, 8, 9));
    EXPECT_EQ(p.getColor(), rgb(7, 8, 9));
    // From the stored vector itself.
    p.setColor(p.getColor());
    EXPECT_EQ(p.getColor(), rgb(7, 8, 9));
    // Out-of-range components are kept.
    p.setColor(rgb(-1, 256, 1000));
    EXPECT_EQ(p.getColor(), rgb(-1, 256, 1000));

    // The first three components agree, so only the sizes, 3 against 4, can make the two sets
    // unequal.
    ModelItemProperties three, four;
    three.setColor(rgb(255, 0, 0));
    four.setColor(vectorOf<int>({255, 0, 0, 0}));
    EXPECT_NE(three, four);
}

TEST(ModelItemProperties, EqualityCopyAndAssignment)
{
    EXPECT_EQ(ModelItemProperties(), ModelItemProperties());
    EXPECT_EQ(fullSet(), fullSet());
    // One differing flag out of six attributes is enough to make two sets unequal.
    ModelItemProperties other = fullSet();
    other.setVertexSymbolFilling(true);
    EXPECT_NE(other, fullSet());

    const ModelItemProperties copy(fullSet());
    EXPECT_EQ(copy, fullSet());
    // p and q define different attributes, so a merging assignment would leave both in p. The line
    // width has to become undefined again.
    ModelItemProperties p;
    p.setLineWidth(9.0f);
    ModelItemProperties q;
    q.setPointSize(3.0f);
    p = q;
    EXPECT_FALSE(p.definesLineWidth());
    EXPECT_EQ(p, q);

    ModelItemProperties n = fullSet();
    n.setLineWidth(notANumber);
    // Written with == inside EXPECT_FALSE because EXPECT_NE would go through != instead.
    EXPECT_FALSE(n == n);
}

TEST(ModelItemProperties, UpdateAndIntersection)
{
    ModelItemProperties p = fullSet();
    // An empty argument defines nothing and therefore changes nothing.
    p.update(ModelItemProperties());
    EXPECT_EQ(p, fullSet());

    ModelItemProperties q;
    q.setColor(rgb(1, 1, 1));
    // False replaces the true of fullSet(): update() goes by what q defines, not by whether the
    // value is set to something non-zero.
    q.setRenderingVisibility(false);
    p.update(q);
    ModelItemProperties expected = fullSet();
    expected.setColor(rgb(1, 1, 1));
    expected.setRenderingVisibility(false);
    EXPECT_EQ(p, expected);

    EXPECT_EQ(fullSet().intersection(ModelItemProperties()), ModelItemProperties());
    EXPECT_EQ(fullSet().intersection(fullSet()), fullSet());
    // Agree on everything but the colour and the visibility.
    ModelItemProperties agreed;
    agreed.setLineWidth(2.5f);
    agreed.setPointSize(4.0f);
    agreed.setVertexSymbol(DiamondSymbol);
    agreed.setVertexSymbolFilling(false);
    // p is still the set updated above, with colour 1 1 1 and visibility false against 10 20 30
    // and true here. Those two drop out and the four equal attributes remain.
    EXPECT_EQ(fullSet().intersection(p), agreed);

    ModelItemProperties n = fullSet();
    n.setPointSize(notANumber);
    ModelItemProperties withoutPointSize;
    withoutPointSize.setColor(rgb(10, 20, 30));
    withoutPointSize.setLineWidth(2.5f);
    withoutPointSize.setVertexSymbol(DiamondSymbol);
    withoutPointSize.setVertexSymbolFilling(false);
    withoutPointSize.setRenderingVisibility(true);
    // An attribute survives only if both sides define it with equal values. NaN fails that even
    // against the same object, so the point size goes and the other five stay.
    EXPECT_EQ(n.intersection(n), withoutPointSize);
}

TEST(ModelItemProperties, Difference)
{
    EXPECT_EQ(fullSet() - fullSet(), ModelItemProperties());
    EXPECT_EQ(fullSet() - ModelItemProperties(), fullSet());
    // Attributes defined only on the right-hand side are not carried into the result.
    EXPECT_EQ(ModelItemProperties() - fullSet(), ModelItemProperties());

    // An item's set against its model's defaults keeps what differs.
    ModelItemProperties item = fullSet();
    // Colour and filling equal those of the item and vanish. The line width differs, 2.5 against
    // 1, and keeps the item's 2.5. Point size, symbol and visibility are not defined here, so the
    // item's values stay.
    ModelItemProperties defaults;
    defaults.setColor(rgb(10, 20, 30));
    defaults.setLineWidth(1.0f);
    defaults.setVertexSymbolFilling(false);
    ModelItemProperties expected;
    expected.setLineWidth(2.5f);
    expected.setPointSize(4.0f);
    expected.setVertexSymbol(DiamondSymbol);
    expected.setRenderingVisibility(true);
    EXPECT_EQ(item - defaults, expected);

    // A NaN differs from itself and stays.
    ModelItemProperties n = fullSet();
    n.setLineWidth(notANumber);
    const ModelItemProperties d = n - n;
    EXPECT_TRUE(d.definesLineWidth());
    // EXPECT_EQ could not be used here, since a NaN never compares equal to the expected value.
    EXPECT_TRUE(std::isnan(d.getLineWidth()));
    EXPECT_FALSE(d.definesColor());
    EXPECT_FALSE(d.definesPointSize());
}

TEST(ModelItemProperties, Sum)
{
    EXPECT_EQ(fullSet() + ModelItemProperties(), fullSet());
    ModelItemProperties other;
    other.setColor(rgb(1, 2, 3));
    other.setLineWidth(7.0f);
    // The left operand wins: fullSet() already defines colour and line width, so nothing of other
    // gets in. This is the reverse of update(), where the argument wins.
    EXPECT_EQ(fullSet() + other, fullSet());
    EXPECT_EQ(ModelItemProperties() + fullSet(), fullSet());

    ModelItemProperties item;
    item.setPointSize(6.0f);
    ModelItemProperties expected = fullSet();
    expected.setPointSize(6.0f);
    // The item keeps its own point size 6 instead of 4 and takes the five attributes it lacks from
    // the right.
    EXPECT_EQ(item + fullSet(), expected);
}

TEST(ModelItemProperties, SetDefaults)
{
    ModelItemProperties p;
    // Point size and symbol are set to values other than the defaults first, which shows that
    // setDefaults() overwrites defined attributes and does not just fill the gaps.
    p.setPointSize(5.0f);
    p.setVertexSymbol(CubeSymbol);
    p.setDefaults();
    EXPECT_EQ(p.getColor(), rgb(255, 0, 0));
    EXPECT_EQ(p.getLineWidth(), 1.0f);
    EXPECT_EQ(p.getPointSize(), 1.0f);
    EXPECT_EQ(p.getVertexSymbol(), SphereSymbol);
    EXPECT_TRUE(p.getVertexSymbolFilling());
    EXPECT_TRUE(p.getRenderingVisibility());
}

TEST(ModelItemProperties, PrintedLines)
{
    // The symbol is printed as its number, 2 for the diamond, and not as the text toString()
    // gives. The order of the lines is part of what is compared.
    EXPECT_EQ(printed(fullSet()),
              "Color: 10 20 30\nLineWidth: 2.5\nPointSize: 4\nVertexSymbol: 2\n"
              "VertexSymbolFilling: 0\nRenderingVisibility: 1\n");
    EXPECT_EQ(printed(ModelItemProperties()),
              "Color: (none)\nLineWidth: (none)\nPointSize: (none)\nVertexSymbol: (none)\n"
              "VertexSymbolFilling: (none)\nRenderingVisibility: (none)\n");
    // Flags as digits whatever the stream's boolean format.
    std::ostringstream out;
    out << std::boolalpha << fullSet();
    EXPECT_NE(out.str().find("VertexSymbolFilling: 0\n"), std::string::npos);
}

}  // namespace modelitemproperties_test
