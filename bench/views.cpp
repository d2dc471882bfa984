// Frames of the slice view beside Qt's own scaling and polygon painting of the same
// data: a 1024 x 768 frame of a 4096 x 4096 16-bit slice at four zooms (the upload of
// the image measured apart), and a frame of 10^3 contours of 10^2 vertices. The slice
// editor beside the least that does the same work: a mouse move that extends a drawing
// over those contours (the vertex appended and the frame drawn) beside
// QPainter::drawPolyline of the drawing alone over a cached QImage; a box and a click
// selection on an item of 10^5 points beside a plain loop over the same int
// coordinates. Run on a display (xvfb-run); the canvas draws into
// its own framebuffer.

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <QtGui/QImage>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QSurfaceFormat>
#include <QtWidgets/QApplication>

#include "geometry/vertices.h"
#include "gui/framework/svximageproxy.h"
#include "gui/views/svxsliceeditwidget.h"
#include "gui/views/svxsliceeditwidgetcanvas.h"
#include "gui/views/svxsliceeditwidgetmediator.h"
#include "gui/views/svxsliceeditwidgetmediatorcreationdelegate.h"
#include "gui/views/svxsliceeditwidgetmediatorselectiondelegate.h"
#include "geometry/boundingbox.h"
#include "stack/stack.h"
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

constexpr int canvasWidth = 1024;
constexpr int canvasHeight = 768;
constexpr int side = 4096;

