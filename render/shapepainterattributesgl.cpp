/*
 * Keeps a set of drawing attributes in which each value is paired with a presence flag, and offers
 * set operations over them. A setter stores its value and raises the flag. A getter raises
 * ProgramError while the flag is down, so callers ask the matching use or has query first.
 * Clearing lowers the flags only, and both assignment and merging go through the setters. Equality
 * is built on the intersection, so a new attribute has to be added to clearing, merging,
 * intersection and comparison alike.
 */
#include "render/shapepainterattributesgl.h"

#include <cstdio>
#include <iostream>

#include "foundation/exception.h"

namespace {

// The value comes by reference because its address is printed too: a copy would show the address
// of a temporary. When the attribute is absent the value is not read.
template <class V>
void printLine(const char* label, bool present, const V& value)
{
    std::cout << label;
    // The unary plus promotes an enumeration or a small integer to int, so a display mode of
    // DisplayMesh prints as 4, while a float stays a float.
    if (present)
        std::cout << +value << " at " << static_cast<const void*>(&value);
    else
        std::cout << "(none) at 0";
    std::cout << '\n';
}

// Marked as not returning, so the getters can read their value straight after the presence test
// without an else branch.
[[noreturn]] void undefined(const char* where, const char* name)
{
    raise<ProgramError>(where, std::string(name) + ": undefined attribute");
}

} // namespace

// A new set is not an empty one: display mode, line width, transparency, shininess, symbol size,
// vertex symbol and visibility start present, while color, smoothing and the two cap flags start
// absent. Code that wants a blank set must call clear() first.
ShapePainterAttributesGL::ShapePainterAttributesGL()
    : displayMode_(DisplayNone), lineWidth_(1.0f), transparency_(255.0f), shininess_(32.0f), smoothing_(0),
      symbolSize_(10.0f), vertexSymbol_(SymbolDot), visibility_(true), beginCapFlag_(false), endCapFlag_(false),
      hasColor_(false), hasDisplayMode_(true), hasLineWidth_(true), hasTransparency_(true), hasShininess_(true),
      hasSmoothing_(false), hasSymbolSize_(true), hasVertexSymbol_(true), hasVisibility_(true),
      hasBeginCapFlag_(false), hasEndCapFlag_(false)
{
}

// Copies flags and values member by member, including values whose flag is down; assignment, by
// contrast, leaves such values of the target as they were.
ShapePainterAttributesGL::ShapePainterAttributesGL(const ShapePainterAttributesGL& other) = default;

ShapePainterAttributesGL::~ShapePainterAttributesGL() = default;

ShapePainterAttributesGL& ShapePainterAttributesGL::operator=(const ShapePainterAttributesGL& other)
{
    // Without this test, assigning a set to itself would lower its own flags in clear() and then
    // find nothing left to take over.
    if (this != &other) {
        clear();
        update(other);
    }
    return *this;
}

// The values stay in place behind the lowered flags; they can't be read through the getters until
// a setter raises the flag again.
void ShapePainterAttributesGL::clear()
{
    hasColor_ = hasDisplayMode_ = hasLineWidth_ = hasTransparency_ = hasShininess_ = hasSmoothing_ = false;
    hasSymbolSize_ = hasVertexSymbol_ = hasVisibility_ = hasBeginCapFlag_ = hasEndCapFlag_ = false;
}

// What is absent in other leaves this set alone. With line width 2 here and only shininess 64 in
// other, the result has both.
void ShapePainterAttributesGL::update(const ShapePainterAttributesGL& other)
{
    if (other.hasColor_) setColor(other.color_);
    if (other.hasDisplayMode_) setDisplayMode(other.displayMode_);
    if (other.hasLineWidth_) setLineWidth(other.lineWidth_);
    if (other.hasTransparency_) setTransparency(other.transparency_);
    if (other.hasShininess_) setShininess(other.shininess_);
    if (other.hasSmoothing_) setSmoothing(other.smoothing_);
    if (other.hasSymbolSize_) setSymbolSize(other.symbolSize_);
    if (other.hasVertexSymbol_) setVertexSymbol(other.vertexSymbol_);
    if (other.hasVisibility_) setVisibility(other.visibility_);
    if (other.hasBeginCapFlag_) setBeginCapFlag(other.beginCapFlag_);
    if (other.hasEndCapFlag_) setEndCapFlag(other.endCapFlag_);
}

