#include "gui/views/svxslicewidgetcanvas.h"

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
    return model && model->getProperties().definesGeometry() ? model->getProperties().getGeometry() : Polygon;
}

float opacityOf(const ModelItem& item)
{
    const Model* model = item.getModel();
    return model && model->getProperties().definesSurfaceOpacity() ? model->getProperties().getSurfaceOpacity() : 255.0f;
}

QColor colourOf(const ModelItemProperties& attributes)
{
    const Vector<int>& rgb = attributes.getColor();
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
    return item.getSize() > 0 && item.selection.isComplete();
}

} // namespace

SVXSliceWidgetCanvas::SVXSliceWidgetCanvas(QWidget* parent)
    : SVXImageWidgetCanvas(parent), slice_(nullptr), mode_(AllgroundMode)
{
}

void SVXSliceWidgetCanvas::setSlice(StackSlice& slice) { slice_ = &slice; }

StackSlice& SVXSliceWidgetCanvas::getSlice()
{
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
    SVXImageWidgetCanvas::clear();
}

void SVXSliceWidgetCanvas::paintGL()
{
    beforePaintGL();
    if (mode_ == BackgroundMode || mode_ == AllgroundMode) paintImageGL();
    glMatrixMode(GL_MODELVIEW);
    if (slice_ && (mode_ == ForegroundMode || mode_ == AllgroundMode)) paintItems(*slice_);
    paintExtraPainters();
}

void SVXSliceWidgetCanvas::paintItems(const StackSlice& slice)
{
    QPainter painter(paintDevice());
    initPainterTransform(painter);
    paintItems(slice, painter);
    painter.end();
}

void SVXSliceWidgetCanvas::paintItems(const StackSlice& slice, QPainter& painter)
{
    // Items wholly outside the view (with room for pens, symbols and marks) are skipped.
    const float z = getZoomFactor();
    const int margin = 8 + vorla::truncToInt(std::ceil(8.0f / (z * std::min(betaWidth(), betaHeight()))));
    const QRect view = currentView();
    for (int i = 0; i < slice.getNumItems(); ++i) {
        const ModelItem& item = *slice.getItem(i);
        if (item.getSize() > 0 && hasImageSize()) {
            const ModelItemProperties attributes = attributesOf(item);
            const int reach = margin + vorla::truncToInt(std::max(attributes.getLineWidth(), 2 * attributes.getPointSize()));
            const QRect box = polygonOf(item).boundingRect().adjusted(-reach, -reach, reach, reach);
            if (!box.intersects(view)) continue;
        }
        paintItem(item, painter);
    }
}

void SVXSliceWidgetCanvas::paintItem(const ModelItem& item, QPainter& painter)
{
    if (geometryOf(item) == Polypoint)
        paintPointsItem(item, painter);
    else
        paintContourItem(item, painter);
    paintItemSelection(item, painter);
}

void SVXSliceWidgetCanvas::paintContourItem(const ModelItem& item, QPainter& painter)
{
    const ModelItemProperties attributes = attributesOf(item);
    const float lineWidth = attributes.getLineWidth();
    const bool highlighted = SVXPreferences::getHighlightSelectedItems() && fullySelected(item);
    QPen pen(colourOf(attributes));
    pen.setStyle(Qt::SolidLine);
    pen.setJoinStyle(Qt::RoundJoin);
    if (lineWidth * getZoomFactor() < 1.0f) {
        pen.setCosmetic(true);
        pen.setWidth(highlighted ? 3 : 0);
    } else {
        pen.setCosmetic(false);
        pen.setWidth(vorla::truncToInt(lineWidth) + (highlighted ? 2 : 0));
    }
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const QPolygon points = polygonOf(item);
    if (geometryOf(item) == Polyline)
        painter.drawPolyline(points);
    else
        painter.drawPolygon(points);
}

void SVXSliceWidgetCanvas::paintPointsItem(const ModelItem& item, QPainter& painter)
{
    const ModelItemProperties attributes = attributesOf(item);
    const QColor colour = colourOf(attributes);
    QPen pen(colour, 0);
    pen.setJoinStyle(Qt::MiterJoin);
    const int width = getZoomFactor() >= 1.0f ? vorla::truncToInt(attributes.getLineWidth()) : 0;
    pen.setWidth(width);
    const bool filled = attributes.getVertexSymbolFilling();
    const qreal opacity = painter.opacity();
    if (filled) {
        painter.setBrush(QBrush(colour.darker(200), Qt::SolidPattern));
        painter.setOpacity(opacityOf(item) / 255.0);
    } else {
        painter.setBrush(Qt::NoBrush);
    }
    const int s = vorla::truncToInt(attributes.getPointSize());
    const VertexSymbol symbol = attributes.getVertexSymbol();
    const bool highlight = SVXPreferences::getHighlightSelectedItems();
    const Vertices<int>& vertices = item.getVertices();
    for (int i = 0; i < vertices.getNumVertices(); ++i) {
        const Vector<int>& v = vertices.vertex(i);
        const int x = v[0];
        const int y = v[1];
        pen.setWidth(highlight && item.selection.isSelected(i) ? width + 2 : width);
        painter.setPen(pen);
        switch (symbol) {
        case CubeSymbol: {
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
            painter.translate(-0.5, -0.5);
            painter.drawRect(QRect(QPoint(x, y), QPoint(x, y)));
            painter.translate(0.5, 0.5);
            break;
        }
        }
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
    painter.resetTransform();
    painter.setPen(Qt::black);
    const double zx = static_cast<double>(getZoomFactor()) * betaWidth();
    const double zy = static_cast<double>(getZoomFactor()) * betaHeight();
    const QPoint origin = getViewOrigin();
    const Vertices<int>& vertices = item.getVertices();
    for (int i = 0; i < vertices.getNumVertices(); ++i) {
        if (!item.selection.isSelected(i)) continue;
        const Vector<int>& v = vertices.vertex(i);
        const int X = vorla::truncToInt(std::floor(zx * (v[0] - origin.x() + 0.5)));
        const int Y = vorla::truncToInt(std::floor(zy * (v[1] - origin.y() + 0.5)));
        if (i == 0) {
            painter.setBrush(QBrush(Qt::yellow, Qt::SolidPattern));
            painter.drawEllipse(QRect(QPoint(X - 4, Y - 4), QPoint(X + 4, Y + 4)));
            painter.drawEllipse(QRect(QPoint(X - 1, Y - 1), QPoint(X + 1, Y + 1)));
            painter.setBrush(Qt::NoBrush);
        } else {
            painter.fillRect(QRect(QPoint(X - 2, Y - 2), QPoint(X + 3, Y + 3)), Qt::white);
            painter.drawRect(QRect(QPoint(X - 3, Y - 3), QPoint(X + 3, Y + 3)));
            painter.drawRect(QRect(QPoint(X - 1, Y - 1), QPoint(X + 1, Y + 1)));
        }
    }
    painter.restore();
}
