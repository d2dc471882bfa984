/*
 * Draws a slice's items with QPainter over the image drawn with OpenGL. A frame starts in
 * paintGL(), which hands the slice to paintItems(); that redraws the cached layer if its flag or
 * key says it is stale, copies it to the screen and paints the floating item on top. Each item
 * passes through Attributes, which resolves its look, then through the contour or point routine,
 * and last through the selection marks. Changes to items or models do not show in the key, so they
 * must be announced with updateGL().
 */
#include "gui/views/svxslicewidgetcanvas.h"

#include <algorithm>
#include <cmath>

#include <GL/gl.h>

#include <QtGui/QPainter>
#include <QtGui/QPen>
#include <QtGui/QPolygon>

#include "foundation/exception.h"
#include "geometry/vertices.h"
#include "gui/framework/svxpreferences.h"
#include "linalg/vorlaarithmetic.h"
#include "stack/model.h"
#include "stack/modelitem.h"
#include "stack/modelitemproperties.h"
#include "stack/modelproperties.h"
#include "stack/stackslice.h"

namespace {

// What a new model gives its items and itself.
const Model& newModel()
{
    // Built on first use and kept, since the defaults are read for each item drawn.
    static const Model model;
    return model;
}

// The item's attributes completed by its model's, then by a new model's.
ModelItemProperties attributesOf(const ModelItem& item)
{
    const Model* model = item.getModel();
    ModelItemProperties attributes = item.getProperties();
    if (model) attributes = attributes + model->getItemProperties();
    return attributes + newModel().getItemProperties();
}

MPrimitive geometryOf(const ModelItem& item)
{
    const Model* model = item.getModel();
    // An item without a model, or with a model that leaves the geometry open, is drawn as a closed
    // contour.
    return model && model->getProperties().definesGeometry() ? model->getProperties().getGeometry() : Polygon;
}

float opacityOf(const ModelItem& item)
{
    const Model* model = item.getModel();
    // Opacity runs from 0 to 255, and an undefined one means opaque; paintPointsItem() divides it
    // by 255 for the painter.
    return model && model->getProperties().definesSurfaceOpacity() ? model->getProperties().getSurfaceOpacity() : 255.0f;
}

QColor colourOf(const ModelItemProperties& attributes)
{
    const Vector<int>& rgb = attributes.getColor();
    // A missing component counts as 0 and the others are forced into QColor's range, so a short or
    // out-of-range vector still gives a valid colour.
    const auto channel = [&rgb](int i) { return i < rgb.getSize() ? std::clamp(rgb[i], 0, 255) : 0; };
    return QColor(channel(0), channel(1), channel(2));
}

QPolygon polygonOf(const ModelItem& item)
{
    const Vertices<int>& vertices = item.getVertices();
    const int n = vertices.getNumVertices();
    QPolygon points(n);
    for (int i = 0; i < n; ++i) {
        const Vector<int>& v = vertices.vertex(i);
        points[i] = QPoint(v[0], v[1]);
    }
    return points;
}

bool fullySelected(const ModelItem& item)
{
    // The size test keeps an empty item from counting as selected, whatever its selection reports.
    return item.getSize() > 0 && item.selection.isComplete();
}

// The one-pixel black border of the rectangle, its corners included, the same on
// every paint engine.
void outline(QPainter& painter, const QRect& r)
{
    // QRect's right() and bottom() are the last pixels inside the rectangle, so all four strips
    // stay within r.
    painter.fillRect(QRect(r.left(), r.top(), r.width(), 1), Qt::black);
    painter.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), Qt::black);
    painter.fillRect(QRect(r.left(), r.top(), 1, r.height()), Qt::black);
    painter.fillRect(QRect(r.right(), r.top(), 1, r.height()), Qt::black);
}

} // namespace

