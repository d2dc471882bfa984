// Frames of the slice view beside Qt's own scaling and polygon painting of the same
// data: a 1024 x 768 frame of a 4096 x 4096 16-bit slice at four zooms, and a frame of
// 10^3 contours of 10^2 vertices. Run on a display (xvfb-run); the canvas draws into
// its own framebuffer.

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QSurfaceFormat>
#include <QtWidgets/QApplication>

#include "geometry/vertices.h"
#include "gui/framework/svximageproxy.h"
#include "gui/views/svxslicewidget.h"
#include "gui/views/svxslicewidgetcanvas.h"
#include "gui/views/svxslicewidgetmediator.h"
#include "imaging/image.h"
#include "imaging/imagesource.h"
#include "stack/model.h"
#include "stack/modelitem.h"
#include "stack/modelproperties.h"
#include "stack/stackslice.h"

namespace {

// Measures how long the slice canvas takes to draw a scaled image or many contours, and how long
// Qt's raster code takes for comparable work. A View sets up a shown widget whose canvas can draw
// a frame on demand, and both image benchmarks use the same slice, zooms and visible rectangle.
// The contour benchmarks share one list of polygons. The canvas benchmarks draw one frame before
// the clock starts, so first-frame work is not timed.
constexpr int canvasWidth = 1024;
constexpr int canvasHeight = 768;
constexpr int side = 4096;

class FrameCanvas : public SVXSliceWidgetCanvas
{
public:
    using SVXSliceWidgetCanvas::SVXSliceWidgetCanvas;
    // Calls paintGL directly instead of waiting for a paint event, so the context must be made
    // current by hand. glFinish blocks until the drawing is done; without it the time could cover
    // only the queuing of commands.
    void frame()
    {
        makeCurrent();
        paintGL();
        glFinish();
        doneCurrent();
    }
};

class FrameWidget : public SVXSliceWidget
{
public:
    // Makes the widget use a FrameCanvas, which the static_cast in View relies on.
    SVXImageWidgetCanvas* newCanvas() override { return new FrameCanvas(this); }
};

class SquareSource : public ImageSource
{
public:
    SquareSource* clone() const override { return new SquareSource(*this); }
    int getType() const override { return 0; }
    bool isDefined() const override { return true; }
    int getSize1() const override { return side; }
    int getSize2() const override { return side; }
    int getDepth() const override { return 16; }
    const Colormap* getColormap() const override { return nullptr; }
};

// Needs a running QApplication. The canvas pointer refers into the widget and is valid only as
// long as the widget lives.
struct View {
    std::unique_ptr<FrameWidget> widget = std::make_unique<FrameWidget>();
    FrameCanvas* canvas = nullptr;
    View()
    {
        widget->initialize();
        canvas = static_cast<FrameCanvas*>(&widget->getCanvas());
        canvas->setFixedSize(canvasWidth, canvasHeight);
        widget->show();
        // Handles the pending show and resize events, so that the canvas has its window and
        // context before the first frame.
        QApplication::processEvents();
    }
    void zoom(float z)
    {
        canvas->setBestFitMode(false, true);
        canvas->setZoomFactor(z);
        canvas->setViewCenter(QPoint(side / 2, side / 2));
    }
};

Image& slice16()
{
    static Image image = [] {
        Image i(side, side, 16);
        auto* samples = reinterpret_cast<unsigned short*>(i.getData());
        // Fills the slice with scattered values, the same in each run: bits 16 to 31 of the
        // product. k = 1 gives 40503 and k = 2 gives 15470. k is 64 bits wide, so the product does
        // not overflow.
        for (long long k = 0; k < static_cast<long long>(side) * side; ++k)
            samples[k] = static_cast<unsigned short>((k * 2654435761u) >> 16);
        return i;
    }();
    return image;
}

void BM_SliceFrame(benchmark::State& state)
{
    // Arguments are sixteenths: 1, 4, 16 and 64 stand for zooms 0.0625, 0.25, 1 and 4.
    const float z = static_cast<float>(state.range(0)) / 16.0f;
    View view;
    view.canvas->getImageProxy().setOriginalImageSize(QSize(side, side));
    view.canvas->getImageProxy().setImage(slice16());
    view.zoom(z);
    view.canvas->setBlackAndWhite(0.1f, 0.9f);
    view.canvas->frame();
    for (auto _ : state) view.canvas->frame();
    state.counters["zoom"] = z;
}

void BM_QImageScaledFrame(benchmark::State& state)
{
    const float z = static_cast<float>(state.range(0)) / 16.0f;
    View view;
    view.canvas->getImageProxy().setOriginalImageSize(QSize(side, side));
    view.zoom(z);
    // The canvas is used only to learn which part of the slice it would show, so that Qt scales
    // the same part.
    const QRect visible = view.canvas->currentView();
    const Image& image = slice16();
    // Wraps the samples without copying them; the static slice outlives the image. Rows are 2 *
    // side bytes apart, without padding.
    const QImage whole(image.getData(), side, side, 2 * side, QImage::Format_Grayscale16);
    // A window into the same memory: it starts at the visible corner, two bytes per pixel, and
    // keeps the full row stride.
    const QImage region(whole.constBits() + visible.y() * whole.bytesPerLine() + 2 * visible.x(), visible.width(),
                        visible.height(), whole.bytesPerLine(), QImage::Format_Grayscale16);
    // Capped at the canvas size, since the visible part times the zoom may reach beyond it.
    const QSize target(std::min(canvasWidth, static_cast<int>(std::lround(visible.width() * z))),
                       std::min(canvasHeight, static_cast<int>(std::lround(visible.height() * z))));
    for (auto _ : state) {
        QImage scaled = region.scaled(target, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        benchmark::DoNotOptimize(scaled.constBits());
    }
    state.counters["zoom"] = z;
}

// 10^3 circles of 10^2 vertices in a grid over the canvas, at zoom 1.
std::vector<QPolygon> contours()
{
    std::vector<QPolygon> all;
    // 40 columns 25 apart and 25 rows 29 apart. With radius 11 the circles do not touch, and the
    // last ones end at x = 1006 and y = 727, inside 1024 x 768.
    for (int k = 0; k < 1000; ++k) {
        const int cx = 20 + (k % 40) * 25;
        const int cy = 20 + (k / 40) * 29;
        QPolygon p(100);
        for (int i = 0; i < 100; ++i) {
            const double a = 2 * M_PI * i / 100;
            p[i] = QPoint(cx + static_cast<int>(std::lround(11 * std::cos(a))), cy + static_cast<int>(std::lround(11 * std::sin(a))));
        }
        all.push_back(p);
    }
    return all;
}

void BM_SliceItemsFrame(benchmark::State& state)
{
    View view;
    view.canvas->getImageProxy().setOriginalImageSize(QSize(side, side));
    view.zoom(1.0f);
    // Replaces the centre set by zoom, so that the contours, which lie near the slice's origin,
    // are in view.
    view.canvas->setViewOrigin(QPoint(0, 0));
    // Slice and model are declared before the items that point to them, so they are destroyed
    // after them.
    StackSlice slice;
    Model model;
    std::vector<std::unique_ptr<ModelItem>> items;
    for (const QPolygon& p : contours()) {
        auto item = std::make_unique<ModelItem>();
        item->setModel(&model);
        item->setSlice(&slice);
        Vertices<int> vs(2, 0, 100, 4);
        Vector<int> v(2);
        for (const QPoint& q : p) {
            v[0] = q.x();
            v[1] = q.y();
            vs.append(v);
        }
        item->setVertices(vs);
        item->attachToSlice();
        items.push_back(std::move(item));
    }
    view.canvas->setSlice(slice);
    view.canvas->setMode(ForegroundMode);
    view.canvas->frame();
    for (auto _ : state) view.canvas->frame();
    // The view outlives the slice, so the canvas lets go of it first; then the items are detached
    // before they are destroyed.
    view.canvas->clear();
    for (auto& item : items) item->detach();
}

void BM_QPainterPolygons(benchmark::State& state)
{
    const std::vector<QPolygon> all = contours();
    QImage target(canvasWidth, canvasHeight, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        // Clears the previous pass, so that each frame starts from the same background.
        target.fill(Qt::gray);
        QPainter painter(&target);
        // Width 0 is a cosmetic pen, one pixel wide at any scale. No brush is set, so only
        // outlines are drawn.
        painter.setPen(QPen(Qt::red, 0));
        for (const QPolygon& p : all) painter.drawPolygon(p);
        painter.end();
        benchmark::DoNotOptimize(target.constBits());
    }
}

} // namespace

BENCHMARK(BM_SliceFrame)->Arg(1)->Arg(4)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QImageScaledFrame)->Arg(1)->Arg(4)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SliceItemsFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QPainterPolygons)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QSurfaceFormat format;
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    // Must come before the widgets are made, because contexts take the default format at their
    // creation.
    QSurfaceFormat::setDefaultFormat(format);
    // Takes Qt's own options out of argv before the benchmark library reads the rest.
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
