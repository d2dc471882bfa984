#include <random>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <QtCore/QPoint>
#include <QtCore/QRect>
#include <QtGui/QColor>
#include <QtGui/QImage>
#include <QtGui/QPaintDevice>
#include <QtGui/QPaintEngine>
#include <QtWidgets/QLabel>

#include "gui/framework/svxpainter.h"
#include "gui/framework/svxwmconverter.h"
#include "stack/model.h"
#include "stack/modelitem.h"
#include "stack/modelitemproperties.h"
#include "stack/modelproperties.h"
#include "tests/gui/windowtest.h"

// This source's names, kept apart from those of the other sources of its unity batch.
namespace svxpainter_test {

namespace {

const QColor white(255, 255, 255);
const QColor black(0, 0, 0);
const QColor red(255, 0, 0);

Vector<int> rgb(int r, int g, int b)
{
    Vector<int> c(3);
    c[0] = r;
    c[1] = g;
    c[2] = b;
    return c;
}

Vertices<int> points(const std::vector<std::pair<int, int>>& list)
{
    Vertices<int> vs(2, 0, 8, 8);
    for (auto [x, y] : list) {
        Vector<int> v(2);
        v[0] = x;
        v[1] = y;
        vs.append(v);
    }
    return vs;
}

// A model of the geometry with a new model's item attributes and one item of it.
struct Drawing {
    Model model;
    ModelItem item;
    Drawing(MPrimitive geometry, const std::vector<std::pair<int, int>>& list)
    {
        model.getProperties().setGeometry(geometry);
        item.setModel(&model);
        item.attachToModel();
        item.setVertices(points(list));
    }
};

QImage canvas(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(white);
    return image;
}

SVXWMConverter identity(const QImage& image)
{
    SVXWMConverter c;
    c.setWorld(image.rect());
    c.setModel(image.rect());
    return c;
}

// A device that records the rectangles drawn on it, in device coordinates.
class RecordingDevice : public QPaintDevice
{
public:
    std::vector<QRect> rects;

    QPaintEngine* paintEngine() const override { return &engine_; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
        case PdmHeight:
            return 4096;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDepth:
            return 32;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        default:
            return 0;
        }
    }

private:
    class Engine : public QPaintEngine
    {
    public:
        explicit Engine(std::vector<QRect>& rects) : rects_(rects) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        void drawRects(const QRect* rects, int count) override { rects_.insert(rects_.end(), rects, rects + count); }
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        Type type() const override { return User; }

    private:
        std::vector<QRect>& rects_;
    };
    mutable Engine engine_{rects};
};

// Draws the item on the image through the converter, with the given rotation and translation.
void draw(QPaintDevice& image, const ModelItem& item, const SVXWMConverter& converter, float rotation = 0,
          QPoint translation = QPoint())
{
    SVXPainter painter(&image);
    painter.setWMConverter(converter);
    painter.setRotation(rotation);
    painter.setTranslation(translation);
    painter.drawItem(item);
}

// The smallest rectangle holding every pixel that is not white.
QRect paintedBox(const QImage& image)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) != white) box |= QRect(x, y, 1, 1);
    return box;
}

QRect corners(int left, int top, int right, int bottom) { return QRect(QPoint(left, top), QPoint(right, bottom)); }

} // namespace