ShapePainterAttributesGL ShapePainterAttributesGL::intersection(const ShapePainterAttributesGL& other) const
{
    ShapePainterAttributesGL common;
    // A default set already has seven attributes present, which would otherwise show up as common
    // without having been compared.
    common.clear();
    const ShapePainterAttributesGL& a = *this;
    const ShapePainterAttributesGL& b = other;
    // The sizes are compared before the contents, so the vector comparison only runs on colors of
    // equal length.
    if (a.hasColor_ && b.hasColor_ && a.color_.getSize() == b.color_.getSize() && a.color_ == b.color_)
        common.setColor(a.color_);
    if (a.hasDisplayMode_ && b.hasDisplayMode_ && a.displayMode_ == b.displayMode_)
        common.setDisplayMode(a.displayMode_);
    // Floats are compared exactly, here and below: 1.0 and 1.0001 have no width in common, and a
    // NaN matches nothing, not even itself.
    if (a.hasLineWidth_ && b.hasLineWidth_ && a.lineWidth_ == b.lineWidth_) common.setLineWidth(a.lineWidth_);
    if (a.hasTransparency_ && b.hasTransparency_ && a.transparency_ == b.transparency_)
        common.setTransparency(a.transparency_);
    if (a.hasShininess_ && b.hasShininess_ && a.shininess_ == b.shininess_) common.setShininess(a.shininess_);
    if (a.hasSmoothing_ && b.hasSmoothing_ && a.smoothing_ == b.smoothing_) common.setSmoothing(a.smoothing_);
    if (a.hasSymbolSize_ && b.hasSymbolSize_ && a.symbolSize_ == b.symbolSize_) common.setSymbolSize(a.symbolSize_);
    if (a.hasVertexSymbol_ && b.hasVertexSymbol_ && a.vertexSymbol_ == b.vertexSymbol_)
        common.setVertexSymbol(a.vertexSymbol_);
    if (a.hasVisibility_ && b.hasVisibility_ && a.visibility_ == b.visibility_) common.setVisibility(a.visibility_);
    if (a.hasBeginCapFlag_ && b.hasBeginCapFlag_ && a.beginCapFlag_ == b.beginCapFlag_)
        common.setBeginCapFlag(a.beginCapFlag_);
    if (a.hasEndCapFlag_ && b.hasEndCapFlag_ && a.endCapFlag_ == b.endCapFlag_) common.setEndCapFlag(a.endCapFlag_);
    return common;
}

// An attribute absent on both sides counts as a difference. Two default sets are therefore
// unequal, since neither has a color, and even a copy equals its source only when all attributes
// are present.
bool ShapePainterAttributesGL::operator==(const ShapePainterAttributesGL& other) const
{
    const ShapePainterAttributesGL c = intersection(other);
    return c.hasColor_ && c.hasDisplayMode_ && c.hasLineWidth_ && c.hasTransparency_ && c.hasShininess_ &&
           c.hasSmoothing_ && c.hasSymbolSize_ && c.hasVertexSymbol_ && c.hasVisibility_ && c.hasBeginCapFlag_ &&
           c.hasEndCapFlag_;
}

// The name line is left out when the name is empty. Color is handled apart from the others because
// it is a vector and prints itself.
void ShapePainterAttributesGL::print(const std::string& name) const
{
    if (!name.empty()) std::cout << name << '\n';
    std::cout << "Color        = ";
    if (hasColor_) {
        // The vector prints through the C stream.
        std::cout.flush();
        color_.print("", std::cout);
        std::fflush(stdout);
    } else {
        std::cout << "(none)\n";
    }
    printLine("Display mode = ", hasDisplayMode_, displayMode_);
    printLine("LineWidth    = ", hasLineWidth_, lineWidth_);
    printLine("Transparency = ", hasTransparency_, transparency_);
    printLine("Shininess    = ", hasShininess_, shininess_);
    printLine("Symbol size  = ", hasSymbolSize_, symbolSize_);
    printLine("Symbol type  = ", hasVertexSymbol_, vertexSymbol_);
    std::cout.flush();
}

// Takes a vector of any length; a user that needs three components has to check the size, as the
// attributes editor does.
void ShapePainterAttributesGL::setColor(const Vector<int>& color)
{
    color_ = color;
    hasColor_ = true;
}

// Returns a reference to the member, so it lives no longer than this set and shows the new color
// after a later setColor.
const Vector<int>& ShapePainterAttributesGL::getColor() const
{
    if (!hasColor_) undefined("const Vector<int>& ShapePainterAttributesGL::getColor() const", "Color");
    return color_;
}

