/*
 * Treats ShapePainterAttributesGL as a set of optional values and checks how it behaves when
 * attributes are present or absent. The helper describe turns a set into text that names only the
 * present attributes, so one string comparison covers both presence and values. The table test
 * runs construction, copying, update and intersection through it, while the other tests cover
 * equality, the errors raised by getters of absent attributes, and the printed listing. A default
 * set already holds seven of the eleven attributes, which is why many cases call clear before
 * setting what they need.
 */
#include <cstdio>
#include <functional>
#include <regex>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "foundation/exception.h"
#include "render/shapepainterattributesgl.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace shapepainterattributesgl_test {

namespace {

using Attributes = ShapePainterAttributesGL;

Vector<int> rgb(int r, int g, int b)
{
    Vector<int> v(3);
    v[0] = r, v[1] = g, v[2] = b;
    return v;
}

// The present attributes with their values, in field order.
std::string describe(const Attributes& a)
{
    std::ostringstream s;
    // Every getter below is guarded by its presence query, because reading an absent attribute
    // raises ProgramError.
    if (a.useColor()) {
        s << "color=";
        // A present colour of length zero yields "color= ", which stays distinct from an absent
        // colour that yields nothing.
        for (int i = 0; i < a.getColor().getSize(); ++i) s << (i ? "," : "") << a.getColor()[i];
        s << ' ';
    }
    if (a.useDisplayMode()) s << "mode=" << a.getDisplayMode() << ' ';
    if (a.useLineWidth()) s << "width=" << a.getLineWidth() << ' ';
    if (a.useTransparency()) s << "transparency=" << a.getTransparency() << ' ';
    if (a.useShininess()) s << "shininess=" << a.getShininess() << ' ';
    if (a.useSmoothing()) s << "smoothing=" << a.getSmoothing() << ' ';
    if (a.useSymbolSize()) s << "size=" << a.getSymbolSize() << ' ';
    if (a.useVertexSymbol()) s << "symbol=" << a.getVertexSymbol() << ' ';
    if (a.useVisibility()) s << "visible=" << a.getVisibility() << ' ';
    if (a.hasBeginCapFlag()) s << "begin=" << a.getBeginCapFlag() << ' ';
    if (a.hasEndCapFlag()) s << "end=" << a.getEndCapFlag() << ' ';
    return s.str();
}

// Colour, smoothing and the two cap flags are missing from a default set. The floats stream
// without decimals, so 255.0f reads as 255.
const std::string defaults = "mode=0 width=1 transparency=255 shininess=32 size=10 symbol=1 visible=1 ";

Attributes onlyColor(const Vector<int>& c)
{
    Attributes a;
    // Without this the seven defaults would remain beside the colour.
    a.clear();
    a.setColor(c);
    return a;
}

// The seven defaults plus the four attributes set here make all eleven present, which the equality
// test relies on.
Attributes full()
{
    Attributes a;
    a.setColor(rgb(1, 2, 3));
    a.setSmoothing(2);
    a.setBeginCapFlag(true);
    a.setEndCapFlag(false);
    return a;
}

// One row of the table. The set is built by a function, so its operations run in the checking loop
// and not while the table is initialised; the name labels a failure.
struct AlgebraCase {
    const char* name;
    std::function<Attributes()> make;
    std::string expected;
};

} // namespace

