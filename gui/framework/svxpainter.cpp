/*
 * Draws one model item at a time. The attributes are gathered first, the vertices become integer
 * device points, the transformation is set, and the model's geometry then decides whether the
 * points are joined or each gets a symbol; selection marks come last, on top. The converter,
 * translation and rotation set beforehand stay in force for later items until changed. The drawing
 * helpers work under the pen and transformation that drawItem has set, so they depend on being
 * called after it.
 */
#include "gui/framework/svxpainter.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <QtGui/QBrush>
#include <QtGui/QColor>
#include <QtGui/QPen>
#include <QtGui/QPolygon>
#include <QtGui/QTransform>

#include "gui/framework/svxwmconverter.h"
#include "linalg/vorlaarithmetic.h"
#include "linalg/vorlavector.h"
#include "stack/model.h"
#include "stack/modelitem.h"
#include "stack/modelitemproperties.h"
#include "stack/modelproperties.h"

namespace {

// Symbol and pen sizes beyond any device are drawn at this size.
constexpr int maxSize = 1 << 20;

// The attributes that a new model gives its items.
const ModelItemProperties& newModelAttributes()
{
    // Built once, on the first call. The set is copied because the temporary model is gone at the
    // end of this statement.
    static const ModelItemProperties attributes = Model().getItemProperties();
    return attributes;
}

// A missing component counts as 0 and the others are limited to what QColor accepts: 300 becomes
// 255, -5 becomes 0.
int channel(const Vector<int>& color, int i)
{
    return i < color.getSize() ? std::clamp(color[i], 0, 255) : 0;
}

// A device size from a size in slice pixels: truncated, converted, at least 1.
int deviceSize(const SVXWMConverter& converter, float size)
{
    // The upper limit also keeps the symbol arithmetic within int: 2 * s + 1 is at most 2097153.
    return std::clamp(converter.lengthToModel(vorla::truncToInt(size)), 1, maxSize);
}

// One axis of the converter's world-to-model mapping, the arithmetic of xToModel
// and yToModel set up once per item, so that a vertex costs only its division.
struct Axis {
    // Sizes are reduced by one so that the first and last pixels of one range meet those of the
    // other. World 0 of size 101 onto model 10 of size 201 gives scale 200 and divisor 100: 0 goes
    // to 10, 50 to 110 and 100 to 210.
    Axis(unsigned fromOrigin, unsigned fromSize, unsigned toOrigin, unsigned toSize)
        : from(fromOrigin), to(static_cast<int>(toOrigin)), scale(static_cast<int>(toSize) - 1),
          divisor(static_cast<double>(static_cast<int>(fromSize) - 1)),
          narrow(static_cast<int>(fromSize) < 2 || static_cast<int>(toSize) < 2)
    {
    }
    int operator()(int c) const
    {
        // With a size below 2 the divisor could be 0, so every coordinate goes to the model
        // origin.
        if (narrow) return to;
        // Unsigned arithmetic wraps where int would overflow with undefined behaviour; the product
        // is read back as a signed value below.
        const unsigned p = (static_cast<unsigned>(c) - from) * static_cast<unsigned>(scale);
        // The quotient lies within the int range: floor as truncation, less one for
        // negative fractions.
        const double t = static_cast<int>(p) / divisor + 0.5;
        const int r = static_cast<int>(t);
        // With the same sizes, c = -1 gives p = -200 and t = -1.5. Truncation yields -1, and t < r
        // takes off one more, so the result is 10 - 2 = 8.
        return static_cast<int>(static_cast<unsigned>(to) + static_cast<unsigned>(r - (t < r)));
    }
    unsigned from;
    int to;
    int scale;
    double divisor;
    bool narrow;
};

int truncated(double x) { return vorla::truncToInt(x); }

int ceiled(double x) { return vorla::truncToInt(std::ceil(x)); }

} // namespace

SVXPainter::SVXPainter(QPaintDevice* device)
    : QPainter(device), converter_(std::make_unique<SVXWMConverter>()), translation_(0, 0), rotation_(0.0f)
{
}

// Defined here because the unique_ptr needs the complete converter type to delete it. Qt warns
// about end() on an inactive painter, so the check allows for a caller that has already ended the
// painting.
SVXPainter::~SVXPainter()
{
    if (isActive()) end();
}

void SVXPainter::setWMConverter(const SVXWMConverter& converter)
{
    converter_->setWorld(converter.getWorldX(), converter.getWorldY(), converter.getWorldWidth(),
                         converter.getWorldHeight());
    converter_->setModel(converter.getModelX(), converter.getModelY(), converter.getModelWidth(),
                         converter.getModelHeight());
}

void SVXPainter::setTranslation(const QPoint& translation) { translation_ = translation; }

void SVXPainter::setRotation(float degrees) { rotation_ = degrees; }

