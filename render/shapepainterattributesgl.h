#ifndef RENDER_SHAPEPAINTERATTRIBUTESGL_H
#define RENDER_SHAPEPAINTERATTRIBUTESGL_H

#include <string>

#include "linalg/vorlavector.h"

// How a shape painter shows its shape.
enum DisplayModeGL {
    DisplayNone = 0,
    DisplaySymbol = 1,
    DisplayCurve = 2,
    DisplaySymbolCurve = 3,
    DisplayMesh = 4,
    DisplaySurface = 5
};

// How a vertex is shown: points (None, Dot) or solids of the symbol size's volume.
enum VertexSymbolGL {
    SymbolNone = 0,
    SymbolDot = 1,
    SymbolSphere = 2,
    SymbolCube = 3,
    SymbolTetrahedron = 4,
    SymbolDiamond = 5
};

// Eleven optional drawing attributes, each absent or present with a value. Every
// walk over them (update, intersection, printing) goes in declaration order.
class ShapePainterAttributesGL
{
public:
    ShapePainterAttributesGL();
    ShapePainterAttributesGL(const ShapePainterAttributesGL& other);
    virtual ~ShapePainterAttributesGL();
    ShapePainterAttributesGL& operator=(const ShapePainterAttributesGL& other);

    // Makes every attribute absent.
    virtual void clear();
    // Takes over every attribute present in other.
    virtual void update(const ShapePainterAttributesGL& other);
    // The attributes present in both sets with equal values.
    ShapePainterAttributesGL intersection(const ShapePainterAttributesGL& other) const;
    // True only when all eleven attributes are present in the intersection.
    bool operator==(const ShapePainterAttributesGL& other) const;
    bool operator!=(const ShapePainterAttributesGL& other) const { return !(*this == other); }
    void print(const std::string& name) const;

    void setColor(const Vector<int>& color);
    const Vector<int>& getColor() const;
    bool useColor() const { return hasColor_; }
    void setDisplayMode(DisplayModeGL mode);
    DisplayModeGL getDisplayMode() const;
    bool useDisplayMode() const { return hasDisplayMode_; }
    void setLineWidth(float width);
    float getLineWidth() const;
    bool useLineWidth() const { return hasLineWidth_; }
    void setTransparency(float transparency);
    float getTransparency() const;
    bool useTransparency() const { return hasTransparency_; }
    void setShininess(float shininess);
    float getShininess() const;
    bool useShininess() const { return hasShininess_; }
    void setSmoothing(int smoothing);
    int getSmoothing() const;
    bool useSmoothing() const { return hasSmoothing_; }
    void setSymbolSize(float size);
    float getSymbolSize() const;
    bool useSymbolSize() const { return hasSymbolSize_; }
    void setVertexSymbol(VertexSymbolGL symbol);
    VertexSymbolGL getVertexSymbol() const;
    bool useVertexSymbol() const { return hasVertexSymbol_; }
    void setVisibility(bool visible);
    bool getVisibility() const;
    bool useVisibility() const { return hasVisibility_; }
    void setBeginCapFlag(bool flag);
    bool getBeginCapFlag() const;
    bool hasBeginCapFlag() const { return hasBeginCapFlag_; }
    void setEndCapFlag(bool flag);
    bool getEndCapFlag() const;
    bool hasEndCapFlag() const { return hasEndCapFlag_; }

private:
    Vector<int> color_;
    DisplayModeGL displayMode_;
    float lineWidth_;
    float transparency_;
    float shininess_;
    int smoothing_;
    float symbolSize_;
    VertexSymbolGL vertexSymbol_;
    bool visibility_;
    bool beginCapFlag_;
    bool endCapFlag_;

    bool hasColor_;
    bool hasDisplayMode_;
    bool hasLineWidth_;
    bool hasTransparency_;
    bool hasShininess_;
    bool hasSmoothing_;
    bool hasSymbolSize_;
    bool hasVertexSymbol_;
    bool hasVisibility_;
    bool hasBeginCapFlag_;
    bool hasEndCapFlag_;
};

#endif
