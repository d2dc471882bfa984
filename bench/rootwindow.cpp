// Making a 10^4-slice stack current in a main window (stack list, slice list, hidden
// panorama, one image asked for the editor) beside a list widget filled with the
// names of its slices.
//
// A slice step in a 1280 x 1024 main window, from "Select next slice" to the first
// frame presented whose editor canvas drew the new slice's image, on stacks of 8
// distinct 2048 x 2048 16-bit and 4096 x 4096 8-bit TIFF files; also with the
// panorama shown, where the step ends once the panorama's frame is presented and the
// hidden editor holds the image it would draw. Beside it, a plain libtiff loop that
// reads the same files in turn, scanline by scanline, and samples them to an
// 800 x 800 8-bit view.

#include <sys/resource.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>
#include <tiffio.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QEvent>
#include <QtCore/QFile>
#include <QtCore/QSettings>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtGui/QAction>
#include <QtGui/QSurfaceFormat>
#include <QtGui/QWindow>
#include <QtWidgets/QApplication>
#include <QtWidgets/QListWidget>

#include "gui/framework/svximageproxy.h"
#include "gui/framework/svxstack.h"
#include "gui/framework/svxstackserver.h"
#include "gui/shell/svxapplication.h"
#include "gui/shell/svxpanorama.h"
#include "gui/shell/svxpanoramacanvas.h"
#include "gui/shell/svxpanoramaitem.h"
#include "gui/shell/svxrootmediator.h"
#include "gui/shell/svxrootsliceeditwidget.h"
#include "gui/shell/svxrootwindow.h"
#include "gui/views/svximagewidgetcanvas.h"
#include "gui/views/svxslicewidget.h"
#include "imaging/image.h"
#include "imaging/imagesourcefile.h"
#include "imaging/imagewriter.h"
#include "stack/stackslice.h"
#include "bench/guibenchmain.h"
#include "bench/tiffviewpeer.h"

namespace {

constexpr int Slices = 10000;
constexpr int StepSlices = 8;

struct World {
    QTemporaryDir dir;
    SVXRootWindow* window = nullptr;
    SVXStack* stacks[2] = {nullptr, nullptr};
    QStringList names;

    World()
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.filePath(QStringLiteral("settings")));
        const std::string image = QFile::encodeName(dir.filePath(QStringLiteral("slice.tif"))).toStdString();
        Image picture(64, 64, 8);
        ImageWriter().write(picture, image, true);
        ImageSourceFile source;
        source.setFilename(image);
        for (SVXStack*& stack : stacks) {
            stack = new SVXStack;
            for (int i = 0; i < Slices; ++i) {
                auto* slice = new StackSlice;
                slice->setName("slice" + std::to_string(i));
                slice->setImageSource(source);
                stack->addSlice(slice);
            }
            SVXStackServer::stackServer.addStack(*stack);
        }
        for (int i = 0; i < Slices; ++i) names << QStringLiteral("- slice%1").arg(i);
        window = new SVXRootWindow;
        QApplication::processEvents();
    }
    ~World() { SVXApplication::shutDown(); }

    // StepSlices files of one size and depth, each of its own pattern, written once.
    const std::vector<std::string>& steppingFiles(int side, int depth)
    {
        std::vector<std::string>& names = files[{side, depth}];
        if (!names.empty()) return names;
        Image image(side, side, depth);
        for (int k = 0; k < StepSlices; ++k) {
            for (int y = 0; y < side; ++y) {
                unsigned char* row = image.getPixels()[y];
                for (int x = 0; x < side; ++x) {
                    const auto v = static_cast<std::uint16_t>((x * 13 + y * 7 + ((x * y) >> 5) + 977 * k) & 0xffff);
                    if (depth == 16)
                        std::memcpy(row + 2 * x, &v, 2);
                    else
                        row[x] = static_cast<unsigned char>(v);
                }
            }
            const QString name = QStringLiteral("step%1x%2-%3.tif").arg(side).arg(depth).arg(k);
            names.push_back(QFile::encodeName(dir.filePath(name)).toStdString());
            ImageWriter().write(image, names.back(), true);
        }
        return names;
    }

    // A stack on those files, open in the stack server.
    SVXStack& steppingStack(int side, int depth)
    {
        SVXStack*& stack = stepping[{side, depth}];
        if (stack) return *stack;
        stack = new SVXStack;
        const std::vector<std::string>& names = steppingFiles(side, depth);
        for (int k = 0; k < StepSlices; ++k) {
            ImageSourceFile source;
            source.setFilename(names[static_cast<std::size_t>(k)]);
            auto* slice = new StackSlice;
            slice->setName("step" + std::to_string(k));
            slice->setImageSource(source);
            stack->addSlice(slice);
        }
        SVXStackServer::stackServer.addStack(*stack);
        return *stack;
    }

    std::map<std::pair<int, int>, std::vector<std::string>> files;
    std::map<std::pair<int, int>, SVXStack*> stepping;
};