void SVXPainter::drawItem(const ModelItem& item)
{
    const Model* model = item.getModel();
    // Each attribute from the first of the item's, its model's and a new model's
    // sets that defines it.
    const ModelItemProperties* const sets[] = {&item.getProperties(), model ? &model->getItemProperties() : nullptr,
                                               &newModelAttributes()};
    // Takes the test for one attribute and returns the set to read it from. Attributes are
    // resolved separately, so the colour may come from the item and the line width from its model.
    // An item without a model has a null entry, which is skipped.
    const auto from = [&sets](bool (ModelItemProperties::*defines)() const) -> const ModelItemProperties& {
        for (const ModelItemProperties* set : sets)
            if (set && (set->*defines)()) return *set;
        return newModelAttributes();
    };
    const Vector<int>& rgb = from(&ModelItemProperties::definesColor).getColor();
    const QColor color(channel(rgb, 0), channel(rgb, 1), channel(rgb, 2), 255);
    const int symbolSize = deviceSize(*converter_, from(&ModelItemProperties::definesPointSize).getPointSize());
    const int penWidth = deviceSize(*converter_, from(&ModelItemProperties::definesLineWidth).getLineWidth());

    const Vertices<int>& vertices = item.getVertices();
    const int n = vertices.getNumVertices();
    QPolygon& points = points_;
    points.resize(n);
    const Axis ax(converter_->getWorldX(), converter_->getWorldWidth(), converter_->getModelX(), converter_->getModelWidth());
    const Axis ay(converter_->getWorldY(), converter_->getWorldHeight(), converter_->getModelY(), converter_->getModelHeight());
    for (int i = 0; i < n; ++i) {
        // Only the first two coordinates of a vertex are used.
        const Vector<int>& v = vertices.vertex(i);
        points[i] = QPoint(ax(v[0]), ay(v[1]));
    }

    setPen(QPen(QBrush(color), penWidth, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    // translate() below adds to the current transformation; without the reset each item would be
    // shifted further than the one before.
    resetTransform();
    if (rotation_ != 0.0f) {
        const QRect area = converter_->getModel();
        // Whole pixels only: edges 0 and 99 give 49.
        const QPoint centre((area.left() + area.right()) / 2, (area.top() + area.bottom()) / 2);
        QTransform transform;
        // Qt applies the last call to a point first: centre to the origin, turn, back, then
        // translate, so the translation itself is not turned. With centre (50, 50), 90 degrees and
        // translation (5, 0), the point (60, 50) goes to (50, 60) and ends at (55, 60).
        transform.translate(translation_.x(), translation_.y());
        transform.translate(centre.x(), centre.y());
        transform.rotate(rotation_);
        transform.translate(-centre.x(), -centre.y());
        setTransform(transform);
    } else if (!translation_.isNull()) {
        translate(translation_);
    }

    // An item without a model, or whose model defines no geometry, is drawn as a polygon.
    const int geometry =
        model && model->getProperties().definesGeometry() ? model->getProperties().getGeometry() : Polygon;
    switch (geometry) {
    case Polygon:
        setBrush(Qt::NoBrush);
        drawPolygon(points, Qt::OddEvenFill);
        break;
    case Polyline:
        setBrush(Qt::NoBrush);
        drawPolyline(points);
        break;
    case Polypoint:
        setBrush(from(&ModelItemProperties::definesVertexSymbolFilling).getVertexSymbolFilling() ? QBrush(color)
                                                                                                 : QBrush(Qt::NoBrush));
        drawSymbols(points, from(&ModelItemProperties::definesVertexSymbol).getVertexSymbol(), symbolSize);
        break;
    // Any other geometry draws no shape, but the selection is still marked.
    default:
        break;
    }
    drawSelection(item, points);
}

// One symbol built at the origin, moved onto every point.
void SVXPainter::drawSymbols(const QPolygon& points, int symbol, int s)
{
    // A rectangle or an ellipse in a square of the side, its top-left corner at the
    // point less half the side.
    const auto squares = [this, &points](int side, bool ellipse) {
        // Integer halving: a side of 21 gives 10, which centres the square on the point's pixel.
        const QPoint offset(side / 2, side / 2);
        QRect square(0, 0, side, side);
        for (const QPoint& p : points) {
            square.moveTopLeft(p - offset);
            if (ellipse)
                drawEllipse(square);
            else
                drawRect(square);
        }
    };
    switch (symbol) {
    case CubeSymbol: {
        // Size 10 gives a side of 17, size 1 a side of 1.
        const int q = truncated(s * 1.7724538509055159);
        squares(q > 0 ? q : 1, false);
        break;
    }
    case DiamondSymbol:
    case TetrahedronSymbol: {
        std::array<QPoint, 4> shape;
        int corners = 4;
        if (symbol == DiamondSymbol) {
            // The distance from the point to each corner: 12 for size 10.
            const int d = truncated(s * 1.2533141373155001);
            shape = {QPoint(-d, 0), QPoint(0, -d), QPoint(d, 0), QPoint(0, d)};
        } else {
            // The y axis points down, so for size 10 the base lies 5 below the point, 9 to either
            // side, and the tip 10 above. The fourth entry is filler that the corner count of 3
            // leaves out.
            const int a = ceiled(s * 0.8660254037844386);
            const int b = ceiled(s * 0.5);
            shape = {QPoint(a, b), QPoint(-a, b), QPoint(0, -s), QPoint()};
            corners = 3;
        }
        std::array<QPoint, 4> moved;
        for (const QPoint& p : points) {
            // Moved into a second array, so the shape stays at the origin for the next point.
            for (int k = 0; k < corners; ++k) moved[k] = shape[k] + p;
            drawPolygon(moved.data(), corners, Qt::OddEvenFill);
        }
        break;
    }
    // Every symbol value not handled above is drawn as a circle.
    default:
        // The square with corners (0, 0) and (2s, 2s), both included.
        squares(2 * s + 1, true);
        break;
    }
}

void SVXPainter::drawSelection(const ModelItem& item, const QPolygon& points)
{
    if (item.selection.isEmpty()) return;
    setPen(QPen(QBrush(Qt::black), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    setBrush(QBrush(Qt::white));
    for (int i = 0; i < points.size(); ++i) {
        // Selection indices are vertex indices; one beyond the last vertex is never asked for.
        if (!item.selection.isSelected(i)) continue;
        const QPoint& p = points[i];
        // QRect includes both corners, so the marks span 7 and 3 pixels, whatever the symbol size
        // or the converter's scale.
        drawRect(QRect(p - QPoint(3, 3), p + QPoint(3, 3)));
        drawRect(QRect(p - QPoint(1, 1), p + QPoint(1, 1)));
    }
}
