// Making a 10^4-slice stack current in a main window (stack list, slice list, hidden
// panorama, one image asked for the editor) beside a list widget filled with the
// names of its slices.

#include <cstdlib>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include <QtCore/QFile>
#include <QtCore/QSettings>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>
#include <QtGui/QSurfaceFormat>
#include <QtWidgets/QApplication>
#include <QtWidgets/QListWidget>

#include "gui/framework/svxstack.h"
#include "gui/framework/svxstackserver.h"
#include "gui/shell/svxapplication.h"
#include "gui/shell/svxrootmediator.h"
#include "gui/shell/svxrootwindow.h"
#include "imaging/image.h"
#include "imaging/imagesourcefile.h"
#include "imaging/imagewriter.h"
#include "stack/stackslice.h"
#include "bench/guibenchmain.h"

namespace {

constexpr int Slices = 10000;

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

BENCHMARK(BM_RootSetStack)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListWidgetAddItems)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return runGuiBenchmarks(argc, argv, true, [] { delete theWorld; });
}
