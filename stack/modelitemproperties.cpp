/*
 * Stores each drawing attribute as an optional and builds the set operations from small templates
 * applied attribute by attribute. Copying and assignment both go through update(), which overlays
 * defined values and leaves the rest alone. Subtracting a model's defaults from a full set leaves
 * what an item must hold itself, and adding the defaults back restores the full set. Getters share
 * one check that raises on an undefined attribute, while printing writes a placeholder instead.
 */
#include "stack/modelitemproperties.h"

#include <ostream>
#include <type_traits>

#include "foundation/exception.h"

namespace {

// Returns a reference into the optional itself, so the one getColor() hands out lasts only while
// the colour stays defined. The message reads, for example, "Color: undefined attribute".
template <class T>
const T& definedValue(const std::optional<T>& v, const char* where, const char* attribute)
{
    if (!v) raise<ProgramError>(where, std::string(attribute) + ": undefined attribute");
    return *v;
}

// Colours are equal with the same number of equal components.
template <class T>
bool sameValue(const T& a, const T& b)
{
    // Exact comparison, for floats too: widths that differ by rounding count as different.
    return a == b;
}

// Being no template, this overload is preferred for colours. Comparing sizes first keeps the index
// within both vectors.
bool sameValue(const Vector<int>& a, const Vector<int>& b)
{
    if (a.getSize() != b.getSize()) return false;
    for (int i = 0; i < a.getSize(); ++i)
        if (a[i] != b[i]) return false;
    return true;
}

// Writes only on a match, so the result must start undefined.
template <class T>
void intersect(std::optional<T>& result, const std::optional<T>& a, const std::optional<T>& b)
{
    if (a && b && sameValue(*a, *b)) result = *a;
}

// Two undefined attributes are equal; a defined one never equals an undefined one.
template <class T>
bool sameAttribute(const std::optional<T>& a, const std::optional<T>& b)
{
    if (a.has_value() != b.has_value()) return false;
    // Both have the same state here, so an undefined a means that b is undefined too and neither
    // is dereferenced.
    return !a || sameValue(*a, *b);
}

// With a width of 2 against 1 the result is 2; against 2, or with a undefined, it stays undefined.
template <class T>
void difference(std::optional<T>& result, const std::optional<T>& a, const std::optional<T>& b)
{
    if (a && (!b || !sameValue(*a, *b))) result = *a;
}

// The source wins when defined. An undefined source cannot erase the target.
template <class T>
void take(std::optional<T>& target, const std::optional<T>& source)
{
    if (source) target = *source;
}

// The reverse priority of take(): an existing target wins and the source only fills a gap.
template <class T>
void complete(std::optional<T>& target, const std::optional<T>& source)
{
    if (!target && source) target = *source;
}

template <class T>
void printValue(std::ostream& out, const char* label, const std::optional<T>& v)
{
    out << label;
    if (v) {
        // Booleans are written as 1 or 0 whatever the stream's boolalpha setting.
        if constexpr (std::is_same_v<T, bool>)
            out << (*v ? 1 : 0);
        else
            out << *v;
    } else {
        out << "(none)";
    }
    out << std::endl;
}

}  // namespace

ModelItemProperties::ModelItemProperties() = default;

ModelItemProperties::ModelItemProperties(const ModelItemProperties& p)
{
    update(p);
}

ModelItemProperties& ModelItemProperties::operator=(const ModelItemProperties& p)
{
    // Assigning to itself must be skipped, as clear() would wipe the source. The clearing is
    // needed because update() alone would keep attributes that p leaves undefined.
    if (this != &p) {
        clear();
        update(p);
    }
    return *this;
}

ModelItemProperties::~ModelItemProperties()
{
    clear();
}

void ModelItemProperties::clear()
{
    color_.reset();
    lineWidth_.reset();
    pointSize_.reset();
    vertexSymbol_.reset();
    vertexSymbolFilling_.reset();
    renderingVisibility_.reset();
}

void ModelItemProperties::update(const ModelItemProperties& p)
{
    // Goes through setColor(), which also adapts the number of components.
    if (p.color_) setColor(*p.color_);
    take(lineWidth_, p.lineWidth_);
    take(pointSize_, p.pointSize_);
    take(vertexSymbol_, p.vertexSymbol_);
    take(vertexSymbolFilling_, p.vertexSymbolFilling_);
    take(renderingVisibility_, p.renderingVisibility_);
}

ModelItemProperties ModelItemProperties::intersection(const ModelItemProperties& p) const
{
    ModelItemProperties r;
    intersect(r.color_, color_, p.color_);
    intersect(r.lineWidth_, lineWidth_, p.lineWidth_);
    intersect(r.pointSize_, pointSize_, p.pointSize_);
    intersect(r.vertexSymbol_, vertexSymbol_, p.vertexSymbol_);
    intersect(r.vertexSymbolFilling_, vertexSymbolFilling_, p.vertexSymbolFilling_);
    intersect(r.renderingVisibility_, renderingVisibility_, p.renderingVisibility_);
    return r;
}

bool ModelItemProperties::operator==(const ModelItemProperties& p) const
{
    return sameAttribute(color_, p.color_) && sameAttribute(lineWidth_, p.lineWidth_) &&
           sameAttribute(pointSize_, p.pointSize_) && sameAttribute(vertexSymbol_, p.vertexSymbol_) &&
           sameAttribute(vertexSymbolFilling_, p.vertexSymbolFilling_) &&
           sameAttribute(renderingVisibility_, p.renderingVisibility_);
}