// What drawing an item needs of its own and its model's attributes, found once.
struct SVXSliceWidgetCanvas::Attributes {
    explicit Attributes(const ModelItem& item)
        : all(attributesOf(item)), geometry(geometryOf(item)), colour(colourOf(all)), opacity(opacityOf(item))
    {
    }
    // Must stay declared before colour: members are initialised in this order, and colour is
    // computed from all.
    ModelItemProperties all;
    MPrimitive geometry;
    QColor colour;
    float opacity;
};

SVXSliceWidgetCanvas::SVXSliceWidgetCanvas(QWidget* parent)
    : SVXImageWidgetCanvas(parent), slice_(nullptr), mode_(AllgroundMode), floating_(nullptr), layerValid_(false), layerEmpty_(true)
{
}

// The floating item belonged to the former slice, so it is let go. The layer is marked stale
// explicitly because the key compares only addresses, which would match if the same slice were set
// again.
void SVXSliceWidgetCanvas::setSlice(StackSlice& slice)
{
    slice_ = &slice;
    floating_ = nullptr;
    layerValid_ = false;
    layerModels_.clear();
}

StackSlice& SVXSliceWidgetCanvas::getSlice()
{
    // Use hasSlice() first where a canvas without a slice is a normal case.
    if (!slice_) ::raise<ProgramError>("StackSlice& SVXSliceWidgetCanvas::getSlice()", "No slice in this canvas");
    return *slice_;
}

const StackSlice& SVXSliceWidgetCanvas::getSlice() const
{
    if (!slice_)
        ::raise<ProgramError>("const StackSlice& SVXSliceWidgetCanvas::getSlice() const", "No slice in this canvas");
    return *slice_;
}

void SVXSliceWidgetCanvas::clear()
{
    slice_ = nullptr;
    floating_ = nullptr;
    layerValid_ = false;
    layer_ = QImage();
    layerModels_.clear();
    SVXImageWidgetCanvas::clear();
}

void SVXSliceWidgetCanvas::updateGL()
{
    // Only marks the layer; it is redrawn in paintItems() when the scheduled frame comes, so
    // several changes before that frame cost one redraw.
    layerValid_ = false;
    update();
}

void SVXSliceWidgetCanvas::setFloatingItem(const ModelItem* item)
{
    // Setting the same item again keeps the layer. A real change needs a new one: the former item
    // has to be drawn into it and the new one left out.
    if (item == floating_) return;
    floating_ = item;
    updateGL();
}

void SVXSliceWidgetCanvas::paintGL()
{
    // The order is the stacking order: image, then items, then the extra painters on top.
    beforePaintGL();
    if (mode_ == BackgroundMode || mode_ == AllgroundMode) paintImageGL();
    glMatrixMode(GL_MODELVIEW);
    if (slice_ && (mode_ == ForegroundMode || mode_ == AllgroundMode)) paintItems(*slice_);
    paintExtraPainters();
}

SVXSliceWidgetCanvas::LayerKey SVXSliceWidgetCanvas::layerKey() const
{
    LayerKey key;
    key.slice = slice_;
    key.floating = floating_;
    // In device pixels, as this is also the size the layer is allocated with: a 400 by 300 widget
    // at a ratio of 1.5 needs 600 by 450.
    key.size = size() * devicePixelRatioF();
    key.origin = getViewOrigin();
    key.zoom = getZoomFactor();
    key.betaWidth = betaWidth();
    key.betaHeight = betaHeight();
    key.imageSize = hasImageSize();
    return key;
}

