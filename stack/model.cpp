/*
 * Holds a model's name, drawing properties and optional contour settings, and tests its items
 * against those of another model. The constructor fills both property sets with defaults, and the
 * setters copy new values into the existing objects, so references handed out earlier stay valid.
 */
#include "stack/model.h"

#include <iostream>

#include "imaging/snakeconfig.h"
#include "linalg/vorlavector.h"
#include "stack/modelitem.h"
#include "stack/modelitemproperties.h"
#include "stack/modelproperties.h"
#include "stack/stackslice.h"

Model::Model()
    : name_("<model>"), properties_(std::make_unique<ModelProperties>()),
      itemProperties_(std::make_unique<ModelItemProperties>())
{
    properties_->setGeometry(Polygon);
    properties_->setRenderingMode(SurfaceRendering);
    properties_->setSurfaceOpacity(255);
    properties_->setSurfaceShininess(32);
    properties_->setQuadMeshWidth(100);
    properties_->setQuadMeshHeight(100);
    properties_->setEconomicRendering(false);
    Vector<int> red(3);
    red[0] = 255;
    red[1] = 0;
    red[2] = 0;
    // Items fall back on this set where their own properties define nothing, as
    // ModelItem::rectifyBox does for point size and line width.
    itemProperties_->setColor(red);
    itemProperties_->setVertexSymbol(SphereSymbol);
    itemProperties_->setLineWidth(1);
    itemProperties_->setPointSize(3);
    itemProperties_->setVertexSymbolFilling(true);
    itemProperties_->setRenderingVisibility(true);
}

Model::~Model()
{
    properties_.reset();
    itemProperties_.reset();
}

void Model::setSnakeConfig(const SnakeConfig& config)
{
    // Created once and then assigned to, so a pointer from getSnakeConfig survives later calls.
    if (!snakeConfig_) snakeConfig_ = std::make_unique<SnakeConfig>();
    *snakeConfig_ = config;
}

// The items keep their vertices as drawn, whatever the new geometry: the steps of
// the history address them by index, and every surface turns its contours one way.
void Model::setProperties(const ModelProperties& properties) { *properties_ = properties; }

void Model::setItemProperties(const ModelItemProperties& properties) { *itemProperties_ = properties; }

// The test has a direction: this model's items are the containers and the other model's items the
// contents, so swapping the two can change the answer.
bool Model::partiallyContains(const Model& other) const
{
    if (properties_->getGeometry() != Polygon) return false;
    for (int i = 0; i < other.getNumItems(); ++i) {
        const ModelItem* item = other.getItem(i);
        const StackSlice* slice = item->getSlice();
        // An item without a slice has nothing to be compared with.
        if (!slice) continue;
        // Asking the slice for its items of this model limits the contour tests to candidates on
        // the same slice.
        for (const ModelItem* mine : slice->intersection(*this))
            if (mine->partiallyContains(*item)) return true;
    }
    return false;
}

void Model::print(const std::string& title) const
{
    if (!title.empty()) std::cout << title << '\n';
    std::cout << "  Name = " << name_ << '\n';
    std::cout << "  --- end attributes ---\n";
}
