/*
 * Stores, merges and compares a set of optional model attributes. Small templates define the rule
 * for a single attribute, and the methods apply that rule to each field in turn. Copying is built
 * from clear() and update(), while the getters go through one check that raises ProgramError for
 * an undefined attribute. A new attribute has to be added to clear(), update(), intersection() and
 * operator==, or it would be silently left out of copies and comparisons.
 */
#include "stack/modelproperties.h"

#include "foundation/exception.h"

namespace {

// The defined value, or ProgramError "<attribute>: undefined attribute".
template <class T>
T definedValue(const std::optional<T>& v, const char* where, const char* attribute)
{
    // where is the signature of the calling getter, passed on so that the error names the getter
    // and not this helper.
    if (!v) raise<ProgramError>(where, std::string(attribute) + ": undefined attribute");
    return *v;
}

template <class T>
void intersect(std::optional<T>& result, const std::optional<T>& a, const std::optional<T>& b)
{
    // result is left untouched when the values differ or one is missing, so the caller has to pass
    // it in undefined.
    if (a && b && *a == *b) result = *a;
}

template <class T>
bool sameAttribute(const std::optional<T>& a, const std::optional<T>& b)
{
    // Two undefined attributes count as equal; a defined and an undefined one never do, whatever
    // the value.
    if (a.has_value() != b.has_value()) return false;
    return !a || *a == *b;
}

template <class T>
void take(std::optional<T>& target, const std::optional<T>& source)
{
    // An undefined source keeps the target's value, so an update can add or replace attributes but
    // cannot remove one.
    if (source) target = *source;
}

}  // namespace

ModelProperties::ModelProperties() = default;

ModelProperties::ModelProperties(const ModelProperties& p)
{
    // All attributes start undefined here, so taking those that p defines gives an exact copy.
    update(p);
}

ModelProperties& ModelProperties::operator=(const ModelProperties& p)
{
    // Without this test, assigning an object to itself would clear the very attributes it is about
    // to copy.
    if (this != &p) {
        // Needed because update() skips what p leaves undefined; old values of those attributes
        // would otherwise survive the assignment.
        clear();
        update(p);
    }
    return *this;
}

ModelProperties::~ModelProperties()
{
    clear();
}

void ModelProperties::clear()
{
    geometry_.reset();
    renderingMode_.reset();
    surfaceOpacity_.reset();
    surfaceShininess_.reset();
    quadMeshWidth_.reset();
    quadMeshHeight_.reset();
    economicRendering_.reset();
    beginCapFlag_.reset();
    endCapFlag_.reset();
}

void ModelProperties::update(const ModelProperties& p)
{
    take(geometry_, p.geometry_);
    take(renderingMode_, p.renderingMode_);
    take(surfaceOpacity_, p.surfaceOpacity_);
    take(surfaceShininess_, p.surfaceShininess_);
    take(quadMeshWidth_, p.quadMeshWidth_);
    take(quadMeshHeight_, p.quadMeshHeight_);
    take(economicRendering_, p.economicRendering_);
    take(beginCapFlag_, p.beginCapFlag_);
    take(endCapFlag_, p.endCapFlag_);
}

ModelProperties ModelProperties::intersection(const ModelProperties& p) const
{
    // r starts with nothing defined. Opacities of 255 and 128 leave the opacity undefined in r,
    // while two widths of 100 give 100.
    ModelProperties r;
    intersect(r.geometry_, geometry_, p.geometry_);
    intersect(r.renderingMode_, renderingMode_, p.renderingMode_);
    intersect(r.surfaceOpacity_, surfaceOpacity_, p.surfaceOpacity_);
    intersect(r.surfaceShininess_, surfaceShininess_, p.surfaceShininess_);
    intersect(r.quadMeshWidth_, quadMeshWidth_, p.quadMeshWidth_);
    intersect(r.quadMeshHeight_, quadMeshHeight_, p.quadMeshHeight_);
    intersect(r.economicRendering_, economicRendering_, p.economicRendering_);
    intersect(r.beginCapFlag_, beginCapFlag_, p.beginCapFlag_);
    intersect(r.endCapFlag_, endCapFlag_, p.endCapFlag_);
    return r;
}

