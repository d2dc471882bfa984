// Drawing model items through the item painter beside QPainter on the same device
// points: 10^3 closed contours of 10^2 vertices, and one set of 10^4 points drawn
// as discs, into a 1024 x 1024 image. Filling the data-set table with 10^5 rows of 8
// columns beside a QTableWidget filled with the same texts.

#include <cmath>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QPolygon>
#include <QtWidgets/QApplication>
#include <QtWidgets/QTableWidget>

#include "gui/framework/svxdatasetwidget.h"
#include "gui/framework/svxpainter.h"
#include "gui/framework/svxwmconverter.h"
#include "linalg/vorlavector.h"
#include "numerics/dataset.h"
#include "stack/model.h"
#include "stack/modelitem.h"
#include "stack/modelproperties.h"
#include "bench/guibenchmain.h"

namespace {

// Test data is built on first use by the function-local statics behind contours(), pointSet(),
// table() and tableTexts(), outside the timed code, and shared by the two benchmarks of a pair. A
// Scene keeps the vertices twice, in slice pixels for the item painter and already converted for
// QPainter, both by way of halfScale(). The table texts are read back from a filled data-set
// widget, so an application object must exist before they are asked for; main provides it through
// runGuiBenchmarks().
constexpr int imageSide = 1024;
constexpr int numContours = 1000;
constexpr int contourSize = 100;
constexpr int numPoints = 10000;
constexpr int numRows = 100000;
constexpr int numColumns = 8;

Vector<int> point(int x, int y)
{
    Vector<int> v(2);
    v[0] = x;
    v[1] = y;
    return v;
}

// Slice pixels of a 2048 x 2048 slice drawn on the 1024 x 1024 image.
SVXWMConverter halfScale()
{
    SVXWMConverter c;
    // World is the 2048-pixel slice and model the 1024-pixel image, so a slice coordinate of 1000
    // lands at about 500.
    c.setWorld(QRect(0, 0, 2 * imageSide, 2 * imageSide));
    c.setModel(QRect(0, 0, imageSide, imageSide));
    return c;
}

// The items of one model and the same vertices on the device.
struct Scene {
    // Declared first and so destroyed last, since the items hold the address of this model.
    Model model;
    std::vector<std::unique_ptr<ModelItem>> items;
    std::vector<QPolygon> devicePoints;