class FrameCanvas : public SVXSliceWidgetCanvas
{
public:
    using SVXSliceWidgetCanvas::SVXSliceWidgetCanvas;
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

struct View {
    std::unique_ptr<FrameWidget> widget = std::make_unique<FrameWidget>();
    FrameCanvas* canvas = nullptr;
    View()
    {
        widget->initialize();
        canvas = static_cast<FrameCanvas*>(&widget->getCanvas());
        canvas->setFixedSize(canvasWidth, canvasHeight);
        widget->show();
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
        for (long long k = 0; k < static_cast<long long>(side) * side; ++k)
            samples[k] = static_cast<unsigned short>((k * 2654435761u) >> 16);
        return i;
    }();
    return image;
}

void BM_SliceFrame(benchmark::State& state)
{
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

// A frame that first uploads the image: handing it again makes its textures stale.
void BM_SliceUploadFrame(benchmark::State& state)
{
    View view;
    SVXImageProxy& proxy = view.canvas->getImageProxy();
    proxy.setOriginalImageSize(QSize(side, side));
    proxy.setImage(slice16());
    view.zoom(1.0f);
    view.canvas->frame();
    for (auto _ : state) {
        proxy.setImage(slice16());
        view.canvas->frame();
    }
}

void BM_QImageScaledFrame(benchmark::State& state)
{
    const float z = static_cast<float>(state.range(0)) / 16.0f;
    View view;
    view.canvas->getImageProxy().setOriginalImageSize(QSize(side, side));
    view.zoom(z);
    const QRect visible = view.canvas->currentView();
    const Image& image = slice16();
    const QImage whole(image.getData(), side, side, 2 * side, QImage::Format_Grayscale16);
    const QImage region(whole.constBits() + visible.y() * whole.bytesPerLine() + 2 * visible.x(), visible.width(),
                        visible.height(), whole.bytesPerLine(), QImage::Format_Grayscale16);
    const QSize target(std::min(canvasWidth, static_cast<int>(std::lround(visible.width() * z))),
                       std::min(canvasHeight, static_cast<int>(std::lround(visible.height() * z))));
    for (auto _ : state) {
        QImage scaled = region.scaled(target, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        // At the region's own size Qt hands the region back: the frame is its copy.
        scaled.detach();
        benchmark::DoNotOptimize(scaled.constBits());
    }
    state.counters["zoom"] = z;
}

// 10^3 circles of 10^2 vertices in a grid over the canvas, at zoom 1.
std::vector<QPolygon> contours()
{
    std::vector<QPolygon> all;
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
    view.canvas->setViewOrigin(QPoint(0, 0));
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
    // Every frame draws the items anew, as after an item change.
    for (auto _ : state) {
        view.canvas->updateGL();
        view.canvas->frame();
    }
    view.canvas->clear();
    for (auto& item : items) item->detach();
}

void BM_QPainterPolygons(benchmark::State& state)
{
    const std::vector<QPolygon> all = contours();
    QImage target(canvasWidth, canvasHeight, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        target.fill(Qt::gray);
        QPainter painter(&target);
        painter.setPen(QPen(Qt::red, 0));
        for (const QPolygon& p : all) painter.drawPolygon(p);
        painter.end();
        benchmark::DoNotOptimize(target.constBits());
    }
}

class EditFrameCanvas : public SVXSliceEditWidgetCanvas
{
public:
    using SVXSliceEditWidgetCanvas::SVXSliceEditWidgetCanvas;
    void frame()
    {
        makeCurrent();
        paintGL();
        glFinish();
        doneCurrent();
    }
};

class EditFrameWidget : public SVXSliceEditWidget
{
public:
    SVXImageWidgetCanvas* newCanvas() override { return new EditFrameCanvas(this); }
};

Vertices<int> verticesOf(const QPolygon& p)
{
    Vertices<int> vs(2, 0, p.size(), 4);
    Vector<int> v(2);
    for (const QPoint& q : p) {
        v[0] = q.x();
        v[1] = q.y();
        vs.append(v);
    }
    return vs;
}

// An edit view of a slice of a stack, the image given to the proxy as a server would.
struct EditView {
    Stack stack;
    StackSlice* slice = new StackSlice;
    Model* model = new Model;
    Image image{canvasWidth, canvasHeight, 8};
    std::unique_ptr<EditFrameWidget> widget = std::make_unique<EditFrameWidget>();
    EditFrameCanvas* canvas = nullptr;
    explicit EditView(MPrimitive geometry)
    {
        slice->setStack(&stack);
        stack.addSlice(slice);
        model->setName("m");
        model->getProperties().setGeometry(geometry);
        stack.addModel(model);
        widget->initialize();
        canvas = static_cast<EditFrameCanvas*>(&widget->getCanvas());
        canvas->setFixedSize(canvasWidth, canvasHeight);
        widget->show();
        QApplication::processEvents();
        canvas->getImageProxy().setOriginalImageSize(QSize(canvasWidth, canvasHeight));
        canvas->getImageProxy().setImage(image);
        canvas->setBestFitMode(false, true);
        canvas->setZoomFactor(1.0f);
        canvas->setViewOrigin(QPoint(0, 0));
        canvas->setSlice(*slice);
        canvas->setMode(ForegroundMode);
    }
    ModelItem* add(const Vertices<int>& vertices)
    {
        auto* item = new ModelItem;
        item->setModel(model);
        item->setSlice(slice);
        item->setVertices(vertices);
        item->attach();
        return item;
    }
    SVXSliceEditWidgetMediator& mediator() { return widget->getMediator(); }
    ~EditView()
    {
        widget->clear();
        widget.reset();
    }
};

constexpr int drawnMoves = 500;

// The drawing's path: a spiral of distinct pixels in the middle of the canvas.
QPoint drawnPoint(int k)
{
    const double a = 0.05 * k;
    return QPoint(512 + static_cast<int>(std::lround((40 + 0.5 * k) * std::cos(a))),
                  384 + static_cast<int>(std::lround((40 + 0.5 * k) * std::sin(a))));
}

void BM_SliceEditDrawingMove(benchmark::State& state)
{
    EditView view(Polygon);
    if (state.range(0) > 0)
        for (const QPolygon& p : contours()) view.add(verticesOf(p));
    view.mediator().getCreationDelegate()->activate(QStringLiteral("m"));
    int k = 0;
    const auto moveTo = [&](const QPoint& c) {
        QMouseEvent event(QEvent::MouseMove, QPointF(c), QPointF(view.canvas->mapToGlobal(c)), Qt::NoButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view.canvas, &event);
    };
    for (; k < 100; ++k) moveTo(drawnPoint(k));
    view.canvas->frame();
    for (auto _ : state) {
        moveTo(drawnPoint(k++));
        view.canvas->frame();
    }
    state.counters["vertices"] = view.mediator().getCreationDelegate()->getItem()->getSize();
    view.mediator().getCreationDelegate()->cancel();
}

void BM_QPainterDrawnPolyline(benchmark::State& state)
{
    // The committed items drawn once, then each move copies them and draws the drawing.
    QImage cached(canvasWidth, canvasHeight, QImage::Format_ARGB32_Premultiplied);
    cached.fill(Qt::transparent);
    {
        QPainter painter(&cached);
        painter.setPen(QPen(Qt::red, 0));
        for (const QPolygon& p : contours()) painter.drawPolygon(p);
    }
    QImage target(canvasWidth, canvasHeight, QImage::Format_ARGB32_Premultiplied);
    QPolygon drawn;
    int k = 0;
    for (; k < 100; ++k) drawn.append(drawnPoint(k));
    for (auto _ : state) {
        drawn.append(drawnPoint(k++));
        target.fill(Qt::black);
        QPainter painter(&target);
        painter.drawImage(QPoint(0, 0), cached);
        painter.setPen(QPen(Qt::red, 0));
        painter.drawPolyline(drawn);
        painter.end();
        benchmark::DoNotOptimize(target.constBits());
    }
    state.counters["vertices"] = drawn.size();
}

constexpr int manyPoints = 100000;

// 10^5 distinct points over the canvas, in a scrambled order.
std::vector<QPoint> manyPointsOf()
{
    std::vector<QPoint> points;
    points.reserve(manyPoints);
    for (int k = 0; k < manyPoints; ++k) {
        const unsigned h = static_cast<unsigned>(k) * 2654435761u;
        points.emplace_back(static_cast<int>(h % 1000u) + 10, static_cast<int>((h >> 10) % 740u) + 10);
    }
    return points;
}

const QRect selectionBox(200, 150, 400, 300);
const QPoint clickPoint(500, 400);

void BM_SliceEditBoxSelection(benchmark::State& state)
{
    EditView view(Polypoint);
    QPolygon all;
    for (const QPoint& p : manyPointsOf()) all.append(p);
    ModelItem* item = view.add(verticesOf(all));
    Vector<int> a(2), b(2);
    a[0] = selectionBox.left();
    a[1] = selectionBox.top();
    b[0] = selectionBox.right();
    b[1] = selectionBox.bottom();
    const BoundingBox<int> box(a, b);
    for (auto _ : state) view.mediator().getSelectionDelegate()->selectItemsWithinBox(box);
    state.counters["selected"] = item->selection.getSize();
}

void BM_PlainLoopBoxSelection(benchmark::State& state)
{
    std::vector<int> xs, ys;
    for (const QPoint& p : manyPointsOf()) {
        xs.push_back(p.x());
        ys.push_back(p.y());
    }
    std::vector<unsigned char> flags(xs.size(), 0);
    const int x0 = selectionBox.left(), x1 = selectionBox.right(), y0 = selectionBox.top(), y1 = selectionBox.bottom();
    for (auto _ : state) {
        for (std::size_t i = 0; i < xs.size(); ++i)
            if (xs[i] >= x0 && xs[i] <= x1 && ys[i] >= y0 && ys[i] <= y1) flags[i] ^= 1;
        benchmark::DoNotOptimize(flags.data());
    }
}

void BM_SliceEditClickSelection(benchmark::State& state)
{
    EditView view(Polypoint);
    QPolygon all;
    for (const QPoint& p : manyPointsOf()) all.append(p);
    view.add(verticesOf(all));
    Vector<int> v(2);
    v[0] = clickPoint.x();
    v[1] = clickPoint.y();
    for (auto _ : state) view.mediator().getSelectionDelegate()->selectItemsNearPosition(v, false);
}

void BM_PlainLoopClickSelection(benchmark::State& state)
{
    std::vector<int> xs, ys;
    for (const QPoint& p : manyPointsOf()) {
        xs.push_back(p.x());
        ys.push_back(p.y());
    }
    std::vector<unsigned char> flags(xs.size(), 0);
    const long long t2 = 11 * 11;
    for (auto _ : state) {
        int best = -1;
        long long bestDistance = 0;
        for (std::size_t i = 0; i < xs.size(); ++i) {
            const long long dx = xs[i] - clickPoint.x(), dy = ys[i] - clickPoint.y();
            const long long d = dx * dx + dy * dy;
            if (d <= t2 && (best < 0 || d < bestDistance)) {
                best = static_cast<int>(i);
                bestDistance = d;
            }
        }
        if (best >= 0) flags[static_cast<std::size_t>(best)] ^= 1;
        benchmark::DoNotOptimize(flags.data());
    }
}

} // namespace

BENCHMARK(BM_SliceFrame)->Arg(1)->Arg(4)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SliceUploadFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QImageScaledFrame)->Arg(1)->Arg(4)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SliceItemsFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QPainterPolygons)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SliceEditDrawingMove)->Arg(0)->Arg(1000)->Iterations(drawnMoves)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QPainterDrawnPolyline)->Iterations(drawnMoves)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SliceEditBoxSelection)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainLoopBoxSelection)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SliceEditClickSelection)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainLoopClickSelection)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    QSurfaceFormat format;
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    QSurfaceFormat::setDefaultFormat(format);
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