World* theWorld = nullptr;

World& world()
{
    if (!theWorld) theWorld = new World;
    return *theWorld;
}

void BM_RootSetStack(benchmark::State& state)
{
    World& w = world();
    SVXRootMediator& mediator = w.window->getMediator();
    int next = 0;
    for (auto _ : state) {
        mediator.setStack(*w.stacks[next]);
        next = 1 - next;
        benchmark::DoNotOptimize(mediator.getSlice());
    }
}

void BM_ListWidgetAddItems(benchmark::State& state)
{
    World& w = world();
    QListWidget list;
    list.show();
    for (auto _ : state) {
        list.clear();
        list.addItems(w.names);
        list.setCurrentRow(0);
        benchmark::DoNotOptimize(list.count());
    }
}

// Runs the events until done() holds; false after 20 s. A timer wakes the loop, so
// that the waits for events always come back to the test.
template <class Done>
bool runUntil(Done done)
{
    QElapsedTimer clock;
    clock.start();
    QTimer wake;
    wake.start(100);
    while (!done()) {
        if (clock.elapsed() > 20000) return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// The events of the next 200 ms, so that what a change left behind (deferred
// deletions, repaints, late reductions) is not part of the next step.
void settle()
{
    QElapsedTimer clock;
    clock.start();
    runUntil([&clock] { return clock.elapsed() >= 200; });
}

// Follows one slice step in the window: when the editor canvas's proxy first holds
// an image of the new slice, when it holds the image the canvas keeps drawing at its
// zoom (no later reduction replaces it), and the first frame presented after a paint
// of the canvas that had that image. With the panorama shown, the frame is the first
// one presented after a paint of the newly selected thumbnail item.
class StepWatch : public QObject
{
public:
    StepWatch(SVXRootWindow& window, bool panorama)
        : window_(window), canvas_(window.sliceEditWidget().getCanvas()), panorama_(panorama)
    {
        canvas_.installEventFilter(this);
        QObject::connect(&canvas_.getImageProxy(), &SVXImageProxy::imageChanged, this, [this] { imageChanged(); });
        QObject::connect(&canvas_, &QOpenGLWidget::frameSwapped, this, [this] { frameSwapped(&canvas_); });
    }
    ~StepWatch() override
    {
        canvas_.removeEventFilter(this);
        if (item_) item_->removeEventFilter(this);
    }

    // Before the action.
    void arm()
    {
        image_ = drawn_ = painted_ = shown_ = false;
        paints_ = frames_ = images_ = 0;
        if (item_) item_->removeEventFilter(this);
        item_ = nullptr;
        QObject::disconnect(thumbnail_);
        clock_.start();
    }
    // After the action: with the panorama shown, the newly selected item is watched.
    void triggered()
    {
        triggerMs_ = ms();
        if (!panorama_) return;
        SVXPanoramaItem* item = window_.panorama().getSelectedItem();
        if (!item) return;
        item_ = item;
        item_->installEventFilter(this);
        if (item->isBuilt() && item->getCanvas().getSliceWidget()) {
            SVXImageWidgetCanvas* gl = &item->getCanvas().getSliceWidget()->getCanvas();
            thumbnail_ = QObject::connect(gl, &QOpenGLWidget::frameSwapped, this, [this, gl] { frameSwapped(gl); });
        }
    }
    bool done() const { return drawn_ && shown_; }

    double triggerMs_ = 0, imageMs_ = 0, drawnMs_ = 0, shownMs_ = 0;
    int paints_ = 0, frames_ = 0, images_ = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint) return false;
        if (!panorama_ && watched == &canvas_) {
            ++paints_;
            if (drawn_) painted_ = true;
        } else if (panorama_ && watched == item_) {
            painted_ = true;
        }
        return false;
    }

private:
    double ms() const { return static_cast<double>(clock_.nsecsElapsed()) / 1e6; }

    // Whether the image that paintImageGL() takes at the canvas's zoom is the one it
    // keeps: the reductions are halvings, so one at most twice as wide as asked for
    // is the smallest wider image there will be.
    bool drawsFinalImage() const
    {
        const SVXImageProxy& proxy = canvas_.getImageProxy();
        if (!proxy.hasImage()) return false;
        const QSize size = proxy.getOriginalImageSize();
        const float z = canvas_.getZoomFactor();
        const QSize asked(static_cast<int>(std::floor(size.width() * z + 0.5)),
                          static_cast<int>(std::floor(size.height() * z + 0.5)));
        return proxy.getImage(asked).getWidth() <= 2 * asked.width();
    }

    void imageChanged()
    {
        ++images_;
        if (!image_ && canvas_.getImageProxy().hasImage()) {
            image_ = true;
            imageMs_ = ms();
        }
        if (!drawn_ && drawsFinalImage()) {
            drawn_ = true;
            drawnMs_ = ms();
        }
    }

    void frameSwapped(QWidget* from)
    {
        if (from == &canvas_) ++frames_;
        if (shown_ || !painted_) return;
        shown_ = true;
        shownMs_ = ms();
    }

    SVXRootWindow& window_;
    SVXImageWidgetCanvas& canvas_;
    const bool panorama_;
    QWidget* item_ = nullptr;
    QMetaObject::Connection thumbnail_;
    QElapsedTimer clock_;
    bool image_ = false, drawn_ = false, painted_ = false, shown_ = false;
};