void SVXSliceWidgetCanvas::paintItems(const StackSlice& slice)
{
    const LayerKey key = layerKey();
    // The key catches scrolling, zooming and resizing, which need no call of updateGL(); the flag
    // catches changed contents.
    if (!layerValid_ || !(key == layerKey_) || layer_.isNull()) {
        // The pixels are reused while the size stays the same, which is why they must be cleared
        // below before drawing.
        if (layer_.size() != key.size) layer_ = QImage(key.size, QImage::Format_ARGB32_Premultiplied);
        // Lets the layer's painter work in the same logical coordinates as one on the widget.
        layer_.setDevicePixelRatio(devicePixelRatioF());
        layer_.fill(Qt::transparent);
        QPainter layer(&layer_);
        initPainterTransform(layer);
        paintItems(slice, layer, floating_);
        layer.end();
        layerKey_ = key;
        layerValid_ = true;
        layerEmpty_ = slice.getNumItems() == 0;
        layerModels_.clear();
        // The floating item's model is listed too if that item is on the slice, although the item
        // itself is not in the layer. Items without a model add a null entry, which layerShows()
        // can't match.
        for (int i = 0; i < slice.getNumItems(); ++i) {
            const Model* model = slice.getItem(i)->getModel();
            if (std::find(layerModels_.begin(), layerModels_.end(), model) == layerModels_.end())
                layerModels_.push_back(model);
        }
    }
    QPainter painter(paintDevice());
    // Drawn before the image transform is set: the layer is already in view coordinates, and zoom
    // and origin would otherwise be applied twice.
    if (!layerEmpty_) painter.drawImage(QPoint(0, 0), layer_);
    initPainterTransform(painter);
    paintOverlay(slice, painter);
    painter.end();
}

bool SVXSliceWidgetCanvas::layerShows(const Model& model) const
{
    // Compares addresses without following them, so the list may hold models that no longer exist.
    return std::find(layerModels_.begin(), layerModels_.end(), &model) != layerModels_.end();
}

void SVXSliceWidgetCanvas::paintOverlay(const StackSlice& slice, QPainter& painter)
{
    // The pointer is followed here, so it has to be reset before the item is destroyed. An item
    // that has left the slice is not drawn.
    if (floating_ && floating_->getSlice() == &slice) paintItem(*floating_, painter);
}

// Skips no floating item, so a foreign painter gets it together with the others.
void SVXSliceWidgetCanvas::paintItems(const StackSlice& slice, QPainter& painter) { paintItems(slice, painter, nullptr); }

void SVXSliceWidgetCanvas::paintItems(const StackSlice& slice, QPainter& painter, const ModelItem* skip)
{
    // Items wholly outside the view (with room for pens, symbols and marks) are skipped.
    const float z = getZoomFactor();
    // Selection marks keep their size on screen, so their share of the margin grows in image
    // pixels as the zoom falls: with beta factors of 1 it is 8 + 4 = 12 at zoom 2 and 8 + 16 = 24
    // at zoom 0.5.
    const int margin = 8 + vorla::truncToInt(std::ceil(8.0f / (z * std::min(betaWidth(), betaHeight()))));
    const QRect view = currentView();
    // Without an image size nothing is left out.
    const bool culled = hasImageSize();
    for (int i = 0; i < slice.getNumItems(); ++i) {
        const ModelItem& item = *slice.getItem(i);
        if (&item == skip) continue;
        const Attributes attributes(item);
        const QPolygon points = polygonOf(item);
        if (item.getSize() > 0 && culled) {
            // Twice the point size covers the farthest symbol corner, the triangle's tip at about
            // 1.56 times the size.
            const int reach =
                margin + vorla::truncToInt(std::max(attributes.all.getLineWidth(), 2 * attributes.all.getPointSize()));
            const QRect box = points.boundingRect().adjusted(-reach, -reach, reach, reach);
            if (!box.intersects(view)) continue;
        }
        paintItem(item, attributes, points, painter);
    }
}

void SVXSliceWidgetCanvas::paintItem(const ModelItem& item, QPainter& painter)
{
    const Attributes attributes(item);
    paintItem(item, attributes, polygonOf(item), painter);
}

void SVXSliceWidgetCanvas::paintItem(const ModelItem& item, const Attributes& attributes, const QPolygon& points,
                                     QPainter& painter)
{
    if (attributes.geometry == Polypoint)
        paintPointsItem(item, attributes, painter);
    else
        paintContourItem(item, attributes, points, painter);
    // Comes after the item so that the marks lie on top of its lines and symbols.
    paintItemSelection(item, painter);
}

void SVXSliceWidgetCanvas::paintContourItem(const ModelItem& item, QPainter& painter)
{
    const Attributes attributes(item);
    paintContourItem(item, attributes, polygonOf(item), painter);
}

