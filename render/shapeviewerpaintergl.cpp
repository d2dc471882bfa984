/*
 * Passes each query and drawing call on to the current proxy and caches nothing, so setting
 * another proxy or null takes effect at the next call.
 */
#include "render/shapeviewerpaintergl.h"

#include "geometry/shape.h"
#include "render/shapepaintergl.h"

ShapeViewerPainterGL::ShapeViewerPainterGL() : selected_(false), nameCounter_(1), proxy_(nullptr)
{
}

ShapeViewerPainterGL::~ShapeViewerPainterGL() = default;

BoundingBox<float> ShapeViewerPainterGL::boundingBox() const
{
    if (!proxy_ || !proxy_->getShape()) return BoundingBox<float>();
    return proxy_->getShape()->boundingBox();
}

bool ShapeViewerPainterGL::isOpaque() const
{
    return proxy_ ? proxy_->isOpaque() : true;
}

void ShapeViewerPainterGL::glDraw() const
{
    if (proxy_) proxy_->glDraw();
}
