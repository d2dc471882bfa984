#ifndef RENDER_SOLIDGL_H
#define RENDER_SOLIDGL_H

#include "render/shapepainterattributesgl.h"

// The solid vertex symbols, centred on the origin of the current model-view frame,
// of the volume of the sphere of radius r, one normal per face, faces counter-clockwise
// seen from outside. Point symbols (None, Dot) draw nothing.
namespace solidgl {

void sphere(float r);
void cube(float r);
void tetrahedron(float r);
void diamond(float r);
void draw(VertexSymbolGL symbol, float r);
bool isSolid(VertexSymbolGL symbol);

// A display list of the symbol of radius r in the current context; 0 (nothing
// compiled) while a list is being compiled already. Release it with release.
unsigned int compile(VertexSymbolGL symbol, float r);
void release(unsigned int list);

// The colour (with the transparency's alpha) as lit material and the shininess,
// when the attributes carry them.
void setColorAndMaterial(const ShapePainterAttributesGL& attributes);

// Whether a point size or line width may be handed to OpenGL (which refuses any
// value that is not positive and keeps the previous one).
inline bool isDrawableSize(float s) { return s > 0.0f; }

// A transparency as an alpha byte: truncated toward zero to an integer, then taken
// modulo 256; NaN gives 0 and values beyond the int range the range's end.
unsigned char alphaByte(float transparency);

} // namespace solidgl

#endif