TEST(SVXPainter, SymbolSizesFollowThePointSizeOnTheDevice)
{
    // Stroked rectangles and ellipses cover their rectangle plus the one-pixel pen
    // to the right and below, so a square of side q covers q + 1 pixels.
    const struct {
        VertexSymbol symbol;
        float pointSize;
        bool halfScale;
        QRect box; // around the point
    } cases[] = {
        // q = trunc(1 * 1.77) = 1: a 1 x 1 square from the point.
        {CubeSymbol, 1, false, corners(0, 0, 1, 1)},
        // q = trunc(4 * 1.77) = 7, from the point minus 3.
        {CubeSymbol, 4, false, corners(-3, -3, 4, 4)},
        // Point size 8 at half scale is 4 on the device.
        {CubeSymbol, 8, true, corners(-3, -3, 4, 4)},
        // Point size 1 at half scale converts to 0, drawn at size 1.
        {CubeSymbol, 1, true, corners(0, 0, 1, 1)},
        // d = trunc(4 * 1.2533) = 5.
        {DiamondSymbol, 4, false, corners(-5, -5, 5, 5)},
        {DiamondSymbol, 1, false, corners(-1, -1, 1, 1)},
        // The square from (0, 0) to (2s, 2s), side 2s + 1, from the point minus s.
        {SphereSymbol, 4, false, corners(-4, -4, 5, 5)},
        {SphereSymbol, 1, true, corners(-1, -1, 2, 2)},
        {DotSymbol, 4, false, corners(-4, -4, 5, 5)},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << "symbol " << k.symbol << " point size " << k.pointSize);
        Drawing d(Polypoint, {{60, 60}});
        d.item.getProperties().setVertexSymbol(k.symbol);
        d.item.getProperties().setPointSize(k.pointSize);
        QImage image = canvas(64, 64);
        SVXWMConverter c = identity(image);
        if (k.halfScale) c.setWorld(corners(0, 0, 127, 127));
        draw(image, d.item, c);
        // (60, 60) of 128 pixels is (30, 30) of 64.
        const QPoint at = k.halfScale ? QPoint(30, 30) : QPoint(60, 60);
        if (!k.halfScale) image = canvas(128, 128), c = identity(image), draw(image, d.item, c);
        EXPECT_EQ(paintedBox(image), k.box.translated(at));
    }
}

TEST(SVXPainter, VerticesLandWhereTheConverterPutsThem)
{
    // The squares of a point item as the painter hands them to the device: one per
    // vertex, from the converted vertex.
    const QRect rects[][2] = {
        {corners(0, 0, 2047, 2047), corners(0, 0, 1023, 1023)},
        {corners(0, 0, 2, 2), corners(0, 0, 3, 3)},
        {corners(5, 7, 104, 56), corners(30, 11, 1029, 510)},
        {corners(100, 200, 612, 455), corners(3, 4, 97, 38)},
        {corners(0, 0, 0, 9), corners(4, 4, 40, 40)},
        {corners(0, 0, 699, 699), corners(0, 0, 511, 511)},
    };
    std::mt19937 random(5);
    std::uniform_int_distribution<int> coordinate(-3000, 3000);
    std::vector<std::pair<int, int>> list;
    for (int k = 0; k < 200; ++k) list.emplace_back(coordinate(random), coordinate(random));
    Drawing d(Polypoint, list);
    d.item.getProperties().setVertexSymbol(CubeSymbol);
    d.item.getProperties().setPointSize(0);
    for (const auto& r : rects) {
        SVXWMConverter c;
        c.setWorld(r[0]);
        c.setModel(r[1]);
        RecordingDevice device;
        draw(device, d.item, c);
        ASSERT_EQ(device.rects.size(), list.size());
        for (std::size_t k = 0; k < list.size(); ++k)
            EXPECT_EQ(device.rects[k], QRect(c.toModel(QPoint(list[k].first, list[k].second)), QSize(1, 1)))
                << list[k].first << ' ' << list[k].second;
    }
}

TEST(SVXPainter, TetrahedronIsTheTriangleOfHalfWidthAndHeightCeiled)
{
    // s = 4: a = ceil(3.46) = 4, b = 2: corners (4, 2), (-4, 2), (0, -4).
    Drawing d(Polypoint, {{30, 30}});
    d.item.getProperties().setVertexSymbol(TetrahedronSymbol);
    d.item.getProperties().setPointSize(4);
    QImage image = canvas(64, 64);
    draw(image, d.item, identity(image));
    const QRect box = paintedBox(image);
    EXPECT_EQ(box.left(), 26);
    EXPECT_EQ(box.top(), 26);
    EXPECT_EQ(box.bottom(), 32);
    EXPECT_GE(box.right(), 33);
    EXPECT_LE(box.right(), 34);
    EXPECT_TRUE(windowtest::near(image, 30, 26, red, 0));
    EXPECT_TRUE(windowtest::near(image, 26, 32, red, 0));
    // Filled by default.
    EXPECT_TRUE(windowtest::near(image, 30, 30, red, 0));
}

