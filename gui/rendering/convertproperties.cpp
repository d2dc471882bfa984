/*
 * Builds the painter attributes of an item by taking each property from the item where it defines
 * one and from the defaults otherwise. The second overload calls the first and adds what belongs
 * to the model as a whole. Neither sets a display mode, so the caller has to choose it.
 */
#include "gui/rendering/convertproperties.h"

#include "linalg/vorlavector.h"
#include "stack/modelitemproperties.h"
#include "stack/modelproperties.h"

ShapePainterAttributesGL convertProperties(const ModelItemProperties& item, const ModelItemProperties& defaults)
{
    const Vector<int>& colour = item.definesColor() ? item.getColor() : defaults.getColor();
    const VertexSymbol symbol = item.definesVertexSymbol() ? item.getVertexSymbol() : defaults.getVertexSymbol();
    const float lineWidth = item.definesLineWidth() ? item.getLineWidth() : defaults.getLineWidth();
    const float pointSize = item.definesPointSize() ? item.getPointSize() : defaults.getPointSize();
    const bool visible =
        item.definesRenderingVisibility() ? item.getRenderingVisibility() : defaults.getRenderingVisibility();

    ShapePainterAttributesGL attributes;
    attributes.setColor(colour);
    attributes.setVisibility(visible);
    // The cast to int lets the switch take TetrahedronSymbol + 1, which selects no symbol. A value
    // without a case keeps the symbol the attributes were constructed with.
    switch (static_cast<int>(symbol)) {
    case CubeSymbol: attributes.setVertexSymbol(SymbolCube); break;
    case DotSymbol: attributes.setVertexSymbol(SymbolDot); break;
    case DiamondSymbol: attributes.setVertexSymbol(SymbolDiamond); break;
    case SphereSymbol: attributes.setVertexSymbol(SymbolSphere); break;
    case TetrahedronSymbol: attributes.setVertexSymbol(SymbolTetrahedron); break;
    case TetrahedronSymbol + 1: attributes.setVertexSymbol(SymbolNone); break;
    default: break;
    }
    attributes.setSymbolSize(pointSize);
    attributes.setLineWidth(lineWidth);
    return attributes;
}

ShapePainterAttributesGL convertProperties(const ModelProperties& model, const ModelItemProperties& item,
                                           const ModelItemProperties& defaults)
{
    ShapePainterAttributesGL attributes = convertProperties(item, defaults);
    attributes.setTransparency(model.getSurfaceOpacity());
    attributes.setShininess(model.getSurfaceShininess());
    // When the model has no such flag, the cap setting the attributes were constructed with stays.
    if (model.hasBeginCapFlag()) attributes.setBeginCapFlag(model.getBeginCapFlag());
    if (model.hasEndCapFlag()) attributes.setEndCapFlag(model.getEndCapFlag());
    return attributes;
}
