// The panorama shown for a 500-slice stack (items built and placed, the first screen
// drawn) beside a list view in icon mode over 500 thumbnails of the same size.

#include <cstdlib>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include <QtCore/QTemporaryDir>
#include <QtGui/QIcon>
#include <QtGui/QPixmap>
#include <QtGui/QStandardItemModel>
#include <QtGui/QSurfaceFormat>
#include <QtWidgets/QApplication>
#include <QtWidgets/QListView>

#include "gui/framework/svxstack.h"
#include "gui/shell/svxpanorama.h"
#include "imaging/image.h"
#include "imaging/imagesourcefile.h"
#include "imaging/imagewriter.h"
#include "stack/stackslice.h"
#include "bench/guibenchmain.h"

namespace {

constexpr int Slices = 500;
constexpr int Side = 256;

// Notes the paint events of a widget.
class Painted : public QObject
{
public:
    // The filter needs no explicit removal: Qt drops it when this object is destroyed.
    explicit Painted(QWidget& widget) { widget.installEventFilter(this); }
    bool done = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // The filter sees the event before the widget does. Returning false passes it on, so the
        // widget still paints.
        if (event->type() == QEvent::Paint) done = true;
        return false;
    }
};

// Runs the event loop in slices of up to 5 ms until the widget has had a paint event. Only events
// delivered during this call count, and the widget must be visible: without a paint event the loop
// does not end.
void untilPainted(QWidget& widget)
{
    Painted painted(widget);
    while (!painted.done) QApplication::processEvents(QEventLoop::AllEvents, 5);
}

// A window of its own for each side: one that has shown GL views composes every
// later frame through GL.
struct Window : QWidget {
    Window()
    {
        resize(1200, 800);
        show();
        // Waiting here puts the first showing of the window before the timed loop; only the child
        // views are measured.
        untilPainted(*this);
    }
};

// 500 slices on one 256 x 256 grey file.
struct World {
    // Declared before the stack and so destroyed after it: the directory and its file are removed
    // only once the slices that name the file are gone.
    QTemporaryDir dir;
    SVXStack stack;
    World()
    {
        Image image(Side, Side, 8);
        // Greys from 0 to 250. As 251 does not divide the side 256, each row starts 5 further on:
        // pixel 256, the first of row 1, is 5.
        for (int i = 0; i < Side * Side; ++i) image.getData()[i] = static_cast<unsigned char>(i % 251);
        const std::string file = dir.filePath(QStringLiteral("slice.tif")).toStdString();
        ImageWriter().write(image, file, true);
        ImageSourceFile source;
        source.setFilename(file);
        for (int i = 0; i < Slices; ++i) {
            auto* slice = new StackSlice;
            slice->setStack(&stack);
            slice->setName("slice " + std::to_string(i + 1));
            slice->setImageSource(source);
            slice->setAbsolutePosition(static_cast<float>(i));
            stack.addSlice(slice);
        }
    }
};

// A plain pointer, not a static object, so that the callback in main can destroy the stack and its
// directory at a chosen moment instead of during static destruction.
World* theWorld = nullptr;

World& world()
{
    if (!theWorld) theWorld = new World;
    return *theWorld;
}

void BM_PanoramaShow(benchmark::State& state)
{
    World& w = world();
    Window window;
    for (auto _ : state) {
        auto* panorama = new SVXPanorama(&window);
        panorama->setGeometry(0, 0, 1200, 800);
        panorama->setStack(w.stack);
        panorama->show();
        // A scroll area draws its content in the viewport, so the wait is for that widget and not
        // for the panorama itself.
        untilPainted(*panorama->viewport());
        state.PauseTiming();
        delete panorama;
        // Handles what the deletion left in the event queue while the clock is stopped, so that it
        // does not slow the next pass.
        QApplication::processEvents();
        state.ResumeTiming();
    }
}

void BM_IconListViewShow(benchmark::State& state)
{
    Window window;
    QPixmap thumbnail(Side, Side);
    thumbnail.fill(Qt::gray);
    const QIcon icon(thumbnail);
    for (auto _ : state) {
        // Model and items are built inside the timed part, to match the panorama, which builds its
        // own items there. All 500 items share one icon.
        auto* model = new QStandardItemModel;
        for (int i = 0; i < Slices; ++i) {
            auto* item = new QStandardItem(icon, QStringLiteral("Slice: slice %1\nDepth: %2").arg(i + 1).arg(i));
            item->setToolTip(QStringLiteral("#%1 - slice %1").arg(i + 1));
            model->appendRow(item);
        }
        auto* view = new QListView(&window);
        view->setViewMode(QListView::IconMode);
        view->setIconSize(QSize(Side, Side));
        // Lets the view take one item's size for all instead of measuring each of them.
        view->setUniformItemSizes(true);
        view->setResizeMode(QListView::Adjust);
        view->setModel(model);
        view->setGeometry(0, 0, 1200, 800);
        view->show();
        untilPainted(*view->viewport());
        state.PauseTiming();
        // The view does not own its model, so both are deleted, the view first so that it never
        // sees its model vanish.
        delete view;
        delete model;
        QApplication::processEvents();
        state.ResumeTiming();
    }
}

BENCHMARK(BM_PanoramaShow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IconListViewShow)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // The pointer is still null if only the list view was run; deleting null does nothing.
    return runGuiBenchmarks(argc, argv, true, [] { delete theWorld; });
}
