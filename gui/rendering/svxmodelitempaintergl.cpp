/*
 * Turns one model item into a shape in stack coordinates and a painter for it, both replaced at
 * each setItem. The painter is stored as the last step, so after a failure getShape gives null and
 * glDraw does nothing. Colours, sizes and display mode are read in setItem, so a later change to
 * them shows only after another call.
 */
#include "gui/rendering/svxmodelitempaintergl.h"

#include "geometry/curve.h"
#include "geometry/vertices.h"
#include "gui/framework/svxstack.h"
#include "gui/rendering/convertproperties.h"
#include "imaging/pixelcalibration.h"
#include "render/curvepaintergl.h"
#include "render/verticespaintergl.h"
#include "stack/model.h"
#include "stack/modelitem.h"
#include "stack/modelproperties.h"
#include "stack/stackslice.h"

SVXModelItemPainterGL::SVXModelItemPainterGL() : item_(nullptr) {}

SVXModelItemPainterGL::~SVXModelItemPainterGL() = default;

const Shape<float>* SVXModelItemPainterGL::getShape() const { return painter_ ? painter_->getShape() : nullptr; }

void SVXModelItemPainterGL::setItem(const ModelItem& item)
{
    painter_.reset();
    shape_.reset();
    item_ = &item;
    const Model& model = *item.getModel();
    const Stack& stack = *item.getSlice()->getStack();
    ShapePainterAttributesGL attributes = convertProperties(item.getProperties(), model.getItemProperties());

    const bool points = model.getProperties().getGeometry() == Polypoint;
    std::unique_ptr<ShapePainterGL<float>> painter;
    if (points) {
        painter = std::make_unique<VerticesPainterGL<float>>();
        attributes.setDisplayMode(DisplaySymbol);
    } else {
        painter = std::make_unique<CurvePainterGL<float>>();
        attributes.setDisplayMode(model.getProperties().getRenderingMode() == DotRendering ? DisplaySymbol
                                                                                           : DisplayCurve);
    }
    painter->setAttributes(attributes);
    // The shape is in stack coordinates, so the point size is scaled by the pixel width: size 4
    // with a width of 0.5 gives 2.
    attributes.setSymbolSize(attributes.getSymbolSize() * stack.getDefaultPixelCalibration().getPixelWidth());
    painter->setAttributes(attributes);

    // Throws std::bad_cast for a stack that is not an SVXStack; painter_ is still null then.
    const SVXStack& graphical = dynamic_cast<const SVXStack&>(stack);
    shape_.reset(graphical.getReconstruction().apply(item));
    painter->setShape(*shape_);
    painter_ = std::move(painter);
}

void SVXModelItemPainterGL::glDraw() const
{
    if (painter_) painter_->glDraw();
}
