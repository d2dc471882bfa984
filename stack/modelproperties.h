#ifndef STACK_MODELPROPERTIES_H
#define STACK_MODELPROPERTIES_H

#include <optional>
#include <string>

// Geometry of a model's items. Parsing an unknown text gives the value one past the
// last enumerator, hence the fixed underlying type.
enum MPrimitive : int { Polygon = 0, Polyline = 1, Polypoint = 2 };

// Three-dimensional rendering of a model.
enum RenderingMode : int { DotRendering = 0, CurveRendering = 1, WireframeRendering = 2, SurfaceRendering = 3 };

// Optional attributes of a model: each is undefined until set. Getters need a
// defined attribute and raise ProgramError otherwise.
class ModelProperties
{
public:
    ModelProperties();
    ModelProperties(const ModelProperties& p);
    ModelProperties& operator=(const ModelProperties& p);
    ~ModelProperties();

    void clear();
    // Takes every attribute that p defines.
    void update(const ModelProperties& p);
    // The attributes both sets define with equal values.
    ModelProperties intersection(const ModelProperties& p) const;
    bool operator==(const ModelProperties& p) const;
    bool operator!=(const ModelProperties& p) const { return !(*this == p); }
    void setDefaults();

    void setGeometry(MPrimitive geometry) { geometry_ = geometry; }
    MPrimitive getGeometry() const;
    bool definesGeometry() const { return geometry_.has_value(); }

    void setRenderingMode(RenderingMode mode) { renderingMode_ = mode; }
    RenderingMode getRenderingMode() const;
    bool definesRenderingMode() const { return renderingMode_.has_value(); }

    void setSurfaceOpacity(float opacity) { surfaceOpacity_ = opacity; }
    float getSurfaceOpacity() const;
    bool definesSurfaceOpacity() const { return surfaceOpacity_.has_value(); }

    void setSurfaceShininess(float shininess) { surfaceShininess_ = shininess; }
    float getSurfaceShininess() const;
    bool definesSurfaceShininess() const { return surfaceShininess_.has_value(); }

    void setQuadMeshWidth(unsigned int width) { quadMeshWidth_ = width; }
    unsigned int getQuadMeshWidth() const;
    bool definesQuadMeshWidth() const { return quadMeshWidth_.has_value(); }

    void setQuadMeshHeight(unsigned int height) { quadMeshHeight_ = height; }
    unsigned int getQuadMeshHeight() const;
    bool definesQuadMeshHeight() const { return quadMeshHeight_.has_value(); }

    void setEconomicRendering(bool economic) { economicRendering_ = economic; }
    bool getEconomicRendering() const;
    bool definesEconomicRendering() const { return economicRendering_.has_value(); }

    void setBeginCapFlag(bool flag) { beginCapFlag_ = flag; }
    bool getBeginCapFlag() const;
    bool hasBeginCapFlag() const { return beginCapFlag_.has_value(); }

    void setEndCapFlag(bool flag) { endCapFlag_ = flag; }
    bool getEndCapFlag() const;
    bool hasEndCapFlag() const { return endCapFlag_.has_value(); }

    // Texts of the stack files; values outside the enumerations print as "Unknown",
    // unknown texts parse to one past the last enumerator.
    static std::string toString(MPrimitive geometry);
    static MPrimitive toPrimitive(const std::string& text);
    static std::string toString(RenderingMode mode);
    static RenderingMode toRenderingMode(const std::string& text);

private:
    std::optional<MPrimitive> geometry_;
    std::optional<RenderingMode> renderingMode_;
    std::optional<float> surfaceOpacity_;
    std::optional<float> surfaceShininess_;
    std::optional<unsigned int> quadMeshWidth_;
    std::optional<unsigned int> quadMeshHeight_;
    std::optional<bool> economicRendering_;
    std::optional<bool> beginCapFlag_;
    std::optional<bool> endCapFlag_;
};

#endif