TEST(SVXPainter, SymbolFillingChoosesTheBrush)
{
    for (bool filled : {true, false}) {
        Drawing d(Polypoint, {{20, 20}, {40, 40}});
        d.item.getProperties().setVertexSymbolFilling(filled);
        d.item.getProperties().setPointSize(5);
        for (VertexSymbol symbol : {CubeSymbol, DiamondSymbol, SphereSymbol}) {
            d.item.getProperties().setVertexSymbol(symbol);
            QImage image = canvas(64, 64);
            draw(image, d.item, identity(image));
            for (QPoint p : {QPoint(20, 20), QPoint(40, 40)})
                EXPECT_EQ(image.pixelColor(p), filled ? red : white) << symbol << " filled " << filled;
        }
    }
}

TEST(SVXPainter, AttributesComeFromTheItemThenItsModelThenANewModel)
{
    const QColor blue(0, 0, 255), green(0, 255, 0);
    // A horizontal open contour along row 20.
    Drawing d(Polyline, {{10, 20}, {40, 20}});
    d.model.getItemProperties().setColor(rgb(0, 0, 255));
    d.model.getItemProperties().setLineWidth(5);

    QImage image = canvas(64, 64);
    draw(image, d.item, identity(image));
    const QRect blueBox = paintedBox(image);
    EXPECT_TRUE(windowtest::near(image, 25, 20, blue, 0));
    EXPECT_EQ(blueBox.height(), 5);

    // Only the colour of its own: the model's width stays.
    d.item.getProperties().setColor(rgb(0, 255, 0));
    image = canvas(64, 64);
    draw(image, d.item, identity(image));
    EXPECT_TRUE(windowtest::near(image, 25, 20, green, 0));
    EXPECT_EQ(paintedBox(image), blueBox);

    // Nothing defined by the item nor by its model: red, one pixel wide.
    d.item.setProperties(ModelItemProperties());
    d.model.setItemProperties(ModelItemProperties());
    image = canvas(64, 64);
    draw(image, d.item, identity(image));
    EXPECT_TRUE(windowtest::near(image, 25, 20, red, 0));
    EXPECT_EQ(paintedBox(image).height(), 1);

    // A width that converts to 0 on the device still draws one pixel.
    d.item.getProperties().setLineWidth(1);
    SVXWMConverter half = identity(image);
    half.setWorld(corners(0, 0, 127, 127));
    image = canvas(64, 64);
    draw(image, d.item, half);
    EXPECT_EQ(paintedBox(image).height(), 1);
    EXPECT_TRUE(windowtest::near(image, 15, 10, red, 0));
}

TEST(SVXPainter, ItemWithoutModelIsAClosedContourOfANewModel)
{
    ModelItem item;
    item.setVertices(points({{10, 10}, {50, 10}, {50, 50}}));
    QImage image = canvas(64, 64);
    draw(image, item, identity(image));
    EXPECT_TRUE(windowtest::near(image, 30, 10, red, 0));
    // The closing edge from (50, 50) back to (10, 10).
    EXPECT_TRUE(windowtest::near(image, 30, 30, red, 0));
}

TEST(SVXPainter, OnlyClosedContoursAreClosed)
{
    for (MPrimitive geometry : {Polygon, Polyline}) {
        Drawing d(geometry, {{10, 10}, {50, 10}, {50, 50}});
        QImage image = canvas(64, 64);
        draw(image, d.item, identity(image));
        EXPECT_TRUE(windowtest::near(image, 50, 30, red, 0));
        EXPECT_EQ(image.pixelColor(30, 30), geometry == Polygon ? red : white) << geometry;
        // No brush: the inside of the closed contour stays white.
        EXPECT_EQ(image.pixelColor(45, 20), white);
    }
}