// Defines all six attributes, so that every getter succeeds afterwards.
void ModelItemProperties::setDefaults()
{
    Vector<int> red(3);
    red[0] = 255;
    red[1] = 0;
    red[2] = 0;
    setColor(red);
    lineWidth_ = 1.0f;
    pointSize_ = 1.0f;
    vertexSymbol_ = SphereSymbol;
    vertexSymbolFilling_ = true;
    renderingVisibility_ = true;
}

bool ModelItemProperties::definesAny() const
{
    return color_ || lineWidth_ || pointSize_ || vertexSymbol_ || vertexSymbolFilling_ || renderingVisibility_;
}

// With width 2 and size 1 here, and width 1 and size 1 in p, only width 2 remains; adding p again
// gives width 2 and size 1. An attribute undefined here but defined in p does not survive that
// round trip as undefined: it takes p's value.
ModelItemProperties ModelItemProperties::operator-(const ModelItemProperties& p) const
{
    ModelItemProperties r;
    difference(r.color_, color_, p.color_);
    difference(r.lineWidth_, lineWidth_, p.lineWidth_);
    difference(r.pointSize_, pointSize_, p.pointSize_);
    difference(r.vertexSymbol_, vertexSymbol_, p.vertexSymbol_);
    difference(r.vertexSymbolFilling_, vertexSymbolFilling_, p.vertexSymbolFilling_);
    difference(r.renderingVisibility_, renderingVisibility_, p.renderingVisibility_);
    return r;
}

// Not symmetric: where both define an attribute, the left operand's value is kept.
ModelItemProperties ModelItemProperties::operator+(const ModelItemProperties& p) const
{
    ModelItemProperties r(*this);
    complete(r.color_, p.color_);
    complete(r.lineWidth_, p.lineWidth_);
    complete(r.pointSize_, p.pointSize_);
    complete(r.vertexSymbol_, p.vertexSymbol_);
    complete(r.vertexSymbolFilling_, p.vertexSymbolFilling_);
    complete(r.renderingVisibility_, p.renderingVisibility_);
    return r;
}

void ModelItemProperties::setColor(const Vector<int>& color)
{
    // Creates a vector to write into; an already defined colour is overwritten in place.
    if (!color_) color_.emplace(3u).setZeros();
    Vector<int>& c = *color_;
    // The argument may be the reference that getColor() returned for this same set; there is then
    // nothing to copy.
    if (&c == &color) return;
    // The size follows the argument, so a colour is not forced to three components.
    if (c.getSize() != color.getSize()) c.setSize(color.getSize());
    for (int i = 0; i < color.getSize(); ++i) c[i] = color[i];
}

const Vector<int>& ModelItemProperties::getColor() const
{
    return definedValue(color_, "const Vector<int>& ModelItemProperties::getColor() const", "Color");
}

float ModelItemProperties::getLineWidth() const
{
    return definedValue(lineWidth_, "float ModelItemProperties::getLineWidth() const", "Line width");
}

float ModelItemProperties::getPointSize() const
{
    return definedValue(pointSize_, "float ModelItemProperties::getPointSize() const", "Point size");
}

VertexSymbol ModelItemProperties::getVertexSymbol() const
{
    return definedValue(vertexSymbol_, "VertexSymbol ModelItemProperties::getVertexSymbol() const", "Vertex symbol");
}

bool ModelItemProperties::getVertexSymbolFilling() const
{
    return definedValue(vertexSymbolFilling_, "bool ModelItemProperties::getVertexSymbolFilling() const",
                        "Vertex symbol filling");
}

bool ModelItemProperties::getRenderingVisibility() const
{
    return definedValue(renderingVisibility_, "bool ModelItemProperties::getRenderingVisibility() const",
                        "Rendering visibility");
}

std::string ModelItemProperties::toString(VertexSymbol symbol)
{
    switch (symbol) {
    case CubeSymbol: return "Cube";
    case DotSymbol: return "Dot";
    case DiamondSymbol: return "Diamond";
    case SphereSymbol: return "Sphere";
    case TetrahedronSymbol: return "Tetrahedron";
    }
    // Reached by values outside the enumeration, such as the 5 that toVertexSymbol() returns.
    return "Unknown";
}

// The match is exact and case-sensitive: "sphere" gives 5. That value prints as "Unknown", which
// parses to 5 again.
VertexSymbol ModelItemProperties::toVertexSymbol(const std::string& text)
{
    if (text == "Cube") return CubeSymbol;
    if (text == "Dot") return DotSymbol;
    if (text == "Diamond") return DiamondSymbol;
    if (text == "Sphere") return SphereSymbol;
    if (text == "Tetrahedron") return TetrahedronSymbol;
    return static_cast<VertexSymbol>(5);
}

// Writes one line per attribute in a fixed order, undefined ones included. The defaults start with
// "Color: 255 0 0", and their symbol appears as the number 3, not as the text of toString().
std::ostream& operator<<(std::ostream& out, const ModelItemProperties& p)
{
    out << "Color: ";
    if (p.color_) {
        const Vector<int>& c = *p.color_;
        for (int i = 0; i < c.getSize(); ++i) out << (i ? " " : "") << c[i];
    } else {
        out << "(none)";
    }
    out << std::endl;
    printValue(out, "LineWidth: ", p.lineWidth_);
    printValue(out, "PointSize: ", p.pointSize_);
    out << "VertexSymbol: ";
    if (p.vertexSymbol_)
        out << static_cast<int>(*p.vertexSymbol_);
    else
        out << "(none)";
    out << std::endl;
    printValue(out, "VertexSymbolFilling: ", p.vertexSymbolFilling_);
    printValue(out, "RenderingVisibility: ", p.renderingVisibility_);
    return out;
}