TEST(ShapePainterAttributesGL, AlgebraTable)
{
    const AlgebraCase cases[] = {
        {"defaults: seven attributes", [] { return Attributes(); }, defaults},
        {"clear: none", [] { Attributes a; a.clear(); return a; }, ""},
        {"copy of a colour-only set", [] { const Attributes src = onlyColor(rgb(10, 20, 30)); return Attributes(src); },
         "color=10,20,30 "},
        {"assignment of a colour-only set to a default one",
         [] { Attributes a; a = onlyColor(rgb(10, 20, 30)); return a; }, "color=10,20,30 "},
        {"self-assignment keeps the set",
         [] { Attributes a = full(); Attributes& b = a; a = b; return a; },
         "color=1,2,3 " + std::string("mode=0 width=1 transparency=255 shininess=32 smoothing=2 size=10 symbol=1 "
                                      "visible=1 begin=1 end=0 ")},
        {"setter overwrites a present value", [] { Attributes a; a.setLineWidth(3); a.setLineWidth(4); return a; },
         "mode=0 width=4 transparency=255 shininess=32 size=10 symbol=1 visible=1 "},
        {"update with an empty set changes nothing",
         [] { Attributes a; Attributes e; e.clear(); a.update(e); return a; }, defaults},
        {"update takes over present attributes only",
         [] { Attributes a; Attributes e; e.clear(); e.setSmoothing(3); e.setDisplayMode(DisplayMesh); a.update(e); return a; },
         "mode=4 width=1 transparency=255 shininess=32 smoothing=3 size=10 symbol=1 visible=1 "},
        {"update with a colour of another length",
         [] { Attributes a = onlyColor(rgb(1, 2, 3)); Vector<int> c(4); c[0] = 9, c[1] = 8, c[2] = 7, c[3] = 6;
              // The target holds three components and the source four. The expected text lists all
              // four, so the length has to follow the source as well as the values.
              a.update(onlyColor(c)); return a; },
         "color=9,8,7,6 "},
        {"intersection of two defaults", [] { return Attributes().intersection(Attributes()); }, defaults},
        {"intersection lacks a differing line width",
         [] { Attributes b; b.setLineWidth(2); return Attributes().intersection(b); },
         "mode=0 transparency=255 shininess=32 size=10 symbol=1 visible=1 "},
        {"intersection never holds an attribute absent from one side",
         [] { Attributes b = full(); return Attributes().intersection(b); }, defaults},
        {"intersection keeps equal colours, drops colours of another length",
         [] { Attributes a = onlyColor(rgb(1, 2, 3)); Vector<int> c(4); c.fill(1);
              const Attributes same = a.intersection(onlyColor(rgb(1, 2, 3)));
              const Attributes other = a.intersection(onlyColor(c));
              return other.useColor() ? other : same; },
         "color=1,2,3 "},
        {"two empty colours are equal",
         [] { return onlyColor(Vector<int>()).intersection(onlyColor(Vector<int>())); }, "color= "},
    };
    // A mismatch is reported with the row's name and does not stop the remaining rows.
    for (const AlgebraCase& c : cases) EXPECT_EQ(describe(c.make()), c.expected) << c.name;
}

TEST(ShapePainterAttributesGL, EqualityNeedsAllElevenAttributes)
{
    // Two default sets hold the same seven values, yet compare unequal because four attributes are
    // absent from both. Absence on both sides does not count as a match.
    EXPECT_FALSE(Attributes() == Attributes());
    EXPECT_TRUE(Attributes() != Attributes());
    const Attributes a = full();
    EXPECT_TRUE(a == a);
    // The two sets come from separate calls, so equality must rest on values and not on identity.
    EXPECT_TRUE(a == full());
    Attributes b = full();
    // A single differing flag is enough to break equality; the other ten attributes still match.
    b.setEndCapFlag(true);
    EXPECT_FALSE(a == b);
    EXPECT_TRUE(a != b);
    Attributes c = full();
    // Only the last colour component differs, 4 against 3, so the comparison has to reach the end
    // of the vector.
    c.setColor(rgb(1, 2, 4));
    EXPECT_FALSE(a == c);
}