void SVXSliceWidgetCanvas::paintContourItem(const ModelItem& item, const Attributes& attributes,
                                            const QPolygon& points, QPainter& painter)
{
    const float lineWidth = attributes.all.getLineWidth();
    const bool highlighted = SVXPreferences::getHighlightSelectedItems() && fullySelected(item);
    QPen pen(attributes.colour);
    pen.setStyle(Qt::SolidLine);
    pen.setJoinStyle(Qt::RoundJoin);
    // A line thinner than one screen pixel gets a cosmetic pen, whose width ignores the zoom, so
    // that it stays visible: width 1 at zoom 0.5 becomes a hairline, while width 2 at zoom 4
    // covers 8 screen pixels.
    if (lineWidth * getZoomFactor() < 1.0f) {
        pen.setCosmetic(true);
        pen.setWidth(highlighted ? 3 : 0);
    } else {
        pen.setCosmetic(false);
        pen.setWidth(vorla::truncToInt(lineWidth) + (highlighted ? 2 : 0));
    }
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // Only a polyline stays open; drawPolygon() adds the edge from the last vertex to the first.
    if (attributes.geometry == Polyline)
        painter.drawPolyline(points);
    else
        painter.drawPolygon(points);
}

void SVXSliceWidgetCanvas::paintPointsItem(const ModelItem& item, QPainter& painter)
{
    paintPointsItem(item, Attributes(item), painter);
}

void SVXSliceWidgetCanvas::paintPointsItem(const ModelItem& item, const Attributes& attributes, QPainter& painter)
{
    const QColor& colour = attributes.colour;
    QPen pen(colour, 0);
    pen.setJoinStyle(Qt::MiterJoin);
    // Below zoom 1 the width is 0, which Qt draws as a one-pixel line at any scale.
    const int width = getZoomFactor() >= 1.0f ? vorla::truncToInt(attributes.all.getLineWidth()) : 0;
    pen.setWidth(width);
    const bool filled = attributes.all.getVertexSymbolFilling();
    const qreal opacity = painter.opacity();
    if (filled) {
        painter.setBrush(QBrush(colour.darker(200), Qt::SolidPattern));
        // Replaces the painter's opacity for the whole loop, so outline and cross are as
        // translucent as the filling; the former value is put back at the end.
        painter.setOpacity(attributes.opacity / 255.0);
    } else {
        painter.setBrush(Qt::NoBrush);
    }
    const int s = vorla::truncToInt(attributes.all.getPointSize());
    const VertexSymbol symbol = attributes.all.getVertexSymbol();
    const bool highlight = SVXPreferences::getHighlightSelectedItems();
    const Vertices<int>& vertices = item.getVertices();
    for (int i = 0; i < vertices.getNumVertices(); ++i) {
        const Vector<int>& v = vertices.vertex(i);
        const int x = v[0];
        const int y = v[1];
        // Highlighting works per vertex here, whereas a contour is highlighted only when all of it
        // is selected.
        pen.setWidth(highlight && item.selection.isSelected(i) ? width + 2 : width);
        painter.setPen(pen);
        switch (symbol) {
        case CubeSymbol: {
            // The square has the area of a circle of radius s, rounded up: s = 4 gives 7.09, so b
            // = 8 and the rectangle runs from x - 4 to x + 3. The diamond and the triangle below
            // are matched to that area in the same way.
            const int b = vorla::truncToInt(std::ceil(s * std::sqrt(M_PI)));
            const int d = -(b / 2);
            painter.drawRect(QRect(QPoint(x + d, y + d), QPoint(x + d + b - 1, y + d + b - 1)));
            break;
        }
        case DiamondSymbol: {
            const int c = vorla::truncToInt(std::ceil(s * std::sqrt(M_PI / 2)));
            painter.drawPolygon(QPolygon({QPoint(x - c, y), QPoint(x, y + c), QPoint(x + c, y), QPoint(x, y - c)}),
                                Qt::OddEvenFill);
            break;
        }
        case SphereSymbol:
            painter.drawEllipse(QRect(QPoint(x - s, y - s), QPoint(x + s - 1, y + s - 1)));
            break;
        case TetrahedronSymbol: {
            // The first factor turns s into the circumradius of the equal-area equilateral
            // triangle, the second (the cosine of 30 degrees) into half its side: s = 10 gives r =
            // 15 and h = 12.
            const int r = vorla::truncToInt(s * 1.5551203015562138);
            const int h = vorla::truncToInt(r * 0.8660254037844386);
            painter.drawPolygon(QPolygon({QPoint(x, y - r), QPoint(x - h, y + r / 2), QPoint(x + h, y + r / 2)}),
                                Qt::OddEvenFill);
            break;
        }
        default: {
            QPen dot(pen);
            dot.setWidth(0);
            painter.setPen(dot);
            // Integer coordinates lie on pixel centres, so the half-pixel shift makes the unit
            // square frame the vertex's own pixel. It must be undone before the next vertex.
            painter.translate(-0.5, -0.5);
            painter.drawRect(QRect(QPoint(x, y), QPoint(x, y)));
            painter.translate(0.5, 0.5);
            break;
        }
        }
        // The one-pixel dot of the default case gets no centre cross.
        if (symbol == CubeSymbol || symbol == DiamondSymbol || symbol == SphereSymbol || symbol == TetrahedronSymbol) {
            QPen cross(pen);
            cross.setWidth(0);
            painter.setPen(cross);
            painter.drawLine(QPoint(x - s / 2, y), QPoint(x + s / 2, y));
            painter.drawLine(QPoint(x, y - s / 2), QPoint(x, y + s / 2));
        }
    }
    painter.setOpacity(opacity);
}