// The window at 1280 x 1024 with the single slice or the panorama shown, the stack
// current and its first screen drawn, the panorama's thumbnails read.
bool prepareStepping(SVXRootWindow& window, SVXStack& stack, bool panorama)
{
    SVXRootMediator& mediator = window.getMediator();
    if (window.size() != QSize(1280, 1024)) window.resize(1280, 1024);
    if (!runUntil([&window] { return window.windowHandle() && window.windowHandle()->isExposed(); })) return false;
    mediator.getAction(panorama ? QStringLiteral("Display stack panorama") : QStringLiteral("Display single slice"))
        ->trigger();
    if (mediator.getStack() != &stack) {
        mediator.setStack(stack);
        SVXImageWidgetCanvas& canvas = window.sliceEditWidget().getCanvas();
        if (!runUntil([&canvas] { return canvas.getImageProxy().hasImage(); })) return false;
    }
    if (panorama) {
        const SVXPanorama& view = window.panorama();
        const auto read = [&view] {
            for (SVXPanoramaItem* item : view.getItems()) {
                if (!item->isVisible() || !item->isBuilt() || !item->getCanvas().isLoaded()) continue;
                SVXSliceWidget* thumbnail = item->getCanvas().getSliceWidget();
                if (thumbnail && !thumbnail->getCanvas().getImageProxy().hasImage()) return false;
            }
            return true;
        };
        if (!runUntil(read)) return false;
    }
    settle();
    return true;
}

