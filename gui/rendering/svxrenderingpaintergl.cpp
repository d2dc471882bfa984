/*
 * Draws one model either through a painter for each item or through a single painter for the
 * reconstructed whole. setModel makes the choice and stores it in itemMode_ and modelMode_; item
 * changes then touch only that item's painter in the first case, while added, removed or moved
 * geometry rebuilds the whole in the second. Item changes are ignored while valid_ is false, which
 * lasts until setModel meets a rendering mode it knows.
 */
#include "gui/rendering/svxrenderingpaintergl.h"

#include <algorithm>

#include "foundation/exception.h"
#include "geometry/boundingbox.h"
#include "geometry/shape.h"
#include "gui/rendering/svxmodelitempaintergl.h"
#include "gui/rendering/svxmodelpaintergl.h"
#include "stack/model.h"
#include "stack/modelitem.h"
#include "stack/modelproperties.h"

SVXRenderingPainterGL::SVXRenderingPainterGL()
    : model_(nullptr), valid_(false), itemMode_(false), modelMode_(false)
{
}

SVXRenderingPainterGL::~SVXRenderingPainterGL() = default;

DisplayModeGL SVXRenderingPainterGL::displayMode() const
{
    switch (static_cast<int>(model_->getProperties().getRenderingMode())) {
    case DotRendering: return DisplaySymbol;
    case CurveRendering: return DisplayCurve;
    case WireframeRendering: return DisplayMesh;
    case SurfaceRendering: return DisplaySurface;
    default: break;
    }
    raise<ValueError>("DisplayModeGL SVXRenderingPainterGL::displayMode() const", "Unexpected model rendering mode");
}

void SVXRenderingPainterGL::setModel(const Model& model)
{
    clear();
    // Set before displayMode can throw, so that a painter with an unknown mode is still found by
    // its model and can be set again. The flags cleared next make glDraw draw nothing in the
    // meantime.
    model_ = &model;
    valid_ = false;
    itemMode_ = modelMode_ = false;
    const DisplayModeGL mode = displayMode();
    // Points are drawn item by item whatever the mode, so a point model in Surface mode has both
    // flags true but no modelPainter_.
    itemMode_ = model.getProperties().getGeometry() == Polypoint || mode == DisplaySymbol || mode == DisplayCurve;
    modelMode_ = mode == DisplayMesh || mode == DisplaySurface;
    valid_ = true;
    if (itemMode_) {
        for (int i = 0; i < model.getNumItems(); ++i) initItemPainter(*model.getItem(i));
    } else if (model.getNumItems() > 0) {
        // Skipped for a model without items, because SVXModelPainterGL::setModel reads item 0.
        initModelPainter();
    }
}

void SVXRenderingPainterGL::clear()
{
    modelPainter_.reset();
    itemPainters_.clear();
}

void SVXRenderingPainterGL::initItemPainter(const ModelItem& item)
{
    auto painter = std::make_unique<SVXModelItemPainterGL>();
    painter->setItem(item);
    itemPainters_.push_back(std::move(painter));
}

void SVXRenderingPainterGL::initModelPainter()
{
    auto painter = std::make_unique<SVXModelPainterGL>();
    painter->setModel(*model_);
    modelPainter_ = std::move(painter);
}

void SVXRenderingPainterGL::dropItemPainters(const ModelItem& item)
{
    // Compares addresses only and does not read the item.
    itemPainters_.erase(std::remove_if(itemPainters_.begin(), itemPainters_.end(),
                                       [&item](const auto& p) { return p->getItem() == &item; }),
                        itemPainters_.end());
}

void SVXRenderingPainterGL::addItem(const ModelItem& item)
{
    if (!valid_) return;
    if (itemMode_) {
        initItemPainter(item);
        return;
    }
    clear();
    initModelPainter();
}

void SVXRenderingPainterGL::removeItem(const ModelItem& item)
{
    if (!valid_) return;
    if (itemMode_) {
        dropItemPainters(item);
        return;
    }
    // The rebuild uses the items the model holds now, so the item must have left the model before
    // this call.
    clear();
    if (model_->getNumItems() > 0) initModelPainter();
}

void SVXRenderingPainterGL::processItemVertexChange(const ModelItem& item)
{
    if (!valid_) return;
    if (itemMode_) {
        dropItemPainters(item);
        initItemPainter(item);
        return;
    }
    clear();
    if (model_->getNumItems() > 0) initModelPainter();
}

// A whole-model painter takes its attributes from the model's item properties, not from single
// items, so it has nothing to redo here.
void SVXRenderingPainterGL::processItemAttributeChange(const ModelItem& item)
{
    if (valid_ && itemMode_) {
        dropItemPainters(item);
        initItemPainter(item);
    }
}

void SVXRenderingPainterGL::processModelAttributeChange()
{
    if (model_) setModel(*model_);
}

void SVXRenderingPainterGL::glDraw() const
{
    if (itemMode_) {
        for (const auto& p : itemPainters_) p->glDraw();
    } else if (modelPainter_) {
        modelPainter_->glDraw();
    }
}

bool SVXRenderingPainterGL::isOpaque() const { return modelPainter_ ? modelPainter_->isOpaque() : true; }

BoundingBox<float> SVXRenderingPainterGL::boundingBox() const
{
    if (modelMode_ && modelPainter_ && modelPainter_->getShape()) return modelPainter_->getShape()->boundingBox();
    // Reached in item mode or without a whole-model shape; if there are no item shapes either, the
    // box is returned as constructed.
    BoundingBox<float> box;
    for (const auto& p : itemPainters_)
        if (p->getShape()) box = box.merge(p->getShape()->boundingBox());
    return box;
}
