/*
 * Manages the lifetime of a map's views: those still listed at destruction are deleted, while a
 * removed one is only unlisted.
 */
#include "gui/normalisation/svxdensitymap.h"

#include <algorithm>

#include "geometry/shape.h"
#include "render/shapepaintergl.h"

SVXDensityMap::SVXDensityMap() = default;

SVXDensityMap::~SVXDensityMap()
{
    for (PainterGL<float>* view : views_) destroyView(view);
}

void SVXDensityMap::addView(PainterGL<float>* view)
{
    views_.push_back(view);
}

void SVXDensityMap::removeView(PainterGL<float>* view)
{
    views_.erase(std::remove(views_.begin(), views_.end(), view), views_.end());
}

void SVXDensityMap::destroyView(PainterGL<float>* view)
{
    // The shape is fetched while the painter still exists and deleted after it, so the painter
    // does not outlive what it draws. A null view is harmless.
    const Shape<float>* shape = nullptr;
    if (auto* painter = dynamic_cast<ShapePainterGL<float>*>(view)) shape = painter->getShape();
    delete view;
    delete shape;
}
