#ifndef GUI_RENDERING_CONVERTPROPERTIES_H
#define GUI_RENDERING_CONVERTPROPERTIES_H

#include "render/shapepainterattributesgl.h"

class ModelItemProperties;
class ModelProperties;

// Painter attributes of an item: each of colour, vertex symbol, line width, point
// size and visibility from the item when it defines it, else from the defaults.
ShapePainterAttributesGL convertProperties(const ModelItemProperties& item, const ModelItemProperties& defaults);
// Those of the item, with the model's opacity, shininess and cap flags.
ShapePainterAttributesGL convertProperties(const ModelProperties& model, const ModelItemProperties& item,
                                           const ModelItemProperties& defaults);

#endif