bool ModelProperties::operator==(const ModelProperties& p) const
{
    // Floats are compared exactly, without a tolerance.
    return sameAttribute(geometry_, p.geometry_) && sameAttribute(renderingMode_, p.renderingMode_) &&
           sameAttribute(surfaceOpacity_, p.surfaceOpacity_) && sameAttribute(surfaceShininess_, p.surfaceShininess_) &&
           sameAttribute(quadMeshWidth_, p.quadMeshWidth_) && sameAttribute(quadMeshHeight_, p.quadMeshHeight_) &&
           sameAttribute(economicRendering_, p.economicRendering_) && sameAttribute(beginCapFlag_, p.beginCapFlag_) &&
           sameAttribute(endCapFlag_, p.endCapFlag_);
}

void ModelProperties::setDefaults()
{
    // Defines all nine attributes and overwrites those already set, so no getter raises afterwards
    // until clear() or an assignment undefines something.
    geometry_ = Polygon;
    renderingMode_ = SurfaceRendering;
    surfaceOpacity_ = 255.0f;
    surfaceShininess_ = 32.0f;
    quadMeshWidth_ = 100u;
    quadMeshHeight_ = 100u;
    economicRendering_ = false;
    beginCapFlag_ = false;
    endCapFlag_ = false;
}

MPrimitive ModelProperties::getGeometry() const
{
    return definedValue(geometry_, "MPrimitive ModelProperties::getGeometry() const", "Geometry");
}

RenderingMode ModelProperties::getRenderingMode() const
{
    return definedValue(renderingMode_, "RenderingMode ModelProperties::getRenderingMode() const", "Rendering mode");
}

float ModelProperties::getSurfaceOpacity() const
{
    return definedValue(surfaceOpacity_, "float ModelProperties::getSurfaceOpacity() const", "Surface opacity");
}

float ModelProperties::getSurfaceShininess() const
{
    return definedValue(surfaceShininess_, "float ModelProperties::getSurfaceShininess() const", "Surface shininess");
}

unsigned int ModelProperties::getQuadMeshWidth() const
{
    return definedValue(quadMeshWidth_, "unsigned int ModelProperties::getQuadMeshWidth() const", "Quad mesh width");
}

unsigned int ModelProperties::getQuadMeshHeight() const
{
    return definedValue(quadMeshHeight_, "unsigned int ModelProperties::getQuadMeshHeight() const",
                        "Quad mesh height");
}

bool ModelProperties::getEconomicRendering() const
{
    return definedValue(economicRendering_, "bool ModelProperties::getEconomicRendering() const",
                        "Economic rendering");
}

bool ModelProperties::getBeginCapFlag() const
{
    return definedValue(beginCapFlag_, "bool ModelProperties::getBeginCapFlag() const", "Begin cap flag");
}

bool ModelProperties::getEndCapFlag() const
{
    return definedValue(endCapFlag_, "bool ModelProperties::getEndCapFlag() const", "End cap flag");
}

std::string ModelProperties::toString(MPrimitive geometry)
{
    switch (geometry) {
    case Polygon: return "Polygon";
    case Polyline: return "Polyline";
    case Polypoint: return "Polypoint";
    }
    // Reached for values outside the enumeration, such as the 3 that toPrimitive() returns for an
    // unknown text.
    return "Unknown";
}

MPrimitive ModelProperties::toPrimitive(const std::string& text)
{
    // The match is exact, including case: "polygon" is unknown, becomes 3 and prints as "Unknown".
    if (text == "Polygon") return Polygon;
    if (text == "Polyline") return Polyline;
    if (text == "Polypoint") return Polypoint;
    // A caller has to test for this value itself, as no error is raised. The fixed underlying type
    // of the enumeration makes 3 a valid value to hold.
    return static_cast<MPrimitive>(3);
}

std::string ModelProperties::toString(RenderingMode mode)
{
    switch (mode) {
    case DotRendering: return "Dot";
    case CurveRendering: return "Curve";
    case WireframeRendering: return "Wireframe";
    case SurfaceRendering: return "Surface";
    }
    // No default label in the switch: the fallback stands after it, so a compiler can still warn
    // about an enumerator without a case.
    return "Unknown";
}

RenderingMode ModelProperties::toRenderingMode(const std::string& text)
{
    if (text == "Dot") return DotRendering;
    if (text == "Curve") return CurveRendering;
    if (text == "Wireframe") return WireframeRendering;
    if (text == "Surface") return SurfaceRendering;
    // One past SurfaceRendering; toString() turns it into "Unknown", which parses back to 4.
    return static_cast<RenderingMode>(4);
}