void SVXSliceWidgetCanvas::paintItemSelection(const ModelItem& item, QPainter& painter)
{
    if (item.selection.isEmpty()) return;
    painter.save();
    // The marks have a fixed size on screen, so the zoom is taken off the painter and only the
    // vertex positions are scaled, by hand.
    painter.resetTransform();
    painter.setPen(Qt::black);
    const double zx = static_cast<double>(getZoomFactor()) * betaWidth();
    const double zy = static_cast<double>(getZoomFactor()) * betaHeight();
    const QPoint origin = getViewOrigin();
    const Vertices<int>& vertices = item.getVertices();
    for (int i = 0; i < vertices.getNumVertices(); ++i) {
        if (!item.selection.isSelected(i)) continue;
        const Vector<int>& v = vertices.vertex(i);
        // The 0.5 aims at the pixel's centre: at scale 2 with origin 10, vertex 12 lands on 2 *
        // 2.5 = 5. Rounding down matters left of the origin, where -0.5 must become -1 and not 0.
        const int X = vorla::truncToInt(std::floor(zx * (v[0] - origin.x() + 0.5)));
        const int Y = vorla::truncToInt(std::floor(zy * (v[1] - origin.y() + 0.5)));
        // The first vertex gets a round yellow mark, which shows where the item starts; the others
        // get square ones.
        if (i == 0) {
            painter.setBrush(QBrush(Qt::yellow, Qt::SolidPattern));
            painter.drawEllipse(QRect(QPoint(X - 4, Y - 4), QPoint(X + 4, Y + 4)));
            painter.drawEllipse(QRect(QPoint(X - 1, Y - 1), QPoint(X + 1, Y + 1)));
            painter.setBrush(Qt::NoBrush);
        } else {
            // The filling goes first, because the outer border then covers its last column and
            // row.
            painter.fillRect(QRect(QPoint(X - 2, Y - 2), QPoint(X + 3, Y + 3)), Qt::white);
            outline(painter, QRect(QPoint(X - 3, Y - 3), QPoint(X + 3, Y + 3)));
            outline(painter, QRect(QPoint(X - 1, Y - 1), QPoint(X + 1, Y + 1)));
        }
    }
    painter.restore();
}
