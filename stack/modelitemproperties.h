#ifndef STACK_MODELITEMPROPERTIES_H
#define STACK_MODELITEMPROPERTIES_H

#include <iosfwd>
#include <optional>
#include <string>

#include "linalg/vorlavector.h"

// Symbol drawn at a vertex in three dimensions. Parsing an unknown text gives the
// value one past the last enumerator, hence the fixed underlying type.
enum VertexSymbol : int { CubeSymbol = 0, DotSymbol = 1, DiamondSymbol = 2, SphereSymbol = 3, TetrahedronSymbol = 4 };

// Optional drawing attributes of model items: each is undefined until set. A model
// holds the defaults of its items; an item holds only what differs from them.
// Getters need a defined attribute and raise ProgramError otherwise.
class ModelItemProperties
{
public:
    ModelItemProperties();
    ModelItemProperties(const ModelItemProperties& p);
    ModelItemProperties& operator=(const ModelItemProperties& p);
    ~ModelItemProperties();

    void clear();
    // Takes every attribute that p defines.
    void update(const ModelItemProperties& p);
    // The attributes both sets define with equal values.
    ModelItemProperties intersection(const ModelItemProperties& p) const;
    bool operator==(const ModelItemProperties& p) const;
    bool operator!=(const ModelItemProperties& p) const { return !(*this == p); }
    void setDefaults();
    bool definesAny() const;

    // What this set defines and p leaves undefined or defines otherwise.
    ModelItemProperties operator-(const ModelItemProperties& p) const;
    // This set completed by what only p defines.
    ModelItemProperties operator+(const ModelItemProperties& p) const;

    void setColor(const Vector<int>& color);
    const Vector<int>& getColor() const;
    bool definesColor() const { return color_.has_value(); }

    void setLineWidth(float width) { lineWidth_ = width; }
    float getLineWidth() const;
    bool definesLineWidth() const { return lineWidth_.has_value(); }

    void setPointSize(float size) { pointSize_ = size; }
    float getPointSize() const;
    bool definesPointSize() const { return pointSize_.has_value(); }

    void setVertexSymbol(VertexSymbol symbol) { vertexSymbol_ = symbol; }
    VertexSymbol getVertexSymbol() const;
    bool definesVertexSymbol() const { return vertexSymbol_.has_value(); }

    void setVertexSymbolFilling(bool filling) { vertexSymbolFilling_ = filling; }
    bool getVertexSymbolFilling() const;
    bool definesVertexSymbolFilling() const { return vertexSymbolFilling_.has_value(); }

    void setRenderingVisibility(bool visible) { renderingVisibility_ = visible; }
    bool getRenderingVisibility() const;
    bool definesRenderingVisibility() const { return renderingVisibility_.has_value(); }

    // Texts of the stack files; values outside the enumeration print as "Unknown",
    // unknown texts parse to one past the last enumerator.
    static std::string toString(VertexSymbol symbol);
    static VertexSymbol toVertexSymbol(const std::string& text);

    friend std::ostream& operator<<(std::ostream& out, const ModelItemProperties& p);

private:
    std::optional<Vector<int> > color_;
    std::optional<float> lineWidth_;
    std::optional<float> pointSize_;
    std::optional<VertexSymbol> vertexSymbol_;
    std::optional<bool> vertexSymbolFilling_;
    std::optional<bool> renderingVisibility_;
};

std::ostream& operator<<(std::ostream& out, const ModelItemProperties& p);

#endif