TEST(ShapePainterAttributesGL, AbsentAttributesRaiseProgramError)
{
    Attributes a;
    // The lambdas below hold this set by reference, and nothing is set on it afterwards, so each
    // getter meets an absent attribute.
    a.clear();
    // Each row pairs a getter with the full signature and the message that its error has to carry.
    const struct {
        std::function<void()> get;
        const char* where;
        const char* what;
    } cases[] = {
        {[&] { a.getVisibility(); }, "bool ShapePainterAttributesGL::getVisibility() const",
         "Visibility: undefined attribute"},
        {[&] { a.getBeginCapFlag(); }, "bool ShapePainterAttributesGL::getBeginCapFlag() const",
         "Begin cap flag: undefined attribute"},
        {[&] { a.getEndCapFlag(); }, "bool ShapePainterAttributesGL::getEndCapFlag() const",
         "End cap flag: undefined attribute"},
        {[&] { a.getColor(); }, "const Vector<int>& ShapePainterAttributesGL::getColor() const",
         "Color: undefined attribute"},
        {[&] { a.getDisplayMode(); }, "DisplayModeGL ShapePainterAttributesGL::getDisplayMode() const",
         "Display mode: undefined attribute"},
        {[&] { a.getLineWidth(); }, "float ShapePainterAttributesGL::getLineWidth() const",
         "Line width: undefined attribute"},
        {[&] { a.getTransparency(); }, "float ShapePainterAttributesGL::getTransparency() const",
         "Transparency: undefined attribute"},
        {[&] { a.getShininess(); }, "float ShapePainterAttributesGL::getShininess() const",
         "Shininess: undefined attribute"},
        {[&] { a.getSmoothing(); }, "int ShapePainterAttributesGL::getSmoothing() const",
         "Smoothing: undefined attribute"},
        {[&] { a.getSymbolSize(); }, "float ShapePainterAttributesGL::getSymbolSize() const",
         "Symbol size: undefined attribute"},
        {[&] { a.getVertexSymbol(); }, "VertexSymbolGL ShapePainterAttributesGL::getVertexSymbol() const",
         "Vertex symbol: undefined attribute"},
    };
    for (const auto& c : cases) {
        try {
            c.get();
            // Reached only when the getter returned normally. The failure is recorded and the loop
            // goes on with the next getter.
            ADD_FAILURE() << c.where << " did not raise";
        } catch (const ProgramError& e) {
            EXPECT_EQ(e.getWhere(), c.where);
            EXPECT_EQ(e.getWhat(), c.what);
        }
    }
}

TEST(ShapePainterAttributesGL, PrintListsSixLinesAfterTheColour)
{
    Attributes a;
    a.setColor(rgb(10, 20, 30));
    a.setLineWidth(2.5f);
    // Empties the stdio buffer before capturing starts, so that text written earlier cannot end up
    // in the captured output.
    std::fflush(stdout);
    testing::internal::CaptureStdout();
    a.print("Model");
    // Pushes the printed text out of the stdio buffer before the capture is read.
    std::fflush(stdout);
    const std::string withColour = testing::internal::GetCapturedStdout();
    // The addresses differ from run to run, so any hexadecimal number is accepted for them. The
    // colour line leaves the spacing and decimals open and fixes only the order 10, 20, 30.
    const std::regex expected(
        "Model\nColor        = [ 0-9.]*10[ 0-9.]*20[ 0-9.]*30[ 0-9.]*\n"
        "Display mode = 0 at 0x[0-9a-f]+\nLineWidth    = 2.5 at 0x[0-9a-f]+\nTransparency = 255 at 0x[0-9a-f]+\n"
        "Shininess    = 32 at 0x[0-9a-f]+\nSymbol size  = 10 at 0x[0-9a-f]+\nSymbol type  = 1 at 0x[0-9a-f]+\n");
    // regex_match has to consume the whole text, so an extra or missing line fails the test.
    EXPECT_TRUE(std::regex_match(withColour, expected)) << withColour;

    // With nothing present every value reads (none) and every address 0, so the text can be
    // compared exactly. The empty title produces no line of its own, and the output starts with
    // the colour.
    Attributes none;
    none.clear();
    testing::internal::CaptureStdout();
    none.print("");
    std::fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Color        = (none)\nDisplay mode = (none) at 0\nLineWidth    = (none) at 0\n"
              "Transparency = (none) at 0\nShininess    = (none) at 0\nSymbol size  = (none) at 0\n"
              "Symbol type  = (none) at 0\n");
}

}  // namespace shapepainterattributesgl_test