    // Builds count items of size vertices. Polypoint scatters the vertices over the whole slice;
    // any other geometry places them on a circle of radius 80 about a random centre.
    Scene(MPrimitive geometry, int count, int size)
    {
        model.getProperties().setGeometry(geometry);
        const SVXWMConverter c = halfScale();
        // A fixed seed gives the same scene in every run, so times from different runs can be
        // compared.
        std::mt19937 random(7);
        // Centres lie between 100 and 1948, so a circle of radius 80 stays within 20 to 2028 and
        // never leaves the 2048-pixel slice.
        std::uniform_int_distribution<int> centre(100, 2 * imageSide - 100);
        std::uniform_int_distribution<int> anywhere(0, 2 * imageSide - 1);
        for (int k = 0; k < count; ++k) {
            auto item = std::make_unique<ModelItem>();
            item->setModel(&model);
            item->attachToModel();
            Vertices<int> vs(2, 0, size, size);
            QPolygon device(size);
            // Drawn for point sets as well, where the centre is not used; removing the draw there
            // would change the random points.
            const int cx = centre(random), cy = centre(random);
            for (int i = 0; i < size; ++i) {
                // With 100 vertices the angle grows by 3.6 degrees. Vertex 25 is at 90 degrees,
                // which gives (cx, cy + 80); int() cuts fractions towards zero.
                const double a = 2 * M_PI * i / size;
                const int x = geometry == Polypoint ? anywhere(random) : cx + int(80 * std::cos(a));
                const int y = geometry == Polypoint ? anywhere(random) : cy + int(80 * std::sin(a));
                vs.append(point(x, y));
                // Converted with the same mapping the benchmarks hand to SVXPainter, so the Qt
                // side gets its device points without paying for the conversion.
                device[i] = QPoint(c.xToModel(x), c.yToModel(y));
            }
            item->setVertices(vs);
            items.push_back(std::move(item));
            devicePoints.push_back(device);
        }
    }
};

const Scene& contours()
{
    static const Scene scene(Polygon, numContours, contourSize);
    return scene;
}

const Scene& pointSet()
{
    // A single item holds all 10000 points, so one drawItem() call draws the whole set.
    static const Scene scene(Polypoint, 1, numPoints);
    return scene;
}

QImage blankImage()
{
    QImage image(imageSide, imageSide, QImage::Format_ARGB32_Premultiplied);
    // QImage leaves its pixels uninitialized, so the image has to be filled before anything is
    // drawn on it.
    image.fill(Qt::black);
    return image;
}

// The pen of a new model's items at half scale: red, one pixel.
QPen itemPen() { return QPen(QBrush(QColor(255, 0, 0)), 1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin); }

void contoursSVXPainter(benchmark::State& state)
{
    const Scene& scene = contours();
    QImage image = blankImage();
    const SVXWMConverter c = halfScale();
    for (auto _ : state) {
        // The painter lives inside the iteration, so beginning and ending the painting is timed
        // here as in the QPainter versions. A new painter also needs its converter set again. The
        // image is not cleared in between, so later iterations draw over the same pixels.
        SVXPainter painter(&image);
        painter.setWMConverter(c);
        for (const auto& item : scene.items) painter.drawItem(*item);
    }
    benchmark::DoNotOptimize(image.constBits());
}
BENCHMARK(contoursSVXPainter)->Unit(benchmark::kMillisecond);

void contoursQPainter(benchmark::State& state)
{
    const Scene& scene = contours();
    QImage image = blankImage();
    for (auto _ : state) {
        QPainter painter(&image);
        painter.setPen(itemPen());
        // Without a brush only the outline is drawn, and the fill rule passed to drawPolygon() has
        // no effect. drawPolygon() itself joins the last vertex to the first.
        painter.setBrush(Qt::NoBrush);
        for (const QPolygon& polygon : scene.devicePoints) painter.drawPolygon(polygon, Qt::OddEvenFill);
    }
    benchmark::DoNotOptimize(image.constBits());
}
BENCHMARK(contoursQPainter)->Unit(benchmark::kMillisecond);

void pointsSVXPainter(benchmark::State& state)
{
    const Scene& scene = pointSet();
    QImage image = blankImage();
    const SVXWMConverter c = halfScale();
    for (auto _ : state) {
        SVXPainter painter(&image);
        painter.setWMConverter(c);
        painter.drawItem(*scene.items.front());
    }
    benchmark::DoNotOptimize(image.constBits());
}
BENCHMARK(pointsSVXPainter)->Unit(benchmark::kMillisecond);

void pointsQPainter(benchmark::State& state)
{
    const Scene& scene = pointSet();
    QImage image = blankImage();
    // Point size 3 at half scale: discs in squares of side 3 about each point.
    for (auto _ : state) {
        QPainter painter(&image);
        painter.setPen(itemPen());
        painter.setBrush(QBrush(QColor(255, 0, 0)));
        // The square runs from one pixel before the point to one after it: a point at (500, 300)
        // gives columns 499 to 501 and rows 299 to 301.
        for (const QPoint& p : scene.devicePoints.front()) painter.drawEllipse(QRect(p.x() - 1, p.y() - 1, 3, 3));
    }
    benchmark::DoNotOptimize(image.constBits());
}
BENCHMARK(pointsQPainter)->Unit(benchmark::kMillisecond);

// Text, int, long, float and double columns.
const DataSet& table()
{
    // Filled once from a fixed seed. The eight setValues() calls below have to agree with
    // numColumns, by which tableTexts() and qTableWidget() size and index their cells.
    static const DataSet data = [] {
        std::mt19937 random(11);
        std::uniform_real_distribution<double> value(-1000, 1000);
        Vector<std::string> names(numRows), models(numRows);
        Vector<int> slices(numRows), counts(numRows);
        Vector<long> vertices(numRows);
        Vector<float> areas(numRows), perimeters(numRows);
        Vector<double> means(numRows);
        for (int r = 0; r < numRows; ++r) {
            names[r] = "item " + std::to_string(r);
            slices[r] = r % 97;
            vertices[r] = long(r) * 31;
            areas[r] = float(value(random));
            perimeters[r] = float(value(random));
            means[r] = value(random);
            models[r] = r % 2 ? "nuclei" : "cells";
            counts[r] = r;
        }
        DataSet d;
        d.setValues("name", names);
        d.setValues("slice", slices);
        d.setValues("vertices", vertices);
        d.setValues("area", areas);
        d.setValues("perimeter", perimeters);
        d.setValues("mean", means);
        d.setValues("model", models);
        d.setValues("count", counts);
        return d;
    }();
    return data;
}

// The same texts as the data-set table shows, row by row.
const std::vector<QString>& tableTexts()
{
    // The strings are copied out and the widget is gone when the lambda returns, so the static
    // vector holds no widget past the end of the application object.
    static const std::vector<QString> texts = [] {
        SVXDataSetWidget widget;
        widget.setDataSet(table());
        std::vector<QString> all;
        // Cells are stored row by row: row r, column c is at r * 8 + c, so row 2, column 3 is
        // entry 19.
        all.reserve(std::size_t(numRows) * numColumns);
        for (int r = 0; r < numRows; ++r)
            for (int c = 0; c < numColumns; ++c) all.push_back(widget.item(r, c)->text());
        return all;
    }();
    return texts;
}

void dataSetWidget(benchmark::State& state)
{
    const DataSet& data = table();
    for (auto _ : state) {
        // Creating and destroying the widget is kept out of the time. Every iteration fills a new,
        // empty widget.
        state.PauseTiming();
        auto widget = std::make_unique<SVXDataSetWidget>();
        state.ResumeTiming();
        widget->setDataSet(data);
        state.PauseTiming();
        widget.reset();
        state.ResumeTiming();
    }
}
// A fill of 100000 rows is slow, so at least three seconds are asked for to get more iterations
// into the average.
BENCHMARK(dataSetWidget)->Unit(benchmark::kMillisecond)->MinTime(3);

void qTableWidget(benchmark::State& state)
{
    // Fetched before the loop, so neither formatting the numbers nor filling the helper widget
    // counts for the Qt side.
    const std::vector<QString>& texts = tableTexts();
    QStringList names;
    for (const std::string& name : table().variableNames()) names << QString::fromStdString(name);
    for (auto _ : state) {
        state.PauseTiming();
        auto widget = std::make_unique<QTableWidget>();
        state.ResumeTiming();
        widget->setUpdatesEnabled(false);
        // The columns must exist before the labels are set, because labels beyond the column count
        // are ignored. Likewise the rows must exist before setItem(), which takes ownership of an
        // item only for a cell inside the table.
        widget->setColumnCount(numColumns);
        widget->setHorizontalHeaderLabels(names);
        widget->setRowCount(numRows);
        for (int c = 0; c < numColumns; ++c)
            for (int r = 0; r < numRows; ++r)
                widget->setItem(r, c, new QTableWidgetItem(texts[std::size_t(r) * numColumns + std::size_t(c)]));
        widget->setUpdatesEnabled(true);
        state.PauseTiming();
        widget.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(qTableWidget)->Unit(benchmark::kMillisecond)->MinTime(3);

} // namespace

// No compatibility OpenGL context is asked for, since the painting here goes to a QImage.
int main(int argc, char** argv) { return runGuiBenchmarks(argc, argv); }