TEST(SVXPainter, RotationTurnsAboutTheCentreOfTheDrawingArea)
{
    // A horizontal segment right of the centre (32, 32) of a 65 x 65 area.
    Drawing d(Polyline, {{40, 32}, {60, 32}});
    QImage image = canvas(65, 65);
    const SVXWMConverter c = identity(image);

    draw(image, d.item, c);
    EXPECT_TRUE(windowtest::near(image, 50, 32, red, 0));

    // A quarter turn clockwise on screen brings it below the centre.
    image = canvas(65, 65);
    draw(image, d.item, c, 90);
    EXPECT_EQ(paintedBox(image), corners(32, 40, 32, 60));

    // The translation applies after the turn; without a turn it only moves.
    image = canvas(65, 65);
    draw(image, d.item, c, 90, QPoint(-5, -30));
    EXPECT_EQ(paintedBox(image), corners(27, 10, 27, 30));
    image = canvas(65, 65);
    draw(image, d.item, c, 0, QPoint(-30, 7));
    EXPECT_EQ(paintedBox(image), corners(10, 39, 30, 39));

    // The centre is that of the model rectangle, not of the device.
    SVXWMConverter offset;
    offset.setWorld(corners(0, 0, 64, 64));
    offset.setModel(corners(0, 0, 32, 32));
    image = canvas(65, 65);
    draw(image, d.item, offset, 180);
    // (40, 32) and (60, 32) become (20, 16) and (30, 16); turned about (16, 16).
    EXPECT_EQ(paintedBox(image), corners(2, 16, 12, 16));
}

TEST(SVXPainter, SelectedVerticesAreMarkedOnContoursAndPoints)
{
    // Two rectangles centred on the vertex, the outer from -3 to +3 and the inner
    // from -1 to +1, outlined black (covering one pixel more to the right), white inside.
    const char* const expected = "wkwkwwkwkw";
    for (MPrimitive geometry : {Polygon, Polyline, Polypoint}) {
        Drawing d(geometry, {{10, 30}, {30, 30}, {50, 30}});
        d.item.selection.set(true, 1, false);
        QImage image = canvas(64, 64);
        draw(image, d.item, identity(image));
        std::string row;
        for (int x = 26; x <= 35; ++x) {
            const QColor at = image.pixelColor(x, 31);
            row += at == white ? 'w' : at == black ? 'k' : 'o';
        }
        EXPECT_EQ(row, expected) << geometry;
        EXPECT_EQ(image.pixelColor(30, 30), white);
        EXPECT_EQ(image.pixelColor(29, 30), black);
        EXPECT_EQ(image.pixelColor(27, 26), white);
        EXPECT_EQ(image.pixelColor(27, 27), black);
        EXPECT_EQ(image.pixelColor(34, 34), black);
        // No mark on the unselected vertices.
        for (int x : {10, 50}) EXPECT_NE(image.pixelColor(x - 3, 27), black) << geometry;
    }
}

TEST(SVXPainter, SelectionMarksTurnWithTheItem)
{
    Drawing d(Polypoint, {{50, 32}});
    d.item.getProperties().setPointSize(1);
    d.item.selection.set(true);
    QImage image = canvas(65, 65);
    draw(image, d.item, identity(image), 90);
    // (50, 32) turned about (32, 32) is (32, 50); the centre of the mark is white.
    // The outer mark, from (47, 29) to (54, 36) unturned, covers (28, 47) to (35, 54).
    EXPECT_EQ(image.pixelColor(32, 50), white);
    EXPECT_EQ(image.pixelColor(50, 32), white);
    EXPECT_EQ(paintedBox(image), corners(28, 47, 35, 54));
}

TEST(SVXPainter, ScreenshotOfItemsOverAnImage)
{
    QImage image = canvas(200, 200);
    image.fill(QColor(60, 60, 60));
    SVXWMConverter c;
    c.setWorld(corners(0, 0, 399, 399));
    c.setModel(image.rect());
    Drawing contour(Polygon, {{40, 40}, {360, 60}, {300, 340}, {80, 300}});
    contour.item.getProperties().setLineWidth(4);
    contour.item.selection.set(true, 2, false);
    Drawing spots(Polypoint, {{200, 200}, {150, 120}, {250, 260}});
    spots.model.getItemProperties().setColor(rgb(255, 255, 0));
    spots.model.getItemProperties().setPointSize(10);
    {
        SVXPainter painter(&image);
        painter.setWMConverter(c);
        painter.drawItem(contour.item);
        painter.setRotation(15);
        painter.drawItem(spots.item);
    }
    QLabel label;
    label.setPixmap(QPixmap::fromImage(image));
    windowtest::screenshot(label, QStringLiteral("svxpainter"));
}

}  // namespace svxpainter_test