// DisplayNone is stored as a present value like the others, which is not the same as an absent
// display mode.
void ShapePainterAttributesGL::setDisplayMode(DisplayModeGL mode)
{
    displayMode_ = mode;
    hasDisplayMode_ = true;
}

DisplayModeGL ShapePainterAttributesGL::getDisplayMode() const
{
    if (!hasDisplayMode_) undefined("DisplayModeGL ShapePainterAttributesGL::getDisplayMode() const", "Display mode");
    return displayMode_;
}

// No range is enforced here. ShapePainterGL tests the width before it hands it to OpenGL.
void ShapePainterAttributesGL::setLineWidth(float width)
{
    lineWidth_ = width;
    hasLineWidth_ = true;
}

float ShapePainterAttributesGL::getLineWidth() const
{
    if (!hasLineWidth_) undefined("float ShapePainterAttributesGL::getLineWidth() const", "Line width");
    return lineWidth_;
}

// The painters read this as an opacity: exactly 255 counts as opaque, and other values are
// truncated to an alpha byte.
void ShapePainterAttributesGL::setTransparency(float transparency)
{
    transparency_ = transparency;
    hasTransparency_ = true;
}

float ShapePainterAttributesGL::getTransparency() const
{
    if (!hasTransparency_) undefined("float ShapePainterAttributesGL::getTransparency() const", "Transparency");
    return transparency_;
}

void ShapePainterAttributesGL::setShininess(float shininess)
{
    shininess_ = shininess;
    hasShininess_ = true;
}

float ShapePainterAttributesGL::getShininess() const
{
    if (!hasShininess_) undefined("float ShapePainterAttributesGL::getShininess() const", "Shininess");
    return shininess_;
}

void ShapePainterAttributesGL::setSmoothing(int smoothing)
{
    smoothing_ = smoothing;
    hasSmoothing_ = true;
}

int ShapePainterAttributesGL::getSmoothing() const
{
    if (!hasSmoothing_) undefined("int ShapePainterAttributesGL::getSmoothing() const", "Smoothing");
    return smoothing_;
}

// Stored unchecked as well. The painter uses it both as the point size and as the radius passed to
// the solid symbols.
void ShapePainterAttributesGL::setSymbolSize(float size)
{
    symbolSize_ = size;
    hasSymbolSize_ = true;
}

float ShapePainterAttributesGL::getSymbolSize() const
{
    if (!hasSymbolSize_) undefined("float ShapePainterAttributesGL::getSymbolSize() const", "Symbol size");
    return symbolSize_;
}

void ShapePainterAttributesGL::setVertexSymbol(VertexSymbolGL symbol)
{
    vertexSymbol_ = symbol;
    hasVertexSymbol_ = true;
}

VertexSymbolGL ShapePainterAttributesGL::getVertexSymbol() const
{
    if (!hasVertexSymbol_) undefined("VertexSymbolGL ShapePainterAttributesGL::getVertexSymbol() const", "Vertex symbol");
    return vertexSymbol_;
}

void ShapePainterAttributesGL::setVisibility(bool visible)
{
    visibility_ = visible;
    hasVisibility_ = true;
}

// Raises when absent, whereas ShapePainterGL::isVisible treats an absent visibility as true;
// drawing code should ask the painter.
bool ShapePainterAttributesGL::getVisibility() const
{
    if (!hasVisibility_) undefined("bool ShapePainterAttributesGL::getVisibility() const", "Visibility");
    return visibility_;
}

void ShapePainterAttributesGL::setBeginCapFlag(bool flag)
{
    beginCapFlag_ = flag;
    hasBeginCapFlag_ = true;
}

// The presence query for the caps is hasBeginCapFlag(), not a use query. A present false and an
// absent flag are different states.
bool ShapePainterAttributesGL::getBeginCapFlag() const
{
    if (!hasBeginCapFlag_) undefined("bool ShapePainterAttributesGL::getBeginCapFlag() const", "Begin cap flag");
    return beginCapFlag_;
}

void ShapePainterAttributesGL::setEndCapFlag(bool flag)
{
    endCapFlag_ = flag;
    hasEndCapFlag_ = true;
}

bool ShapePainterAttributesGL::getEndCapFlag() const
{
    if (!hasEndCapFlag_) undefined("bool ShapePainterAttributesGL::getEndCapFlag() const", "End cap flag");
    return endCapFlag_;
}
