// The panorama shown for a 500-slice stack (items built and placed, the first screen
// drawn) beside a list view in icon mode over 500 thumbnails of the same size, and
// beside the least a first screen of GL thumbnails costs: as many bare GL views as
// the panorama shows, each drawing one 256 x 256 texture.

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include <QtCore/QTemporaryDir>
#include <QtGui/QIcon>
#include <QtGui/QPixmap>
#include <QtGui/QStandardItemModel>
#include <QtGui/QSurfaceFormat>
#include <QtWidgets/QApplication>
#include <QtWidgets/QListView>
#include <QtOpenGLWidgets/QOpenGLWidget>
#include <GL/gl.h>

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
// The thumbnails on the first screen of a 1200 x 800 panorama: 4 columns, 3 rows.
constexpr int FirstScreen = 12;

// Notes the paint events of a widget.
class Painted : public QObject
{
public:
    explicit Painted(QWidget& widget) { widget.installEventFilter(this); }
    bool done = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) done = true;
        return false;
    }
};

void untilPainted(QWidget& widget)
{
    Painted painted(widget);
    while (!painted.done) QApplication::processEvents(QEventLoop::AllEvents, 5);
}

// A window of its own for each side: one that has shown GL views composes every
// later frame through GL. The first GL view in a window remakes the window's native
// surface for GL; a main window has done so with its slice view before its panorama
// is shown, so the GL side's window does it before the measure.
struct Window : QWidget {
    explicit Window(bool gl = false)
    {
        resize(1200, 800);
        show();
        untilPainted(*this);
        if (!gl) return;
        auto* view = new QOpenGLWidget(this);
        view->setGeometry(0, 0, 16, 16);
        view->show();
        update();
        untilPainted(*this);
        delete view;
        QApplication::processEvents();
    }
};

// 500 slices on one 256 x 256 grey file.
struct World {
    QTemporaryDir dir;
    SVXStack stack;
    World()
    {
        Image image(Side, Side, 8);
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

World* theWorld = nullptr;

World& world()
{
    if (!theWorld) theWorld = new World;
    return *theWorld;
}

void BM_PanoramaShow(benchmark::State& state)
{
    World& w = world();
    Window window(true);
    for (auto _ : state) {
        auto* panorama = new SVXPanorama(&window);
        panorama->setGeometry(0, 0, 1200, 800);
        panorama->setStack(w.stack);
        panorama->show();
        untilPainted(*panorama->viewport());
        state.PauseTiming();
        delete panorama;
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
        auto* model = new QStandardItemModel;
        for (int i = 0; i < Slices; ++i) {
            auto* item = new QStandardItem(icon, QStringLiteral("Slice: slice %1\nDepth: %2").arg(i + 1).arg(i));
            item->setToolTip(QStringLiteral("#%1 - slice %1").arg(i + 1));
            model->appendRow(item);
        }
        auto* view = new QListView(&window);
        view->setViewMode(QListView::IconMode);
        view->setIconSize(QSize(Side, Side));
        view->setUniformItemSizes(true);
        view->setResizeMode(QListView::Adjust);
        view->setModel(model);
        view->setGeometry(0, 0, 1200, 800);
        view->show();
        untilPainted(*view->viewport());
        state.PauseTiming();
        delete view;
        delete model;
        QApplication::processEvents();
        state.ResumeTiming();
    }
}

// A GL view that uploads a grey texture once and draws it, nothing else.
class BareView : public QOpenGLWidget
{
public:
    using QOpenGLWidget::QOpenGLWidget;
    ~BareView() override
    {
        makeCurrent();
        glDeleteTextures(1, &texture_);
        doneCurrent();
    }

protected:
    void paintGL() override
    {
        glClearColor(0.5f, 0.5f, 0.5f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        if (!texture_) {
            std::vector<unsigned char> pixels(Side * Side);
            for (int i = 0; i < Side * Side; ++i) pixels[static_cast<std::size_t>(i)] = static_cast<unsigned char>(i % 251);
            glGenTextures(1, &texture_);
            glBindTexture(GL_TEXTURE_2D, texture_);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE8, Side, Side, 0, GL_LUMINANCE, GL_UNSIGNED_BYTE, pixels.data());
        }
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, width(), height(), 0, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, texture_);
        glBegin(GL_QUADS);
        glTexCoord2f(0, 0);
        glVertex2f(1, 1);
        glTexCoord2f(1, 0);
        glVertex2f(1 + Side, 1);
        glTexCoord2f(1, 1);
        glVertex2f(1 + Side, 1 + Side);
        glTexCoord2f(0, 1);
        glVertex2f(1, 1 + Side);
        glEnd();
        glDisable(GL_TEXTURE_2D);
    }

private:
    GLuint texture_ = 0;
};

void BM_BareGLViewsShow(benchmark::State& state)
{
    Window window(true);
    for (auto _ : state) {
        auto* host = new QWidget(&window);
        host->setGeometry(0, 0, 1200, 800);
        for (int i = 0; i < FirstScreen; ++i) {
            auto* view = new BareView(host);
            view->setGeometry(10 + (i % 4) * 278, 10 + (i / 4) * 330, Side + 2, Side + 2);
        }
        host->show();
        untilPainted(*host);
        state.PauseTiming();
        delete host;
        QApplication::processEvents();
        state.ResumeTiming();
    }
}

BENCHMARK(BM_PanoramaShow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IconListViewShow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareGLViewsShow)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return runGuiBenchmarks(argc, argv, true, [] { delete theWorld; });
}
