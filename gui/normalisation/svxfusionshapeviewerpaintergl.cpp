/*
 * Creates and destroys the painter, adding no work of its own.
 */
#include "gui/normalisation/svxfusionshapeviewerpaintergl.h"

SVXFusionShapeViewerPainterGL::SVXFusionShapeViewerPainterGL() = default;

SVXFusionShapeViewerPainterGL::~SVXFusionShapeViewerPainterGL() = default;