// Page faults of the process so far that took no disk read.
long minorFaults()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// One iteration is "Select next slice" and the events until the step's frame; at the
// last slice "Select first slice" and its frame come first, outside the measure.
void BM_RootSliceStep(benchmark::State& state, int side, int depth, bool panorama)
{
    World& w = world();
    SVXRootWindow& window = *w.window;
    SVXStack& stack = w.steppingStack(side, depth);
    if (!prepareStepping(window, stack, panorama)) {
        state.SkipWithError("the window did not show the stack");
        return;
    }
    SVXRootMediator& mediator = window.getMediator();
    QAction* next = mediator.getAction(QStringLiteral("Select next slice"));
    QAction* first = mediator.getAction(QStringLiteral("Select first slice"));
    StepWatch watch(window, panorama);
    double trigger = 0, image = 0, drawn = 0, shown = 0, paints = 0, frames = 0, images = 0, faults = 0;
    for (auto _ : state) {
        if (mediator.getSlice() == stack.getLastSlice()) {
            state.PauseTiming();
            watch.arm();
            first->trigger();
            watch.triggered();
            const bool ok = runUntil([&watch] { return watch.done(); });
            state.ResumeTiming();
            if (!ok) {
                state.SkipWithError("no frame of the first slice");
                break;
            }
        }
        watch.arm();
        const long before = minorFaults();
        next->trigger();
        watch.triggered();
        const bool stepped = runUntil([&watch] { return watch.done(); });
        faults += static_cast<double>(minorFaults() - before);
        if (!stepped) {
            state.SkipWithError("no frame of the next slice");
            break;
        }
        trigger += watch.triggerMs_;
        image += watch.imageMs_;
        drawn += watch.drawnMs_;
        shown += watch.shownMs_;
        paints += watch.paints_;
        frames += watch.frames_;
        images += watch.images_;
    }
    const auto average = [](double sum) { return benchmark::Counter(sum, benchmark::Counter::kAvgIterations); };
    state.counters["trigger_ms"] = average(trigger);
    state.counters["image_ms"] = average(image);
    state.counters["drawn_ms"] = average(drawn);
    state.counters["frame_ms"] = average(shown);
    state.counters["images"] = average(images);
    state.counters["page_faults"] = average(faults);
    if (!panorama) {
        state.counters["paints"] = average(paints);
        state.counters["frames"] = average(frames);
    }
}

// The peer: each file in turn opened with libtiff, its scanlines read one by one,
// the view's rows and columns sampled and brought to 8 bits.
void BM_LibtiffSliceStepPeer(benchmark::State& state, int side, int depth)
{
    const std::vector<std::string>& names = world().steppingFiles(side, depth);
    TIFFSetWarningHandler(nullptr);
    std::vector<unsigned char> view;
    std::size_t k = 0;
    for (auto _ : state) {
        const std::string& name = names[k];
        k = (k + 1) % names.size();
        if (!libtiffView(name, side, depth, 800, view)) {
            state.SkipWithError("TIFFOpen");
            return;
        }
        benchmark::DoNotOptimize(view.data());
    }
}

BENCHMARK(BM_RootSetStack)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListWidgetAddItems)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RootSliceStep, 2048x2048x16, 2048, 16, false)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_LibtiffSliceStepPeer, 2048x2048x16, 2048, 16)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_RootSliceStep, 4096x4096x8, 4096, 8, false)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_LibtiffSliceStepPeer, 4096x4096x8, 4096, 8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_RootSliceStep, panorama/2048x2048x16, 2048, 16, true)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_RootSliceStep, panorama/4096x4096x8, 4096, 8, true)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return runGuiBenchmarks(argc, argv, true, [] { delete theWorld; });
}
