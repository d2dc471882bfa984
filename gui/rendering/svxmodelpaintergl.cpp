/*
 * Reconstructs the contours of a model together and draws them as one object. setModel asks
 * simpleCurveStack whether the contours can be joined: if so, they are resampled into a quad mesh
 * with caps, otherwise they are drawn as a stack of curves. Either way the shape handed to the
 * painter is kept in shape_, and painter_ is stored last, so a failed setModel leaves nothing to
 * draw.
 */
#include "gui/rendering/svxmodelpaintergl.h"

#include "geometry/curvestack.h"
#include "geometry/quadmesh.h"
#include "gui/framework/svxstack.h"
#include "gui/rendering/convertproperties.h"
#include "render/curvestackpaintergl.h"
#include "render/quadmeshpaintergl.h"
#include "stack/model.h"
#include "stack/modelitem.h"
#include "stack/modelproperties.h"
#include "stack/stackslice.h"

SVXModelPainterGL::SVXModelPainterGL() : model_(nullptr) {}

SVXModelPainterGL::~SVXModelPainterGL() = default;

const Shape<float>* SVXModelPainterGL::getShape() const { return painter_ ? painter_->getShape() : nullptr; }

bool SVXModelPainterGL::simpleCurveStack(const CurveStack<float>& stack)
{
    const int height = stack.getHeight();
    if (height > 0 && stack[0].getNumVertices() == 0) return false;
    for (int i = 1; i < height; ++i) {
        if (stack[i].getNumVertices() == 0) return false;
        // Component 2 of the first vertex serves as the depth of the whole contour. Depths 0, 1, 2
        // pass, while 0, 1, 1 fail at i = 2.
        if (stack[i][0][2] == stack[i - 1][0][2]) return false;
    }
    return true;
}

void SVXModelPainterGL::setModel(const Model& model)
{
    painter_.reset();
    shape_.reset();
    model_ = &model;
    const ModelItem& first = *model.getItem(0);
    const SVXStack& stack = dynamic_cast<const SVXStack&>(*first.getSlice()->getStack());
    std::unique_ptr<Shape<float>> reconstructed(stack.getReconstruction().apply(model));
    const auto& contours = dynamic_cast<const CurveStack<float>&>(*reconstructed);

    const ModelProperties& properties = model.getProperties();
    ShapePainterAttributesGL attributes =
        convertProperties(properties, model.getItemProperties(), model.getItemProperties());

    std::unique_ptr<ShapePainterGL<float>> painter;
    if (simpleCurveStack(contours)) {
        // A model with a single item gets a mesh one row high, whatever height the properties ask
        // for.
        const int height = model.getNumItems() < 2 ? 1 : static_cast<int>(properties.getQuadMeshHeight());
        const int width = static_cast<int>(properties.getQuadMeshWidth());
        auto mesh = std::make_unique<QuadMesh<float>>(3, height, width, 0, 0, false);
        contours.resample(*mesh);
        mesh->buildCaps();
        painter = std::make_unique<QuadMeshPainterGL<float>>();
        attributes.setDisplayMode(properties.getRenderingMode() == WireframeRendering ? DisplayMesh : DisplaySurface);
        painter->setShape(*mesh);
        shape_ = std::move(mesh);
    } else {
        painter = std::make_unique<CurveStackPainterGL<float>>();
        attributes.setDisplayMode(DisplayCurve);
        painter->setShape(contours);
        // Moving the pointer leaves the object where it is, so the shape given to the painter
        // stays valid.
        shape_ = std::move(reconstructed);
    }
    painter->setAttributes(attributes);
    painter_ = std::move(painter);
}

void SVXModelPainterGL::glDraw() const
{
    if (painter_) painter_->glDraw();
}

bool SVXModelPainterGL::isOpaque() const { return painter_ ? painter_->isOpaque() : true; }
